/*
 * Checks how finished tasks, habit logs, harvested projects and rewards are counted over a week,
 * month or year. Everything is dated by game day, which starts at 04:00 local time, so work done
 * at 02:30 belongs to the day before. ProgressPeriod sets the range and its buckets,
 * computeProgressStats fills them from the records, and buildHeatmap lays tasks and habits out in
 * whole weeks. The last test holds GameDayReader and completionWindow to the days that
 * habitGameDay gives.
 */
#include "core/progress.h"
#include "core/habit_calendar.h"
#include "habit_fixtures.h"

#include <gtest/gtest.h>
#include <algorithm>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

// 1 March 2025 is a Saturday, so the Mondays used below are 3 and 10 March.
QDate march(int day) { return QDate(2025, 3, day); }

// The id comes from the local date and time to the minute, so two tasks finished in the same
// minute would share one. The completion time itself is stored in UTC.
Task completedAt(const QDateTime& at) {
    Task t;
    t.id = isoDate(at.date()) + at.time().toString(u"HHmm"_s);
    t.completedAt = at.toUTC();
    return t;
}

// The harvest time is set whatever the status, so a growing project carries one too and has to be
// left out by its status.
TaskList project(const QString& status, const QDateTime& harvestedAt) {
    TaskList p;
    p.kind = u"project"_s;
    p.status = status;
    p.harvestedAt = harvestedAt.toUTC();
    return p;
}

Reward reward(const QDate& day, int amount, const QString& reason) {
    Reward r;
    r.day = day;
    r.amount = amount;
    r.reason = reason;
    return r;
}

}  // namespace

TEST(ProgressPeriod, ContainingShiftEndAndDays) {
    using K = PeriodKind;
    // Weeks start on Monday: Sunday 9 March is the last day of the week of the 3rd.
    EXPECT_EQ(ProgressPeriod::containing(K::week, QDate(2025, 3, 9)).start(), QDate(2025, 3, 3));
    EXPECT_EQ(ProgressPeriod::containing(K::month, QDate(2025, 3, 31)).start(), QDate(2025, 3, 1));
    EXPECT_EQ(ProgressPeriod::containing(K::year, QDate(2025, 3, 31)).start(), QDate(2025, 1, 1));
    EXPECT_EQ(ProgressPeriod::containing(K::month, QDate(2025, 1, 20)).shift(-1),
              ProgressPeriod::containing(K::month, QDate(2024, 12, 1)));
    EXPECT_EQ(ProgressPeriod::containing(K::week, QDate(2025, 12, 29)).shift(1).start(), QDate(2026, 1, 5));
    // Month shifts carry into the next year: November plus three is February 2026.
    EXPECT_EQ(ProgressPeriod::containing(K::month, QDate(2025, 11, 5)).shift(3).start(), QDate(2026, 2, 1));
    EXPECT_EQ(ProgressPeriod::containing(K::year, QDate(2025, 6, 1)).shift(-2).start(), QDate(2023, 1, 1));
    EXPECT_NE(ProgressPeriod::containing(K::week, march(3)), ProgressPeriod::containing(K::month, march(1)));

    // The end is exclusive, the first day after the period. Weeks and months have one bucket per
    // day, years one per month, so leap year 2024 has 366 days but 12 buckets.
    struct Case {
        PeriodKind kind;
        QDate date;
        QDate end;
        int days;
        int buckets;
    };
    const Case cases[] = {
        {K::month, {2024, 2, 10}, {2024, 3, 1}, 29, 29},
        {K::week, {2025, 3, 30}, {2025, 3, 31}, 7, 7},     // over the spring clock change
        {K::week, {2025, 10, 26}, {2025, 10, 27}, 7, 7},   // over the autumn one
        {K::month, {2025, 10, 1}, {2025, 11, 1}, 31, 31},
        {K::year, {2024, 5, 5}, {2025, 1, 1}, 366, 12},
        {K::year, {2025, 5, 5}, {2026, 1, 1}, 365, 12},
    };
    for (const auto& c : cases) {
        const auto p = ProgressPeriod::containing(c.kind, c.date);
        EXPECT_EQ(p.end(), c.end) << isoDate(c.date).toStdString();
        // Days are calendar days, not elapsed hours: the week of the spring change lasts 167
        // hours, which whole 24-hour blocks would count as 6.
        EXPECT_EQ(p.days(), c.days) << isoDate(c.date).toStdString();
        EXPECT_EQ(p.bucketCount(), c.buckets) << isoDate(c.date).toStdString();
    }
}

TEST(ProgressPeriod, LivedDaysCurrentAndNext) {
    const QDateTime wednesday = local(2025, 3, 12, 15);
    const auto week = ProgressPeriod::current(PeriodKind::week, wednesday);
    EXPECT_EQ(week.start(), march(10));
    // Today counts as lived, so Monday, Tuesday and Wednesday make 3.
    EXPECT_EQ(week.livedDays(wednesday), 3);
    EXPECT_EQ(week.livedDays(local(2025, 3, 13, 2)), 3);  // still Wednesday's game day
    EXPECT_EQ(week.shift(-1).livedDays(wednesday), 7);
    EXPECT_EQ(week.shift(1).livedDays(wednesday), 0);

    EXPECT_TRUE(week.isCurrent(wednesday));
    EXPECT_FALSE(week.shift(-1).isCurrent(wednesday));
    // There is a next period only once it has begun, so the current week has none, and neither
    // does a future one.
    EXPECT_FALSE(week.hasNext(wednesday));
    EXPECT_TRUE(week.shift(-1).hasNext(wednesday));
    EXPECT_TRUE(week.shift(-2).hasNext(wednesday));
    EXPECT_FALSE(week.shift(1).hasNext(wednesday));
    // At 03:00 on Monday 10 the game day is still Sunday 9: the week of 3 March has no next yet.
    EXPECT_FALSE(week.shift(-1).hasNext(local(2025, 3, 10, 3)));
    // At 04:00 the game day turns to Monday 10, and the following week becomes reachable.
    EXPECT_TRUE(week.shift(-1).hasNext(local(2025, 3, 10, 4)));

    const auto year = ProgressPeriod::containing(PeriodKind::year, march(1));
    // Buckets count from zero, so March is 2 in a year; a date outside the period gives -1.
    EXPECT_EQ(year.bucketOf(march(15)), 2);
    EXPECT_EQ(year.bucketOf(QDate(2024, 12, 31)), -1);
    const auto month = ProgressPeriod::containing(PeriodKind::month, march(15));
    EXPECT_EQ(month.bucketOf(march(1)), 0);
    EXPECT_EQ(month.bucketOf(march(31)), 30);
    EXPECT_EQ(month.bucketOf(QDate(2025, 4, 1)), -1);
    EXPECT_FALSE(month.contains(QDate(2025, 4, 1)));
    EXPECT_TRUE(month.contains(march(31)));
}

// One set of records, seen from a Wednesday, serves all the statistics tests. It mixes entries
// that count this week, entries for the week before, and some that must not count at all, so a
// change here moves the expected numbers in several tests.
class ProgressStatsTest : public ::testing::Test {
protected:
    // Wednesday 12 March 2025: three days of the week lived.
    const QDateTime now = local(2025, 3, 12, 15);
    // Members are initialised in the order they are declared, so now has to stay above week.
    const ProgressPeriod week = ProgressPeriod::current(PeriodKind::week, now);

    Habit daily = habitStarted(QDate(2025, 2, 1));
    Habit weekly = habitStarted(QDate(2025, 2, 1), u"weekly"_s);
    Habit archived = habitStarted(QDate(2025, 2, 1));
    QList<Habit> habits;
    QList<Task> tasks;
    QList<TaskList> projects;
    QList<Reward> rewards;
    QList<HabitLog> logs;

    void SetUp() override {
        // It is built by the same call as the daily habit, so it gets its own id to keep their
        // logs apart.
        archived.id = u"archived"_s;
        archived.archivedAt = utc(2025, 3, 1, 9);
        // The list holds copies, so the archived habit must have its id and archive time before
        // this line.
        habits = {daily, weekly, archived};

        // The last, empty task has no completion time and must not be counted anywhere.
        tasks = {completedAt(local(2025, 3, 10, 2, 30)),  // game day Sunday 9: the week before
                 completedAt(local(2025, 3, 10, 10)), completedAt(local(2025, 3, 12, 9)),
                 completedAt(local(2025, 3, 4, 18)), completedAt(local(2025, 3, 6, 18)), Task{}};

        projects = {project(u"harvested"_s, local(2025, 3, 11, 10)), project(u"growing"_s, local(2025, 3, 11, 10)),
                    project(u"harvested"_s, local(2025, 3, 7, 10))};

        // The reward of 50 has no valid day, so it must stay out of every total.
        rewards = {reward(march(10), 5, u"orden"_s), reward(march(11), 2, u"desatascar"_s),
                   reward(QDate(), 50, u"orden"_s), reward(march(5), 3, u"orden"_s), reward(march(8), 7, u"orden"_s)};

        HabitLog weekLog = logFor(weekly.id, u"2025-W11"_s, u"done"_s);
        weekLog.updatedAt = local(2025, 3, 12, 8).toUTC();  // counts on Wednesday, not on Monday
        HabitLog unreadable = logFor(weekly.id, u"2025-W09"_s, u"done"_s);  // no update time
        // The pending log must not count as done. The archived habit's log does count in the
        // totals, although that habit gets no row.
        logs = {dayLog(daily, march(10), u"done"_s), dayLog(daily, march(11), u"done"_s),
                dayLog(daily, march(4), u"done"_s),  dayLog(daily, march(8), u"done"_s),
                dayLog(daily, march(12), u"pending"_s), weekLog, unreadable,
                dayLog(archived, march(10), u"done"_s)};
    }
};

TEST_F(ProgressStatsTest, CurrentPeriod) {
    const ProgressStats s = computeProgressStats(tasks, logs, habits, std::nullopt, now, week, projects, rewards);
    EXPECT_EQ(s.tasksDone, 2);
    // The Monday bucket holds only the task of 10:00; the one of 02:30 went to Sunday 9.
    EXPECT_EQ(s.taskBuckets, (QList<int>{1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(s.harvested, 1);
    // 5 on Monday plus 2 on Tuesday; only the first has the reason that ordenCount counts.
    EXPECT_EQ(s.shells, 7);
    EXPECT_EQ(s.ordenCount, 1);
    EXPECT_EQ(s.habitsDone, 4);
    EXPECT_EQ(s.habitBuckets, (QList<int>{2, 1, 1, 0, 0, 0, 0}));
    // Tasks and habits are added together per weekday, Monday first: 1 + 2, 0 + 1 and 1 + 1.
    EXPECT_EQ(s.weekday, (std::array<int, 7>{3, 1, 2, 0, 0, 0, 0}));

    // One row per active habit; consistency over the 3 lived days, streaks as of now.
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0].habit.id, daily.id);
    EXPECT_DOUBLE_EQ(*s.rows[0].consistency, 2.0 / 3.0);
    // Monday and Tuesday are done; Wednesday is still pending and does not break the streak.
    EXPECT_EQ(s.rows[0].currentStreak, 2);
    EXPECT_EQ(s.rows[0].bestStreak, 2);
    EXPECT_EQ(s.rows[1].habit.id, weekly.id);
    EXPECT_DOUBLE_EQ(*s.rows[1].consistency, 1.0);
    // The mean of the two rows: (2/3 + 1) / 2.
    EXPECT_DOUBLE_EQ(*s.avgConsistency, 5.0 / 6.0);
}

// Passing the lived days of the current week cuts the earlier one to the same length, so three
// days are compared with three.
TEST_F(ProgressStatsTest, PreviousPeriodOverTheLivedDaysOnly) {
    const ProgressPeriod before = week.shift(-1);
    const ProgressStats s =
        computeProgressStats(tasks, logs, habits, week.livedDays(now), now, before, projects, rewards);
    EXPECT_EQ(s.tasksDone, 1);  // Tuesday 4; Thursday 6 and Sunday 9 lie past the third day
    EXPECT_EQ(s.taskBuckets, (QList<int>{0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.harvested, 0);
    // Only the 3 of Wednesday 5 falls inside; the 7 of Saturday 8 comes after the cut.
    EXPECT_EQ(s.shells, 3);
    EXPECT_EQ(s.ordenCount, 1);
    EXPECT_EQ(s.habitsDone, 1);
    // Consistency as of noon on Wednesday 5: the daily habit kept 1 of 3 days, the week was not done.
    EXPECT_DOUBLE_EQ(*s.rows[0].consistency, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(*s.rows[1].consistency, 0.0);
    EXPECT_DOUBLE_EQ(*s.avgConsistency, 1.0 / 6.0);

    // Without a limit the whole week counts, which brings in Thursday's task, Friday's harvest and
    // Saturday's reward and log.
    const ProgressStats whole = computeProgressStats(tasks, logs, habits, std::nullopt, now, before, projects, rewards);
    EXPECT_EQ(whole.tasksDone, 3);
    EXPECT_EQ(whole.weekday[6], 1);  // the task of 02:30 on Monday counts on Sunday
    EXPECT_EQ(whole.harvested, 1);
    EXPECT_EQ(whole.shells, 10);
    EXPECT_EQ(whole.habitsDone, 2);
}

// With no day lived there is nothing to divide by, so consistency is absent rather than zero. The
// rows for active habits are still there.
TEST_F(ProgressStatsTest, NothingLivedHasNoConsistency) {
    const ProgressStats s = computeProgressStats(tasks, logs, habits, std::nullopt, now, week.shift(1), projects, rewards);
    EXPECT_EQ(s.tasksDone, 0);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0].consistency, std::nullopt);
    EXPECT_EQ(s.avgConsistency, std::nullopt);
    // With no habits at all the average is absent too, even for a week already under way.
    EXPECT_EQ(computeProgressStats({}, {}, {}, std::nullopt, now, week, {}, {}).avgConsistency, std::nullopt);
}

TEST(Heatmap, WeeksCellsAndLevels) {
    // January 2025 starts on a Wednesday: 5 weeks from Monday 30 December.
    const auto january = ProgressPeriod::containing(PeriodKind::month, QDate(2025, 1, 1));
    // Week 1 of 2025 starts on 30 December, but the log is shown on the day of its update,
    // Thursday 2 January.
    HabitLog weekLog = logFor(u"w"_s, u"2025-W01"_s, u"done"_s);
    weekLog.updatedAt = local(2025, 1, 2, 9).toUTC();
    const QList<QList<HeatmapCell>> grid =
        buildHeatmap({completedAt(local(2025, 1, 2, 2)), completedAt(local(2024, 12, 30, 9))},
                     {logFor(u"d"_s, u"2025-01-01"_s, u"done"_s), logFor(u"d"_s, u"2025-01-03"_s, u"skipped"_s), weekLog},
                     january);
    ASSERT_EQ(grid.size(), 5);
    ASSERT_EQ(grid[0].size(), 7);
    EXPECT_EQ(grid[0][0].day, QDate(2024, 12, 30));
    EXPECT_EQ(grid[0][0].tasksDone, 1);  // outside the month, still built
    EXPECT_EQ(grid[0][2].tasksDone, 1);  // 02:00 on the 2nd counts on the 1st
    EXPECT_EQ(grid[0][2].habitsDone, 1);
    EXPECT_EQ(grid[0][3].habitsDone, 1);  // the weekly log, on the day it was written
    // A skipped log is not a done one.
    EXPECT_EQ(grid[0][4].habitsDone, 0);
    // The grid always ends on a Sunday: five weeks from 30 December reach 2 February.
    EXPECT_EQ(grid[4][6].day, QDate(2025, 2, 2));

    // March 2025: 31 days from a Saturday need 6 weeks; a week 1; the year 2025 53.
    EXPECT_EQ(buildHeatmap({}, {}, ProgressPeriod::containing(PeriodKind::month, march(1))).size(), 6);
    EXPECT_EQ(buildHeatmap({}, {}, ProgressPeriod::containing(PeriodKind::week, march(1))).size(), 1);
    // Two days of 2024 lead in from Monday 30 December, and 367 days need 53 weeks.
    EXPECT_EQ(buildHeatmap({}, {}, ProgressPeriod::containing(PeriodKind::year, march(1))).size(), 53);

    // Pairs of count and level: the steps widen as the count grows, and from 7 on the level stays
    // at 4.
    const std::pair<int, int> levels[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}, {20, 4}};
    for (const auto& [sum, level] : levels) EXPECT_EQ((HeatmapCell{{}, sum, 0}.level()), level) << sum;

    // 3 tasks and 4 habits add up to 7, level 4. The filter picks which counts enter the sum
    // before the level is taken: 3 alone gives 2, and 4 alone gives 3.
    const HeatmapCell cell{{}, 3, 4};
    EXPECT_EQ(cell.level(), 4);
    EXPECT_EQ(cell.level({.tasks = true, .habits = false}), 2);
    EXPECT_EQ(cell.level({.tasks = false, .habits = true}), 3);
    EXPECT_EQ(cell.level({.tasks = false, .habits = false}), 0);
}

// The reader's game days are habitGameDay's, across both changes of the clock (Europe/Madrid)
// and the four o'clock edge, in any order of reading; the completion window holds every instant
// of the game days it is asked for.
TEST(GameDayReader, SameDaysAsHabitGameDayAndInsideTheWindow) {
    QList<QDateTime> instants;
    for (const QDate& day : {QDate(2025, 3, 29), QDate(2025, 3, 30), QDate(2025, 10, 25), QDate(2025, 10, 26),
                             QDate(2025, 12, 31), QDate(2026, 1, 1)}) {
        const QDateTime midnight(day, QTime(0, 0), Qt::UTC);
        // Steps of 29 minutes do not divide the hour, so the samples fall on changing minutes
        // instead of the same few.
        for (int minutes = 0; minutes < 24 * 60; minutes += 29) instants.append(midnight.addSecs(minutes * 60LL));
    }
    // The last millisecond of game day 9 March, followed by the first instant of game day 10
    // March.
    instants.append(QDateTime(QDate(2025, 3, 10), QTime(3, 59, 59, 999)).toUTC());  // local 03:59:59.999
    instants.append(QDateTime(QDate(2025, 3, 10), QTime(4, 0)).toUTC());
    // One reader serves both passes, so anything it keeps from an earlier call must not spoil a
    // later answer.
    GameDayReader read;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QDateTime& at : instants) {
            ASSERT_EQ(read(at), habitGameDay(at)) << at.toString(Qt::ISODate).toStdString();
            const QDate day = habitGameDay(at);
            const auto [since, until] = completionWindow(day, day.addDays(1));
            // The window includes its start and excludes its end.
            EXPECT_TRUE(since <= at && at < until);
        }
        // The second pass reads the same instants backwards, so the days go down instead of up.
        std::reverse(instants.begin(), instants.end());
    }
}
