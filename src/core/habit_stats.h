#pragma once

#include "core/dates.h"
#include "core/habit_calendar.h"
#include "records/habit.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// How a habit's record reads: streaks, consistency, counts, day states and the day scores of the
// habit screens. Every "today" is the game day of `now` (see habitGameDay). Walks are bounded so
// that these run for every visible habit on every rebuild.
namespace verdanel {

struct HabitCounts {
    int done = 0;
    int due = 0;
    int failed = 0;
    int skipped = 0;
    friend bool operator==(const HabitCounts&, const HabitCounts&) = default;
};

struct HabitPulse {
    int done = 0;
    int total = 0;
    friend bool operator==(const HabitPulse&, const HabitPulse&) = default;
};

struct HabitDayScore {
    QDate day;
    int done = 0;
    int due = 0;
    friend bool operator==(const HabitDayScore&, const HabitDayScore&) = default;
};

struct HabitScoreSummary {
    std::optional<double> average;  // mean of done / due over the days with something due
    int none = 0;
    int partial = 0;
    int perfect = 0;
};

enum class HabitDayState { none, off, skipped, failed, pending, partial, done };
// "none", "off", "skipped", "failed", "pending", "partial", "done".
QString habitDayStateName(HabitDayState state);

// Current run in the habit's own periods. A habit to quit counts whole days since `startedAt`.
// For positive habits the current day, week or month is still open: a missing or pending log
// there neither counts nor breaks the run, a failed one ends it. Skipped periods never break it.
int habitCurrentStreak(const Habit& habit, const QList<HabitLog>& logs, dates::Now now = {});
// The same over logs already indexed by period key.
int habitCurrentStreak(const Habit& habit, const HabitLogIndex& logs, dates::Now now = {});

// Longest run. Habits to quit: the longest clean span between the first start and the relapses,
// or the current one. Daily habits: from the start date to today. Weekly habits look back 53
// weeks and monthly ones 25 months, so their best may read below their current streak.
int habitBestStreak(const Habit& habit, const QList<HabitLog>& logs, dates::Now now = {});

// Past its end date (the end date itself still counts), or, for positive habits, once the best
// streak reaches `endStreak`.
bool habitEnded(const Habit& habit, const QList<HabitLog>& logs, dates::Now now = {});

// Share 0-1 of the periods kept over the last `days` days (weeks: days / 7 rounded up, 1-52;
// months: days / 30 rounded up, 1-24), never before the start. Absent when nothing counts.
std::optional<double> habitConsistency(const Habit& habit, const QList<HabitLog>& logs, int days = 30,
                                       dates::Now now = {});

// Periods from `from` (not before the start) to `to` (not after today). Habits to quit count
// days whatever their period, and every day without a relapse is done.
HabitCounts habitCounts(const Habit& habit, const QList<HabitLog>& logs, const QDate& from, const QDate& to,
                        dates::Now now = {});

HabitDayState habitDayState(const Habit& habit, const HabitLogIndex& logs, const QDate& date,
                            dates::Now now = {});

// The daily habits and habits to quit kept on a day, over those that counted. Weekly and monthly
// habits never count. A day after today gives 0 of 0.
HabitPulse habitPulseForDay(const QList<Habit>& habits, const QHash<QString, HabitLogIndex>& logsByHabit,
                            const QDate& date, dates::Now now = {});

// Length (at most 60) of the run of done days of a daily habit that ends on the date; 0 when the
// date is not done.
int habitRunLengthOnDay(const Habit& habit, const HabitLogIndex& logs, const QDate& date);

// The run a skipped date carries on: the run of the nearest due, unskipped date before it within
// 14 days when that date is done, else 1.
int habitChainStrengthForSkip(const Habit& habit, const HabitLogIndex& logs, const QDate& date);

// One score per date from `from` to `to` (not after today) over the positive daily habits given.
QList<HabitDayScore> habitDayScores(const QList<Habit>& habits, const QHash<QString, QList<HabitLog>>& logsByHabit,
                                    const QDate& from, const QDate& to, dates::Now now = {});

HabitScoreSummary habitScoreSummary(const QList<HabitDayScore>& scores);

// Mean of done / due per weekday, Monday first; absent for a weekday with nothing due.
std::array<std::optional<double>, 7> habitWeekdayRhythm(const QList<HabitDayScore>& scores);

}  // namespace verdanel
