/*
 * Turns completions, habit logs, harvested projects and rewards into the figures and the heatmap
 * of a week, month or year. Completion instants are mapped to game days by GameDayReader and
 * tallied in CompletionDays, and the other overloads end in the ones that take such a tally.
 * ProgressPeriod supplies the half-open date range and the bucket index for a day. Habit logs take
 * their day from their key or their last local write, without the four-hour shift that completions
 * get.
 */
#include "core/progress.h"

#include "core/habit_calendar.h"
#include "core/habit_stats.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace verdanel {

namespace {

QDate firstOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }

// The game day of a completion or harvest stamp; absent when there is none.
std::optional<QDate> gameDayOf(const std::optional<QDateTime>& stamp) {
    if (!stamp || !stamp->isValid()) return std::nullopt;
    return habitGameDay(*stamp);
}

// The day a done log counts for: its date for a daily key, else the local date of its last write.
std::optional<QDate> doneLogDay(const HabitLog& log) {
    // A ten-character key is read as a date and nothing else: if neither parser accepts it, the
    // log has no day and updatedAt is not consulted.
    if (log.periodKey.size() == 10) {
        // A real date reads as itself; only a key that rolls over needs the calendar arithmetic.
        if (const auto day = parseIsoDate(log.periodKey)) return day;
        const auto at = dates::parseIsoDate(log.periodKey);
        if (at) return at->date();
        return std::nullopt;
    }
    if (!log.updatedAt.isValid()) return std::nullopt;
    return log.updatedAt.toLocalTime().date();
}

constexpr qint64 kDayMs = 86400LL * 1000;
constexpr qint64 kEpochJulianDay = 2440588;  // 1970-01-01
// The lowest int cannot be a real UTC offset, so it is free to mark a day whose offset changes.
constexpr int kNoOffset = std::numeric_limits<int>::min();

// Rounds towards minus infinity where plain division rounds towards zero: -1 ms divided by a day
// gives -1, so an instant just before 1970 falls on the previous day and not on day 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int localOffsetAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc(); }

}  // namespace

QDate GameDayReader::operator()(const QDateTime& at) { return (*this)(at.toMSecsSinceEpoch()); }

// Shifts the instant back, finds its UTC day and applies that day's cached offset to get a local
// date. With an offset of 7200 s, 01:30 UTC on 10 March shifts to 21:30 UTC on the 9th, which is
// 23:30 local time, so the game day is the 9th.
QDate GameDayReader::operator()(qint64 msSinceEpoch) {
    // The game day is the local date four hours before the instant.
    const qint64 ms = msSinceEpoch - 4LL * 3600 * 1000;
    const qint64 day = floorDiv(ms, kDayMs);
    // Consecutive instants of one UTC day skip the hash. The initial m_lastDay lies far below the
    // day number of any timestamp, so the first call does the lookup.
    if (day != m_lastDay) {
        auto it = m_offsetOfDay.constFind(day);
        if (it == m_offsetOfDay.cend()) {
            // Equal offsets at the first and last millisecond are taken to hold for the whole UTC
            // day.
            const int first = localOffsetAt(day * kDayMs);
            const int last = localOffsetAt((day + 1) * kDayMs - 1);
            it = m_offsetOfDay.insert(day, first == last ? first : kNoOffset);
        }
        m_lastDay = day;
        m_lastOffset = *it;
    }
    // Passes the original instant, not the shifted ms, because habitGameDay makes the shift
    // itself.
    if (m_lastOffset == kNoOffset) return habitGameDay(QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC));
    return QDate::fromJulianDay(kEpochJulianDay + floorDiv(ms + qint64(m_lastOffset) * 1000, kDayMs));
}

// An invalid start, or an end that is not after it, gives an empty tally that reads as 0 on every
// day.
CompletionDays::CompletionDays(const QDate& from, const QDate& until)
    : m_from(from), m_counts(from.isValid() && until > from ? from.daysTo(until) : 0, 0) {}

CompletionDays CompletionDays::of(const QList<QDateTime>& instants) {
    QList<QDate> days;
    days.reserve(instants.size());
    GameDayReader gameDay;
    for (const QDateTime& at : instants)
        if (at.isValid()) days.append(gameDay(at));
    if (days.isEmpty()) return {};
    const auto [first, last] = std::minmax_element(days.cbegin(), days.cend());
    // The end is exclusive, hence the added day: instants on the 3rd and the 5th need three slots.
    CompletionDays out(*first, last->addDays(1));
    for (const QDate& day : std::as_const(days)) out.add(day);
    return out;
}

void CompletionDays::add(const QDate& day, int n) {
    // daysTo gives 0 when either date is invalid, so without this check an invalid day would be
    // counted in the first slot.
    if (!day.isValid() || !m_from.isValid()) return;
    const qint64 i = m_from.daysTo(day);
    if (i >= 0 && i < m_counts.size()) m_counts[i] += n;
}

int CompletionDays::on(const QDate& day) const {
    if (!day.isValid() || !m_from.isValid()) return 0;
    const qint64 i = m_from.daysTo(day);
    return i >= 0 && i < m_counts.size() ? m_counts[i] : 0;
}

// For 3 March until 10 March the window runs from midnight on 2 March to midnight on 11 March,
// both in local time.
std::pair<QDateTime, QDateTime> completionWindow(const QDate& from, const QDate& until) {
    return {QDateTime(from.addDays(-1), QTime(0, 0)), QDateTime(until.addDays(1), QTime(0, 0))};
}

ProgressPeriod ProgressPeriod::current(PeriodKind kind, dates::Now now) {
    return containing(kind, habitGameDay(now));
}

ProgressPeriod ProgressPeriod::containing(PeriodKind kind, const QDate& date) {
    switch (kind) {
    case PeriodKind::week: return {kind, habitWeekMonday(date)};
    case PeriodKind::month: return {kind, firstOfMonth(date)};
    case PeriodKind::year: return {kind, QDate(date.year(), 1, 1)};
    }
    return {kind, date};
}

ProgressPeriod ProgressPeriod::shift(int n) const {
    switch (m_kind) {
    case PeriodKind::week: return {m_kind, m_start.addDays(7LL * n)};
    // addMonths shortens the day to fit the target month. Starting from the 1st leaves nothing to
    // shorten, so shifting forth and back returns the same period.
    case PeriodKind::month: return {m_kind, firstOfMonth(m_start).addMonths(n)};
    case PeriodKind::year: return {m_kind, QDate(m_start.year() + n, 1, 1)};
    }
    return *this;
}

QDate ProgressPeriod::end() const { return shift(1).m_start; }

// Calendar days, so a day of 23 or 25 hours still counts as one.
int ProgressPeriod::days() const { return static_cast<int>(m_start.daysTo(end())); }

int ProgressPeriod::livedDays(dates::Now now) const {
    const QDate today = habitGameDay(now);
    if (today < m_start) return 0;
    // Today itself counts, hence the 1: on the Wednesday of a week daysTo gives 2 and the result
    // is 3.
    if (today < end()) return static_cast<int>(m_start.daysTo(today)) + 1;
    return days();
}

bool ProgressPeriod::contains(const QDate& date) const { return date >= m_start && date < end(); }

bool ProgressPeriod::isCurrent(dates::Now now) const { return contains(habitGameDay(now)); }

bool ProgressPeriod::hasNext(dates::Now now) const {
    const QDate today = habitGameDay(now);
    if (contains(today)) return false;
    // A period still to come also answers false, because its end lies after today.
    return end() <= today;
}

int ProgressPeriod::bucketOf(const QDate& date) const {
    if (!contains(date)) return -1;
    if (m_kind == PeriodKind::year) return date.month() - 1;
    return static_cast<int>(m_start.daysTo(date));
}

int ProgressPeriod::bucketCount() const { return m_kind == PeriodKind::year ? 12 : days(); }

ProgressStats computeProgressStats(const QList<Task>& completedTasks, const QList<HabitLog>& habitLogs,
                                   const QList<Habit>& habits, std::optional<int> days, dates::Now now,
                                   const ProgressPeriod& period, const QList<TaskList>& projects,
                                   const QList<Reward>& rewards) {
    // Groups the flat logs by habit id, since the streaks and the consistency are worked out from
    // one habit's logs at a time.
    HabitLogsByHabit byHabit;
    for (const HabitLog& log : habitLogs) byHabit[log.habitId].append(log);
    return computeProgressStatsByHabit(completionInstants(completedTasks), byHabit, habits, days, now, period, projects,
                                       rewards);
}

QList<QDateTime> completionInstants(const QList<Task>& completedTasks) {
    QList<QDateTime> out;
    out.reserve(completedTasks.size());
    for (const Task& task : completedTasks)
        if (task.completedAt && task.completedAt->isValid()) out.append(*task.completedAt);
    return out;
}

ProgressStats computeProgressStatsByHabit(const QList<QDateTime>& completedAt, const HabitLogsByHabit& habitLogs,
                                   const QList<Habit>& habits, std::optional<int> days, dates::Now now,
                                   const ProgressPeriod& period, const QList<TaskList>& projects,
                                   const QList<Reward>& rewards, StatsParts parts) {
    return computeProgressStatsByHabit(CompletionDays::of(completedAt), habitLogs, habits, days, now, period, projects,
                                       rewards, parts);
}

ProgressStats computeProgressStatsByHabit(const CompletionDays& completed, const HabitLogsByHabit& habitLogs,
                                   const QList<Habit>& habits, std::optional<int> days, dates::Now now,
                                   const ProgressPeriod& period, const QList<TaskList>& projects,
                                   const QList<Reward>& rewards, StatsParts parts) {
    // The limit is exclusive: with days = 3, a week from Monday stops before Thursday. It may also
    // lie beyond the period, which is why counts tests both bounds.
    const QDate limit = days ? period.start().addDays(*days) : period.end();
    const auto counts = [&](const QDate& day) { return period.contains(day) && day < limit; };

    ProgressStats stats;
    stats.taskBuckets = QList<int>(period.bucketCount(), 0);
    stats.habitBuckets = QList<int>(period.bucketCount(), 0);

    // Taking the earlier end keeps the loop inside the period; outside it bucketOf gives -1, which
    // is no valid list index.
    const QDate taskEnd = std::min(limit, period.end());
    for (QDate day = period.start(); day < taskEnd; day = day.addDays(1)) {
        const int n = completed.on(day);
        if (n == 0) continue;
        stats.tasksDone += n;
        stats.taskBuckets[period.bucketOf(day)] += n;
        // dayOfWeek runs from 1 to 7 and the array from 0 to 6. The habit loop below adds to the
        // same array.
        stats.weekday[day.dayOfWeek() - 1] += n;
    }

    for (const TaskList& project : projects) {
        if (project.stage() != ProjectStatus::harvested) continue;
        const auto day = gameDayOf(project.harvestedAt);
        if (day && counts(*day)) ++stats.harvested;
    }

    for (const Reward& reward : rewards) {
        // Rewards already carry a day, so no time conversion is needed here. One with the reason
        // "orden" adds both to the shells and to ordenCount.
        if (!reward.day.isValid() || !counts(reward.day)) continue;
        stats.shells += reward.amount;
        if (reward.reason == QLatin1String("orden")) ++stats.ordenCount;
    }

    for (const QList<HabitLog>& logs : habitLogs) {
        for (const HabitLog& log : logs) {
            if (!log.isDone()) continue;
            const auto day = doneLogDay(log);
            if (!day || !counts(*day)) continue;
            ++stats.habitsDone;
            ++stats.habitBuckets[period.bucketOf(*day)];
            ++stats.weekday[day->dayOfWeek() - 1];
        }
    }
    if (parts == StatsParts::counts) return stats;

    // Consistency covers the lived part of the span, as seen at noon of its last lived day.
    const int lived = std::min(period.livedDays(now), days.value_or(period.days()));
    // For a period that has not begun, lived is 0 and this falls on the day before its start; the
    // check below keeps it from being used.
    const QDateTime reference = dates::localDateTime(period.start().addDays(lived - 1), 12, 0);
    double sum = 0;
    int withConsistency = 0;
    for (const Habit& habit : habits) {
        if (habit.isArchived()) continue;
        // A habit without logs gets an empty list here and still has its row.
        const QList<HabitLog> logs = habitLogs.value(habit.id);
        HabitStatRow row{habit, habitCurrentStreak(habit, logs, now), habitBestStreak(habit, logs, now),
                         std::nullopt};
        if (lived > 0) row.consistency = habitConsistency(habit, logs, lived, reference);
        // Habits without a consistency are left out of the average instead of counting as 0: 0.5,
        // 1.0 and none give 0.75.
        if (row.consistency) {
            sum += *row.consistency;
            ++withConsistency;
        }
        stats.rows.append(row);
    }
    if (withConsistency > 0) stats.avgConsistency = sum / withConsistency;
    return stats;
}

int HeatmapCell::level(HeatLayers layers) const {
    const int sum = (layers.tasks ? tasksDone : 0) + (layers.habits ? habitsDone : 0);
    if (sum <= 0) return 0;
    if (sum == 1) return 1;
    if (sum <= 3) return 2;
    if (sum <= 6) return 3;
    return 4;
}

QList<QList<HeatmapCell>> buildHeatmap(const QList<Task>& completedTasks, const QList<HabitLog>& habitLogs,
                                       const ProgressPeriod& period) {
    // The grid never looks at the habit ids, so all the logs can go in as a single group.
    return buildHeatmapByHabit(completionInstants(completedTasks), HabitLogsByHabit{{QString(), habitLogs}}, period);
}

QList<QList<HeatmapCell>> buildHeatmapByHabit(const QList<QDateTime>& completedAt, const HabitLogsByHabit& habitLogs,
                                       const ProgressPeriod& period) {
    return buildHeatmapByHabit(CompletionDays::of(completedAt), habitLogs, period);
}

QList<QList<HeatmapCell>> buildHeatmapByHabit(const CompletionDays& completed, const HabitLogsByHabit& habitLogs,
                                       const ProgressPeriod& period) {
    const QDate firstMonday = habitWeekMonday(period.start());
    // The end is exclusive, so the last day is one before it; without that step a period ending on
    // a Sunday would gain a row.
    const QDate lastMonday = habitWeekMonday(period.end().addDays(-1));
    // Both dates are Mondays, so the distance is a multiple of 7, and the 1 adds the last week. A
    // 31-day month that starts on a Sunday has 35 days between them and needs 6 rows.
    const int weeks = static_cast<int>(firstMonday.daysTo(lastMonday) / 7) + 1;

    QHash<QString, int> habitsByDay;
    for (const QList<HabitLog>& logs : habitLogs) {
        for (const HabitLog& log : logs) {
            if (!log.isDone()) continue;
            // Daily keys are used as written, while the other logs are filed under the key of
            // their local write date, so that both add up in one hash.
            if (log.periodKey.size() == 10) ++habitsByDay[log.periodKey];
            else if (log.updatedAt.isValid()) ++habitsByDay[habitDayKey(log.updatedAt.toLocalTime().date())];
        }
    }

    QList<QList<HeatmapCell>> grid;
    grid.reserve(weeks);
    for (int w = 0; w < weeks; ++w) {
        QList<HeatmapCell> row;
        row.reserve(7);
        for (int i = 0; i < 7; ++i) {
            const QDate day = firstMonday.addDays(7LL * w + i);
            const QString key = habitDayKey(day);
            // Cells outside the period show completions only if the tally passed in spans those
            // days; otherwise they read 0.
            row.append({day, completed.on(day), habitsByDay.value(key)});
        }
        grid.append(row);
    }
    return grid;
}

}  // namespace verdanel
