/*
 * Pins down the date helpers: parsing, day arithmetic, overdue checks, reminder times and the
 * Spanish labels. Most tests run a table of cases through one function, with the current moment
 * passed in or held by a FakeClock, so results do not depend on the day they run. Expected local
 * times assume Europe/Madrid as the process's zone, and under another zone many cases would fail.
 * The cases cluster around clock changes, where counting calendar days, counting elapsed time and
 * reading a wall clock give different answers.
 */
#include "core/dates.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::dates;

namespace {

// A local wall-clock time in the test time zone (Europe/Madrid). In 2026 clocks go forward on
// 29 March (02:00 -> 03:00) and back on 25 October (03:00 -> 02:00).
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }
// A moment fixed in UTC, used to check that a function converts to local time or, as isoDate does,
// deliberately does not.
QDateTime utc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); }

std::string s(const QString& q) { return q.toStdString(); }
// Makes failure messages readable: an absent time prints as "null", and a present one keeps its
// milliseconds so that near misses show.
std::string s(const std::optional<QDateTime>& t) { return t ? s(t->toString(Qt::ISODateWithMs)) : "null"; }

}  // namespace

TEST(Dates, IsoDateAndParseIsoDate) {
    EXPECT_EQ(isoDate(local(2026, 3, 5, 23, 30)), QStringLiteral("2026-03-05"));
    EXPECT_EQ(isoDate(utc(2026, 3, 5, 23, 30)), QStringLiteral("2026-03-05"));  // read as it stands
    // The year is padded to four digits, without which ISO dates would no longer sort as text.
    EXPECT_EQ(isoDate(QDateTime(QDate(5, 1, 2), QTime(0, 0))), QStringLiteral("0005-01-02"));

    struct Case { std::optional<QString> text; std::optional<QDate> date; };
    // The shape is strict but the values roll over. Two-digit fields and dashes are required, so
    // "2026-3-5" is refused, while 30 February becomes 2 March because that February has 28 days.
    // Month 13 is January of the next year and month 00 is December of the year before. Absent and
    // empty text both give nothing.
    const Case cases[] = {
        {QStringLiteral("2026-03-05"), QDate(2026, 3, 5)},
        {QStringLiteral("2026-03-29"), QDate(2026, 3, 29)},  // the spring-forward day
        {QStringLiteral("2026-02-30"), QDate(2026, 3, 2)},
        {QStringLiteral("2026-13-01"), QDate(2027, 1, 1)},
        {QStringLiteral("2026-01-32"), QDate(2026, 2, 1)},
        {QStringLiteral("2026-00-10"), QDate(2025, 12, 10)},
        {QStringLiteral("2026-3-5"), std::nullopt},
        {QStringLiteral("2026/03/05"), std::nullopt},
        {QStringLiteral("2026-03-5x"), std::nullopt},
        {QStringLiteral("2026--3-05"), std::nullopt},
        {QStringLiteral("2026-03-05 "), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = parseIsoDate(c.text);
        // A parsed date stands for the start of that day in local time, which is midnight for the
        // dates used here.
        const auto expected = c.date ? std::optional<QDateTime>(c.date->startOfDay()) : std::nullopt;
        EXPECT_EQ(got, expected) << s(c.text.value_or(QStringLiteral("<absent>"))) << " -> " << s(got);
        if (got) {
            EXPECT_EQ(got->time(), QTime(0, 0));
        }
    }
}

TEST(Dates, CalendarArithmeticIgnoresDaylightSaving) {
    struct Case { QDateTime a; QDateTime b; int days; };
    // Only the dates count, not the hours between. From 28 March 23:30 to 30 March 00:10 just 23
    // hours 40 minutes pass, since one hour is skipped, and the answer is still 2. Swapping the
    // arguments flips the sign.
    const Case cases[] = {
        {local(2026, 3, 28, 23, 30), local(2026, 3, 30, 0, 10), 2},   // spring forward
        {local(2026, 10, 24, 23, 30), local(2026, 10, 26, 0, 10), 2}, // fall back
        {local(2026, 3, 30, 0, 10), local(2026, 3, 28, 23, 30), -2},
        {local(2026, 3, 29, 0, 0), local(2026, 3, 29, 23, 59), 0},
        {local(2025, 12, 31, 23, 0), local(2026, 1, 1, 1, 0), 1},
        // Each read in its own zone: 23:30 UTC on the 5th is already the 6th in Madrid.
        {utc(2026, 3, 5, 23, 30), local(2026, 3, 6, 0, 30), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(calendarDaysBetween(c.a, c.b), c.days) << s(c.a.toString()) << s(c.b.toString());

    // Noon shows that the time of day is dropped: adding days lands on midnight of the target day.
    const QDateTime noon = local(2026, 3, 28, 12, 0);
    EXPECT_EQ(addCalendarDays(noon, 1), local(2026, 3, 29));
    EXPECT_EQ(addCalendarDays(noon, 2), local(2026, 3, 30));
    // Adding 48 hours to midnight of the 28th would give 01:00 on the 30th, as the 29th has 23
    // hours. Midnight proves that days are added on the calendar.
    EXPECT_EQ(addCalendarDays(noon, 2).time(), QTime(0, 0));
    EXPECT_EQ(addCalendarDays(noon, -28), local(2026, 2, 28));
    EXPECT_EQ(addCalendarDays(local(2026, 12, 31, 18, 0), 1), local(2027, 1, 1));
}

TEST(Dates, AWallClockTimeInTheDeviceZoneOrAnother) {
    // The expected moment is in UTC, so the offset chosen for the zone is tested instead of being
    // assumed.
    struct Case {
        const char* zone;
        QDate day;
        int hour, minute;
        QDateTime at;
    };
    // Los Angeles skips from 02:00 to 03:00 on 8 March 2026. Both 02:00 and 02:59 are read with
    // the winter offset of 8 hours, giving 10:00 and 10:59 UTC. Hour 31 on 29 March runs into the
    // next day at 07:05, which in summer time is 05:05 UTC.
    const Case cases[] = {
        {"Europe/Madrid", QDate(2026, 3, 28), 2, 30, utc(2026, 3, 28, 1, 30)},
        // The hour the clocks skip reads in the offset before the change: 02:30 is 03:30.
        {"Europe/Madrid", QDate(2026, 3, 29), 2, 30, utc(2026, 3, 29, 1, 30)},
        {"Europe/Madrid", QDate(2026, 3, 29), 3, 0, utc(2026, 3, 29, 1, 0)},
        {"Europe/Madrid", QDate(2026, 3, 29), 24 + 7, 5, utc(2026, 3, 30, 5, 5)},  // rolls over
        {"America/Los_Angeles", QDate(2026, 3, 8), 2, 0, utc(2026, 3, 8, 10, 0)},
        {"America/Los_Angeles", QDate(2026, 3, 8), 2, 59, utc(2026, 3, 8, 10, 59)},
        {"America/Los_Angeles", QDate(2026, 3, 8), 1, 59, utc(2026, 3, 8, 9, 59)},
    };
    for (const Case& c : cases) {
        const QDateTime got = zonedDateTime(c.day, c.hour, c.minute, QTimeZone(c.zone));
        EXPECT_TRUE(got.isValid()) << c.zone;
        // Comparing two QDateTime values compares the instants, so a result in the given zone can
        // equal one in UTC.
        EXPECT_EQ(got, c.at) << c.zone << " " << s(c.day.toString(Qt::ISODate)) << " " << c.hour << ":" << c.minute;
        // The tests run in Madrid: the device's own zone agrees.
        if (QByteArray(c.zone) == "Europe/Madrid") EXPECT_EQ(localDateTime(c.day, c.hour, c.minute), c.at);
    }
}

TEST(Dates, TodayAndDueLabelsWithAFakeClockAcrossTheSpringChange) {
    FakeClock clock;
    // Local and UTC dates differ at this moment, so a "today" taken from UTC would be a day
    // behind.
    clock.setLocal(QDate(2026, 3, 29), QTime(0, 30));  // 23:30 UTC on the 28th
    EXPECT_EQ(todayIso(clock), QStringLiteral("2026-03-29"));

    clock.setLocal(QDate(2026, 3, 28), QTime(23, 30));
    struct Case { const char* date; std::optional<QString> time; const char* label; };
    // The label depends on distance and year: a name for yesterday, today and tomorrow, then
    // weekday and date within the current year, then date and year without a weekday. Text that is
    // not a date comes back unchanged and its time is dropped, as the "mañana" row with 08:30
    // shows.
    const Case evening[] = {
        {"2026-03-28", std::nullopt, "Hoy"},
        {"2026-03-29", std::nullopt, "Mañana"},
        {"2026-03-29", QStringLiteral("08:30"), "Mañana, 08:30"},
        {"2026-03-27", std::nullopt, "Ayer"},
        {"2026-03-30", std::nullopt, "lun, 30 mar"},
        {"2026-09-10", QStringLiteral("18:00"), "jue, 10 sept, 18:00"},
        {"2027-01-05", std::nullopt, "5 ene 2027"},
        {"2025-12-31", std::nullopt, "31 dic 2025"},
        {"mañana", QStringLiteral("08:30"), "mañana"},
        {"", std::nullopt, ""},
    };
    for (const auto& c : evening) EXPECT_EQ(s(dueLabel(QString::fromUtf8(c.date), c.time, clock)), c.label) << c.date;

    // Three hours after 23:30 would read 02:30, an hour that does not exist that night, so the
    // clock shows 03:30. The same dates must now get labels one day nearer.
    clock.advanceMs(3 * 3600 * 1000);  // past the change: 03:30 summer time on the 29th
    ASSERT_EQ(clock.nowLocal().time(), QTime(3, 30));
    EXPECT_EQ(dueLabel(QStringLiteral("2026-03-29"), std::nullopt, clock), QStringLiteral("Hoy"));
    EXPECT_EQ(dueLabel(QStringLiteral("2026-03-30"), std::nullopt, clock), QStringLiteral("Mañana"));
    EXPECT_EQ(dueLabel(QStringLiteral("2026-03-28"), std::nullopt, clock), QStringLiteral("Ayer"));
    clock.advanceDays(1);
    EXPECT_EQ(dueLabel(QStringLiteral("2026-03-29"), std::nullopt, clock), QStringLiteral("Ayer"));
    EXPECT_EQ(todayIso(clock), QStringLiteral("2026-03-30"));

    // A moment passed directly works the same as a clock.
    EXPECT_EQ(dueLabel(QStringLiteral("2026-03-06"), std::nullopt, local(2026, 3, 5, 12)), QStringLiteral("Mañana"));
}

TEST(Dates, OverdueLabelAndIsOverdue) {
    const QDateTime tenOClock = local(2026, 3, 5, 10, 0);
    struct Label { const char* date; std::optional<QString> time; const char* label; };
    // A task due today shows its time alone, without "Hoy", or "Vencida hoy" when it has none.
    // Earlier days reuse the wording of the due label after the dot.
    const Label labels[] = {
        {"2026-03-05", std::nullopt, "Vencida hoy"},
        {"2026-03-05", QStringLiteral("09:30"), "Vencida · 09:30"},
        {"2026-03-04", std::nullopt, "Vencida · Ayer"},
        {"2026-03-04", QStringLiteral("18:00"), "Vencida · Ayer, 18:00"},
        {"2026-03-02", std::nullopt, "Vencida · lun, 2 mar"},
        {"2025-12-30", QStringLiteral("07:00"), "Vencida · 30 dic 2025, 07:00"},
    };
    for (const auto& c : labels) {
        EXPECT_EQ(s(overdueLabel(QString::fromLatin1(c.date), c.time, tenOClock)), c.label) << c.date;
    }

    struct Overdue { std::optional<QString> date; std::optional<QString> time; QDateTime now; bool overdue; };
    // A task without a time is not overdue until its day has passed. With a time, the minute
    // itself is still on time: due at 10:00, it is not overdue at 10:00 but is at 10:01. In the
    // last case the skipped 02:30 counts as past at 03:00, which holds when wall-clock times are
    // compared. Turned into a moment it would be 03:30 and not yet due.
    const Overdue cases[] = {
        {std::nullopt, std::nullopt, tenOClock, false},
        {QStringLiteral("2026-03-04"), std::nullopt, tenOClock, true},
        {QStringLiteral("2026-03-06"), QStringLiteral("00:00"), tenOClock, false},
        {QStringLiteral("2026-03-05"), std::nullopt, tenOClock, false},
        {QStringLiteral("2026-03-05"), QStringLiteral("10:00"), tenOClock, false},
        {QStringLiteral("2026-03-05"), QStringLiteral("10:00"), local(2026, 3, 5, 10, 1), true},
        {QStringLiteral("2026-03-05"), QStringLiteral("09:59"), tenOClock, true},
        // Read in local time: 23:30 UTC on the 4th is already the 5th in Madrid.
        {QStringLiteral("2026-03-04"), QStringLiteral("23:59"), utc(2026, 3, 4, 23, 30), true},
        {QStringLiteral("2026-03-29"), QStringLiteral("02:30"), local(2026, 3, 29, 3, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isOverdue(c.date, c.time, c.now), c.overdue)
            << s(c.date.value_or("-")) << " " << s(c.time.value_or("-")) << " at " << s(c.now.toString());
    }
}

TEST(Dates, AgoLabel) {
    const QDateTime now = local(2026, 3, 5, 12, 0);
    struct Case { qint64 secondsAgo; const char* label; };
    // The steps are at one minute, one hour, 24 hours and 48 hours, and the amounts are rounded
    // down: 3599 seconds is 59 minutes. A moment in the future also reads as "ahora". "Ayer"
    // covers from 24 up to 48 hours, after which the date takes over.
    const Case cases[] = {
        {-300, "ahora"},  {0, "ahora"},           {59, "ahora"},           {60, "hace 1 min"},
        {3599, "hace 59 min"}, {3600, "hace 1 h"}, {86399, "hace 23 h"},    {26 * 3600, "ayer"},
        {48 * 3600 - 1, "ayer"}, {48 * 3600, "3 mar"}, {3 * 86400, "2 mar"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(agoLabel(now.addSecs(-c.secondsAgo), now)), c.label) << c.secondsAgo;

    // Elapsed time, not calendar days: 01:00 to 01:00 over the spring change is 23 hours.
    EXPECT_EQ(agoLabel(local(2026, 3, 29, 1, 0), local(2026, 3, 30, 1, 0)), QStringLiteral("hace 23 h"));
    // The date shown is the local one.
    EXPECT_EQ(agoLabel(utc(2026, 3, 1, 23, 30), now), QStringLiteral("2 mar"));
}

TEST(Dates, ReminderLabelAndShortDateTime) {
    const QDateTime now = local(2026, 3, 5, 12, 0);
    // The hour has no leading zero here, unlike in the due labels, which show the time as it was
    // given.
    EXPECT_EQ(reminderLabel(local(2026, 3, 6, 9, 5), now), QStringLiteral("Mañana a las 9:05"));
    EXPECT_EQ(reminderLabel(utc(2026, 3, 5, 22, 30), now), QStringLiteral("Hoy a las 23:30"));
    // The two "mar" are different words: the first is Tuesday, the second is March.
    EXPECT_EQ(reminderLabel(local(2026, 3, 10, 14, 0), now), QStringLiteral("mar, 10 mar a las 14:00"));

    FakeClock clock;
    clock.setLocal(QDate(2026, 3, 28), QTime(20, 0));
    // 07:00 UTC on the 29th is 09:00 summer time, not 08:00.
    EXPECT_EQ(reminderLabel(utc(2026, 3, 29, 7, 0), clock), QStringLiteral("Mañana a las 9:00"));

    // Shown in local time: 08:05 UTC is 9:05 in winter, and in September the same conversion adds
    // two hours.
    EXPECT_EQ(shortDateTime(utc(2026, 3, 5, 8, 5)), QStringLiteral("5 mar 2026, 9:05"));
    EXPECT_EQ(shortDateTime(utc(2026, 9, 1, 10, 0)), QStringLiteral("1 sept 2026, 12:00"));
}

TEST(Dates, OffsetLabel) {
    struct Case { int minutes; const char* label; };
    // The largest unit that divides the minutes exactly is used, so no offset is rounded. 90 is
    // not a whole number of hours and stays in minutes, and 1500 is 25 hours but not whole days.
    // Zero has its own wording, and days are not grouped into weeks.
    const Case cases[] = {
        {0, "Al vencer"},      {30, "30 min antes"},   {90, "90 min antes"},   {120, "2 h antes"},
        {60, "1 h antes"},     {1440, "1 día antes"},  {2880, "2 días antes"}, {1500, "25 h antes"},
        {10080, "7 días antes"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(offsetLabel(c.minutes)), c.label) << c.minutes;
}

TEST(Dates, CustomReminderStart) {
    struct Case { QDateTime now; QDateTime start; };
    // The start is the next full hour, and always a later one: exactly 00:00 gives 01:00. If that
    // hour would fall on the next day, the start is 09:00 that day, so 22:59 gives 23:00 but 23:00
    // itself gives the next morning.
    const Case cases[] = {
        {local(2026, 3, 5, 14, 20), local(2026, 3, 5, 15, 0)},
        {local(2026, 3, 5, 22, 59), local(2026, 3, 5, 23, 0)},
        {local(2026, 3, 5, 23, 5), local(2026, 3, 6, 9, 0)},
        {local(2026, 12, 31, 23, 0), local(2027, 1, 1, 9, 0)},
        {local(2026, 3, 5, 0, 0), local(2026, 3, 5, 1, 0)},
        {utc(2026, 3, 5, 13, 20), local(2026, 3, 5, 15, 0)},   // 14:20 in Madrid
        {local(2026, 3, 29, 1, 30), local(2026, 3, 29, 3, 0)},  // 02:00 does not exist that night
    };
    for (const auto& c : cases) {
        const QDateTime got = customReminderStart(c.now);
        EXPECT_TRUE(got.isValid());
        EXPECT_EQ(got, c.start) << s(c.now.toString()) << " -> " << s(got.toString());
    }
}

TEST(Dates, RelativeReminderAt) {
    struct Case { std::optional<QString> date; std::optional<QString> time; int offset; std::optional<QDateTime> at; };
    // The offset is in minutes before the due time, and a negative one falls after it: 10:30 with
    // -30 is 11:00. A date without a time counts as due at 09:00, so 60 gives 08:00. The time has
    // to be in HH:mm form. One with seconds, or an unreadable one, gives no reminder instead of
    // falling back to 09:00.
    const Case cases[] = {
        {QStringLiteral("2026-03-05"), std::nullopt, 60, local(2026, 3, 5, 8, 0)},
        {QStringLiteral("2026-03-05"), QStringLiteral("10:30"), 1440, local(2026, 3, 4, 10, 30)},
        {QStringLiteral("2026-03-05"), QStringLiteral("10:30"), -30, local(2026, 3, 5, 11, 0)},
        // Elapsed time: a day before 09:00 summer time is 08:00 winter time.
        {QStringLiteral("2026-03-29"), std::nullopt, 1440, local(2026, 3, 28, 8, 0)},
        // A due time skipped by the change is read as the hour after.
        {QStringLiteral("2026-03-29"), QStringLiteral("02:30"), 0, local(2026, 3, 29, 3, 30)},
        {std::nullopt, QStringLiteral("10:00"), 0, std::nullopt},
        {QStringLiteral("05/03/2026"), std::nullopt, 0, std::nullopt},
        {QStringLiteral("2026-03-05"), QStringLiteral("9h"), 0, std::nullopt},
        {QStringLiteral("2026-03-05"), QStringLiteral("09:00:00"), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = relativeReminderAt(c.date, c.time, c.offset);
        EXPECT_EQ(got, c.at) << s(c.date.value_or("-")) << " " << s(c.time.value_or("-")) << " -> " << s(got);
    }
}

TEST(Dates, ShortDateLongDayAndCapitalize) {
    const QDateTime now = local(2026, 3, 5, 12, 0);
    // The year appears just when it differs from that of the given moment, as with 2027 below.
    EXPECT_EQ(shortDate(QDate(2026, 3, 5), now), QStringLiteral("5 mar"));
    EXPECT_EQ(shortDate(QDate(2026, 9, 1), now), QStringLiteral("1 sept"));
    EXPECT_EQ(shortDate(local(2027, 1, 5), now), QStringLiteral("5 ene 2027"));
    EXPECT_EQ(longDay(QDate(2026, 3, 5)), QStringLiteral("jueves, 5 de marzo"));
    EXPECT_EQ(longDay(local(2026, 3, 8, 18, 0)), QStringLiteral("domingo, 8 de marzo"));
    // Spanish day and month names are lower case, so a label that opens a line passes through
    // capitalize. It raises the first letter, accented ones and ñ included, and leaves empty text
    // empty.
    EXPECT_EQ(capitalize(longDay(QDate(2026, 3, 4))), QStringLiteral("Miércoles, 4 de marzo"));
    EXPECT_EQ(capitalize(QString()), QString());
    EXPECT_EQ(capitalize(QStringLiteral("ñu")), QStringLiteral("Ñu"));
    EXPECT_EQ(capitalize(QStringLiteral("éxito total")), QStringLiteral("Éxito total"));
    // Hours are padded to two digits, which keeps such times in order when compared as text.
    EXPECT_EQ(hhmm(9, 5), QStringLiteral("09:05"));
    EXPECT_EQ(hhmm(23, 59), QStringLiteral("23:59"));
}

TEST(Dates, SpanishNameTables) {
    QStringList weekdays;
    // 2 March 2026 is a Monday, so days 2 to 8 cover a full week. Short and long names share one
    // pattern, which also checks that EEE is not taken as part of EEEE.
    for (int d = 2; d <= 8; ++d) weekdays << formatDate(QDate(2026, 3, d), u"EEE EEEE");  // Monday to Sunday
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(weekdays, (QStringList{"lun lunes", "mar martes", "mié miércoles", "jue jueves", "vie viernes",
                                     "sáb sábado", "dom domingo"}));
    QStringList months;
    for (int m = 1; m <= 12; ++m) months << formatDate(QDate(2026, m, 1), u"MMM MMMM");
    // September is shortened to four letters, "sept", unlike the other months, so code must not
    // assume a width of three.
    EXPECT_EQ(months, (QStringList{"ene enero", "feb febrero", "mar marzo", "abr abril", "may mayo", "jun junio",
                                   "jul julio", "ago agosto", "sept septiembre", "oct octubre", "nov noviembre",
                                   "dic diciembre"}));
    // Text in single quotes is copied as it is, and two quotes in a row stand for one. In ''d''
    // the d is therefore outside any quoted text and becomes the day, giving '5'.
    EXPECT_EQ(formatDate(local(2026, 3, 5, 7, 4), u"dd/MM/yyyy HH:mm 'de' ''d''"),
              QStringLiteral("05/03/2026 07:04 de '5'"));
}
