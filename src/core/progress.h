#pragma once

#include "core/dates.h"
#include "records/garden_records.h"
#include "records/habit.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <array>
#include <limits>
#include <optional>
#include <utility>

// The progress page's periods and figures. Everything counts by game day (see habitGameDay): a
// task completed at 02:00 belongs to the day before.
namespace verdanel {

enum class PeriodKind { week = 0, month = 1, year = 2 };

// A week (from Monday), a month or a year, compared by value.
class ProgressPeriod {
public:
    // The period of that kind holding today's game day.
    static ProgressPeriod current(PeriodKind kind, dates::Now now = {});
    // The period of that kind holding the date.
    static ProgressPeriod containing(PeriodKind kind, const QDate& date);

    PeriodKind kind() const { return m_kind; }
    // The Monday of the week, the first of the month or 1 January.
    QDate start() const { return m_start; }

    // n weeks, months or years away (n may be negative).
    ProgressPeriod shift(int n) const;
    // The first date after the period.
    QDate end() const;
    // 7, 28-31 or 365-366.
    int days() const;
    // Days up to today's game day included: 0 before the period, `days` after it.
    int livedDays(dates::Now now = {}) const;
    bool contains(const QDate& date) const;
    bool isCurrent(dates::Now now = {}) const;
    // Whether the next period has already begun.
    bool hasNext(dates::Now now = {}) const;
    // The month index (0-11) in a year, the day index otherwise; -1 outside the period.
    int bucketOf(const QDate& date) const;
    // 12 for a year, else `days`.
    int bucketCount() const;

    friend bool operator==(const ProgressPeriod&, const ProgressPeriod&) = default;

private:
    ProgressPeriod(PeriodKind kind, QDate start) : m_kind(kind), m_start(start) {}

    PeriodKind m_kind;
    QDate m_start;
};

// The game days of many instants, each the same as habitGameDay gives, with the local offset
// looked up once per UTC day instead of once per instant (a day whose offset changes is read
// instant by instant).
class GameDayReader {
public:
    QDate operator()(const QDateTime& at);
    // The same for an instant in milliseconds since the epoch.
    QDate operator()(qint64 msSinceEpoch);

private:
    QHash<qint64, int> m_offsetOfDay;  // UTC day number -> offset in seconds, kNoOffset while it changes
    qint64 m_lastDay = std::numeric_limits<qint64>::min();  // the day looked up last, and its offset
    int m_lastOffset = 0;
};

// Completed tasks counted by the game day of their completion, over the days [from, until) they
// were counted for; any other day reads as none.
class CompletionDays {
public:
    CompletionDays() = default;
    CompletionDays(const QDate& from, const QDate& until);
    // Every instant on its game day (GameDayReader), the days spanning all of them.
    static CompletionDays of(const QList<QDateTime>& instants);

    // One more on the day; a day outside [from, until) is not kept.
    void add(const QDate& day, int n = 1);
    int on(const QDate& day) const;
    QDate from() const { return m_from; }
    QDate until() const { return m_from.addDays(m_counts.size()); }

private:
    QDate m_from;
    QList<int> m_counts;  // by day from m_from
};

// The instants that hold every completion whose game day lies in [from, until): a day wider on
// either side, so a stored time read as text (any offset) still falls inside.
std::pair<QDateTime, QDateTime> completionWindow(const QDate& from, const QDate& until);

struct HabitStatRow {
    Habit habit;
    int currentStreak = 0;
    int bestStreak = 0;
    std::optional<double> consistency;
};

struct ProgressStats {
    int tasksDone = 0;
    int harvested = 0;
    int habitsDone = 0;
    std::optional<double> avgConsistency;
    int ordenCount = 0;  // weeks in order
    int shells = 0;
    QList<int> taskBuckets;
    QList<int> habitBuckets;
    std::array<int, 7> weekday{};  // tasks plus habits, Monday first
    QList<HabitStatRow> rows;      // one per active habit, in the given order
};

// Habit logs grouped by habit id, as the store keeps them.
using HabitLogsByHabit = QHash<QString, QList<HabitLog>>;

// What computeProgressStats works out: everything, or only the counts (no habit rows, streaks or
// consistency), as for the period a summary compares with.
enum class StatsParts { all, counts };

// The figures of a period. With `days`, only the first `days` days of the period count (the
// previous period compared with the lived part of the current one). Streaks are as of `now`;
// consistency covers the lived part of the period.
ProgressStats computeProgressStats(const QList<Task>& completedTasks, const QList<HabitLog>& habitLogs,
                                   const QList<Habit>& habits, std::optional<int> days, dates::Now now,
                                   const ProgressPeriod& period, const QList<TaskList>& projects,
                                   const QList<Reward>& rewards);
// When each completed task was done (its `completedAt`; tasks without one are left out): all the
// figures need of a task.
QList<QDateTime> completionInstants(const QList<Task>& completedTasks);

// The same over completion instants and logs grouped by habit, as the store keeps them; `parts`
// may leave out the rows.
ProgressStats computeProgressStatsByHabit(const QList<QDateTime>& completedAt, const HabitLogsByHabit& habitLogs,
                                   const QList<Habit>& habits, std::optional<int> days, dates::Now now,
                                   const ProgressPeriod& period, const QList<TaskList>& projects,
                                   const QList<Reward>& rewards, StatsParts parts = StatsParts::all);
// The same over completions already counted by game day.
ProgressStats computeProgressStatsByHabit(const CompletionDays& completed, const HabitLogsByHabit& habitLogs,
                                   const QList<Habit>& habits, std::optional<int> days, dates::Now now,
                                   const ProgressPeriod& period, const QList<TaskList>& projects,
                                   const QList<Reward>& rewards, StatsParts parts = StatsParts::all);

// Which counts a heat level adds up: level({.tasks = true, .habits = false}).
struct HeatLayers {
    bool tasks = true;
    bool habits = true;
};

struct HeatmapCell {
    QDate day;
    int tasksDone = 0;
    int habitsDone = 0;

    // The sum of the switched-on counts as 0 (nothing), 1 (1), 2 (2-3), 3 (4-6) or 4 (7 and more).
    int level(HeatLayers layers = {}) const;
};

// Whole weeks, Monday first, from the week of the period's start to the week of its last day;
// days outside the period are included.
QList<QList<HeatmapCell>> buildHeatmap(const QList<Task>& completedTasks, const QList<HabitLog>& habitLogs,
                                       const ProgressPeriod& period);
QList<QList<HeatmapCell>> buildHeatmapByHabit(const QList<QDateTime>& completedAt, const HabitLogsByHabit& habitLogs,
                                       const ProgressPeriod& period);
QList<QList<HeatmapCell>> buildHeatmapByHabit(const CompletionDays& completed, const HabitLogsByHabit& habitLogs,
                                       const ProgressPeriod& period);

}  // namespace verdanel
