// Framing the island at whole device pixels, and the zoom and pan that move it.
#include "garden/scene/framing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace verdanel;
using namespace verdanel::diorama;

namespace {

// An island of 2 rx + 85 = 285 by 2 ry + 112.5 = 212.5 footprint, art 438 x 331.
island::DioramaLayout islandLayout() {
    island::DioramaLayout l({}, 0, {});
    l.rx = 100;
    l.ry = 50;
    l.width = 2 * l.rx + 238;
    l.height = 2 * l.ry + 231;
    l.cx = l.width / 2;
    l.cy = 100 + l.ry;
    return l;
}

struct Fixture {
    island::DioramaLayout layout = islandLayout();
    FrameContext at(QSizeF size, QMarginsF insets = {}, double dpr = 1) const { return {size, &layout, insets, dpr}; }
    // A view whose height fits the island at `s` device pixels per art pixel (the width is ample).
    FrameContext fitting(double s, double dpr = 1) const { return at(QSizeF(4000, 212.5 * s / dpr), {}, dpr); }
};

TEST(DioramaFraming, ZoomLevelsByFittedScale) {
    Fixture f;
    const int table[5][4] = {{1, 2, 3, 4}, {2, 3, 4, 5}, {3, 5, 7, 9}, {4, 6, 8, 10}, {5, 8, 11, 14}};
    for (int fitted = 1; fitted <= 5; ++fitted)
        for (int zoom = 0; zoom <= 3; ++zoom) {
            ZoomPan z{zoom};
            EXPECT_DOUBLE_EQ(z.frame(f.fitting(fitted)).scale, table[fitted - 1][zoom]) << fitted << " at " << zoom;
        }
    // 2.7 is floored to 2 before zooming.
    for (int zoom = 0; zoom <= 3; ++zoom) EXPECT_DOUBLE_EQ(ZoomPan{zoom}.frame(f.fitting(2.7)).scale, 2 + zoom);
    // Below one device pixel the scale stays fractional and the level changes nothing.
    const Frame small = ZoomPan{0}.frame(f.fitting(0.5));
    EXPECT_DOUBLE_EQ(small.scale, 0.5);
    EXPECT_EQ(ZoomPan{3}.frame(f.fitting(0.5)), small);
}

TEST(DioramaFraming, DevicePixelRatioKeepsWholeDevicePixels) {
    Fixture f;
    const Frame frame = ZoomPan{0, QPointF(0.37, 0.81)}.frame(f.fitting(3, 1.5));
    EXPECT_DOUBLE_EQ(frame.scale, 2);
    for (double v : {frame.origin.x(), frame.origin.y()}) EXPECT_NEAR(v * 1.5, std::round(v * 1.5), 1e-9);
}

TEST(DioramaFraming, InsetsMoveTheFramedCentre) {
    Fixture f;
    const FrameContext c = f.at(QSizeF(1200, 780), QMarginsF(0, 0, 408, 0));
    const Frame frame = ZoomPan{}.frame(c);
    const QPointF focus(f.layout.cx + 0.04 * f.layout.rx, f.layout.cy + 0.24 * f.layout.ry);
    const QPointF at = frame.toScreen(focus);
    EXPECT_NEAR(at.x(), (1200 - 408) / 2.0, 0.5);
    EXPECT_NEAR(at.y(), 390, 0.5);
}

TEST(DioramaFraming, WheelRoundTripKeepsThePointUnderThePointer) {
    Fixture f;
    const FrameContext c = f.at(QSizeF(1200, 780));
    ZoomPan z;
    const QPointF pointer(560, 420);
    const QPointF art = z.frame(c).toArt(pointer);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(z._zoomBy(1, pointer, c));
        EXPECT_NEAR((z.frame(c).toScreen(art) - pointer).manhattanLength(), 0, 1.0);
    }
    EXPECT_FALSE(z._zoomBy(1, pointer, c)) << "level 3 is the last";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(z._zoomBy(-1, pointer, c));
    EXPECT_FALSE(z._zoomBy(-1, pointer, c));
    EXPECT_EQ(z.zoom, 0);
    EXPECT_NEAR(z.pan.x(), 0, 1.0);
    EXPECT_NEAR(z.pan.y(), 0, 1.0);
}

TEST(DioramaFraming, DoubleTapZoomsInThenBack) {
    Fixture f;
    const FrameContext c = f.at(QSizeF(1200, 780));
    for (auto [from, to] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}, {3, 0}}) {
        ZoomPan z{from};
        z.doubleTap(QPointF(600, 390), c);
        EXPECT_EQ(z.zoom, to) << from;
    }
}

TEST(DioramaFraming, PinchStepsAndGesture) {
    const std::vector<std::pair<double, int>> table{{1.0, 0}, {1.2, 0}, {1.3, 1}, {2.0, 2}, {4.0, 3}, {0.77, -1}, {0.5, -2}};
    for (auto [scale, steps] : table) EXPECT_EQ(pinchSteps(scale), steps) << scale;
    Fixture f;
    const FrameContext c = f.at(QSizeF(1200, 780));
    ZoomPan z{1};
    z.scaleStart();
    z.scaleUpdate(1.2, 2, QPointF(600, 390), {}, c);
    EXPECT_EQ(z.zoom, 1);
    z.scaleUpdate(1.3, 2, QPointF(600, 390), {}, c);
    EXPECT_EQ(z.zoom, 2);
    // One pointer only pans, one to one.
    const QPointF before = z.pan;
    z.scaleUpdate(4.0, 1, QPointF(600, 390), QPointF(12, -7), c);
    EXPECT_EQ(z.zoom, 2);
    EXPECT_EQ(z.pan, before + QPointF(12, -7));
}

TEST(DioramaFraming, PanStopsAtTheLimits) {
    Fixture f;
    // The art narrower than the view: the horizontal limit is 40; taller: (art height x t - view
    // height) / 2 + 60.
    const FrameContext wide = f.at(QSizeF(3000, 780));
    ZoomPan z;
    const double t = z.frame(wide).scale;
    ASSERT_LT(f.layout.width * t, 3000 - 40);
    EXPECT_EQ(z._clampPan(QPointF(5000, -5000), wide), QPointF(40, -((f.layout.height * t - 780) / 2 + 60)));
    // Zoomed in, the art is larger than the view: (art width x t - view width) / 2 + 60.
    z.zoom = 3;
    const double t3 = z.frame(wide).scale;
    const double lx = (f.layout.width * t3 - 3000) / 2 + 60;
    EXPECT_TRUE(z.panBy(QPointF(10000, 0), wide));
    EXPECT_DOUBLE_EQ(z.pan.x(), lx);
    EXPECT_FALSE(z.panBy(QPointF(50, 0), wide)) << "already at the limit";
}

TEST(DioramaFraming, NoAreaFramesNothing) {
    Fixture f;
    const FrameContext c = f.at(QSizeF(300, 200), QMarginsF(200, 0, 200, 0));
    ZoomPan z;
    EXPECT_TRUE(z.frame(c).empty());
    EXPECT_FALSE(z._zoomBy(1, QPointF(10, 10), c));
    EXPECT_FALSE(z.panBy(QPointF(10, 10), c));
    EXPECT_EQ(z.zoom, 0);
    EXPECT_EQ(z.pan, QPointF());
}

TEST(DioramaFraming, WheelStepsPer120Units) {
    WheelSteps w;
    EXPECT_EQ(w.add(QPoint(0, 120)), 1);
    EXPECT_EQ(w.add(QPoint(0, -240)), -2);
    // A touchpad's small deltas add up.
    EXPECT_EQ(w.add(QPoint(0, 40)), 0);
    EXPECT_EQ(w.add(QPoint(0, 40)), 0);
    EXPECT_EQ(w.add(QPoint(0, 40)), 1);
    // A purely horizontal scroll zooms out.
    EXPECT_EQ(w.add(QPoint(120, 0)), -1);
    EXPECT_EQ(w.add(QPoint(-120, 0)), -1);
}

}  // namespace
