/*
 * Turns dates into the keys that habit logs are filed under, and turns habits, keys and durations
 * into Spanish text. A date goes through habitPeriodKey to become a day, week or month key, which
 * habitLogId folds into a log id and habitPeriodLabel puts back into words. habitGameDay picks the
 * date an instant counts for, running four hours behind the clock. habitNegativeElapsed yields a
 * duration that the three formatElapsed functions show in differing detail.
 */
#include "core/habit_calendar.h"

#include "records/ids.h"

#include <QStringList>

#include <array>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Writes `value` (0 <= value < 10^width) as `width` digits.
void putDigits(QChar* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
}

// "YYYY" + separator + two digits, for years 0..9999.
QString yearAndTwo(int year, QStringView separator, int two) {
    // The buffer starts uninitialized, so the writes below must fill all of it: four year digits,
    // the separator and the last two digits.
    QString key(4 + separator.size() + 2, Qt::Uninitialized);
    QChar* out = key.data();
    putDigits(out, year, 4);
    for (qsizetype i = 0; i < separator.size(); ++i) out[4 + i] = separator[i];
    putDigits(out + 4 + separator.size(), two, 2);
    return key;
}

// The width is a minimum: a year above 9999 keeps all its digits here, where putDigits would drop
// the leading ones.
QString padded(int value, int width) { return u"%1"_s.arg(value, width, 10, QLatin1Char('0')); }

bool fourDigitYear(int year) { return year >= 0 && year <= 9999; }

bool allDigits(QStringView s) {
    for (const QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return !s.isEmpty();
}

// A stored ISO 8601 text as a local date-time: with a zone designator or an offset it is an
// instant, without one it is local time, and a plain date is local midnight.
std::optional<QDateTime> parseLocalTimestamp(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) return d.startOfDay();
        return std::nullopt;
    }
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) return std::nullopt;
    return dt.toLocalTime();
}

QString plural(qint64 n, const QString& one, const QString& many) { return n == 1 ? one : many; }

struct ElapsedParts {
    qint64 days, hours, minutes, seconds;
};

// Fractions of a second are cut off. For example, 93784 s gives 1 day, 2 hours, 3 minutes and 4
// seconds; each part is what the larger units leave over.
ElapsedParts split(std::chrono::milliseconds elapsed) {
    const qint64 total = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return {total / 86400, (total / 3600) % 24, (total / 60) % 60, total % 60};
}

}  // namespace

QDate habitGameDay(dates::Now now) { return habitGameDay(now.local()); }

// At 03:59 on an ordinary night the result is still the previous date, and at 04:00 it is the new
// one. When the clocks go forward an hour during the night, the change comes at 05:00 on the
// clock, because elapsed time is what counts.
QDate habitGameDay(const QDateTime& at) {
    // Four hours of elapsed time before the instant, read back as a local date.
    return QDateTime::fromMSecsSinceEpoch(at.toMSecsSinceEpoch() - 4LL * 3600 * 1000).date();
}

QString habitDayKey(const QDate& date) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);  // one calendar conversion for the three parts
    if (!date.isValid() || !fourDigitYear(year)) return isoDate(date);
    QString key(10, Qt::Uninitialized);
    QChar* out = key.data();
    putDigits(out, year, 4);
    out[4] = u'-';
    putDigits(out + 5, month, 2);
    out[7] = u'-';
    putDigits(out + 8, day, 2);
    return key;
}

// The three key shapes differ in length (8, 7 and 10 characters for four-digit years), and
// habitPeriodLabel relies on that to tell them apart.
QString habitPeriodKey(const Habit& habit, const QDate& date) {
    if (habit.isWeekly()) return habitIsoWeekKey(date);
    if (habit.isMonthly()) return habitMonthKey(date);
    return habitDayKey(date);
}

// An ISO week belongs to the year that holds its Thursday, so the year may differ from the date's
// own. Monday 30 December 2024 has its Thursday on 2 January 2025, one day after 1 January; 1 / 7
// + 1 gives week 1 of 2025.
IsoWeek isoWeekOf(const QDate& date) {
    const QDate thursday = date.addDays(4 - date.dayOfWeek());
    const int year = thursday.year();
    const qint64 days = QDate(year, 1, 1).daysTo(thursday);
    return {static_cast<int>(days / 7) + 1, year};
}

QString habitIsoWeekKey(const QDate& date) {
    const IsoWeek w = isoWeekOf(date);
    if (fourDigitYear(w.year)) return yearAndTwo(w.year, u"-W", w.week);
    return padded(w.year, 4) + u"-W"_s + padded(w.week, 2);
}

QString habitMonthKey(const QDate& date) {
    if (fourDigitYear(date.year())) return yearAndTwo(date.year(), u"-", date.month());
    return padded(date.year(), 4) + u'-' + padded(date.month(), 2);
}

QDate habitWeekMonday(const QDate& date) { return date.addDays(1 - date.dayOfWeek()); }

QDate habitStartDate(const Habit& habit, dates::Now now) {
    if (habit.initialStartedAt.isValid()) return habit.initialStartedAt.toLocalTime().date();
    if (habit.createdAt.isValid()) return habit.createdAt.toLocalTime().date();
    return now.local().date();
}

// Only daily habits look at daysOfWeek, where 1 is Monday and 7 is Sunday; with an empty list they
// are never due. The archived test comes first because it overrides every kind of habit.
bool habitDueOnDay(const Habit& habit, const QDate& date) {
    if (habit.isArchived()) return false;
    if (habit.isNegative() || habit.isWeekly() || habit.isMonthly()) return true;
    return habit.daysOfWeek.contains(date.dayOfWeek());
}

// A version 5 UUID depends only on its input, so the same habit and period give the same id
// wherever it is computed. Changing the prefix or the separator would cut the link to ids already
// stored.
QString habitLogId(const QString& habitId, const QString& periodKey) {
    return uuid5(QString::fromLatin1(kDnsNamespace), u"habit-log:"_s + habitId + u':' + periodKey);
}

HabitLogIndex indexHabitLogs(const QList<HabitLog>& logs) {
    HabitLogIndex index;
    index.reserve(logs.size());
    for (const HabitLog& log : logs) index.insert(log.periodKey, log);
    return index;
}

QString habitPeriodLabel(const QString& periodKey) {
    const QStringView key(periodKey);
    // The digit checks matter because toInt also accepts signs and blanks. "2025-W03" reads as
    // "Semana 3 de 2025", the conversion dropping the leading zero.
    if (key.size() == 8 && allDigits(key.first(4)) && key.sliced(4, 2) == u"-W" && allDigits(key.sliced(6))) {
        return u"Semana "_s + QString::number(key.sliced(6).toInt()) + u" de "_s + key.first(4).toString();
    }
    if (key.size() == 7 && allDigits(key.first(4)) && key[4] == u'-' && allDigits(key.sliced(5))) {
        const QString month = dates::monthName(key.sliced(5).toInt());
        // A month outside 01-12 has no name: the key stays as it is.
        if (month.isEmpty()) return periodKey;
        return dates::capitalize(month) + u" de "_s + key.first(4).toString();
    }
    if (const auto at = parseLocalTimestamp(periodKey)) return dates::formatDate(at->date(), u"EEE d MMM yyyy");
    return periodKey;
}

QString habitEndLabel(const Habit& habit) {
    if (habit.endDate) {
        const QDate& d = *habit.endDate;
        return u"Termina el %1/%2/%3"_s.arg(d.day()).arg(d.month()).arg(d.year());
    }
    if (habit.endStreak) {
        const int n = *habit.endStreak;
        QString unit;
        if (habit.isWeekly()) unit = plural(n, u"semana"_s, u"semanas"_s);
        else if (habit.isMonthly()) unit = plural(n, u"mes"_s, u"meses"_s);
        else unit = plural(n, u"día"_s, u"días"_s);
        return u"Termina tras una racha de %1 %2"_s.arg(n).arg(unit);
    }
    return u"Nunca termina"_s;
}

// The order of the tests decides: a negative habit shows "Para dejar" whatever its cadence. The
// unit is filled in after the target, so a percent sign inside it is not taken for a placeholder.
QString habitCadenceLabel(const Habit& habit) {
    if (habit.isNegative()) return u"Para dejar"_s;
    if (habit.isWeekly())
        return habit.target < 2 ? u"Cada semana"_s : u"%1 %2 / semana"_s.arg(habit.target).arg(habit.unit);
    if (habit.isMonthly())
        return habit.target < 2 ? u"Cada mes"_s : u"%1 %2 / mes"_s.arg(habit.target).arg(habit.unit);
    const QList<int>& days = habit.daysOfWeek;
    if (days.size() == 7) return u"Cada día"_s;
    if (days.size() == 5 && !days.contains(6) && !days.contains(7)) return u"Lunes a viernes"_s;
    static const std::array<QChar, 7> letters{u'L', u'M', u'X', u'J', u'V', u'S', u'D'};
    QStringList parts;
    for (int d : days)
        if (d >= 1 && d <= 7) parts.append(QString(letters[d - 1]));
    return parts.join(u" · "_s);
}

QString habitStreakLabel(const Habit& habit, int count) {
    if (habit.isWeekly()) return QString::number(count) + u" sem"_s;
    if (habit.isMonthly()) return QString::number(count) + u" m"_s;
    return QString::number(count);
}

// A start that is invalid or lies in the future counts as zero, so the formatters never get a
// negative duration from here.
std::chrono::milliseconds habitNegativeElapsed(const Habit& habit, dates::Now now) {
    if (!habit.startedAt.isValid()) return std::chrono::milliseconds(0);
    const qint64 ms = habit.startedAt.toUTC().msecsTo(now.local().toUTC());
    return std::chrono::milliseconds(ms > 0 ? ms : 0);
}

// Minutes disappear once a full day has passed: 1 day and 45 minutes reads "1 día", while 2 hours
// and 5 minutes reads "2 h 5 min".
QString formatElapsedNatural(std::chrono::milliseconds elapsed) {
    const ElapsedParts p = split(elapsed);
    if (p.days >= 1) {
        QString text = QString::number(p.days) + u' ' + plural(p.days, u"día"_s, u"días"_s);
        if (p.hours >= 1) text += u" y %1 h"_s.arg(p.hours);
        return text;
    }
    if (p.hours == 0) return u"%1 min"_s.arg(p.minutes);
    if (p.minutes == 0) return u"%1 h"_s.arg(p.hours);
    return u"%1 h %2 min"_s.arg(p.hours).arg(p.minutes);
}

QString formatElapsedFull(std::chrono::milliseconds elapsed) {
    const ElapsedParts p = split(elapsed);
    QStringList parts;
    if (p.days >= 1) parts.append(QString::number(p.days) + u' ' + plural(p.days, u"día"_s, u"días"_s));
    parts.append(QString::number(p.hours) + u' ' + plural(p.hours, u"hora"_s, u"horas"_s));
    parts.append(u"%1 min"_s.arg(p.minutes));
    parts.append(u"%1 s"_s.arg(p.seconds));
    return parts.join(u' ');
}

// Shows only the largest unit and rounds down, so 47 hours reads "1 d".
QString formatElapsedBadge(std::chrono::milliseconds elapsed) {
    const ElapsedParts p = split(elapsed);
    if (p.days >= 1) return u"%1 d"_s.arg(p.days);
    if (p.hours == 0) return u"%1 min"_s.arg(p.minutes);
    return u"%1 h"_s.arg(p.hours);
}

// The result is strictly above days, so reaching 7 already points to 14. Past the table it is the
// next multiple of 100: 1000 gives (10 + 1) * 100 = 1100.
int habitNextMilestone(int days) {
    static constexpr std::array<int, 11> milestones{7, 14, 30, 60, 90, 100, 180, 200, 365, 500, 1000};
    for (int m : milestones)
        if (m > days) return m;
    return (days / 100 + 1) * 100;
}

}  // namespace verdanel
