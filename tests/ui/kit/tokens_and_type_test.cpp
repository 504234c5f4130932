/*
 * Pins down the colour sets, text styles and motion durations that the kit's widgets draw with,
 * mostly against literal values. The palette tests take whole token sets from a season, a copy or
 * a blend and compare them for equality, so a change to one token shows up. The text tests build a
 * style, from a factory or from the theme's body text, and judge the layout by the size
 * measureText returns. The theme manager and the motion settings are shared across the process, so
 * the tests that remove the manager or switch motion end by setting that state again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <set>

#include "harness.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"

using namespace verdanel;
using namespace std::chrono_literals;

namespace {

// Packs a colour as 0xAARRGGBB, so each comparison covers alpha too: 0x591E2A22 has alpha 0x59,
// while opaque tokens begin with FF.
QRgb rgba(const QColor& c) { return c.rgba(); }

}  // namespace

TEST(TolvaTokens, SeasonPairsReplaceOnlyTheLightBackgrounds) {
    struct Case {
        Season season;
        QRgb bg, bgAlt;
    };
    const Case cases[] = {{Season::winter, 0xFFF3F1E8, 0xFFE8E5D7},
                          {Season::spring, 0xFFF8F2EE, 0xFFF1E6E0},
                          {Season::summer, 0xFFF6F3E6, 0xFFECE7D2},
                          {Season::autumn, 0xFFF7F0E3, 0xFFEFE3CC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.season));
        // The checks below read the two backgrounds first, then put the base ones back with
        // copyWith. What remains must equal the base set, which catches a season that alters any
        // other compared token.
        const TolvaTokens light = TolvaTokens::forSeason(c.season, Brightness::light);
        EXPECT_EQ(rgba(light.bg), c.bg);
        EXPECT_EQ(rgba(light.bgAlt), c.bgAlt);
        // Everything else is the base light palette.
        EXPECT_EQ(light.copyWith(TolvaTokens::light().bg, TolvaTokens::light().bgAlt), TolvaTokens::light());
        // The dark set ignores the season: all four must give the same palette.
        EXPECT_EQ(TolvaTokens::forSeason(c.season, Brightness::dark), TolvaTokens::dark());
    }
    // Summer's pair is the base pair, so this season yields the base light set unchanged.
    EXPECT_EQ(TolvaTokens::forSeason(Season::summer, Brightness::light), TolvaTokens::light());
    // An index outside 0..3 falls back to the base palette instead of reading past the table.
    EXPECT_EQ(TolvaTokens::forSeason(static_cast<Season>(7), Brightness::light), TolvaTokens::light());
}

TEST(TolvaTokens, PalettesHoldTheirKeyValues) {
    const TolvaTokens& l = TolvaTokens::light();
    const TolvaTokens& d = TolvaTokens::dark();
    EXPECT_EQ(rgba(l.accent), 0xFF2F6B3Fu);
    EXPECT_EQ(rgba(d.accent), 0xFF7CC48Au);
    EXPECT_EQ(rgba(l.scrim), 0x591E2A22u);
    EXPECT_EQ(rgba(d.scrim), 0x99050C0Eu);
    EXPECT_EQ(rgba(l.control), 0xFF857858u);
    EXPECT_EQ(rgba(d.onAccent), 0xFF0E1A1Fu);
    EXPECT_EQ(rgba(l.todaySoft), 0xFFEAE4D3u);
    EXPECT_EQ(rgba(d.inverseBg), 0xFF305463u);
    EXPECT_EQ(rgba(l.inverseEdge), 0xFF0F1511u);
    EXPECT_EQ(rgba(d.accentEdge), 0xFF446C4Cu);
    // Both shadow lists start with a blur-free shadow in the edge colour.
    for (const TolvaTokens* t : {&l, &d}) {
        // The sizes are asserted, not just expected, because the indexing below would read past
        // the end of a shorter list.
        ASSERT_EQ(t->small.size(), 1);
        ASSERT_EQ(t->raised.size(), 2);
        EXPECT_EQ(t->small[0], (TolvaShadow{{0, 2}, 0, t->edge}));
        EXPECT_EQ(t->raised[0], (TolvaShadow{{0, 3}, 0, t->edge}));
        EXPECT_EQ(t->raised[1].offset, QPointF(0, 12));
        EXPECT_EQ(t->raised[1].blur, 24);
    }
    EXPECT_EQ(rgba(l.raised[1].color), 0x292F4234u);
    EXPECT_EQ(rgba(d.raised[1].color), 0x80000000u);
    // No two tokens share a member slot (a wrong pointer in the table would repeat one).
    const auto m = TolvaTokens::members();
    // Starting j at i + 1 visits each pair once and never compares a member with itself.
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = i + 1; j < m.size(); ++j) EXPECT_NE(m[i], m[j]) << i << " " << j;
}

TEST(TolvaTokens, CopyWithKeepsWhatIsLeftOut) {
    const TolvaTokens& base = TolvaTokens::light();
    const TolvaTokens onlyBg = base.copyWith(QColor(Qt::red));
    EXPECT_EQ(onlyBg.bg, QColor(Qt::red));
    EXPECT_EQ(onlyBg.bgAlt, base.bgAlt);
    // The arguments are positional, bg then bgAlt, and nullopt skips one. This copy starts from
    // onlyBg, so bg must still be red and not fall back to the base colour.
    EXPECT_EQ(onlyBg.copyWith(std::nullopt, QColor(Qt::blue)).bg, QColor(Qt::red));
    EXPECT_EQ(base.copyWith(), base);
}

TEST(TolvaTokens, LerpMovesColoursAndSwitchesShadowsAtHalf) {
    const TolvaTokens& a = TolvaTokens::light();
    const TolvaTokens& b = TolvaTokens::dark();
    // With no target to blend towards, the result is the starting set, whatever t is.
    EXPECT_EQ(a.lerp(nullptr, 0.7), a);
    EXPECT_EQ(a.lerp(&b, 0), a);
    EXPECT_EQ(a.lerp(&b, 1).colours(), b.colours());

    // The two values of t sit on either side of the switch: 0.49 still has the first set's
    // shadows, and exactly 0.5 already has the second's.
    const TolvaTokens before = a.lerp(&b, 0.49);
    const TolvaTokens at = a.lerp(&b, 0.5);
    EXPECT_EQ(before.raised, a.raised);
    EXPECT_EQ(before.small, a.small);
    EXPECT_EQ(at.raised, b.raised);
    EXPECT_EQ(at.small, b.small);
    // bg FFF6F3E6 -> FF0E1A1F: channel by channel, alpha included (scrim 0x59 -> 0x99).
    EXPECT_EQ(rgba(at.bg), qRgba(0x82, 0x87, 0x83, 0xFF));
    EXPECT_EQ(at.scrim.alpha(), 0x79);
    // Continuity: a small step in t moves every channel by little.
    const TolvaTokens next = a.lerp(&b, 0.5 + 1e-3);
    const auto c0 = at.colours(), c1 = next.colours();
    // A step of 0.001 shifts a channel by at most 0.255 before rounding, so the rounded value can
    // differ by no more than one.
    for (size_t i = 0; i < c0.size(); ++i) EXPECT_LE(std::abs(c0[i].red() - c1[i].red()), 1);
}

TEST(TolvaTokens, OfFollowsTheInstalledThemeElseThePaletteBrightness) {
    ThemeManager& tm = test::testTheme();
    tm.set(Brightness::light, Season::winter);
    EXPECT_EQ(rgba(TolvaTokens::of().bg), 0xFFF3F1E8u);
    {
        // With no manager installed, a dark palette gives the dark set, a light one the base light set.
        auto* own = new ThemeManager;
        // Installing a second manager and then deleting it leaves no instance behind. The
        // assertion guards that state, since with a manager present the widget's palette would not
        // decide the result.
        own->install();
        delete own;
        ASSERT_EQ(ThemeManager::instance(), nullptr);
        QWidget w;
        QPalette pal;
        pal.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
        w.setPalette(pal);
        EXPECT_EQ(TolvaTokens::of(&w), TolvaTokens::dark());
        pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
        // The widget holds its own copy of the palette, so changing pal has no effect until it is
        // set again.
        w.setPalette(pal);
        EXPECT_EQ(TolvaTokens::of(&w), TolvaTokens::light());
    }
    // Called for its effect, not its result: the block above ended with no manager installed, and
    // later tests read their styles from the test theme.
    test::testTheme();
}

TEST(TolvaBrand, GardenSkyPerSeasonAndBrightness) {
    // The flag selects the dark variant when true, and the index picks one of the sky's two
    // colours.
    EXPECT_EQ(rgba(TolvaBrand::gardenSky(Season::winter, false)[0]), 0xFFDCE8F1u);
    EXPECT_EQ(rgba(TolvaBrand::gardenSky(Season::winter, false)[1]), 0xFFF4F8FBu);
    EXPECT_EQ(rgba(TolvaBrand::gardenSky(Season::spring, true)[0]), 0xFF231B22u);
    EXPECT_EQ(rgba(TolvaBrand::gardenSky(Season::summer, false)[0]), 0xFFFFEDC8u);
    EXPECT_EQ(rgba(TolvaBrand::gardenSky(Season::autumn, true)[1]), 0xFF181511u);
}

TEST(TolvaType, TitleAndFigureSpacingSteps) {
    // Sizes are paired around the steps to show that a threshold belongs to the larger size: 28
    // gives -0.6 but 27.9 gives -0.4, and 16 gives -0.1 but 15.9 gives 0.
    const std::pair<double, double> steps[] = {{40, -0.6}, {28, -0.6}, {27.9, -0.4}, {24, -0.4}, {20, -0.3},
                                               {16, -0.1}, {15.9, 0},  {12, 0}};
    for (auto [size, spacing] : steps) {
        SCOPED_TRACE(size);
        EXPECT_DOUBLE_EQ(TolvaType::titleSpacing(size), spacing);
        // QFont keeps spacing in 1/64 px steps.
        EXPECT_NEAR(TolvaType::titleStyle(Qt::black, size).letterSpacing(), spacing, 1.0 / 64);
        EXPECT_NEAR(TolvaType::figure(Qt::black, size).letterSpacing(), spacing, 1.0 / 64);
    }
}

TEST(TolvaType, FactoriesSetFamilyWeightAndLineHeight) {
    const TextStyle title = TolvaType::titleStyle(Qt::red, 28);
    EXPECT_EQ(title.font.family(), kFigtreeFamily);
    EXPECT_EQ(title.weight(), 700);
    EXPECT_EQ(title.size(), 28);
    EXPECT_EQ(title.color, QColor(Qt::red));
    EXPECT_EQ(title.lineHeight, 1.2);
    EXPECT_EQ(TolvaType::titleStyle(Qt::red, 16, 600).weight(), 600);

    const TextStyle label = TolvaType::label(Qt::black);
    EXPECT_EQ(label.size(), 12);
    EXPECT_EQ(label.weight(), 600);
    EXPECT_EQ(TolvaType::label(Qt::black, true).weight(), 700);
    EXPECT_NEAR(label.letterSpacing(), 0.6, 1.0 / 64);

    // The font passed in supplies the family, while the weight still comes from the factory: 600,
    // or 700 with the flag set.
    const TextStyle fig = TolvaType::figure(Qt::black, 14, false, QFont(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(fig.font.family(), QStringLiteral("DejaVu Sans"));  // inherited family
    EXPECT_TRUE(fig.tabularFigures);
    EXPECT_EQ(fig.weight(), 600);
    EXPECT_EQ(TolvaType::figure(Qt::black, 14, true).weight(), 700);

    const TextStyle px = TolvaType::pixel(Qt::black, 10);
    EXPECT_EQ(px.font.family(), kPixelFamily);
    EXPECT_EQ(px.weight(), 400);
    EXPECT_EQ(TolvaType::pixel(Qt::black, 10, true).weight(), 600);
    // The optional stays empty here, unlike the title's 1.2 or the emoji's 1.0, so code that reads
    // a pixel style's line height must allow for none.
    EXPECT_FALSE(px.lineHeight.has_value());
    EXPECT_TRUE(px.tabularFigures);

    const TextStyle emoji = TolvaType::emoji(32);
    EXPECT_EQ(emoji.font.families(), (QStringList{"Segoe UI Emoji", "Noto Color Emoji", "Apple Color Emoji"}));
    EXPECT_EQ(emoji.lineHeight, 1.0);
    // An invalid colour means the factory chose none.
    EXPECT_FALSE(emoji.color.isValid());
}

TEST(TolvaType, TabularFiguresGiveDigitsEqualWidths) {
    for (const TextStyle& style : {TolvaType::figure(Qt::black, 14, false, QFont(kFigtreeFamily)),
                                   TolvaType::pixel(Qt::black, 14)}) {
        SCOPED_TRACE(style.font.family().toStdString());
        const double ones = measureText(QStringLiteral("111"), style).width();
        EXPECT_DOUBLE_EQ(ones, measureText(QStringLiteral("808"), style).width());
        // A slash need not be as wide as a digit; only the digits around it must match, so that a
        // changing count such as 1/7 keeps its width.
        EXPECT_DOUBLE_EQ(measureText(QStringLiteral("1/7"), style).width(),
                         measureText(QStringLiteral("4/0"), style).width());
    }
    // Figtree's own digits are proportional: the equal widths above come from the layout.
    TextStyle proportional = TolvaType::figure(Qt::black, 14, false, QFont(kFigtreeFamily));
    proportional.tabularFigures = false;
    // This is the control: if the font's digits were already equal, the checks above would pass
    // even with the flag ignored.
    EXPECT_NE(measureText(QStringLiteral("111"), proportional).width(),
              measureText(QStringLiteral("808"), proportional).width());
}

TEST(TolvaType, LayoutUsesLineHeightAndElidesTheLastLine) {
    const TextStyle body = test::testTheme().theme().text.bodyMedium;  // 14 px, line height 1.45
    const QString text = QStringLiteral("una frase bastante larga que no cabe en una sola línea estrecha");
    // The options are alignment, line limit and wrapping. Two lines of 14 px at 1.45 come to 40.6
    // px.
    const QSizeF two = measureText(text, body, 120, {Qt::AlignLeft, 2, true});
    EXPECT_NEAR(two.height(), 2 * 14 * 1.45, 1e-6);
    EXPECT_LE(two.width(), 120);
    // Without options there is no two-line limit, so the greater height proves that the limited
    // layout really dropped text.
    const QSizeF all = measureText(text, body, 120);
    EXPECT_GT(all.height(), two.height());
    // One line, no wrap: elided to the width.
    EXPECT_LE(measureText(text, body, 80, {Qt::AlignLeft, 1, false}).width(), 80);
}

TEST(TolvaType, WrapsAtWordsAndElidesAWordLongerThanItsLine) {
    const TextStyle body = test::testTheme().theme().text.bodyMedium;
    // Dereferencing the optional requires the body style to have a line height.
    const double line = *body.lineHeight * body.size();
    // Widths are derived from the measured word, so the cases hold whatever the font's metrics
    // are.
    const double word = measureText(QStringLiteral("Trasplantar"), body).width();
    // A narrow calendar chip: the long word keeps one line, cut with "…", never broken in two.
    const struct {
        const char* text;
        double width;
        int lines;
    } cases[] = {
        {"Trasplantar", word * 0.6, 1},
        {"Trasplantar tomates", word * 0.6, 2},
        {"Riego automático del huerto", word * 0.6, 4},
        {"Trasplantar", word, 1},
    };
    // At 0.6 of the long word's width, "Trasplantar tomates" takes one line per word, so two. The
    // last case gives the word exactly its own width, which must count as fitting.
    for (const auto& c : cases) {
        const QSizeF laid = measureText(QString::fromUtf8(c.text), body, c.width);
        EXPECT_NEAR(laid.height(), c.lines * line, 1e-6) << c.text;
        EXPECT_LE(laid.width(), c.width) << c.text;
    }
}

TEST(TolvaType, MeasuresFollowEverythingThatChangesTheLayout) {
    // Measures are remembered: a style, width or option that differs must still be measured anew.
    const TextStyle body = test::testTheme().theme().text.bodyMedium;
    const QString text = QStringLiteral("Regar el huerto 🌱 antes de que apriete el calor");
    const QSizeF plain = measureText(text, body);
    TextStyle spaced = body;
    spaced.font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    EXPECT_GT(measureText(text, spaced).width(), plain.width());
    EXPECT_GT(measureText(text, body.withWeight(800)).width(), plain.width());
    TextStyle tall = body;
    tall.lineHeight = 2.0;
    EXPECT_GT(measureText(text, tall).height(), plain.height());
    EXPECT_GT(measureText(text, body, 100).height(), measureText(text, body, 1000).height());
    EXPECT_LT(measureText(text, body, 100, {Qt::AlignLeft, 1, true}).height(), measureText(text, body, 100).height());
    // Repeating the first call after all the variants checks that none of them replaced the
    // remembered plain result.
    EXPECT_EQ(measureText(text, body), plain);
}

TEST(TolvaMotion, ZeroUnderReducedMotionAndPassThroughOtherwise) {
    TolvaMotion::setOverride(true);
    for (auto d : {0ms, 1ms, 180ms, 450ms, 60000ms}) EXPECT_EQ(TolvaMotion::of(d), 0ms);
    EXPECT_EQ(TolvaMotion::ofMs(300), 0);

    TolvaMotion::setOverride(false);
    EXPECT_EQ(TolvaMotion::of(180ms), 180ms);

    // Without an override: the environment, then the desktop setting.
    TolvaMotion::setOverride(std::nullopt);
    // A null result means the variable was unset, which differs from set but empty. The restore
    // below relies on this to put back only a value that existed.
    const QByteArray saved = qgetenv("VERDANEL_REDUCED_MOTION");
    qputenv("VERDANEL_REDUCED_MOTION", "1");
    EXPECT_EQ(TolvaMotion::of(180ms), 0ms);
    qunsetenv("VERDANEL_REDUCED_MOTION");
    // With the variable gone the desktop setting decides, so this passes only while that setting
    // is off.
    EXPECT_EQ(TolvaMotion::of(180ms), 180ms);
    TolvaMotion::setDesktopReducedMotion(true);
    EXPECT_EQ(TolvaMotion::of(180ms), 0ms);
    TolvaMotion::setDesktopReducedMotion(false);
    if (!saved.isNull()) qputenv("VERDANEL_REDUCED_MOTION", saved);
    // Leaves reduced motion forced on for whatever runs next in the process, so durations taken
    // from TolvaMotion are zero there unless a test overrides it.
    TolvaMotion::setOverride(true);
}
