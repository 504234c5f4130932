#pragma once

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace verdanel {

// A one-shot HTTP listener on 127.0.0.1 for a browser's redirect. It answers only a GET of exactly
// `path` (any query), with `page` as text/html, and then emits `received` with the query's
// parameters, once. Other requests get no answer and are dropped; a request head is bounded to
// kMaxHeadBytes and kHeadDeadlineMs, and the open connections to kMaxConnections, so that idle local
// connections cannot keep the browser's callback out.
class LoopbackCallbackServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxHeadBytes = 16 * 1024;
    static constexpr int kMaxConnections = 16;
    static constexpr int kHeadDeadlineMs = 5000;

    LoopbackCallbackServer(QString path, QByteArray page, QObject* parent = nullptr);
    ~LoopbackCallbackServer() override;

    // Listens on a port chosen by the system; false (with errorString) when that fails.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    // Stops listening and drops every open connection; the answer already given is still sent.
    void close();

signals:
    void received(const QMap<QString, QString>& parameters);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    QString m_path;
    QByteArray m_page;
    QTcpServer m_server;
    bool m_done = false;
};

}  // namespace verdanel
