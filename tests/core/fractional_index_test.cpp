/*
 * Checks string keys that order siblings, so that an item can be placed between two others without
 * renaming them. keyBetween returns a key strictly between its two neighbours, an absent neighbour
 * meaning an open end, and spreadKeys hands out a whole ascending run. Keys use the digits 0-9,
 * A-Z and a-z, in that order, which is also the order of plain string comparison. A key may not
 * end in 0, because nothing fits between "V" and "V0".
 */
#include "core/fractional_index.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace verdanel;

namespace {

// A null pointer stands for the open end, which lets the case tables stay plain literals.
std::optional<QString> key(const char* s) {
    return s ? std::optional<QString>(QString::fromLatin1(s)) : std::nullopt;
}

// Only invalid_argument is caught; another exception type escapes and fails the test. The "no
// error" text makes a call that did not throw show up in the comparison.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(FractionalIndex, KeyBetweenWorkedExamples) {
    struct Case { const char* a; const char* b; const char* expected; };
    // As digits, G is 16, V 31, d 39 and l 47. Halves round up: between V and the open end, 62,
    // lies 46.5, so l. Adjacent digits leave no room, so the lower one is kept and a digit added,
    // as in "VV" between V and W.
    const Case cases[] = {
        {nullptr, nullptr, "V"}, {nullptr, "V", "G"}, {"V", nullptr, "l"},  {"V", "l", "d"},
        {"V", "W", "VV"},        {"z", nullptr, "zV"}, {nullptr, "1", "0V"}, {nullptr, "0V", "0G"},
        {"V", "VV", "VG"},       {"a", "a1", "a0V"},   {"ab", "b", "ao"},    {"VV", "W", "Vl"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyBetween(key(c.a), key(c.b)).toStdString(), c.expected)
            << (c.a ? c.a : "-") << " .. " << (c.b ? c.b : "-");
    }
}

TEST(FractionalIndex, OutOfOrderOrEndingInZeroIsAnArgumentError) {
    EXPECT_EQ(errorOf([] { keyBetween(key("V"), key("V")); }), "keyBetween: «V» debe ser menor que «V»");
    EXPECT_EQ(errorOf([] { keyBetween(key("l"), key("V")); }), "keyBetween: «l» debe ser menor que «V»");
    EXPECT_EQ(errorOf([] { _midpoint(QStringLiteral("V0"), std::nullopt); }), "Clave no válida (termina en 0)");
    EXPECT_EQ(errorOf([] { _midpoint(QString(), key("V0")); }), "Clave no válida (termina en 0)");
    // "10" sorts before "2", so the order is fine and the error comes from the trailing 0 alone.
    EXPECT_EQ(errorOf([] { keyBetween(key("10"), key("2")); }), "Clave no válida (termina en 0)");
}

TEST(FractionalIndex, RepeatedInsertsAtTheFrontAndAtTheEndNeverFail) {
    QStringList front;
    std::optional<QString> first = QStringLiteral("V");  // a run holding one key
    for (int i = 0; i < 200; ++i) {
        const QString k = keyBetween(std::nullopt, first);
        ASSERT_TRUE(isValidKey(k)) << k.toStdString();
        if (first) {
            ASSERT_LT(k, *first);
        }
        front << k;
        first = k;
    }
    // Halving 16 gives 8, 4, 2 and 1. Below 1 only 0 is left, which may not end a key, so the next
    // one grows to "0V".
    EXPECT_EQ(front.mid(0, 7), (QStringList{"G", "8", "4", "2", "1", "0V", "0G"}));

    std::optional<QString> last;
    for (int i = 0; i < 200; ++i) {
        const QString k = keyBetween(last, std::nullopt);
        ASSERT_TRUE(isValidKey(k)) << k.toStdString();
        if (last) {
            ASSERT_GT(k, *last);
        }
        last = k;
    }
    // Appending goes V, l, t, x, z and then needs another character, so 200 keys reach 40.
    EXPECT_LE(last->size(), 41);  // about one character per five inserts at one place
}

// Random placements into one run of siblings: every new key falls strictly between its neighbours,
// so the run stays in order under plain string comparison.
TEST(FractionalIndex, RandomInsertsKeepTheRunOrdered) {
    // A fixed seed makes a failing sequence repeatable.
    QRandomGenerator rng(42);
    QStringList run;
    for (int i = 0; i < 2000; ++i) {
        // bounded excludes its upper limit, so the + 1 lets a key land after the last one as well.
        const int at = static_cast<int>(rng.bounded(run.size() + 1));
        const auto below = at > 0 ? std::optional<QString>(run[at - 1]) : std::nullopt;
        const auto above = at < run.size() ? std::optional<QString>(run[at]) : std::nullopt;
        const QString k = keyBetween(below, above);
        ASSERT_TRUE(isValidKey(k)) << k.toStdString();
        if (below) {
            ASSERT_LT(*below, k);
        }
        if (above) {
            ASSERT_LT(k, *above);
        }
        run.insert(at, k);
    }
    // Sorting alone would not reveal two equal keys; the strict comparisons in the loop do.
    QStringList sorted = run;
    sorted.sort();
    EXPECT_EQ(sorted, run);
}

TEST(FractionalIndex, SpreadKeys) {
    EXPECT_TRUE(spreadKeys(0).isEmpty());
    EXPECT_TRUE(spreadKeys(-3).isEmpty());
    EXPECT_EQ(spreadKeys(12), (QStringList{"V", "l", "t", "x", "z", "zV", "zl", "zt", "zx", "zz", "zzV", "zzl"}));
    const QStringList keys = spreadKeys(60);
    for (int k = 1; k <= keys.size(); ++k) {
        EXPECT_EQ(keys[k - 1].size(), (k + 4) / 5) << k;
        EXPECT_TRUE(isValidKey(keys[k - 1]));
        if (k > 1) {
            EXPECT_LT(keys[k - 2], keys[k - 1]);
        }
    }
}

TEST(FractionalIndex, LongKeysKeepTheirShape) {
    // The keys of a large import: k-1 div 5 times "z", then V, l, t, x or z.
    const QStringList keys = spreadKeys(3000);
    ASSERT_EQ(keys.size(), 3000);
    for (int k = 1; k <= keys.size(); ++k) {
        // For k = 7 this is one "z" and then index 1, giving "zl".
        const QString want = QString((k - 1) / 5, QLatin1Char('z')) + QLatin1Char("Vltxz"[(k - 1) % 5]);
        ASSERT_EQ(keys[k - 1], want) << k;
    }
    // Between and after long keys, as a move among them asks.
    const QString a = keys[2998], b = keys[2999];
    // The neighbours are 599 times "z" followed by x and by z, which leaves exactly y between
    // them.
    EXPECT_EQ(keyBetween(a, b), QString(599, QLatin1Char('z')) + "y");
    EXPECT_EQ(keyBetween(QString(600, QLatin1Char('z')) + "V", std::nullopt), QString(600, QLatin1Char('z')) + "l");
    EXPECT_EQ(keyBetween(std::nullopt, QString(600, QLatin1Char('0')) + "1"), QString(600, QLatin1Char('0')) + "0V");
}

TEST(FractionalIndex, IsValidKey) {
    struct Case { QString text; bool valid; };
    const Case cases[] = {
        {"1", true},   {"V", true},   {"zzl", true}, {"a0V", true}, {"", false},   {"0", false},
        {"V0", false}, {"a b", false}, {"a-b", false}, {"añ", false}, {"é", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidKey(c.text), c.valid) << c.text.toStdString();
}
