#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>

namespace verdanel {

// A failure of the secure storage itself (not "no value under this key"). The message never
// carries a stored value.
class SecretStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The per-user secure key-value storage. Reads give nullopt for a missing key; every other
// failure throws SecretStoreError through the returned task.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a missing key is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// In-memory store for tests; `failing` makes every operation throw.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> values;
    bool failing = false;
};

}  // namespace verdanel
