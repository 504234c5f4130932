#include "data/event_stream.h"

#include "data/api_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <cmath>

namespace verdanel {

bool EventLineSplitter::feed(QByteArrayView chunk, QStringList& lines) {
    for (const char b : chunk) {
        if (m_afterCr) {
            m_afterCr = false;
            if (b == '\n') continue;  // the LF of a CR LF split across chunks
        }
        if (b == '\n' || b == '\r') {
            if (!emitLine(lines)) return false;
            m_afterCr = b == '\r';
        } else {
            if (m_pending.size() >= kMaxLineBytes) return false;
            m_pending.append(b);
        }
    }
    return true;
}

bool EventLineSplitter::finish(QStringList& lines) {
    if (m_pending.isEmpty()) return true;
    return emitLine(lines);
}

bool EventLineSplitter::emitLine(QStringList& lines) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString line = decoder.decode(m_pending);
    m_pending.clear();
    if (decoder.hasError()) return false;
    lines.append(std::move(line));
    return true;
}

namespace {
std::optional<qint64> readRevision(const QString& json) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue rev = doc.object().value(QLatin1String("rev"));
    if (!rev.isDouble()) return std::nullopt;
    const double d = rev.toDouble();
    if (d != std::floor(d) || std::fabs(d) > 9007199254740992.0) return std::nullopt;
    return static_cast<qint64>(d);
}
}  // namespace

std::optional<EventLineReader::Announcement> EventLineReader::line(const QString& line) {
    if (line.startsWith(QLatin1String("event:"))) {
        m_event = line.mid(6).trimmed();
        return std::nullopt;
    }
    if (line.startsWith(QLatin1String("data:"))) {
        if (m_event == QLatin1String("change") || m_event == QLatin1String("hello"))
            return Announcement{readRevision(line.mid(5).trimmed())};
        return std::nullopt;
    }
    if (line.isEmpty()) m_event.reset();
    return std::nullopt;
}

EventStream::EventStream(QNetworkRequest request, EventLimits limits, std::optional<ApiException> setupError,
                         QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_limits(limits), m_setupError(std::move(setupError)) {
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
        QTimer::singleShot(0, this, [this] { finish(m_setupError); });
        return;
    }
    m_nam = new QNetworkAccessManager(this);
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_reply = m_nam->get(m_request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &EventStream::onHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &EventStream::onData);
    connect(m_reply, &QNetworkReply::finished, this, &EventStream::onFinished);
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
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_nam) {
        m_nam->deleteLater();
        m_nam = nullptr;
    }
}

}  // namespace verdanel
