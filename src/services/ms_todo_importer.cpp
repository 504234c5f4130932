/*
 * Signs in to Microsoft with a device code and reads the user's To Do lists and tasks from Graph.
 * `start` obtains the code and returns a handle holding the `poll` task, which yields the access
 * token once the user approves. `fetch` takes that token and uses `all` to page through the lists
 * and then the tasks of each. Requests go through `send`, and failures leave as ApiException. The
 * importer can be destroyed while a coroutine is suspended, so coroutines copy the shared
 * `m_alive` flag and test it before they touch members again.
 */
#include "services/ms_todo_importer.h"

#include "core/todo_conversion.h"
#include "data/api_client.h"
#include "data/wire/api_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QCoro/QCoroNetworkReply>

namespace verdanel {

namespace {

const QString kScope = QStringLiteral("Tasks.Read offline_access");
const QString kDeviceGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");
const QString kDefaultListName = QStringLiteral("Tareas");
const QString kUnnamedList = QStringLiteral("To Do");

const QString kCancelledText = QStringLiteral("Cancelado");
const QString kExpiredText = QStringLiteral("El código ha caducado. Vuelve a intentarlo.");
const QString kSignInText = QStringLiteral("No se pudo entrar en Microsoft.");
const QString kBadAnswerText = QStringLiteral("Microsoft ha enviado una respuesta que no se entiende.");
const QString kBadPageText = QStringLiteral("Microsoft Graph ha enviado una dirección de página no válida.");

// Status 0 marks an error that comes from no HTTP status, such as a cancellation or an unreadable
// body.
ApiException failure(int status, const QString& code, const QString& message) {
    return ApiException(status, code, message);
}

// The charset named by a content type ("application/json; charset=iso-8859-1"); empty when none.
QByteArray charsetOf(const QByteArray& contentType) {
    // For `text/html; Charset="UTF-8"` the second part is trimmed, matched without regard to case,
    // cut after the 8 characters of "charset=" and stripped of its quotes, giving UTF-8.
    for (QByteArray part : contentType.split(';')) {
        part = part.trimmed();
        if (part.toLower().startsWith("charset=")) {
            QByteArray name = part.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

std::optional<QJsonObject> parseObject(const QString& text) {
    QJsonParseError err;
    // The text is encoded again because `fromJson` takes UTF-8 only, whatever charset the body
    // arrived in.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// An identity platform answer: the body decoded by its declared charset (UTF-8 when none or when
// the charset is unknown) and read as a JSON object.
QJsonObject identityObject(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    QString text;
    // The temporary byte array lives until the constructor has finished, long enough for the name
    // to be looked up.
    QStringDecoder decoder(charset.isEmpty() ? QByteArray("UTF-8").constData() : charset.constData());
    if (decoder.isValid()) text = decoder(body);
    else text = QString::fromUtf8(body);
    const auto object = parseObject(text);
    if (!object) throw failure(0, MsTodoImporter::kBadAnswer, kBadAnswerText);
    return *object;
}

// A missing key, a null and a value of another type all give nullopt, so callers choose the
// fallback; an empty string is returned as it is.
std::optional<QString> textField(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isString()) return v.toString();
    return std::nullopt;
}

// A number sent as text, such as "5", is not converted and gives the fallback.
double numberField(const QJsonObject& o, const QString& key, double fallback) {
    const QJsonValue v = o.value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

// Built outside the coroutines: g++ 12 rejects QStringLiteral in an initializer list there.
QByteArray deviceCodeForm(const QString& clientId) {
    return encodeQuery({{QStringLiteral("client_id"), clientId}, {QStringLiteral("scope"), kScope}});
}

QByteArray tokenForm(const QString& clientId, const QString& deviceCode) {
    return encodeQuery({{QStringLiteral("grant_type"), kDeviceGrant},
                 {QStringLiteral("client_id"), clientId},
                 {QStringLiteral("device_code"), deviceCode}});
}

// Both arguments are taken by value, so the coroutine frame owns them while it is suspended.
QCoro::Task<> pauseTask(std::chrono::milliseconds duration, WaitStop stop) { co_await pauseFor(duration, stop); }

// A user part is refused because it can make an address look as if it belonged to another host.
bool isHttpsPage(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

}  // namespace

MsTodoImporter::MsTodoImporter(QString clientId, MsTodoSettings settings, QObject* parent)
    : QObject(parent),
      m_clientId(std::move(clientId)),
      m_settings(std::move(settings)),
      m_client(new QNetworkAccessManager, [](QNetworkAccessManager* nam) { nam->deleteLater(); }),
      m_alive(std::make_shared<bool>(true)) {
    // A redirect may not leave the origin, which keeps the bearer token and the device code from
    // being carried to another host.
    m_client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

MsTodoImporter::~MsTodoImporter() {
    *m_alive = false;
    // The flag goes down first: stopping `m_gone` may resume a waiting coroutine, which must then
    // see that members are off limits.
    m_gone.stop();
}

// False means a refused address, no opener in the settings, or an opener that reported failure.
bool MsTodoImporter::openVerificationPage(const QString& uri) const {
    const QUrl url(uri, QUrl::StrictMode);
    if (!isHttpsPage(url) || !m_settings.openUrl) return false;
    return m_settings.openUrl(url);
}

// For an https root, an explicit port 443 equals no port, since both sides fall back to the same
// default. The host must match in full, so a subdomain is refused.
bool MsTodoImporter::isGraphOrigin(const QUrl& url) const {
    const QUrl root(m_settings.graphRoot);
    const int defaultPort = root.scheme() == QLatin1String("https") ? 443 : 80;
    return url.isValid() && url.userInfo().isEmpty() && url.scheme() == root.scheme() &&
           url.host().compare(root.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort) == root.port(defaultPort);
}

QCoro::Task<MsTodoImporter::Answer> MsTodoImporter::send(QUrl url, QByteArray body, QString bearer) {
    QNetworkRequest request(url);
    request.setTransferTimeout(m_settings.requestTimeoutMs);
    request.setRawHeader("accept", "application/json");
    if (!bearer.isEmpty()) request.setRawHeader("authorization", "Bearer " + bearer.toUtf8());
    // A null body selects GET; an empty but non-null one would still be a POST.
    const bool post = !body.isNull();
    if (post) request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");

    // The manager stays alive with this frame even when the importer goes away meanwhile; the
    // request itself ends then.
    const std::shared_ptr<QNetworkAccessManager> client = m_client;
    const auto alive = m_alive;
    const qint64 maxBytes = m_settings.maxBodyBytes;
    // The coroutine can resume from inside the reply's own signal, so the reply is released with
    // `deleteLater` and not destroyed on the spot.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        post ? client->post(request, body) : client->get(request), [](QNetworkReply* r) { r->deleteLater(); });
    // `destroyed` fires after the destructor body has lowered the flag, so the coroutine woken by
    // this abort finds `alive` false and reports a cancellation.
    QObject::connect(this, &QObject::destroyed, reply.get(), &QNetworkReply::abort);
    const auto tooLarge = std::make_shared<bool>(false);
    // Received bytes are counted instead of relying on a declared length, so an answer that
    // declares none is bounded too.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [r = reply.get(), maxBytes, tooLarge](qint64 received, qint64) {
                         if (received > maxBytes && !*tooLarge) {
                             *tooLarge = true;
                             // The flag is raised before this call, because aborting finishes the
                             // reply and may resume the coroutine at once.
                             r->abort();
                         }
                     });
    co_await qCoro(reply.get()).waitForFinished();
    // Both aborts also leave a network error on the reply, so these specific causes are tested
    // before the general one.
    if (!*alive) throw failure(0, kCancelled, kCancelledText);
    if (*tooLarge) throw ApiException(0, QStringLiteral("too_large"), kBadAnswerText);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP status the attribute converts to 0, which means the transport failed.
    // Answers such as 400 are returned with their body, because `poll` needs the error code inside
    // them.
    if (status <= 0) throw networkFailure(reply->error());
    co_return Answer{status, reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
}

// Not a coroutine itself: the settings are read before the returned task is awaited, so nothing
// here touches the importer after a suspension.
QCoro::Task<> MsTodoImporter::wait(std::chrono::milliseconds duration) {
    if (m_settings.sleep) return m_settings.sleep(duration, m_gone);
    return pauseTask(duration, m_gone);
}

QCoro::Task<MsTodoSignIn> MsTodoImporter::start() {
    const QUrl url(m_settings.identityHost + QStringLiteral("/common/oauth2/v2.0/devicecode"));
    // Copied before the await, like `alive`, so that it can be used without reading a member
    // afterwards.
    const QString verificationPage = m_settings.verificationPage;
    const auto alive = m_alive;
    const Answer answer = co_await send(url, deviceCodeForm(m_clientId), {});
    // Parsed before the status is checked because a refusal carries its explanation in the body. A
    // refusal that is not a JSON object is therefore reported as a bad answer.
    const QJsonObject o = identityObject(answer.body, answer.contentType);
    if (answer.status != 200) {
        throw failure(answer.status, kRefused,
                      textField(o, QStringLiteral("error_description"))
                          .value_or(QStringLiteral("Microsoft no ha aceptado la petición (%1).").arg(answer.status)));
    }
    if (!*alive) throw failure(0, kCancelled, kCancelledText);

    const QString deviceCode = textField(o, QStringLiteral("device_code")).value_or(QString());
    // At least one second between requests, whatever the answer says.
    const int interval = std::max(1, int(numberField(o, QStringLiteral("interval"), 5)));
    const double expiresIn = numberField(o, QStringLiteral("expires_in"), 900);
    // Counted from the arrival of the answer: without `expires_in` the deadline lies 900,000 ms
    // ahead.
    const QDateTime deadline = clock().nowUtc().addMSecs(qint64(expiresIn * 1000));

    QString page = textField(o, QStringLiteral("verification_uri")).value_or(QString());
    if (!isHttpsPage(QUrl(page, QUrl::StrictMode))) page = verificationPage;

    const QString userCode = textField(o, QStringLiteral("user_code")).value_or(QString());
    // The task starts running here and suspends at its first wait, so polling goes on while the
    // caller shows the code to the user.
    MsTodoSignIn handle{poll(deviceCode, interval, deadline), userCode, page};
    co_return handle;
}

QCoro::Task<QString> MsTodoImporter::poll(QString deviceCode, int intervalSeconds, QDateTime deadline) {
    const auto alive = m_alive;
    const QUrl url(m_settings.identityHost + QStringLiteral("/common/oauth2/v2.0/token"));
    const QByteArray body = tokenForm(m_clientId, deviceCode);
    int interval = intervalSeconds;
    // Every member read below happens only while the importer is alive.
    while (*alive && !m_cancelled && clock().nowUtc() < deadline) {
        // The pause comes before the request, so the first one also respects the interval and each
        // `continue` below leads to a new pause.
        co_await wait(std::chrono::seconds(interval));
        if (!*alive) break;
        const Answer answer = co_await send(url, body, {});
        const QJsonObject o = identityObject(answer.body, answer.contentType);
        if (answer.status == 200) {
            if (const auto token = textField(o, QStringLiteral("access_token")); token && !token->isEmpty())
                co_return *token;
            throw failure(answer.status, kBadAnswer, kBadAnswerText);
        }
        const QString error = textField(o, QStringLiteral("error")).value_or(QString());
        // The normal answer until the user has approved the code; the interval stays as it is.
        if (error == QLatin1String("authorization_pending")) continue;
        if (error == QLatin1String("slow_down")) {
            // The increase lasts for the rest of the polling, as the device flow requires:
            // starting at 5 seconds, two such answers give 15.
            interval += 5;
            continue;
        }
        throw failure(answer.status, kSignInFailed,
                      textField(o, QStringLiteral("error_description")).value_or(kSignInText));
    }
    // The loop ends through cancellation, destruction or expiry; the first two take precedence
    // when the deadline has passed as well.
    if (!*alive || m_cancelled) throw failure(0, kCancelled, kCancelledText);
    throw failure(0, kExpired, kExpiredText);
}

QCoro::Task<QList<QJsonObject>> MsTodoImporter::all(QString token, QUrl first) {
    const auto alive = m_alive;
    QList<QJsonObject> out;
    QUrl next = std::move(first);
    for (;;) {
        const Answer answer = co_await send(next, QByteArray(), token);
        if (answer.status != 200)
            throw failure(answer.status, kGraphStatus, QStringLiteral("Microsoft Graph respondió %1.").arg(answer.status));
        // Decoded with an error check, so a damaged body is refused instead of being imported with
        // replacement characters in its titles.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(answer.body);
        const auto page = utf8.hasError() ? std::nullopt : parseObject(text);
        if (!page) throw failure(0, kBadAnswer, kBadAnswerText);
        // A missing or non-array `value` reads as an empty page, and entries that are not objects
        // are skipped.
        for (const QJsonValue& v : page->value(QStringLiteral("value")).toArray())
            if (v.isObject()) out.append(v.toObject());
        const auto link = textField(*page, QStringLiteral("@odata.nextLink"));
        // The last page has no next link; until then `out` keeps growing in the order received.
        if (!link) co_return out;
        if (!*alive) throw failure(0, kCancelled, kCancelledText);
        // The token goes only to the tasks service itself.
        next = QUrl(*link, QUrl::StrictMode);
        // Tested before the loop sends again, since `send` attaches the bearer token to whatever
        // address it is given.
        if (!isGraphOrigin(next)) throw failure(0, kBadAnswer, kBadPageText);
    }
}

QCoro::Task<QList<ImportedList>> MsTodoImporter::fetch(QString token, std::function<void(const QString&)> onList) {
    const auto alive = m_alive;
    const QString root = m_settings.graphRoot;
    const QList<QJsonObject> lists = co_await all(token, QUrl(root + QStringLiteral("/me/todo/lists")));
    // Lists gathered so far are dropped when a later request throws, so the caller gets everything
    // or an exception.
    QList<ImportedList> out;
    for (const QJsonObject& list : lists) {
        if (!*alive) throw failure(0, kCancelled, kCancelledText);
        const bool isDefault = todoIsDefaultList(list);
        const QString name =
            isDefault ? kDefaultListName : textField(list, QStringLiteral("displayName")).value_or(kUnnamedList);
        if (onList) onList(name);
        const QString id = textField(list, QStringLiteral("id")).value_or(QString());
        const QString segment = apiPath({id});
        // An empty segment would make the address below point at "/lists/tasks" instead of the
        // tasks of one list.
        if (segment.isEmpty()) throw failure(0, kBadAnswer, kBadAnswerText);
        // `$expand` brings the checklist items along with their tasks, saving a request per task.
        // `$top` asks for 100 tasks a page, so 250 tasks would take three pages, which `all`
        // joins.
        const QUrl tasksUrl(root + QStringLiteral("/me/todo/lists") + segment +
                            QStringLiteral("/tasks?$expand=checklistItems&$top=100"));
        const QList<QJsonObject> tasks = co_await all(token, tasksUrl);
        if (!*alive) throw failure(0, kCancelled, kCancelledText);
        ImportedList imported;
        imported.name = name;
        imported.isDefault = isDefault;
        for (const QJsonObject& task : tasks) imported.tasks.append(todoTask(task, clock()));
        out.append(std::move(imported));
    }
    co_return out;
}

}  // namespace verdanel
