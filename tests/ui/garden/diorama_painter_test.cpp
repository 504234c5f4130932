// One frame of the live island, recorded call by call on a hand-made island.
#include "garden/diorama_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace verdanel;
using namespace verdanel::diorama;
using namespace verdanel::test;
using island::DioramaLight;

namespace {

// Layer steps of the frame painter.
enum Step { kSparkles = 4, kFish = 5, kSmoke = 8, kBees = 9, kButterflies = 10, kFireflies = 11, kBeam = 13, kHover = 18, kSelection = 19 };

// A tree "a" with a sway patch, a house with its chimney, hives, a lighthouse lamp, three ground
// spots, a deep spot and a ring of shore points.
HandScene lively() {
    // Silhouettes are keyed by what they belong to: a plant by its bare id, as in "a", and a
    // building with the "obra:" prefix. The hover and selection tests rely on both forms.
    return handScene({handPlant("a")}, {QPoint(30, 40)}, [](island::DioramaArt& art, auto&) {
        art.silhouettes.push_back({"a", box(25, 20, 10, 20)});
        art.silhouettes.push_back({"obra:casa", box(50, 20, 10, 10)});
        art.chimney = QPoint(55, 18);
        art.hives = QPoint(70, 50);
        art.lamp = QPoint(90, 20);
        art.groundSpots = {QPoint(20, 60), QPoint(40, 60), QPoint(60, 60)};
        art.deepSpots = {QPoint(80, 70)};
        // The 40 points run from x = 5 to x = 83 along y = 75, and their third value climbs from 0
        // to 39 * 0.157 = 6.123, just short of a full turn.
        for (int i = 0; i < 40; ++i) art.shore.push_back({5 + i * 2, 75, i * 0.157});
        island::SwayPatch patch{25, 20, 10, 10, {{0, 5}}, {{1, 5}}, 0};
        art.sway.push_back(patch);
    });
}

// The spec is taken by value, so the scene and frame filled in here stay out of the caller's copy.
// An empty frame is replaced by scale 2 at (10, 10), so a test that wants an empty frame has to
// call DioramaPainter itself.
std::vector<int> framePainted(Scene& s, PainterSpec spec, double t, RecordingSink* out = nullptr) {
    spec.scene = &s;
    if (spec.frame.empty()) spec.frame = Frame{2, QPointF(10, 10)};
    RecordingSink sink;
    DioramaPainter(spec).paint(sink, QSizeF(400, 300), t);
    // The steps alone are enough for asking whether a layer drew. Tests that look at kinds,
    // rectangles or colours ask for the whole recording through out.
    if (out) *out = sink;
    return sink.steps();
}

bool has(const std::vector<int>& steps, int step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

TEST(DioramaPainter, WithoutMotionOnlyTheHeldLayersDraw) {
    HandScene s = lively();
    RecordingSink sink;
    const auto steps = framePainted(*s, {.season = Season::summer, .animate = false}, 3.0, &sink);
    EXPECT_FALSE(has(steps, kSparkles));
    EXPECT_FALSE(has(steps, kFish));
    EXPECT_TRUE(has(steps, kSmoke));
    EXPECT_TRUE(has(steps, kBees));
    EXPECT_TRUE(has(steps, kButterflies));
    // Sea colour, one sea-field frame, island image and no swaying crowns.
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[0].kind, RecordingSink::Call::fill);
    EXPECT_EQ(sink.calls[1].kind, RecordingSink::Call::image);
    EXPECT_EQ(sink.calls[2].kind, RecordingSink::Call::image);
    // The 100 by 80 art at scale 2 gives 200 by 160, placed at the default frame's origin (10,
    // 10).
    EXPECT_EQ(sink.calls[2].rect, QRectF(10, 10, 200, 160));
    // The index checks above cover the first three calls only. Counting over all of step 0 also
    // catches a crown image drawn later in that step.
    EXPECT_EQ(std::count_if(sink.calls.begin(), sink.calls.end(),
                            [](const auto& c) { return c.step == 0 && c.kind == RecordingSink::Call::image; }),
              2);
}

TEST(DioramaPainter, LayersByLightAndSeason) {
    HandScene s = lively();
    // Neither list has to be complete: a layer named in neither on nor off is simply not checked
    // for that row.
    struct Case {
        DioramaLight light;
        Season season;
        std::vector<int> on, off;
    };
    const std::vector<Case> cases{
        {DioramaLight::dia, Season::summer, {kBees, kButterflies, kSmoke}, {kFireflies, kBeam}},
        {DioramaLight::noche, Season::summer, {kFireflies, kBeam, kSmoke}, {kBees, kButterflies, kFish}},
        {DioramaLight::dia, Season::winter, {kSmoke}, {kBees, kButterflies}},
        {DioramaLight::tarde, Season::autumn, {kBees}, {kButterflies}},
    };
    for (const Case& c : cases) {
        const auto steps = framePainted(*s, {.light = c.light, .season = c.season, .animate = true}, 0.5);
        for (int step : c.on) EXPECT_TRUE(has(steps, step)) << step << " at light " << int(c.light);
        for (int step : c.off) EXPECT_FALSE(has(steps, step)) << step << " at light " << int(c.light);
    }
    // Three ground spots: three butterflies of two wing pixels, and an ink body on some.
    RecordingSink sink;
    framePainted(*s, {.season = Season::spring, .animate = true}, 0.0, &sink);
    // Three butterflies without a body make 3 * 2 = 6 calls, and with a body on each 3 * 3 = 9, so
    // the range holds whichever of them get one.
    EXPECT_GE(sink.count(kButterflies), 6);
    EXPECT_LE(sink.count(kButterflies), 9);
}

TEST(DioramaPainter, JumpingFishColourAndRing) {
    HandScene s = lively();
    RecordingSink summer, winter, ring;
    // With a cycle of 5.5, t = 0.5 is u = 0.09, before the landing that starts at 0.22, so these
    // two frames catch the fish itself and not its ring.
    framePainted(*s, {.season = Season::summer, .animate = true}, 0.5, &summer);
    framePainted(*s, {.season = Season::winter, .animate = true}, 0.5, &winter);
    // The expected colours are looked up in the scene's own art, so a change of palette values
    // does not break the test. They are taken for dia because the specs leave the light at its
    // default.
    const uint32_t fo = s->art().color("fo", DioramaLight::dia), st4 = s->art().color("st4", DioramaLight::dia);
    // Colours come out in the order of the calls, so front() is the first thing the fish step
    // draws.
    auto colours = [](const RecordingSink& k) {
        std::vector<uint32_t> out;
        for (const auto& c : k.calls)
            if (c.step == kFish) out.push_back(c.argb);
        return out;
    };
    // Calling front() on an empty vector is undefined, so the test has to stop here if no fish was
    // drawn.
    ASSERT_FALSE(colours(summer).empty());
    EXPECT_EQ(colours(summer).front(), fo);
    EXPECT_EQ(colours(winter).front(), st4);
    // Landing (u between 0.22 and 0.5): a ring of pixels around ten pixels to the right.
    framePainted(*s, {.season = Season::summer, .animate = true}, 5.5 * 0.3, &ring);
    // The deep spot is at (80, 70), and ten pixels to the right is x = 90. These rectangles are in
    // art pixels, although the frame has scale 2 and an origin of (10, 10).
    for (const auto& c : ring.calls)
        if (c.step == kFish) EXPECT_NEAR(c.rect.x(), 90, 4);
    // The loop above would pass with no fish calls at all, so this count is what proves that a
    // ring was drawn.
    EXPECT_GT(ring.count(kFish), 4);
    // Nothing after half the cycle.
    RecordingSink rest;
    framePainted(*s, {.season = Season::summer, .animate = true}, 5.5 * 0.6, &rest);
    EXPECT_EQ(rest.count(kFish), 0);
}

TEST(DioramaPainter, SwayThresholdsAreAsymmetric) {
    // Both limits are exclusive: exactly 0.62 and exactly -0.78 still give 0, and 0.0001 beyond
    // them gives 1 and -1.
    const std::vector<std::pair<double, int>> table{{0.62, 0}, {0.6201, 1}, {-0.78, 0}, {-0.7801, -1}, {0, 0}};
    for (auto [s, d] : table) EXPECT_EQ(DioramaPainter::swayDirection(s), d) << s;
}

TEST(DioramaPainter, OutlinesOfHoverAndSelection) {
    HandScene s = lively();
    // Each call paints into a new sink, so the counts of one case never add to the next. The pair
    // is hover first, selection second.
    auto outlines = [&](std::optional<QString> hover, std::optional<QString> selected) {
        RecordingSink sink;
        framePainted(*s, {.selectedId = selected, .hoverKey = hover, .season = Season::winter}, 0, &sink);
        return std::make_pair(sink.count(kHover), sink.count(kSelection));
    };
    EXPECT_EQ(outlines("obra:casa", std::nullopt), std::make_pair(1, 0));
    EXPECT_EQ(outlines("obra:casa", QString("a")), std::make_pair(1, 1));
    // A tree that is both hovered and selected gets the selection outline alone, not two rings on
    // top of each other.
    EXPECT_EQ(outlines("a", QString("a")), std::make_pair(0, 1)) << "hovering the selected tree";
    EXPECT_EQ(outlines("animal:0", std::nullopt), std::make_pair(0, 0)) << "animals have no silhouette";
    EXPECT_EQ(outlines(std::nullopt, QString("nowhere")), std::make_pair(0, 0)) << "not a placed plant";
    // The outline ring sits one pixel out from the silhouette's box.
    RecordingSink sink;
    framePainted(*s, {.hoverKey = "obra:casa", .season = Season::winter}, 0, &sink);
    for (const auto& c : sink.calls)
        if (c.step == kHover) EXPECT_EQ(c.rect, QRectF(49, 19, 12, 12));
    // The ring image is one pixel larger than the mask on each side, so the mask's first pixel
    // sits at (1, 1). Pixel (1, 0) is directly above it and takes the colour, while (0, 0) touches
    // it only diagonally.
    const QImage* ring = s->outline("obra:casa", 0xFFFF0000u);
    ASSERT_TRUE(ring);
    EXPECT_EQ(qAlpha(ring->pixel(0, 0)), 0) << "corners are not four-neighbours";
    EXPECT_EQ(ring->pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(ring->pixel(1, 1)), 0) << "inside the mask";
    // An unknown key yields a null pointer, so the result has to be tested before it is used.
    EXPECT_EQ(s->outline("obra:nada", 0xFFFF0000u), nullptr);
}

TEST(DioramaPainter, NoAreaPaintsOnlyTheSea) {
    HandScene s = lively();
    RecordingSink sink;
    // The painter is called directly because framePainted would replace the empty frame. The hover
    // key and motion are set to show that even they add no call.
    PainterSpec spec{.scene = &*s, .frame = Frame{}, .hoverKey = "a", .animate = true};
    DioramaPainter(spec).paint(sink, QSizeF(400, 300), 1.0);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].kind, RecordingSink::Call::fill);
    EXPECT_EQ(sink.calls[0].argb, s->art().seaColor(DioramaLight::dia));
}

TEST(DioramaPainter, RepaintsOnlyWhenItsInputsDiffer) {
    // Both scenes have the same content, so the first edit shows that a different scene object is
    // enough to ask for a repaint.
    HandScene s = lively(), other = lively();
    const PainterSpec base{.scene = &*s, .frame = Frame{2, QPointF(1, 1)}, .season = Season::summer};
    const DioramaPainter old(base);
    EXPECT_FALSE(DioramaPainter(base).shouldRepaint(old));
    const std::vector<std::function<void(PainterSpec&)>> edits{
        [&](PainterSpec& p) { p.scene = &*other; },
        [](PainterSpec& p) { p.light = DioramaLight::noche; },
        [](PainterSpec& p) { p.frame.scale = 3; },
        [](PainterSpec& p) { p.frame.origin = QPointF(2, 1); },
        [](PainterSpec& p) { p.selectedId = "a"; },
        [](PainterSpec& p) { p.hoverKey = "a"; },
        [](PainterSpec& p) { p.season = Season::winter; },
        [](PainterSpec& p) { p.animate = true; },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        // Each edit starts from a fresh copy of base, so every failure points to one single field.
        PainterSpec spec = base;
        edits[i](spec);
        EXPECT_TRUE(DioramaPainter(spec).shouldRepaint(old)) << i;
    }
}

TEST(DioramaPainter, PixelPrimitives) {
    HandScene s = handScene({}, {}, [](island::DioramaArt& art, auto&) {
        art.silhouettes.push_back({"obra:velero", box(10, 10, 2, 2)});
        // Indices are stored row by row in art 100 pixels wide, so 20 * 100 + 20 is the pixel at
        // (20, 20).
        art.indices[size_t(20) * 100 + 20] = uint8_t(art.palette.index("g3"));
    });
    DioramaPainter p({.scene = &*s, .frame = Frame{1, {}}});
    RecordingSink sink;
    // Coordinates are floored, not truncated: -0.5 becomes -1 and 3.9 becomes 3. The last two
    // arguments are the width and height.
    p._px(sink, -0.5, 3.9, 0xFF000001u, 2, 3);
    p._wet(sink, 10.5, 10.5, 0xFF000002u);  // on the boat: dropped
    p._wet(sink, 30.2, 30.7, 0xFF000003u);
    // The run starts at floor(19.5) = 19 and covers 19, 20 and 21. Land at 20 splits it into two
    // single-pixel calls, which with one from _px and one from _wet make four.
    p._water(sink, 0xFF000004u, 19.5, 20, 3);  // the middle pixel is land
    ASSERT_EQ(sink.calls.size(), 4u);
    EXPECT_EQ(sink.calls[0].rect, QRectF(-1, 3, 2, 3));
    EXPECT_EQ(sink.calls[1].rect, QRectF(30, 30, 1, 1));
    EXPECT_EQ(sink.calls[2].rect, QRectF(19, 20, 1, 1));
    EXPECT_EQ(sink.calls[3].rect, QRectF(21, 20, 1, 1));
}

}  // namespace
