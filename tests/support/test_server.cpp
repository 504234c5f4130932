/*
 * Runs an HTTP server inside the test process, with accounts, their tables and the sync rules held
 * in memory. onReadable gathers a socket's bytes until a request is whole, logs it and hands it to
 * handle, where a queued fault may delay, distort or drop it; otherwise answer picks the route and
 * write sends the result. Stored changes take their number from m_rev, one counter for all
 * accounts: a pull compares it with the revision the client names, and announce sends it to open
 * event streams. Shared lists are kept as separate copies per member. Call listen before url or
 * port.
 */
#include "support/test_server.h"

#include "core/dates.h"
#include "core/iso8601.h"
#include "core/recurrence.h"
#include "records/clock.h"
#include "records/ids.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <memory>

namespace verdanel::test {

namespace {

// Limits what is buffered while the blank line that ends the head has not arrived: 65536 bytes
// still wait for more, 65537 make the request malformed.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// Compared with the declared Content-Length as soon as the head is parsed, so an oversized body is
// refused before it is collected.
constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

// Tables of a pull, in the order the store applies them.
const QStringList kTables = {
    QStringLiteral("lists"),        QStringLiteral("members"),     QStringLiteral("tasks"),
    QStringLiteral("reminders"),    QStringLiteral("my_day"),      QStringLiteral("comments"),
    QStringLiteral("attachments"),  QStringLiteral("activity"),    QStringLiteral("filters"),
    QStringLiteral("rewards"),      QStringLiteral("garden_items"), QStringLiteral("habits"),
    QStringLiteral("habit_logs"),   QStringLiteral("habit_moments"), QStringLiteral("achievements"),
};

// Maps the entity name of a mutation to its table. The tables activity, rewards and achievements
// have no entry, so apply answers "unknown_entity" for them; rewards are written by addReward
// instead.
const QHash<QString, QString> kEntityTables = {
    {QStringLiteral("list"), QStringLiteral("lists")},
    {QStringLiteral("membership"), QStringLiteral("members")},
    {QStringLiteral("task"), QStringLiteral("tasks")},
    {QStringLiteral("reminder"), QStringLiteral("reminders")},
    {QStringLiteral("comment"), QStringLiteral("comments")},
    {QStringLiteral("attachment"), QStringLiteral("attachments")},
    {QStringLiteral("my_day"), QStringLiteral("my_day")},
    {QStringLiteral("filter"), QStringLiteral("filters")},
    {QStringLiteral("garden_item"), QStringLiteral("garden_items")},
    {QStringLiteral("habit"), QStringLiteral("habits")},
    {QStringLiteral("habit_log"), QStringLiteral("habit_logs")},
    {QStringLiteral("habit_moment"), QStringLiteral("habit_moments")},
};

// QJsonObject::value gives Undefined for a missing key and Null for a column set to null. The sync
// rules treat both as "no value", so code that asks whether a task is completed or repeats must
// not test for just one of them.
bool absent(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

// The date moved by `days` calendar days; unchanged when it is not a "YYYY-MM-DD" date or when
// there is no shift.
QJsonValue shiftDate(const QJsonValue& date, std::optional<int> days) {
    if (!days || !date.isString()) return date;
    const auto parsed = dates::parseIsoDate(date.toString());
    if (!parsed) return date;
    // The sum is done on the calendar date, not on seconds, so a change to summer time cannot move
    // the day: "2025-03-28" with a shift of 7 gives "2025-04-04".
    return dates::isoDate(parsed->date().addDays(*days));
}

// A new task copied from a stored one, as a device's store copies it for the next occurrence:
// open, never postponed, made by `user` at `stamp`; a column the old row lacks stays absent.
QJsonObject copyTask(const QJsonObject& row, const QString& id, const QJsonValue& parent, const QJsonValue& due,
                     std::optional<int> shift, const QString& user, const QString& stamp) {
    QJsonObject out{{QStringLiteral("id"), id}};
    // Columns carried over as they stand. When spawnNext copies the completed task, its recurrence
    // is already null and its series_id already set by apply, so the new task inherits the series
    // and gets its rule from spawnNext afterwards. Subtasks keep the recurrence of their own row.
    for (const char* column : {"list_id", "title", "notes", "due_time", "recurrence", "recur_from", "is_important",
                               "assignee_id", "position", "labels", "bucket", "series_id"}) {
        const QString key = QLatin1String(column);
        if (row.contains(key)) out.insert(key, row.value(key));
    }
    // Parent and due date come from the caller because they differ by case: the next occurrence
    // keeps the old task's parent, while a copied subtask must point at the new task.
    out.insert(QStringLiteral("parent_id"), parent);
    out.insert(QStringLiteral("due_date"), due);
    if (row.contains(QStringLiteral("start_date")))
        out.insert(QStringLiteral("start_date"), shiftDate(row.value(QStringLiteral("start_date")), shift));
    out.insert(QStringLiteral("postponed"), 0);
    for (const char* column : {"completed_at", "completed_by", "archived_at"})
        out.insert(QLatin1String(column), QJsonValue::Null);
    out.insert(QStringLiteral("created_by"), user);
    out.insert(QStringLiteral("updated_by"), user);
    out.insert(QStringLiteral("created_at"), stamp);
    out.insert(QStringLiteral("updated_at"), stamp);
    return out;
}

// Used for session tokens, exchange codes and invitations. The 24 bytes are filled as 6 random
// 32-bit words and encode to 32 characters; the URL alphabet lets the text stand in a path such as
// "/i/<token>" without escaping.
QString randomToken() {
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // A fault or a custom route can carry a status that is not listed, and the status line still
    // gets a phrase.
    default: return "Status";
    }
}

// A negative length leaves out Content-Length, for event streams and the Unsized fault, where the
// end of the connection marks the end of the body. An empty content type leaves that header out
// too. "Connection: close" matches onReadable, which serves one request per connection.
QByteArray head(int status, const QByteArray& contentType, qsizetype length,
                const QList<std::pair<QByteArray, QByteArray>>& extra) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
    if (length >= 0) out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto& [name, value] : extra) out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out;
}

// The name is in lower case because parseHttpRequest stores header names that way. "Bearer " has 7
// characters, so mid(7) is the token. Any other scheme, or no header, gives an empty string, which
// answer turns into a 401.
QString bearer(const ServerRequest& request) {
    const QByteArray auth = request.header("authorization");
    if (!auth.startsWith("Bearer ")) return {};
    return QString::fromUtf8(auth.mid(7));
}

const QString kApiPrefix = QStringLiteral("/api/v1");

// Strips the prefix, so "/api/v1/sync" becomes "/sync", the form used by routes, faults and the
// request log. A path outside the prefix gives an empty string, which matches none of the built-in
// routes.
QString apiRoute(const ServerRequest& r) {
    return r.path.startsWith(kApiPrefix) ? r.path.mid(kApiPrefix.size()) : QString();
}

// A CSV field, quoted when it holds a delimiter, a quote or a line end.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // The inner quotes are doubled before the outer ones are added, otherwise the outer pair would
    // be doubled as well. The text Pan, "bueno" becomes "Pan, ""bueno""".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// GET /export: the account's live rows as JSON ({"<table>": [rows]}), or its tasks as CSV (one row
// per task: title, list with its emoji, notes, due date and time, important, completion, labels,
// repeat rule and parent title).
ServerResponse exportAnswer(const TestServer& server, const QString& user, bool csv) {
    static const QStringList tables{QStringLiteral("lists"), QStringLiteral("tasks"), QStringLiteral("filters"),
                                    QStringLiteral("habits"), QStringLiteral("reminders")};
    if (!csv) {
        QJsonObject out;
        for (const QString& table : tables) {
            QJsonArray rows;
            for (const QJsonObject& row : server.rows(user, table)) rows.append(row);
            out.insert(table, rows);
        }
        return ServerResponse::json(200, out);
    }
    // Both lookups are filled before the first line is written: tasks come in key order, so a
    // subtask can come before the parent whose title it needs.
    QHash<QString, QString> listNames, titles;
    for (const QJsonObject& list : server.rows(user, QStringLiteral("lists"))) {
        const QString emoji = list.value(QStringLiteral("emoji")).toString();
        const QString name = list.value(QStringLiteral("name")).toString();
        listNames.insert(list.value(QStringLiteral("id")).toString(), emoji.isEmpty() ? name : emoji + u' ' + name);
    }
    const QList<QJsonObject> tasks = server.rows(user, QStringLiteral("tasks"));
    for (const QJsonObject& task : tasks)
        titles.insert(task.value(QStringLiteral("id")).toString(), task.value(QStringLiteral("title")).toString());
    QStringList lines{QStringLiteral("Título,Lista,Notas,Fecha,Hora,Importante,Completada,Etiquetas,Repetición,Tarea principal")};
    for (const QJsonObject& t : tasks) {
        QStringList labels;
        for (const QJsonValue& l : t.value(QStringLiteral("labels")).toArray()) labels << l.toString();
        // The ten cells must stay in the order of the ten header names above. A null or missing
        // column reads as an empty string, and so does the parent title of a task without a
        // parent.
        const QStringList cells{t.value(QStringLiteral("title")).toString(),
                                listNames.value(t.value(QStringLiteral("list_id")).toString()),
                                t.value(QStringLiteral("notes")).toString(),
                                t.value(QStringLiteral("due_date")).toString(),
                                t.value(QStringLiteral("due_time")).toString(),
                                t.value(QStringLiteral("is_important")).toBool() ? QStringLiteral("sí") : QStringLiteral("no"),
                                t.value(QStringLiteral("completed_at")).toString(),
                                labels.join(u' '),
                                t.value(QStringLiteral("recurrence")).toString(),
                                titles.value(t.value(QStringLiteral("parent_id")).toString())};
        QStringList fields;
        for (const QString& c : cells) fields << csvField(c);
        lines << fields.join(u',');
    }
    ServerResponse r;
    r.body = lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    r.contentType = "text/csv; charset=utf-8";
    return r;
}

}  // namespace

// Takes one request from the front of the buffer. There are three outcomes: a request, with its
// bytes removed from the buffer; nothing with malformed false, when more bytes are needed and the
// buffer is left as it was; nothing with malformed true, when waiting would not help. The caller
// passes malformed as false, since the incomplete-body path does not set it.
std::optional<ServerRequest> parseHttpRequest(QByteArray& buffer, bool& malformed) {
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        malformed = buffer.size() > kMaxHeadBytes;
        return std::nullopt;
    }
    // Splitting on '\n' leaves a '\r' at the end of the lines; the trimmed() calls on the request
    // line and on each header value remove it.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) {
        malformed = true;
        return std::nullopt;
    }
    ServerRequest r;
    r.method = first[0];
    r.target = first[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A line without a colon, or with nothing before it, is skipped and does not make the
        // request malformed.
        if (colon <= 0) continue;
        r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Starts true so that a request without Content-Length counts as having an empty body;
    // toLongLong sets it to false when the header is present but is not a number.
    bool ok = true;
    const qsizetype length = r.headers.contains("content-length") ? r.headers.value("content-length").toLongLong(&ok) : 0;
    // The body is cut by its declared length alone, so any Transfer-Encoding, chunked included, is
    // refused because its end could not be found.
    if (!ok || length < 0 || length > kMaxBodyBytes || r.headers.contains("transfer-encoding")) {
        malformed = true;
        return std::nullopt;
    }
    // The 4 counts the "\r\n\r\n" that separates head and body. With 100 bytes of head and a
    // Content-Length of 20, 124 bytes are needed; until they are there the buffer is kept whole
    // and the head is parsed again on the next read.
    if (buffer.size() < end + 4 + length) return std::nullopt;
    r.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);

    // Only the query is percent-decoded here. The path keeps its escapes, and answerSharing
    // decodes its segments after splitting them.
    const qsizetype q = r.target.indexOf('?');
    r.path = QString::fromLatin1(q < 0 ? r.target : r.target.left(q));
    if (q >= 0) {
        for (const QByteArray& pair : r.target.mid(q + 1).split('&')) {
            if (pair.isEmpty()) continue;
            // The split is at the first '=', so "a=b=c" gives the value "b=c" and a bare "a" gives
            // an empty one. Decoding comes after the split, so an escaped '&' or '=' stays part of
            // its key or value. A '+' is not turned into a space.
            const qsizetype eq = pair.indexOf('=');
            const QByteArray k = eq < 0 ? pair : pair.left(eq);
            const QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
            r.query.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                            QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
        }
    }
    return r;
}

// A 204 without a body is sent without Content-Type. Content-Length is present even when it is 0,
// so a client can tell an empty answer from one cut short.
QByteArray encodeHttpResponse(const ServerResponse& response) {
    return head(response.status, response.body.isEmpty() && response.status == 204 ? QByteArray() : response.contentType,
                response.body.size(), response.headers) +
           response.body;
}

// Returns the first value when a key is repeated. "?since=" gives an empty string while a missing
// key gives no value, so callers can tell them apart.
std::optional<QString> ServerRequest::queryValue(const QString& key) const {
    for (const auto& [k, v] : query)
        if (k == key) return v;
    return std::nullopt;
}

// A body that does not parse gives Undefined rather than an error. Callers go on with toObject(),
// which is then empty, so bad JSON ends in the same answers as missing fields.
QJsonValue ServerRequest::json() const {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Undefined);
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// Expects an object or an array; any other value is sent as {}, because toObject() of it is empty.
ServerResponse ServerResponse::json(int status, const QJsonValue& value) {
    ServerResponse r;
    r.status = status;
    r.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                             : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return r;
}

ServerResponse ServerResponse::error(int status, const QString& code, const QString& message) {
    return json(status, QJsonObject{{QStringLiteral("error"), code}, {QStringLiteral("message"), message}});
}

TestServer::TestServer(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_clock(&Clock::real()) {
    m_serverInfo = QJsonObject{
        {QStringLiteral("app"), QStringLiteral("verdanel")},
        {QStringLiteral("name"), QStringLiteral("Verdanel de pruebas")},
        {QStringLiteral("version"), QStringLiteral("0.1.0")},
        {QStringLiteral("signup_mode"), QStringLiteral("open")},
        {QStringLiteral("providers"), QJsonArray()},
        {QStringLiteral("needs_setup"), false},
        {QStringLiteral("max_attachment_mb"), 25},
        {QStringLiteral("protocol"), 6},
    };
    // The clock is set in the initialiser list because the accounts added below already need it:
    // addAccount creates an inbox through apply, which stamps rows with the current time.
    connect(m_server, &QTcpServer::newConnection, this, &TestServer::onConnection);
    // A line that starts with a colon is a comment in an event stream, so it keeps bytes flowing
    // without delivering an event. setKeepAliveMs starts and stops this timer.
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { sendEventBytes(":\n"); });
    addAccount(QStringLiteral("ana@verdanel.test"), QStringLiteral("Ana"), kPassword, true);
    addAccount(QStringLiteral("bruno@verdanel.test"), QStringLiteral("Bruno"));
}

// The handlers are cut off before the abort because abort() emits disconnected at once, and that
// handler removes the socket from m_connections, the map this loop is walking.
TestServer::~TestServer() {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
    }
}

bool TestServer::listen(quint16 port, const QHostAddress& address) { return m_server->listen(address, port); }

quint16 TestServer::port() const { return m_server->serverPort(); }

// Holds a usable address only after listen has succeeded. When listen was given port 0 the system
// picks a free one, and port() reports that choice.
QString TestServer::url() const {
    return QStringLiteral("http://%1:%2").arg(m_server->serverAddress().toString()).arg(port());
}

// --- accounts

QString TestServer::addAccount(const QString& email, const QString& displayName, const QString& password,
                               bool admin) {
    Account a;
    a.id = uuid4();
    a.email = email;
    a.password = password;
    a.displayName = displayName;
    a.admin = admin;
    createInbox(a);
    // The id is copied first because the next line moves the account away, its id with it. The
    // inbox is created before the account enters m_accounts, so no lookup finds an account without
    // one.
    const QString id = a.id;
    m_accounts.insert(id, std::move(a));
    return id;
}

// Going through apply gives the inbox the same owner, timestamps and membership row as a list
// pushed by a device. Nothing is announced.
QString TestServer::createInbox(Account& account) {
    account.inboxId = uuid4();
    apply(account, QStringLiteral("list"), account.inboxId, QStringLiteral("upsert"),
          QJsonObject{{QStringLiteral("name"), QStringLiteral("Entrada")}, {QStringLiteral("is_inbox"), true}});
    return account.inboxId;
}

QString TestServer::userId(const QString& email) const {
    for (const Account& a : m_accounts)
        if (a.email.compare(email, Qt::CaseInsensitive) == 0) return a.id;
    return {};
}

QString TestServer::inboxId(const QString& userId) const { return m_accounts.value(userId).inboxId; }

// Earlier tokens stay valid, so one user can hold several sessions, as with several devices.
QString TestServer::issueToken(const QString& userId) {
    const QString token = randomToken();
    m_tokens.insert(token, userId);
    return token;
}

// The next request with this token gets a 401. Event streams opened with it are closed too, since
// they were checked only when they opened; streams of the user's other tokens stay open.
void TestServer::expireToken(const QString& token) {
    m_tokens.remove(token);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        if (it->events && it->token == token) it.key()->disconnectFromHost();
}

// The challenge must be the unpadded base64url SHA-256 of the verifier, because exchange computes
// that form from the verifier it receives and compares the two texts.
QString TestServer::addExchangeCode(const QString& userId, const QString& codeChallenge) {
    const QString code = randomToken();
    m_codes.insert(code, {userId, codeChallenge});
    return code;
}

// Records no role, so answerSharing falls back to "editor" for these invitations; those created
// over HTTP have theirs in m_inviteRoles.
QString TestServer::addInvite(const QString& ownerId, const QString& listId) {
    const QString token = randomToken();
    m_invites.insert(token, {ownerId, listId});
    return token;
}

// --- sharing

std::optional<ServerResponse> TestServer::answerSharing(const ServerRequest& request, const QString& userId) {
    QStringList parts = apiRoute(request).split(QLatin1Char('/'));
    // "/lists/abc/invitations" splits into an empty part, "lists", "abc" and "invitations";
    // dropping the empty one puts the id at index 1. Decoding waits until after the split so that
    // an escaped slash inside an id does not create another part.
    if (!parts.isEmpty() && parts.first().isEmpty()) parts.removeFirst();
    for (QString& part : parts) part = QUrl::fromPercentEncoding(part.toUtf8());
    const QByteArray& m = request.method;

    if (m == "POST" && parts.size() == 3 && parts[0] == QLatin1String("lists") && parts[2] == QLatin1String("invitations")) {
        const QString listId = parts[1];
        const QString role = request.json().toObject().value(QStringLiteral("role")).toString();
        if (role != QLatin1String("editor") && role != QLatin1String("viewer"))
            return ServerResponse::error(400, QStringLiteral("bad_role"), QStringLiteral("Rol no válido."));
        const QJsonObject list = row(userId, QStringLiteral("lists"), listId);
        // row() also returns the data of deleted rows, so the deletion mark has to be checked
        // here. A member who joined the list has a copy of it, but its owner_id names someone else
        // and the invitation is refused.
        if (list.isEmpty() || list.contains(QStringLiteral("deleted_at")) ||
            list.value(QStringLiteral("owner_id")).toString() != userId)
            return ServerResponse::error(403, QStringLiteral("forbidden"), QStringLiteral("Solo quien creó la lista puede invitar."));
        const QString token = randomToken();
        m_invites.insert(token, {userId, listId});
        m_inviteRoles.insert(token, role);
        const QDateTime expires = m_clock->nowUtc().addDays(7);
        return ServerResponse::json(200, QJsonObject{{QStringLiteral("token"), token},
                                                     {QStringLiteral("url"), url() + QStringLiteral("/i/") + token},
                                                     {QStringLiteral("role"), role},
                                                     {QStringLiteral("expires_at"), isoUtc(expires)}});
    }
    if (parts.size() < 2 || parts[0] != QLatin1String("invitations")) return std::nullopt;
    const auto invite = m_invites.constFind(parts[1]);
    if (invite == m_invites.cend())
        return ServerResponse::error(404, QStringLiteral("not_found"), QStringLiteral("La invitación no existe o ha caducado."));
    const auto [ownerId, listId] = *invite;
    const QString role = m_inviteRoles.value(parts[1], QStringLiteral("editor"));
    if (m == "GET" && parts.size() == 2) {
        const QJsonObject list = row(ownerId, QStringLiteral("lists"), listId);
        return ServerResponse::json(200, QJsonObject{{QStringLiteral("valid"), true},
                                                     {QStringLiteral("list_name"), list.value(QStringLiteral("name"))},
                                                     {QStringLiteral("list_emoji"), list.value(QStringLiteral("emoji"))},
                                                     {QStringLiteral("invited_by"), m_accounts.value(ownerId).displayName},
                                                     {QStringLiteral("role"), role}});
    }
    if (m == "POST" && parts.size() == 3 && parts[2] == QLatin1String("accept") && !userId.isEmpty()) {
        // An owner who opens their own invitation gets the normal answer and nothing changes, so
        // they are not turned into an editor of their own list. Accepting does not use up the
        // invitation: other users can still join with it.
        if (userId != ownerId) join(userId, ownerId, listId, role);
        return ServerResponse::json(200, QJsonObject{{QStringLiteral("list_id"), listId}, {QStringLiteral("role"), role}});
    }
    return std::nullopt;
}

// Gives the user their own copy of the list and its live tasks, and brings the membership rows of
// all members up to date. Does nothing when either account is unknown. From here on m_shared holds
// the list, which makes push check roles and mirror task changes.
void TestServer::join(const QString& userId, const QString& ownerId, const QString& listId, const QString& role) {
    const auto owner = m_accounts.constFind(ownerId);
    if (owner == m_accounts.cend() || !m_accounts.contains(userId)) return;
    QMap<QString, QString>& members = m_shared[listId];
    members.insert(ownerId, QStringLiteral("owner"));
    // Joining again with another invitation changes the role, but an owner stays the owner.
    if (members.value(userId) != QLatin1String("owner")) members.insert(userId, role);

    Account& joiner = m_accounts[userId];
    QJsonObject list = owner->tables.value(QStringLiteral("lists")).value(listId).data;
    // The position of a list belongs to each member and lives in the members table, so the owner's
    // must not travel with the copy.
    list.remove(QStringLiteral("position"));
    joiner.tables[QStringLiteral("lists")][listId] = Row{list, ++m_rev, false};
    // The -1 asks for the whole list instead of recent changes and keeps mirrorTasks from
    // announcing; the announcements follow below, once the membership rows are written too.
    mirrorTasks(ownerId, listId, -1);
    // Every member's copy lists every member with their role.
    for (auto account = members.cbegin(); account != members.cend(); ++account) {
        QMap<QString, Row>& rows = m_accounts[account.key()].tables[QStringLiteral("members")];
        for (auto member = members.cbegin(); member != members.cend(); ++member) {
            Row& r = rows[listId + QLatin1Char('|') + member.key()];
            // The row is built anew, so the place this member gave the list is read first and put
            // back. A member without one gets an empty string.
            const QJsonValue position = r.data.value(QStringLiteral("position"));
            r.data = QJsonObject{{QStringLiteral("list_id"), listId},
                                 {QStringLiteral("user_id"), member.key()},
                                 {QStringLiteral("role"), member.value()},
                                 {QStringLiteral("position"), position.isString() ? position : QJsonValue(QString())}};
            // Each copy gets its own revision, so that the next incremental pull of its account
            // includes it. With two members that is two rows in two accounts, four revisions.
            r.rev = ++m_rev;
            r.deleted = false;
        }
    }
    for (auto it = members.cbegin(); it != members.cend(); ++it) announce(it.key());
}

// Returns the shared list a mutation touches, or an empty string. A list_id in the mutation wins
// over the stored one, so a task moving into a shared list counts as part of it; a delete, which
// need not name the list, falls back to the stored row. Only tasks are looked at, so changes to
// comments or reminders stay in the account that made them.
QString TestServer::sharedListOf(const Account& account, const QString& entity, const QString& id,
                                 const QJsonObject& fields) const {
    if (entity != QLatin1String("task")) return {};
    QString listId = fields.value(QStringLiteral("list_id")).toString();
    if (listId.isEmpty()) {
        const auto tasks = account.tables.constFind(QStringLiteral("tasks"));
        if (tasks != account.tables.cend()) listId = tasks->value(id).data.value(QStringLiteral("list_id")).toString();
    }
    return m_shared.contains(listId) ? listId : QString();
}

// Copies to the other members the tasks of this list whose revision is above `since`. A negative
// `since` is the first copy for a new member: it skips deleted tasks and announces nothing.
// Otherwise deletions are copied as deleted rows, so the other devices learn of them.
void TestServer::mirrorTasks(const QString& fromUserId, const QString& listId, qint64 since) {
    // A copy, so writing to the other accounts in the loop cannot disturb the walk.
    const QMap<QString, Row> from = m_accounts.value(fromUserId).tables.value(QStringLiteral("tasks"));
    const QMap<QString, QString> members = m_shared.value(listId);
    for (auto member = members.cbegin(); member != members.cend(); ++member) {
        if (member.key() == fromUserId) continue;
        QMap<QString, Row>& tasks = m_accounts[member.key()].tables[QStringLiteral("tasks")];
        bool changed = false;
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            if (it->rev <= since || it->data.value(QStringLiteral("list_id")).toString() != listId) continue;
            if (since < 0 && it->deleted) continue;
            // The copy needs a new revision of its own. If the source row was stamped 41 and a
            // member has already pulled up to 41, reusing that number would hide the change from
            // their next pull.
            tasks[it.key()] = Row{it->data, ++m_rev, it->deleted};
            changed = true;
        }
        if (changed && since >= 0) announce(member.key());
    }
}

QJsonObject TestServer::userJson(const Account& a) const {
    return QJsonObject{{QStringLiteral("id"), a.id},
                       {QStringLiteral("display_name"), a.displayName},
                       {QStringLiteral("email"), a.email},
                       {QStringLiteral("avatar_url"), QJsonValue::Null},
                       {QStringLiteral("is_admin"), a.admin},
                       {QStringLiteral("timezone"), a.timezone}};
}

// --- data

QJsonObject TestServer::row(const QString& userId, const QString& table, const QString& key) const {
    const auto account = m_accounts.constFind(userId);
    if (account == m_accounts.cend()) return {};
    // The key is the row's id, except in members, where it is "<list id>|<user id>". Anything
    // unknown gives an empty object, while a deleted row still gives its data with deleted_at set;
    // rows() and rowCount() leave deleted rows out.
    return account->tables.value(table).value(key).data;
}

int TestServer::rowCount(const QString& userId, const QString& table) const {
    int n = 0;
    for (const Row& r : m_accounts.value(userId).tables.value(table))
        if (!r.deleted) ++n;
    return n;
}

QList<QJsonObject> TestServer::rows(const QString& userId, const QString& table) const {
    QList<QJsonObject> out;
    for (const Row& r : m_accounts.value(userId).tables.value(table))
        if (!r.deleted) out.append(r.data);
    return out;
}

// Finds a row that is not deleted, or null. The pointer leads into the account's own map and must
// not be kept across changes to it; spawnNext copies the data out before it writes.
const TestServer::Row* TestServer::liveRow(const Account& account, const QString& table, const QString& key) {
    const auto rows = account.tables.constFind(table);
    if (rows == account.tables.cend()) return nullptr;
    const auto row = rows->constFind(key);
    return row == rows->cend() || row->deleted ? nullptr : &*row;
}

QString TestServer::nowStamp() const { return isoUtc(m_clock->nowUtc()); }

// Changes one account as if another device had done it and announces the change. Returns the
// rejection code, or an empty string when it was applied. It skips what push adds around apply:
// queued rejections, the viewer check, remembered operations, rewards and mirroring to other
// members.
QString TestServer::injectChange(const QString& userId, const QString& entity, const QString& id,
                                 const QString& op, const QJsonObject& fields) {
    auto account = m_accounts.find(userId);
    if (account == m_accounts.end()) return QStringLiteral("unknown_user");
    if (const auto rejected = apply(*account, entity, id, op, fields)) return rejected->code;
    announce(userId);
    return {};
}

// Stores rows exactly as given, without validation, timestamps or announcement, and replaces a row
// with the same key. Nothing is derived, so a seeded list needs its members row seeded too, under
// the "<list id>|<user id>" key.
void TestServer::seedRows(const QString& userId, const QString& table,
                          const QList<std::pair<QString, QJsonObject>>& rows) {
    auto account = m_accounts.find(userId);
    if (account == m_accounts.end()) return;
    QMap<QString, Row>& stored = account->tables[table];
    for (const auto& [key, data] : rows) stored[key] = Row{data, ++m_rev, false};
}

QString TestServer::grantReward(const QString& userId, int amount, const QString& reason) {
    auto account = m_accounts.find(userId);
    if (account == m_accounts.end()) return {};
    const QString id = addReward(*account, amount, reason, QString());
    announce(userId);
    return id;
}

// Stores the reward without announcing it; grantReward and push do that once they are done.
QString TestServer::addReward(Account& account, int amount, const QString& reason, const QString& subject) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The day is taken in local time, while "at" stays in UTC. With the Madrid zone, 23:30 UTC on
    // 1 March already counts as 2 March.
    const QDate day = m_clock->nowUtc().toLocalTime().date();
    int weekYear = 0;
    // weekNumber counts ISO weeks and also reports the year the week belongs to, which can differ
    // from the date's own: 2024-12-30 gives "2025-W01".
    const int week = day.weekNumber(&weekYear);
    const QJsonObject reward{{QStringLiteral("id"), id},
                             {QStringLiteral("reason"), reason},
                             {QStringLiteral("subject"), subject},
                             {QStringLiteral("detail"), QString()},
                             {QStringLiteral("amount"), amount},
                             {QStringLiteral("day"), day.toString(Qt::ISODate)},
                             {QStringLiteral("week"), QStringLiteral("%1-W%2").arg(weekYear, 4, 10, QLatin1Char('0'))
                                                          .arg(week, 2, 10, QLatin1Char('0'))},
                             {QStringLiteral("at"), nowStamp()}};
    account.tables[QStringLiteral("rewards")][id] = Row{reward, ++m_rev, false};
    return id;
}

// The path is given without the API prefix. The handler runs after the token check and receives
// the user id. It takes precedence over later built-in routes such as "/sync", but not over the
// public ones answered before the check.
void TestServer::route(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.insert({method, path}, std::move(handler));
}

// These handlers run before the token check and get an empty user id. Server info, login, register
// and exchange are matched earlier and cannot be replaced this way.
void TestServer::routePublic(const QByteArray& method, const QString& path, Handler handler) {
    m_publicRoutes.insert({method, path}, std::move(handler));
}

// Performs one mutation on one account. The checks come before any write, so a rejected change
// leaves rows and revision as they were. An accepted one raises m_rev once, and the other rows it
// touches (membership, subtasks, next occurrence) take that same number, so a pull delivers them
// together. It does not announce; the caller does.
std::optional<TestServer::Rejection> TestServer::apply(Account& account, const QString& entity, const QString& id,
                                                       const QString& op, const QJsonObject& fields) {
    const QString table = kEntityTables.value(entity);
    if (table.isEmpty()) return Rejection{QStringLiteral("Tipo de cambio desconocido."), QStringLiteral("unknown_entity")};
    if (op != QLatin1String("upsert") && op != QLatin1String("delete"))
        return Rejection{QStringLiteral("Operación desconocida."), QStringLiteral("bad_op")};
    if (id.isEmpty()) return Rejection{QStringLiteral("Falta el identificador."), QStringLiteral("bad_id")};
    if (table == QLatin1String("tasks") && op == QLatin1String("upsert"))
        if (auto refused = refuseTask(account, id, fields)) return refused;

    const QString stamp = nowStamp();
    const bool isMember = table == QLatin1String("members");
    // A membership is pushed under the list's id alone; adding the account's id gives the key used
    // in storage.
    const QString key = isMember ? id + QLatin1Char('|') + account.id : id;
    auto& rows = account.tables[table];
    Row& row = rows[key];
    // A deleted row counts as new: an upsert over it starts from empty data instead of bringing
    // old columns back. `stored` keeps the data as it was before the change, because the task
    // rules below compare old with new.
    const bool fresh = row.data.isEmpty() || row.deleted;
    const QJsonObject stored = fresh ? QJsonObject() : row.data;
    row.rev = ++m_rev;
    ++m_applied;

    if (op == QLatin1String("delete")) {
        if (isMember) {
            row.data.insert(QStringLiteral("list_id"), id);
            row.data.insert(QStringLiteral("user_id"), account.id);
        } else {
            row.data.insert(table == QLatin1String("my_day") ? QStringLiteral("task_id") : QStringLiteral("id"), id);
        }
        // The row is kept as a marker instead of being removed, so an incremental pull can report
        // the deletion; a full pull leaves it out. Deleting an id that was never stored leaves
        // such a marker as well.
        row.data.insert(QStringLiteral("deleted_at"), stamp);
        // A deleted day moment stays a marked row, pulled like any other.
        row.deleted = table != QLatin1String("habit_moments");
        if (table == QLatin1String("tasks")) deleteTasks(account, taskTree(account, id), stamp);
        return std::nullopt;
    }

    if (fresh) row.data = QJsonObject();
    row.deleted = false;
    // Lays the sent fields over the stored ones: a column that was not sent keeps its value, and a
    // null that was sent is stored as null.
    for (auto it = fields.begin(); it != fields.end(); ++it) row.data.insert(it.key(), it.value());
    if (table == QLatin1String("habit_moments")) row.data.insert(QStringLiteral("deleted_at"), QJsonValue::Null);

    if (isMember) {
        row.data.insert(QStringLiteral("list_id"), id);
        row.data.insert(QStringLiteral("user_id"), account.id);
        // Set only on a new membership, so a later upsert that just moves the list keeps an
        // "editor" or "viewer" role.
        if (fresh) row.data.insert(QStringLiteral("role"), QStringLiteral("owner"));
        return std::nullopt;
    }
    row.data.insert(table == QLatin1String("my_day") ? QStringLiteral("task_id") : QStringLiteral("id"), id);

    if (table == QLatin1String("lists")) {
        // Position belongs to the membership, so it is taken out of the list row. It seeds the
        // member row of a new list; for an existing one the "membership" entity changes it.
        const QJsonValue position = row.data.take(QStringLiteral("position"));
        if (fresh) {
            row.data.insert(QStringLiteral("owner_id"), account.id);
            row.data.insert(QStringLiteral("created_at"), stamp);
            if (!row.data.contains(QStringLiteral("is_inbox"))) row.data.insert(QStringLiteral("is_inbox"), false);
            if (!row.data.contains(QStringLiteral("name"))) row.data.insert(QStringLiteral("name"), QString());
            Row& member = account.tables[QStringLiteral("members")][id + QLatin1Char('|') + account.id];
            member.rev = m_rev;
            member.deleted = false;
            member.data = QJsonObject{{QStringLiteral("list_id"), id},
                                      {QStringLiteral("user_id"), account.id},
                                      {QStringLiteral("role"), QStringLiteral("owner")},
                                      {QStringLiteral("position"), position.isString() ? position : QJsonValue(QString())},
                                      {QStringLiteral("via_group"), QJsonValue::Null}};
        }
        row.data.insert(QStringLiteral("updated_at"), stamp);
    } else if (table == QLatin1String("tasks")) {
        // An instruction to the server, not a column. The code below reads it from `fields`, so
        // removing it here loses nothing.
        row.data.remove(QStringLiteral("next_id"));
        if (fields.contains(QStringLiteral("completed_at"))) {
            const bool completing = !fields.value(QStringLiteral("completed_at")).isNull();
            row.data.insert(QStringLiteral("completed_by"), completing ? QJsonValue(account.id) : QJsonValue());
            // Reopening takes the task out of the archive.
            if (!completing) row.data.insert(QStringLiteral("archived_at"), QJsonValue());
        }
        // Clients send a boolean and the row stores a time: true becomes archived_at with the
        // current stamp, false becomes null. This runs after the reopening rule above, so an
        // explicit value in the same change wins.
        const QJsonValue archived = row.data.take(QStringLiteral("archived"));
        if (archived.isBool()) row.data.insert(QStringLiteral("archived_at"), archived.toBool() ? QJsonValue(stamp) : QJsonValue());
        // A subtask lives in its parent's list.
        const QJsonValue parent = row.data.value(QStringLiteral("parent_id"));
        if (const Row* p = parent.isString() ? liveRow(account, table, parent.toString()) : nullptr)
            row.data.insert(QStringLiteral("list_id"), p->data.value(QStringLiteral("list_id")));
        // Completing an open repeating task with an id for the next occurrence ends its rule here.
        const QJsonValue rule = fields.contains(QStringLiteral("recurrence")) ? fields.value(QStringLiteral("recurrence"))
                                                                              : stored.value(QStringLiteral("recurrence"));
        // Asks for a stored, live task that was open and is now completed, with a rule and a
        // next_id. Because the stored completed_at must still be empty, completing the same task a
        // second time does not create another occurrence.
        const bool spawn = !fresh && !absent(fields.value(QStringLiteral("completed_at"))) &&
                           absent(stored.value(QStringLiteral("completed_at"))) && !absent(rule) &&
                           fields.value(QStringLiteral("next_id")).isString();
        if (spawn) {
            // The rule moves on to the next occurrence, so the finished task must not keep it. Its
            // series_id becomes its own id if it had none: after A is completed, A and its
            // successor B both carry A, and completing B passes A on again.
            row.data.insert(QStringLiteral("recurrence"), QJsonValue::Null);
            const QJsonValue series = stored.value(QStringLiteral("series_id"));
            row.data.insert(QStringLiteral("series_id"), absent(series) ? QJsonValue(id) : series);
        }
        if (fresh) {
            row.data.insert(QStringLiteral("created_by"), account.id);
            row.data.insert(QStringLiteral("created_at"), stamp);
        }
        row.data.insert(QStringLiteral("updated_at"), stamp);
        row.data.insert(QStringLiteral("updated_by"), account.id);

        // Subtasks follow their task to another list, at every depth.
        const QJsonValue list = row.data.value(QStringLiteral("list_id"));
        if (!fresh && list.isString() && list != stored.value(QStringLiteral("list_id"))) {
            // mid(1) leaves out the task itself, which is the first entry of the tree and already
            // has its new list.
            for (const QString& sub : taskTree(account, id).mid(1)) {
                Row& moved = rows[sub];
                moved.data.insert(QStringLiteral("list_id"), list);
                moved.rev = m_rev;
            }
        }
        // Comes last because spawnNext copies from the stored row, which must already have its
        // final list, its series and its cleared rule. The rule is passed separately for that
        // reason.
        if (spawn) spawnNext(account, id, rule.toString(), fields.value(QStringLiteral("next_id")).toString(), stamp);
    } else if (table == QLatin1String("comments")) {
        if (fresh) {
            row.data.insert(QStringLiteral("user_id"), account.id);
            row.data.insert(QStringLiteral("created_at"), stamp);
            const QString taskId = row.data.value(QStringLiteral("task_id")).toString();
            // A comment takes its list from the task it belongs to, whatever the client sent, and
            // only when it is created.
            row.data.insert(QStringLiteral("list_id"),
                            account.tables.value(QStringLiteral("tasks")).value(taskId).data.value(QStringLiteral("list_id")));
        }
        row.data.insert(QStringLiteral("updated_at"), stamp);
    } else if (table == QLatin1String("garden_items")) {
        const double cost = row.data.take(QStringLiteral("cost")).toDouble();
        row.data.remove(QStringLiteral("season"));
        // A cost is added to what was already spent and is not stored itself: 30 spent and a cost
        // of 20 give 50. A missing value counts as 0.
        row.data.insert(QStringLiteral("spent"), row.data.value(QStringLiteral("spent")).toDouble() + cost);
        if (fresh) row.data.insert(QStringLiteral("created_at"), stamp);
    } else if (table == QLatin1String("habits") || table == QLatin1String("habit_logs")) {
        if (fresh && table == QLatin1String("habits")) row.data.insert(QStringLiteral("created_at"), stamp);
        row.data.insert(QStringLiteral("updated_at"), stamp);
    }
    return std::nullopt;
}

// Decides whether a task upsert can be accepted, without changing anything. A parent must be a
// live task even when the task itself already exists, so a change to a subtask of a deleted task
// is refused. All refusals carry "not_found".
std::optional<TestServer::Rejection> TestServer::refuseTask(const Account& account, const QString& id,
                                                            const QJsonObject& fields) const {
    const Rejection missing{QStringLiteral("La tarea ya no existe."), QStringLiteral("not_found")};
    const QString tasks = QStringLiteral("tasks");
    const Row* stored = liveRow(account, tasks, id);
    // A parent_id in the change wins over the stored one. An explicit null is not a string, so it
    // means "no parent" and detaches the task without a lookup.
    const QJsonValue parent = fields.contains(QStringLiteral("parent_id")) ? fields.value(QStringLiteral("parent_id"))
                              : stored ? stored->data.value(QStringLiteral("parent_id"))
                                       : QJsonValue();
    const bool hasParent = parent.isString();
    if (hasParent && !liveRow(account, tasks, parent.toString())) return missing;
    if (stored) return std::nullopt;
    // A new task needs a title and a list (its parent's, when it has one).
    if (!fields.contains(QStringLiteral("title")) || (!hasParent && !fields.value(QStringLiteral("list_id")).isString()))
        return missing;
    return std::nullopt;
}

// Returns the id followed by its live descendants, nearest level first: A with children B and C,
// and D under B, gives A, B, C, D. The list is its own queue, growing while the loop reads it. The
// first entry is there even if the task is deleted or unknown, which lets apply call this after
// marking the row.
QStringList TestServer::taskTree(const Account& account, const QString& id) const {
    QStringList out{id};
    const auto tasks = account.tables.constFind(QStringLiteral("tasks"));
    if (tasks == account.tables.cend()) return out;
    QSet<QString> seen{id};  // a parent cycle ends the walk
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QJsonValue parent(out[i]);
        for (auto it = tasks->cbegin(); it != tasks->cend(); ++it) {
            if (it->deleted || it->data.value(QStringLiteral("parent_id")) != parent || seen.contains(it.key())) continue;
            seen.insert(it.key());
            out.append(it.key());
        }
    }
    return out;
}

// Marks the tasks and what hangs from them with one stamp and the current revision, so the
// deletion arrives in a single pull. Dependent rows that were already deleted keep their earlier
// stamp and revision.
void TestServer::deleteTasks(Account& account, const QStringList& ids, const QString& stamp) {
    const QSet<QString> gone(ids.begin(), ids.end());
    auto drop = [&](Row& row) {
        row.data.insert(QStringLiteral("deleted_at"), stamp);
        row.deleted = true;
        row.rev = m_rev;
    };
    QMap<QString, Row>& tasks = account.tables[QStringLiteral("tasks")];
    for (const QString& id : ids)
        if (tasks.contains(id)) drop(tasks[id]);
    for (const char* table : {"reminders", "my_day", "comments", "attachments"}) {
        QMap<QString, Row>& rows = account.tables[QLatin1String(table)];
        for (Row& row : rows)
            if (!row.deleted && gone.contains(row.data.value(QStringLiteral("task_id")).toString())) drop(row);
    }
}

// The next occurrence of a completed repeating task, made as a device's store makes it, so that
// the store that completed it and every other device end with the same rows.
void TestServer::spawnNext(Account& account, const QString& taskId, const QString& rule, const QString& nextId,
                           const QString& stamp) {
    const QString tasksTable = QStringLiteral("tasks");
    // nextId serves as the namespace for the derived ids below, so it has to be a UUID. If that
    // task already exists, nothing is created or overwritten.
    if (QUuid::fromString(nextId).isNull() || liveRow(account, tasksTable, nextId)) return;
    const std::optional<Recurrence> parsed = Recurrence::parse(rule);
    const Row* completed = liveRow(account, tasksTable, taskId);
    if (!parsed || !completed) return;
    // A copy, because storing the new tasks below changes the map the pointer leads into.
    const QJsonObject done = completed->data;

    const QJsonValue oldDueValue = done.value(QStringLiteral("due_date"));
    const std::optional<QString> oldDue = oldDueValue.isString() ? std::optional(oldDueValue.toString()) : std::nullopt;
    const QJsonValue recurFrom = done.value(QStringLiteral("recur_from"));
    const std::optional<QString> newDue =
        nextDueIso(rule, oldDue, recurFrom.isString() ? recurFrom.toString() : QStringLiteral("due"), *m_clock);
    if (!newDue) return;
    const std::optional<Recurrence> continued = parsed->continueTo(*parseIsoDate(*newDue));
    if (!continued) return;  // the series has ended
    std::optional<int> shift;
    // The shift is the distance in days between the two due dates, for example 7 from 2025-03-03
    // to 2025-03-10. It stays empty when the old task had no valid due date; start dates and
    // subtask dates are then copied unmoved and no reminders are created.
    if (oldDue && parseIsoDate(*oldDue))
        shift = dates::calendarDaysBetween(*dates::parseIsoDate(*oldDue), *dates::parseIsoDate(*newDue));

    QMap<QString, Row>& tasks = account.tables[tasksTable];
    // New tasks are collected first and stored after the walk, so the walk does not run over rows
    // it is adding.
    QList<std::pair<QString, QJsonObject>> copies;
    QJsonObject next = copyTask(done, nextId, done.value(QStringLiteral("parent_id")), *newDue, shift, account.id, stamp);
    // continueTo may change the rule. If it did not, the original text is kept, so formatting
    // alone cannot make it differ from the rule the device holds.
    next.insert(QStringLiteral("recurrence"), *continued == *parsed ? rule : continued->format());
    copies.append({nextId, next});
    // Subtasks, open or not, come along open.
    for (auto it = tasks.cbegin(); it != tasks.cend(); ++it) {
        if (it->deleted || it->data.value(QStringLiteral("parent_id")) != QJsonValue(taskId)) continue;
        // uuid5 gives the same id for the same pair of inputs. A device that copied the subtask
        // itself under this scheme has the same id, so both copies meet in one row instead of
        // appearing twice.
        const QString subId = uuid5(nextId, it.key());
        copies.append({subId, copyTask(it->data, subId, nextId, shiftDate(it->data.value(QStringLiteral("due_date")), shift),
                                       shift, account.id, stamp)});
    }
    for (const auto& [id, data] : copies) tasks[id] = Row{data, m_rev, false};

    // Reminders follow only a task that had a due date, and only those still ahead.
    if (!shift) return;
    QMap<QString, Row>& reminders = account.tables[QStringLiteral("reminders")];
    const QDateTime now = m_clock->nowUtc();
    QList<QJsonObject> added;
    for (const Row& r : std::as_const(reminders)) {
        if (r.deleted || r.data.value(QStringLiteral("task_id")) != QJsonValue(taskId)) continue;
        // A reminder without an offset has a fixed time and moves by the shift in whole days of
        // 86400 seconds. One with an offset is worked out again from the new due date and the due
        // time.
        const QJsonValue offset = r.data.value(QStringLiteral("offset_minutes"));
        std::optional<QDateTime> at;
        if (absent(offset)) {
            if (const auto stamped = readIso8601(r.data.value(QStringLiteral("remind_at")).toString()))
                at = stamped->addSecs(qint64(*shift) * 24 * 3600);
        } else {
            const QJsonValue dueTime = done.value(QStringLiteral("due_time"));
            at = dates::relativeReminderAt(*newDue, dueTime.isString() ? std::optional(dueTime.toString()) : std::nullopt,
                                           offset.toInt());
        }
        if (!at || at->toUTC() <= now) continue;
        const QString id = uuid5(nextId, r.data.value(QStringLiteral("id")).toString());
        if (liveRow(account, QStringLiteral("reminders"), id)) continue;
        added.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("task_id"), nextId},
                                 {QStringLiteral("remind_at"), isoUtc(at->toUTC())},
                                 {QStringLiteral("offset_minutes"), absent(offset) ? QJsonValue() : offset}});
    }
    for (const QJsonObject& r : added) reminders[r.value(QStringLiteral("id")).toString()] = Row{r, m_rev, false};
}

// --- faults and streams

void TestServer::addFault(const ServerFault& fault) { m_faults.append(fault); }

// Returns the first queued fault that fits the request; an empty method or path fits any. The
// fault is copied before its counter drops, because removing it from the list ends the reference.
// With times set to 2 it serves two requests and is then gone; with 0 it stays for good.
std::optional<ServerFault> TestServer::takeFault(const ServerRequest& request) {
    const QString route = apiRoute(request);
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        ServerFault& f = m_faults[i];
        if (!f.method.isEmpty() && f.method != request.method) continue;
        if (!f.path.isEmpty() && f.path != route) continue;
        const ServerFault taken = f;
        if (f.times > 0 && --f.times == 0) m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

// Queues outcomes for the next `count` mutations, not requests: push takes one for each mutation
// it has not seen before, so a single push can use up several. Without a message the answer
// carries null.
void TestServer::rejectNext(int count, std::optional<QString> message, const QString& code) {
    for (int i = 0; i < count; ++i) m_rejections.append(Rejection{message, code});
}

void TestServer::sendEventBytes(const QByteArray& bytes) {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        if (it->events) {
            it.key()->write(bytes);
            it.key()->flush();
        }
}

// A request held by Hold is handled only now, against the current data; one held by HoldAnswer was
// handled on arrival and just its answer was kept back. Both lists are emptied before anything is
// sent, and sockets that closed in the meantime are skipped.
void TestServer::releaseHeld() {
    const auto held = std::exchange(m_held, {});
    for (const auto& [socket, request] : held)
        if (socket && m_connections.contains(socket)) dispatch(socket, request, true);
    const auto answers = std::exchange(m_heldAnswers, {});
    for (const auto& [socket, response] : answers)
        if (socket && m_connections.contains(socket)) write(socket, response);
}

void TestServer::closeEventStreams() {
    // Works on a copy of the keys, because closing a socket can run the disconnected handler,
    // which removes it from the map.
    const auto sockets = m_connections.keys();
    for (QTcpSocket* s : sockets)
        if (m_connections.value(s).events) s->disconnectFromHost();
}

int TestServer::openEventStreams() const {
    int n = 0;
    for (const Connection& c : m_connections)
        if (c.events) ++n;
    return n;
}

void TestServer::setKeepAliveMs(int ms) {
    m_keepAlive.stop();
    if (ms > 0) m_keepAlive.start(ms);
}

// Takes the path without the API prefix. Requests are logged before faults apply, so those that
// were failed or dropped are included, while malformed ones are not.
QList<ServerRequest> TestServer::requests(const QString& path) const {
    QList<ServerRequest> out;
    for (const ServerRequest& r : m_log)
        if (apiRoute(r) == path) out.append(r);
    return out;
}

// Sends just the revision, not the changed rows; a client has to pull to get them. Call it after
// the change is stored, so that the number covers it.
void TestServer::announce(const QString& userId) {
    const QByteArray event =
        "event: change\ndata: {\"rev\":" + QByteArray::number(m_rev) + "}\n\n";
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it)
        if (it->events && it->userId == userId) {
            it.key()->write(event);
            it.key()->flush();
        }
}

// --- HTTP

void TestServer::onConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            // The socket is the sender of the signal being handled, so it can only be deleted
            // later, from the event loop.
            socket->deleteLater();
        });
    }
}

void TestServer::onReadable(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) return;
    it->buffer += socket->readAll();
    // Once a request is being served, or the connection has become an event stream, further bytes
    // are stored but not parsed.
    if (it->busy || it->events) return;
    bool malformed = false;
    const std::optional<ServerRequest> request = parseHttpRequest(it->buffer, malformed);
    if (malformed) {
        write(socket, ServerResponse::error(400, QStringLiteral("bad_request"), QStringLiteral("Petición mal formada.")));
        return;
    }
    if (!request) return;
    it->busy = true;  // one request per connection
    // Logged before handling, so requests() shows it even if a fault drops the connection.
    // requestArrived comes after handling, when the request has been answered, held or dropped.
    m_log.append(*request);
    handle(socket, *request);
    emit requestArrived();
}

// Applies at most one fault per request. Fail, StallBody, Drop and Redirect leave the data
// untouched, because answer is not called. DropAfterHandling, Trickle, Unsized and HoldAnswer do
// the work first and disturb just the reply. DelayHead and Hold put the work itself off.
void TestServer::handle(QTcpSocket* socket, const ServerRequest& request) {
    const std::optional<ServerFault> fault = takeFault(request);
    if (!fault) {
        dispatch(socket, request, true);
        return;
    }
    switch (fault->kind) {
    case ServerFault::Kind::Fail: {
        ServerResponse r;
        r.status = fault->status;
        r.body = fault->body;
        r.contentType = fault->contentType;
        write(socket, r);
        return;
    }
    case ServerFault::Kind::DelayHead: {
        // The client may give up during the delay. The guard turns null when the socket is
        // deleted, and the lookup in m_connections covers a socket that has closed but is still
        // waiting for deletion.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(fault->delayMs, this, [this, guard, request] {
            if (guard && m_connections.contains(guard)) dispatch(guard, request, true);
        });
        return;
    }
    case ServerFault::Kind::StallBody:
        // Promises 4096 bytes more than it sends and leaves the connection open, so the client is
        // left waiting for the rest: a body of 10 bytes is announced as 4106.
        socket->write(head(fault->status, fault->contentType, fault->body.size() + 4096, {}) + fault->body);
        socket->flush();
        return;
    case ServerFault::Kind::Drop:
        socket->abort();
        return;
    case ServerFault::Kind::DropAfterHandling:
        // The change is stored but its answer is lost, the case in which a client sends the same
        // mutations again and push reports them as duplicates.
        dispatch(socket, request, false);
        if (m_connections.contains(socket)) socket->abort();
        return;
    case ServerFault::Kind::Hold:
        m_held.append({QPointer<QTcpSocket>(socket), request});
        return;
    case ServerFault::Kind::Trickle: {
        const std::optional<ServerResponse> response = answer(socket, request);
        if (!response) return;
        const QByteArray bytes = encodeHttpResponse(*response);
        const qsizetype bodyStart = bytes.indexOf("\r\n\r\n") + 4;
        socket->write(bytes.left(bodyStart));
        socket->flush();
        // The head goes out at once and the body in pieces, one per tick: 10 bytes in chunks of 4
        // go as 4, 4 and 2, and a fourth tick closes the connection. The timer belongs to the
        // socket and goes with it. The chunk is at least 1, otherwise the transfer would never
        // advance.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(bodyStart);
        const qsizetype chunk = std::max(1, fault->chunkBytes);
        connect(timer, &QTimer::timeout, socket, [socket, timer, bytes, sent, chunk] {
            if (*sent >= bytes.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(bytes.mid(*sent, chunk));
            socket->flush();
            *sent += chunk;
        });
        timer->start(fault->delayMs);
        return;
    }
    case ServerFault::Kind::Unsized: {
        const std::optional<ServerResponse> response = answer(socket, request);
        if (!response) return;
        // Without Content-Length the client recognises the end of the body only by the connection
        // closing, so the close below is part of the answer.
        socket->write(head(response->status, response->contentType, -1, response->headers) + response->body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    case ServerFault::Kind::HoldAnswer:
        if (const std::optional<ServerResponse> response = answer(socket, request))
            m_heldAnswers.append({QPointer<QTcpSocket>(socket), *response});
        return;
    case ServerFault::Kind::Redirect: {
        ServerResponse r;
        r.status = 302;
        r.contentType.clear();
        r.headers.append({"Location", fault->location.toUtf8()});
        write(socket, r);
        return;
    }
    }
}

// With answerIt false the request takes full effect and its answer is thrown away. An empty
// response means there is nothing to write, as with an event stream, which has already sent its
// head and must stay open.
void TestServer::dispatch(QTcpSocket* socket, const ServerRequest& request, bool answerIt) {
    const std::optional<ServerResponse> response = answer(socket, request);
    if (response && answerIt) write(socket, *response);
}

// The order of the checks is the access rule: routes above the token lookup work without a
// session, the rest need one. Custom routes come right after that lookup so that a test can
// replace the built-in ones below.
std::optional<ServerResponse> TestServer::answer(QTcpSocket* socket, const ServerRequest& request) {
    const QString route = apiRoute(request);
    const QByteArray& m = request.method;
    const QJsonObject body = request.json().toObject();
    if (m == "GET" && route == QLatin1String("/server/info")) return ServerResponse::json(200, m_serverInfo);
    if (m == "POST" && route == QLatin1String("/auth/login")) return login(body);
    if (m == "POST" && route == QLatin1String("/auth/register")) return registerAccount(body);
    if (m == "POST" && route == QLatin1String("/auth/exchange")) return exchange(body);
    if (const auto open = m_publicRoutes.constFind({m, route}); open != m_publicRoutes.cend())
        return (*open)(request, QString());
    if (m == "GET" && route.startsWith(QLatin1String("/invitations/"))) return answerSharing(request, QString());

    const QString token = bearer(request);
    const QString user = m_tokens.value(token);
    // The account is looked up as well because restore can bring back a state from before it
    // existed, while its token is still in m_tokens.
    if (token.isEmpty() || user.isEmpty() || !m_accounts.contains(user))
        return ServerResponse::error(401, QStringLiteral("unauthorized"), QStringLiteral("Sesión caducada"));

    if (const auto custom = m_routes.constFind({m, route}); custom != m_routes.cend()) return (*custom)(request, user);
    if (m == "POST" && route == QLatin1String("/auth/logout")) {
        m_tokens.remove(token);
        ServerResponse r;
        r.status = 204;
        r.contentType.clear();
        return r;
    }
    if (m == "PATCH" && route == QLatin1String("/me")) {
        // The profile fields a client may change; other keys are ignored.
        Account& account = m_accounts[user];
        const QJsonValue zone = body.value(QStringLiteral("timezone"));
        if (zone.isString() && !zone.toString().isEmpty()) account.timezone = zone.toString();
        const QJsonValue name = body.value(QStringLiteral("display_name"));
        if (name.isString() && !name.toString().trimmed().isEmpty()) account.displayName = name.toString().trimmed();
        return ServerResponse::json(200, userJson(account));
    }
    if (auto shared = answerSharing(request, user)) return shared;
    if (m == "GET" && route == QLatin1String("/sync")) return pull(user, request);
    if (m == "GET" && route == QLatin1String("/export"))
        return exportAnswer(*this, user, request.queryValue(QStringLiteral("format")) == QStringLiteral("csv"));
    if (m == "POST" && route == QLatin1String("/sync/push")) return push(user, request);
    if (m == "GET" && route == QLatin1String("/events")) {
        openEvents(socket, user, token);
        // openEvents has already written the head. Returning no response keeps dispatch from
        // calling write, which would close the stream.
        return std::nullopt;
    }
    return ServerResponse::error(404, QStringLiteral("not_found"), QStringLiteral("No existe esa ruta."));
}

void TestServer::write(QTcpSocket* socket, const ServerResponse& response) {
    socket->write(encodeHttpResponse(response));
    socket->flush();
    // disconnectFromHost waits until pending bytes are written, so a large answer is not cut off
    // as it would be with abort().
    socket->disconnectFromHost();
}

ServerResponse TestServer::login(const QJsonObject& body) {
    const QString id = userId(body.value(QStringLiteral("email")).toString());
    const auto account = m_accounts.constFind(id);
    // The empty id is tested first: without an account the iterator is at the end and must not be
    // dereferenced. An unknown address and a wrong password get the same answer.
    if (id.isEmpty() || account->password != body.value(QStringLiteral("password")).toString())
        return ServerResponse::error(401, QStringLiteral("invalid_credentials"),
                                     QStringLiteral("Correo o contraseña incorrectos."));
    return ServerResponse::json(200, QJsonObject{{QStringLiteral("token"), issueToken(id)},
                                                 {QStringLiteral("user"), userJson(*account)}});
}

ServerResponse TestServer::registerAccount(const QJsonObject& body) {
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    const QString name = body.value(QStringLiteral("display_name")).toString().trimmed();
    if (email.isEmpty() || password.isEmpty() || name.isEmpty())
        return ServerResponse::error(400, QStringLiteral("invalid"), QStringLiteral("Faltan datos para crear la cuenta."));
    const QString inviteToken = body.value(QStringLiteral("invite_token")).toString();
    const auto invite = m_invites.constFind(inviteToken);
    const bool invited = !inviteToken.isEmpty() && invite != m_invites.cend();
    // With open sign-up an unknown invitation is ignored and the account is created without a
    // list; in any other mode a known invitation is required.
    if (m_serverInfo.value(QStringLiteral("signup_mode")).toString() != QLatin1String("open") && !invited)
        return ServerResponse::error(403, QStringLiteral("invite_required"),
                                     QStringLiteral("Este servidor solo admite cuentas por invitación."));
    if (!userId(email).isEmpty())
        return ServerResponse::error(409, QStringLiteral("email_taken"), QStringLiteral("Ya existe una cuenta con ese correo."));

    const QString id = addAccount(email, name, password);
    QJsonObject reply{{QStringLiteral("token"), issueToken(id)}, {QStringLiteral("user"), userJson(m_accounts[id])}};
    if (invited) {
        const auto [ownerId, listId] = *invite;
        Account& joiner = m_accounts[id];
        QJsonObject list = row(ownerId, QStringLiteral("lists"), listId);
        list.remove(QStringLiteral("position"));
        apply(joiner, QStringLiteral("list"), listId, QStringLiteral("upsert"), list);
        // apply has just filed the list as one this account created, with role "owner" and its own
        // id as owner_id. Both are corrected afterwards, since doing it earlier would be
        // overwritten.
        Row& member = joiner.tables[QStringLiteral("members")][listId + QLatin1Char('|') + id];
        member.data.insert(QStringLiteral("role"), QStringLiteral("editor"));
        joiner.tables[QStringLiteral("lists")][listId].data.insert(QStringLiteral("owner_id"), ownerId);
        reply.insert(QStringLiteral("joined_list_id"), listId);
    }
    return ServerResponse::json(200, reply);
}

// Trades a code for a session if the SHA-256 of the verifier matches the stored challenge. The
// code is removed only on success, so a wrong verifier does not use it up, while a second
// successful exchange is impossible.
ServerResponse TestServer::exchange(const QJsonObject& body) {
    const QString code = body.value(QStringLiteral("code")).toString();
    const auto entry = m_codes.constFind(code);
    const QByteArray verifier = body.value(QStringLiteral("code_verifier")).toString().toUtf8();
    const QString challenge = QString::fromLatin1(
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    if (code.isEmpty() || entry == m_codes.cend() || entry->second != challenge ||
        !m_accounts.contains(entry->first))
        return ServerResponse::error(400, QStringLiteral("invalid_code"), QStringLiteral("El código de acceso no es válido."));
    // Copied before the code is removed, because the removal invalidates the iterator it is read
    // from.
    const QString id = entry->first;
    m_codes.remove(code);
    return ServerResponse::json(200, QJsonObject{{QStringLiteral("token"), issueToken(id)},
                                                 {QStringLiteral("user"), userJson(m_accounts[id])}});
}

// A `since` of 0 asks for everything: live rows, without deletion markers. Any other value gives
// the rows stamped after it, markers included: with since=40 a row at 40 is left out and one at 41
// is sent. A missing, negative or non-numeric value is a 400.
ServerResponse TestServer::pull(const QString& userId, const ServerRequest& request) const {
    bool ok = false;
    const qint64 since = request.queryValue(QStringLiteral("since")).value_or(QString()).toLongLong(&ok);
    if (!ok || since < 0)
        return ServerResponse::error(400, QStringLiteral("bad_since"), QStringLiteral("Revisión no válida."));
    const bool full = since == 0;
    const Account account = m_accounts.value(userId);
    QJsonObject out{{QStringLiteral("full"), full}, {QStringLiteral("rev"), m_rev}};
    for (const QString& table : kTables) {
        QJsonArray rows;
        // Read through a const copy: iterating the shared map itself would copy every row first.
        const auto tableRows = account.tables.value(table);
        for (const Row& r : tableRows) {
            if (full ? r.deleted : r.rev <= since) continue;
            rows.append(r.data);
        }
        out.insert(table, rows);
    }
    QJsonArray users{QJsonObject{{QStringLiteral("id"), account.id},
                                 {QStringLiteral("display_name"), account.displayName},
                                 {QStringLiteral("avatar_url"), QJsonValue::Null},
                                 {QStringLiteral("kind"), QStringLiteral("human")}}};
    // People who share a list with this user, gathered in a set so that someone met in two lists
    // appears once. Users are sent in every pull, whatever `since` is.
    QSet<QString> others;
    for (const QMap<QString, QString>& members : m_shared)
        if (members.contains(userId))
            for (auto it = members.cbegin(); it != members.cend(); ++it)
                if (it.key() != userId) others.insert(it.key());
    for (const QString& other : std::as_const(others))
        if (const auto a = m_accounts.constFind(other); a != m_accounts.cend())
            users.append(QJsonObject{{QStringLiteral("id"), a->id},
                                     {QStringLiteral("display_name"), a->displayName},
                                     {QStringLiteral("avatar_url"), QJsonValue::Null},
                                     {QStringLiteral("kind"), QStringLiteral("human")}});
    out.insert(QStringLiteral("users"), users);
    out.insert(QStringLiteral("removed_lists"), QJsonArray());
    out.insert(QStringLiteral("removed_task_ids"), QJsonArray());
    // Raw rows go in as their bytes, in the place of a marker text that the encoding leaves alone.
    QList<QByteArray> raws;
    for (const RawRow& raw : m_rawRows) {
        if (raw.userId != userId || (!full && raw.rev <= since)) continue;
        QJsonArray rows = out.value(raw.table).toArray();
        rows.append(QStringLiteral("raw-row-marker-%1").arg(raws.size()));
        out.insert(raw.table, rows);
        raws.append(raw.bytes);
    }
    ServerResponse response = ServerResponse::json(200, out);
    // Raw bytes are put in after encoding, so a test can send a row that the JSON classes would
    // not produce. The quotes are part of the search text, which keeps marker 1 from matching the
    // start of marker 10.
    for (qsizetype i = 0; i < raws.size(); ++i)
        response.body.replace("\"raw-row-marker-" + QByteArray::number(i) + "\"", raws[i]);
    return response;
}

// The bytes go into the table's array unchecked. The row has a revision like any other, so
// incremental pulls send it once, while full pulls send it each time.
void TestServer::injectRawRow(const QString& userId, const QString& table, const QByteArray& bytes) {
    m_rawRows.append({userId, table, bytes, ++m_rev});
    announce(userId);
}

// Holds the data side of the server only. Tokens, exchange codes, invitations, queued faults and
// rejections, routes and the request log are not part of it and survive a restore.
struct TestServer::Backup {
    QMap<QString, Account> accounts;
    QHash<QString, QMap<QString, QString>> shared;
    QHash<QString, std::optional<Rejection>> seenOps;
    QList<RawRow> rawRows;
    QSet<QString> rewardedTasks;
    qint64 rev = 0;
    int applied = 0;
};

// The Qt containers share their contents until one side is written to, so taking a backup is cheap
// and later changes do not reach it.
std::shared_ptr<const TestServer::Backup> TestServer::backup() const {
    return std::make_shared<const Backup>(
        Backup{m_accounts, m_shared, m_seenOps, m_rawRows, m_rewardedTasks, m_rev, m_applied});
}

// The revision goes back along with the data, so a client may hold a higher one than the server
// now reports. Remembered operations go back too: a mutation first sent after the backup is
// applied again, not reported as a duplicate. Nothing is announced.
void TestServer::restore(const std::shared_ptr<const Backup>& backup) {
    m_accounts = backup->accounts;
    m_shared = backup->shared;
    m_seenOps = backup->seenOps;
    m_rawRows = backup->rawRows;
    m_rewardedTasks = backup->rewardedTasks;
    m_rev = backup->rev;
    m_applied = backup->applied;
}

// Handles mutations in order and each on its own: one rejection does not stop or undo the others.
// The answer is a 200 even if all were rejected, with one result per mutation. Outcomes are tried
// in this order: the remembered one, a queued rejection, the viewer check, then apply.
ServerResponse TestServer::push(const QString& userId, const ServerRequest& request) {
    const QJsonValue mutations = request.json().toObject().value(QStringLiteral("mutations"));
    if (!mutations.isArray())
        return ServerResponse::error(400, QStringLiteral("bad_push"), QStringLiteral("Petición de cambios no válida."));
    Account& account = m_accounts[userId];
    QJsonArray results;
    bool changed = false;
    for (const QJsonValue& v : mutations.toArray()) {
        const QJsonObject m = v.toObject();
        const QString opId = m.value(QStringLiteral("op_id")).toString();
        QJsonObject result{{QStringLiteral("op_id"), opId}};
        // A mutation sent again (its answer was lost) gets the outcome of its first arrival: a
        // rejection is repeated, so the device still learns of it.
        const auto seen = opId.isEmpty() ? m_seenOps.cend() : m_seenOps.constFind(opId);
        if (seen != m_seenOps.cend() && !*seen) {
            result.insert(QStringLiteral("status"), QStringLiteral("duplicate"));
            results.append(result);
            continue;
        }
        const QString entity = m.value(QStringLiteral("entity")).toString();
        const QString id = m.value(QStringLiteral("id")).toString();
        const QJsonObject fields = m.value(QStringLiteral("fields")).toObject();
        // A push that completes an open task earns the completion's shells, once per task.
        bool completes = false;
        if (m_shellsPerCompletion > 0 && entity == QLatin1String("task") &&
            fields.value(QStringLiteral("completed_at")).isString() && !m_rewardedTasks.contains(id)) {
            const Row* task = liveRow(account, QStringLiteral("tasks"), id);
            // Read before apply, which will fill in completed_at. A task not stored yet counts as
            // open, so one that arrives already completed also earns the reward.
            completes = !task || absent(task->data.value(QStringLiteral("completed_at")));
        }
        std::optional<Rejection> rejected;
        if (seen != m_seenOps.cend()) rejected = *seen;
        else if (!m_rejections.isEmpty()) rejected = m_rejections.takeFirst();
        else {
            const QString shared = sharedListOf(account, entity, id, fields);
            if (!shared.isEmpty() && m_shared.value(shared).value(userId) == QLatin1String("viewer")) {
                rejected = Rejection{QStringLiteral("Solo puedes ver esta lista."), QStringLiteral("forbidden")};
            } else {
                // apply stamps what it touches with a higher number, so mirrorTasks copies exactly
                // the tasks of the list changed since this point, moved subtasks and a new
                // occurrence included.
                const qint64 before = m_rev;
                rejected = apply(account, entity, id, m.value(QStringLiteral("op")).toString(), fields);
                if (!rejected && completes) {
                    m_rewardedTasks.insert(id);
                    addReward(account, m_shellsPerCompletion, QStringLiteral("hacer"), id);
                }
                if (!rejected && !shared.isEmpty()) mirrorTasks(userId, shared, before);
                // A task moved out of a shared list leaves the other members' copies as they were.
            }
        }
        // Rejections are remembered as well as successes, the latter as an empty value. A mutation
        // without an op_id is not remembered and is applied again when it is repeated.
        if (!opId.isEmpty()) m_seenOps.insert(opId, rejected);
        if (rejected) {
            result.insert(QStringLiteral("status"), QStringLiteral("rejected"));
            result.insert(QStringLiteral("message"), rejected->message ? QJsonValue(*rejected->message) : QJsonValue());
            result.insert(QStringLiteral("code"), rejected->code);
        } else {
            result.insert(QStringLiteral("status"), QStringLiteral("applied"));
            changed = true;
        }
        results.append(result);
    }
    // One announcement after the loop covers the whole batch. Duplicates and rejections changed
    // nothing, so a push made only of those stays silent.
    if (changed) announce(userId);
    return ServerResponse::json(200, QJsonObject{{QStringLiteral("results"), results}, {QStringLiteral("rev"), m_rev}});
}

// Turns the connection into an event stream: marked this way, it is found by announce and
// sendEventBytes, and onReadable stops parsing its input. The token is kept so that expireToken
// can close it. The head has no length, since the stream has no fixed end.
void TestServer::openEvents(QTcpSocket* socket, const QString& userId, const QString& token) {
    Connection& c = m_connections[socket];
    c.events = true;
    c.userId = userId;
    c.token = token;
    QByteArray out = head(200, "text/event-stream", -1, {{"Cache-Control", "no-cache"}});
    if (m_hello) out += "event: hello\ndata: {\"rev\":" + QByteArray::number(m_rev) + "}\n\n";
    socket->write(out);
    socket->flush();
}

}  // namespace verdanel::test
