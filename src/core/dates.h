#pragma once

#include "records/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// Calendar arithmetic and the Spanish date texts every layer shares. Dates travel as "YYYY-MM-DD"
// texts and times of day as "HH:MM"; both are local to the device. Month and weekday names come
// from our own tables, never from QLocale.
namespace verdanel::dates {

// The "now" a routine is evaluated at: a given moment, a clock, or (by default) the system clock.
class Now {
public:
    Now() : m_clock(&Clock::real()) {}
    Now(const QDateTime& at) : m_at(at) {}          // NOLINT: implicit on purpose
    Now(const Clock& clock) : m_clock(&clock) {}    // NOLINT: implicit on purpose
    QDateTime local() const { return m_at ? m_at->toLocalTime() : m_clock->nowLocal(); }

private:
    const Clock* m_clock = nullptr;
    std::optional<QDateTime> m_at;
};

// Spanish names: month 1..12, weekday 1 (Monday) .. 7 (Sunday). Empty out of range.
QString monthName(int month);         // "enero"
QString monthAbbr(int month);         // "ene", ..., "sept", ..., "dic"
QString weekdayName(int isoWeekday);  // "lunes"
QString weekdayAbbr(int isoWeekday);  // "lun", "mar", "mié", ...

// Formats the fields of t as they read (no time-zone conversion) with a date pattern:
// d dd, M MM MMM MMMM, EEE EEEE, y yyyy, H HH, m mm and 'quoted' literals.
QString formatDate(const QDateTime& t, QStringView pattern);
QString formatDate(const QDate& d, QStringView pattern);

// Local date-time of a date at hour:minute. A time skipped by a daylight-saving change is read with
// the offset in force before the change (02:30 on a spring-forward night is 03:30). Hours and
// minutes outside their range roll over.
QDateTime localDateTime(const QDate& date, int hour, int minute);
// The same in `zone` instead of the device's own zone.
QDateTime zonedDateTime(const QDate& date, int hour, int minute, const QTimeZone& zone);

// isoDate of the local date of now.
QString todayIso(Now now = {});

// "YYYY-MM-DD" of the year, month and day as they read (year padded to at least four digits).
using verdanel::isoDate;
QString isoDate(const QDateTime& t);

// Local midnight of a ten-character "Y-M-D" text of three integers; out-of-range parts roll over
// (2026-02-30 is 2 March). nullopt for anything else.
std::optional<QDateTime> parseIsoDate(const std::optional<QString>& text);

// Whole calendar days from a's date to b's date, each read in its own time zone; negative when b
// is earlier. Daylight-saving changes never shift the count.
int calendarDaysBetween(const QDateTime& a, const QDateTime& b);

// Local midnight n calendar days after d's date.
QDateTime addCalendarDays(const QDateTime& d, int n);

// The moment of a reminder offsetMinutes before the due moment (the due time, or 09:00 without
// one). nullopt without a parsable due date, or with a due time that is not "H:M".
std::optional<QDateTime> relativeReminderAt(const std::optional<QString>& dueDate,
                                            const std::optional<QString>& dueTime, int offsetMinutes);

// "Hoy", "Mañana", "Ayer", "jue, 5 mar" (this year) or "5 mar 2027", followed by ", " and the due
// time when one is given; a text that is not a date comes back unchanged.
QString dueLabel(const QString& date, const std::optional<QString>& dueTime = std::nullopt, Now now = {});

// "Vencida hoy", "Vencida · 10:00", "Vencida · Ayer", "Vencida · lun, 2 mar, 10:00".
QString overdueLabel(const QString& date, const std::optional<QString>& time = std::nullopt, Now now = {});

// Whether the due moment has passed: a task due at 10:00 is overdue from 10:01.
bool isOverdue(const std::optional<QString>& date, const std::optional<QString>& time = std::nullopt,
               Now now = {});

// "ahora", "hace 5 min", "hace 3 h", "ayer", else "d MMM" of t's local date.
QString agoLabel(const QDateTime& t, Now now = {});

// dueLabel of t's local date, " a las ", and its local time as "H:mm" ("Mañana a las 9:05").
QString reminderLabel(const QDateTime& t, Now now = {});

// t in local time as "d MMM y, H:mm".
QString shortDateTime(const QDateTime& t);

// "Al vencer", "30 min antes", "2 h antes", "1 día antes", "2 días antes".
QString offsetLabel(int minutesBefore);

// The next whole hour after now, or 09:00 of the next day from 23:00 on.
QDateTime customReminderStart(const QDateTime& now);

// "HH:MM", both padded to two digits.
QString hhmm(int hour, int minute);

// "d MMM" in now's year, else "d MMM y"; every "." removed.
QString shortDate(const QDate& d, Now now = {});
QString shortDate(const QDateTime& d, Now now = {});

// "jueves, 5 de marzo" (not capitalized).
QString longDay(const QDate& d);
QString longDay(const QDateTime& d);

// The first UTF-16 unit upper-cased, the rest unchanged.
QString capitalize(const QString& s);

}  // namespace verdanel::dates
