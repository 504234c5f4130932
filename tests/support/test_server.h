#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace verdanel {
class Clock;
}

namespace verdanel::test {

// One request as the server received it.
struct ServerRequest {
    QByteArray method;
    QByteArray target;  // as sent: percent-encoded path and query
    QString path;       // the path without the query, still percent-encoded
    QList<std::pair<QString, QString>> query;  // decoded, in order
    QHash<QByteArray, QByteArray> headers;     // lower-case names
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    std::optional<QString> queryValue(const QString& key) const;
    QJsonValue json() const;  // the body as JSON; Undefined when it is not JSON
};

struct ServerResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;

    static ServerResponse json(int status, const QJsonValue& value);
    static ServerResponse error(int status, const QString& code, const QString& message);
};

// Takes one complete HTTP/1.1 request (Content-Length bodies only) from the front of `buffer`;
// nullopt while it is incomplete, or with `malformed` set when it can never become one.
std::optional<ServerRequest> parseHttpRequest(QByteArray& buffer, bool& malformed);
// The bytes of a whole answer that closes the connection.
QByteArray encodeHttpResponse(const ServerResponse& response);

// A misbehaviour of the server for matching requests. Matching is by method (empty: any) and by the
// path below /api/v1 (empty: any), e.g. "/sync/push".
struct ServerFault {
    enum class Kind {
        Fail,               // answer `status` with `body` (`contentType`)
        DelayHead,          // answer normally after `delayMs`
        StallBody,          // send a head (`status`) announcing more body than `body`, then nothing
        Drop,               // close the connection without an answer; nothing is handled
        DropAfterHandling,  // handle the request (a push is saved), then close without an answer
        Redirect,           // answer 302 to `location` (absolute URL)
        Hold,               // keep the request unanswered until releaseHeld()
        Trickle,            // handle the request, send the head, then `chunkBytes` of the body every `delayMs`
        Unsized,            // handle the request and answer without Content-Length (the body ends at the close)
        HoldAnswer,         // answer now (a push is saved), but send that answer only at releaseHeld()
    };
    Kind kind = Kind::Fail;
    QByteArray method;
    QString path;
    // How many requests it catches; TestServer::kAlways for every one. Qt silently resends a request
    // once or twice when a fresh connection closes before any answer, so a Drop meant to fail a call
    // should catch every attempt (kAlways, cleared afterwards).
    int times = 1;
    int status = 500;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    QString location;
    int chunkBytes = 1;
};

// The server's HTTP contract over real loopback sockets (HTTP/1.1, one request per connection,
// server-sent events): sign-in, server information, pushes with op_id de-duplication, revisions,
// pulls since a revision, the event stream; plus fault controls and a request log. Each account
// has its own rows. Used in-process by tests and by the verdanel-test-server tool.
//
// Task mutations have the effects a device's store gives them: a subtask lives in its parent's
// list, a task moves and is deleted with its subtasks (a deleted task takes its reminders, My Day
// entry, comments and attachments along), and completing a repeating task with "next_id" creates
// its next occurrence under that id, with the subtasks and future reminders copied. An edit of a
// task the server does not hold (never created, or deleted), and a subtask under such a parent,
// are rejected with code "not_found".
class TestServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kAlways = -1;
    // Password of the seeded accounts "ana@verdanel.test" (Ana) and "bruno@verdanel.test" (Bruno).
    static inline const QString kPassword = QStringLiteral("huerto-de-prueba");

    using Handler = std::function<ServerResponse(const ServerRequest& request, const QString& userId)>;

    explicit TestServer(QObject* parent = nullptr);
    ~TestServer() override;

    // Listens on 127.0.0.1 (port 0: any free port).
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    quint16 port() const;
    QString url() const;  // "http://127.0.0.1:<port>"

    // --- accounts and sessions
    // A new account with its inbox list; returns the user id.
    QString addAccount(const QString& email, const QString& displayName, const QString& password = kPassword,
                       bool admin = false);
    QString userId(const QString& email) const;
    QString anaId() const { return userId(QStringLiteral("ana@verdanel.test")); }
    QString inboxId(const QString& userId) const;
    QString issueToken(const QString& userId);
    // Requests with the token get 401 from now on; event streams opened with it end.
    void expireToken(const QString& token);
    // A one-time code for POST /auth/exchange, valid with the verifier whose S256 is `codeChallenge`.
    QString addExchangeCode(const QString& userId, const QString& codeChallenge);
    // An invitation to `listId` of `ownerId`; registering with it joins the list.
    QString addInvite(const QString& ownerId, const QString& listId);
    // The members of a shared list and their roles ("owner", "editor", "viewer"); empty when the
    // list is not shared. Devices create invitations (POST /lists/<id>/invitations), describe them
    // (GET /invitations/<token>) and accept them (POST /invitations/<token>/accept); the members
    // of a shared list then hold its tasks alike: a change one of them pushes reaches the others,
    // and a viewer's change is rejected with code "forbidden".
    QMap<QString, QString> sharedWith(const QString& listId) const { return m_shared.value(listId); }
    QJsonObject& serverInfo() { return m_serverInfo; }
    // The clock of the server's stamps and of the next occurrence of a repeating task (whose due
    // date depends on today): the real one unless set. It must outlive the server.
    void setClock(const Clock& clock) { m_clock = &clock; }

    // --- data
    qint64 revision() const { return m_rev; }
    // The stored row (with "deleted_at" once deleted); empty when absent. `key` is the id, the task id
    // for "my_day", "<list id>|<user id>" for "members".
    QJsonObject row(const QString& userId, const QString& table, const QString& key) const;
    int rowCount(const QString& userId, const QString& table) const;  // rows not deleted
    QList<QJsonObject> rows(const QString& userId, const QString& table) const;  // rows not deleted, by key
    int appliedMutations() const { return m_applied; }
    // A change made by another device of the account: applied, revision raised, streams told.
    // Returns the rejection code, empty when applied.
    QString injectChange(const QString& userId, const QString& entity, const QString& id, const QString& op,
                         const QJsonObject& fields = {});
    // Rows laid into the account as they are, each at a new revision, without the checks a push
    // meets and without telling the streams: a large account for benchmarks in one step. `rows`
    // pairs each row's key (as `row` takes it) with its columns.
    void seedRows(const QString& userId, const QString& table, const QList<std::pair<QString, QJsonObject>>& rows);
    // Shells the server grants (reason "hacer") for each task a push completes (once per task);
    // none until set.
    void setShellsPerCompletion(int amount) { m_shellsPerCompletion = amount; }
    // A reward the server grants by itself, stamped now: stored, revision raised, streams told.
    // Returns its id.
    QString grantReward(const QString& userId, int amount, const QString& reason);
    // A row of `table` ("tasks", "users", ...) exactly as `bytes` (any bytes, not even JSON) that the
    // server's pulls carry from now on, after the table's own rows: revision raised, streams told.
    // Pulls since an earlier revision and full pulls carry it until dropRawRows().
    void injectRawRow(const QString& userId, const QString& table, const QByteArray& bytes);
    void dropRawRows() { m_rawRows.clear(); }

    // The server's whole state (accounts, their rows, revision, mutations seen) at this moment...
    struct Backup;
    std::shared_ptr<const Backup> backup() const;
    // ... and put back, as a server restored from that backup: everything after it is forgotten,
    // the revision included. Tokens, faults, routes and open streams are left as they are.
    void restore(const std::shared_ptr<const Backup>& backup);
    // An answer for another endpoint (exact path below /api/v1); called with the signed-in user.
    void route(const QByteArray& method, const QString& path, Handler handler);
    // The same for an endpoint that answers without a token; called with an empty user id.
    void routePublic(const QByteArray& method, const QString& path, Handler handler);
    // Forgets every answer added above: a test drops them when its body ends, as they may hold
    // references to its locals while requests sent before still arrive.
    void dropRoutes() {
        m_routes.clear();
        m_publicRoutes.clear();
    }

    // --- faults
    void addFault(const ServerFault& fault);
    void clearFaults() { m_faults.clear(); }
    // The next `count` pushed mutations are rejected (not applied) with this message and code.
    void rejectNext(int count, std::optional<QString> message = QStringLiteral("Cambio no permitido"),
                    const QString& code = QStringLiteral("forbidden"));
    // Writes raw bytes to every open event stream.
    void sendEventBytes(const QByteArray& bytes);
    void closeEventStreams();
    int openEventStreams() const;
    // Requests caught by a Hold fault and not yet released; releaseHeld() handles them normally
    // (those whose client hung up meanwhile are dropped).
    int heldRequests() const { return static_cast<int>(m_held.size() + m_heldAnswers.size()); }
    void releaseHeld();
    // Connections open from the client side, event streams included.
    int openConnections() const { return static_cast<int>(m_connections.size()); }
    void setHelloOnConnect(bool on) { m_hello = on; }
    // A comment line ":" on every open stream every `ms` (0: none).
    void setKeepAliveMs(int ms);

    // --- request log
    const QList<ServerRequest>& requests() const { return m_log; }
    QList<ServerRequest> requests(const QString& path) const;  // below /api/v1
    void clearRequests() { m_log.clear(); }

signals:
    void requestArrived();

private:
    struct Row {
        QJsonObject data;
        qint64 rev = 0;
        bool deleted = false;
    };
    struct Account {
        QString id, email, password, displayName;
        bool admin = false;
        QString timezone = QStringLiteral("Europe/Madrid");
        QString inboxId;
        QHash<QString, QMap<QString, Row>> tables;
    };
    struct Connection {
        QByteArray buffer;
        bool busy = false;
        bool events = false;
        QString token;
        QString userId;
    };
    struct Rejection {
        std::optional<QString> message;
        QString code;
    };

    void onConnection();
    void onReadable(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const ServerRequest& request);
    void dispatch(QTcpSocket* socket, const ServerRequest& request, bool answer);
    std::optional<ServerResponse> answer(QTcpSocket* socket, const ServerRequest& request);
    void write(QTcpSocket* socket, const ServerResponse& response);
    std::optional<ServerFault> takeFault(const ServerRequest& request);

    ServerResponse login(const QJsonObject& body);
    ServerResponse registerAccount(const QJsonObject& body);
    ServerResponse exchange(const QJsonObject& body);
    ServerResponse pull(const QString& userId, const ServerRequest& request) const;
    ServerResponse push(const QString& userId, const ServerRequest& request);
    void openEvents(QTcpSocket* socket, const QString& userId, const QString& token);
    std::optional<Rejection> apply(Account& account, const QString& entity, const QString& id, const QString& op,
                                   const QJsonObject& fields);
    // Why a task upsert cannot be applied; nullopt when it can.
    std::optional<Rejection> refuseTask(const Account& account, const QString& id, const QJsonObject& fields) const;
    // The live task `id` and every live task below it, `id` first.
    QStringList taskTree(const Account& account, const QString& id) const;
    // Marks the tasks and what hangs on them deleted at revision m_rev.
    void deleteTasks(Account& account, const QStringList& ids, const QString& stamp);
    void spawnNext(Account& account, const QString& taskId, const QString& rule, const QString& nextId,
                   const QString& stamp);
    static const Row* liveRow(const Account& account, const QString& table, const QString& key);
    QString nowStamp() const;
    // Stores a reward row at a new revision (no announcement); returns its id.
    QString addReward(Account& account, int amount, const QString& reason, const QString& subject);
    void announce(const QString& userId);
    QJsonObject userJson(const Account& account) const;
    QString createInbox(Account& account);
    // --- sharing
    std::optional<ServerResponse> answerSharing(const ServerRequest& request, const QString& userId);
    // Makes `userId` a member of the shared list with `role`, copying the list and its tasks to them.
    void join(const QString& userId, const QString& ownerId, const QString& listId, const QString& role);
    // The shared list a task mutation touches (its new or its stored list); empty for others.
    QString sharedListOf(const Account& account, const QString& entity, const QString& id, const QJsonObject& fields) const;
    // Copies the rows of the shared list's tasks changed after `since` to its other members.
    void mirrorTasks(const QString& fromUserId, const QString& listId, qint64 since);

    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, Connection> m_connections;
    QMap<QString, Account> m_accounts;
    QHash<QString, QString> m_tokens;  // token -> user id
    QHash<QString, std::pair<QString, QString>> m_codes;    // code -> (user id, challenge)
    QHash<QString, std::pair<QString, QString>> m_invites;  // token -> (owner id, list id)
    QHash<QString, QString> m_inviteRoles;                    // token -> role; "editor" when absent
    QHash<QString, QMap<QString, QString>> m_shared;          // list id -> user id -> role
    QHash<QString, std::optional<Rejection>> m_seenOps;  // op_id -> how its first arrival ended
    QList<Rejection> m_rejections;
    QList<ServerFault> m_faults;
    QList<std::pair<QPointer<QTcpSocket>, ServerRequest>> m_held;
    QList<std::pair<QPointer<QTcpSocket>, ServerResponse>> m_heldAnswers;
    QMap<std::pair<QByteArray, QString>, Handler> m_routes;
    QMap<std::pair<QByteArray, QString>, Handler> m_publicRoutes;
    QList<ServerRequest> m_log;
    struct RawRow {
        QString userId, table;
        QByteArray bytes;
        qint64 rev = 0;
    };
    QList<RawRow> m_rawRows;
    QJsonObject m_serverInfo;
    QTimer m_keepAlive;
    const Clock* m_clock;
    qint64 m_rev = 0;
    int m_applied = 0;
    int m_shellsPerCompletion = 0;
    QSet<QString> m_rewardedTasks;  // tasks whose completion was rewarded
    bool m_hello = true;
};

}  // namespace verdanel::test
