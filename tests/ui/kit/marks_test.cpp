/*
 * Checks the drawn marks at three levels: the numbers behind a drawing, the pixels a painter
 * leaves on a transparent image, and the widgets that carry a progress value through time. The
 * shapes are laid out in a box of 24 units, so the 96 px images used here give 4 px a unit and
 * sample points can be worked out by hand. Widgets are expected to jump to their final state
 * unless a test holds a MotionOn, which lets the animation run for its scope.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "support/ui_driver.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/marks.h"

using namespace verdanel;
using test::waitUntil;

namespace {

// The override's argument stands for reduced motion, so false lets animations run. The destructor
// sets true instead of a remembered earlier value, so an inner guard would end the motion of an
// outer one.
struct MotionOn {
    MotionOn() { TolvaMotion::setOverride(false); }
    ~MotionOn() { TolvaMotion::setOverride(true); }
};

const TaskCheckColors kColors{QColor(0x85, 0x78, 0x58), QColor(0x2F, 0x6B, 0x3F), QColor(0xFF, 0xFD, 0xF7),
                              QColor::fromRgba(0xFFB4D67F)};

QImage paintCheck(double progress, int side = 96) {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // On a transparent ground, an alpha of zero shows that nothing was painted at that pixel.
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintTaskCheck(p, QRectF(0, 0, side, side), progress, kColors);
    return img;
}

// The length of a path made of straight segments.
double polylineLength(const QPainterPath& path) {
    // Starts at 1 because each step measures back to the element before it. A move inside the path
    // would be counted as a segment, so the path has to be one connected line.
    double len = 0;
    for (int i = 1; i < path.elementCount(); ++i)
        len += QLineF(QPointF(path.elementAt(i - 1)), QPointF(path.elementAt(i))).length();
    return len;
}

}  // namespace

TEST(CubicEasing, SolvesTheCurveForX) {
    EXPECT_DOUBLE_EQ(kEaseOutBack(0), 0);
    EXPECT_DOUBLE_EQ(kEaseOutBack(1), 1);
    // The back curve overshoots 1 before settling; Qt's OutBack is another curve.
    double peak = 0;
    // Samples the inside of the curve in hundredths, because the overshoot lies between the ends
    // and both ends are exact.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, kEaseOutBack(i / 100.0));
    EXPECT_GT(peak, 1.05);
    EXPECT_LT(peak, 1.1);
    // A linear control polygon gives the identity.
    const CubicEasing linear{1 / 3.0, 1 / 3.0, 2 / 3.0, 2 / 3.0};
    // With control points at one third and two thirds, both coordinates equal the curve's own
    // parameter, so y must equal x for each x that is solved.
    for (double x : {0.1, 0.37, 0.5, 0.93}) EXPECT_NEAR(linear(x), x, 1e-6);
    EXPECT_NEAR(kEaseOut(0.5), 0.8024, 1e-3);  // the CSS "ease-out"-like curve at its middle
}

TEST(TaskCheckPainter, DrawingOverProgress) {
    struct Case {
        double progress;
        // A negative discRadius or tickFraction in a row means that the value is not fixed there,
        // and the loop skips that comparison.
        double ringMix, discRadius, tickFraction;
        bool leaf;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, "ring only"},
        {0.35, 1, -1, 0, true, "disc growing, leaf growing, no tick"},
        {0.55, 1, 9.5, -1, true, "disc at its final radius after the overshoot"},
        {1, 1, 9.5, 1, false, "full tick, no leaf"},
        {1.7, 1, 9.5, 1, false, "clamped above"},
        {-0.2, 0, 0, 0, false, "clamped below"},
    };
    for (const Case& c : cases) {
        const TaskCheckDrawing d = taskCheckDrawing(c.progress, 24);
        EXPECT_DOUBLE_EQ(d.ringMix, c.ringMix) << c.what;
        if (c.discRadius >= 0) EXPECT_NEAR(d.discRadius, c.discRadius, 1e-9) << c.what;
        if (c.tickFraction >= 0) EXPECT_DOUBLE_EQ(d.tickFraction, c.tickFraction) << c.what;
        EXPECT_EQ(d.leafScale > 0, c.leaf) << c.what;
    }
    const TaskCheckDrawing early = taskCheckDrawing(0.35, 24);
    EXPECT_GT(early.discRadius, 9.5);  // past the ring on its way to the 8 % overshoot
    EXPECT_LE(early.discRadius, 9.5 * 1.08);
    // The tick has already begun at 0.55, while the row for 0.35 still has none.
    EXPECT_GT(taskCheckDrawing(0.55, 24).tickFraction, 0);
    // The ring: 1.8 px on screen at 24, about 1.37 px at 14.
    EXPECT_NEAR(taskCheckDrawing(0, 24).ringWidth * 24 / 24.0, 1.8, 1e-9);
    // The width is given in units of the 24-unit box, so it is scaled by 14/24 to get pixels.
    // About 2.35 units give 1.37 px, which makes the small ring heavier in proportion than the 1.8
    // units at 24.
    EXPECT_NEAR(taskCheckDrawing(0, 14).ringWidth * 14 / 24.0, 1.37, 0.01);
}

TEST(TaskCheckPainter, PixelsAtRestAndDone) {
    const QImage empty = paintCheck(0), done = paintCheck(1);
    // The point lies on the middle of the ring's stroke, away from its smoothed edges, so the
    // colours can be compared exactly.
    const QPoint centre(48, 48), ringTop(48, 48 - 38);  // 9.5 units of 4 px
    EXPECT_EQ(empty.pixelColor(centre).alpha(), 0);
    EXPECT_EQ(empty.pixelColor(ringTop), kColors.ring);
    EXPECT_EQ(done.pixelColor(ringTop), kColors.fill);
    EXPECT_EQ(done.pixelColor(QPoint(int(10.6 * 4), int(15.6 * 4))), kColors.tick);  // the tick's corner
    // The pixel is (52, 72), about 6 units from the centre: inside the disc of 9.5 but off the
    // tick.
    EXPECT_EQ(done.pixelColor(QPoint(int(13 * 4), int(18 * 4))), kColors.fill);
    // No leaf at rest: the leaf's corner of the box stays empty.
    EXPECT_EQ(done.pixelColor(QPoint(int(20 * 4), int(4 * 4))).alpha(), 0);
    // The point is about 10.6 units from the centre, beyond the disc even at its overshoot of 9.5
    // * 1.08 = 10.26, so the disc cannot be what colours it.
    EXPECT_GT(paintCheck(0.5).pixelColor(QPoint(int(19.5 * 4), int(4.5 * 4))).alpha(), 0);
}

TEST(TaskCheckPainter, TickIsThePolylineCutByLength) {
    const double full = polylineLength(tickPath(1));
    EXPECT_NEAR(full, QLineF(7.2, 12.4, 10.6, 15.6).length() + QLineF(10.6, 15.6, 16.8, 9.0).length(), 1e-9);
    // The two legs measure about 4.67 and 9.06, together 13.72. A quarter, 3.43, ends inside the
    // first leg; 0.8 gives 10.98 and ends in the second, so that path holds the start, the corner
    // and the cut point.
    EXPECT_NEAR(polylineLength(tickPath(0.25)), full * 0.25, 1e-9);
    EXPECT_NEAR(polylineLength(tickPath(0.8)), full * 0.8, 1e-9);
    EXPECT_EQ(tickPath(0.8).elementCount(), 3);  // past the corner
}

TEST(TaskCheck, ReducedMotionShowsTheFinalDrawingAtOnce) {
    TaskCheck check;
    EXPECT_EQ(check.size(), QSize(24, 24));
    check.setChecked(true);
    EXPECT_DOUBLE_EQ(check.progress(), 1);
    check.setChecked(false);
    EXPECT_DOUBLE_EQ(check.progress(), 0);
    // A box built already checked starts at the end of the drawing, and the second argument picks
    // the small size.
    TaskCheck built(true, true);
    EXPECT_EQ(built.size(), QSize(14, 14));
    EXPECT_DOUBLE_EQ(built.progress(), 1);
}

TEST(TaskCheck, WithMotionTheValueRunsFromZeroToOneAndUncheckingResets) {
    MotionOn motion;
    TaskCheck check;
    check.show();
    check.setChecked(true);
    // Checking only starts the run; the value moves once events are processed.
    EXPECT_DOUBLE_EQ(check.progress(), 0);
    QList<double> seen;
    ASSERT_TRUE(waitUntil([&] {
        seen << check.progress();
        return check.progress() >= 1;
    }, 2000));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // A value strictly between the ends shows that the drawing really ran and did not jump from 0
    // to 1.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double v) { return v > 0 && v < 1; }));

    // Unchecking halfway through a new animation resets at once, with no reverse run.
    check.setChecked(false);
    check.setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return check.progress() > 0.1; }, 2000));
    check.setChecked(false);
    EXPECT_DOUBLE_EQ(check.progress(), 0);
    // Keeps events running for a while, so that an animation left alive would show by moving the
    // value away from 0.
    test::processFor(300);
    EXPECT_DOUBLE_EQ(check.progress(), 0);
}

TEST(ProjectGlyph, StrokesBySizeAndClampedProgress) {
    EXPECT_DOUBLE_EQ(projectGlyphStroke(16), 3.4);
    EXPECT_DOUBLE_EQ(projectGlyphStroke(24), 2.8);
    // At 16.8 the stroke already has its width for 24, so it changes in a step above 16 and is not
    // blended between the two sizes.
    EXPECT_DOUBLE_EQ(projectGlyphStroke(16.8), 2.8);
    ProjectGlyph glyph(ProjectStatus::growing, 1.4, 24);
    EXPECT_DOUBLE_EQ(glyph.progress(), 1);
    glyph.set(ProjectStatus::growing, -3);
    EXPECT_DOUBLE_EQ(glyph.progress(), 0);
    const TolvaTokens t = TolvaTokens::of();
    EXPECT_EQ(glyph.color(), t.accent);
    glyph.set(ProjectStatus::dormant, 0);
    EXPECT_EQ(glyph.color(), t.warn);
    glyph.set(ProjectStatus::seed, 0);
    EXPECT_EQ(glyph.color(), t.inkFaint);

    // Growing at 0 shows only the faint track; at 0.5 the right half of the ring is full.
    auto render = [](double q) {
        QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintProjectGlyph(p, QRectF(0, 0, 96, 96), ProjectStatus::growing, q, Qt::black, Qt::white);
        return img;
    };
    // Half the box, less half the 2.8 stroke and a margin of 0.4, is 10.2 units, or 40.8 px cut to
    // 40. Both sample points therefore fall within the stroke.
    const int r = int((12 - 1.4 - 0.4) * 4);  // ring radius in pixels at 96
    const QPoint right(48 + r, 48), left(48 - r, 48);
    // The track uses the ring's place at a quarter of full opacity; the tolerance covers rounding
    // to 8-bit alpha.
    EXPECT_NEAR(render(0).pixelColor(right).alphaF(), 0.25, 0.02);
    EXPECT_EQ(render(0.5).pixelColor(right).alpha(), 255);
    EXPECT_NEAR(render(0.5).pixelColor(left).alphaF(), 0.25, 0.02);
}

TEST(Marks, LeafAndSproutPaths) {
    const QPainterPath leaf = leafPath({0, 0}, {10, 0}, 2);
    // The control offset is 2, so the outline lies 1 from the axis at the middle: 0.8 is inside on
    // both sides and 1.2 is outside.
    EXPECT_TRUE(leaf.contains(QPointF(5, 0.8)));
    EXPECT_TRUE(leaf.contains(QPointF(5, -0.8)));
    EXPECT_FALSE(leaf.contains(QPointF(5, 1.2)));  // a quadratic bulges half its control offset
    const QPainterPath sprout = sproutCheckPath();
    EXPECT_TRUE(sprout.contains(QPointF(7.5, 13.7)));   // the short left leaf
    EXPECT_TRUE(sprout.contains(QPointF(15.0, 10.7)));  // the long right leaf
    EXPECT_FALSE(sprout.contains(QPointF(16, 16)));
}
