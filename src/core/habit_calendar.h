#pragma once

#include "core/dates.h"
#include "records/habit.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>

// Where habits and their logs sit on the calendar. Habit days are game days: a day runs from
// 04:00 to 04:00 local time. Dates are local calendar dates stepped with QDate arithmetic, so
// daylight-saving changes never disturb a day count. Weekdays are 1 (Monday) to 7 (Sunday).
namespace verdanel {

// Logs of one habit by period key; of two logs with one key the later in the input wins.
using HabitLogIndex = QHash<QString, HabitLog>;

// The local date of now minus four elapsed hours: from 00:00 to 03:59 it is still yesterday.
QDate habitGameDay(dates::Now now = {});
// The game day of an instant (in any time spec).
QDate habitGameDay(const QDateTime& at);

// The daily key of a date, "YYYY-MM-DD" (the same text as isoDate, written without a pattern:
// the habit walks build thousands of keys).
QString habitDayKey(const QDate& date);
// The period key of a date for the habit's period: "YYYY-MM-DD", "YYYY-Www" or "YYYY-MM".
QString habitPeriodKey(const Habit& habit, const QDate& date);
// "YYYY-Www" of the ISO 8601 week holding the date (2024-12-30 is 2025-W01).
QString habitIsoWeekKey(const QDate& date);
// "YYYY-MM".
QString habitMonthKey(const QDate& date);

struct IsoWeek {
    int week = 0;  // 1..53
    int year = 0;  // the ISO week-numbering year
    friend bool operator==(const IsoWeek&, const IsoWeek&) = default;
};
IsoWeek isoWeekOf(const QDate& date);

// The Monday of the date's week.
QDate habitWeekMonday(const QDate& date);

// Local date of the habit's first start, else of its creation, else today's calendar date.
QDate habitStartDate(const Habit& habit, dates::Now now = {});

// Whether the habit is open on the date: never when archived; every day for habits to quit and
// for weekly and monthly habits; on the days of `daysOfWeek` for daily habits. Start and end
// dates are the caller's business.
bool habitDueOnDay(const Habit& habit, const QDate& date);

// The id every device derives for a habit's log of one period: UUID v5 in the DNS namespace of
// "habit-log:<habitId>:<periodKey>".
QString habitLogId(const QString& habitId, const QString& periodKey);

HabitLogIndex indexHabitLogs(const QList<HabitLog>& logs);

// "Semana 2 de 2025", "Marzo de 2025", "vie 7 mar 2025"; any other text comes back unchanged.
QString habitPeriodLabel(const QString& periodKey);
// "Termina el 7/3/2025", "Termina tras una racha de 3 semanas" or "Nunca termina".
QString habitEndLabel(const Habit& habit);
// "Para dejar", "Cada semana", "3 veces / semana", "Cada mes", "Cada día", "Lunes a viernes",
// "L · X · V".
QString habitCadenceLabel(const Habit& habit);
// "5", "5 sem" (weekly) or "5 m" (monthly).
QString habitStreakLabel(const Habit& habit, int count);

// Time since the current clean run of a habit to quit began; zero without a start or with a
// start in the future.
std::chrono::milliseconds habitNegativeElapsed(const Habit& habit, dates::Now now = {});

// "1 día", "3 días y 5 h", "2 h 15 min", "45 min", "3 h".
QString formatElapsedNatural(std::chrono::milliseconds elapsed);
// "2 días 0 horas 5 min 9 s", "0 horas 3 min 0 s".
QString formatElapsedFull(std::chrono::milliseconds elapsed);
// "4 d", "3 h" or "12 min".
QString formatElapsedBadge(std::chrono::milliseconds elapsed);

// The next of 7, 14, 30, 60, 90, 100, 180, 200, 365, 500, 1000 above the days; from 1000 on the
// next multiple of 100 above them.
int habitNextMilestone(int days);

}  // namespace verdanel
