/*
 * Turns the bytes of an event stream into revision announcements in two steps. EventLineSplitter
 * gathers bytes into decoded lines, and EventLineReader takes those lines one at a time,
 * remembering the current event name between them. Both carry state from call to call, so chunks
 * and lines must arrive in stream order.
 */
#include "data/wire/event_lines.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>
#include <cmath>

namespace verdanel {

bool EventLineSplitter::feed(QByteArrayView chunk, QStringList& lines) {
    for (const char b : chunk) {
        if (m_afterCr) {
            m_afterCr = false;
            // Without this skip, CR LF would also give an empty line, which ends the event in
            // EventLineReader before its data is read.
            if (b == '\n') continue;  // the LF of a CR LF split across chunks
        }
        if (b == '\n' || b == '\r') {
            if (!emitLine(lines)) return false;
            m_afterCr = b == '\r';
        } else {
            // A line of exactly kMaxLineBytes passes; one more byte fails.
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
    // Beyond 2^53 a double no longer holds every integer; 1.5 fails the floor test.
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
        // An unreadable revision still gives an Announcement, unlike the plain nullopt of other
        // lines.
        if (m_event == QLatin1String("change") || m_event == QLatin1String("hello"))
            return Announcement{readRevision(line.mid(5).trimmed())};
        return std::nullopt;
    }
    if (line.isEmpty()) m_event.reset();
    return std::nullopt;
}

}  // namespace verdanel
