/*
 * Runs Files on real files in a temporary folder, with fakes for the dialogs and the launcher, so
 * no window or program opens. A test sets the dialog's answer beforehand, or starts the task and
 * answers while it is pending, then checks the result, the files on disk and what the launcher was
 * asked to do. FilesTest builds all of this anew for each test.
 */
#include "services/files.h"

#include "support/await_task.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

using namespace verdanel;
using verdanel::test::awaitTask;
using verdanel::test::startTask;
using verdanel::test::taskResult;
using verdanel::test::readFile;
using verdanel::test::TempDir;
using verdanel::test::writeFile;

namespace {

// lstat looks at a link itself, not at its target. If it fails, the zeroed struct gives mode 0,
// which matches none of the expected permissions.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

// Gives the FileError's message, "<other>" for another exception and an empty string for none, so
// comparing with an expected text also catches a missing or wrong failure.
QString failureOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const FileError& e) {
        return e.message();
    } catch (...) {
        return QStringLiteral("<other>");
    }
    return {};
}

class FilesTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeFileDialogs dialogs;
    FakeFileLauncher launcher;
    // Declared last because it is built from the three members above, and so it is also destroyed
    // before them.
    Files files{dialogs, launcher, dir.path()};
};

}  // namespace

TEST_F(FilesTest, PickAwaitsTheDialogAndReadsThePickedFile) {
    ASSERT_TRUE(writeFile(dir.path(QStringLiteral("tareas.csv")), "a,b\n1,2\n"));

    // Started without waiting for its end, since the dialog has no answer yet and the pending
    // state is what comes next.
    auto picked = startTask(files.pick({QStringLiteral("csv"), QStringLiteral("txt")}, QStringLiteral("Hojas")));
    test::flushEvents();
    EXPECT_FALSE(picked->done) << "nothing happens until the dialog answers";
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].filter, QStringLiteral("Hojas (*.csv *.txt)"));

    ASSERT_TRUE(dialogs.answerPending(dir.path(QStringLiteral("tareas.csv"))));
    ASSERT_TRUE(test::waitUntil([&] { return picked->done; }));
    ASSERT_FALSE(picked->error);
    // Two layers: the task's result, and inside it the picked file, which is empty after a cancel.
    ASSERT_TRUE(picked->value && *picked->value);
    EXPECT_EQ((*picked->value)->bytes, QByteArray("a,b\n1,2\n"));
    EXPECT_EQ((*picked->value)->name, QStringLiteral("tareas.csv"));

    // Without extensions: every file; a cancel gives nothing.
    dialogs.answer = std::optional<QString>();
    EXPECT_EQ(taskResult(files.pick()), std::nullopt);
    EXPECT_EQ(dialogs.calls.last().filter, QString());
}

// Each refusal has its own message: too large, not a regular file, or not there. The limit is
// inclusive, so ten bytes fail with a limit of 9 and pass with 10.
TEST_F(FilesTest, PickRefusesWhatIsNotASmallPlainFile) {
    // A sparse file far above the limit: refused from its size, before any read.
    const QString huge = dir.path(QStringLiteral("enorme.bin"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8 GiB is 8589934592 bytes, more than an int holds, so the product has to be computed as
        // qint64.
        ASSERT_TRUE(f.resize(qint64(8) * 1024 * 1024 * 1024));
    }
    ASSERT_TRUE(writeFile(dir.path(QStringLiteral("diez.txt")), "0123456789"));
    const QString fifo = dir.path(QStringLiteral("tuberia"));
    // Opening a pipe for reading blocks until something writes to it, so pick() must find out what
    // it is before opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir(QStringLiteral("carpeta"));

    struct Case {
        QString path;
        qint64 limit;
        QString message;
    } cases[] = {
        {huge, Files::kMaxPickBytes, QStringLiteral("El archivo es demasiado grande (máximo 25.0 MB).")},
        {dir.path(QStringLiteral("diez.txt")), 9, QStringLiteral("El archivo es demasiado grande (máximo 9 B).")},
        {fifo, Files::kMaxPickBytes, QStringLiteral("Lo elegido no es un archivo.")},
        {dir.path(QStringLiteral("carpeta")), Files::kMaxPickBytes, QStringLiteral("Lo elegido no es un archivo.")},
        {dir.path(QStringLiteral("no-existe")), Files::kMaxPickBytes, QStringLiteral("No se encontró el archivo elegido.")},
    };
    for (const Case& c : cases) {
        dialogs.answer = std::optional<QString>(c.path);
        const auto result = awaitTask(files.pick({}, {}, c.limit));
        ASSERT_TRUE(result.done) << c.path.toStdString();
        EXPECT_EQ(failureOf(result.error), c.message) << c.path.toStdString();
    }
    dialogs.answer = std::optional<QString>(dir.path(QStringLiteral("diez.txt")));
    EXPECT_EQ(taskResult(files.pick({}, {}, 10))->bytes, QByteArray("0123456789")) << "exactly the limit is fine";
}

TEST_F(FilesTest, SaveWritesTheChosenPathReplacingAFileThere) {
    const QString target = dir.path(QStringLiteral("export.json"));
    // Longer than the new "{}", so a save that didn't truncate the file would leave the old tail
    // behind and fail the comparison.
    ASSERT_TRUE(writeFile(target, "old contents that are longer"));
    dialogs.answer = std::optional<QString>(target);
    // The name passed in is only a suggestion for the dialog; the path written and returned is the
    // one the dialog gives.
    EXPECT_EQ(taskResult(files.saveOrShare(QStringLiteral("../mis/tareas.json"), "{}")), target);
    EXPECT_EQ(readFile(target), QByteArray("{}"));
    EXPECT_EQ(dialogs.calls.last().suggestedName, QStringLiteral(".._mis_tareas.json")) << "the suggestion is a plain name";

    dialogs.answer = std::optional<QString>();
    EXPECT_EQ(taskResult(files.saveOrShare(QStringLiteral("x.json"), "{}")), std::nullopt);

    // The parent folder doesn't exist, so the write must fail and be reported, not end like a
    // cancel.
    dialogs.answer = std::optional<QString>(dir.path(QStringLiteral("no-such-folder/x.json")));
    const auto failed = awaitTask(files.saveOrShare(QStringLiteral("x.json"), "{}"));
    EXPECT_TRUE(failureOf(failed.error).startsWith(QStringLiteral("No se pudo guardar el archivo"))) << failureOf(failed.error).toStdString();
}

TEST_F(FilesTest, OpenWritesIntoAPrivateFolderAndOpensTheFile) {
    // Both kinds of slash count as separators and become "_", whatever the platform.
    const QString path = taskResult(files.open(QStringLiteral("informe/marzo\\2025.pdf"), "%PDF-1.7"));
    const QString folder = files.privateFolder();
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
    // The private folder sits directly inside the base folder handed to Files.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("informe_marzo_2025.pdf")) << "one file, no sub-folders";
    // Hidden entries are listed too, so a leftover temporary file would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("informe_marzo_2025.pdf")});
    // The mask drops the file type bits that st_mode also carries. Only the owner may enter the
    // folder or read the file.
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    EXPECT_EQ(modeOf(path) & 0777, 0600u);
    EXPECT_EQ(readFile(path), QByteArray("%PDF-1.7"));
    EXPECT_EQ(launcher.opened, QStringList{path});

    // The same name again replaces the file.
    EXPECT_EQ(taskResult(files.open(QStringLiteral("informe/marzo\\2025.pdf"), "v2")), path);
    EXPECT_EQ(readFile(path), QByteArray("v2"));

    // A link planted under the name is replaced, never written through.
    const QString outside = dir.path(QStringLiteral("fuera.txt"));
    ASSERT_TRUE(writeFile(outside, "keep"));
    const QString linkPath = folder + QStringLiteral("/nota.txt");
    ASSERT_TRUE(QFile::link(outside, linkPath));
    EXPECT_EQ(taskResult(files.open(QStringLiteral("nota.txt"), "new")), linkPath);
    // Writing through the link would have changed this file instead.
    EXPECT_EQ(readFile(outside), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(linkPath).isSymLink());
    EXPECT_EQ(readFile(linkPath), QByteArray("new"));

    // The folder is made again when it went away.
    QDir(folder).removeRecursively();
    const QString again = taskResult(files.open(QStringLiteral("a.txt"), "x"));
    EXPECT_TRUE(QFileInfo::exists(again));
    EXPECT_EQ(modeOf(QFileInfo(again).absolutePath()) & 0777, 0700u);
}

// A file is shown in its folder, not opened, when its extension (in any case) or its first bytes
// mark it as a program or script. An innocent name doesn't help: "foto.png" starting with the ELF
// signature and "notas.txt" starting with "#!" are both only shown.
TEST_F(FilesTest, OpenOnlyShowsProgramsAndScriptsInTheirFolder) {
    struct Case {
        const char* name;
        // The ELF bytes are written as two literals because "E" is a hex digit and would otherwise
        // become part of the \x7f escape.
        QByteArray bytes;
        bool shown;
    } cases[] = {
        {"setup.exe", "data", true},     {"INSTALAR.EXE", "data", true},  {"script.sh", "echo", true},
        {"atajo.desktop", "[Desktop Entry]", true}, {"macro.ps1", "x", true}, {"app.jar", "PK", true},
        {"notas.txt", "#!/bin/sh\nrm -rf ~", true},
        {"foto.png", "\x7f" "ELF", true}, {"doc.pdf", "MZ\x90", true},
        {"informe.pdf", "%PDF", false},  {"tareas.csv", "a,b", false},    {"sin-extension", "hola", false},
        {"truco.exe.", "data", false},  // written as "truco.exe_", which nothing runs
    };
    for (const Case& c : cases) {
        // The launcher is shared by all cases, so its records are emptied before each one.
        launcher.opened.clear();
        launcher.shown.clear();
        const QString path = taskResult(files.open(QString::fromUtf8(c.name), c.bytes));
        // Both lists are compared, so a file that was shown and opened as well would fail.
        EXPECT_EQ(launcher.shown, c.shown ? QStringList{path} : QStringList()) << c.name;
        EXPECT_EQ(launcher.opened, c.shown ? QStringList() : QStringList{path}) << c.name;
        // Holds for every case, including the files that are opened.
        EXPECT_FALSE(QFileInfo(path).isExecutable()) << c.name;
    }

    // When the launcher reports failure, open() must end in a FileError even though the file
    // itself was written.
    launcher.result = false;
    EXPECT_EQ(failureOf(awaitTask(files.open(QStringLiteral("a.pdf"), "x")).error),
              QStringLiteral("No se pudo abrir el archivo."));
}

// Each bad character becomes one "_", never merged: the tab and the control character in
// "línea\nnueva\t\x01.txt" give two. Dots and spaces at the end are replaced too, so "truco.exe. "
// becomes "truco.exe__". An empty name becomes "archivo". Names Windows reserves for devices get a
// "_" in front, in any case and with or without an extension, but only when the whole stem
// matches: "con.txt" changes and "console.txt" doesn't.
TEST(FileNames, SafeFileNameReplacesWhatCannotBeAName) {
    struct Case {
        QString name;
        QString safe;
    } cases[] = {
        {QStringLiteral("informe.pdf"), QStringLiteral("informe.pdf")},
        {QStringLiteral("a/b\\c.txt"), QStringLiteral("a_b_c.txt")},
        {QStringLiteral("¿qué?: \"sí\" <no> | *"), QStringLiteral("¿qué__ _sí_ _no_ _ _")},
        {QStringLiteral("línea\nnueva\t\x01.txt"), QStringLiteral("línea_nueva__.txt")},
        {QStringLiteral("borrar\x7f.txt"), QStringLiteral("borrar_.txt")},
        {QString(), QStringLiteral("archivo")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral(".."), QStringLiteral("__")},
        {QStringLiteral("../../.bashrc"), QStringLiteral(".._.._.bashrc")},
        {QStringLiteral("truco.exe. "), QStringLiteral("truco.exe__")},
        {QStringLiteral("con.txt"), QStringLiteral("_con.txt")},
        {QStringLiteral("LPT1"), QStringLiteral("_LPT1")},
        {QStringLiteral("console.txt"), QStringLiteral("console.txt")},
    };
    for (const Case& c : cases) EXPECT_EQ(Files::safeFileName(c.name), c.safe) << c.name.toStdString();
}
