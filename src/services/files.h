#pragma once

#include "platform/file_dialogs.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class QTemporaryDir;

namespace verdanel {

// A file the user picked: its whole content and its name without folder.
struct PickedFile {
    QByteArray bytes;
    QString name;
};

// A file operation that failed; what() is a Spanish sentence for the screen.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A picked file larger than the limit it was picked with; refused before it was read.
class FileTooLarge : public FileError {
public:
    FileTooLarge(const QString& message, qint64 limit) : FileError(message), m_limit(limit) {}
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit;
};

// Picking, saving and opening files for attachments, imports and exports. Dialogs never block:
// each call awaits the dialog's answer. A cancelled dialog gives nullopt; other failures throw
// FileError through the task.
class Files {
public:
    // The largest file pick() reads unless told otherwise.
    static constexpr qint64 kMaxPickBytes = 25 * 1024 * 1024;

    // `tempRoot` empty: the system's temporary folder, in which open() makes its own private one.
    Files(FileDialogs& dialogs, FileLauncher& launcher, QString tempRoot = {});
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // The open dialog: one filter named `label` with `extensions` (without dots), or every file
    // without extensions. The file's size is checked before anything is read; a file larger than
    // `maxBytes`, or anything but a plain file, is refused.
    QCoro::Task<std::optional<PickedFile>> pick(QStringList extensions = {}, QString label = {},
                                                qint64 maxBytes = kMaxPickBytes);
    // The save dialog with `name` (made safe) suggested; writes the bytes to the chosen path,
    // replacing a file there. The path written, or nullopt when the user cancels.
    QCoro::Task<std::optional<QString>> saveOrShare(QString name, QByteArray bytes);
    // Writes the bytes under a safe form of `name` into a private folder (readable by the user
    // alone, replacing a file of that name and never writing through a link), then opens it
    // with its default application; programs and scripts are only shown in their folder.
    // Returns the path written.
    QCoro::Task<QString> open(QString name, QByteArray bytes);

    // `name` as a file name: characters that Windows forbids and control characters become "_",
    // as do trailing dots and blanks; an empty name becomes "archivo", and a device name of
    // Windows (CON, NUL, COM1, ...) gets a leading "_".
    static QString safeFileName(const QString& name);
    // Whether a file of this name and content would run as a program or script when opened.
    static bool isProgram(const QString& fileName, const QByteArray& bytes);

    // The private folder open() writes into (made on first use, again if it went away).
    QString privateFolder();

private:
    FileDialogs& m_dialogs;
    FileLauncher& m_launcher;
    QString m_tempRoot;
    std::unique_ptr<QTemporaryDir> m_folder;
};

}  // namespace verdanel
