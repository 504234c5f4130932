#include "data/api_client.h"

#include "data/event_stream.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QCoro/QCoroSignal>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace verdanel {

QByteArray encodeQuery(const ApiQuery& query) {
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty()) out += '&';
        // Everything but the unreserved characters is escaped: '+', '&', '=' and blanks included.
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

namespace {

bool isPathChar(QChar c) {
    if (c.unicode() > 0x7e) return false;
    const char a = char(c.unicode());
    if ((a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')) return true;
    return QByteArrayView("-._~!$&'()*+,;=:@%").contains(a);
}

// A path of the form "/seg/seg": no empty segment, no "." or ".." (also when percent-encoded),
// only characters that may stand in a path, and well-formed percent escapes.
bool isSafePath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/'))) return false;
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const QString& s : segments) {
        if (s.isEmpty()) return false;
        for (int i = 0; i < s.size(); ++i) {
            if (!isPathChar(s[i])) return false;
            if (s[i] == QLatin1Char('%')) {
                if (i + 2 >= s.size() || !isxdigit(s[i + 1].toLatin1()) || !isxdigit(s[i + 2].toLatin1()))
                    return false;
            }
        }
        const QByteArray decoded = QByteArray::fromPercentEncoding(s.toLatin1());
        if (decoded == "." || decoded == "..") return false;
    }
    return true;
}

// Decodes an answer: UTF-8 with replacement, empty or malformed JSON reading as Null. Any JSON value
// is accepted at the top level, not only objects and arrays.
QJsonValue decodeBody(const QByteArray& body) {
    const QString text = QString::fromUtf8(body);
    if (text.trimmed().isEmpty()) return QJsonValue(QJsonValue::Null);
    QJsonParseError err;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return QJsonValue(QJsonValue::Null);
    return doc.array().at(0);
}

[[noreturn]] void raiseForStatus(int status, const QJsonValue& decoded) {
    if (decoded.isObject()) {
        const QJsonObject o = decoded.toObject();
        const QJsonValue message = o.value(QLatin1String("message"));
        if (message.isString()) {
            const QJsonValue error = o.value(QLatin1String("error"));
            throw ApiException(status, error.isString() ? error.toString() : QStringLiteral("error"),
                               message.toString());
        }
    }
    throw ApiException(status, QStringLiteral("http_%1").arg(status),
                       status == 404 ? apitext::notVerdanel : serverErrorText(status));
}

QByteArray toJsonBytes(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: wrapped in an array and unwrapped again.
    QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonObject requireObject(const QJsonValue& v) {
    if (!v.isObject()) throw std::runtime_error("the server's answer is not a JSON object");
    return v.toObject();
}

// Watches one reply: a limit on the head, a limit on silence within the body, and one `done` at the
// end. The reply may disappear (its manager closed) at any time.
class ReplyWatch : public QObject {
    Q_OBJECT
public:
    ReplyWatch(QNetworkReply* reply, int limitMs) : m_reply(reply) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(limitMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            if (m_reply) m_reply->abort();
            finish();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_timer.start(); });
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            if (m_reply) m_body += m_reply->readAll();
            m_timer.start();
        });
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::finish);
        connect(reply, &QObject::destroyed, this, [this] { finish(); });
        m_timer.start();
    }
    ~ReplyWatch() override {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    bool isDone() const { return m_done; }

    // The status and body of a usable answer, or the ApiException of a failed transfer.
    std::pair<int, QByteArray> result() const {
        if (m_timedOut) throw ApiException(0, QStringLiteral("network"), apitext::noResponse);
        if (m_lost) throw ApiException(0, QStringLiteral("network"), apitext::noConnection);
        // The HTTP status comes first: a 4xx/5xx answer is the server speaking, whatever Qt's code.
        if (m_error == QNetworkReply::InsecureRedirectError || m_error == QNetworkReply::TooManyRedirectsError)
            throw ApiException(0, QStringLiteral("network"), apitext::noConnection);
        if (m_status > 0 && (m_status < 200 || m_status > 299)) return {m_status, m_body};
        if (m_error != QNetworkReply::NoError || m_status <= 0) throw networkFailure(m_error);
        return {m_status, m_body};
    }

signals:
    void done();

private:
    void finish() {
        if (m_done) return;
        m_done = true;
        m_timer.stop();
        if (m_reply) {
            if (m_reply->isOpen()) m_body += m_reply->readAll();
            m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            m_error = m_reply->error();
            m_reply->disconnect(this);
            m_reply->deleteLater();
            m_reply = nullptr;
        } else if (!m_timedOut) {
            m_lost = true;
        }
        emit done();
    }

    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QByteArray m_body;
    int m_status = 0;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    bool m_done = false;
    bool m_timedOut = false;
    bool m_lost = false;
};

}  // namespace

QString apiPath(const QStringList& segments) {
    QString out;
    for (const QString& s : segments) {
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return {};
        out += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(s));
    }
    return out;
}

QString normalizeServerUrl(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return s;
    if (!s.contains(QLatin1String("://"))) {
        // Only a local host is offered plain http: the host is read up to the port, path or query.
        const qsizetype end = s.indexOf(QRegularExpression(QStringLiteral("[:/?#]")));
        const QString host = end < 0 ? s : s.left(end);
        s.prepend(isLocalHttpHost(host) ? QLatin1String("http://") : QLatin1String("https://"));
    }
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    return s;
}

bool isLocalHttpHost(const QString& host) {
    if (host == QLatin1String("localhost")) return true;
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    int bytes[4];
    for (int i = 0; i < 4; ++i) {
        const QString& p = parts[i];
        if (p.isEmpty() || p.size() > 3) return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        bytes[i] = p.toInt();
        if (bytes[i] > 255) return false;
    }
    return bytes[0] == 127 || bytes[0] == 10 || (bytes[0] == 192 && bytes[1] == 168);
}

ApiException networkFailure(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::SslHandshakeFailedError)
        return ApiException(0, QStringLiteral("network"), apitext::noSecureConnection);
    return ApiException(0, QStringLiteral("network"), apitext::noConnection);
}

ApiClient::ApiClient(QString server, QString token, QObject* parent)
    : QObject(parent), m_server(std::move(server)), m_token(std::move(token)),
      m_nam(new QNetworkAccessManager(this)) {
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() = default;

QNetworkRequest ApiClient::request(const QString& path, const ApiQuery& query) const {
    const QUrl base(m_server, QUrl::StrictMode);
    const QString scheme = base.scheme();
    if (!base.isValid() || base.host().isEmpty() || !base.query().isEmpty() || !base.fragment().isEmpty() ||
        !base.userInfo().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ApiException(0, QStringLiteral("bad_url"), apitext::badAddress);
    if (scheme == QLatin1String("http") && !isLocalHttpHost(base.host()))
        throw ApiException(0, QStringLiteral("insecure_url"), apitext::insecureAddress);
    if (!isSafePath(path)) throw ApiException(0, QStringLiteral("bad_path"), apitext::badPath);

    QByteArray encoded = base.toEncoded();
    while (encoded.endsWith('/')) encoded.chop(1);
    encoded += "/api/v1" + path.toLatin1();
    if (!query.isEmpty()) encoded += '?' + encodeQuery(query);
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid()) throw ApiException(0, QStringLiteral("bad_path"), apitext::badPath);

    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setRawHeader("accept", "application/json");
    req.setRawHeader("content-type", "application/json");
    if (!m_token.isEmpty()) req.setRawHeader("authorization", "Bearer " + m_token.toUtf8());
    return req;
}

QCoro::Task<ApiClient::Raw> ApiClient::send(QByteArray method, QString path, ApiQuery query,
                                            QByteArray body, QByteArray contentType, QByteArray accept,
                                            int limitMs) {
    QNetworkRequest req = request(path, query);
    if (!contentType.isEmpty()) req.setRawHeader("content-type", contentType);
    if (!accept.isEmpty()) req.setRawHeader("accept", accept);
    if (m_closed || !m_nam) throw ApiException(0, QStringLiteral("network"), apitext::noConnection);

    QNetworkReply* reply = m_nam->sendCustomRequest(req, method, body);
    auto watch = std::make_unique<ReplyWatch>(reply, limitMs);
    // From here on only locals are touched: the client may be closed or gone when the answer comes.
    if (!watch->isDone()) co_await qCoro(watch.get(), &ReplyWatch::done);
    const auto [status, bytes] = watch->result();
    co_return Raw{status, bytes};
}

QCoro::Task<QJsonValue> ApiClient::sendJson(QByteArray method, QString path, ApiQuery query,
                                            QByteArray body, int limitMs) {
    const Raw raw = co_await send(std::move(method), std::move(path), std::move(query), std::move(body),
                                  {}, {}, limitMs);
    const QJsonValue decoded = decodeBody(raw.body);
    if (raw.status < 200 || raw.status > 299) raiseForStatus(raw.status, decoded);
    co_return decoded;
}

QCoro::Task<QJsonObject> ApiClient::sendForObject(QByteArray method, QString path, ApiQuery query,
                                                  QJsonObject body) {
    const QByteArray bytes = method == "GET" ? QByteArray() : toJsonBytes(body);
    co_return requireObject(co_await sendJson(std::move(method), std::move(path), std::move(query), bytes,
                                              m_limits.requestMs));
}

QCoro::Task<QJsonValue> ApiClient::get(QString path, ApiQuery query) {
    return sendJson("GET", std::move(path), std::move(query), {}, m_limits.requestMs);
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, QJsonValue body) {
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

QCoro::Task<QJsonValue> ApiClient::upload(QString path, QByteArray bytes, QString contentType,
                                          QString method, ApiQuery query) {
    const Raw raw = co_await send(method.toLatin1(), std::move(path), std::move(query), std::move(bytes),
                                  contentType.toUtf8(), {}, m_limits.transferMs);
    const QJsonValue decoded = decodeBody(raw.body);
    if (raw.status < 200 || raw.status > 299) raiseForStatus(raw.status, decoded);
    co_return decoded;
}

QCoro::Task<QByteArray> ApiClient::download(QString path, ApiQuery query) {
    const Raw raw = co_await send("GET", std::move(path), std::move(query), {}, {}, "*/*", m_limits.transferMs);
    if (raw.status < 200 || raw.status > 299) raiseForStatus(raw.status, decodeBody(raw.body));
    co_return raw.body;
}

QCoro::Task<ServerInfo> ApiClient::serverInfo() {
    const QString server = m_server;  // read before the wait: the client may be gone after it
    const QJsonValue v = co_await get(QStringLiteral("/server/info"));
    if (!v.isObject() || v.toObject().value(QLatin1String("app")) != QJsonValue(QStringLiteral("verdanel")))
        throw ApiException(0, QStringLiteral("not_tolva"), apitext::notVerdanel);
    co_return ServerInfo::fromJson(server, v.toObject());
}

QCoro::Task<QByteArray> ApiClient::pull(qint64 revision) {
    ApiQuery query{{QStringLiteral("since"), QString::number(revision)}};
    QString path = QStringLiteral("/sync");
    const Raw raw = co_await send("GET", std::move(path), std::move(query), {}, {}, {}, m_limits.requestMs);
    if (raw.status < 200 || raw.status > 299) raiseForStatus(raw.status, decodeBody(raw.body));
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
    if (inviteToken) body.insert(QStringLiteral("invite_token"), *inviteToken);
    addDevice(body, device);
    return sendForObject("POST", QStringLiteral("/auth/register"), {}, body);
}

QCoro::Task<QJsonObject> ApiClient::exchange(QString code, QString codeVerifier, QJsonObject device) {
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("code_verifier"), codeVerifier}};
    addDevice(body, device);
    return sendForObject("POST", QStringLiteral("/auth/exchange"), {}, body);
}

QMap<QString, QString> ApiClient::authHeaders() const {
    if (m_token.isEmpty()) return {};
    return {{QStringLiteral("authorization"), QStringLiteral("Bearer ") + m_token}};
}

EventStream* ApiClient::events(QObject* parent) const {
    EventLimits limits{m_limits.eventsConnectMs, m_limits.eventsIdleMs};
    try {
        QNetworkRequest req = request(QStringLiteral("/events"), {});
        req.setRawHeader("accept", "text/event-stream");
        req.setRawHeader("cache-control", "no-cache");
        req.setRawHeader("content-type", QByteArray());
        return new EventStream(req, limits, std::nullopt, parent);
    } catch (const ApiException& e) {
        return new EventStream(QNetworkRequest(), limits, e, parent);
    }
}

void ApiClient::close() {
    m_closed = true;
    if (!m_nam) return;
    const auto replies = m_nam->findChildren<QNetworkReply*>();
    for (QNetworkReply* r : replies) r->abort();
    m_nam->deleteLater();
    m_nam = nullptr;
}

}  // namespace verdanel

#include "api_client.moc"
