/*
 * Shows Qt's open and save dialogs without blocking and passes the outcome to a callback. Both
 * choose methods configure a new dialog and hand it to showDialog, which wires its signals to a
 * single shared answer before opening it. From then on the dialog owns itself, and the callback
 * lives until it is used.
 */
#include "platform/dialogs/qt_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <memory>

namespace verdanel {

namespace {

void showDialog(QFileDialog* dialog, FileDialogs::Done done) {
    // The dialog deletes itself once closed, so no caller keeps or frees the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Exactly one answer, whichever comes first: the dialog's result or its destruction.
    auto answer = std::make_shared<FileDialogs::Done>(std::move(done));
    // The shared callback is emptied before it runs. The destruction that follows a normal finish
    // therefore finds nothing left to call, even if the callback itself causes it.
    const auto finish = [answer](std::optional<QString> path) {
        if (!*answer) return;
        const FileDialogs::Done callback = std::exchange(*answer, nullptr);
        callback(std::move(path));
    };
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, finish](int result) {
        const QStringList files = dialog->selectedFiles();
        finish(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first()) : std::nullopt);
    });
    // Captures only `finish`, because the dialog's own members can no longer be used when
    // destroyed is emitted.
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(std::nullopt); });
    dialog->open();
}

QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be configured but not exist; the home folder is used then.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace

QtFileDialogs::QtFileDialogs(std::function<QWidget*()> window) : m_window(std::move(window)) {}

void QtFileDialogs::chooseFileToOpen(const QString& label, const QStringList& extensions, Done done) {
    auto* dialog = new QFileDialog(m_window ? m_window() : nullptr, QStringLiteral("Abrir archivo"), startFolder());
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QString filter = nameFilter(label, extensions);
    if (!filter.isEmpty()) dialog->setNameFilter(filter);
    showDialog(dialog, std::move(done));
}

void QtFileDialogs::chooseFileToSave(const QString& suggestedName, Done done) {
    auto* dialog = new QFileDialog(m_window ? m_window() : nullptr, QStringLiteral("Guardar archivo"), startFolder());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    showDialog(dialog, std::move(done));
}

}  // namespace verdanel
