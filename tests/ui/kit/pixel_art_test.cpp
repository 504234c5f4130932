/*
 * Checks pixel drawing on two levels: pure functions that turn a bitmap, a fraction or a moment
 * into rectangles, cells or particles are compared with exact values, while widgets are grabbed
 * into images and single pixels are read. The theme and the reduced-motion override are shared by
 * the whole process, so tests that change them put them back through a destructor or a closing
 * call to test::testTheme(). Where a live widget has to react to a new theme or size,
 * flushEvents() runs before the result is read. The burst tests follow an effect from its start to
 * its own removal from the window's effects layer.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "harness.h"
#include "support/ui_driver.h"
#include "ui/harness.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"

using namespace verdanel;
using test::flushEvents;
using test::waitUntil;

namespace {

// Runs a test with animations on; the UI tests otherwise run with reduced motion.
struct MotionOn {
    // False means motion is not reduced. The destructor writes true rather than the value found
    // here, so of two nested guards the inner one would already end the animations for the outer.
    MotionOn() { TolvaMotion::setOverride(false); }
    ~MotionOn() { TolvaMotion::setOverride(true); }
};

// Two names for one value: the palette below gives them to different letters, which shows that
// runs are split by letter and not by colour.
const QColor kRed(255, 0, 0), kAlsoRed(255, 0, 0), kBlue(0, 0, 255);

// One character per cell, so a whole row can be compared, and read in a failure message, as a
// single string. Whatever is neither fill nor mid shows as a dot.
QString cellsText(const QList<DitherCell>& row) {
    QString s;
    for (DitherCell c : row) s += c == DitherCell::fill ? u'F' : c == DitherCell::mid ? u'm' : u'.';
    return s;
}

}  // namespace

TEST(PixelArt, PaintsOneRectanglePerRunOfTheSameCharacter) {
    const PixelPalette palette{{u'a', kRed}, {u'b', kAlsoRed}, {u'c', kBlue}};
    struct Case {
        const char* name;
        QStringList rows;
        QList<PixelRect> want;
    };
    const double s = 3;
    const QList<Case> cases = {
        {"unmapped ends, one run in the middle", {"..aa.."}, {{QRectF(2 * s, 0, 2 * s + 0.05, s + 0.05), kRed}}},
        {"same colour, different letters: two runs",
         {"ab"},
         {{QRectF(0, 0, s + 0.05, s + 0.05), kRed}, {QRectF(s, 0, s + 0.05, s + 0.05), kAlsoRed}}},
        {"rows top to bottom, runs left to right",
         {"cc.a", "a..."},
         {{QRectF(0, 0, 2 * s + 0.05, s + 0.05), kBlue},
          {QRectF(3 * s, 0, s + 0.05, s + 0.05), kRed},
          {QRectF(0, s, s + 0.05, s + 0.05), kRed}}},
        {"no rows", {}, {}},
        {"a row shorter than the first paints what it has",
         {"aaaa", "c"},
         {{QRectF(0, 0, 4 * s + 0.05, s + 0.05), kRed}, {QRectF(0, s, s + 0.05, s + 0.05), kBlue}}},
    };
    // The lists are compared element by element, so the order of the rectangles is part of what is
    // checked.
    for (const Case& c : cases) EXPECT_EQ(pixelRuns(PixelBitmap{c.rows}, palette, s), c.want) << c.name;

    // The size comes from the characters, mapped or not: 6 columns and 2 rows at 4 pixels a cell
    // make 24 by 8.
    PixelArt art(PixelBitmap{{"..aa..", "aaaaaa"}}, palette, 4);
    EXPECT_EQ(art.size(), QSize(24, 8));
    PixelArt empty(PixelBitmap{}, palette, 4);
    EXPECT_EQ(empty.size(), QSize(0, 0));
}

TEST(PixelProgress, DitheredCellsAtTheEnds) {
    // Value 0: all empty; value 1: filled, the last three columns checkered fill and mid.
    for (const QString& row : {cellsText(ditherCells(10, 2, 0)[0]), cellsText(ditherCells(10, 2, 0)[1])})
        EXPECT_EQ(row, QStringLiteral(".........."));
    // In the checkered columns a cell is fill where column plus row is even and mid where it is
    // odd: column 7 is mid in row 0 (7) and fill in row 1 (8).
    const auto full = ditherCells(10, 2, 1);
    EXPECT_EQ(cellsText(full[0]), QStringLiteral("FFFFFFFmFm"));
    EXPECT_EQ(cellsText(full[1]), QStringLiteral("FFFFFFFFmF"));
    // Out of range values are clamped.
    EXPECT_EQ(ditherCells(10, 1, 7), ditherCells(10, 1, 1));
    EXPECT_EQ(ditherCells(10, 1, -2), ditherCells(10, 1, 0));
}

TEST(PixelProgress, HalfOnFortyColumns) {
    // The edge lies at 0.5 * 40 = 20, with three dithered columns on each side of it. At value 1
    // the right-hand three fall outside the grid, and at value 0 they are not drawn at all, so an
    // empty bar stays empty.
    const auto cells = ditherCells(40, 2, 0.5);
    // Fill to 16, checkered fill/mid 17-19, checkered mid/empty 20-22, empty beyond.
    EXPECT_EQ(cellsText(cells[0]), QStringLiteral("FFFFFFFFFFFFFFFFFmFmm.m................."));
    EXPECT_EQ(cellsText(cells[1]), QStringLiteral("FFFFFFFFFFFFFFFFFFmF.m.................."));
}

TEST(PixelProgress, GridKeepsOneRowAndNeverDividesByZero) {
    // Each side is divided by the cell size and the fraction dropped: 121 / 3 = 40.3 gives 40
    // columns. The row count is also kept between 1 and 1000, so 5000 / 2 = 2500 becomes 1000.
    EXPECT_EQ(ditherGrid(QSizeF(120, 6), 3), QSize(40, 2));
    EXPECT_EQ(ditherGrid(QSizeF(121, 2), 3), QSize(40, 1));  // lower than a cell: one row
    EXPECT_EQ(ditherGrid(QSizeF(10, 5000), 2), QSize(5, 1000));
    EXPECT_EQ(ditherGrid(QSizeF(10, 3), 0), QSize(10, 3));  // a cell below 1 counts as 1
    EXPECT_EQ(ditherGrid(QSizeF(10, 3), -4), QSize(10, 3));

    // The widget paints the bar lower than a cell without failing.
    PixelProgress bar(0.5, QColor(Qt::green), 2, 3);
    bar.resize(120, 2);
    const QImage img = bar.grab().toImage();
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::green));
    // A cell size of 0 has to get through the painting code as well as through ditherGrid; the
    // grab runs that code.
    PixelProgress zeroCell(0.5, QColor(Qt::green), 4, 0);
    zeroCell.resize(20, 4);
    EXPECT_FALSE(zeroCell.grab().isNull());
}

// Runs both roles in both directions. The kept bar lives through the switch, the fresh one is made
// after it with the same arguments, and the two must match pixel for pixel.
TEST(PixelProgress, AColourGivenInOneThemeFillsInTheNextAfterASwitch) {
    ThemeManager& theme = test::testTheme();  // light
    const std::pair<const char*, QColor TolvaTokens::*> roles[] = {{"accent", &TolvaTokens::accent},
                                                                   {"warn", &TolvaTokens::warn}};
    for (const auto& [name, role] : roles) {
        SCOPED_TRACE(name);
        for (Brightness to : {Brightness::dark, Brightness::light}) {
            // Starts in the opposite theme, so that the later set() to the wanted one is a real
            // change and the bar is made with the other theme's colour.
            theme.set(to == Brightness::dark ? Brightness::light : Brightness::dark, Season::summer);
            QWidget window;
            auto* kept = new PixelProgress(0.5, TolvaTokens::of(&window).*role, 6, 3, &window);
            kept->resize(120, 6);
            window.resize(120, 6);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            theme.set(to, Season::summer);
            flushEvents();
            // The same bar made in the new theme: fill, the dithered band and the track.
            PixelProgress fresh(0.5, TolvaTokens::of(&window).*role, 6, 3);
            fresh.resize(120, 6);
            const QImage shown = kept->grab().toImage();
            // name() without arguments leaves the alpha out, so this compares red, green and blue;
            // the whole-image comparison after it covers the rest.
            EXPECT_EQ(shown.pixelColor(1, 1).name(), (TolvaTokens::of(&window).*role).name());
            EXPECT_TRUE(shown == fresh.grab().toImage());
        }
    }
    // A colour that is none of a theme's stays as it was given.
    theme.set(Brightness::dark, Season::summer);
    PixelProgress green(0.5, QColor(Qt::green), 6, 3);
    green.resize(60, 6);
    EXPECT_EQ(green.grab().toImage().pixelColor(1, 1), QColor(Qt::green));
    // Back to the light theme, which later tests in the same process start from.
    test::testTheme();
}

TEST(PixelTile, StepsAreOnePixelBelowTwentyFourAndTwoFromIt) {
    EXPECT_EQ(PixelTile::stepFor(20), 1);
    EXPECT_EQ(PixelTile::stepFor(24), 2);
    const TolvaTokens t = TolvaTokens::of();
    // The corner pixel (1, 1) is inside a one-pixel stair and outside a two-pixel one.
    PixelTile small(20), large(24);
    // Pixels outside the stepped outline keep alpha 0 in the grab, which is how a cut corner is
    // told from a painted one.
    const QImage a = small.grab().toImage(), b = large.grab().toImage();
    EXPECT_EQ(a.pixelColor(1, 1), t.borderStrong);
    EXPECT_EQ(b.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(b.pixelColor(2, 2), t.borderStrong);
    // 1 px frame, 2 px lower edge, panel inside.
    EXPECT_EQ(b.pixelColor(12, 0), t.borderStrong);
    EXPECT_EQ(b.pixelColor(12, 1), t.panel);
    // Row 21 is the last one inside: the lower edge takes rows 22 and 23 of the 24.
    EXPECT_EQ(b.pixelColor(12, 21), t.panel);
    EXPECT_EQ(b.pixelColor(12, 22), t.borderStrong);
    EXPECT_EQ(b.pixelColor(12, 23), t.borderStrong);
}

// Bars, chips and tiles given a theme's colours when made (the progress page's, the garden's)
// paint them in the theme present when they paint, not in the one they were made in.
TEST(PixelTile, ColoursGivenInOneThemeFollowAChangeOfTheme) {
    // A destructor does the restoring because the ASSERT in the loop below returns from the test
    // early, and the dark theme would then stay on for the tests that follow.
    struct Light {
        ~Light() { test::testTheme().setBrightness(Brightness::light); }
    } restore;
    // A copy taken before the switch. The widgets are made from it, and it later supplies the
    // colours they must no longer show.
    const TolvaTokens light = activeTheme().tokens;
    PixelProgress bar(1, light.accent, 6, 3);
    bar.resize(60, 6);
    PixelChip chip(light.warnSoft, nullptr);
    chip.resize(40, 16);
    QColor border = light.warn;
    // An alpha the theme's own colour does not have: the tile must recognise the colour in spite
    // of it and carry it over to the dark one.
    border.setAlphaF(0.7f);
    PixelTile tile(30, nullptr, light.infoSoft, border);
    test::testTheme().setBrightness(Brightness::dark);
    flushEvents();
    const TolvaTokens dark = activeTheme().tokens;
    QColor darkBorder = dark.warn;
    darkBorder.setAlphaF(0.7f);
    struct Case {
        const char* name;
        QWidget* widget;
        QPoint at;
        QColor before, want;
    };
    const QList<Case> cases = {
        {"the bar's fill", &bar, {1, 1}, light.accent, dark.accent},
        {"the chip's box", &chip, {20, 8}, light.warnSoft, dark.warnSoft},
        {"the tile's inner box", &tile, {15, 15}, light.infoSoft, dark.infoSoft},
        {"the tile's frame, its alpha kept", &tile, {0, 15}, border, darkBorder},
    };
    for (const Case& c : cases) {
        // If both themes had the same colour here, a widget that ignored the switch would pass
        // unnoticed.
        ASSERT_NE(c.before.rgb(), c.want.rgb()) << c.name;
        QImage image(c.widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the window's background out of the
        // image, so the alpha read below is what the widget itself painted.
        c.widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor got = image.pixelColor(c.at);
        EXPECT_EQ(got.rgba() >> 24, uint(c.want.alpha())) << c.name;
        // The premultiplied format stores each channel scaled by alpha and rounded, so at alpha
        // 0.7 a channel can come back about one off. The summed difference may therefore reach 6,
        // far less than the gap between two themes' colours would normally be.
        EXPECT_LE(std::abs(got.red() - c.want.red()) + std::abs(got.green() - c.want.green()) +
                      std::abs(got.blue() - c.want.blue()),
                  6)
            << c.name << ": " << got.name().toStdString() << " for " << c.want.name().toStdString();
    }
}

TEST(SteppedCorners, CutsEachCornerAsATwoStepStair) {
    // Five points for each corner, clockwise from the left edge. Two steps of 2 cut 4 off each
    // side, so the top-left stair runs from (0, 4) to (4, 0) and the top-right one ends at (20,
    // 4).
    const QPolygonF poly = steppedCorners(QSizeF(20, 10), 2);
    ASSERT_EQ(poly.size(), 20);
    EXPECT_EQ(poly[0], QPointF(0, 4));
    EXPECT_EQ(poly[4], QPointF(4, 0));
    EXPECT_EQ(poly[9], QPointF(20, 4));
    EXPECT_EQ(poly[14], QPointF(16, 10));
    EXPECT_EQ(poly[19], QPointF(0, 6));
}

TEST(PixelBurst, ParticlesLeaveTheOriginAndFadeOut) {
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    const auto start = burstParticles(QPointF(100, 100), 0, colours);
    ASSERT_EQ(start.size(), 24);
    for (const BurstParticle& b : start) {
        EXPECT_EQ(b.rect.topLeft(), QPoint(100, 100));
        EXPECT_EQ(b.color.alpha(), 255);
    }
    EXPECT_EQ(start[0].rect.size(), QSize(4, 4));
    EXPECT_EQ(start[1].rect.size(), QSize(3, 3));
    // Colours are dealt out by index and start again after the fifth: 6 % 5 = 1, the second
    // colour.
    EXPECT_EQ(start[6].color, QColor(Qt::green));
    // Particle 1 at the end: f = 37, direction +1, x factor 0.5, y factor 1.25.
    const auto end = burstParticles(QPointF(100, 100), 1, colours);
    // Comes to (159, 226): 100 + 58.85 = 158.85 rounds up and 100 - 133.75 + 260 = 226.25 rounds
    // down. Since y grows downwards, the particle ends below its origin.
    EXPECT_EQ(end[1].rect.topLeft(), QPoint(qRound(100 + 107 * 1.1 * 0.5), qRound(100 - 107 * 1.25 + 260)));
    for (const BurstParticle& b : end) EXPECT_EQ(b.color.alpha(), 0);
    EXPECT_EQ(burstParticles(QPointF(0, 0), 0.5, colours)[3].color.alpha(), 255);  // fading starts at 0.66
}

TEST(PixelBurst, ShowsNothingUnderReducedMotionOrFromAnUnlaidWidget) {
    QWidget window;
    window.resize(300, 200);
    auto* target = new QLabel(QStringLiteral("Hecha"), &window);
    target->setGeometry(100, 80, 60, 20);
    window.show();
    flushEvents();
    // Has to come before MotionOn: this call must be refused because of reduced motion, the later
    // ones because of the widget they are given.
    EXPECT_EQ(pixelBurst(target), nullptr);  // the tests run with reduced motion
    MotionOn motion;
    QWidget unshown;
    EXPECT_EQ(pixelBurst(&unshown), nullptr);
    auto* empty = new QWidget(&window);
    empty->setGeometry(0, 0, 0, 0);
    empty->show();
    EXPECT_EQ(pixelBurst(empty), nullptr);
    EXPECT_EQ(pixelBurst(nullptr), nullptr);
    // find() may return null when the window has no layer; an existing but empty layer is accepted
    // too.
    EffectsLayer* layer = EffectsLayer::find(&window);
    EXPECT_TRUE(layer == nullptr || layer->itemCount() == 0);
}

TEST(PixelBurst, PlaysOnTheEffectsLayerAboveOverlaysAndRemovesItself) {
    // Declared before the window, so it is destroyed after it and motion stays on for as long as
    // the widgets live.
    MotionOn motion;
    QWidget window;
    window.resize(300, 200);
    auto* target = new QPushButton(QStringLiteral("Hecha"), &window);
    target->setGeometry(100, 80, 60, 20);
    window.show();
    flushEvents();

    // Two bursts from one target run side by side; the second neither replaces nor restarts the
    // first.
    QWidget* first = pixelBurst(target);
    QWidget* second = pixelBurst(target);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EffectsLayer* layer = EffectsLayer::find(&window);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->itemCount(), 2);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->geometry(), window.rect());

    // A dialog opened while the burst plays stays under it; the mouse goes through the layer.
    auto* dialog = new QLabel(QStringLiteral("Diálogo"));
    OverlayHost::of(&window)->push(dialog, {}, {});
    flushEvents();
    // Qt keeps sibling widgets in stacking order, so the last child is the topmost one, even after
    // the dialog was pushed.
    EXPECT_EQ(window.children().last(), layer);
    // childAt() passes over widgets that are transparent for mouse events. The parent is checked
    // as well, so that a burst lying on the layer is not hit either.
    EXPECT_NE(window.childAt(window.rect().center()), layer);
    EXPECT_NE(window.childAt(window.rect().center())->parentWidget(), layer);

    // The bursts delete themselves. A QPointer turns null when that happens, whereas the raw
    // pointers would dangle.
    QPointer<QWidget> a(first), b(second);
    EXPECT_TRUE(waitUntil([&] { return !a && !b; }, 3000));
    EXPECT_EQ(layer->itemCount(), 0);
    EXPECT_FALSE(layer->isVisible());
}

TEST(EffectsLayer, OneLayerPerWindowFollowingItsSize) {
    QWidget window;
    window.resize(200, 100);
    auto* child = new QWidget(&window);
    // Asking through a child gives the layer of its window, the same one the window itself gets.
    EffectsLayer* layer = EffectsLayer::of(child);
    EXPECT_EQ(EffectsLayer::of(&window), layer);
    EXPECT_EQ(layer->objectName(), QStringLiteral("capa-efectos"));
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    window.show();
    flushEvents();
    auto* preview = new QLabel(QStringLiteral("Arrastrando"));
    preview->setGeometry(10, 10, 80, 20);
    layer->add(preview);
    EXPECT_EQ(layer->itemCount(), 1);
    window.resize(400, 300);
    flushEvents();
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 400, 300));
    // The item is deleted directly, without telling the layer, which must still notice that it is
    // empty and hide.
    delete preview;
    flushEvents();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(EffectsLayer::of(nullptr), nullptr);
}
