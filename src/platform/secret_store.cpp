/*
 * Keeps secrets in a hash, and each operation checks the failure switch before it touches a value.
 */
#include "platform/secret_store.h"

namespace verdanel {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    // Inside a coroutine the exception is held in the task and reaches the caller on co_await, not
    // at the call.
    if (failing) throw SecretStoreError("almacén de prueba no disponible");
    const auto it = values.constFind(key);
    if (it == values.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecretStore::write(QString key, QString value) {
    if (failing) throw SecretStoreError("almacén de prueba no disponible");
    values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecretStore::remove(QString key) {
    if (failing) throw SecretStoreError("almacén de prueba no disponible");
    values.remove(key);
    co_return;
}

}  // namespace verdanel
