/*
 * Turns one long-lived HTTP response into revision signals and a single closing signal. After
 * start(), the reply's signals drive onHead(), which accepts the response, then onData(), which
 * splits the bytes into lines and passes them through deliver() to the reader. A failure, timeout
 * or server close ends in finish(), while cancel() and the destructor go straight to release().
 * m_closed is shared by these paths and, once set, makes later callbacks return early.
 */
#include "data/event_stream.h"

#include "data/api_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace verdanel {

EventStream::EventStream(QNetworkRequest request, EventLimits limits, std::optional<ApiException> setupError,
                         QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_limits(limits), m_setupError(std::move(setupError)) {
    // One timer covers both phases: it first bounds the wait for the head, then the silence
    // between lines.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        finish(ApiException(0, QStringLiteral("timeout"), apitext::noResponse));
    });
}

EventStream::~EventStream() { release(); }

void EventStream::start() {
    if (m_started || m_closed) return;
    m_started = true;
    if (m_setupError) {
        // Deferred to the event loop so that finished is never emitted inside start(); a cancel()
        // before then suppresses it.
        QTimer::singleShot(0, this, [this] { finish(m_setupError); });
        return;
    }
    m_nam = new QNetworkAccessManager(this);
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_reply = m_nam->get(m_request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &EventStream::onHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &EventStream::onData);
    connect(m_reply, &QNetworkReply::finished, this, &EventStream::onFinished);
    // Only an accepted 200 head rearms this, so redirects use up the same allowance: with the
    // default 20000 ms, a hop taking 15 s leaves 5 s.
    m_timer.setInterval(m_limits.connectMs);
    m_timer.start();
}

void EventStream::cancel() {
    if (m_closed) return;
    m_closed = true;
    release();
}

void EventStream::onHead() {
    if (m_reading || m_closed || !m_reply) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status attribute converts to 0. A redirect that is not followed also stops here,
    // leaving onFinished() to report it.
    if (status <= 0 || (status >= 300 && status < 400)) return;  // no head yet, or a redirect being followed
    if (status == 401) {
        finish(ApiException(401, QStringLiteral("unauthorized"), apitext::sessionExpired));
        return;
    }
    if (status != 200) {
        finish(ApiException(status, QStringLiteral("sse"), QStringLiteral("Sin canal de avisos (%1)").arg(status)));
        return;
    }
    m_reading = true;
    m_timer.setInterval(m_limits.idleMs);
    m_timer.start();
}

void EventStream::onData() {
    if (!m_reading) onHead();
    if (m_closed || !m_reading || !m_reply) return;
    QStringList lines;
    const bool ok = m_splitter.feed(m_reply->readAll(), lines);
    // Lines split before a failure are still delivered. On false this object may be gone, so no
    // member may be touched.
    if (!deliver(lines)) return;
    if (!ok) finish(ApiException(0, QStringLiteral("sse"), QStringLiteral("Canal de avisos ilegible")));
}

bool EventStream::deliver(const QStringList& lines) {
    QPointer<EventStream> self(this);
    for (const QString& line : lines) {
        m_timer.start();  // every line, comments included, is traffic
        if (const auto announced = m_reader.line(line)) {
            emit revision(announced->revision);
            if (!self || m_closed) return false;  // the listener cancelled or deleted the stream
        }
    }
    return true;
}

void EventStream::onFinished() {
    if (m_closed || !m_reply) return;
    // Checks the status before the transport error, so an empty 503 is reported with its status
    // rather than through networkFailure().
    if (!m_reading) onHead();
    if (m_closed) return;
    if (!m_reading) {
        finish(networkFailure(m_reply->error()));
        return;
    }
    onData();
    if (m_closed) return;
    QStringList lines;
    const bool ok = m_splitter.finish(lines);
    if (!deliver(lines)) return;
    if (!ok) {
        finish(ApiException(0, QStringLiteral("sse"), QStringLiteral("Canal de avisos ilegible")));
        return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError) finish(std::nullopt);
    else finish(networkFailure(error));
}

void EventStream::finish(std::optional<ApiException> error) {
    if (m_closed) return;
    m_closed = true;
    release();
    emit finished(error);  // last: the listener may delete the stream here
}

void EventStream::release() {
    m_timer.stop();
    if (m_reply) {
        // Deleting a reply aborts its request; done on the next turn, since this may run inside
        // one of the reply's own signals.
        m_reply->disconnect(this);
        // Disconnected first, so the abort cannot call back into onFinished().
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_nam) {
        m_nam->deleteLater();
        m_nam = nullptr;
    }
}

}  // namespace verdanel
