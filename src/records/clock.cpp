/*
 * Converts instants and dates to and from ISO text, working in UTC. The template readers serve
 * both QString and UTF-8 bytes through the unitAt overloads. Timestamp parsers try the fixed-form
 * reader first and hand whatever it rejects to the regular expression in parseIsoInstant, while
 * the date readers accept a single layout and have no second attempt. Unreadable input gives
 * nullopt, so choosing a default is left to the caller.
 */
#include "records/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace verdanel {

// The local static is built once, on the first call, even when threads race, and lives until the
// program exits.
const Clock& Clock::real() {
    static const SystemClock clock;
    return clock;
}

QString isoUtc(const QDateTime& t) {
    if (!t.isValid()) return {};
    // The 'Z' is appended as plain text, so the value must be converted to UTC before it is
    // formatted.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

namespace {

// One code unit of a text: UTF-16 for QString, a byte for UTF-8. The readers below only accept
// ASCII, so both forms of the same text read alike.
char16_t unitAt(const QString& text, qsizetype i) { return text[i].unicode(); }
// Where char is signed, a byte from 0x80 up would widen to a wrong code unit; the cast keeps it in
// 128..255, which matches no ASCII character.
char16_t unitAt(QByteArrayView text, qsizetype i) { return static_cast<unsigned char>(text[i]); }

// `count` ASCII digits of `text` from `from` as a number; false when one is not a digit.
template <typename Text>
bool readDigits(const Text& text, qsizetype from, qsizetype count, int& out) {
    // There is no bounds check, so callers must test the length first. The longest run read here
    // is nine digits, and 999999999 still fits in an int.
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = unitAt(text, i);
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    out = v;
    return true;
}

// The parts of an instant in the form the app and the server write.
struct CanonicalInstant {
    QDate date;
    int h = 0, mi = 0, s = 0, ms = 0;
};

// The form the app and the server write, "yyyy-MM-ddTHH:mm:ss[.f...]Z", read without a regular
// expression: timestamps are read for every row of a task list. nullopt means "not this form".
template <typename Text>
std::optional<CanonicalInstant> readCanonicalInstant(const Text& text) {
    const qsizetype n = text.size();
    // 20 is the length of "2025-01-01T12:00:00Z". The test also makes the fixed positions read
    // below, up to 18, valid indexes.
    if (n < 20 || unitAt(text, n - 1) != u'Z') return std::nullopt;
    const auto digits = [&text](qsizetype from, qsizetype count, int& out) {
        return readDigits(text, from, count, out);
    };
    const auto is = [&text](qsizetype i, char16_t c) { return unitAt(text, i) == c; };
    int y, mo, d, h, mi, s, ms = 0;
    if (!digits(0, 4, y) || !is(4, u'-') || !digits(5, 2, mo) || !is(7, u'-') || !digits(8, 2, d) ||
        !is(10, u'T') || !digits(11, 2, h) || !is(13, u':') || !digits(14, 2, mi) || !is(16, u':') ||
        !digits(17, 2, s))
        return std::nullopt;
    if (n > 20) {
        // For "2025-01-01T12:00:00.5Z" the length is 22, so there is 1 fraction digit.
        const qsizetype fraction = n - 21;  // digits between '.' and 'Z'
        if (!is(19, u'.') || fraction < 1 || fraction > 9) return std::nullopt;
        int all = 0;
        // Reads the whole fraction just to check that it is all digits; the next line takes the
        // milliseconds from the first three.
        if (!digits(20, fraction, all)) return std::nullopt;
        if (!digits(20, std::min<qsizetype>(fraction, 3), ms)) return std::nullopt;
        // Scales short fractions: ".5" reads as 5 and becomes 500, ".25" becomes 250.
        for (qsizetype i = fraction; i < 3; ++i) ms *= 10;
    }
    const QDate date(y, mo, d);
    // Digits alone do not make a real moment: February 30 fails in QDate, and a leap second
    // written as 60 is refused.
    if (!date.isValid() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return CanonicalInstant{date, h, mi, s, ms};
}

template <typename Text>
std::optional<QDateTime> parseCanonicalInstant(const Text& text) {
    const auto i = readCanonicalInstant(text);
    if (!i) return std::nullopt;
    return QDateTime(i->date, QTime(i->h, i->mi, i->s, i->ms), Qt::UTC);
}

template <typename Text>
std::optional<QDate> readIsoDate(const Text& text) {
    if (text.size() != 10 || unitAt(text, 4) != u'-' || unitAt(text, 7) != u'-') return std::nullopt;
    int y = 0, m = 0, d = 0;
    if (!readDigits(text, 0, 4, y) || !readDigits(text, 5, 2, m) || !readDigits(text, 8, 2, d)) return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid()) return std::nullopt;
    return date;
}

template <typename Text>
std::optional<QDate> readDatePart(const Text& text) {
    // Takes the date as written, without time zone conversion, and does not check what follows the
    // separator: "2025-03-09T23:30:00-05:00" gives 2025-03-09.
    if (text.size() > 10 && (unitAt(text, 10) == u'T' || unitAt(text, 10) == u' '))
        return readIsoDate(text.first(10));
    return readIsoDate(text);
}

}  // namespace

std::optional<QDateTime> parseIsoInstant(const QString& text) {
    if (auto fast = parseCanonicalInstant(text)) return fast;
    // Static, so the pattern is built once. Groups 1 to 3 are the date, 4 to 7 the time and
    // fraction, 8 the zone. The time is optional as a whole, so a bare date reads as midnight UTC.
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
        // Padding before the cut keeps the place value: "5" becomes "500", and "1234" is cut to
        // "123".
        if (m.capturedLength(7)) ms = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    QDateTime dt(date, QTime(h, mi, s, ms), Qt::UTC);
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int oh = digits.left(2).toInt();
        // The minutes of an offset are optional: "+02" leaves two digits, "+05:30" leaves "0530".
        const int om = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
        if (oh > 23 || om > 59) return std::nullopt;
        // Local time is UTC plus the offset, so the offset is subtracted: 12:00+02:00 moves back
        // 7200 seconds to 10:00 UTC.
        dt = dt.addSecs(-sign * (oh * 3600 + om * 60));
    }
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

QString isoDate(const QDate& d) {
    if (!d.isValid()) return {};
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDate> parseIsoDate(const QString& text) { return readIsoDate(text); }

std::optional<QDate> parseDatePart(const QString& text) { return readDatePart(text); }

std::optional<QDateTime> parseIsoInstantUtf8(QByteArrayView utf8) {
    if (auto fast = parseCanonicalInstant(utf8)) return fast;
    // The bytes are decoded to a QString on this slower path alone.
    return parseIsoInstant(QString::fromUtf8(utf8));
}

std::optional<QDate> parseDatePartUtf8(QByteArrayView utf8) { return readDatePart(utf8); }

std::optional<qint64> parseIsoInstantMsUtf8(QByteArrayView utf8) {
    if (const auto i = readCanonicalInstant(utf8)) {
        constexpr qint64 kEpochJulianDay = 2440588;  // 1970-01-01
        // Whole days since the epoch plus the time of day, in 64 bits because the product exceeds
        // an int. 1970-01-02T00:00:01.500Z gives 86400000 + 1500 = 86401500; earlier dates give
        // negative days.
        return (i->date.toJulianDay() - kEpochJulianDay) * 86400000LL +
               ((i->h * 60LL + i->mi) * 60 + i->s) * 1000 + i->ms;
    }
    const auto at = parseIsoInstant(QString::fromUtf8(utf8));
    if (!at) return std::nullopt;
    return at->toMSecsSinceEpoch();
}

}  // namespace verdanel
