// The glyphs and colours of habits and day moments, and the live clean time of a habit to quit.
#include "records/clock.h"
#include "support/wait.h"
#include "ui/habits/habit_colors.h"
#include "ui/kit/design_tokens.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Only icon and kind vary. startedAt stays unset, so a test that needs a running time sets it
// itself.
Habit habitWith(const QString& icon, const QString& kind = QStringLiteral("positive")) {
    Habit h;
    h.id = QStringLiteral("h1");
    h.name = QStringLiteral("Dejar el café & las prisas");
    h.icon = icon;
    h.kind = kind;
    return h;
}

// The name holds a sun emoji while the icon may be something else, so the colour tests also show
// that the name plays no part: a leaf at place 0 comes out sky, not amber.
HabitMoment momentWith(const QString& icon) {
    HabitMoment m;
    m.id = QStringLiteral("m1");
    m.name = QStringLiteral("Siesta ☀️");
    m.icon = icon;
    return m;
}

}  // namespace

// isHabitEmoji works by exclusion: blank text and the keys of either glyph table are refused, and
// what is left counts as an emoji, even a plain word.
TEST(HabitGlyphs, IconTextReadsAsEmojiKeyOrNothing) {
    struct Case {
        QString icon;
        bool emoji;
    };
    const QList<Case> cases = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("sun"), false},      // a key of both tables
        {QStringLiteral("sunrise"), false},  // a moment key only
        {QStringLiteral("heart"), false},    // a habit key only
        {QStringLiteral(" sun"), true},      // keys are looked up untrimmed
        {QStringLiteral("💧"), true},
        {QStringLiteral("Sol"), true},  // any other text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon.toStdString());
        EXPECT_EQ(isHabitEmoji(c.icon), c.emoji);
    }
}

TEST(HabitGlyphs, HabitAndMomentTablesAreIndependent) {
    // "moon" is one glyph for a habit and another for a moment, whose "bed" is the habit's moon.
    EXPECT_EQ(habitGlyphChoice(habitWith(QStringLiteral("moon")), false).icon, IconGlyph{0xE58F});
    EXPECT_EQ(momentIcon(QStringLiteral("moon")), IconGlyph{0xE331});
    EXPECT_EQ(momentIcon(QStringLiteral("bed")), IconGlyph{0xE58F});
    EXPECT_EQ(habitGlyphChoice(habitWith(QStringLiteral("heart")), false).icon, (IconGlyph{0xE2A8, IconFont::fill}));
    // momentIcon answers with the clock where it finds no key. It does not trim, so " sun" misses
    // here, while habitGlyphChoice trims first and does find a glyph for it.
    for (const QString& other : {QString(), QStringLiteral("  "), QStringLiteral("drop"), QStringLiteral(" sun")}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_EQ(momentIcon(other), glyph::kClock);
    }
}

// The icon is trimmed, then taken as an emoji or as a habit key. Failing both, the flag decides
// between the empty default choice and a fallback glyph.
TEST(HabitGlyphs, HabitGlyphTrimsThenFallsBackByKind) {
    using K = HabitGlyphChoice::Kind;
    struct Case {
        const char* name;
        Habit habit;
        bool fallback;
        HabitGlyphChoice want;
    };
    // The last field of the wanted choice is true just for the fallback rows, which tells a chosen
    // icon from a substitute. "bed" is a moment key, so the habit to quit ends at the shield.
    const QList<Case> cases = {
        {"an emoji", habitWith(QStringLiteral(" 💧 ")), false, {K::emoji, QStringLiteral("💧"), {}, false}},
        {"a key with blanks is trimmed", habitWith(QStringLiteral(" sun")), false, {K::icon, {}, {0xE473}, false}},
        {"blank, no fallback", habitWith(QStringLiteral("  ")), false, {}},
        {"blank, fallback", habitWith(QStringLiteral("  ")), true, {K::icon, {}, glyph::kHabits, true}},
        {"a moment key is no habit icon", habitWith(QStringLiteral("sunrise")), true,
         {K::icon, {}, glyph::kHabits, true}},
        {"a habit to quit", habitWith(QStringLiteral("bed"), QStringLiteral("negative")), true,
         {K::icon, {}, glyph::kShield, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(habitGlyphChoice(c.habit, c.fallback), c.want);
    }
    // Nothing to show takes no room.
    HabitGlyph none(habitWith(QString()), 20, false);
    // Both widgets get a habit without an icon; the flag alone decides between no size at all and
    // a 22 by 22 box for a glyph of 20.
    EXPECT_EQ(none.size(), QSize(0, 0));
    HabitGlyph shown(habitWith(QString()), 20, true);
    EXPECT_EQ(shown.size(), QSize(22, 22));
}

TEST(HabitColors, MomentColourByIconThenByPlace) {
    const TolvaTokens& t = TolvaTokens::light();
    const MomentColors sky{t.infoSoft, t.info}, amber{t.warnSoft, t.warn}, violet{t.pinkSoft, t.pink},
        moss{t.accentSoft, t.accent};
    // By place, modulo 4, negative places too.
    const QList<std::pair<int, MomentColors>> leaf = {{-1, moss}, {0, sky}, {1, amber}, {2, violet},
                                                      {3, moss},  {4, sky}, {-4, sky}};
    // In C++ the remainder of -1 by 4 is -1, so the place has to be brought back into 0 to 3: -1
    // lands on 3 (moss) and -4 on 0 (sky). The leaf has no colour of its own.
    for (const auto& [index, want] : leaf) {
        SCOPED_TRACE(index);
        EXPECT_EQ(momentColor(t, momentWith(QStringLiteral("leaf")), index), want);
    }
    struct Case {
        QString icon;
        MomentColors want;
    };
    const QList<Case> byIcon = {
        {QStringLiteral("moon"), violet},
        {QStringLiteral("bed"), violet},
        {QStringLiteral("🌙"), violet},
        {QStringLiteral("🛏️"), violet},
        {QStringLiteral("☕"), sky},
        {QStringLiteral("sunrise"), sky},
        {QStringLiteral("☀️"), amber},
        {QStringLiteral("bulb"), amber},
        {QString(QChar(0x2600)), violet},  // a bare sun without its selector falls to the place (2)
        {QStringLiteral("\U0001F6CF"), violet},
    };
    // Place 2 alone would give violet, so the sky and amber rows show the icon winning over the
    // place.
    for (const Case& c : byIcon) {
        SCOPED_TRACE(c.icon.toStdString());
        EXPECT_EQ(momentColor(t, momentWith(c.icon), 2), c.want);
    }
    // 7 modulo 4 is 3, which would be moss; the cup's own colour comes first.
    EXPECT_EQ(momentColor(t, momentWith(QStringLiteral("☕")), 7), sky);
    EXPECT_EQ(momentColor(t, momentWith(QString(QChar(0x2600))), 1), amber);
    EXPECT_EQ(momentColor(t, momentWith(QString(QChar(0x2600))), 0), sky);
}

// The flag has to match the token set passed with it, since each theme has its own steps. A run of
// zero or less stays at the soft accent.
TEST(HabitColors, StreakFillDeepensWithTheRun) {
    const TolvaTokens& light = TolvaTokens::light();
    const TolvaTokens& dark = TolvaTokens::dark();
    EXPECT_EQ(habitStreakFill(light, 0, false), light.accentSoft);
    EXPECT_EQ(habitStreakFill(light, -3, false), light.accentSoft);
    EXPECT_EQ(habitStreakFill(light, 1, false), lerpColor(light.accentSoft, light.accent, 0.34));
    EXPECT_EQ(habitStreakFill(dark, 1, true), lerpColor(dark.accentSoft, dark.accent, 0.30));
    EXPECT_EQ(habitStreakFill(dark, 5, true), lerpColor(dark.accentSoft, dark.accent, 0.78));
    // Six days: plain accent in the light theme only.
    EXPECT_EQ(habitStreakFill(light, 6, false), light.accent);
    EXPECT_NE(habitStreakFill(dark, 6, true), dark.accent);
    // Past six: towards the edge in light, up to the accent in dark.
    EXPECT_EQ(habitStreakFill(light, 7, false), lerpColor(light.accent, light.accentEdge, 0.22));
    EXPECT_EQ(habitStreakFill(light, 9, false), lerpColor(light.accent, light.accentEdge, 0.22));
    EXPECT_EQ(habitStreakFill(light, 10, false), lerpColor(light.accent, light.accentEdge, 0.42));
    EXPECT_EQ(habitStreakFill(dark, 9, true), lerpColor(dark.accentSoft, dark.accent, 0.94));
    EXPECT_EQ(habitStreakFill(dark, 10, true), dark.accent);
    EXPECT_EQ(habitStreakFill(dark, 400, true), dark.accent);
}

TEST(LiveElapsedTextTest, ShowsTheCleanTimeAndTicksOnlyWhileShown) {
    // The clock is declared before the host, so it outlives the text that reads it: the host
    // deletes its child at the end of the test.
    FakeClock clock(QDateTime(QDate(2025, 7, 15), QTime(10, 0), Qt::UTC));
    Habit quit = habitWith(QStringLiteral("🚭"), QStringLiteral("negative"));
    quit.startedAt = QDateTime(QDate(2025, 7, 13), QTime(7, 30), Qt::UTC);

    QWidget host;
    auto* text = new LiveElapsedText(quit, false, clock, &host);
    text->setSuffix(QStringLiteral(" sin recaer"));
    // From 13 July 7:30 to 15 July 10:00 is 2 days, 2 hours and 30 minutes; the short form leaves
    // the minutes out here.
    EXPECT_EQ(text->text(), QStringLiteral("2 días y 2 h sin recaer"));
    EXPECT_FALSE(text->isTicking());  // not shown yet
    host.show();
    flushEvents();
    EXPECT_TRUE(text->isTicking());
    EXPECT_EQ(text->tickInterval(), 60000);

    // The full form ticks every second from the moment it is switched on.
    text->setFull(true);
    EXPECT_TRUE(text->isTicking());
    EXPECT_EQ(text->tickInterval(), 1000);
    clock.advanceMs(61'000);
    // 61 seconds on, the 30 minutes become 31 min 1 s. The fake clock moves without real waiting,
    // so the text follows the clock and not a number of ticks.
    EXPECT_EQ(text->text(), QStringLiteral("2 días 2 horas 31 min 1 s sin recaer"));
    text->setFull(false);
    EXPECT_EQ(text->tickInterval(), 60000);

    // A start in the future, or none that reads, is no time at all.
    quit.startedAt = clock.nowUtc().addDays(2);
    text->setHabit(quit);
    text->setSuffix({});
    EXPECT_EQ(text->text(), QStringLiteral("0 min"));
    quit.startedAt = QDateTime();
    text->setHabit(quit);
    EXPECT_EQ(text->text(), QStringLiteral("0 min"));

    host.hide();
    // Hiding the host hides its child at once, and the ticking stops within that same call, before
    // the event loop runs again.
    EXPECT_FALSE(text->isTicking());
}
