#pragma once

#include "support/test_server.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace verdanel::test {

// The identity platform's device-code sign-in and the tasks service's To Do lists, over real
// loopback HTTP on one port: both hosts are url(), the tasks root is graphRoot().
//  POST /common/oauth2/v2.0/devicecode  -> deviceAnswer (200) or deviceFailure
//  POST /common/oauth2/v2.0/token       -> tokenAnswers in order, then the access token
//  GET  /v1.0/me/todo/lists[/<id>/tasks] -> pages of pageSize objects with "@odata.nextLink"
// Tasks-service requests without "Bearer <kAccessToken>" get 401.
class TodoFakeServer : public QObject {
    Q_OBJECT
public:
    static inline const QString kAccessToken = QStringLiteral("token-de-todo");
    static inline const QString kDeviceCode = QStringLiteral("codigo-de-dispositivo");
    static inline const QString kUserCode = QStringLiteral("ABCD-EFGH");

    explicit TodoFakeServer(QObject* parent = nullptr);
    ~TodoFakeServer() override;

    bool listen();
    QString url() const;        // "http://127.0.0.1:<port>"
    QString graphRoot() const;  // url() + "/v1.0"

    // --- identity
    QJsonObject deviceAnswer;                     // the device-code answer's body
    std::optional<ServerResponse> deviceFailure;  // answered instead, when set
    QList<ServerResponse> tokenAnswers;           // answered first, one per token request
    bool holdTokens = false;                      // token requests are logged and never answered
    // A token-endpoint error answer (status 400) {"error", ["error_description"]}.
    static ServerResponse tokenError(const QString& error, const std::optional<QString>& description = {});

    // --- lists and tasks
    // Adds a list object (its "id" is required) with its task objects.
    void addList(const QJsonObject& list, const QList<QJsonObject>& tasks = {});
    int pageSize = 100;
    // The scheme and authority written into next-page links; empty: url().
    QString nextLinkOrigin;
    // Answers a request instead of the fake when it returns a response.
    std::function<std::optional<ServerResponse>(const ServerRequest&)> intercept;

    // --- request log
    const QList<ServerRequest>& requests() const { return m_log; }
    QList<ServerRequest> requests(const QString& path) const;  // by path without the query

signals:
    void requestArrived();

private:
    struct List {
        QJsonObject object;
        QList<QJsonObject> tasks;
    };
    void onReadable(QTcpSocket* socket);
    ServerResponse answer(const ServerRequest& request);
    ServerResponse page(const ServerRequest& request, const QList<QJsonObject>& items) const;

    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<List> m_lists;
    QList<ServerRequest> m_log;
};

}  // namespace verdanel::test
