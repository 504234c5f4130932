/*
 * Matches the whole text against one anchored pattern, lets QDate and QTime reject impossible
 * values, and reaches UTC by one of two routes: through local time when no zone was written,
 * otherwise by subtracting the written offset.
 */
#include "core/iso8601.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace verdanel {

std::optional<QDateTime> readIso8601(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?[0-9]{4,6})-?([0-9]{2})-?([0-9]{2})"
        "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
        "( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    // Keeps exactly three digits, cut or padded on the right: "5" becomes 500 ms and "123987"
    // becomes 123 ms.
    if (m.capturedLength(7) > 0)
        ms = m.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime time(m.capturedLength(4) ? m.captured(4).toInt() : 0, m.capturedLength(5) ? m.captured(5).toInt() : 0,
                     m.capturedLength(6) ? m.captured(6).toInt() : 0, ms);
    if (!time.isValid())
        return std::nullopt;
    if (m.capturedLength(8) == 0)
        return QDateTime(date, time, Qt::LocalTime).toUTC();
    int offsetSeconds = 0;
    // Group 9 is empty for "Z", which leaves the offset at 0.
    if (m.capturedLength(9) > 0) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.capturedLength(11) ? m.captured(11).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // 10:00+02:00 has an offset of 7200 s, so stepping back by it gives 08:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

}  // namespace verdanel
