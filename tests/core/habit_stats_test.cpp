/*
 * Checks the figures worked out from a habit and its logs: streaks, consistency, counts, day
 * states, the pulse of a day, run lengths and day scores. Each test builds habits and logs around
 * a fixed moment, passes that moment in wherever the function takes one, and compares with results
 * counted by hand. Logs are found by period key, so a log counts only if its key has the form of
 * the habit's period. Some functions take the plain list of logs, others the index made from it by
 * indexHabitLogs.
 */
#include "core/habit_stats.h"
#include "habit_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

const QList<int> kWeekdays{1, 2, 3, 4, 5};
// Saturday 15 March 2025 at noon.
const QDateTime kNow = local(2025, 3, 15, 12);

QDate march(int day) { return QDate(2025, 3, day); }

// Makes one weekly log for each pair of weeks back and status, counted from the week of today.
// With today at 15 March, 0 gives the week of Monday 10 March (2025-W11) and 1 gives 2025-W10.
QList<HabitLog> weekLogs(const Habit& h, const QDate& today, const QList<std::pair<int, QString>>& weeksBack) {
    QList<HabitLog> logs;
    for (const auto& [back, status] : weeksBack)
        logs.append(logFor(h.id, habitIsoWeekKey(habitWeekMonday(today).addDays(-7 * back)), status));
    return logs;
}

}  // namespace

TEST(HabitStreaks, CurrentDailyStreakPassesOffDaysAndSkips) {
    const Habit h = habitStarted(march(1), u"daily"_s, kWeekdays);
    // The skip on Wednesday 12 neither counts nor breaks the run, so the 14th, 13th and 11th make
    // 3. Monday 10 is a due day after the start, so its missing log does end the run.
    const QList<HabitLog> logs{dayLog(h, march(14), u"done"_s), dayLog(h, march(13), u"done"_s),
                               dayLog(h, march(12), u"skipped"_s), dayLog(h, march(11), u"done"_s)};
    // Saturday (off) without a log, Monday 10 without a log ends the run.
    EXPECT_EQ(habitCurrentStreak(h, logs, kNow), 3);
}

TEST(HabitStreaks, TodayIsStillOpenUnlessFailed) {
    const Habit h = habitStarted(march(1), u"daily"_s, kWeekdays);
    const QList<HabitLog> before{dayLog(h, march(13), u"done"_s), dayLog(h, march(12), u"done"_s),
                                 dayLog(h, march(11), u"failed"_s)};
    const QDateTime friday = local(2025, 3, 14, 20);
    // The two done days before give 2. Today adds one when done and resets the streak to 0 when
    // failed; with no log (nullptr), pending or skipped it leaves the 2 as it is.
    const std::pair<const char*, int> cases[] = {
        {nullptr, 2}, {"pending", 2}, {"done", 3}, {"skipped", 2}, {"failed", 0}};
    for (const auto& [status, expected] : cases) {
        QList<HabitLog> logs = before;
        if (status) logs.append(dayLog(h, march(14), QString::fromLatin1(status)));
        EXPECT_EQ(habitCurrentStreak(h, logs, friday), expected) << (status ? status : "no log");
        // The overload for indexed logs must give the same result as the one for the list.
        EXPECT_EQ(habitCurrentStreak(h, indexHabitLogs(logs), friday), expected) << "indexed, " << (status ? status : "no log");
    }
    // At 02:00 on Saturday the game day is still Friday, so Friday is the open day.
    EXPECT_EQ(habitCurrentStreak(h, before, local(2025, 3, 15, 2)), 2);
}

TEST(HabitStreaks, WeeklyAndMonthlyCurrentStreaks) {
    const Habit weekly = habitStarted(QDate(2020, 1, 1), u"weekly"_s);
    const QDate today = kNow.date();
    // The pending current week is still open and passed over, two done weeks count, and the failed
    // third week ends the run before the done fourth is reached.
    EXPECT_EQ(habitCurrentStreak(weekly,
                                 weekLogs(weekly, today, {{0, u"pending"_s}, {1, u"done"_s}, {2, u"done"_s},
                                                          {3, u"failed"_s}, {4, u"done"_s}}),
                                 kNow),
              2);
    // A failed current week ends the streak at once, whatever came before.
    EXPECT_EQ(habitCurrentStreak(weekly, weekLogs(weekly, today, {{0, u"failed"_s}, {1, u"done"_s}}), kNow), 0);

    // Back over January into December of the year before.
    const Habit monthly = habitStarted(QDate(2020, 1, 1), u"monthly"_s);
    // February has no log yet and is still open. January, December and October count, and the
    // skipped November is passed over, which makes 3.
    const QList<HabitLog> logs{logFor(monthly.id, u"2025-01"_s, u"done"_s), logFor(monthly.id, u"2024-12"_s, u"done"_s),
                               logFor(monthly.id, u"2024-11"_s, u"skipped"_s),
                               logFor(monthly.id, u"2024-10"_s, u"done"_s)};
    EXPECT_EQ(habitCurrentStreak(monthly, logs, local(2025, 2, 10)), 3);
}

TEST(HabitStreaks, BestStreaks) {
    const Habit daily = habitStarted(march(10));
    const QList<HabitLog> logs{dayLog(daily, march(10), u"done"_s), dayLog(daily, march(11), u"skipped"_s),
                               dayLog(daily, march(12), u"done"_s), dayLog(daily, march(14), u"done"_s)};
    // The 10th and 12th join across the skipped 11th for a best of 2. The 13th has no log and
    // breaks the run, so the current streak holds the 14th alone; today, the 15th, is still open.
    EXPECT_EQ(habitBestStreak(daily, logs, kNow), 2);
    EXPECT_EQ(habitCurrentStreak(daily, logs, kNow), 1);

    // The weekly best looks back 53 weeks only: a 60-week run reads 52 while the current week is open.
    const Habit weekly = habitStarted(QDate(2020, 1, 1), u"weekly"_s);
    QList<std::pair<int, QString>> weeks;
    // Starting at 1 leaves the current week without a log. It takes up one of the 53 weeks looked
    // at, and the other 52 are done. The current streak has no such limit here and reads all 60.
    for (int i = 1; i <= 60; ++i) weeks.append({i, u"done"_s});
    const QList<HabitLog> weekly60 = weekLogs(weekly, kNow.date(), weeks);
    EXPECT_EQ(habitCurrentStreak(weekly, weekly60, kNow), 60);
    EXPECT_EQ(habitBestStreak(weekly, weekly60, kNow), 52);

    // Monthly: 25 months up to the current one.
    const Habit monthly = habitStarted(QDate(2020, 1, 1), u"monthly"_s);
    QList<HabitLog> months;
    // Starting at 0 includes March 2025 itself, so all 25 months looked at are done. Counting back
    // from the first of the month keeps each step in a month of its own, as no day has to be cut
    // to a shorter month.
    for (int i = 0; i < 30; ++i) months.append(logFor(monthly.id, habitMonthKey(march(1).addMonths(-i)), u"done"_s));
    EXPECT_EQ(habitBestStreak(monthly, months, kNow), 25);
    EXPECT_EQ(habitCurrentStreak(monthly, months, kNow), 30);
}

TEST(HabitStreaks, HabitToQuitCountsCleanDaysBetweenRelapses) {
    // The first start is 5 March and the relapses fall on the 8th and 13th. The clean runs are
    // therefore 3 and 5 days, plus 2 days from the last relapse to now.
    const QDateTime first = kNow.addDays(-10);
    const QDateTime relapse1 = first.addDays(3);
    const QDateTime relapse2 = first.addDays(8);
    const Habit h = negativeHabit(first, relapse2);
    HabitLog r1 = dayLog(h, relapse1.date(), u"failed"_s);
    r1.relapsedAt = relapse1.toUTC();
    HabitLog r2 = dayLog(h, relapse2.date(), u"failed"_s);
    r2.relapsedAt = relapse2.toUTC();
    // A log that is not failed does not count as a relapse, even with a relapse time set. The list
    // below also holds a failed log without such a time.
    HabitLog notARelapse = dayLog(h, march(6), u"done"_s);
    notARelapse.relapsedAt = kNow.addDays(-9).toUTC();
    // Listed out of order: relapses are sorted by time.
    const QList<HabitLog> logs{r2, notARelapse, r1, dayLog(h, march(7), u"failed"_s)};
    EXPECT_EQ(habitCurrentStreak(h, logs, kNow), 2);
    EXPECT_EQ(habitBestStreak(h, logs, kNow), 5);
    // The current run wins once it is the longest.
    EXPECT_EQ(habitBestStreak(h, logs, kNow.addDays(4)), 6);
}

TEST(HabitStreaks, Ended) {
    Habit h = habitStarted(march(1));
    QList<HabitLog> logs;
    // The run of 1 to 7 March is over by the 15th, when the current streak is 0. An end streak of
    // 7 still ends the habit, so a run in the past is enough.
    for (int d = 1; d <= 7; ++d) logs.append(dayLog(h, march(d), u"done"_s));
    EXPECT_FALSE(habitEnded(h, logs, kNow));
    h.endStreak = 7;
    EXPECT_TRUE(habitEnded(h, logs, kNow));
    h.endStreak = 8;
    EXPECT_FALSE(habitEnded(h, logs, kNow));

    // The end streak of 8 stays set but is not reached, so from here on the end date alone
    // decides.
    h.endDate = march(15);  // the end date itself is still active
    EXPECT_FALSE(habitEnded(h, logs, kNow));
    h.endDate = march(14);
    EXPECT_TRUE(habitEnded(h, logs, kNow));

    // Thirty clean days do not end a habit to quit with an end streak of 7; only its end date can
    // end it here.
    Habit quit = negativeHabit(kNow.addDays(-30), kNow.addDays(-30));
    quit.endStreak = 7;
    EXPECT_FALSE(habitEnded(quit, {}, kNow));
    quit.endDate = march(1);
    EXPECT_TRUE(habitEnded(quit, {}, kNow));
}

TEST(HabitConsistency, DailyAndHabitsToQuit) {
    // Started today and due today, not done yet: 0. Not due today: nothing to count.
    EXPECT_EQ(habitConsistency(habitStarted(march(15)), {}, 30, kNow), 0.0);
    EXPECT_EQ(habitConsistency(habitStarted(march(15), u"daily"_s, kWeekdays), {}, 30, kNow), std::nullopt);

    // Mon-Fri from Monday 10: 5 due days, one skipped (left out), two done.
    const Habit h = habitStarted(march(10), u"daily"_s, kWeekdays);
    // Friday 14 has no log but still counts as due. Without the skipped day 4 due days remain, 2
    // of them done: 0.5.
    const QList<HabitLog> logs{dayLog(h, march(10), u"done"_s), dayLog(h, march(11), u"skipped"_s),
                               dayLog(h, march(12), u"done"_s), dayLog(h, march(13), u"failed"_s)};
    EXPECT_DOUBLE_EQ(*habitConsistency(h, logs, 30, kNow), 0.5);
    // Only the last 3 days (Thu, Fri, Sat): Thu failed, Fri open.
    EXPECT_DOUBLE_EQ(*habitConsistency(h, logs, 3, kNow), 0.0);

    const Habit quit = negativeHabit(local(2025, 1, 1), local(2025, 3, 9));
    // The 10 days run from 6 to 15 March. For a habit to quit, a day without a log counts as kept,
    // so one failed day leaves 9 of 10.
    EXPECT_DOUBLE_EQ(*habitConsistency(quit, {dayLog(quit, march(9), u"failed"_s)}, 10, kNow), 0.9);
    // A start 3 days ago counts only those days.
    const Habit recent = negativeHabit(local(2025, 3, 13), local(2025, 3, 13));
    // The 13th, 14th and 15th are looked at and one failed, which gives 2 of 3.
    EXPECT_DOUBLE_EQ(*habitConsistency(recent, {dayLog(recent, march(14), u"failed"_s)}, 10, kNow), 2.0 / 3.0);
}

TEST(HabitConsistency, WeeksAndMonthsLookedAt) {
    const Habit weekly = habitStarted(QDate(2020, 1, 1), u"weekly"_s);
    const QList<HabitLog> thisWeek = weekLogs(weekly, kNow.date(), {{0, u"done"_s}});
    // The number of days is turned into whole weeks: 30 days look at 5 weeks, 400 days stop at 52,
    // and 0 days still look at the current week. Weeks without a log count as not done.
    EXPECT_DOUBLE_EQ(*habitConsistency(weekly, thisWeek, 30, kNow), 1.0 / 5);
    EXPECT_DOUBLE_EQ(*habitConsistency(weekly, thisWeek, 400, kNow), 1.0 / 52);
    EXPECT_DOUBLE_EQ(*habitConsistency(weekly, thisWeek, 0, kNow), 1.0);
    const QList<HabitLog> withSkip = weekLogs(weekly, kNow.date(), {{0, u"done"_s}, {1, u"skipped"_s}});
    // The skipped week leaves the 5 weeks looked at, so one done week out of 4 remains.
    EXPECT_DOUBLE_EQ(*habitConsistency(weekly, withSkip, 30, kNow), 1.0 / 4);
    // Never before the week of the start.
    const Habit newWeekly = habitStarted(march(12), u"weekly"_s);
    // The logs made for the other weekly habit fit here too, since both have the same id and week
    // keys.
    EXPECT_DOUBLE_EQ(*habitConsistency(newWeekly, thisWeek, 30, kNow), 1.0);

    const Habit monthly = habitStarted(QDate(2020, 1, 1), u"monthly"_s);
    const QList<HabitLog> thisMonth{logFor(monthly.id, u"2025-03"_s, u"done"_s)};
    // 30 days look at the current month alone and 400 days at 14 months, which is 400 / 30 rounded
    // up.
    EXPECT_DOUBLE_EQ(*habitConsistency(monthly, thisMonth, 30, kNow), 1.0);
    EXPECT_DOUBLE_EQ(*habitConsistency(monthly, thisMonth, 400, kNow), 1.0 / 14);
}

TEST(HabitCounts, RangesKeysAndClamping) {
    const Habit quit = negativeHabit(local(2025, 1, 1), local(2025, 3, 9));
    EXPECT_EQ(habitCounts(quit, {dayLog(quit, march(9), u"failed"_s)}, march(6), march(15), kNow),
              (HabitCounts{.done = 9, .due = 10, .failed = 1, .skipped = 0}));

    // Sunday 2 to Monday 10 touches weeks 9, 10 and 11.
    const Habit weekly = habitStarted(QDate(2020, 1, 1), u"weekly"_s);
    // This list hides the weekLogs function for the rest of the test. Week 12 lies outside the
    // range asked for, so its done log must not count. Week 11 has no log but is due, and the
    // skipped week 9 stays in the due count as well, unlike in the consistency.
    const QList<HabitLog> weekLogs{logFor(weekly.id, u"2025-W10"_s, u"done"_s),
                                   logFor(weekly.id, u"2025-W09"_s, u"skipped"_s),
                                   logFor(weekly.id, u"2025-W12"_s, u"done"_s)};
    EXPECT_EQ(habitCounts(weekly, weekLogs, march(2), march(10), kNow),
              (HabitCounts{.done = 1, .due = 3, .failed = 0, .skipped = 1}));

    // From before the start and to after today are clamped: Wed 12 to Sat 15, Mon-Fri only.
    const Habit daily = habitStarted(march(12), u"daily"_s, kWeekdays);
    // The done logs of the 11th, before the start, and the 17th, after today, must not count. That
    // leaves the 12th done, the 13th failed and the 14th due without a log.
    const QList<HabitLog> dailyLogs{dayLog(daily, march(11), u"done"_s), dayLog(daily, march(12), u"done"_s),
                                    dayLog(daily, march(13), u"failed"_s), dayLog(daily, march(17), u"done"_s)};
    EXPECT_EQ(habitCounts(daily, dailyLogs, march(1), march(31), kNow),
              (HabitCounts{.done = 1, .due = 3, .failed = 1, .skipped = 0}));
    // A range wholly after today gives zero counts.
    EXPECT_EQ(habitCounts(daily, dailyLogs, march(20), march(31), kNow), HabitCounts{});
}

TEST(HabitDayState, States) {
    const Habit daily = habitStarted(march(10), u"daily"_s, kWeekdays);
    // The two pending logs differ in their value: 1 on the 13th makes the day partial, while no
    // value on the 14th leaves it pending.
    const HabitLogIndex logs = indexHabitLogs({dayLog(daily, march(10), u"done"_s), dayLog(daily, march(11), u"skipped"_s),
                                               dayLog(daily, march(12), u"failed"_s),
                                               dayLog(daily, march(13), u"pending"_s, 1),
                                               dayLog(daily, march(14), u"pending"_s)});
    // Archived on the 14th, the habit reads as off even on the 10th, which came before and has a
    // done log.
    Habit archived = daily;
    archived.archivedAt = utc(2025, 3, 14, 9);
    const Habit weekly = habitStarted(march(10), u"weekly"_s);
    // A weekly habit takes the state of its week: the log of 2025-W11 answers for Wednesday 12
    // March.
    const HabitLogIndex weekLog = indexHabitLogs({logFor(weekly.id, u"2025-W11"_s, u"pending"_s, 2)});
    const Habit quit = negativeHabit(local(2025, 3, 10), local(2025, 3, 10));
    const HabitLogIndex relapse = indexHabitLogs({dayLog(quit, march(12), u"failed"_s)});
    const HabitLogIndex noLogs;

    struct Case {
        // The references point to the locals above, which must outlive the table.
        const Habit& habit;
        const HabitLogIndex& logs;
        QDate day;
        HabitDayState expected;
    };
    const Case cases[] = {
        {daily, logs, march(16), HabitDayState::none},  // after today
        {daily, logs, march(9), HabitDayState::none},   // before the start
        {daily, logs, march(15), HabitDayState::off},   // Saturday
        {daily, logs, march(10), HabitDayState::done},
        {daily, logs, march(11), HabitDayState::skipped},
        {daily, logs, march(12), HabitDayState::failed},
        {daily, logs, march(13), HabitDayState::partial},
        {daily, logs, march(14), HabitDayState::pending},
        {archived, logs, march(10), HabitDayState::off},
        {weekly, weekLog, march(12), HabitDayState::partial},
        {weekly, noLogs, march(12), HabitDayState::pending},
        {quit, relapse, march(12), HabitDayState::failed},
        {quit, relapse, march(13), HabitDayState::done},
    };
    for (const auto& c : cases) {
        // Comparing the names makes a failure show the states as text.
        EXPECT_EQ(habitDayStateName(habitDayState(c.habit, c.logs, c.day, kNow)), habitDayStateName(c.expected))
            << c.habit.id.toStdString() << " " << isoDate(c.day).toStdString();
    }
}

TEST(HabitPulse, CountsDailyHabitsAndHabitsToQuit) {
    const QDate day = march(14);  // a Friday
    const Habit doneDaily = habitStarted(march(1));
    // Builders give habits of one period the same id, and the logs below are looked up by id, so
    // each further daily habit gets an id of its own.
    Habit weekendOnly = habitStarted(march(1), u"daily"_s, {6, 7});
    weekendOnly.id = u"weekend"_s;
    const Habit weekly = habitStarted(march(1), u"weekly"_s);
    const Habit quit = negativeHabit(local(2025, 3, 1), local(2025, 3, 14, 9));
    Habit archived = habitStarted(march(1));
    archived.id = u"archived"_s;
    archived.archivedAt = utc(2025, 3, 10, 9);
    Habit later = habitStarted(march(15));
    later.id = u"later"_s;
    Habit skipped = habitStarted(march(1));
    skipped.id = u"skipped"_s;
    Habit noLogs = habitStarted(march(1));
    noLogs.id = u"no-logs"_s;

    // The archived habit and the one that starts on the 15th have done logs on purpose: neither
    // may raise the count. The habit "no-logs" has no entry at all and must still count as due.
    const QHash<QString, HabitLogIndex> logs{
        {doneDaily.id, indexHabitLogs({dayLog(doneDaily, day, u"done"_s)})},
        {weekly.id, indexHabitLogs({logFor(weekly.id, u"2025-W11"_s, u"done"_s)})},
        {quit.id, indexHabitLogs({dayLog(quit, day, u"failed"_s)})},
        {archived.id, indexHabitLogs({dayLog(archived, day, u"done"_s)})},
        {later.id, indexHabitLogs({dayLog(later, day, u"done"_s)})},
        {skipped.id, indexHabitLogs({dayLog(skipped, day, u"skipped"_s)})},
    };
    const QList<Habit> habits{doneDaily, weekendOnly, weekly, quit, archived, later, skipped, noLogs};
    // The total holds doneDaily, quit and noLogs, and only the first is done. The weekend habit is
    // not due, the weekly one does not take part, and the skipped one is left out of the total.
    EXPECT_EQ(habitPulseForDay(habits, logs, day, kNow), (HabitPulse{.done = 1, .total = 3}));
    EXPECT_EQ(habitPulseForDay(habits, logs, march(16), kNow), HabitPulse{});
}

TEST(HabitRuns, RunLengthAndChainStrengthOfSkips) {
    const Habit h = habitStarted(QDate(2025, 1, 1), u"daily"_s, kWeekdays);
    const HabitLogIndex logs = indexHabitLogs({dayLog(h, march(6), u"failed"_s), dayLog(h, march(7), u"done"_s),
                                               dayLog(h, march(10), u"done"_s), dayLog(h, march(11), u"skipped"_s),
                                               dayLog(h, march(12), u"done"_s), dayLog(h, march(13), u"done"_s),
                                               dayLog(h, march(14), u"pending"_s)});
    EXPECT_EQ(habitRunLengthOnDay(h, logs, march(13)), 4);  // 13, 12, (skip), 10, (weekend), 7
    // A day that is not done itself has no run, whatever the days before it hold.
    EXPECT_EQ(habitRunLengthOnDay(h, logs, march(14)), 0);
    // The strength is the run that ends on the last done day before the skip: Monday 10 and, over
    // the weekend, Friday 7. Where there is none to carry, the result is 1, not 0.
    EXPECT_EQ(habitChainStrengthForSkip(h, logs, march(11)), 2);  // carries the run of Monday 10
    EXPECT_EQ(habitChainStrengthForSkip(h, logs, march(7)), 1);   // the day before failed

    Habit weekly = h;
    weekly.period = u"weekly"_s;
    // The day logs are the same, but runs of days exist for daily habits only.
    EXPECT_EQ(habitRunLengthOnDay(weekly, logs, march(13)), 0);

    const Habit every = habitStarted(QDate(2024, 1, 1));
    QList<HabitLog> run;
    // One done day more than the longest run that is counted: 61 in a row still read 60.
    for (int i = 0; i < 61; ++i) run.append(dayLog(every, march(14).addDays(-i), u"done"_s));
    EXPECT_EQ(habitRunLengthOnDay(every, indexHabitLogs(run), march(14)), 60);

    // Fourteen skipped days before a skip: nothing to carry on.
    QList<HabitLog> skips;
    for (int i = 0; i <= 14; ++i) skips.append(dayLog(every, march(14).addDays(-i), u"skipped"_s));
    // The done day is 27 February, 15 days before the skip and beyond the reach of the search, so
    // the strength falls back to 1.
    skips.append(dayLog(every, march(14).addDays(-15), u"done"_s));
    EXPECT_EQ(habitChainStrengthForSkip(every, indexHabitLogs(skips), march(14)), 1);
}

TEST(HabitScores, DayScoresSummaryAndRhythm) {
    Habit a = habitStarted(march(10));
    a.id = u"a"_s;
    Habit b = habitStarted(march(12), u"daily"_s, kWeekdays);
    b.id = u"b"_s;
    Habit weekly = habitStarted(march(1), u"weekly"_s);
    const Habit quit = negativeHabit(local(2025, 3, 1), local(2025, 3, 1));
    const QHash<QString, QList<HabitLog>> logs{
        {a.id, {dayLog(a, march(10), u"done"_s), dayLog(a, march(11), u"done"_s), dayLog(a, march(12), u"skipped"_s),
                dayLog(a, march(13), u"done"_s), dayLog(a, march(15), u"done"_s)}},
        {b.id, {dayLog(b, march(12), u"done"_s), dayLog(b, march(14), u"done"_s)}},
        {weekly.id, {logFor(weekly.id, u"2025-W11"_s, u"done"_s)}},
    };
    // The range is cut at today, the 15th, but the 9th stays in with nothing due. The weekly habit
    // and the one to quit add nothing, although both had started by then. The skip of habit a on
    // the 12th leaves only b due that day.
    const QList<HabitDayScore> scores = habitDayScores({a, b, weekly, quit}, logs, march(9), march(20), kNow);
    const QList<HabitDayScore> expected{{march(9), 0, 0},  {march(10), 1, 1}, {march(11), 1, 1}, {march(12), 1, 1},
                                        {march(13), 1, 2}, {march(14), 1, 2}, {march(15), 1, 1}};
    EXPECT_EQ(scores, expected);

    const HabitScoreSummary summary = habitScoreSummary(scores);
    EXPECT_EQ(summary.perfect, 4);
    EXPECT_EQ(summary.partial, 2);
    EXPECT_EQ(summary.none, 0);
    // This is the mean of the daily ratios, not of all habits together: four days at 1 and two at
    // 0.5 give 5 / 6, whereas 6 done out of 8 due would give 0.75. The 9th has nothing due and is
    // left out.
    EXPECT_DOUBLE_EQ(*summary.average, 5.0 / 6.0);
    EXPECT_EQ(habitScoreSummary({{march(1), 0, 2}}).none, 1);

    const auto rhythm = habitWeekdayRhythm(scores);
    // The slots run from Monday to Sunday. Sunday 9 March had nothing due, so its slot stays empty
    // instead of reading 0.
    const std::array<std::optional<double>, 7> expectedRhythm{1.0, 1.0, 1.0, 0.5, 0.5, 1.0, std::nullopt};
    EXPECT_EQ(rhythm, expectedRhythm);

    const QList<HabitDayScore> empty{{march(9), 0, 0}, {march(10), 0, 0}};
    EXPECT_EQ(habitScoreSummary(empty).average, std::nullopt);
    EXPECT_EQ(habitScoreSummary(empty).perfect + habitScoreSummary(empty).none + habitScoreSummary(empty).partial, 0);
    for (const auto& slot : habitWeekdayRhythm(empty)) EXPECT_EQ(slot, std::nullopt);
}
