// AppController: operations that go straight to the server and never through the outbox: the
// account, its sessions, tokens, webhooks and calendar feed, agents, members and invitations of
// shared lists, attachments and the export.
//
// (Paths and bodies are built before each co_await: g++ 12 cannot compile literals and lambdas
// inside an awaited expression.)
#include "state/app_controller.h"

#include "data/local_store.h"
#include "data/wire/api_exception.h"
#include "state/mutations.h"

#include <QHash>
#include <QJsonArray>
#include <stdexcept>

namespace verdanel {

namespace {

constexpr qint64 kMegabyte = 1048576;

// Replies of the wrong shape fail with an error that is not an ApiException.
QJsonObject objectOf(const QJsonValue& reply) {
    // QJsonValue::toObject() turns other types into an empty object, so without this test a list
    // or a null reply would pass as an object with no fields.
    if (!reply.isObject()) throw std::runtime_error("the server's reply is not an object");
    return reply.toObject();
}

// All or nothing: one element that is not an object rejects the whole reply, so callers can read
// fields from every row. An empty array is valid and gives an empty list.
QList<QJsonObject> objectsOf(const QJsonValue& reply) {
    if (!reply.isArray()) throw std::runtime_error("the server's reply is not a list");
    QList<QJsonObject> out;
    for (const QJsonValue& element : reply.toArray()) {
        if (!element.isObject()) throw std::runtime_error("an element of the server's reply is not an object");
        out << element.toObject();
    }
    return out;
}

// {"name", "scope", "expires_in_days" only when given}.
QJsonObject tokenBody(const QString& name, std::optional<int> expiresInDays, const QString& scope) {
    QJsonObject body{{QStringLiteral("name"), name}, {QStringLiteral("scope"), scope}};
    // Without an expiry the key is left out altogether; neither null nor 0 is sent in its place.
    if (expiresInDays) body.insert(QStringLiteral("expires_in_days"), *expiresInDays);
    return body;
}

// Each byte becomes one character, so the text must be ASCII or Latin-1; an accented letter in
// UTF-8 would come out as two characters.
QString seg(const char* text) {
    return QString::fromLatin1(text);
}

}  // namespace

// Judges by the name alone and does not look at the content. The text after the last dot is
// lower-cased and looked up: "Foto.JPG" gives "jpg" and image/jpeg, while "copia.tar.gz" gives
// "gz", which is not in the table, and falls back to application/octet-stream.
QString AppController::mimeFor(const QString& name) {
    static const QHash<QString, QString> types = {
        {seg("jpg"), seg("image/jpeg")},
        {seg("jpeg"), seg("image/jpeg")},
        {seg("png"), seg("image/png")},
        {seg("gif"), seg("image/gif")},
        {seg("webp"), seg("image/webp")},
        {seg("heic"), seg("image/heic")},
        {seg("pdf"), seg("application/pdf")},
        {seg("txt"), seg("text/plain")},
        {seg("csv"), seg("text/csv")},
        {seg("md"), seg("text/markdown")},
        {seg("json"), seg("application/json")},
        {seg("doc"), seg("application/msword")},
        {seg("docx"), seg("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
        {seg("xls"), seg("application/vnd.ms-excel")},
        {seg("xlsx"), seg("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {seg("mp3"), seg("audio/mpeg")},
        {seg("m4a"), seg("audio/mp4")},
        {seg("mp4"), seg("video/mp4")},
        {seg("zip"), seg("application/zip")},
    };
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Has to come before the lookup: with -1 the mid() below would start at 0 and take the whole
    // name, so a file called just "pdf" would count as a PDF.
    if (dot < 0) return seg("application/octet-stream");
    return types.value(name.mid(dot + 1).toLower(), seg("application/octet-stream"));
}

// ---------------------------------------------------------------------------------------------
// shared steps

ApiClient& AppController::_session() {
    // The gate for the direct server calls: it throws before a request is made. Status 0 marks an
    // error raised locally, with no HTTP reply behind it. In the coroutines the throw happens
    // inside the body, so the caller meets it when awaiting the task.
    if (!_api || _phase != AppPhase::signedIn)
        throw ApiException(0, QStringLiteral("no_session"), QStringLiteral("Inicia sesión para continuar."));
    return *_api;
}

// Lets an operation end after the store has taken in what changed on the server. With no engine
// there is nothing to wait for and the task finishes at once.
QCoro::Task<> AppController::_awaitSync() {
    QPointer<SyncEngine> engine = _syncEngine;
    if (!engine) co_return;
    co_await engine->sync();
}

// The common ending of rename, setAvatar and removeAvatar. Both parameters are taken by value,
// since a coroutine keeps its own copies across suspensions while references could dangle. The
// serial must be the one read before the request; a different _sessionSerial now means the reply
// belongs to a session that is over, and it is dropped.
QCoro::Task<> AppController::_userChanged(QJsonValue reply, quint64 serial) {
    const CurrentUser user = CurrentUser::fromJson(objectOf(reply));
    QPointer<AppController> self(this);
    if (_disposed || serial != _sessionSerial) co_return;
    co_await _updateUser(user);
    // The controller may have been destroyed or the session replaced while _updateUser was
    // suspended. self is tested first, because _disposed and _sessionSerial are members and may
    // not be read once the object is gone.
    if (!self || _disposed || serial != _sessionSerial) co_return;
    co_await _awaitSync();
}

// ---------------------------------------------------------------------------------------------
// account

QCoro::Task<> AppController::rename(QString name) {
    // Read before the request goes out: taken after the reply, it would match whatever session is
    // current then, and the check in _userChanged would prove nothing.
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("me")});
    const QJsonObject body{{QStringLiteral("display_name"), name.trimmed()}};
    QPointer<AppController> self(this);
    const QJsonValue reply = co_await _session().patch(path, body);
    if (self) co_await _userChanged(reply, serial);
}

QCoro::Task<> AppController::changePassword(std::optional<QString> currentPassword, QString newPassword) {
    const QString path = apiPath({seg("me"), seg("password")});
    QJsonObject body;
    // An absent current password leaves the key out of the body. Neither password is trimmed, as
    // spaces may be part of it. The reply is ignored and no sync follows.
    if (currentPassword) body.insert(QStringLiteral("current_password"), *currentPassword);
    body.insert(QStringLiteral("new_password"), newPassword);
    co_await _session().post(path, body);
}

QCoro::Task<> AppController::setAvatar(QByteArray png) {
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("me"), seg("avatar")});
    // The bytes are declared as PNG without looking at them, so the caller must hand over an
    // encoded PNG.
    const QString type = seg("image/png");
    const QString method = seg("PUT");
    QPointer<AppController> self(this);
    const QJsonValue reply = co_await _session().upload(path, png, type, method);
    if (self) co_await _userChanged(reply, serial);
}

QCoro::Task<> AppController::removeAvatar() {
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("me"), seg("avatar")});
    QPointer<AppController> self(this);
    // The reply to the delete must be the user object, as for rename: _userChanged throws when it
    // is not.
    const QJsonValue reply = co_await _session().del(path);
    if (self) co_await _userChanged(reply, serial);
}

// ---------------------------------------------------------------------------------------------
// sessions and tokens

QCoro::Task<QList<QJsonObject>> AppController::listSessions() {
    const QString path = apiPath({seg("me"), seg("sessions")});
    co_return objectsOf(co_await _session().get(path));
}

QCoro::Task<QJsonValue> AppController::revokeSession(QString sessionId) {
    const QString path = apiPath({seg("me"), seg("sessions"), sessionId});
    co_return co_await _session().del(path);
}

QCoro::Task<QList<QJsonObject>> AppController::listTokens() {
    const QString path = apiPath({seg("me"), seg("api-tokens")});
    co_return objectsOf(co_await _session().get(path));
}

QCoro::Task<QJsonObject> AppController::createToken(QString name, std::optional<int> expiresInDays, QString scope) {
    const QString path = apiPath({seg("me"), seg("api-tokens")});
    const QJsonObject body = tokenBody(name, expiresInDays, scope);
    co_return objectOf(co_await _session().post(path, body));
}

QCoro::Task<QJsonValue> AppController::revokeToken(QString tokenId) {
    const QString path = apiPath({seg("me"), seg("api-tokens"), tokenId});
    co_return co_await _session().del(path);
}

// ---------------------------------------------------------------------------------------------
// webhooks and calendar feed

QCoro::Task<QList<QJsonObject>> AppController::listWebhooks() {
    const QString path = apiPath({seg("me"), seg("webhooks")});
    co_return objectsOf(co_await _session().get(path));
}

QCoro::Task<QJsonObject> AppController::createWebhook(QString url, QStringList events, std::optional<QString> listId) {
    const QString path = apiPath({seg("me"), seg("webhooks")});
    QJsonObject body{{QStringLiteral("url"), url.trimmed()}, {QStringLiteral("events"), QJsonArray::fromStringList(events)}};
    if (listId) body.insert(QStringLiteral("list_id"), *listId);
    co_return objectOf(co_await _session().post(path, body));
}

QCoro::Task<QJsonValue> AppController::deleteWebhook(QString webhookId) {
    const QString path = apiPath({seg("me"), seg("webhooks"), webhookId});
    co_return co_await _session().del(path);
}

QCoro::Task<QJsonObject> AppController::testWebhook(QString webhookId) {
    const QString path = apiPath({seg("me"), seg("webhooks"), webhookId, seg("test")});
    co_return objectOf(co_await _session().post(path));
}

QCoro::Task<QJsonObject> AppController::calendarFeedStatus() {
    const QString path = apiPath({seg("me"), seg("calendar-feed")});
    co_return objectOf(co_await _session().get(path));
}

QCoro::Task<QString> AppController::createCalendarFeed() {
    const QString path = apiPath({seg("me"), seg("calendar-feed")});
    const QJsonObject reply = objectOf(co_await _session().post(path));
    const QJsonValue url = reply.value(QLatin1String("url"));
    // toString() on a missing or non-string value would give an empty string, and the caller would
    // take that for the feed's address.
    if (!url.isString()) throw std::runtime_error("the calendar feed reply has no url");
    co_return url.toString();
}

QCoro::Task<QJsonValue> AppController::deleteCalendarFeed() {
    const QString path = apiPath({seg("me"), seg("calendar-feed")});
    co_return co_await _session().del(path);
}

// ---------------------------------------------------------------------------------------------
// agents

QCoro::Task<QList<Profile>> AppController::agents() {
    const QString path = apiPath({seg("agents")});
    const QList<QJsonObject> rows = objectsOf(co_await _session().get(path));
    QList<Profile> out;
    // A missing id or name becomes an empty string and not an error. The kind is set here, not
    // read from the reply.
    for (const QJsonObject& row : rows) {
        Profile p;
        p.id = row.value(QLatin1String("id")).toString();
        p.displayName = row.value(QLatin1String("display_name")).toString();
        p.kind = QStringLiteral("agent");
        out << p;
    }
    co_return out;
}

// Reads the same path as agents() but hands over the raw rows, so fields that are not copied into
// a Profile there are kept.
QCoro::Task<QList<QJsonObject>> AppController::agentsWithAccess() {
    const QString path = apiPath({seg("agents")});
    co_return objectsOf(co_await _session().get(path));
}

QCoro::Task<QJsonObject> AppController::createAgent(QString name) {
    const QString path = apiPath({seg("admin"), seg("agents")});
    const QJsonObject body{{QStringLiteral("display_name"), name}};
    co_return objectOf(co_await _session().post(path, body));
}

QCoro::Task<int> AppController::setAgentFullAccess(QString agentId, bool enabled) {
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("admin"), seg("agents"), agentId, seg("full-access")});
    const QJsonObject body{{QStringLiteral("enabled"), enabled}};
    QPointer<AppController> self(this);
    const QJsonValue reply = co_await _session().put(path, body);
    // The access changed on the server whatever the reply looks like: the store catches up first.
    if (self && !_disposed && serial == _sessionSerial) co_await _awaitSync();
    // A malformed reply still throws here, after the sync has run. A "spaces" value that is
    // missing or not a whole number gives 0.
    co_return objectOf(reply).value(QLatin1String("spaces")).toInt(0);
}

QCoro::Task<QList<QJsonObject>> AppController::listAgentTokens(QString agentId) {
    const QString path = apiPath({seg("admin"), seg("agents"), agentId, seg("tokens")});
    co_return objectsOf(co_await _session().get(path));
}

QCoro::Task<QJsonObject> AppController::createAgentToken(QString agentId, QString name,
                                                         std::optional<int> expiresInDays, QString scope) {
    const QString path = apiPath({seg("admin"), seg("agents"), agentId, seg("tokens")});
    const QJsonObject body = tokenBody(name, expiresInDays, scope);
    co_return objectOf(co_await _session().post(path, body));
}

QCoro::Task<QJsonValue> AppController::revokeAgentToken(QString agentId, QString tokenId) {
    const QString path = apiPath({seg("admin"), seg("agents"), agentId, seg("tokens"), tokenId});
    co_return co_await _session().del(path);
}

// ---------------------------------------------------------------------------------------------
// members and invitations

QList<Member> AppController::members(const QString& listId) {
    // Read from the local store, not from the server: a changed role or a removed member shows up
    // here once a sync has brought it in.
    return _store ? _store->members(listId) : QList<Member>();
}

QCoro::Task<QJsonObject> AppController::createInvitation(QString listId, QString role) {
    const QString path = apiPath({seg("lists"), listId, seg("invitations")});
    const QJsonObject body{{QStringLiteral("role"), role}};
    co_return objectOf(co_await _session().post(path, body));
}

// The reply is not used. The sync fetches what changed and the task ends after it, so a caller
// that awaited this in an unchanged session can read members() straight away.
QCoro::Task<> AppController::changeRole(QString listId, QString userId, QString role) {
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("lists"), listId, seg("members"), userId});
    const QJsonObject body{{QStringLiteral("role"), role}};
    QPointer<AppController> self(this);
    co_await _session().patch(path, body);
    if (self && !_disposed && serial == _sessionSerial) co_await _awaitSync();
}

QCoro::Task<> AppController::removeMember(QString listId, QString userId) {
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("lists"), listId, seg("members"), userId});
    QPointer<AppController> self(this);
    co_await _session().del(path);
    if (self && !_disposed && serial == _sessionSerial) co_await _awaitSync();
}

QCoro::Task<> AppController::leaveList(QString listId) {
    _session();  // refuses before anything else without a session
    // Copied while the session is known to be live. removeMember then addresses the user's own
    // membership and brings its checks and closing sync with it.
    const QString me = _userId();
    co_await removeMember(listId, me);
}

QCoro::Task<> AppController::addAgent(QString listId, QString agentUserId) {
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("lists"), listId, seg("members")});
    // The role is fixed to "editor" and not left to the caller; changeRole uses the same member
    // paths to alter it afterwards.
    const QJsonObject body{{QStringLiteral("user_id"), agentUserId}, {QStringLiteral("role"), QStringLiteral("editor")}};
    QPointer<AppController> self(this);
    co_await _session().post(path, body);
    if (self && !_disposed && serial == _sessionSerial) co_await _awaitSync();
}

// ---------------------------------------------------------------------------------------------
// attachments and export

QList<Attachment> AppController::attachments(const QString& taskId) {
    return _store ? _store->attachments(taskId) : QList<Attachment>();
}

QCoro::Task<> AppController::uploadAttachment(QString taskId, QString name, QByteArray bytes) {
    // Asked for first, so that without a session the caller gets "no_session" even when the file
    // is too large as well.
    ApiClient& api = _session();
    const int maxMb = _serverInfo ? _serverInfo->maxAttachmentMb : 25;
    // Both sides are widened before multiplying: a limit of 2048 MB is 2147483648 bytes, one more
    // than a 32-bit int holds. A file of exactly the limit passes. The error is raised without
    // sending anything and uses 413, the HTTP status for a body that is too large.
    if (qint64(bytes.size()) > qint64(maxMb) * kMegabyte)
        throw ApiException(413, QStringLiteral("too_large"),
                           QStringLiteral("El archivo supera el máximo de %1 MB.").arg(maxMb));
    const quint64 serial = _sessionSerial;
    const QString path = apiPath({seg("tasks"), taskId, seg("attachments")});
    const QString type = mimeFor(name);
    const QString method = seg("POST");
    const ApiQuery query{{QStringLiteral("name"), name}};
    QPointer<AppController> self(this);
    const QJsonValue reply = co_await api.upload(path, bytes, type, method, query);
    const QJsonObject attachment = objectOf(reply);
    // A session that ended meanwhile took its store contents with it: nothing is written.
    if (!self || _disposed || serial != _sessionSerial || !_store) co_return;
    // Written straight to the store and not through _mutate, since the server already has the
    // attachment. The sync is merely requested, so the upload's task ends without waiting for it.
    _store->putAttachment(attachment);
    if (_syncEngine) _syncEngine->requestSync();
}

QCoro::Task<QByteArray> AppController::downloadAttachment(QString attachmentId) {
    const QString path = apiPath({seg("attachments"), attachmentId});
    co_return co_await _session().download(path);
}

// Takes another way than the upload: a change through _mutate, with nothing for the caller to
// await.
void AppController::deleteAttachment(const QString& attachmentId) {
    _mutate(mutation::kAttachment, attachmentId, mutation::kDelete);
}

QCoro::Task<QByteArray> AppController::exportData(bool csv) {
    const QString path = apiPath({seg("export")});
    ApiQuery query;
    // Without csv no format is named and the choice is left to the server.
    if (csv) query.append({QStringLiteral("format"), QStringLiteral("csv")});
    co_return co_await _session().download(path, query);
}

}  // namespace verdanel
