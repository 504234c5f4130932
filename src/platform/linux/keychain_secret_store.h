#pragma once

#include "platform/linux/file_secret_store.h"

namespace verdanel {

// The user's Secret Service through qtkeychain; where none is running (no session bus, or no
// org.freedesktop.secrets on it) the secrets go to a user-only file instead. A value found only in
// the file is still read, and a value written to the Secret Service is removed from the file, so a
// service that appears later takes over without losing the session.
class KeychainSecretStore final : public SecretStore {
public:
    KeychainSecretStore(QString serviceName, QString fallbackFilePath);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Whether a Secret Service is reachable right now.
    static bool secretServiceAvailable();

private:
    QString m_service;
    FileSecretStore m_file;
};

}  // namespace verdanel
