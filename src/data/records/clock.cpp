/*
 * Converts dates and instants to ISO text and back, and provides one shared system clock. Instants
 * are written in UTC with milliseconds, and parseIsoInstant first tries a hand-written reader for
 * that form before a regular expression that accepts looser ones. Plain dates must have exactly
 * ten characters. Input that does not fit gives nullopt, and an invalid date or time formats as a
 * null string, so callers test the result.
 */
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
    // The fixed width, with three decimals and UTC, makes these texts sort in time order for
    // four-digit years.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

namespace {

// `count` ASCII digits of `text` from `from` as a number; false when one is not a digit.
bool readDigits(const QString& text, qsizetype from, qsizetype count, int& out) {
    // The caller must make sure that from + count lies within the text. `out` is written on
    // success alone, and up to nine digits fit an int.
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    out = v;
    return true;
}

// The form the app and the server write, "yyyy-MM-ddTHH:mm:ss[.f...]Z", read without a regular
// expression: timestamps are read for every row of a task list. nullopt means "not this form".
std::optional<QDateTime> parseCanonicalInstant(const QString& text) {
    const qsizetype n = text.size();
    // Twenty characters is the shortest form, as in 2024-05-01T09:30:00Z. This check keeps the
    // fixed positions read below inside the text.
    if (n < 20 || text[n - 1] != QLatin1Char('Z')) return std::nullopt;
    const auto digits = [&text](qsizetype from, qsizetype count, int& out) {
        return readDigits(text, from, count, out);
    };
    int y, mo, d, h, mi, s, ms = 0;
    if (!digits(0, 4, y) || text[4] != QLatin1Char('-') || !digits(5, 2, mo) || text[7] != QLatin1Char('-') ||
        !digits(8, 2, d) || text[10] != QLatin1Char('T') || !digits(11, 2, h) || text[13] != QLatin1Char(':') ||
        !digits(14, 2, mi) || text[16] != QLatin1Char(':') || !digits(17, 2, s))
        return std::nullopt;
    if (n > 20) {
        const qsizetype fraction = n - 21;  // digits between '.' and 'Z'
        if (text[19] != QLatin1Char('.') || fraction < 1 || fraction > 9) return std::nullopt;
        // Every fraction digit must be valid, but this number itself is not used: just the first
        // three digits count, so .123456 gives 123 ms.
        int all = 0;
        if (!digits(20, fraction, all)) return std::nullopt;
        if (!digits(20, std::min<qsizetype>(fraction, 3), ms)) return std::nullopt;
        // Pads short fractions: .5 reads as 5 and becomes 50, then 500 ms.
        for (qsizetype i = fraction; i < 3; ++i) ms *= 10;
    }
    const QDate date(y, mo, d);
    if (!date.isValid() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return QDateTime(date, QTime(h, mi, s, ms), Qt::UTC);
}

}  // namespace

std::optional<QDateTime> parseIsoInstant(const QString& text) {
    if (auto fast = parseCanonicalInstant(text)) return fast;
    // Also accepts a date alone, which means midnight, a space instead of T, missing seconds, a
    // decimal comma, outer spaces and numeric offsets. A time without a zone is read as UTC.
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
        // Padding before the cut gives the same result as the fast reader: "5" becomes "500", and
        // "123456" becomes "123".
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
        // Local time is ahead of UTC by the offset, so the offset is subtracted: 10:00+02:00
        // becomes 08:00 UTC, and 10:00-03:30 becomes 13:30.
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
    if (text.size() != 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) return std::nullopt;
    int y = 0, m = 0, d = 0;
    if (!readDigits(text, 0, 4, y) || !readDigits(text, 5, 2, m) || !readDigits(text, 8, 2, d)) return std::nullopt;
    // QDate knows the calendar, so 2023-02-29 is refused although its digits are well formed.
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QDate> parseDatePart(const QString& text) {
    // Takes the day as written, without converting the zone: 2024-05-10T23:30:00-05:00 gives May
    // 10, though it is May 11 in UTC. The text after the separator is not checked.
    if (text.size() > 10 && (text[10] == QLatin1Char('T') || text[10] == QLatin1Char(' ')))
        return parseIsoDate(text.left(10));
    return parseIsoDate(text);
}

}  // namespace verdanel
