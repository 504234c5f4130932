#pragma once

#include "platform/secret_store.h"

namespace verdanel {

// Secrets in one JSON file readable and writable by the user alone (0600), replaced atomically on
// every write. The fallback where no Secret Service is running.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString filePath);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Synchronous forms of the three operations (the tasks above wrap these).
    std::optional<QString> readNow(const QString& key) const;
    void writeNow(const QString& key, const std::optional<QString>& value);

    const QString& filePath() const { return m_path; }

private:
    QJsonObject load() const;
    void store(const QJsonObject& values);

    QString m_path;
};

}  // namespace verdanel
