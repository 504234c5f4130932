/*
 * Checks the calendar and hashing code that picks a tree species for an item. A stable hash of the
 * id and the planting time, adjusted for hemisphere and Christmas, lead to a species key; the
 * season functions underneath are tested on the days where one season gives way to the next. Zone
 * names decide the hemisphere, and a planting time can be read out of a version 7 UUID. Seasons
 * follow either astronomical dates or whole months.
 */
#include "core/seasons.h"
#include "core/stable_hash.h"

#include <gtest/gtest.h>

using namespace verdanel;

// These values must not change: the species chosen for an id depends on its hash, so a different
// result would turn existing trees into other species.
TEST(StableHash, KnownValues) {
    EXPECT_EQ(stableHash(QStringLiteral("a")), 1678518572);
    EXPECT_EQ(stableHash(QStringLiteral("abc")), 440920331);
    // The expected value is above 2147483647, the largest 32-bit signed int, hence the LL suffix
    // and the need for a wider result type.
    EXPECT_EQ(stableHash(QString()), 2166136261LL);
    EXPECT_EQ(stableHash(QStringLiteral("ñ")), 1946908892);
    // Outside the BMP: both surrogate units are hashed.
    EXPECT_EQ(stableHash(QString::fromUtf8("\xF0\x9F\x98\x80")), 1261552824);
}

TEST(Seasons, SeasonOf) {
    // Default options mean north and astronomical, with seasons starting on 20 March, 21 June, 23
    // September and 21 December. By months, winter already starts on 1 December. The south flag
    // gives the opposite season under either scheme. In the designated initialisers, south must
    // come before byMonths, as C++ requires declaration order.
    struct Case { QDate date; SeasonOptions options; Season expected; };
    const Case cases[] = {
        {{2026, 3, 19}, {}, Season::winter},
        {{2026, 3, 20}, {}, Season::spring},
        {{2026, 6, 20}, {}, Season::spring},
        {{2026, 6, 21}, {}, Season::summer},
        {{2026, 9, 22}, {}, Season::summer},
        {{2026, 9, 23}, {}, Season::autumn},
        {{2026, 12, 20}, {}, Season::autumn},
        {{2026, 12, 21}, {}, Season::winter},
        {{2027, 1, 1}, {}, Season::winter},
        {{2026, 3, 1}, {.byMonths = true}, Season::spring},
        {{2026, 12, 1}, {.byMonths = true}, Season::winter},
        {{2026, 2, 28}, {.byMonths = true}, Season::winter},
        {{2026, 9, 1}, {.byMonths = true}, Season::autumn},
        {{2026, 1, 15}, {.south = true}, Season::summer},
        {{2026, 4, 15}, {.south = true}, Season::autumn},
        {{2026, 12, 1}, {.south = true, .byMonths = true}, Season::summer},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seasonOf(c.date, c.options), c.expected) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(Seasons, LabelsOppositeAndNext) {
    EXPECT_EQ(seasonLabel(Season::winter), QStringLiteral("Invierno"));
    EXPECT_EQ(seasonLabel(Season::spring), QStringLiteral("Primavera"));
    EXPECT_EQ(seasonLabel(Season::summer), QStringLiteral("Verano"));
    EXPECT_EQ(seasonLabel(Season::autumn), QStringLiteral("Otoño"));
    // The text form carries the type name and is separate from the Spanish label shown to users.
    EXPECT_EQ(toString(Season::autumn), QStringLiteral("Season.autumn"));
    EXPECT_EQ(oppositeSeason(Season::winter), Season::summer);
    EXPECT_EQ(oppositeSeason(Season::spring), Season::autumn);
    // The order wraps around, so autumn leads back to winter.
    EXPECT_EQ(nextSeason(Season::autumn), Season::winter);
}

TEST(Seasons, SeasonSpan) {
    // Both ends belong to the season. Winter crosses the new year, so its first day depends on
    // which side the date is: 5 February 2027 looks back to 21 December 2026, while 25 December
    // 2026 looks ahead to 19 March 2027.
    struct Case { QDate date; QDate first; QDate last; };
    const Case cases[] = {
        {{2027, 2, 5}, {2026, 12, 21}, {2027, 3, 19}},
        {{2026, 12, 25}, {2026, 12, 21}, {2027, 3, 19}},
        {{2027, 3, 19}, {2026, 12, 21}, {2027, 3, 19}},
        {{2026, 3, 20}, {2026, 3, 20}, {2026, 6, 20}},
        {{2026, 7, 1}, {2026, 6, 21}, {2026, 9, 22}},
        {{2026, 12, 20}, {2026, 9, 23}, {2026, 12, 20}},
    };
    for (const auto& c : cases) {
        const SeasonSpan span = seasonSpan(c.date);
        EXPECT_EQ(span.first, c.first) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(span.last, c.last) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(Seasons, SeasonDatesInBothHemispheres) {
    // Month and day without a year, so winter's last day (3, 19) comes before its first (12, 21)
    // in plain order. Code that tests for a range must allow for that. The south uses the northern
    // dates of the opposite season.
    struct Case { Season season; bool south; MonthDay first; MonthDay last; };
    const Case cases[] = {
        {Season::winter, false, {12, 21}, {3, 19}}, {Season::winter, true, {6, 21}, {9, 22}},
        {Season::spring, false, {3, 20}, {6, 20}},  {Season::spring, true, {9, 23}, {12, 20}},
        {Season::summer, false, {6, 21}, {9, 22}},  {Season::summer, true, {12, 21}, {3, 19}},
        {Season::autumn, false, {9, 23}, {12, 20}}, {Season::autumn, true, {3, 20}, {6, 20}},
    };
    for (const auto& c : cases) {
        const SeasonDates dates = seasonDates(c.season, c.south);
        EXPECT_EQ(dates.first, c.first) << toString(c.season).toStdString() << c.south;
        EXPECT_EQ(dates.last, c.last) << toString(c.season).toStdString() << c.south;
    }
}

TEST(Seasons, SouthernHemisphereByZoneName) {
    // Names are matched with their exact case and need the part after the slash:
    // "pacific/auckland" and "Australia" count as northern, as does an empty name. The continent
    // alone does not decide, since Sao_Paulo is southern and Bogota is not.
    struct Case { const char* zone; bool south; };
    const Case cases[] = {
        {"America/Argentina/Buenos_Aires", true}, {"Australia/Sydney", true}, {"Antarctica/McMurdo", true},
        {"Pacific/Auckland", true},  {"America/Sao_Paulo", true},   {"Africa/Johannesburg", true},
        {"Pacific/Tahiti", true},    {"America/Bogota", false},     {"Europe/Madrid", false},
        {"pacific/auckland", false}, {"Australia", false},          {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSouthernHemisphere(QString::fromLatin1(c.zone)), c.south) << c.zone;
}

// The period runs from 18 December to 6 January, both included, so a check must handle the change
// of year.
TEST(Seasons, ChristmasPeriod) {
    EXPECT_FALSE(isChristmas({2026, 12, 17}));
    EXPECT_TRUE(isChristmas({2026, 12, 18}));
    EXPECT_TRUE(isChristmas({2026, 12, 31}));
    EXPECT_TRUE(isChristmas({2027, 1, 6}));
    EXPECT_FALSE(isChristmas({2027, 1, 7}));
}

// "abc" hashes odd (440920331), "a" even (1678518572), "p3" lands on the palm's single weight.
TEST(Seasons, SpeciesKeyFor) {
    // Wraps the start of the local day in an optional, so that rows can also pass std::nullopt for
    // an unknown planting time.
    const auto at = [](int y, int m, int d) { return std::optional<QDateTime>(QDate(y, m, d).startOfDay()); };
    // An unknown planting time leaves the season to the hash as well. With a known one, the date
    // sets the season and the hash picks within it.
    struct Case { const char* id; std::optional<QDateTime> planted; bool south; const char* expected; };
    // In the Christmas period an even hash gets the fir and an odd one the usual winter choice.
    // The rows for 7 and 10 December 2026 lie on either side of a change of scheme: the earlier
    // day counts as winter by months, the later one as autumn by astronomical dates.
    const Case cases[] = {
        {"abc", std::nullopt, false, "arce"},         // season index 3, r = 0
        {"abc", at(2027, 1, 2), false, "abeto"},      // winter; odd hash: no Christmas fir
        {"abc", at(2026, 12, 7), false, "abeto"},     // before the switch: by months, winter
        {"abc", at(2026, 12, 10), false, "arce"},     // astronomical: still autumn
        {"a", std::nullopt, false, "acebo"},          // never the fir without a planting time
        {"a", at(2026, 12, 18), false, "abeto_navidad"},
        {"a", at(2027, 1, 6), false, "abeto_navidad"},
        {"a", at(2027, 1, 6), true, "abeto_navidad"},  // the hemisphere does not matter
        {"a", at(2025, 12, 20), false, "abeto_navidad"},
        {"a", at(2026, 12, 17), false, "castano"},
        {"a", at(2027, 1, 7), false, "acebo"},
        {"p3", at(2027, 7, 1), false, "palmera"},
        {"p3", at(2027, 2, 15), true, "palmera"},    // southern February is summer
    };
    for (const auto& c : cases) {
        EXPECT_EQ(speciesKeyFor(QString::fromLatin1(c.id), c.planted, c.south).toStdString(), c.expected)
            << c.id << " " << (c.planted ? c.planted->toString(Qt::ISODate).toStdString() : "-");
    }
}

TEST(Seasons, UuidV7Time) {
    // The first 48 bits of a version 7 UUID are milliseconds since 1970, here the leading digits
    // 01890a5d-ac96 of the text below.
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(0x01890a5dac96LL);
    const auto t = uuidV7Time(QStringLiteral("01890a5d-ac96-774b-bcce-b302099a8057"));
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, expected);
    // QDateTime equality compares instants, so the check above would also pass for a UTC value.
    // This one makes sure the result is in local time.
    EXPECT_EQ(t->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(t->toUTC(), QDateTime(QDate(2023, 6, 30), QTime(3, 34, 18, 518), Qt::UTC));
    EXPECT_EQ(uuidV7Time(QStringLiteral("01890A5DAC96774BBCCEB302099A8057")), expected);
    // Hyphens are dropped wherever they stand; only the 32 hexadecimal digits matter, in either
    // case.
    EXPECT_EQ(uuidV7Time(QStringLiteral("0-1890a5dac96-774b-bcceb302099a80-57")), expected);

    // The version is the 13th digit and must be 7, as the time is laid out this way only there.
    // The sign has a row of its own because number parsers often accept a leading plus, so the
    // digits need their own check.
    const char* none[] = {
        "01890a5d-ac96-474b-bcce-b302099a8057",   // version 4
        "01890a5d-ac96-774b-bcce-b302099a805",    // 31 characters
        "0189zz5d-ac96-774b-bcce-b302099a8057",   // not hexadecimal
        "+1890a5d-ac96-774b-bcce-b302099a8057",   // a sign is no digit
        "",
    };
    for (const char* text : none) EXPECT_FALSE(uuidV7Time(QString::fromLatin1(text))) << text;
}
