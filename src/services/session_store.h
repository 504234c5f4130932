#pragma once

#include "records/account.h"
#include "platform/secret_store.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace verdanel {

// A signed-in session as it is kept across restarts.
struct SavedSession {
    QString server;  // normalised server address
    QString token;   // bearer token
    CurrentUser user;
};

// The saved session ("session_v1") and the last server used ("last_server") in the secure storage.
// Nothing here is ever printed.
class SessionStore {
public:
    static inline const QString kSessionKey = QStringLiteral("session_v1");
    static inline const QString kLastServerKey = QStringLiteral("last_server");

    explicit SessionStore(SecretStore& storage) : m_storage(storage) {}

    // The saved session, or nullopt when there is none or it cannot be read as one (storage
    // failure, malformed JSON, a member missing or of the wrong type); nothing is repaired.
    QCoro::Task<std::optional<SavedSession>> load();
    // Writes "session_v1", then "last_server"; storage failures reach the caller.
    QCoro::Task<> save(SavedSession session);
    // "last_server", or nullopt when absent or unreadable.
    QCoro::Task<std::optional<QString>> lastServer();
    // Deletes "session_v1" alone (sign-out); "last_server" stays.
    QCoro::Task<> remove();

    // The stored form of a session, and its strict reading.
    static QString encode(const SavedSession& session);
    static std::optional<SavedSession> decode(const QString& text);

private:
    SecretStore& m_storage;
};

}  // namespace verdanel
