// The kit's painted transitions on a fake animation clock: colours and opacities at the start,
// half way and the end, reduced motion, and a new target taken mid-way.
#include "support/fake_animation_clock.h"
#include "ui/kit/transition.h"

#include <QEasingCurve>
#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

double eased(double t) { return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t); }

struct ColourCase {
    const char* name;
    QColor from, to;
};

}  // namespace

TEST(Transition, ColoursAndOpacitiesAtStartHalfAndEnd) {
    const ColourCase colours[] = {
        {"opaque to opaque", QColor(0xFF, 0xFF, 0xFF), QColor(0x20, 0x40, 0x60)},
        {"transparent to opaque", QColor(0xE0, 0xD0, 0xC0, 0), QColor(0xE0, 0xD0, 0xC0, 0xFF)},
        {"opaque to half", QColor(0x10, 0x80, 0x10), QColor(0x90, 0x00, 0x30, 0x80)},
    };
    for (const ColourCase& c : colours) {
        SCOPED_TRACE(c.name);
        FakeAnimationClock clock;
        int frames = 0;
        Transition<QColor> colour(c.from, [&] { ++frames; });
        colour.animateTo(c.to, 200);
        EXPECT_EQ(colour.value(), c.from);
        EXPECT_EQ(colour.target(), c.to);  // what a refresh or a test reads at once
        clock.advance(100);
        const double t = eased(0.5);
        EXPECT_NEAR(colour.value().red(), c.from.red() + (c.to.red() - c.from.red()) * t, 1);
        EXPECT_NEAR(colour.value().alpha(), c.from.alpha() + (c.to.alpha() - c.from.alpha()) * t, 1);
        EXPECT_TRUE(colour.running());
        clock.advance(100);
        EXPECT_EQ(colour.value(), c.to);
        EXPECT_FALSE(colour.running());
        EXPECT_EQ(frames, 3);  // the start and two frames; none after the end
        EXPECT_TRUE(clock.running.empty());
    }

    const std::pair<double, double> opacities[] = {{0.0, 1.0}, {1.0, 0.0}, {0.4, 0.9}};
    for (const auto& [from, to] : opacities) {
        SCOPED_TRACE(from);
        FakeAnimationClock clock;
        Transition<double> opacity(from);
        opacity.animateTo(to, 180);
        EXPECT_DOUBLE_EQ(opacity.value(), from);
        clock.advance(90);
        EXPECT_NEAR(opacity.value(), from + (to - from) * eased(0.5), 1e-9);
        clock.advance(90);
        EXPECT_DOUBLE_EQ(opacity.value(), to);
    }
}

TEST(Transition, ReducedMotionGivesTheEndAtOnce) {
    FakeAnimationClock clock;
    TolvaMotion::setOverride(true);
    int frames = 0;
    Transition<QColor> colour(Qt::white, [&] { ++frames; });
    colour.animateTo(Qt::black, 200);
    EXPECT_EQ(colour.value(), QColor(Qt::black));
    EXPECT_FALSE(colour.running());
    EXPECT_EQ(frames, 1);
    Transition<double> opacity(0.0);
    opacity.animateTo(1.0, 180);
    EXPECT_DOUBLE_EQ(opacity.value(), 1.0);
    EXPECT_TRUE(clock.running.empty());
}

TEST(Transition, ANewTargetMidWayContinuesFromTheValueShown) {
    FakeAnimationClock clock;
    Transition<double> opacity(0.0);
    opacity.animateTo(1.0, 100);
    clock.advance(50);
    const double mid = opacity.value();
    ASSERT_GT(mid, 0.5);
    ASSERT_LT(mid, 1.0);

    // Back towards 0: it starts where it stands, not at 1 or 0, and takes the full time again.
    opacity.animateTo(0.0, 100);
    EXPECT_DOUBLE_EQ(opacity.value(), mid);
    clock.advance(50);
    EXPECT_NEAR(opacity.value(), mid * (1 - eased(0.5)), 1e-9);
    // The same target again neither restarts nor moves it.
    const double now = opacity.value();
    opacity.animateTo(0.0, 100);
    EXPECT_DOUBLE_EQ(opacity.value(), now);
    clock.advance(50);
    EXPECT_DOUBLE_EQ(opacity.value(), 0.0);

    // A colour retargeted mid-way, and a jump that ends it where it stands.
    Transition<QColor> colour(QColor(0, 0, 0));
    colour.animateTo(QColor(200, 0, 0), 120);
    clock.advance(60);
    const int red = colour.value().red();
    colour.animateTo(QColor(0, 0, 200), 120);
    EXPECT_EQ(colour.value().red(), red);
    EXPECT_EQ(colour.value().blue(), 0);
    colour.jumpTo(QColor(0, 200, 0));
    EXPECT_FALSE(colour.running());
    EXPECT_EQ(colour.value(), QColor(0, 200, 0));
}

TEST(Transition, ATransitionDestroyedWhileRunningLeavesTheClock) {
    FakeAnimationClock clock;
    {
        Transition<double> opacity(0.0);
        opacity.animateTo(1.0, 100);
        EXPECT_EQ(clock.running.size(), 1u);
    }
    EXPECT_TRUE(clock.running.empty());
    clock.advance(100);
}

TEST(Transition, APaintFollowsItsTargetAndAFirstLookIsNotAnimated) {
    FakeAnimationClock clock;
    int frames = 0;
    Transition<QColor> fill([&] { ++frames; });
    EXPECT_EQ(fill.follow(Qt::red, 200), QColor(Qt::red));  // first paint: no fade from nothing
    EXPECT_FALSE(fill.running());
    EXPECT_EQ(fill.follow(Qt::red, 200), QColor(Qt::red));
    EXPECT_EQ(fill.follow(Qt::blue, 200), QColor(Qt::red));  // a new look starts from the old
    EXPECT_TRUE(fill.running());
    EXPECT_EQ(frames, 0);  // a paint never asks for another paint itself
    clock.advance(100);
    EXPECT_EQ(frames, 1);
    clock.advance(100);
    EXPECT_EQ(fill.follow(Qt::blue, 200), QColor(Qt::blue));
}

TEST(Transition, ACurveOtherThanEaseOutIsFollowed) {
    // Widgets that apply their own curves (the check, a toast's slide) run linear; a cross-fade
    // runs in and out.
    const std::pair<QEasingCurve::Type, double> curves[] = {
        {QEasingCurve::Linear, 0.5}, {QEasingCurve::InOutCubic, 0.5}, {QEasingCurve::OutCubic, eased(0.5)}};
    for (const auto& [curve, half] : curves) {
        SCOPED_TRACE(int(curve));
        FakeAnimationClock clock;
        Transition<double> t(0.0);
        t.setCurve(curve);
        t.animateTo(1.0, 240);
        clock.advance(60);
        EXPECT_NEAR(t.value(), QEasingCurve(curve).valueForProgress(0.25), 1e-9);
        clock.advance(60);
        EXPECT_NEAR(t.value(), half, 1e-9);
        clock.advance(120);
        EXPECT_DOUBLE_EQ(t.value(), 1.0);
    }
}
