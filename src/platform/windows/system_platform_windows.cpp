// Windows forms of the seams over the Win32 pieces of win_api.h.
#include <QtCore/qsystemdetection.h>

#ifdef Q_OS_WIN

#include "platform/system_platform.h"
#include "platform/windows/win_api.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>
#include <stdexcept>

namespace verdanel {

// False also when Windows cannot answer the query, so a failed lookup leaves motion switched on.
bool systemPrefersReducedMotion() {
    return win::animationsDisabled();
}

namespace {

// Registry entries of the URL protocol, rewritten at every start.
class RegistrySchemeRegistrar final : public SchemeRegistrar {
public:
    // Turns the error text of the Win32 layer into an exception: an empty text means success,
    // anything else is thrown as std::runtime_error. The path gets backslashes first because it
    // becomes part of a command line in the registry.
    void registerScheme(const QString& executablePath) override {
        const std::wstring error = win::registerUrlScheme(QDir::toNativeSeparators(executablePath).toStdWString());
        if (!error.empty()) throw std::runtime_error(QString::fromStdWString(error).toStdString());
    }
};

// Secrets in one file in the application-support folder, encrypted for the user with DPAPI.
class ProtectedFileSecretStore final : public SecretStore {
public:
    explicit ProtectedFileSecretStore(QString path) : m_path(std::move(path)) {}

    // Decrypts the whole file on each call; nothing is cached. A missing key and a value that is
    // not text both give nullopt, while a file that exists but cannot be opened, decrypted or
    // parsed makes load throw, and the task carries that error to whoever awaits it.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        const QJsonValue v = load().value(key);
        if (!v.isString()) co_return std::nullopt;
        co_return v.toString();
    }
    // The file is sealed as one piece, so changing one key means decrypting and encrypting all of
    // them again.
    QCoro::Task<> write(QString key, QString value) override {
        QJsonObject values = loadOrEmpty();
        values.insert(key, value);
        store(values);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        QJsonObject values = loadOrEmpty();
        // Leaves the file untouched when there is nothing to delete, which includes a file that
        // loadOrEmpty could not read.
        if (!values.contains(key)) co_return;
        values.remove(key);
        store(values);
    }

private:
    QJsonObject load() const {
        QFile file(m_path);
        // No file yet is the normal state before the first write and counts as an empty store, not
        // as an error.
        if (!file.exists()) return {};
        if (!file.open(QIODevice::ReadOnly)) throw SecretStoreError("almacén de claves: no se pudo leer");
        const QByteArray sealed = file.readAll();
        std::string plain;
        if (!win::unprotectForUser(sealed.toStdString(), plain))
            throw SecretStoreError("almacén de claves: no se pudo descifrar");
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(plain));
        if (!doc.isObject()) throw SecretStoreError("almacén de claves: archivo dañado");
        return doc.object();
    }
    // For write and remove, an unreadable or damaged file counts as empty. A write then replaces
    // it with a file holding just the new key, whereas read lets the same error through.
    QJsonObject loadOrEmpty() const {
        try {
            return load();
        } catch (const SecretStoreError&) {
            return {};
        }
    }
    void store(const QJsonObject& values) {
        std::string sealed;
        if (!win::protectForUser(QJsonDocument(values).toJson(QJsonDocument::Compact).toStdString(), sealed))
            throw SecretStoreError("almacén de claves: no se pudo cifrar");
        // The folder may not exist yet, and QSaveFile does not create it.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QSaveFile file(m_path);
        const QByteArray bytes = QByteArray::fromStdString(sealed);
        // The order matters: commit runs only after the full length was written. QSaveFile writes
        // to a temporary file and renames it on commit, so a failure at one of these steps leaves
        // the previous secrets in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw SecretStoreError("almacén de claves: no se pudo escribir");
    }

    QString m_path;
};

// Toasts are not wired yet: the facility reports itself unavailable and every operation is a no-op.
class NoNotificationFacility final : public NotificationFacility {
public:
    QCoro::Task<bool> init() override { co_return false; }
    QStringList pendingIds() const override { return {}; }
    void schedule(const QString&, const QDateTime&, const NotificationContent&) override {}
    void show(const QString&, const NotificationContent&) override {}
    void cancel(const QString&) override {}
    void cancelAll() override {}
};

// The current user's Run value "Verdanel".
class RegistryAutostart final : public Autostart {
public:
    explicit RegistryAutostart(QString executablePath) : m_executable(std::move(executablePath)) {}

    bool isEnabled() const override { return win::autostartEnabled(); }
    // Unlike the scheme registration, a registry failure here does not throw: it is logged for
    // debugging and reported as false.
    bool setEnabled(bool enabled) override {
        const std::wstring error =
            win::setAutostart(enabled, QDir::toNativeSeparators(m_executable).toStdWString());
        if (error.empty()) return true;
        qDebug().noquote() << QStringLiteral("autostart Windows: ") + QString::fromStdWString(error);
        return false;
    }

private:
    QString m_executable;
};

class ShellFileLauncher final : public FileLauncher {
public:
    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
    bool showInFolder(const QString& path) override {
        // Explorer's /select switch expects backslashes, while Qt paths use forward slashes.
        return win::showInFolder(QDir::toNativeSeparators(path).toStdWString());
    }
};

}  // namespace

std::unique_ptr<Autostart> createAutostart(const QString& executablePath) {
    return std::make_unique<RegistryAutostart>(executablePath);
}

std::unique_ptr<FileLauncher> createFileLauncher() {
    return std::make_unique<ShellFileLauncher>();
}

namespace {
// The "apps use light theme" switch of the personalisation settings, read once at start.
class RegistryColorScheme final : public ColorSchemeSource {
public:
    bool prefersDark() const override {
        const QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
        // A missing value would also convert to 0, so isValid has to be checked as well: a stored
        // 0 gives dark, a stored 1 or no value gives light.
        return light.isValid() && light.toInt() == 0;
    }
};
}  // namespace

std::unique_ptr<ColorSchemeSource> createColorScheme() {
    return std::make_unique<RegistryColorScheme>();
}

std::unique_ptr<SecretStore> createSecretStore(const QString& appDataDir) {
    return std::make_unique<ProtectedFileSecretStore>(appDataDir + QStringLiteral("/secretos.dat"));
}

// The clock is ignored because this facility schedules nothing.
std::unique_ptr<NotificationFacility> createNotificationFacility(const Clock&) {
    return std::make_unique<NoNotificationFacility>();
}

std::unique_ptr<SchemeRegistrar> createSchemeRegistrar() {
    return std::make_unique<RegistrySchemeRegistrar>();
}

}  // namespace verdanel

#endif  // Q_OS_WIN
