/*
 * Checks the theme from its values to its effect on open widgets: building a theme, applying it to
 * the application, the borders, buttons, style and cards drawn with it, and the switch from one
 * theme to another. Value types and look functions are compared directly, while painting is
 * checked by reading pixels or by comparing with a reference made independently. Theme and style
 * belong to the whole application, so tests that switch the theme call test::testTheme() before
 * and after. The last group asks whether something made in an old theme equals the same thing made
 * in the new one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

#include "harness.h"
#include "support/ui_driver.h"
#include "support/wait.h"
#include "ui/kit/canto_border.h"
#include "ui/kit/controls.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/markdown_notebook.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"

using namespace verdanel;

namespace {

// Gives a plain number that can be compared with a 0xAARRGGBB literal, alpha included.
QRgb rgba(const QColor& c) { return c.rgba(); }

// Renders a lone widget on a plain white window-sized image.
QImage render(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    // Leaves out DrawWindowBackground, so whatever the widget does not paint stays white and is
    // not mistaken for part of it.
    w->render(&img, {}, {}, QWidget::DrawChildren);
    return img;
}

}  // namespace

TEST(BuildTheme, WinterLightBackgroundsAndSeasonlessDark) {
    const Theme winter = buildTheme(Brightness::light, Season::winter);
    EXPECT_EQ(rgba(winter.tokens.bg), 0xFFF3F1E8u);
    EXPECT_EQ(rgba(winter.tokens.bgAlt), 0xFFE8E5D7u);
    EXPECT_EQ(rgba(winter.palette.color(QPalette::Window)), 0xFFF3F1E8u);  // page background
    EXPECT_EQ(rgba(winter.palette.color(QPalette::AlternateBase)), 0xFFE8E5D7u);  // sidebar

    const Theme darkWinter = buildTheme(Brightness::dark, Season::winter);
    // Dark has no seasons: the other three must equal dark winter in both tokens and palette.
    for (Season s : {Season::spring, Season::summer, Season::autumn}) {
        const Theme dark = buildTheme(Brightness::dark, s);
        EXPECT_EQ(dark.tokens, darkWinter.tokens);
        EXPECT_EQ(dark.palette, darkWinter.palette);
    }
    EXPECT_EQ(winter.font.families().first(), kFigtreeFamily);
    // These fallbacks are tried in order for characters the first family lacks, so the text font
    // comes before the emoji fonts.
    EXPECT_EQ(winter.font.families().mid(1),
              (QStringList{"Segoe UI", "Segoe UI Emoji", "Noto Color Emoji", "Apple Color Emoji"}));
    EXPECT_EQ(winter.tooltipDelayMs, 450);
    EXPECT_EQ(winter.focusColor.alpha(), 64);
}

TEST(BuildTheme, TextRoles) {
    const Theme th = buildTheme(Brightness::dark, Season::summer);
    const TextTheme& x = th.text;
    // The style is held by reference into th.text, so the theme has to outlive the table.
    struct Case {
        const char* name;
        const TextStyle& style;
        int size, weight;
        std::optional<double> lineHeight;
        QColor color;
    };
    const Case cases[] = {
        {"headlineMedium", x.headlineMedium, 28, 700, 1.2, th.tokens.ink},
        {"headlineSmall", x.headlineSmall, 24, 700, 1.2, th.tokens.ink},
        {"titleLarge", x.titleLarge, 20, 700, 1.2, th.tokens.ink},
        {"titleMedium", x.titleMedium, 16, 600, 1.2, th.tokens.ink},
        {"titleSmall", x.titleSmall, 14, 600, std::nullopt, th.tokens.ink},
        {"bodyLarge", x.bodyLarge, 16, 400, 1.45, th.tokens.ink},
        {"bodyMedium", x.bodyMedium, 14, 400, 1.45, th.tokens.ink},
        {"bodySmall", x.bodySmall, 12, 400, 1.45, th.tokens.inkMuted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.style.size(), c.size);
        EXPECT_EQ(c.style.weight(), c.weight);
        // The optional is compared as a whole: titleSmall must have no line height at all, which
        // differs from having one of 0 or 1.
        EXPECT_EQ(c.style.lineHeight, c.lineHeight);
        EXPECT_EQ(c.style.color, c.color);
    }
    // The tolerance is one step of Qt's fixed-point font spacing, kept in 64ths of a pixel: -0.6
    // can come back as -38/64 = -0.594.
    EXPECT_NEAR(x.headlineMedium.letterSpacing(), -0.6, 1.0 / 64);
    EXPECT_TRUE(x.labelMedium.tabularFigures);
    EXPECT_TRUE(x.labelSmall.tabularFigures);
    EXPECT_FALSE(x.labelLarge.tabularFigures);
}

TEST(ThemeManager, AppliesAndAnnouncesChanges) {
    ThemeManager& tm = test::testTheme();
    // Created after testTheme(), so a change made by that call is not counted.
    QSignalSpy spy(&tm, &ThemeManager::changed);
    // Setting what is already set must stay silent; otherwise every listener would restyle for
    // nothing.
    tm.set(Brightness::light, Season::summer);  // no change
    EXPECT_EQ(spy.count(), 0);
    tm.setSeason(Season::winter);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFFF3F1E8u);
    tm.setBrightness(Brightness::dark);
    EXPECT_EQ(spy.count(), 2);
    // The season is still winter here, yet the plain dark background is expected, because dark
    // ignores it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), TolvaTokens::dark().bg);
    EXPECT_NE(qobject_cast<KitStyle*>(QApplication::style()), nullptr);
    test::testTheme();
}

TEST(CantoBorder, ShapeFollowsControlState) {
    const QColor edge(0xFF1F4629);
    // Pressing lowers the band from 3 to 1 and disabling removes it. Without a side argument the
    // border has no outline.
    EXPECT_EQ(cantoShape(edge, {}).depth, 3);
    EXPECT_EQ(cantoShape(edge, {}).radius, 10);
    EXPECT_TRUE(cantoShape(edge, {}).side.isNone());
    EXPECT_EQ(cantoShape(edge, {.pressed = true}).depth, 1);
    EXPECT_FALSE(cantoShape(edge, {.enabled = false}).hasBand());

    const TolvaTokens& t = TolvaTokens::light();
    EXPECT_EQ(focusSide(t, {.focused = true}), (BorderSide{2, t.focus}));
    EXPECT_TRUE(focusSide(t, {}).isNone());
    // The last argument is the side used while the control has no focus.
    EXPECT_EQ(focusSide(t, {}, {1, t.borderStrong}), (BorderSide{1, t.borderStrong}));
    // 45 percent of the way from the danger colour to the inverse edge.
    EXPECT_EQ(destructiveEdge(t), lerpColor(t.danger, t.inverseEdge, 0.45));
}

TEST(CantoBorder, InterpolationScaleAndEquality) {
    const CantoBorder deep{10, {1, Qt::black}, QColor(Qt::red), 3};
    const CantoBorder shallow{10, {1, Qt::black}, QColor(Qt::red), 1};
    // Halfway between depths 3 and 1; what both borders share, such as the edge colour, must come
    // through unchanged.
    EXPECT_DOUBLE_EQ(CantoBorder::lerp(deep, shallow, 0.5).depth, 2);
    EXPECT_EQ(CantoBorder::lerp(deep, shallow, 0.5).edgeColor, QColor(Qt::red));
    // Towards a plain rounded rectangle the band is gone (the result has no band field).
    const RoundedRectBorder plain = deep.lerpTo({20, {1, Qt::black}}, 0.5);
    // Halfway from radius 10 to radius 20.
    EXPECT_DOUBLE_EQ(plain.radius, 15);

    const CantoBorder half = deep.scale(0.5);
    // Scaling reaches the depth, the radius and the width of the side alike: 3, 10 and 1 become
    // 1.5, 5 and 0.5.
    EXPECT_DOUBLE_EQ(half.depth, 1.5);
    EXPECT_DOUBLE_EQ(half.radius, 5);
    EXPECT_DOUBLE_EQ(half.side.width, 0.5);

    // copyWith replaces the side and leaves the depth alone.
    EXPECT_EQ(deep.copyWith(BorderSide{2, Qt::blue}).depth, 3);
    EXPECT_EQ(deep.copyWith(BorderSide{2, Qt::blue}).side, (BorderSide{2, Qt::blue}));
    EXPECT_NE(deep, shallow);
    // Equal borders must hash alike. The check on the next line is stricter than hashing demands:
    // it shows that for this pair, which differs only in depth, the depth enters the hash.
    EXPECT_EQ(qHash(deep), qHash(CantoBorder(deep)));
    EXPECT_NE(qHash(deep), qHash(shallow));
}

TEST(CantoBorder, BandLiesBelowTheShapeAndIsDepthThick) {
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The painter has to finish before pixels are read, hence the inner scope.
        QPainter p(&img);
        CantoBorder{6, {}, QColor(Qt::red), 3}.paint(p, QRectF(5, 5, 30, 20));  // bottom at y = 25
    }
    // Column 20 is the middle of the shape, clear of its rounded corners. The border paints no
    // filling, so the white stays.
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 255, 255));  // nothing inside the shape
    EXPECT_EQ(img.pixel(20, 24), qRgb(255, 255, 255));
    // The shape ends at 5 + 20 = 25, so a depth of 3 covers rows 25, 26 and 27.
    for (int y = 25; y < 28; ++y) EXPECT_EQ(img.pixel(20, y), qRgb(255, 0, 0)) << y;
    EXPECT_EQ(img.pixel(20, 28), qRgb(255, 255, 255));
}

TEST(KitButton, BandDepthWhenPressedAndDisabled) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* filled = new KitButton(ButtonVariant::filled, QStringLiteral("Guardar"));
    layout->addWidget(filled);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const TolvaTokens t = TolvaTokens::of(filled);
    EXPECT_EQ(filled->bandDepth(), 3);
    // The bottom of a QRectF is y plus height, so this is the first row below the face, where the
    // band begins.
    const int bottom = int(filled->faceRect().bottom());
    const int x = filled->width() / 2;
    // Counts the rows in the middle column that have exactly the band's colour. The widget is
    // rendered anew on each call, so the count reflects its present state.
    auto bandRows = [&] {
        const QImage img = render(filled);
        int rows = 0;
        for (int y = bottom; y < img.height(); ++y) rows += QColor(img.pixel(x, y)) == t.accentEdge;
        return rows;
    };
    EXPECT_EQ(bandRows(), 3);

    test::press(filled);
    EXPECT_TRUE(filled->isDown());
    EXPECT_EQ(filled->bandDepth(), 1);
    // Checked in pixels as well as through bandDepth(), since the reported depth and the painted
    // one could drift apart.
    EXPECT_EQ(bandRows(), 1);
    test::release(filled);
    EXPECT_EQ(filled->bandDepth(), 3);

    filled->setEnabled(false);
    EXPECT_EQ(filled->bandDepth(), 0);
    EXPECT_EQ(bandRows(), 0);
    EXPECT_EQ(filled->look().background, t.panel);
    EXPECT_EQ(filled->look().foreground, t.inkFaint);
    // The layout box does not move while the band changes.
    EXPECT_EQ(filled->sizeHint().height(), 36 + kCantoReserve);
}

TEST(KitButton, VariantsAndFocusOutline) {
    const TolvaTokens& t = TolvaTokens::light();
    const ControlState rest{}, focused{.focused = true};
    // These three have no outline at rest, so focus adds one; the outlined variant below swaps its
    // 1-pixel line for the 2-pixel focus line.
    for (ButtonVariant v : {ButtonVariant::filled, ButtonVariant::text, ButtonVariant::icon}) {
        EXPECT_TRUE(buttonLook(v, t, rest).outline.isNone());
        EXPECT_EQ(buttonLook(v, t, focused).outline, (BorderSide{2, t.focus}));
    }
    EXPECT_EQ(buttonLook(ButtonVariant::outlined, t, rest).outline, (BorderSide{1, t.borderStrong}));
    EXPECT_EQ(buttonLook(ButtonVariant::outlined, t, focused).outline, (BorderSide{2, t.focus}));
    // The band is optional and is read here without a check; the text variant, tested next, has
    // none.
    EXPECT_EQ(buttonLook(ButtonVariant::outlined, t, rest).canto->edgeColor, t.edge);
    EXPECT_FALSE(buttonLook(ButtonVariant::text, t, rest).canto.has_value());

    const ButtonLook destructive = buttonLook(ButtonVariant::destructive, t, rest);
    EXPECT_EQ(destructive.background, t.danger);
    EXPECT_EQ(destructive.foreground, t.onAccent);
    EXPECT_EQ(destructive.canto->edgeColor, destructiveEdge(t));
}

TEST(KitStyle, StockWidgetsFollowTheKit) {
    QStyle* style = QApplication::style();
    // A stylesheet or another style set on the application would make the measures below
    // meaningless, so the test stops here if it is not a KitStyle.
    ASSERT_NE(qobject_cast<KitStyle*>(style), nullptr);
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 450);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent), 6);

    QPushButton button(QStringLiteral("Aceptar"));
    EXPECT_GE(button.sizeHint().height(), 36 + kCantoReserve);
    QLineEdit edit;
    // The field's height follows the font, with at least 24 pixels added to it, so no fixed total
    // is expected.
    EXPECT_GE(edit.sizeHint().height(), 24 + edit.fontMetrics().height());
    QScrollBar bar(Qt::Vertical);
    EXPECT_EQ(bar.sizeHint().width(), 6);
}

TEST(TolvaCard, PaddingShadowAndBorder) {
    auto* content = new QWidget;
    TolvaCard card(content);
    card.resize(200, 100);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // No padding: the content reaches the border.
    EXPECT_EQ(content->geometry(), card.rect());
    EXPECT_EQ(card.graphicsEffect(), nullptr);  // not raised: no shadow at all

    card.setPadding(QMargins(16, 12, 8, 4));
    // The new padding reaches the content in a layout pass, which runs from the event queue.
    test::flushEvents();
    EXPECT_EQ(content->geometry(), card.rect().marginsRemoved(QMargins(16, 12, 8, 4)));

    card.setRaised(true);
    auto* effect = qobject_cast<ShadowListEffect*>(card.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // The shadow list comes from the tokens the card sees, so the test holds whatever shadows the
    // theme defines.
    EXPECT_EQ(effect->shadows(), TolvaTokens::of(&card).raised);
    // The shadow needs room outside the card: 24 on the left and right, 12 above and 36 below,
    // since 148 - 12 = 136 is 36 more than 100. Too small a rectangle would cut the shadow off.
    EXPECT_EQ(effect->boundingRectFor(QRectF(0, 0, 200, 100)), QRectF(-24, -12, 248, 148));
}

// The rounded region is made from the corners' bands alone; it is the region of the whole fill
// polygon, pixel for pixel, at every size and for the radii the cards use.
TEST(TolvaCard, TheRoundedRegionIsTheFillPolygonsRegion) {
    // The slow and plain way: build the whole outline with Qt, flatten it and turn it into a
    // region. It shares no step with the banded version apart from Qt itself.
    const auto reference = [](QSize size, double radius) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
        return QRegion(shape.toFillPolygon().toPolygon());
    };
    QList<int> heights;
    // Low heights are tested one by one, because there the top and bottom corners meet or crowd
    // each other; the tall ones stand for long cards.
    for (int h = 1; h <= 160; ++h) heights << h;
    heights << 333 << 1000 << 2401 << 7399;
    int checked = 0;
    for (const double radius : {16.0, 12.0, 10.0, 8.0, 6.0, 4.0, 2.0, 0.5, 20.5})
        for (const int w : {1, 3, 16, 31, 32, 33, 47, 200, 336, 801})
            for (const int h : heights) {
                const QSize size(w, h);
                ASSERT_EQ(roundedRectRegion(size, radius), reference(size, radius))
                    << w << "x" << h << " radius " << radius;
                ++checked;
            }
    // 160 + 4 = 164 heights for each of the 9 radii and 10 widths, 14760 in all. A changed list
    // has to be matched here, so coverage cannot shrink unnoticed.
    EXPECT_EQ(checked, 9 * 10 * 164);
}

// The clip of a card's content is kept between layout passes: after every kind of change it is
// the clip of a card made at once in the final state.
TEST(TolvaCard, TheContentsClipFollowsEveryChange) {
    // The reference for each step: a new card that has gone through no change. The mask is
    // returned by value, so it outlives the card and its content.
    const auto freshMask = [](QSize size, QMargins padding, double radius) {
        auto* content = new QWidget;
        TolvaCard card(content, padding, radius);
        card.resize(size);
        card.show();
        test::flushEvents();
        return content->mask();
    };
    auto* first = new QWidget;
    TolvaCard card(first, QMargins(2, 2, 2, 2), 16);
    card.resize(300, 60);
    card.show();
    test::flushEvents();
    // Makes sure there is a clip to compare; two empty masks would be equal too.
    EXPECT_FALSE(first->mask().isEmpty());
    EXPECT_EQ(first->mask(), freshMask(QSize(300, 60), QMargins(2, 2, 2, 2), 16));

    // The changes come one at a time, here the height alone, then the radius, then the padding, so
    // a kept clip that overlooks one of them fails at that step.
    card.resize(300, 2400);
    test::flushEvents();
    EXPECT_EQ(first->mask(), freshMask(QSize(300, 2400), QMargins(2, 2, 2, 2), 16));
    card.setRadius(8);
    test::flushEvents();
    EXPECT_EQ(first->mask(), freshMask(QSize(300, 2400), QMargins(2, 2, 2, 2), 8));
    card.setPadding(QMargins(0, 0, 0, 0));
    test::flushEvents();
    EXPECT_EQ(first->mask(), freshMask(QSize(300, 2400), QMargins(0, 0, 0, 0), 8));
    // Far enough inside the corners the content needs no clip at all.
    card.setPadding(QMargins(10, 10, 10, 10));
    test::flushEvents();
    // With radius 8 and padding 10 the content's corner lies at (10, 10), beyond the rounded part,
    // which ends at 8. An empty mask means that no clip is set.
    EXPECT_TRUE(first->mask().isEmpty());

    // Resized while hidden, then shown; a new content at the same place.
    card.setPadding(QMargins(2, 2, 2, 2));
    // While hidden, the card may not be laid out, so the new size has to be caught up with when it
    // is shown.
    card.hide();
    card.resize(280, 90);
    card.show();
    test::flushEvents();
    EXPECT_EQ(first->mask(), freshMask(QSize(280, 90), QMargins(2, 2, 2, 2), 8));
    auto* second = new QWidget;
    // Size, padding and radius are the same as before, so a clip kept for the geometry alone would
    // never reach the new widget.
    card.setContent(second);
    delete first;
    test::flushEvents();
    EXPECT_EQ(second->mask(), freshMask(QSize(280, 90), QMargins(2, 2, 2, 2), 8));
}

// ---- a change of theme reaching what was made in the old one --------------------------------

namespace {

// Takes the colour by value, so the token passed in is not altered.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

}  // namespace

// retheme looks up which token of the first theme a colour is and answers with that token in the
// second. Alpha changed by the caller is kept, while a token's own alpha is exchanged along with
// it.
TEST(ThemeSwitch, AKeptColourTakesItsPlaceInTheOtherTheme) {
    const Theme light = buildTheme(Brightness::light, Season::summer);
    const Theme winter = buildTheme(Brightness::light, Season::winter);
    const Theme dark = buildTheme(Brightness::dark, Season::summer);
    const auto& L = light.tokens;
    const auto& D = dark.tokens;
    // The use settles ties: the light card and the light onAccent have one value, and it becomes
    // the dark card as a fill but the dark onAccent as a text.
    struct Case {
        const char* what;
        QColor kept;
        const Theme* from;
        const Theme* to;
        InkUse use;
        QColor expected;
    };
    const Case cases[] = {
        {"ink", L.ink, &light, &dark, InkUse::text, D.ink},
        {"ink back", D.ink, &dark, &light, InkUse::text, L.ink},
        {"muted ink at half alpha", withAlpha(L.inkMuted, 0.5), &light, &dark, InkUse::text, withAlpha(D.inkMuted, 0.5)},
        {"card as a fill", L.card, &light, &dark, InkUse::fill, D.card},
        {"the same value as a text: on accent", L.card, &light, &dark, InkUse::text, D.onAccent},
        {"the scrim, with its own alpha", L.scrim, &light, &dark, InkUse::fill, D.scrim},
        {"a label colour", labelPalette(Brightness::light)[4], &light, &dark, InkUse::text,
         labelPalette(Brightness::dark)[4]},
        {"the season's background", L.bg, &light, &winter, InkUse::fill, winter.tokens.bg},
        {"no theme's colour", QColor(0x12, 0x34, 0x56), &light, &dark, InkUse::text, QColor(0x12, 0x34, 0x56)},
        {"the same theme", L.inkFaint, &light, &light, InkUse::text, L.inkFaint},
    };
    // The rgba values are compared rather than the QColor objects, which would also differ by the
    // way they store the same colour.
    for (const Case& c : cases)
        EXPECT_EQ(retheme(c.kept, *c.from, *c.to, c.use).rgba(), c.expected.rgba()) << c.what;
}

// A colour is read as the token it was in whatever theme made it: every token of every look is
// drawn as the same token of the present one. Tokens that share their value with another one in
// a look (the inverse roles of snackbars and tooltips, the dark accentSoft with selection) are
// read as that other one.
TEST(ThemeSwitch, EveryTokenOfEveryLookFollowsIntoThePresentOne) {
    ThemeManager& tm = test::testTheme();
    // One dark look and four light ones, as dark is the same in every season. Each of the five is
    // tried as the old theme against each as the present one, 25 pairs in all.
    QList<Theme> looks{buildTheme(Brightness::dark, Season::summer)};
    for (Season s : {Season::spring, Season::summer, Season::autumn, Season::winter})
        looks << buildTheme(Brightness::light, s);
    using T = TolvaTokens;
    // Left out below: from the value alone these cannot be told from the token they share it with.
    const QList<QColor T::*> shared{&T::accentSoft, &T::inverseBg, &T::onInverse, &T::inverseEdge};
    const auto members = T::members();
    for (const Theme& now : looks) {
        // followTheme is given no theme. It reads the present one from the manager, so this has to
        // be set before the inner loops, and it must find the old one from the colour.
        tm.set(now.brightness, now.season);
        for (const Theme& made : looks) {
            for (size_t i = 0; i < members.size(); ++i) {
                if (shared.contains(members[i])) continue;
                const QColor kept = made.tokens.*members[i];
                // The inks written on an accent share their value with the light card.
                const bool onFill = members[i] == &T::onAccent || members[i] == &T::onToday;
                EXPECT_EQ(followTheme(kept, onFill ? InkUse::text : InkUse::fill).rgba(), (now.tokens.*members[i]).rgba())
                    << "token " << i << " from " << int(made.brightness) << "/" << int(made.season);
            }
        }
    }
    test::testTheme();
}

TEST(ThemeSwitch, OwnPalettesAndKitTextTakeTheNewTheme) {
    ThemeManager& tm = test::testTheme();
    // A copy, so it still holds the light colours after the switch.
    const TolvaTokens light = tm.tokens();
    QWidget window;
    window.resize(200, 80);
    // Three labels for three origins of a colour: this one is given a token by its caller, the
    // second has a palette of its own with a colour no theme knows, and the third inherits from
    // the application.
    auto* caption = plainLabel(QStringLiteral("Tema & <b>color</b>"), TolvaType::label(light.inkMuted), &window);
    auto* fixed = new QLabel(QStringLiteral("fijo"), &window);
    QPalette p = fixed->palette();
    p.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56));
    fixed->setPalette(p);
    auto* plain = new QLabel(QStringLiteral("heredado"), &window);
    window.show();

    tm.setBrightness(Brightness::dark);
    test::flushEvents();  // the application's palette reaches its widgets through posted events
    const TolvaTokens dark = tm.tokens();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), dark.inkMuted);
    EXPECT_EQ(fixed->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(plain->palette().color(QPalette::WindowText), dark.ink);

    // Text drawn through the kit with a style made in the light theme writes in the dark ink.
    QImage img(120, 40, QImage::Format_ARGB32);
    img.fill(dark.bg);
    {
        QPainter painter(&img);
        // The style carries the light ink on purpose; drawText has to translate it while painting.
        drawText(painter, QRectF(0, 0, 120, 40), QStringLiteral("HIM"), TolvaType::titleStyle(light.ink, 28));
    }
    // On a dark background the antialiased edges are blends darker than the ink, so the lightest
    // pixel is one the ink covers completely. At size 28 the straight stems of the letters are
    // thick enough to have such pixels.
    QRgb lightest = dark.bg.rgb();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > qGray(lightest)) lightest = img.pixel(x, y);
    EXPECT_EQ(QColor(lightest).rgb(), dark.ink.rgb());
    test::testTheme();
}

// Kit widgets that keep what they were made with (a caller's colour, a document's formats) and are
// open when the theme switches: each draws as the same widget made in the new theme does.
TEST(ThemeSwitch, OpenKitWidgetsDrawAsMadeInTheNewTheme) {
    // Restores the light theme even when the ASSERT at the end of the loop leaves the test early.
    struct Light {
        ~Light() { test::testTheme(); }
    } restore;
    struct Case {
        const char* name;
        // Called twice per case, once in the light theme and once in the dark, so it must read the
        // theme at the time of the call and not capture a colour beforehand.
        std::function<QWidget*()> make;  // reads the theme it is made in, as its callers do
    };
    const Case cases[] = {
        {"barra de progreso",
         []() -> QWidget* { return new PixelProgress(0.6, ThemeManager::instance()->theme().tokens.accent, 9, 3); }},
        {"notas",
         []() -> QWidget* {
             auto* body = new MarkdownBody;
             // Bold text and a list item, so that several of the document's formats carry colours
             // across the switch.
             body->setText(QStringLiteral("**Objetivo:** ducha a ras de suelo.\n- Pedir tres presupuestos"));
             return body;
         }},
    };
    // The layout gives the widget its size, so both hosts must be equally large for the images to
    // be comparable.
    const auto shot = [](QWidget* host, QWidget* w) {
        host->layout()->addWidget(w);
        host->show();
        test::flushEvents();
        return w->grab().toImage();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before this one ended in the dark theme, so each case begins by returning to
        // light.
        test::testTheme();
        QWidget host;
        host.resize(320, 120);
        new QVBoxLayout(&host);
        QWidget* open = c.make();
        const QImage light = shot(&host, open);
        test::testTheme().setBrightness(Brightness::dark);
        test::flushEvents();
        // Grabs the very widget made in the light theme, without making it or setting its text
        // again.
        const QImage switched = open->grab().toImage();
        QWidget freshHost;
        freshHost.resize(320, 120);
        new QVBoxLayout(&freshHost);
        const QImage fresh = shot(&freshHost, c.make());
        // Without this difference the comparison below would also pass for a widget that ignores
        // the theme.
        ASSERT_FALSE(light == fresh);  // the two themes draw it apart
        EXPECT_TRUE(switched == fresh);
    }
}
