#pragma once

#include "data/wire/addresses.h"
#include "data/wire/api_exception.h"
#include "records/account.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkRequest;

namespace verdanel {

class EventStream;

// The largest answer body the client takes (a full pull of 200,000 tasks is about a third of it);
// a larger one fails with "too_large" before it fills the memory.
inline constexpr qint64 kMaxAnswerBytes = 512LL * 1024 * 1024;

// Time limits and the size cap of the client. Tests shorten them; the defaults are the product's.
struct ApiLimits {
    int requestMs = 20000;        // head of an ordinary request; also the longest silence within its body
    int transferMs = 300000;      // the same for upload and download
    int eventsConnectMs = 20000;  // head of the event stream
    int eventsIdleMs = 70000;     // longest time without a line on the event stream
    // The longest an ordinary request may take in all, body included: a server that keeps sending a
    // byte now and then never trips the silence limit. Long enough for a full pull of a large
    // account on a slow line.
    int requestDeadlineMs = 300000;
    int transferDeadlineMs = 3600000;  // the same for upload and download
    qint64 maxAnswerBytes = kMaxAnswerBytes;
};

// The ApiException for a transport failure reported by Qt (socket, TLS, aborted request).
ApiException networkFailure(QNetworkReply::NetworkError error);

// The only code that talks HTTP to the server: JSON requests under <server>/api/v1 with an optional
// bearer token, time limits, and every failure mapped onto ApiException. Any number of requests may be
// in flight; they share one QNetworkAccessManager. Never logs headers, tokens or bodies.
class ApiClient : public QObject {
    Q_OBJECT
public:
    // `server` as normalizeServerUrl returns it; an empty token means "no authorization".
    explicit ApiClient(QString server, QString token = {}, QObject* parent = nullptr);
    ~ApiClient() override;

    const QString& server() const { return m_server; }
    const QString& token() const { return m_token; }
    void setLimits(const ApiLimits& limits) { m_limits = limits; }
    const ApiLimits& limits() const { return m_limits; }

    // Generic calls. The result is the decoded JSON answer; Null for an empty or non-JSON 2xx body.
    QCoro::Task<QJsonValue> get(QString path, ApiQuery query = {});
    // Without a body (Undefined) "{}" is sent.
    QCoro::Task<QJsonValue> post(QString path, QJsonValue body = QJsonValue(QJsonValue::Undefined));
    QCoro::Task<QJsonValue> patch(QString path, QJsonValue body);
    QCoro::Task<QJsonValue> put(QString path, QJsonValue body);
    QCoro::Task<QJsonValue> del(QString path);
    QCoro::Task<QJsonValue> upload(QString path, QByteArray bytes, QString contentType,
                                   QString method = QStringLiteral("POST"), ApiQuery query = {});
    // The raw body of a 2xx answer.
    QCoro::Task<QByteArray> download(QString path, ApiQuery query = {});

    // GET /server/info; fails with `not_tolva` unless the answer is an object whose "app" is "verdanel".
    QCoro::Task<ServerInfo> serverInfo();
    // GET /sync?since=<revision>: the pull answer as the bytes of its body, for the store to read
    // straight from them (a full answer can be tens of megabytes).
    QCoro::Task<QByteArray> pull(qint64 revision);
    // POST /sync/push {"mutations": [...]}: the answer holding "results".
    QCoro::Task<QJsonObject> push(QJsonArray mutations);
    // Sign-in calls; `device` ("device_name", "platform") is copied into the body after the own keys.
    QCoro::Task<QJsonObject> login(QString email, QString password, QJsonObject device);
    QCoro::Task<QJsonObject> registerAccount(QString displayName, QString email,
                                             std::optional<QString> inviteToken, QString password,
                                             QJsonObject device);
    QCoro::Task<QJsonObject> exchange(QString code, QString codeVerifier, QJsonObject device);

    // {"authorization": "Bearer <token>"}, empty without a token.
    QMap<QString, QString> authHeaders() const;
    // `server` + path, for server-relative avatar and attachment addresses.
    QString absolute(const QString& path) const { return m_server + path; }

    // The server-sent event stream (GET /events), not yet connected: call start() on it. It has its
    // own HTTP connection. The caller owns it (through `parent` or by deleting it).
    EventStream* events(QObject* parent = nullptr) const;

    // Aborts requests in flight (they fail with "No hay conexión con el servidor.") and releases the
    // HTTP client; later calls fail the same way.
    void close();

private:
    struct Raw {
        int status = 0;
        QByteArray body;
    };
    // `limitMs` bounds the head and every silence within the body; `deadlineMs` the whole request
    // (-1: the ordinary request deadline).
    QCoro::Task<Raw> send(QByteArray method, QString path, ApiQuery query, QByteArray body,
                          QByteArray contentType, QByteArray accept, int limitMs, int deadlineMs = -1);
    QCoro::Task<QJsonValue> sendJson(QByteArray method, QString path, ApiQuery query,
                                     QByteArray body, int limitMs);
    QCoro::Task<QJsonObject> sendForObject(QByteArray method, QString path, ApiQuery query,
                                           QJsonObject body);
    // The request for `path`, or the ApiException that refuses it (bad path, address not allowed).
    QNetworkRequest request(const QString& path, const ApiQuery& query) const;

    QString m_server;
    QString m_token;
    ApiLimits m_limits;
    QPointer<QNetworkAccessManager> m_nam;
    bool m_closed = false;
};

}  // namespace verdanel
