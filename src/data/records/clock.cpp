#include "data/records/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace verdanel {

const Clock& Clock::system() {
    static const SystemClock clock;
    return clock;
}

QString isoUtc(const QDateTime& t) {
    if (!t.isValid()) return {};
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

std::optional<QDateTime> parseIsoInstant(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,9}))?)?"
        "\\s*(Z|z|[+-][0-9]{2}(?::?[0-9]{2})?)?)?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    int h = 0, mi = 0, s = 0, ms = 0;
    if (m.capturedLength(4)) {
        h = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        s = m.capturedLength(6) ? m.captured(6).toInt() : 0;
        if (m.capturedLength(7)) ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    QDateTime dt(date, QTime(h, mi, s, ms), Qt::UTC);
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int oh = digits.left(2).toInt();
        const int om = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        if (oh > 23 || om > 59) return std::nullopt;
        dt = dt.addSecs(-sign * (oh * 3600 + om * 60));
    }
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

QString isoDate(const QDate& d) {
    if (!d.isValid()) return {};
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> parseIsoDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::optional<QDate> parseDatePart(const QString& text) {
    if (text.size() > 10 && (text[10] == QLatin1Char('T') || text[10] == QLatin1Char(' ')))
        return parseIsoDate(text.left(10));
    return parseIsoDate(text);
}

}  // namespace verdanel
