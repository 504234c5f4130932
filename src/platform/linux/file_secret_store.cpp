/*
 * Keeps secrets as string values of one JSON object in a private file. Each operation works on the
 * whole file: load checks and parses it, writeNow changes one key in memory, and store writes a
 * temporary file that is renamed over the old one. Nothing is cached between calls, and the task
 * forms run the synchronous ones directly.
 */
#include "platform/linux/file_secret_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verdanel {

namespace {

[[noreturn]] void fail(const char* what) {
    throw SecretStoreError(std::string("almacén de claves: ") + what + ": " + std::strerror(errno));
}

// write may accept only part of the data: if 100 of 250 bytes go out, the next round starts at
// offset 100. An interrupted call is repeated, and other errors leave errno for the caller.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

}  // namespace

FileSecretStore::FileSecretStore(QString filePath) : m_path(std::move(filePath)) {}

QJsonObject FileSecretStore::load() const {
    const QByteArray path = QFile::encodeName(m_path);
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // No file yet simply means an empty store.
        if (errno == ENOENT) return {};
        fail("no se pudo leer");
    }
    struct stat st {};
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        throw SecretStoreError("almacén de claves: el archivo no es de este usuario");
    }
    // A copy that became readable by others (restored from a backup, say) is closed again.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, S_IRUSR | S_IWUSR);
    QFile file;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail("no se pudo leer");
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw SecretStoreError("almacén de claves: archivo dañado");
    return doc.object();
}

void FileSecretStore::store(const QJsonObject& values) {
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) fail("no se pudo crear la carpeta");
    // The temporary file sits in the target's folder because rename replaces atomically only
    // within one file system.
    const QByteArray tmp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                             info.fileName() + QStringLiteral(".XXXXXX"));
    // The template's X characters are overwritten in place with the name chosen, which the rename
    // and unlink below need.
    QByteArray tmpName = tmp;
    // mkstemp creates the file with mode 0600 whatever the umask.
    const int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (fd < 0) fail("no se pudo escribir");
    const QByteArray bytes = QJsonDocument(values).toJson(QJsonDocument::Compact);
    // The data is synced to disk before the rename, so the final name does not come to point at
    // contents that are still unwritten.
    const bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close may change errno, so the cause of an earlier failure is saved for the message.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || ::rename(tmpName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int e = ok ? errno : savedErrno;
        ::unlink(tmpName.constData());
        errno = e;
        fail("no se pudo escribir");
    }
}

std::optional<QString> FileSecretStore::readNow(const QString& key) const {
    const QJsonObject values = load();
    const QJsonValue v = values.value(key);
    // A missing key and a value that is not a string both count as no secret.
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

void FileSecretStore::writeNow(const QString& key, const std::optional<QString>& value) {
    QJsonObject values;
    try {
        values = load();
    } catch (const SecretStoreError&) {
        // A damaged file holds nothing readable: start again rather than refuse every write.
        values = {};
    }
    // Removing a key that is not there leaves the file untouched.
    if (!value && !values.contains(key)) return;
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
    store(values);
}

QCoro::Task<std::optional<QString>> FileSecretStore::read(QString key) {
    // There is no suspension here, so file access happens on the calling thread, and a
    // SecretStoreError reaches whoever awaits the task.
    co_return readNow(key);
}

QCoro::Task<> FileSecretStore::write(QString key, QString value) {
    writeNow(key, value);
    co_return;
}

QCoro::Task<> FileSecretStore::remove(QString key) {
    writeNow(key, std::nullopt);
    co_return;
}

}  // namespace verdanel
