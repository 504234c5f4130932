/*
 * Checks that file dialogs answer through a callback: a request returns with its dialog still
 * open, and the path, or an empty optional, arrives later. The test opens, saves and opens again,
 * ending the dialogs by accepting, rejecting and deleting them. The answers share one list,
 * cleared between rounds so that a second answer would show.
 */
#include "platform/dialogs/qt_file_dialogs.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Only a visible dialog counts, so one that is closed but not yet deleted is passed over; null
// when none is showing.
QFileDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

}  // namespace

// The dialogs return at once and answer through the callback, exactly once.
TEST(QtFileDialogs, AnswerThroughTheCallbackWithoutBlocking) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.path(QStringLiteral("tareas.csv")), "a"));
    QtFileDialogs dialogs;
    QList<std::optional<QString>> answers;
    const auto record = [&](std::optional<QString> path) { answers << path; };

    dialogs.chooseFileToOpen(QStringLiteral("Hojas"), {QStringLiteral("csv")}, record);
    QPointer<QFileDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Hojas (*.csv)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->setDirectory(dir.path());
    dialog->selectFile(dir.path(QStringLiteral("tareas.csv")));
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call through
    // the base still runs the file dialog's own version.
    static_cast<QDialog*>(dialog.data())->accept();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); })) << "the dialog deletes itself";
    EXPECT_EQ(answers, (QList<std::optional<QString>>{dir.path(QStringLiteral("tareas.csv"))}));

    answers.clear();
    dialogs.chooseFileToSave(QStringLiteral("copia.json"), record);
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(answers, (QList<std::optional<QString>>{std::nullopt}));

    // A dialog that goes away without an answer (its window closed) still answers once.
    answers.clear();
    dialogs.chooseFileToOpen({}, {}, record);
    dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->nameFilters().isEmpty() || dialog->nameFilters() == QStringList{QStringLiteral("All Files (*)")});
    // No event loop runs between the delete and the check, so the answer has to come during the
    // destruction itself.
    delete dialog.data();
    EXPECT_EQ(answers, (QList<std::optional<QString>>{std::nullopt}));
}
