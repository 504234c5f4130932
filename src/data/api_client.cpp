/*
 * Sends the app's HTTP requests and turns their answers into JSON, raw bytes or an ApiException.
 * The verbs and account calls lead to send, which builds the request with request, starts it on
 * the shared network manager and waits on a ReplyWatch for time limits and body size. Failures
 * found on this side carry status 0 and a short code, while HTTP error answers go on to the answer
 * helpers with their status and body. close ends what is running and makes later sends fail; event
 * streams are built here but do not use this manager.
 */
#include "data/api_client.h"

#include "data/event_stream.h"
#include "data/wire/answers.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QCoro/QCoroSignal>
#include <algorithm>
#include <memory>

namespace verdanel {

namespace {

QByteArray toJsonBytes(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: wrapped in an array and unwrapped again.
    QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Drops the two brackets: true is written as [true], 6 bytes, and the 4 in the middle are
    // kept.
    return wrapped.mid(1, wrapped.size() - 2);
}

// Watches one reply: a limit on the head, a limit on silence within the body, an overall deadline,
// a cap on the body's size, and one `done` at the end. The reply may disappear (its manager closed)
// at any time.
class ReplyWatch : public QObject {
    Q_OBJECT
public:
    // The two timers differ in how they run: m_timer starts again with the head and with arriving
    // data, so it measures silence, while m_deadline starts once and bounds the whole transfer
    // even if data keeps trickling in.
    ReplyWatch(QNetworkReply* reply, int limitMs, int deadlineMs, qint64 maxBytes)
        : m_reply(reply), m_maxBytes(maxBytes) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(limitMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { stop(m_timedOut); });
        m_deadline.setSingleShot(true);
        m_deadline.setInterval(deadlineMs);
        connect(&m_deadline, &QTimer::timeout, this, [this] { stop(m_overdue); });
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onHead);
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            take();
            // take() may have ended the watch at the size cap, and the timer must not be started
            // again after that.
            if (!m_done) m_timer.start();
        });
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::finish);
        // By the time this signal arrives the guarded pointer is already null, so finish() records
        // the reply as lost instead of reading from it.
        connect(reply, &QObject::destroyed, this, [this] { finish(); });
        m_timer.start();
        m_deadline.start();
    }
    ~ReplyWatch() override {
        // Still set only if the watch is dropped before the transfer ended, since finish() clears
        // it. Disconnecting first keeps the signals that abort() emits from reaching an object
        // being destroyed.
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    bool isDone() const { return m_done; }

    // The status and body of a usable answer, or the ApiException of a failed transfer.
    std::pair<int, QByteArray> result() const {
        // The client's own reasons are tested first because they abort the reply, which leaves a
        // cancellation error that would otherwise be reported as a missing connection.
        if (m_tooLarge) throw ApiException(0, QStringLiteral("too_large"), apitext::answerTooLarge);
        if (m_overdue) throw ApiException(0, QStringLiteral("timeout"), apitext::tooSlow);
        if (m_timedOut) throw ApiException(0, QStringLiteral("network"), apitext::noResponse);
        if (m_lost) throw ApiException(0, QStringLiteral("network"), apitext::noConnection);
        // The HTTP status comes first: a 4xx/5xx answer is the server speaking, whatever Qt's code.
        if (m_error == QNetworkReply::InsecureRedirectError || m_error == QNetworkReply::TooManyRedirectsError)
            throw ApiException(0, QStringLiteral("network"), apitext::noConnection);
        // Qt also reports an error for statuses such as 404. Returning here keeps the server's
        // body, from which the caller builds the failure.
        if (m_status > 0 && (m_status < 200 || m_status > 299)) return {m_status, m_body};
        // A 2xx status is not enough: if the connection broke halfway through the body, the
        // partial content must not pass as a complete answer.
        if (m_error != QNetworkReply::NoError || m_status <= 0) throw networkFailure(m_error);
        return {m_status, m_body};
    }

signals:
    void done();

private:
    void onHead() {
        if (m_done || !m_reply) return;
        // The head has arrived, so the first piece of the body gets a full interval of its own.
        m_timer.start();
        // A body announced above the cap is refused before any of it is read; an announced size
        // within it is reserved at once, so the body grows in place.
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // A missing or unreadable length leaves known false; such a body is checked against the
        // cap in take() as it arrives.
        if (known && length > m_maxBytes) {
            stop(m_tooLarge);
            return;
        }
        if (known && length > m_body.size()) m_body.reserve(length);
    }

    // Moves what arrived into the body, straight from the reply's buffer; false past the cap.
    bool take() {
        // Having nothing to read is not a failure: the result is false only when the watch has
        // already finished.
        if (m_done || !m_reply || !m_reply->isOpen()) return !m_done;
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0) return true;
        // Checked before the body grows, so it cannot exceed the cap even briefly: with a cap of
        // 10, 8 bytes held and 3 waiting, the transfer stops at 8.
        if (m_body.size() + available > m_maxBytes) {
            stop(m_tooLarge);
            return false;
        }
        const qsizetype at = m_body.size();
        m_body.resize(at + available);
        const qint64 read = m_reply->read(m_body.data() + at, available);
        // read() may deliver less than announced, or -1 on an error; the body shrinks back to what
        // really came.
        m_body.resize(at + std::max<qint64>(read, 0));
        return true;
    }

    // Ends the transfer for one of the client's own reasons (the flag says which).
    void stop(bool& reason) {
        if (m_done) return;
        // Set before abort(), which can emit finished() before it returns; finish() consults the
        // flags to decide whether to read the remaining bytes.
        reason = true;
        if (m_reply) m_reply->abort();
        finish();
    }

    void finish() {
        if (m_done) return;
        // Collects bytes that arrived along with the end of the transfer. Crossing the cap at this
        // point runs stop() and finish() from inside take(), so this outer call must leave without
        // a second signal.
        if (m_reply && !m_tooLarge && !m_overdue && !m_timedOut && !take()) return;  // take() finished it
        m_done = true;
        m_timer.stop();
        m_deadline.stop();
        if (m_reply) {
            // Status and error are copied now because result() runs after the reply has been given
            // up. Deletion is deferred, as this code may be running inside one of the reply's own
            // signals.
            m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            m_error = m_reply->error();
            m_reply->disconnect(this);
            m_reply->deleteLater();
            m_reply = nullptr;
        } else if (!m_timedOut && !m_overdue && !m_tooLarge) {
            // The reply vanished without a reason of the client's own, for instance because its
            // manager was destroyed.
            m_lost = true;
        }
        // Comes after the result fields are filled, because a waiter may resume inside the signal
        // and call result() at once.
        emit done();
    }

    // A guarded pointer: it turns null by itself when the manager deletes the reply.
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QTimer m_deadline;
    qint64 m_maxBytes;
    QByteArray m_body;
    int m_status = 0;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    bool m_done = false;
    // stop() sets one of the next three to say why it aborted; m_lost is set by finish() alone.
    bool m_timedOut = false;
    bool m_overdue = false;
    bool m_tooLarge = false;
    bool m_lost = false;
};

}  // namespace

// Both cases share the code "network" and differ just in the text shown, so callers that look at
// the code treat them alike.
ApiException networkFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::SslHandshakeFailedError)
        return ApiException(0, QStringLiteral("network"), apitext::noSecureConnection);
    return ApiException(0, QStringLiteral("network"), apitext::noConnection);
}

ApiClient::ApiClient(QString server, QString token, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_token(std::move(token)),
      m_nam(new QNetworkAccessManager(this)) {
    // A redirect to another scheme, host or port ends in an error instead of being followed, so it
    // cannot carry the bearer header to a different origin.
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() = default;

// Validates everything before any traffic and throws an ApiException with status 0 on the first
// problem. The base address may contain a path, but no query, fragment or user information.
QNetworkRequest ApiClient::request(const QString& path, const ApiQuery& query) const {
    const QUrl base(m_server, QUrl::StrictMode);
    const QString scheme = base.scheme();
    if (!base.isValid() || base.host().isEmpty() || !base.query().isEmpty() || !base.fragment().isEmpty() ||
        !base.userInfo().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ApiException(0, QStringLiteral("bad_url"), apitext::badAddress);
    // Plain http is accepted for local hosts alone; other hosts need https.
    if (scheme == QLatin1String("http") && !isLocalHttpHost(base.host()))
        throw ApiException(0, QStringLiteral("insecure_url"), apitext::insecureAddress);
    if (!isSafeApiPath(path)) throw ApiException(0, QStringLiteral("bad_path"), apitext::badPath);

    // Trailing slashes are removed so that the join has exactly one: a base path of /casa/ and the
    // path /sync give /casa/api/v1/sync.
    QByteArray encoded = base.toEncoded();
    while (encoded.endsWith('/')) encoded.chop(1);
    encoded += "/api/v1" + path.toLatin1();
    if (!query.isEmpty()) encoded += '?' + encodeQuery(query);
    // Parsed again as a whole in strict mode, since the address was put together as text.
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid()) throw ApiException(0, QStringLiteral("bad_path"), apitext::badPath);

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setRawHeader("accept", "application/json");
    req.setRawHeader("content-type", "application/json");
    // With an empty token the header is left out altogether instead of being sent without a value.
    if (!m_token.isEmpty()) req.setRawHeader("authorization", "Bearer " + m_token.toUtf8());
    return req;
}

// The arguments are taken by value because the coroutine outlives the caller's statement, and
// references could dangle across the wait.
QCoro::Task<ApiClient::Raw> ApiClient::send(QByteArray method, QString path, ApiQuery query,
                                            QByteArray body, QByteArray contentType, QByteArray accept,
                                            int limitMs, int deadlineMs) {
    QNetworkRequest req = request(path, query);
    // Applied after request(), so these replace its JSON defaults; an empty value keeps the
    // default.
    if (!contentType.isEmpty()) req.setRawHeader("content-type", contentType);
    if (!accept.isEmpty()) req.setRawHeader("accept", accept);
    if (m_closed || !m_nam) throw ApiException(0, QStringLiteral("network"), apitext::noConnection);

    QNetworkReply* reply = m_nam->sendCustomRequest(req, method, body);
    // A negative deadline selects the general request deadline; transfers pass their own.
    auto watch = std::make_unique<ReplyWatch>(reply, limitMs, deadlineMs < 0 ? m_limits.requestDeadlineMs : deadlineMs,
                                              m_limits.maxAnswerBytes);
    // From here on only locals are touched: the client may be closed or gone when the answer comes.
    if (!watch->isDone()) co_await qCoro(watch.get(), &ReplyWatch::done);
    std::pair<int, QByteArray> answer = watch->result();
    watch.reset();  // the body has one owner from here on
    co_return Raw{answer.first, std::move(answer.second)};
}

QCoro::Task<QJsonValue> ApiClient::sendJson(QByteArray method, QString path, ApiQuery query,
                                            QByteArray body, int limitMs) {
    const Raw raw = co_await send(std::move(method), std::move(path), std::move(query), std::move(body),
                                  {}, {}, limitMs);
    co_return readAnswer(raw.status, raw.body);
}

QCoro::Task<QJsonObject> ApiClient::sendForObject(QByteArray method, QString path, ApiQuery query,
                                                  QJsonObject body) {
    // Computed in a statement of its own because method is moved away in the next one. A GET goes
    // out without a body even if one was passed.
    const QByteArray bytes = method == "GET" ? QByteArray() : toJsonBytes(body);
    co_return requireObject(co_await sendJson(std::move(method), std::move(path), std::move(query), bytes,
                                              m_limits.requestMs));
}

QCoro::Task<QJsonValue> ApiClient::get(QString path, ApiQuery query) {
    return sendJson("GET", std::move(path), std::move(query), {}, m_limits.requestMs);
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, QJsonValue body) {
    // An undefined value means no body was given and becomes an empty object; an explicit null is
    // sent as null.
    const QByteArray bytes = body.isUndefined() ? QByteArray("{}") : toJsonBytes(body);
    return sendJson("POST", std::move(path), {}, bytes, m_limits.requestMs);
}

QCoro::Task<QJsonValue> ApiClient::patch(QString path, QJsonValue body) {
    return sendJson("PATCH", std::move(path), {}, toJsonBytes(body), m_limits.requestMs);
}

QCoro::Task<QJsonValue> ApiClient::put(QString path, QJsonValue body) {
    return sendJson("PUT", std::move(path), {}, toJsonBytes(body), m_limits.requestMs);
}

QCoro::Task<QJsonValue> ApiClient::del(QString path) {
    return sendJson("DELETE", std::move(path), {}, {}, m_limits.requestMs);
}

// Uses the transfer limits, which are separate from those of ordinary requests, and the caller's
// content type in place of JSON. The answer is still read as JSON.
QCoro::Task<QJsonValue> ApiClient::upload(QString path, QByteArray bytes, QString contentType,
                                          QString method, ApiQuery query) {
    const Raw raw = co_await send(method.toLatin1(), std::move(path), std::move(query), std::move(bytes),
                                  contentType.toUtf8(), {}, m_limits.transferMs, m_limits.transferDeadlineMs);
    co_return readAnswer(raw.status, raw.body);
}

QCoro::Task<QByteArray> ApiClient::download(QString path, ApiQuery query) {
    const Raw raw = co_await send("GET", std::move(path), std::move(query), {}, {}, "*/*", m_limits.transferMs,
                                  m_limits.transferDeadlineMs);
    // Just an error answer is decoded, to build the exception; a successful body is returned byte
    // for byte.
    if (raw.status < 200 || raw.status > 299) raiseForStatus(raw.status, decodeAnswer(raw.body));
    co_return raw.body;
}

QCoro::Task<ServerInfo> ApiClient::serverInfo() {
    const QString server = m_server;  // read before the wait: the client may be gone after it
    const QJsonValue v = co_await get(QStringLiteral("/server/info"));
    // Some other server may also answer with valid JSON, so the app field has to match. A missing
    // field reads as undefined and fails the comparison too.
    if (!v.isObject() || v.toObject().value(QLatin1String("app")) != QJsonValue(QStringLiteral("verdanel")))
        throw ApiException(0, QStringLiteral("not_tolva"), apitext::notVerdanel);
    co_return ServerInfo::fromJson(server, v.toObject());
}

// Returns the body undecoded, so parsing the changes is left to the caller; errors are raised as
// in download.
QCoro::Task<QByteArray> ApiClient::pull(qint64 revision) {
    ApiQuery query{{QStringLiteral("since"), QString::number(revision)}};
    QString path = QStringLiteral("/sync");
    const Raw raw = co_await send("GET", std::move(path), std::move(query), {}, {}, {}, m_limits.requestMs);
    if (raw.status < 200 || raw.status > 299) raiseForStatus(raw.status, decodeAnswer(raw.body));
    co_return raw.body;
}

QCoro::Task<QJsonObject> ApiClient::push(QJsonArray mutations) {
    return sendForObject("POST", QStringLiteral("/sync/push"), {},
                         QJsonObject{{QStringLiteral("mutations"), mutations}});
}

namespace {
// JSON objects keep their keys sorted, so "after the own keys" only means the device fields never
// replace one of them.
void addDevice(QJsonObject& body, const QJsonObject& device) {
    for (auto it = device.begin(); it != device.end(); ++it)
        if (!body.contains(it.key())) body.insert(it.key(), it.value());
}
}  // namespace

QCoro::Task<QJsonObject> ApiClient::login(QString email, QString password, QJsonObject device) {
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    addDevice(body, device);
    return sendForObject("POST", QStringLiteral("/auth/login"), {}, body);
}

QCoro::Task<QJsonObject> ApiClient::registerAccount(QString displayName, QString email,
                                                    std::optional<QString> inviteToken, QString password,
                                                    QJsonObject device) {
    QJsonObject body{{QStringLiteral("email"), email},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("display_name"), displayName}};
    // Without an invitation the key is left out, not sent as null.
    if (inviteToken) body.insert(QStringLiteral("invite_token"), *inviteToken);
    addDevice(body, device);
    return sendForObject("POST", QStringLiteral("/auth/register"), {}, body);
}

QCoro::Task<QJsonObject> ApiClient::exchange(QString code, QString codeVerifier, QJsonObject device) {
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("code_verifier"), codeVerifier}};
    addDevice(body, device);
    return sendForObject("POST", QStringLiteral("/auth/exchange"), {}, body);
}

// Follows the same rule as request(): an empty token gives no header.
QMap<QString, QString> ApiClient::authHeaders() const {
    if (m_token.isEmpty()) return {};
    return {{QStringLiteral("authorization"), QStringLiteral("Bearer ") + m_token}};
}

// Problems with the address are handed to the stream instead of being thrown, so the caller
// receives a stream in both cases and learns of the failure from it. The stream is not given
// m_nam, so the loop in close() does not reach its connection.
EventStream* ApiClient::events(QObject* parent) const {
    EventLimits limits{m_limits.eventsConnectMs, m_limits.eventsIdleMs};
    try {
        QNetworkRequest req = request(QStringLiteral("/events"), {});
        req.setRawHeader("accept", "text/event-stream");
        req.setRawHeader("cache-control", "no-cache");
        // Takes back the JSON content type set by request(), as this GET has no body.
        req.setRawHeader("content-type", QByteArray());
        return new EventStream(req, limits, std::nullopt, parent);
    } catch (const ApiException& e) {
        return new EventStream(QNetworkRequest(), limits, e, parent);
    }
}

void ApiClient::close() {
    // Set before the aborts, because these can resume waiting coroutines at once, and a new send
    // from one of them must already be refused.
    m_closed = true;
    if (!m_nam) return;
    // Running replies are children of the manager. Aborting them lets their watches finish, so the
    // waits end instead of hanging.
    const auto replies = m_nam->findChildren<QNetworkReply*>();
    for (QNetworkReply* r : replies) r->abort();
    m_nam->deleteLater();
    // Makes a second call return early and lets send() see that there is no manager.
    m_nam = nullptr;
}

}  // namespace verdanel

#include "api_client.moc"
