/*
 * Checks the date rules behind habits: which day a moment belongs to, the keys of days, weeks and
 * months, log ids, due days, start dates, elapsed time, milestones and the Spanish labels. Several
 * tests run a table of cases through one function and print the failing case. Habits come from the
 * shared builders, and the expected dates and labels hold only with Madrid as the local time zone.
 * The tests share no state, but within a test a habit is often changed step by step, so later
 * checks depend on the order of those changes.
 */
#include "core/habit_calendar.h"
#include "habit_fixtures.h"

#include "records/clock.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Each expected date equals the local date four elapsed hours before the instant. 03:59 on 8 March
// goes back to 23:59 on the 7th; 03:00 UTC on 30 March goes back to 23:00 UTC on the 29th, which
// is midnight of the 30th in Madrid. Taking four hours off the wall clock instead would fail on
// both clock-change days.
TEST(HabitGameDay, ChangesAtFourInTheMorningOfElapsedTime) {
    struct Case {
        QDateTime at;
        QDate expected;
        const char* what;
    };
    const Case cases[] = {
        {local(2025, 3, 8, 3, 59), {2025, 3, 7}, "03:59 is still yesterday"},
        {local(2025, 3, 8, 4, 0), {2025, 3, 8}, "04:00 starts the day"},
        {local(2025, 3, 8, 0, 0), {2025, 3, 7}, "midnight"},
        {local(2025, 3, 8, 23, 59), {2025, 3, 8}, "late evening"},
        // Clocks go forward at 02:00 on 30 March: the day changes at 05:00 wall-clock time.
        {utc(2025, 3, 30, 2, 30), {2025, 3, 29}, "04:30 summer time"},
        {utc(2025, 3, 30, 3, 0), {2025, 3, 30}, "05:00 summer time"},
        // Clocks go back from 03:00 to 02:00 on 26 October: the day changes at 03:00 winter time.
        {utc(2025, 10, 26, 0, 59), {2025, 10, 25}, "02:59 summer time"},
        {utc(2025, 10, 26, 1, 59), {2025, 10, 25}, "02:59 winter time"},
        {utc(2025, 10, 26, 2, 0), {2025, 10, 26}, "03:00 winter time"},
    };
    for (const auto& c : cases) EXPECT_EQ(habitGameDay(c.at), c.expected) << c.what;

    // The overload that takes a clock follows the same rule: 01:30 is before four, so the day is
    // still the 7th.
    FakeClock clock;
    clock.setLocal({2025, 3, 8}, {1, 30});
    EXPECT_EQ(habitGameDay(clock), QDate(2025, 3, 7));
}

TEST(HabitPeriodKeys, IsoWeeksAtYearEdgesAndPadding) {
    // The year in a key is the year of the ISO week, not of the date. 3 January 2021 is a Sunday
    // in the week of 31 December 2020, so both read 2020-W53, while 30 December 2024 already
    // belongs to 2025-W01.
    const std::pair<QDate, const char*> weeks[] = {
        {{2020, 12, 31}, "2020-W53"}, {{2021, 1, 3}, "2020-W53"},  {{2024, 12, 30}, "2025-W01"},
        {{2026, 1, 1}, "2026-W01"},   {{2026, 12, 28}, "2026-W53"}, {{2027, 1, 1}, "2026-W53"},
        {{2025, 1, 6}, "2025-W02"},   {{987, 6, 15}, "0987-W24"},
    };
    for (const auto& [date, key] : weeks) EXPECT_EQ(habitIsoWeekKey(date), QString::fromLatin1(key)) << key;

    // Every day of three decades agrees with the ISO 8601 week numbering.
    for (QDate d(2000, 1, 1); d < QDate(2031, 1, 1); d = d.addDays(1)) {
        // QDate::weekNumber writes the year the week belongs to into this variable. Comparing the
        // week number alone would miss a wrong year around 1 January.
        int year = 0;
        const int week = d.weekNumber(&year);
        ASSERT_EQ(isoWeekOf(d), (IsoWeek{week, year})) << d.toString(Qt::ISODate).toStdString();
    }

    // The range takes in 29 February 2000 and two turns of the year.
    for (QDate d(1999, 12, 1); d < QDate(2001, 3, 1); d = d.addDays(1)) ASSERT_EQ(habitDayKey(d), isoDate(d));
    EXPECT_EQ(habitDayKey({987, 3, 9}), u"0987-03-09"_s);
    EXPECT_EQ(habitMonthKey({987, 3, 9}), u"0987-03"_s);
    EXPECT_EQ(habitMonthKey({2025, 12, 31}), u"2025-12"_s);
    // The Monday may lie in the year before. Sunday is the last day of its week, so 9 March goes
    // back six days, and a Monday gives itself.
    EXPECT_EQ(habitWeekMonday({2025, 1, 1}), QDate(2024, 12, 30));
    EXPECT_EQ(habitWeekMonday({2025, 3, 9}), QDate(2025, 3, 3));
    EXPECT_EQ(habitWeekMonday({2025, 3, 3}), QDate(2025, 3, 3));

    const QDate day(2025, 3, 7);
    EXPECT_EQ(habitPeriodKey(habitStarted(day, u"daily"_s), day), u"2025-03-07"_s);
    EXPECT_EQ(habitPeriodKey(habitStarted(day, u"weekly"_s), day), u"2025-W10"_s);
    EXPECT_EQ(habitPeriodKey(habitStarted(day, u"monthly"_s), day), u"2025-03"_s);
}

TEST(HabitLogs, IdsAreDeterministicVersion5AndTheLaterLogWins) {
    // The literal pins the id of this pair. The comparisons below would still pass if ids were
    // derived in another way; this one would not.
    EXPECT_EQ(habitLogId(u"h1"_s, u"2025-03-07"_s), u"12fc4a9d-54ee-5021-a557-71a0ce0d6d7c"_s);
    EXPECT_EQ(habitLogId(u"h1"_s, u"2025-03-07"_s), habitLogId(u"h1"_s, u"2025-03-07"_s));
    EXPECT_NE(habitLogId(u"h1"_s, u"2025-03-07"_s), habitLogId(u"h1"_s, u"2025-03-08"_s));
    EXPECT_NE(habitLogId(u"h1"_s, u"2025-03-07"_s), habitLogId(u"h2"_s, u"2025-03-07"_s));

    // Two of the three logs share a key, so the index holds two entries, and the log further down
    // the list replaces the earlier one.
    const HabitLogIndex index = indexHabitLogs({logFor(u"h"_s, u"2025-03-07"_s, u"pending"_s),
                                                logFor(u"h"_s, u"2025-03-08"_s, u"done"_s),
                                                logFor(u"h"_s, u"2025-03-07"_s, u"skipped"_s)});
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index.value(u"2025-03-07"_s).status, u"skipped"_s);
}

TEST(HabitDueOnDay, ByKindPeriodAndWeekdays) {
    const QDate saturday(2025, 3, 8);
    // Days are numbered from 1 for Monday to 7 for Sunday. Saturday is 6 and not in the list; two
    // days later is Monday.
    Habit weekdays = habitStarted(saturday, u"daily"_s, {1, 2, 3, 4, 5});
    EXPECT_FALSE(habitDueOnDay(weekdays, saturday));
    EXPECT_TRUE(habitDueOnDay(weekdays, saturday.addDays(2)));

    // The weekday list restricts daily habits only: with just Monday listed, these two are still
    // due on a Saturday.
    EXPECT_TRUE(habitDueOnDay(habitStarted(saturday, u"weekly"_s, {1}), saturday));
    EXPECT_TRUE(habitDueOnDay(habitStarted(saturday, u"monthly"_s, {1}), saturday));

    // The copy keeps its Monday to Friday list, yet a habit to quit is due on Saturday as well.
    Habit quit = weekdays;
    quit.kind = u"negative"_s;
    EXPECT_TRUE(habitDueOnDay(quit, saturday));

    Habit archived = habitStarted(saturday);
    archived.archivedAt = utc(2025, 3, 1, 10);
    EXPECT_FALSE(habitDueOnDay(archived, saturday));
    archived.kind = u"negative"_s;
    EXPECT_FALSE(habitDueOnDay(archived, saturday));
}

TEST(HabitStartDate, FirstStartThenCreationThenTodaysCalendarDate) {
    Habit h;
    h.initialStartedAt = utc(2025, 3, 6, 23, 30);  // 00:30 on 7 March in Madrid
    h.createdAt = utc(2025, 1, 1, 10);
    EXPECT_EQ(habitStartDate(h), QDate(2025, 3, 7));

    h.initialStartedAt = QDateTime();
    EXPECT_EQ(habitStartDate(h), QDate(2025, 1, 1));

    // Neither: today's calendar date, not the game day.
    h.createdAt = QDateTime();
    // At 02:00 the game day would still be 7 March, so this time tells the two apart.
    EXPECT_EQ(habitStartDate(h, local(2025, 3, 8, 2, 0)), QDate(2025, 3, 8));
}

TEST(HabitLabels, PeriodLabels) {
    // Text that is no valid key comes back unchanged: there is no month 13, and a week number
    // needs two digits. 23:30 UTC on 7 March is 00:30 on the 8th in Madrid, hence the Saturday.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-W02", "Semana 2 de 2025"},
        {"2025-W53", "Semana 53 de 2025"},
        {"2025-12", "Diciembre de 2025"},
        {"2025-03", "Marzo de 2025"},
        {"2025-03-07", "vie 7 mar 2025"},
        {"2025-09-01", "lun 1 sept 2025"},
        {"2025-03-07T23:30:00Z", "sáb 8 mar 2025"},  // an instant, read in local time
        {"2025-03-07T23:30:00", "vie 7 mar 2025"},   // no zone: local time
        {"2025-13", "2025-13"},
        {"2025-W2", "2025-W2"},
        {"hola", "hola"},
        {"", ""},
    };
    for (const auto& [key, label] : cases)
        EXPECT_EQ(habitPeriodLabel(QString::fromUtf8(key)), QString::fromUtf8(label)) << key;
}

TEST(HabitLabels, EndCadenceAndStreakLabels) {
    const QDate day(2025, 3, 7);
    Habit daily = habitStarted(day);
    Habit weekly = habitStarted(day, u"weekly"_s);
    Habit monthly = habitStarted(day, u"monthly"_s);

    EXPECT_EQ(habitEndLabel(daily), u"Nunca termina"_s);
    // The period gives the unit, and a streak of 1 takes the singular.
    monthly.endStreak = 1;
    EXPECT_EQ(habitEndLabel(monthly), u"Termina tras una racha de 1 mes"_s);
    weekly.endStreak = 3;
    EXPECT_EQ(habitEndLabel(weekly), u"Termina tras una racha de 3 semanas"_s);
    daily.endStreak = 1;
    EXPECT_EQ(habitEndLabel(daily), u"Termina tras una racha de 1 día"_s);
    daily.endDate = QDate(2025, 3, 7);  // the end date wins over the end streak
    EXPECT_EQ(habitEndLabel(daily), u"Termina el 7/3/2025"_s);

    // The full week and exactly Monday to Friday have texts of their own. {1, 2, 3, 4, 6} also has
    // five days but is spelled out by letter, so counting the days is not enough.
    const std::pair<QList<int>, const char*> days[] = {
        {{1, 2, 3, 4, 5, 6, 7}, "Cada día"},
        {{1, 2, 3, 4, 5}, "Lunes a viernes"},
        {{1, 2, 3, 4, 6}, "L · M · X · J · S"},
        {{1, 3, 5}, "L · X · V"},
        {{7}, "D"},
    };
    for (const auto& [list, label] : days) {
        Habit h = habitStarted(day, u"daily"_s, list);
        h.target = 4;  // never shown for daily habits
        EXPECT_EQ(habitCadenceLabel(h), QString::fromUtf8(label)) << label;
    }
    EXPECT_EQ(habitCadenceLabel(weekly), u"Cada semana"_s);
    weekly.target = 3;
    EXPECT_EQ(habitCadenceLabel(weekly), u"3 veces / semana"_s);
    EXPECT_EQ(habitCadenceLabel(monthly), u"Cada mes"_s);
    // With a unit set, it takes the place of "veces".
    monthly.target = 2;
    monthly.unit = u"km"_s;
    EXPECT_EQ(habitCadenceLabel(monthly), u"2 km / mes"_s);
    // The copy still has a target of 3, but the kind decides before period and target.
    Habit quit = weekly;
    quit.kind = u"negative"_s;
    EXPECT_EQ(habitCadenceLabel(quit), u"Para dejar"_s);

    EXPECT_EQ(habitStreakLabel(habitStarted(day), 5), u"5"_s);
    EXPECT_EQ(habitStreakLabel(habitStarted(day, u"weekly"_s), 5), u"5 sem"_s);
    EXPECT_EQ(habitStreakLabel(habitStarted(day, u"monthly"_s), 5), u"5 m"_s);
}

TEST(HabitElapsed, NegativeElapsedIsNeverBelowZero) {
    const QDateTime now = local(2025, 3, 8, 12);
    // From 10:00 on the 6th to 12:00 on the 8th is 50 hours: the count runs from startedAt, not
    // from the first start on 1 March.
    Habit h = negativeHabit(local(2025, 3, 1, 12), local(2025, 3, 6, 10));
    EXPECT_EQ(habitNegativeElapsed(h, now), hours(50));
    h.startedAt = local(2025, 3, 9, 10).toUTC();  // in the future
    EXPECT_EQ(habitNegativeElapsed(h, now), milliseconds(0));
    h.startedAt = QDateTime();  // missing or malformed
    EXPECT_EQ(habitNegativeElapsed(h, now), milliseconds(0));
}

TEST(HabitElapsed, Texts) {
    struct Case {
        milliseconds elapsed;
        const char* natural;
        const char* full;
        const char* badge;
    };
    // Values are cut off, not rounded: 59 s is still 0 min. The natural text drops minutes once
    // there are days and leaves out zero hours, so 48 h 5 min reads "2 días". The full text leaves
    // out zero days but keeps zero hours, and the badge shows the largest unit alone.
    const Case cases[] = {
        {seconds(59), "0 min", "0 horas 0 min 59 s", "0 min"},
        {hours(24), "1 día", "1 día 0 horas 0 min 0 s", "1 d"},
        {hours(77) + seconds(30), "3 días y 5 h", "3 días 5 horas 0 min 30 s", "3 d"},
        {hours(2) + minutes(15), "2 h 15 min", "2 horas 15 min 0 s", "2 h"},
        {hours(1), "1 h", "1 hora 0 min 0 s", "1 h"},
        {hours(48) + minutes(5) + seconds(9), "2 días", "2 días 0 horas 5 min 9 s", "2 d"},
        {minutes(3), "3 min", "0 horas 3 min 0 s", "3 min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatElapsedNatural(c.elapsed), QString::fromUtf8(c.natural)) << c.natural;
        EXPECT_EQ(formatElapsedFull(c.elapsed), QString::fromUtf8(c.full)) << c.full;
        EXPECT_EQ(formatElapsedBadge(c.elapsed), QString::fromUtf8(c.badge)) << c.badge;
    }
}

TEST(HabitMilestones, NextMilestone) {
    // The next milestone is strictly greater than the days reached, so 7 gives 14. From 1000 on it
    // is the next multiple of 100: 1000 gives 1100 and 2345 gives 2400.
    const std::pair<int, int> cases[] = {{0, 7},      {6, 7},       {7, 14},      {29, 30},     {100, 180},
                                         {364, 365},  {365, 500},   {999, 1000},  {1000, 1100}, {1099, 1100},
                                         {1100, 1200}, {2345, 2400}};
    for (const auto& [days, next] : cases) EXPECT_EQ(habitNextMilestone(days), next) << days;
}
