/*
 * Turns stored date and time texts into moments, and moments into Spanish labels. Texts enter
 * through parseIsoDate and splitTime, become moments in localDateTime or zonedDateTime, and leave
 * through formatFields, whose names come from the tables here. dueLabel is the base of the overdue
 * and reminder labels, so a change to its wording reaches both. Routines that depend on the
 * present take a Now, so they can be evaluated at a given moment. Text that cannot be read yields
 * nullopt, or comes back as it was in dueLabel.
 */
#include "core/dates.h"

#include <array>
#include <utility>

namespace verdanel::dates {
namespace {

// The CLDR "es" forms the screens show (abbreviations without periods, "sept" for September).
const std::array<const char16_t*, 12> kMonthNames{u"enero", u"febrero", u"marzo",     u"abril",
                                                  u"mayo",  u"junio",   u"julio",     u"agosto",
                                                  u"septiembre", u"octubre", u"noviembre", u"diciembre"};
const std::array<const char16_t*, 12> kMonthAbbrs{u"ene", u"feb", u"mar", u"abr", u"may",  u"jun",
                                                  u"jul", u"ago", u"sept", u"oct", u"nov", u"dic"};
const std::array<const char16_t*, 7> kWeekdayNames{u"lunes",  u"martes", u"miércoles", u"jueves",
                                                   u"viernes", u"sábado", u"domingo"};
const std::array<const char16_t*, 7> kWeekdayAbbrs{u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb", u"dom"};

template <std::size_t N>
QString pick(const std::array<const char16_t*, N>& table, int oneBased) {
    // An invalid QDate reports month 0 and weekday 0, so this check is what turns it into empty
    // text instead of a read at index -1.
    if (oneBased < 1 || oneBased > static_cast<int>(N)) return {};
    return QString::fromUtf16(table[oneBased - 1]);
}

QString padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// A text that is present and not empty; an empty stored time counts as no time.
bool given(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// "H:M" as two integers; nullopt for anything else.
std::optional<std::pair<int, int>> splitTime(const QString& text) {
    // Only the shape is checked, not the range: "25:30" gives 25 and 30, which wallClock later
    // rolls into the next day.
    const auto parts = QStringView(text).split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    bool okHour = false, okMinute = false;
    const int hour = parts[0].toInt(&okHour);
    const int minute = parts[1].toInt(&okMinute);
    if (!okHour || !okMinute) return std::nullopt;
    return std::pair{hour, minute};
}

// An integer as the date reader accepts it: an optional sign and ASCII digits.
std::optional<int> parseInt(QStringView s) {
    // Skipping the sign first means an empty text and a lone "-" both end at i == s.size() and are
    // refused.
    qsizetype i = (s.startsWith(u'-') || s.startsWith(u'+')) ? 1 : 0;
    if (i == s.size()) return std::nullopt;
    for (qsizetype k = i; k < s.size(); ++k) {
        if (s[k] < u'0' || s[k] > u'9') return std::nullopt;
    }
    bool ok = false;
    const int value = s.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QString monthName(int month) { return pick(kMonthNames, month); }
QString monthAbbr(int month) { return pick(kMonthAbbrs, month); }
QString weekdayName(int isoWeekday) { return pick(kWeekdayNames, isoWeekday); }
QString weekdayAbbr(int isoWeekday) { return pick(kWeekdayAbbrs, isoWeekday); }

namespace {

// Walks the pattern in runs of one repeated letter; the run length picks the form, so for 5 March
// "d MMM" gives "5 mar" and "dd MMMM" gives "05 marzo".
QString formatFields(const QDate& d, const QTime& time, QStringView pattern) {
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Quoted literal; '' stands for one quote.
            const qsizetype close = pattern.indexOf(u'\'', i + 1);
            if (close == i + 1) {
                out += u'\'';
                i += 2;
                continue;
            }
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) ++n;
        const int count = static_cast<int>(n);
        switch (c.unicode()) {
        case u'd': out += padded(d.day(), count >= 2 ? 2 : 1); break;
        case u'M':
            if (count >= 4) out += monthName(d.month());
            else if (count == 3) out += monthAbbr(d.month());
            else out += padded(d.month(), count);
            break;
        case u'E': out += count >= 4 ? weekdayName(d.dayOfWeek()) : weekdayAbbr(d.dayOfWeek()); break;
        // Two letters keep the last two digits (2026 gives "26"); other counts only set a minimum
        // width, so the year is not cut.
        case u'y': out += count == 2 ? padded(d.year() % 100, 2) : padded(d.year(), count); break;
        case u'H': out += padded(time.hour(), count >= 2 ? 2 : 1); break;
        case u'm': out += padded(time.minute(), count >= 2 ? 2 : 1); break;
        default: out += pattern.mid(i, n); break;
        }
        i += n;
    }
    return out;
}

}  // namespace

QString formatDate(const QDateTime& t, QStringView pattern) { return formatFields(t.date(), t.time(), pattern); }

QString formatDate(const QDate& d, QStringView pattern) { return formatFields(d, QTime(0, 0), pattern); }

namespace {

// The day and the time of day that hour:minute counted from the start of `date` fall on.
std::pair<QDate, QTime> wallClock(const QDate& date, int hour, int minute) {
    // Widened before multiplying so that a large hour cannot overflow int. 25:30 is 1530 minutes,
    // which is one day and 90 minutes: 01:30 of the next day.
    const qint64 total = qint64(hour) * 60 + minute;
    qint64 days = total / 1440;
    qint64 rest = total % 1440;
    // Division truncates toward zero, so -1 minute leaves days 0 and rest -1; the correction makes
    // them -1 and 1439, which is 23:59 of the day before.
    if (rest < 0) {
        rest += 1440;
        days -= 1;
    }
    return {date.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest * 60000))};
}

}  // namespace

QDateTime localDateTime(const QDate& date, int hour, int minute) {
    const auto [day, time] = wallClock(date, hour, minute);
    QDateTime dt(day, time);
    if (dt.isValid()) return dt;
    // Skipped by a daylight-saving change: read with the offset in force before the change.
    const QDateTime wall(day, time, Qt::UTC);
    // The wall time is held as UTC so that no zone rule alters it, and the offset is taken twelve
    // hours earlier. For 02:30 in Madrid on 29 March 2026 that offset is +1 h, giving 01:30 UTC,
    // which reads as 03:30 local time.
    const int offsetBefore = wall.addSecs(-12 * 3600).toLocalTime().offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(wall.toMSecsSinceEpoch() - qint64(offsetBefore) * 1000);
}

QDateTime zonedDateTime(const QDate& date, int hour, int minute, const QTimeZone& zone) {
    const auto [day, time] = wallClock(date, hour, minute);
    QDateTime dt(day, time, zone);
    if (dt.isValid()) return dt;
    // Skipped by a daylight-saving change: read with the offset in force before the change.
    const QDateTime wall(day, time, Qt::UTC);
    const int offsetBefore = zone.offsetFromUtc(wall.addSecs(-12 * 3600));
    return QDateTime::fromMSecsSinceEpoch(wall.toMSecsSinceEpoch() - qint64(offsetBefore) * 1000, zone);
}

QString todayIso(Now now) { return isoDate(now.local().date()); }

QString isoDate(const QDateTime& t) { return isoDate(t.date()); }

std::optional<QDateTime> parseIsoDate(const std::optional<QString>& text) {
    if (!text || text->size() != 10) return std::nullopt;
    const auto parts = QStringView(*text).split(u'-');
    if (parts.size() != 3) return std::nullopt;
    const auto year = parseInt(parts[0]);
    const auto month = parseInt(parts[1]);
    const auto day = parseInt(parts[2]);
    if (!year || !month || !day) return std::nullopt;
    // Roll over like calendar arithmetic: month 13 is January of the next year, day 0 the last
    // day of the month before.
    const QDate date = QDate(*year, 1, 1).addMonths(*month - 1).addDays(*day - 1);
    // Qt has no year 0, so "0000-01-01" ends up here as an invalid date.
    if (!date.isValid()) return std::nullopt;
    return date.startOfDay();
}

int calendarDaysBetween(const QDateTime& a, const QDateTime& b) {
    return static_cast<int>(a.date().daysTo(b.date()));
}

QDateTime addCalendarDays(const QDateTime& d, int n) { return d.date().addDays(n).startOfDay(); }

std::optional<QDateTime> relativeReminderAt(const std::optional<QString>& dueDate,
                                            const std::optional<QString>& dueTime, int offsetMinutes) {
    const auto date = parseIsoDate(dueDate);
    if (!date) return std::nullopt;
    const auto time = splitTime(given(dueTime) ? *dueTime : QStringLiteral("09:00"));
    if (!time) return std::nullopt;
    const QDateTime due = localDateTime(date->date(), time->first, time->second);
    // Subtracts elapsed time, not calendar days: 1440 minutes before 09:00 on a day whose clocks
    // sprang forward that night reads 08:00 the day before. A negative offset lands after the due
    // moment.
    return due.addSecs(-qint64(offsetMinutes) * 60);
}

QString dueLabel(const QString& date, const std::optional<QString>& dueTime, Now now) {
    const auto parsed = parseIsoDate(date);
    if (!parsed) return date;
    const QDateTime today = now.local();
    QString label;
    // Counted from today to the date, so future dates are positive; only the dates matter, and
    // 23:59 today still makes the next day "Mañana".
    switch (calendarDaysBetween(today, *parsed)) {
    case 0: label = QStringLiteral("Hoy"); break;
    case 1: label = QStringLiteral("Mañana"); break;
    case -1: label = QStringLiteral("Ayer"); break;
    default:
        label = parsed->date().year() == today.date().year() ? formatDate(*parsed, u"EEE, d MMM")
                                                            : formatDate(*parsed, u"d MMM y");
    }
    if (given(dueTime)) label += QStringLiteral(", ") + *dueTime;
    return label;
}

QString overdueLabel(const QString& date, const std::optional<QString>& time, Now now) {
    // The time is left out of this call so that the result can be compared with "Hoy"; with it the
    // label would be "Hoy, 10:00" and the test would miss.
    const QString label = dueLabel(date, std::nullopt, now);
    const QString dot = QStringLiteral("Vencida · ");
    if (label == QLatin1String("Hoy")) return given(time) ? dot + *time : QStringLiteral("Vencida hoy");
    return given(time) ? dot + label + QStringLiteral(", ") + *time : dot + label;
}

bool isOverdue(const std::optional<QString>& date, const std::optional<QString>& time, Now now) {
    if (!given(date)) return false;
    const QDateTime current = now.local();
    // Comparing as text gives calendar order only while both dates are zero-padded "YYYY-MM-DD".
    const QString today = isoDate(current.date());
    if (*date < today) return true;
    if (*date > today) return false;
    // Also compared as text, so the stored time needs two-digit hours: "9:05" would sort after
    // "10:00". The strict `<` keeps a task on time during its own minute, and one without a time
    // does not become overdue on its due day.
    return given(time) && *time < hhmm(current.time().hour(), current.time().minute());
}

QString agoLabel(const QDateTime& t, Now now) {
    const qint64 elapsed = t.msecsTo(now.local());
    constexpr qint64 minute = 60 * 1000;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    // A moment in the future gives a negative elapsed time and also reads "ahora".
    if (elapsed < minute) return QStringLiteral("ahora");
    if (elapsed < hour) return QStringLiteral("hace %1 min").arg(elapsed / minute);
    if (elapsed < day) return QStringLiteral("hace %1 h").arg(elapsed / hour);
    // "ayer" here means 24 to 48 elapsed hours, not the previous calendar day.
    if (elapsed < 2 * day) return QStringLiteral("ayer");
    return formatDate(t.toLocalTime(), u"d MMM");
}

QString reminderLabel(const QDateTime& t, Now now) {
    const QDateTime local = t.toLocalTime();
    return dueLabel(isoDate(local.date()), std::nullopt, now) + QStringLiteral(" a las ") +
           formatDate(local, u"H:mm");
}

QString shortDateTime(const QDateTime& t) { return formatDate(t.toLocalTime(), u"d MMM y, H:mm"); }

QString offsetLabel(int minutesBefore) {
    const int m = minutesBefore;
    if (m == 0) return QStringLiteral("Al vencer");
    // Uses the largest unit that divides evenly: 90 stays "90 min antes", 120 becomes "2 h antes"
    // and 1500 becomes "25 h antes".
    if (m % 1440 != 0) {
        if (m % 60 != 0) return QStringLiteral("%1 min antes").arg(m);
        return QStringLiteral("%1 h antes").arg(m / 60);
    }
    if (m == 1440) return QStringLiteral("1 día antes");
    return QStringLiteral("%1 días antes").arg(m / 1440);
}

QDateTime customReminderStart(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const int hour = local.time().hour();
    // Minutes are ignored: 10:00 and 10:59 both give 11:00. At 23 the next hour would be midnight,
    // so 09:00 is proposed instead.
    if (hour + 1 >= 24) return localDateTime(local.date().addDays(1), 9, 0);
    return localDateTime(local.date(), hour + 1, 0);
}

QString hhmm(int hour, int minute) { return padded(hour, 2) + QLatin1Char(':') + padded(minute, 2); }

QString shortDate(const QDate& d, Now now) {
    const bool sameYear = d.year() == now.local().date().year();
    return formatDate(d, sameYear ? u"d MMM" : u"d MMM y").remove(QLatin1Char('.'));
}

QString shortDate(const QDateTime& d, Now now) { return shortDate(d.date(), now); }

// The quotes around "de" are needed: unquoted, its d would print the day number.
QString longDay(const QDate& d) { return formatDate(d, u"EEEE, d 'de' MMMM"); }

QString longDay(const QDateTime& d) { return longDay(d.date()); }

QString capitalize(const QString& s) {
    if (s.isEmpty()) return s;
    return s.left(1).toUpper() + s.mid(1);
}

}  // namespace verdanel::dates
