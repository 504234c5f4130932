// The browser sign-in's loopback listener, spoken to over raw sockets as any local program could.
#include "services/loopback_callback_server.h"

#include "support/wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

using namespace verdanel;
using verdanel::test::flushEvents;
using verdanel::test::waitUntil;

namespace {

using Params = QMap<QString, QString>;

bool connectTo(QTcpSocket& socket, quint16 port) {
    socket.connectToHost(QHostAddress::LocalHost, port);
    return waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
}

// Sends `bytes` on a fresh connection and returns everything read until the listener closed it.
// (A connection the listener drops at once may never look connected: the bytes wait in the socket.)
QByteArray exchange(quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(bytes);
    QByteArray got;
    const bool closed = waitUntil([&] {
        got += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    got += socket.readAll();
    return closed ? got : got + "(still open)";
}

const QByteArray kCallback = "GET /callback?code=abc&state=s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

}  // namespace

TEST(LoopbackCallbackServer, RefusesAnythingButOneCallbackWithinItsBoundsAndNothingAfterIt) {
    LoopbackCallbackServer server(QStringLiteral("/callback"), "<p>ok</p>");
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    QSignalSpy received(&server, &LoopbackCallbackServer::received);

    const QByteArray padding(LoopbackCallbackServer::kMaxHeadBytes, 'a');
    struct Case {
        const char* name;
        QByteArray request;
        int idleConnections = 0;  // opened (and kept open) before the request
    };
    const Case cases[] = {
        {"other method", "POST /callback?code=abc HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"head request", "HEAD /callback?code=abc HTTP/1.1\r\n\r\n"},
        {"other path", "GET /favicon.ico?code=abc HTTP/1.1\r\n\r\n"},
        {"longer path", "GET /callback/x?code=abc HTTP/1.1\r\n\r\n"},
        {"absolute target", "GET http://127.0.0.1/callback?code=abc HTTP/1.1\r\n\r\n"},
        {"no version", "GET /callback?code=abc\r\n\r\n"},
        {"not http", "GET /callback?code=abc SMTP/1.0\r\n\r\n"},
        {"oversized head", "GET /callback?code=abc HTTP/1.1\r\nX-Pad: " + padding + "\r\n\r\n"},
        {"endless head", padding + padding},
        // Last: the idle connections take a moment to be let go once closed.
        {"too many connections", kCallback, LoopbackCallbackServer::kMaxConnections},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < c.idleConnections; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            ASSERT_TRUE(connectTo(*idle.back(), server.port()));
        }
        EXPECT_EQ(exchange(server.port(), c.request), QByteArray()) << "dropped without an answer";
        flushEvents();
        EXPECT_EQ(received.count(), 0);
        for (const auto& s : idle) EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState) << "within the bound";
    }

    // The listener still serves the callback (once the idle connections above are gone).
    QByteArray answer;
    waitUntil([&] {
        answer = exchange(server.port(), kCallback);
        return !answer.isEmpty();
    });
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("\r\n\r\n<p>ok</p>"));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).value<Params>(), (Params{{"code", "abc"}, {"state", "s"}}));

    // Nothing is taken after it, not even another callback.
    EXPECT_EQ(exchange(server.port(), "GET /callback?code=other HTTP/1.1\r\n\r\n"), QByteArray());
    flushEvents();
    EXPECT_EQ(received.count(), 1);
}

TEST(LoopbackCallbackServer, ConnectionsWithoutAWholeHeadWithinFiveSecondsAreCut) {
    LoopbackCallbackServer server(QStringLiteral("/callback"), "<p>ok</p>");
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    QSignalSpy received(&server, &LoopbackCallbackServer::received);

    // Every connection the listener takes, held by local programs that send nothing or half a head.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < LoopbackCallbackServer::kMaxConnections; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(connectTo(*idle.back(), server.port()));
        if (i % 2) idle.back()->write("GET /callback?code=x HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    QElapsedTimer elapsed;
    elapsed.start();

    // The browser's callback gets through once they are cut, well before the sign-in's own limit.
    QByteArray answer;
    ASSERT_TRUE(waitUntil(
        [&] {
            answer = exchange(server.port(), kCallback);
            return !answer.isEmpty();
        },
        LoopbackCallbackServer::kHeadDeadlineMs + 4000));
    EXPECT_GE(elapsed.elapsed(), LoopbackCallbackServer::kHeadDeadlineMs - 500) << "not cut before their time";
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.toStdString();
    ASSERT_EQ(received.count(), 1);
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(idle.begin(), idle.end(),
                           [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; });
    })) << "every idle connection was closed by the listener";
}
