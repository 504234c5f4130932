/*
 * Checks id generation, conversion between timestamps and text, the settable clock and the
 * forgiving JSON readers. Unusable input is expected to give an empty string, an empty optional, a
 * default or an empty container. The parsing table writes each parsed instant back with isoUtc, so
 * a fault there would fail both time tests. One isoUtc case builds a local time and therefore
 * needs the process to run in a zone that is UTC+1 on that date.
 */
#include "records/clock.h"
#include "records/ids.h"
#include "records/json_read.h"

#include <gtest/gtest.h>

using namespace verdanel;

TEST(Ids, Uuid5InDnsNamespace) {
    // A version 5 id is a hash of namespace and name, so the same pair gives the same id and can
    // be compared with a literal.
    EXPECT_EQ(uuid5(QString::fromLatin1(kDnsNamespace), QStringLiteral("python.org")),
              QStringLiteral("886313e1-3b8a-5372-9b90-0c9aee199e5d"));
}

TEST(Ids, Uuid5WithInvalidNamespaceIsNoId) {
    EXPECT_TRUE(uuid5(QStringLiteral("not-a-uuid"), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(uuid5(QString(), QStringLiteral("x")).isEmpty());
}

TEST(Ids, Uuid7HasVersionVariantAndSortsByCreation) {
    QStringList ids;
    // Ids made in a tight loop can share a millisecond, so the order checked below cannot rest on
    // the timestamp alone.
    for (int i = 0; i < 5000; ++i) ids << uuid7();
    for (const auto& id : ids) {
        ASSERT_EQ(id.size(), 36);
        // In the 36-character form, position 14 holds the version digit and position 19 the
        // variant, which must be 8, 9, a or b.
        EXPECT_EQ(id[14], QLatin1Char('7'));
        EXPECT_TRUE(QStringLiteral("89ab").contains(id[19])) << id.toStdString();
    }
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(sorted, ids);
    // Equal neighbours would pass the sort check, so uniqueness is tested separately.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(Ids, Uuid4IsVersion4) {
    const QString id = uuid4();
    ASSERT_EQ(id.size(), 36);
    EXPECT_EQ(id[14], QLatin1Char('4'));
    EXPECT_EQ(id, id.toLower());
}

TEST(Time, IsoUtcAlwaysHasThreeFractionDigits) {
    EXPECT_EQ(isoUtc(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 123), Qt::UTC)),
              QStringLiteral("2025-03-04T05:06:07.123Z"));
    EXPECT_EQ(isoUtc(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC)),
              QStringLiteral("2025-03-04T05:06:07.000Z"));
    // A local time is written as its UTC instant (Madrid is UTC+1 in March).
    EXPECT_EQ(isoUtc(QDateTime(QDate(2025, 3, 4), QTime(6, 6, 7))), QStringLiteral("2025-03-04T05:06:07.000Z"));
    EXPECT_TRUE(isoUtc(QDateTime()).isEmpty());
}

TEST(Time, ParseIsoInstantCases) {
    struct Case { const char* text; const char* expected; };
    // Digits past the third are cut, and a single digit means tenths: ".1" is 100 ms. Six fraction
    // digits are accepted but ten are refused, as is a dot with none. Text without a zone is read
    // as UTC, and a date alone as its midnight.
    const Case cases[] = {
        {"2025-03-04T05:06:07.123Z", "2025-03-04T05:06:07.123Z"},
        {"2025-03-04T05:06:07.123456Z", "2025-03-04T05:06:07.123Z"},
        {"2025-03-04T05:06:07Z", "2025-03-04T05:06:07.000Z"},
        {"2025-03-04T07:06:07+02:00", "2025-03-04T05:06:07.000Z"},
        {"2025-03-04 05:06:07", "2025-03-04T05:06:07.000Z"},
        {"2025-03-04", "2025-03-04T00:00:00.000Z"},
        {"2025-02-30T00:00:00Z", ""},
        {"ayer", ""},
        {"", ""},
        {"2025-03-04T25:00:00Z", ""},
        {"2025-03-04T05:06:07.1Z", "2025-03-04T05:06:07.100Z"},
        {"2025-03-04T05:06:07.Z", ""},
        {"2025-03-04T05:06:07.12aZ", ""},
        {"2025-03-04T05:06:07.1234567890Z", ""},
    };
    for (const auto& c : cases) {
        const auto got = parseIsoInstant(QString::fromUtf8(c.text));
        // An empty expectation stands for a refused text, since Qt treats null and empty strings
        // as equal.
        EXPECT_EQ(got ? isoUtc(*got) : QString(), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(Time, ParseIsoDateIsStrictAndDatePartTakesTimestamps) {
    struct Case { const char* text; std::optional<QDate> date; std::optional<QDate> part; };
    // The date part is accepted when the text ends after it or goes on with "T" or a space;
    // another character, as in "2025-03-04x", refuses the whole text.
    const Case cases[] = {
        {"2025-03-04", QDate(2025, 3, 4), QDate(2025, 3, 4)},
        {"2024-02-29", QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {"2025-02-29", std::nullopt, std::nullopt},
        {"2025-3-04", std::nullopt, std::nullopt},
        {"2025-03-04T10:00:00Z", std::nullopt, QDate(2025, 3, 4)},
        {"2025-03-04 10:00", std::nullopt, QDate(2025, 3, 4)},
        {"2025-03-04x", std::nullopt, std::nullopt},
        {"2025/03/04", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseIsoDate(QString::fromUtf8(c.text)), c.date) << c.text;
        EXPECT_EQ(parseDatePart(QString::fromUtf8(c.text)), c.part) << c.text;
    }
}

TEST(Time, FakeClockAcrossDaylightSaving) {
    FakeClock clock;
    clock.setLocal(QDate(2025, 3, 29), QTime(12, 0));  // day before the spring change in Madrid
    EXPECT_EQ(clock.today(), QDate(2025, 3, 29));
    // The night in between is an hour short, so adding 86400 seconds would land on 13:00.
    clock.advanceDays(1);
    EXPECT_EQ(clock.today(), QDate(2025, 3, 30));
    EXPECT_EQ(clock.nowLocal().time(), QTime(12, 0));  // calendar arithmetic, not 86400 s
}

TEST(Json, LenientReaders) {
    const QJsonObject o = json::parseObject(QStringLiteral(
        R"({"s":"x","n":3.9,"b":1,"bf":2,"t":true,"arr":["a",1,"b"],"bad":"nope","when":"2025-01-02T03:04:05Z"})"));
    EXPECT_EQ(json::string(o, QLatin1StringView("s")), QStringLiteral("x"));
    EXPECT_EQ(json::string(o, QLatin1StringView("n"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(json::integer(o, QLatin1StringView("n")), 3);
    EXPECT_EQ(json::integer(o, QLatin1StringView("s"), 7), 7);
    EXPECT_TRUE(json::boolean(o, QLatin1StringView("b")));
    // As a boolean, the number 1 counts as true but 2 does not.
    EXPECT_FALSE(json::boolean(o, QLatin1StringView("bf")));
    EXPECT_TRUE(json::boolean(o, QLatin1StringView("t")));
    EXPECT_EQ(json::stringList(o.value(QLatin1StringView("arr"))), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(json::instant(o, QLatin1StringView("bad")).has_value());
    EXPECT_TRUE(json::instant(o, QLatin1StringView("when")).has_value());
    EXPECT_TRUE(json::parseObject(QStringLiteral("{not json")).isEmpty());
    EXPECT_TRUE(json::parseArray(QStringLiteral("{\"a\":1}")).isEmpty());
    // A string that itself contains a JSON array is decoded as that list.
    EXPECT_EQ(json::stringList(QJsonValue(QStringLiteral("[\"x\"]"))), QStringList{QStringLiteral("x")});
    // Unlike parseObject and parseArray, parse accepts a bare value at the top level.
    EXPECT_EQ(json::parse(QStringLiteral("42")).toInt(), 42);
}
