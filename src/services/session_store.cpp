/*
 * Turns a signed-in session into one compact JSON text and back, and keeps that text in the
 * storage with the server address beside it under a key of its own. Saving goes through encode and
 * loading through decode, which checks the members before it builds a session. A failed read ends
 * as nullopt, whereas a failed write or removal travels on to the caller.
 */
#include "services/session_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace verdanel {

namespace {

// A missing member reads as undefined and passes like null. A number does not: "email": 5 makes
// decode refuse the whole session.
bool isTextOrNull(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    return v.isString() || v.isNull() || v.isUndefined();
}

}  // namespace

QString SessionStore::encode(const SavedSession& session) {
    const QJsonObject o{{QStringLiteral("server"), session.server},
                        {QStringLiteral("token"), session.token},
                        {QStringLiteral("user"), session.user.toJson()}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<SavedSession> SessionStore::decode(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue server = o.value(QLatin1String("server"));
    const QJsonValue token = o.value(QLatin1String("token"));
    const QJsonValue user = o.value(QLatin1String("user"));
    if (!server.isString() || !token.isString() || !user.isObject()) return std::nullopt;
    // A text of the right type may still be empty, and a session without an address or a token
    // could not sign any request.
    if (server.toString().isEmpty() || token.toString().isEmpty()) return std::nullopt;
    // The user must be what toJson wrote: required texts present, optional ones text or null.
    const QJsonObject u = user.toObject();
    if (!u.value(QLatin1String("id")).isString() || u.value(QLatin1String("id")).toString().isEmpty() ||
        !u.value(QLatin1String("display_name")).isString())
        return std::nullopt;
    if (!isTextOrNull(u, QLatin1String("email")) || !isTextOrNull(u, QLatin1String("avatar_url"))) return std::nullopt;
    // Stricter than the email: an explicit null is refused here, and only a text or a missing
    // member passes.
    const QJsonValue zone = u.value(QLatin1String("timezone"));
    if (!zone.isString() && !zone.isUndefined()) return std::nullopt;
    return SavedSession{server.toString(), token.toString(), CurrentUser::fromJson(u)};
}

QCoro::Task<std::optional<SavedSession>> SessionStore::load() {
    std::optional<QString> text;
    try {
        text = co_await m_storage.read(kSessionKey);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!text) co_return std::nullopt;
    co_return decode(*text);
}

QCoro::Task<> SessionStore::save(SavedSession session) {
    co_await m_storage.write(kSessionKey, encode(session));
    // Reached only when the first write succeeded, so a failed save leaves the remembered server
    // as it was.
    co_await m_storage.write(kLastServerKey, session.server);
}

QCoro::Task<std::optional<QString>> SessionStore::lastServer() {
    try {
        co_return co_await m_storage.read(kLastServerKey);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> SessionStore::remove() {
    co_await m_storage.remove(kSessionKey);
}

}  // namespace verdanel
