/*
 * Moves file content between disk and caller in coroutines, with a size limit on the way in and a
 * cleaned name on the way out. `pick` and `saveOrShare` start a dialog, suspend on a DialogAnswer,
 * and read or write once it resumes them. `open` asks nothing: it goes from private folder to
 * written file to launcher. That folder is the state kept between calls, created when first
 * needed.
 */
#include "services/files.h"

#include "records/activity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <coroutine>
#include <filesystem>
#include <utility>

namespace verdanel {

namespace {

// Awaits the one answer of a dialog. The coroutine resumes from the event loop, never from
// inside the dialog's own signal.
class DialogAnswer {
public:
    // The dialog may answer before or after the co_await. An early answer finds no handle and only
    // stores the path, and `await_ready` then skips the suspension; a late one queues the
    // resumption.
    FileDialogs::Done callback() const {
        return [state = m_state](std::optional<QString> path) {
            // A second answer is ignored: the first has fixed the path and may already have
            // scheduled the coroutine, which must not be resumed twice.
            if (state->answered) return;
            state->answered = true;
            state->path = std::move(path);
            if (const std::coroutine_handle<> waiting = std::exchange(state->waiting, {}))
                QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); },
                                          Qt::QueuedConnection);
        };
    }

    bool await_ready() const noexcept { return m_state->answered; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiting = waiting; }
    // Moves the path out, so one object serves a single await.
    std::optional<QString> await_resume() { return std::move(m_state->path); }

private:
    struct State {
        bool answered = false;
        std::optional<QString> path;
        std::coroutine_handle<> waiting;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

QString sizeText(qint64 bytes) {
    Attachment a;
    a.size = bytes;
    return a.sizeLabel();
}

PickedFile readPicked(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (!info.exists()) throw FileError(QStringLiteral("No se encontró el archivo elegido."));
    if (!info.isFile()) throw FileError(QStringLiteral("Lo elegido no es un archivo."));
    const QString tooLarge = QStringLiteral("El archivo es demasiado grande (máximo %1).").arg(sizeText(maxBytes));
    if (info.size() > maxBytes) throw FileTooLarge(tooLarge, maxBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("No se pudo leer el archivo."));
    // One byte more than allowed tells a file that grew after the check.
    QByteArray bytes = file.read(maxBytes + 1);
    // An empty array can mean an empty file or a failed read; `error()` tells them apart.
    if (file.error() != QFileDevice::NoError) throw FileError(QStringLiteral("No se pudo leer el archivo."));
    // With the default limit of 26,214,400 bytes the read asks for 26,214,401; getting that many
    // proves the file is over the limit without loading the rest.
    if (bytes.size() > maxBytes) throw FileTooLarge(tooLarge, maxBytes);
    return {std::move(bytes), info.fileName()};
}

bool isRealFolder(const QString& path) {
    const QFileInfo info(path);
    // `isDir` follows links, so a link to a folder would pass without the second test.
    return info.isDir() && !info.isSymLink();
}

// Writes into a new file of its own (created exclusively, user-only) and moves it over `path`,
// which replaces whatever was there, a link included, without following it.
void writeReplacing(const QString& folder, const QString& path, const QByteArray& bytes) {
    QTemporaryFile temporary(folder + QStringLiteral("/.escribiendo-XXXXXX"));
    // A short write counts as a failure, and `flush` pushes buffered bytes out so that a full disk
    // shows up before the old file is replaced.
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush())
        throw FileError(QStringLiteral("No se pudo escribir el archivo temporal."));
    temporary.close();
    std::error_code error;
    // QFile::rename refuses an existing target, while this call replaces it. The temporary file
    // sits in the target's folder, which keeps the move within one file system.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) throw FileError(QStringLiteral("No se pudo escribir el archivo temporal."));
    // Automatic removal stays on until the move has succeeded, so each failure above still deletes
    // the temporary file.
    temporary.setAutoRemove(false);
}

// Entries are lower case and without a dot, the form in which `isProgram` looks them up; a new
// entry in another form would not match.
const QSet<QString>& programExtensions() {
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const char* e :
             {"exe",  "com",    "bat",     "cmd",      "scr",   "pif",        "cpl",         "msi",
              "msp",  "mst",    "msc",     "msix",     "msixbundle", "appx",  "appxbundle",  "ps1",
              "psm1", "psd1",   "ps1xml",  "vb",       "vbs",   "vbe",        "js",          "jse",
              "mjs",  "wsf",    "wsh",     "wsc",      "ws",    "hta",        "lnk",         "url",
              "scf",  "reg",    "inf",     "jar",      "jnlp",  "appref-ms",  "application", "gadget",
              "chm",  "dll",    "sys",     "ocx",      "xbap",  "settingcontent-ms", "diagcab", "sh",
              "bash", "zsh",    "ksh",     "csh",      "tcsh",  "fish",       "command",     "tool",
              "run",  "bin",    "out",     "appimage", "desktop", "py",       "pyc",         "pyw",
              "pyz",  "pl",     "rb",      "php",      "lua",   "tcl",        "elf",         "so",
              "deb",  "rpm",    "apk",     "flatpakref", "flatpak", "snap",   "xpi",         "app",
              "pkg",  "dmg",    "action",  "workflow", "kexe"})
            set.insert(QString::fromLatin1(e));
        return set;
    }();
    return extensions;
}

}  // namespace

Files::Files(FileDialogs& dialogs, FileLauncher& launcher, QString tempRoot)
    : m_dialogs(dialogs), m_launcher(launcher), m_tempRoot(tempRoot.isEmpty() ? QDir::tempPath() : std::move(tempRoot)) {}

// Defined here because the unique_ptr needs the complete QTemporaryDir, which the header only
// declares. Destroying it also removes the folder with the files written for `open`.
Files::~Files() = default;

// After an await only locals are used: the Files object may be gone by the time a dialog answers.
QCoro::Task<std::optional<PickedFile>> Files::pick(QStringList extensions, QString label, qint64 maxBytes) {
    DialogAnswer answer;
    m_dialogs.chooseFileToOpen(label, extensions, answer.callback());
    const std::optional<QString> path = co_await answer;
    if (!path) co_return std::nullopt;
    co_return readPicked(*path, maxBytes);
}

QCoro::Task<std::optional<QString>> Files::saveOrShare(QString name, QByteArray bytes) {
    DialogAnswer answer;
    m_dialogs.chooseFileToSave(safeFileName(name), answer.callback());
    const std::optional<QString> path = co_await answer;
    if (!path) co_return std::nullopt;
    // QSaveFile writes beside the target and replaces it only in `commit`, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("No se pudo guardar el archivo: %1").arg(file.errorString()));
    co_return *path;
}

QCoro::Task<QString> Files::open(QString name, QByteArray bytes) {
    const QString folder = privateFolder();
    const QString fileName = safeFileName(name);
    const QString path = folder + QLatin1Char('/') + fileName;
    writeReplacing(folder, path, bytes);
    // Decided from the cleaned name, the one on disk, and not from the name passed in: cleaning
    // can change the extension.
    if (isProgram(fileName, bytes)) {
        if (!m_launcher.showInFolder(path)) throw FileError(QStringLiteral("No se pudo mostrar el archivo."));
    } else if (!m_launcher.openFile(path)) {
        throw FileError(QStringLiteral("No se pudo abrir el archivo."));
    }
    co_return path;
}

QString Files::privateFolder() {
    if (!m_folder || !isRealFolder(m_folder->path())) {
        // A fresh folder of unpredictable name, made by the system for this user alone (0700).
        auto folder = std::make_unique<QTemporaryDir>(m_tempRoot + QStringLiteral("/verdanel-XXXXXX"));
        // Checked before the member is replaced, so a failed creation leaves `m_folder` unchanged
        // and the next call tries again.
        if (!folder->isValid()) throw FileError(QStringLiteral("No se pudo crear la carpeta temporal."));
        m_folder = std::move(folder);
    }
    return m_folder->path();
}

// Replacement keeps the length: "a/b?.txt. " first becomes "a_b_.txt. ", then the loop from the
// end turns the blank and the dot into "a_b_.txt__". It stops at the first other character, so
// inner dots survive.
QString Files::safeFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe += (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c)) ? QLatin1Char('_') : c;
    // Windows drops trailing dots and blanks ("a.exe." would open as "a.exe"); "." and ".." end here too.
    for (qsizetype i = safe.size() - 1; i >= 0 && (safe.at(i) == u'.' || safe.at(i) == u' '); --i)
        safe[i] = QLatin1Char('_');
    if (safe.isEmpty()) return QStringLiteral("archivo");
    static const QSet<QString> devices = [] {
        QSet<QString> set{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i) set << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        return set;
    }();
    // Windows reserves these names whatever extension follows, so only the part before the first
    // dot is compared: "nul.tar.gz" gives "NUL" and becomes "_nul.tar.gz".
    if (devices.contains(safe.section(QLatin1Char('.'), 0, 0).trimmed().toUpper())) safe.prepend(QLatin1Char('_'));
    return safe;
}

bool Files::isProgram(const QString& fileName, const QByteArray& bytes) {
    // Only the last extension counts: "notes.txt.EXE" yields "exe" and matches. A name without a
    // dot goes straight to the content test.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && programExtensions().contains(fileName.mid(dot + 1).toLower())) return true;
    // What the content says, whatever the name: a script, an ELF program or a Windows program.
    return bytes.startsWith("#!") || bytes.startsWith("\x7f" "ELF") || bytes.startsWith("MZ");
}

}  // namespace verdanel
