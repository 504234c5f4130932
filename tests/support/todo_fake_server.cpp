/*
 * Plays both services from one loopback listener, with replies that tests shape through public
 * fields. Bytes gather per socket in m_buffers until parseHttpRequest yields a request or flags it
 * malformed; onReadable then normally sends one reply and closes the connection. answer() logs the
 * request, gives intercept the first say, and only then routes by method and path, with page()
 * cutting lists and tasks into linked pages. Call listen() before url(), which reads the port, and
 * keep the event loop turning, since signals drive all the socket work.
 */
#include "support/todo_fake_server.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace verdanel::test {

namespace {
const QString kDevicePath = QStringLiteral("/common/oauth2/v2.0/devicecode");
const QString kTokenPath = QStringLiteral("/common/oauth2/v2.0/token");
const QString kListsPath = QStringLiteral("/v1.0/me/todo/lists");
}  // namespace

TodoFakeServer::TodoFakeServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    deviceAnswer = QJsonObject{
        {QStringLiteral("device_code"), kDeviceCode},
        {QStringLiteral("user_code"), kUserCode},
        {QStringLiteral("verification_uri"), QStringLiteral("https://login.example.test/device")},
        {QStringLiteral("interval"), 5},
        {QStringLiteral("expires_in"), 900},
    };
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting sockets, so the loop drains the
        // queue. Each socket gets its buffer entry before readyRead is connected, because
        // onReadable ignores sockets without one.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            m_buffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Dropping the entry keeps a dead pointer out of the map. The socket is deleted
                // later because this runs inside its own signal.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

TodoFakeServer::~TodoFakeServer() = default;

// Port 0 lets the system pick a free port, so servers running side by side don't clash.
bool TodoFakeServer::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

QString TodoFakeServer::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }

QString TodoFakeServer::graphRoot() const { return url() + QStringLiteral("/v1.0"); }

ServerResponse TodoFakeServer::tokenError(const QString& error, const std::optional<QString>& description) {
    QJsonObject body{{QStringLiteral("error"), error}};
    if (description) body.insert(QStringLiteral("error_description"), *description);
    return ServerResponse::json(400, body);
}

void TodoFakeServer::addList(const QJsonObject& list, const QList<QJsonObject>& tasks) {
    m_lists.append(List{list, tasks});
}

QList<ServerRequest> TodoFakeServer::requests(const QString& path) const {
    QList<ServerRequest> out;
    for (const ServerRequest& r : m_log)
        if (r.path == path) out.append(r);
    return out;
}

void TodoFakeServer::onReadable(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    // No entry means this connection's one request was already taken, so later bytes are ignored.
    if (it == m_buffers.end()) return;
    *it += socket->readAll();
    bool malformed = false;
    const std::optional<ServerRequest> request = parseHttpRequest(*it, malformed);
    // Neither parsed nor malformed means the request is still incomplete: its bytes stay buffered
    // for the next readyRead.
    if (!request && !malformed) return;
    m_buffers.remove(socket);  // one request per connection
    // This exit comes before answer(), so a held request reaches neither intercept nor
    // tokenAnswers, and its socket is left open.
    if (request && holdTokens && request->method == "POST" && request->path == kTokenPath) {
        m_log.append(*request);
        emit requestArrived();
        return;
    }
    const ServerResponse response = request ? answer(*request) : ServerResponse::json(400, QJsonObject{});
    socket->write(encodeHttpResponse(response));
    socket->flush();
    socket->disconnectFromHost();
    if (request) emit requestArrived();
}

ServerResponse TodoFakeServer::answer(const ServerRequest& request) {
    m_log.append(request);
    if (intercept)
        if (auto custom = intercept(request)) return *custom;
    const QString& path = request.path;
    if (request.method == "POST" && path == kDevicePath)
        return deviceFailure ? *deviceFailure : ServerResponse::json(200, deviceAnswer);
    if (request.method == "POST" && path == kTokenPath) {
        if (!tokenAnswers.isEmpty()) return tokenAnswers.takeFirst();
        return ServerResponse::json(200, QJsonObject{{QStringLiteral("access_token"), kAccessToken},
                                                     {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                                     {QStringLiteral("expires_in"), 3600}});
    }
    if (request.method != "GET" || !path.startsWith(kListsPath))
        return ServerResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")}});
    if (request.header("authorization") != "Bearer " + kAccessToken.toUtf8())
        return ServerResponse::json(401, QJsonObject{{QStringLiteral("error"), QStringLiteral("InvalidAuthenticationToken")}});
    if (path == kListsPath) {
        QList<QJsonObject> lists;
        for (const List& l : m_lists) lists.append(l.object);
        return page(request, lists);
    }
    for (const List& l : m_lists) {
        const QString id = l.object.value(QStringLiteral("id")).toString();
        // The id is percent-encoded as in a URL: "a/b" gives "a%2Fb", so its slash can't pass for
        // a path separator.
        const QString tasksPath =
            kListsPath + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("/tasks");
        if (path == tasksPath) return page(request, l.tasks);
    }
    return ServerResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")}});
}

ServerResponse TodoFakeServer::page(const ServerRequest& request, const QList<QJsonObject>& items) const {
    const int skip = request.queryValue(QStringLiteral("$skip")).value_or(QStringLiteral("0")).toInt();
    QJsonArray value;
    for (qsizetype i = skip; i < items.size() && i < skip + pageSize; ++i) value.append(items[i]);
    QJsonObject body{{QStringLiteral("value"), value}};
    // With pageSize 2 and five items, skips 0 and 2 link on to 2 and 4; at skip 4, 6 < 5 fails, so
    // the last page carries no link.
    if (skip + pageSize < items.size()) {
        const QString origin = nextLinkOrigin.isEmpty() ? url() : nextLinkOrigin;
        body.insert(QStringLiteral("@odata.nextLink"),
                    origin + request.path + QStringLiteral("?$top=%1&$skip=%2").arg(pageSize).arg(skip + pageSize));
    }
    return ServerResponse::json(200, body);
}

}  // namespace verdanel::test
