/*
 * Checks the recurrence rule type: parsing an RRULE-like text, writing it back in one canonical
 * form, computing dates from it and describing it in Spanish. Parsing is strict and yields nothing
 * on text outside the grammar, and the date tests then work on parsed rules or on fields set by
 * hand to reach values the parser refuses. The date methods build on one idea, the next date after
 * a given one, extended with catching up to today, listing several dates and ending by COUNT or
 * UNTIL. Weekdays are numbered from Monday as 1.
 */
#include "core/recurrence.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Parses a rule that the test expects to be valid. It uses EXPECT because gtest's ASSERT macros
// return without a value and so cannot be used in a function that returns one. After a failed
// parse the default rule is returned, and the test goes on with the failure already recorded.
Recurrence rule(const char* text) {
    auto r = Recurrence::parse(QString::fromUtf8(text));
    EXPECT_TRUE(r.has_value()) << text;
    return r.value_or(Recurrence{});
}

QDate d(int y, int m, int day) { return QDate(y, m, day); }

}  // namespace

// Keys and values ignore case and surrounding spaces, and empty parts between semicolons are
// skipped. A repeated FREQ or INTERVAL takes the last value, whereas repeated BYDAY parts are
// merged: WE,MO,WE plus SU gives MO,WE,SU.
TEST(RecurrenceParse, AcceptedTextsFormatCanonically) {
    const struct {
        const char* in;
        // INTERVAL is written even when it is 1, a plus sign is dropped, and UNTIL is reduced to
        // its eight date digits, so any time of day is lost.
        const char* out;
    } cases[] = {
        {"freq=weekly; byday=mo,we", "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=10", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=10"},
        {"  FREQ = daily ;;", "FREQ=DAILY;INTERVAL=1"},
        {"FREQ=WEEKLY;BYDAY=WE,MO,WE;BYDAY=SU", "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE,SU"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "FREQ=MONTHLY;INTERVAL=1;BYDAY=-1FR"},
        {"FREQ=MONTHLY;BYDAY=+2mo", "FREQ=MONTHLY;INTERVAL=1;BYDAY=2MO"},
        {"FREQ=DAILY;UNTIL=20241231T235959Z", "FREQ=DAILY;INTERVAL=1;UNTIL=20241231"},
        {"FREQ=DAILY;UNTIL=2024-02-29", "FREQ=DAILY;INTERVAL=1;UNTIL=20240229"},
        {"FREQ=DAILY;INTERVAL=3;INTERVAL=5;COUNT=999", "FREQ=DAILY;INTERVAL=5;COUNT=999"},
        {"FREQ=DAILY;FREQ=YEARLY", "FREQ=YEARLY;INTERVAL=1"},
        {"FREQ=WEEKLY;INTERVAL=+2", "FREQ=WEEKLY;INTERVAL=2"},
        {"FREQ=DAILY;INTERVAL= +999", "FREQ=DAILY;INTERVAL=999"},
    };
    for (const auto& c : cases) {
        auto r = Recurrence::parse(QString::fromUtf8(c.in));
        // ASSERT is needed here because the next line dereferences the result.
        ASSERT_TRUE(r.has_value()) << c.in;
        EXPECT_EQ(r->format(), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(RecurrenceParse, RejectsTextsOutsideTheGrammar) {
    // One bad part rejects the whole text, unknown keys such as WKST included. Weekly rules take
    // plain weekdays and monthly ones a single weekday with a position, where 5, 0 and -2 are
    // refused. INTERVAL and COUNT stop at 999. 4294967297 is 2^32 + 1, which would pass as 1 if it
    // were cut to 32 bits.
    const char* cases[] = {
        "", "   ", "FREQ=WEEKLY;BYDAY=2MO", "FREQ=MONTHLY;BYDAY=MO", "INTERVAL=2",
        "FREQ=DAILY;INTERVAL=0", "FREQ=DAILY;COUNT=1000", "FREQ=WEEKLY;BYDAY=MO,,WE",
        "FREQ=WEEKLY;BYDAY=", "FREQ=DAILY;UNTIL=20240230", "FREQ=DAILY;UNTIL=20241301",
        "FREQ=DAILY;UNTIL=2024123", "FREQ=HOURLY", "FREQ=DAILY;BYMONTHDAY=3",
        "RRULE:FREQ=DAILY", "FREQ=DAILY;WKST=MO", "FREQ=DAILY;garbage",
        "FREQ=MONTHLY;BYDAY=5FR", "FREQ=MONTHLY;BYDAY=0FR", "FREQ=MONTHLY;BYDAY=-2FR",
        "FREQ=MONTHLY;BYDAY=1MO;BYDAY=2TU", "FREQ=MONTHLY;BYDAY=1MO,TU", "FREQ=WEEKLY;BYDAY=XX",
        // Numbers are plain digits (INTERVAL may carry one "+"), with no overflow wrapping into range.
        "FREQ=DAILY;INTERVAL=+0", "FREQ=DAILY;INTERVAL=-2", "FREQ=DAILY;INTERVAL=++2",
        "FREQ=DAILY;INTERVAL=+1000", "FREQ=DAILY;INTERVAL=+", "FREQ=DAILY;INTERVAL=2+",
        "FREQ=DAILY;COUNT=+5", "FREQ=DAILY;INTERVAL=-1", "FREQ=DAILY;INTERVAL=4294967297",
        "FREQ=DAILY;COUNT=99999999999999999999", "FREQ=DAILY;INTERVAL=1.5",
        "FREQ=DAILY;INTERVAL=\xd9\xa3",  // ARABIC-INDIC DIGIT THREE
    };
    for (const char* c : cases)
        EXPECT_FALSE(Recurrence::parse(QString::fromUtf8(c)).has_value()) << c;
}

TEST(RecurrenceParse, EqualityAndHashFollowTheTextForm) {
    // Case, weekday order and a left-out INTERVAL=1 make no difference, as both texts format the
    // same.
    EXPECT_EQ(rule("freq=weekly;byday=we,mo"), rule("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE"));
    EXPECT_NE(rule("FREQ=WEEKLY"), rule("FREQ=WEEKLY;INTERVAL=2"));
    // Equal rules must hash alike, or lookups in hashed containers would miss them.
    EXPECT_EQ(qHash(rule("freq=daily")), qHash(rule("FREQ=DAILY;INTERVAL=1")));
    const Recurrence r = rule("FREQ=DAILY;COUNT=3;UNTIL=20250101");
    // An empty std::optional<int> clears the count, while a bare std::nullopt, as in the last
    // check, means "leave it as it is". Mixing up the two would either drop the limit or keep it
    // by mistake.
    EXPECT_EQ(r.copyWith(std::optional<int>{}).format(), "FREQ=DAILY;INTERVAL=1;UNTIL=20250101");
    // The second argument handles UNTIL in the same way, and the nullopt before it keeps COUNT=3.
    EXPECT_EQ(r.copyWith(std::nullopt, std::optional<QDate>{}).format(), "FREQ=DAILY;INTERVAL=1;COUNT=3");
    EXPECT_EQ(r.copyWith(std::nullopt).format(), r.format());
}

// The result lies strictly after the given day. The current month still counts if its date is
// ahead: the last Friday after 1 May 2024 is 31 May, and after 31 May it is 28 June.
TEST(RecurrenceDates, NextAfterFollowsTheRule) {
    const struct {
        const char* rule;
        // Only this date feeds the calculation, so an earlier day of the month is not remembered.
        // A monthly rule goes from 31 January to 29 February 2024, and from there to 29 March, not
        // back to the 31st.
        QDate from;
        // A missing day is pulled back to the end of the month, so a yearly rule on 29 February
        // 2024 gives 28 February 2025. Months carry over into years: 13 months after December 2024
        // is January 2026.
        QDate next;
    } cases[] = {
        {"FREQ=DAILY;INTERVAL=3", d(2024, 12, 30), d(2025, 1, 2)},
        {"FREQ=WEEKLY;INTERVAL=2", d(2024, 5, 1), d(2024, 5, 15)},
        // Every 2 weeks on Monday and Wednesday: Monday -> Wednesday, Wednesday -> Monday 12 days later.
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", d(2024, 5, 6), d(2024, 5, 8)},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", d(2024, 5, 8), d(2024, 5, 20)},
        // Counted from the week of a day that is not listed (a Sunday).
        {"FREQ=WEEKLY;INTERVAL=1;BYDAY=MO", d(2024, 5, 12), d(2024, 5, 13)},
        {"FREQ=MONTHLY;BYDAY=-1FR", d(2024, 5, 31), d(2024, 6, 28)},
        {"FREQ=MONTHLY;BYDAY=-1FR", d(2024, 5, 1), d(2024, 5, 31)},
        {"FREQ=MONTHLY;INTERVAL=2;BYDAY=2MO", d(2024, 1, 8), d(2024, 3, 11)},
        {"FREQ=MONTHLY", d(2024, 1, 31), d(2024, 2, 29)},
        {"FREQ=MONTHLY", d(2024, 2, 29), d(2024, 3, 29)},
        {"FREQ=MONTHLY;INTERVAL=13", d(2024, 12, 15), d(2026, 1, 15)},
        {"FREQ=YEARLY", d(2024, 2, 29), d(2025, 2, 28)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rule(c.rule).nextAfter(c.from), c.next) << c.rule << " " << qPrintable(c.from.toString());
}

TEST(RecurrenceDates, FifthWeekdayIsSearchedInLaterMonths) {
    // Fields are set directly because the parser refuses position 5. February and March 2024 have
    // only four Mondays each, so the search has to pass over both.
    Recurrence r;
    r.freq = Freq::Monthly;
    r.setPos = 5;  // not produced by the parser, but the search must stay bounded
    r.posWeekday = 1;
    // Months with a fifth Monday after February 2024: April 2024 (29th).
    EXPECT_EQ(r.nextAfter(d(2024, 2, 10)), d(2024, 4, 29));
    // Arguments are year, month, position and weekday. February 2024 starts on a Thursday and has
    // 29 days, so Thursday is its only weekday with a fifth occurrence, on the 29th.
    EXPECT_EQ(Recurrence::nthWeekday(2024, 2, 5, 1), std::nullopt);
    EXPECT_EQ(Recurrence::nthWeekday(2024, 2, 5, 4), d(2024, 2, 29));
    EXPECT_EQ(Recurrence::nthWeekday(2024, 6, -1, 5), d(2024, 6, 28));
    // 1 June 2024 is itself a Saturday, so the first Saturday can be day 1.
    EXPECT_EQ(Recurrence::nthWeekday(2024, 6, 1, 6), d(2024, 6, 1));
}

TEST(RecurrenceDates, HugeIntervalsStayDefined) {
    Recurrence r;
    r.freq = Freq::Yearly;
    r.interval = 2'000'000'000;  // a foreign rule that skipped the range check
    // A date that cannot be given comes back as an invalid QDate, which callers must check for.
    EXPECT_FALSE(r.nextAfter(d(2024, 1, 1)).isValid());
    // The start date is listed and the list ends at the first invalid date, so one entry comes
    // back although three were asked for.
    EXPECT_EQ(r.upcoming(d(2024, 1, 1), 3), QList<QDate>{d(2024, 1, 1)});
    r.freq = Freq::Weekly;
    // 2,000,000,000 weeks are 14,000,000,000 days, more than a 32-bit int can hold. No particular
    // date is expected of this call.
    EXPECT_NO_FATAL_FAILURE(r.nextAfter(d(2024, 1, 1)));
}

// The mode "due" steps from the due date until the result is after today, and "completion" steps
// from today: every 3 days from 2 April gives 5 April, whatever the old due date. The catch-up
// makes one first step and at most 5000 more, so a daily rule due on 1 January 1990 ends 5001 days
// later, in 2003, still in the past.
TEST(RecurrenceDates, NextDueSkipsPastOccurrences) {
    const QDateTime now(d(2025, 4, 2), QTime(10, 0));  // a Wednesday
    const Recurrence weekly = rule("FREQ=WEEKLY;BYDAY=MO");
    // Due long ago, counted from the due date: the first occurrence after today.
    EXPECT_EQ(weekly.nextDue(now, d(2023, 1, 2), "due"), d(2025, 4, 7));
    // Due today counts as reached, so the result is tomorrow.
    EXPECT_EQ(rule("FREQ=DAILY").nextDue(now, d(2025, 4, 2), "due"), d(2025, 4, 3));
    // Counted from completion, or without a due date: after today.
    EXPECT_EQ(rule("FREQ=DAILY;INTERVAL=3").nextDue(now, d(2025, 3, 1), "completion"), d(2025, 4, 5));
    // Without a due date even the "due" mode counts from today, here from 2 April to 2 May.
    EXPECT_EQ(rule("FREQ=MONTHLY").nextDue(now, std::nullopt, "due"), d(2025, 5, 2));
    // A future due date moves one step.
    EXPECT_EQ(rule("FREQ=DAILY").nextDue(now, d(2025, 5, 1), "due"), d(2025, 5, 2));
    // The catch-up stops after 5000 steps.
    EXPECT_EQ(rule("FREQ=DAILY").nextDue(now, d(1990, 1, 1), "due"), d(1990, 1, 1).addDays(5001));

    FakeClock clock;
    // Half an hour past midnight, "today" must be the local day. In Madrid, two hours ahead of UTC
    // in April, the UTC date is still 1 April, and the daily checks below would then give the 2nd
    // instead of the 3rd.
    clock.setLocal(d(2025, 4, 2), QTime(0, 30));
    EXPECT_EQ(nextDueIso("FREQ=WEEKLY;BYDAY=MO", QString("2025-03-31"), "due", clock), QString("2025-04-07"));
    // A due date that cannot be read is treated like a missing one, whereas an unreadable rule, in
    // the last check, gives no date at all.
    EXPECT_EQ(nextDueIso("FREQ=DAILY", QString("no date"), "due", clock), QString("2025-04-03"));
    EXPECT_EQ(nextDueIso("FREQ=DAILY", std::nullopt, "completion", clock), QString("2025-04-03"));
    EXPECT_EQ(nextDueIso("FREQ=SOMETIMES", QString("2025-03-31"), "due", clock), std::nullopt);
}

// continueTo returns the rule to attach to the occurrence on the given date, or nothing if the
// series is over. COUNT includes the current occurrence, so 3 becomes 2 and 1 ends it. UNTIL is
// inclusive: 10 January still continues and the 11th does not.
TEST(RecurrenceDates, ContinueToCountsDownAndEndsAtUntil) {
    EXPECT_EQ(rule("FREQ=DAILY;COUNT=3").continueTo(d(2024, 1, 1))->format(), "FREQ=DAILY;INTERVAL=1;COUNT=2");
    EXPECT_FALSE(rule("FREQ=DAILY;COUNT=1").continueTo(d(2024, 1, 1)));
    EXPECT_TRUE(rule("FREQ=DAILY;UNTIL=20240110").continueTo(d(2024, 1, 10)));
    EXPECT_FALSE(rule("FREQ=DAILY;UNTIL=20240110").continueTo(d(2024, 1, 11)));
    EXPECT_EQ(rule("FREQ=DAILY").continueTo(d(2024, 1, 11)), rule("FREQ=DAILY"));
}

TEST(RecurrenceDates, FirstOnOrAfterAndUpcoming) {
    // 7 May 2024 is a Tuesday, so the search moves to Wednesday the 8th. A day that already fits
    // is returned unchanged, unlike with nextAfter.
    EXPECT_EQ(rule("FREQ=WEEKLY;BYDAY=MO,WE").firstOnOrAfter(d(2024, 5, 7)), d(2024, 5, 8));
    EXPECT_EQ(rule("FREQ=WEEKLY;BYDAY=MO,WE").firstOnOrAfter(d(2024, 5, 8)), d(2024, 5, 8));
    // Without BYDAY there is no day to look for, so any start date fits.
    EXPECT_EQ(rule("FREQ=MONTHLY").firstOnOrAfter(d(2024, 5, 7)), d(2024, 5, 7));
    EXPECT_EQ(rule("FREQ=MONTHLY;BYDAY=-1FR").firstOnOrAfter(d(2024, 5, 31)), d(2024, 5, 31));
    EXPECT_EQ(rule("FREQ=MONTHLY;BYDAY=-1FR").firstOnOrAfter(d(2024, 5, 30)), d(2024, 5, 31));

    // The start date uses up one of the COUNT, so only two dates come back out of the five asked
    // for.
    EXPECT_EQ(rule("FREQ=DAILY;COUNT=2").upcoming(d(2024, 1, 1), 5),
              (QList<QDate>{d(2024, 1, 1), d(2024, 1, 2)}));
    EXPECT_EQ(rule("FREQ=WEEKLY;UNTIL=20240115").upcoming(d(2024, 1, 1), 5),
              (QList<QDate>{d(2024, 1, 1), d(2024, 1, 8), d(2024, 1, 15)}));
    // January's first Monday was the 1st, so a start on the 2nd is left out and the list begins in
    // February.
    EXPECT_EQ(rule("FREQ=MONTHLY;BYDAY=1MO").upcoming(d(2024, 1, 2), 3),
              (QList<QDate>{d(2024, 2, 5), d(2024, 3, 4), d(2024, 4, 1)}));
    EXPECT_TRUE(rule("FREQ=DAILY").upcoming(d(2024, 1, 1), 0).isEmpty());
}

TEST(RecurrenceLabels, PositionsInMonth) {
    // Positions are weeks counted from day 1: day 29 falls in the fifth. With the flag set, a
    // weekday that does not come again that month gives -1: 25 + 7 is past the 31 days of May, but
    // 8 + 7 is not, so day 8 stays 2.
    EXPECT_EQ(Recurrence::positionInMonth(d(2024, 5, 29)), 5);
    EXPECT_EQ(Recurrence::positionInMonth(d(2024, 5, 29), true), -1);
    EXPECT_EQ(Recurrence::positionInMonth(d(2024, 5, 8), true), 2);
    EXPECT_EQ(Recurrence::positionInMonth(d(2024, 5, 25), true), -1);
    EXPECT_EQ(Recurrence::positionInMonth(d(2024, 5, 25)), 4);
    EXPECT_EQ(Recurrence::positionLabel(-1, 5), QString::fromUtf8("el último viernes"));
    EXPECT_EQ(Recurrence::positionLabel(3, 3), QString::fromUtf8("el tercer miércoles"));
}

TEST(RecurrenceLabels, SpanishDescriptions) {
    FakeClock clock;
    // The clock's year decides how UNTIL is shown: a date in 2025 leaves out the year and one in
    // 2026 includes it.
    clock.setLocal(d(2025, 3, 1), QTime(12, 0));
    const struct {
        const char* rule;
        // The short names for working days and weekends apply only with interval 1; every 2 weeks
        // the days are listed. When both limits are set, only the count is described.
        const char* full;
    } cases[] = {
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "Días laborables"},
        {"FREQ=WEEKLY;BYDAY=SA,SU", "Fines de semana"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TU,WE,TH,FR", "Cada 2 semanas: lun, mar, mié, jue, vie"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "Cada 2 semanas: lun, mié"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "El último viernes de cada mes"},
        {"FREQ=MONTHLY;INTERVAL=2;BYDAY=2TU", "El segundo martes, cada 2 meses"},
        {"FREQ=DAILY", "Cada día"},
        {"FREQ=DAILY;INTERVAL=3", "Cada 3 días"},
        {"FREQ=MONTHLY", "Cada mes"},
        {"FREQ=YEARLY;INTERVAL=2", "Cada 2 años"},
        {"FREQ=DAILY;COUNT=1", "Cada día · esta es la última"},
        {"FREQ=DAILY;COUNT=4;UNTIL=20250920", "Cada día · 4 veces más, contando esta"},
        {"FREQ=DAILY;UNTIL=20250920", "Cada día · hasta el 20 sept"},
        {"FREQ=DAILY;UNTIL=20260105", "Cada día · hasta el 5 ene 2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rule(c.rule).fullLabel(clock), QString::fromUtf8(c.full)) << c.rule;
    // A rule without COUNT or UNTIL has no end text, which is different from an empty one.
    EXPECT_EQ(rule("FREQ=DAILY").endLabel(clock), std::nullopt);
}
