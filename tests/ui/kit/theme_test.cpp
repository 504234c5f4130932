#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QVBoxLayout>

#include "harness.h"
#include "support/ui_driver.h"
#include "ui/kit/canto_border.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_card.h"

using namespace verdanel;

namespace {

QRgb rgba(const QColor& c) { return c.rgba(); }

// Renders a lone widget on a plain white window-sized image.
QImage render(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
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
    for (Season s : {Season::spring, Season::summer, Season::autumn}) {
        const Theme dark = buildTheme(Brightness::dark, s);
        EXPECT_EQ(dark.tokens, darkWinter.tokens);
        EXPECT_EQ(dark.palette, darkWinter.palette);
    }
    EXPECT_EQ(winter.font.families().first(), kFigtreeFamily);
    EXPECT_EQ(winter.font.families().mid(1),
              (QStringList{"Segoe UI", "Segoe UI Emoji", "Noto Color Emoji", "Apple Color Emoji"}));
    EXPECT_EQ(winter.tooltipDelayMs, 450);
    EXPECT_EQ(winter.focusColor.alpha(), 64);
}

TEST(BuildTheme, TextRoles) {
    const Theme th = buildTheme(Brightness::dark, Season::summer);
    const TextTheme& x = th.text;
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
        EXPECT_EQ(c.style.lineHeight, c.lineHeight);
        EXPECT_EQ(c.style.color, c.color);
    }
    EXPECT_NEAR(x.headlineMedium.letterSpacing(), -0.6, 1.0 / 64);
    EXPECT_TRUE(x.labelMedium.tabularFigures);
    EXPECT_TRUE(x.labelSmall.tabularFigures);
    EXPECT_FALSE(x.labelLarge.tabularFigures);
}

TEST(ThemeManager, AppliesAndAnnouncesChanges) {
    ThemeManager& tm = test::testTheme();
    QSignalSpy spy(&tm, &ThemeManager::changed);
    tm.set(Brightness::light, Season::summer);  // no change
    EXPECT_EQ(spy.count(), 0);
    tm.setSeason(Season::winter);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(rgba(QApplication::palette().color(QPalette::Window)), 0xFFF3F1E8u);
    tm.setBrightness(Brightness::dark);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), TolvaTokens::dark().bg);
    EXPECT_NE(qobject_cast<KitStyle*>(QApplication::style()), nullptr);
    test::testTheme();
}

TEST(CantoBorder, ShapeFollowsControlState) {
    const QColor edge(0xFF1F4629);
    EXPECT_EQ(cantoShape(edge, {}).depth, 3);
    EXPECT_EQ(cantoShape(edge, {}).radius, 10);
    EXPECT_TRUE(cantoShape(edge, {}).side.isNone());
    EXPECT_EQ(cantoShape(edge, {.pressed = true}).depth, 1);
    EXPECT_FALSE(cantoShape(edge, {.enabled = false}).hasBand());

    const TolvaTokens& t = TolvaTokens::light();
    EXPECT_EQ(focusSide(t, {.focused = true}), (BorderSide{2, t.focus}));
    EXPECT_TRUE(focusSide(t, {}).isNone());
    EXPECT_EQ(focusSide(t, {}, {1, t.borderStrong}), (BorderSide{1, t.borderStrong}));
    EXPECT_EQ(destructiveEdge(t), lerpColor(t.danger, t.inverseEdge, 0.45));
}

TEST(CantoBorder, InterpolationScaleAndEquality) {
    const CantoBorder deep{10, {1, Qt::black}, QColor(Qt::red), 3};
    const CantoBorder shallow{10, {1, Qt::black}, QColor(Qt::red), 1};
    EXPECT_DOUBLE_EQ(CantoBorder::lerp(deep, shallow, 0.5).depth, 2);
    EXPECT_EQ(CantoBorder::lerp(deep, shallow, 0.5).edgeColor, QColor(Qt::red));
    // Towards a plain rounded rectangle the band is gone (the result has no band field).
    const RoundedRectBorder plain = deep.lerpTo({20, {1, Qt::black}}, 0.5);
    EXPECT_DOUBLE_EQ(plain.radius, 15);

    const CantoBorder half = deep.scale(0.5);
    EXPECT_DOUBLE_EQ(half.depth, 1.5);
    EXPECT_DOUBLE_EQ(half.radius, 5);
    EXPECT_DOUBLE_EQ(half.side.width, 0.5);

    EXPECT_EQ(deep.copyWith(BorderSide{2, Qt::blue}).depth, 3);
    EXPECT_EQ(deep.copyWith(BorderSide{2, Qt::blue}).side, (BorderSide{2, Qt::blue}));
    EXPECT_NE(deep, shallow);
    EXPECT_EQ(qHash(deep), qHash(CantoBorder(deep)));
    EXPECT_NE(qHash(deep), qHash(shallow));
}

TEST(CantoBorder, BandLiesBelowTheShapeAndIsDepthThick) {
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        CantoBorder{6, {}, QColor(Qt::red), 3}.paint(p, QRectF(5, 5, 30, 20));  // bottom at y = 25
    }
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 255, 255));  // nothing inside the shape
    EXPECT_EQ(img.pixel(20, 24), qRgb(255, 255, 255));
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
    const int bottom = int(filled->faceRect().bottom());
    const int x = filled->width() / 2;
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
    for (ButtonVariant v : {ButtonVariant::filled, ButtonVariant::text, ButtonVariant::icon}) {
        EXPECT_TRUE(buttonLook(v, t, rest).outline.isNone());
        EXPECT_EQ(buttonLook(v, t, focused).outline, (BorderSide{2, t.focus}));
    }
    EXPECT_EQ(buttonLook(ButtonVariant::outlined, t, rest).outline, (BorderSide{1, t.borderStrong}));
    EXPECT_EQ(buttonLook(ButtonVariant::outlined, t, focused).outline, (BorderSide{2, t.focus}));
    EXPECT_EQ(buttonLook(ButtonVariant::outlined, t, rest).canto->edgeColor, t.edge);
    EXPECT_FALSE(buttonLook(ButtonVariant::text, t, rest).canto.has_value());

    const ButtonLook destructive = buttonLook(ButtonVariant::destructive, t, rest);
    EXPECT_EQ(destructive.background, t.danger);
    EXPECT_EQ(destructive.foreground, t.onAccent);
    EXPECT_EQ(destructive.canto->edgeColor, destructiveEdge(t));
}

TEST(KitStyle, StockWidgetsFollowTheKit) {
    QStyle* style = QApplication::style();
    ASSERT_NE(qobject_cast<KitStyle*>(style), nullptr);
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 450);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent), 6);

    QPushButton button(QStringLiteral("Aceptar"));
    EXPECT_GE(button.sizeHint().height(), 36 + kCantoReserve);
    QLineEdit edit;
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
    test::flushEvents();
    EXPECT_EQ(content->geometry(), card.rect().marginsRemoved(QMargins(16, 12, 8, 4)));

    card.setRaised(true);
    auto* effect = qobject_cast<ShadowListEffect*>(card.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->shadows(), TolvaTokens::of(&card).raised);
    EXPECT_EQ(effect->boundingRectFor(QRectF(0, 0, 200, 100)), QRectF(-24, -12, 248, 148));
}
