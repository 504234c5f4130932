/*
 * Receives one browser redirect over HTTP and passes on its query parameters. `onNewConnection`
 * limits how many connections are open and for how long, `onReadyRead` waits for a whole head and
 * checks it, and `answer` sends the page. The first valid request sets `m_done`, after which
 * newcomers are cut. The socket property "answered" marks a connection that the head timer and
 * `close` must leave alone.
 */
#include "services/loopback_callback_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace verdanel {

namespace {

// An answered connection gets this long to take the page before it is cut.
constexpr int kFlushMs = 5000;

}  // namespace

LoopbackCallbackServer::LoopbackCallbackServer(QString path, QByteArray page, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_page(std::move(page)) {
    m_server.setMaxPendingConnections(kMaxConnections);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackCallbackServer::onNewConnection);
}

LoopbackCallbackServer::~LoopbackCallbackServer() {
    close();
}

bool LoopbackCallbackServer::listen() {
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void LoopbackCallbackServer::close() {
    m_server.close();
    // Connections still parented here were not answered: drop them.
    const auto sockets = m_server.findChildren<QTcpSocket*>();
    for (QTcpSocket* s : sockets) {
        if (s->property("answered").toBool()) continue;
        s->abort();
        s->deleteLater();
    }
}

void LoopbackCallbackServer::onNewConnection() {
    // One signal can stand for several queued connections, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Connections cut but not yet deleted do not count.
        const auto children = m_server.findChildren<QTcpSocket*>();
        // The new socket is already among the children and counts itself: the 16th passes, a 17th
        // gives 17 > 16 and is cut.
        const auto open = std::count_if(children.begin(), children.end(), [](const QTcpSocket* s) {
            return s->state() != QAbstractSocket::UnconnectedState;
        });
        if (m_done || open > kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A connection that has not sent a whole request head by then is cut.
        QTimer::singleShot(kHeadDeadlineMs, socket, [socket] {
            if (socket->property("answered").toBool()) return;
            socket->abort();
            socket->deleteLater();
        });
        // Bytes that came before `readyRead` was connected may raise no further signal, so they
        // are handled here.
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void LoopbackCallbackServer::onReadyRead(QTcpSocket* socket) {
    if (socket->property("answered").toBool()) return;
    // `peek` leaves the bytes in place, so a head arriving in pieces is seen from its start each
    // time. The extra byte tells a full buffer from an overlong one.
    const QByteArray head = socket->peek(kMaxHeadBytes + 1);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > kMaxHeadBytes) socket->abort();
        return;
    }
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    if (m_done || parts.size() != 3 || parts[0] != "GET" || !parts[2].startsWith("HTTP/1.")) {
        socket->abort();
        return;
    }
    const QUrl target(QString::fromLatin1(parts[1]), QUrl::StrictMode);
    if (!target.isValid() || target.path() != m_path || !target.isRelative() || !parts[1].startsWith('/')) {
        socket->abort();
        return;
    }
    QMap<QString, QString> params;
    // The first of repeated parameters wins: `code=1&code=2` gives 1.
    for (const auto& [key, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded))
        if (!params.contains(key)) params.insert(key, value);
    m_done = true;
    answer(socket);
    // Emitted last, with `m_done` set and the socket detached, so a slot may call `close` without
    // cutting off the page.
    emit received(params);
}

void LoopbackCallbackServer::answer(QTcpSocket* socket) {
    socket->setProperty("answered", true);
    QByteArray response = "HTTP/1.1 200 OK\r\n"
                          "Content-Type: text/html; charset=utf-8\r\n"
                          "Cache-Control: no-store\r\n"
                          "Connection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page;
    socket->write(response);
    // The answered connection outlives the listener just long enough to deliver the page.
    socket->setParent(nullptr);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // Pending bytes are sent before the socket closes, so it usually stays connected for a while;
    // the test below covers one that is already down.
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // The socket is the timer's context, so deleting it earlier also cancels the timer.
    QTimer::singleShot(kFlushMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

}  // namespace verdanel
