/*
 * Pins the behaviour of the island's raster building blocks: palette and colour grading,
 * dithering, painter, noise, random generator and rounding rules. The painter tests build a small
 * canvas, put pixels directly or through sprites and the queue, then read `art.indices`, depth,
 * sprite ids and owners back at y * width + x. Colours are mostly compared as palette indices, so
 * a key has to be resolved with `k` or `index` on the same painter that drew it. Painters are made
 * afresh inside the tests because added keys, depth and ownership stay in them.
 */
#include "garden/island/conventions.h"
#include "garden/island/dither.h"
#include "garden/island/island_random.h"
#include "garden/island/noise.h"
#include "garden/island/painter.h"
#include "garden/island/palette.h"

#include <gtest/gtest.h>

#include <set>

using namespace verdanel;
using namespace verdanel::island;

namespace {

// The final `false` selects the opaque island canvas, where index 0 shows as sea; portraits pass
// `true` and leave index 0 transparent.
Painter islandPainter(int w = 240, int h = 240) { return {w, h, Season::spring, kIslandSeed, false}; }

}  // namespace

// "sea1" is placed first, ahead of "sea0", because index 0 doubles as the value of an unpainted
// cell and as the answer for an absent key. The season changes the colours behind the keys, as the
// two sea values show.
TEST(IslandPalette, SeasonsAndFilling) {
    const Palette winter(Season::winter);
    EXPECT_EQ(winter.keys()[0], "sea1");
    EXPECT_EQ(winter.colors()[0], 0x1D5680u);
    EXPECT_EQ(winter.keys()[1], "sea0");
    EXPECT_EQ(winter.colors()[1], 0x18476Eu);
    EXPECT_EQ(winter.colors()[static_cast<size_t>(winter.index("g5"))], 0xFFFFFFu);

    Palette spring(Season::spring);
    EXPECT_EQ(spring.colors()[0], 0x226695u);
    EXPECT_EQ(spring.colors()[1], 0x1C5583u);
    // With 111 base keys the last one, "bot2", sits at 110 and the first added key gets 111.
    ASSERT_EQ(spring.size(), 111);
    EXPECT_EQ(spring.index("sea2"), 2);
    EXPECT_EQ(spring.index("bot2"), 110);
    for (int i = 0; i < 111; ++i) {  // every base key in base order after "sea1"
        EXPECT_EQ(spring.colors()[static_cast<size_t>(i)], uint32_t(baseColor(spring.keys()[i])));
    }

    // Re-adding keeps the index and the first colour.
    EXPECT_EQ(spring.add("g3", 0x123456), spring.index("g3"));
    EXPECT_EQ(spring.colors()[static_cast<size_t>(spring.index("g3"))], 0x6CB94Eu);

    // 111 + 145 = 256 fills the palette, which is as far as an index stored in a `uint8_t` can
    // reach.
    for (int i = 0; i < 145; ++i) EXPECT_EQ(spring.add(QStringLiteral("extra%1").arg(i), 0x010203), 111 + i);
    EXPECT_EQ(spring.size(), 256);
    // A full palette still finds keys it already holds; a new key is not stored and gets the index
    // of "q2" instead, so the caller can still draw with the result.
    EXPECT_EQ(spring.add("extra0", 0xABCDEF), 111);
    EXPECT_EQ(spring.add("one-too-many", 0xABCDEF), spring.index("q2"));
    EXPECT_EQ(spring.size(), 256);
    // `index` does not add anything: an absent key gives 0, which is indistinguishable from
    // "sea1".
    EXPECT_EQ(spring.index("absent"), 0);
    EXPECT_TRUE(spring.isSeaKey(spring.index("sh2")));
    EXPECT_FALSE(spring.isSeaKey(spring.index("foam")));
    // Indices outside the palette are answered with false, so -1 can be passed in without a check.
    EXPECT_FALSE(spring.isSeaKey(-1));
    EXPECT_FALSE(spring.isSeaKey(256));

    // A painter's `k` of a key without a base colour adds it in magenta, for good.
    Painter p = islandPainter(4, 4);
    // Unlike `index`, `k` adds a missing key. The magenta is then kept by the first-colour rule,
    // even when the real colour is added later.
    const int m = p.k("no-such-key");
    EXPECT_EQ(m, 111);
    EXPECT_EQ(p.palette().colors()[111], 0xFF00FFu);
    EXPECT_EQ(p.palette().add("no-such-key", 0x00FF00), 111);
    EXPECT_EQ(p.palette().colors()[111], 0xFF00FFu);
}

// `darker` maps a palette index to the index one shade down. Shading and ground shadows depend on
// it, and -1 marks a colour that shading leaves alone.
TEST(IslandPalette, DarkerChainsAndDither) {
    Painter island = islandPainter(4, 4);
    Painter portrait(4, 4, Season::spring, kTreePortraitSeed, true);
    const Palette& pal = island.palette();
    // 0 is a valid target here, as "sea1" lives at index 0, so code reading this table has to test
    // for -1 and not for zero.
    EXPECT_EQ(island.darker[size_t(pal.index("sea2"))], 0);
    EXPECT_EQ(island.darker[0], pal.index("sea0"));
    // In a portrait index 0 is an empty pixel, so it has no darker step; otherwise a shadow would
    // paint sea colour on transparent ground.
    EXPECT_EQ(portrait.darker[0], -1);
    EXPECT_EQ(island.darker[size_t(pal.index("g3"))], pal.index("g2"));
    EXPECT_EQ(island.darker[size_t(pal.index("sa1"))], pal.index("sa0"));
    const std::set<QString> shaded = {"g1", "g2", "g3", "g4", "g5", "sa1", "sa2", "sa3", "sea1",
                                      "sea2", "sea3", "sea4", "sea5", "sea6"};
    // The loop runs past `pal.size()` on purpose: unused slots must hold -1 too, since keys added
    // later land there.
    for (int i = 0; i < 256; ++i) {
        const bool chained = i < pal.size() && shaded.count(pal.keys()[i]) > 0;
        if (!chained) {
            EXPECT_EQ(island.darker[size_t(i)], -1) << (i < pal.size() ? pal.keys()[i].toStdString() : "");
        }
    }

    // The threshold is the matrix value plus a half, divided by 16: 0 gives 0.03125, 8 gives
    // 0.53125, 5 gives 0.34375. Coordinates wrap every 4, also below zero, so (-1, -1) reads the
    // same cell as (3, 3).
    EXPECT_DOUBLE_EQ(Painter::_bayer(0, 0), 0.03125);
    EXPECT_DOUBLE_EQ(Painter::_bayer(1, 0), 0.53125);
    EXPECT_DOUBLE_EQ(Painter::_bayer(-1, -1), 0.34375);
    EXPECT_DOUBLE_EQ(Painter::_bayer(3, 3), 0.34375);
}

TEST(IslandPalette, Grading) {
    const DioramaLight lights[] = {DioramaLight::amanecer, DioramaLight::manana, DioramaLight::dia,
                                   DioramaLight::tarde, DioramaLight::atardecer, DioramaLight::noche};
    // A light source keeps its colour at all six times of day, whereas "window" below is swapped
    // for a fixed colour at dawn, dusk and night.
    for (DioramaLight l : lights) EXPECT_EQ(Palette::grade("glow1", 0xFFE08A, l), 0xFFE08Au);
    for (const auto& c : baseColors()) EXPECT_EQ(Palette::grade(c.key, c.rgb, DioramaLight::dia), c.rgb);
    EXPECT_EQ(Palette::grade("window", 0x6F8FA8, DioramaLight::amanecer), 0xF2C882u);
    EXPECT_EQ(Palette::grade("window", 0x6F8FA8, DioramaLight::atardecer), 0xFFE096u);
    EXPECT_EQ(Palette::grade("window", 0x6F8FA8, DioramaLight::noche), 0xFFD27Au);
    // The same white ends up brighter for "spark" than for "s0" at night, so grading depends on
    // the key and not just on the colour.
    EXPECT_EQ(Palette::grade("spark", 0xFFFFFF, DioramaLight::noche), (160u << 16) | (186u << 8) | 229u);
    EXPECT_EQ(Palette::grade("s0", 0xFFFFFF, DioramaLight::noche), (87u << 16) | (115u << 8) | 170u);
    // Black is lifted to a dark blue, which means that night mixes in a tint; multiplying alone
    // would leave it at zero.
    EXPECT_EQ(Palette::grade("ink", 0x000000, DioramaLight::noche), (10u << 16) | (18u << 8) | 42u);

    const Palette pal(Season::autumn);
    const auto& night = pal.graded(DioramaLight::noche);
    // Comparing addresses shows that the second call returns the stored vector and does not build
    // an equal one.
    EXPECT_EQ(&night, &pal.graded(DioramaLight::noche));  // made once
    EXPECT_EQ(night.size(), size_t(pal.size()));
    // `graded` fills the top byte with opaque alpha, while the values from `grade` above carry
    // plain RGB.
    for (uint32_t c : night) EXPECT_EQ(c >> 24, 0xFFu);
}

TEST(IslandArt, PixelsAndGlows) {
    Painter island = islandPainter(40, 40);
    DioramaArt& art = island.art;
    for (DioramaLight l : {DioramaLight::dia, DioramaLight::noche}) {
        EXPECT_EQ(art.color("not-a-key", l), art.seaColor(l));
        for (uint32_t px : art.pixels(l)) EXPECT_EQ(px >> 24, 0xFFu);  // the island is never transparent
    }
    art.glows.push_back({20, 20, 12});
    // A second canvas without the glow gives the night baseline to compare against.
    const auto plain = Painter(40, 40, Season::spring, kIslandSeed, false).art.pixels(DioramaLight::noche);
    // In these three lights the glow has no effect, so the picture equals that of an untouched
    // canvas.
    for (DioramaLight l : {DioramaLight::dia, DioramaLight::manana, DioramaLight::tarde}) {
        EXPECT_EQ(art.pixels(l), Painter(40, 40, Season::spring, 7, false).art.pixels(l));
    }
    const auto night = art.pixels(DioramaLight::noche);
    // Row 30 is 10 rows below the centre, inside a radius of 12, yet it stays unlit: the glow is
    // flatter than a circle.
    for (int x = 0; x < 40; ++x) EXPECT_EQ(night[size_t(30 * 40 + x)], plain[size_t(30 * 40 + x)]) << x;
    EXPECT_NE(night[20 * 40 + 20], plain[20 * 40 + 20]);
    int lit = 0;
    for (size_t i = 0; i < night.size(); ++i) lit += night[i] != plain[i];
    EXPECT_GT(lit, 100);

    Painter portrait(10, 10, Season::spring, kTreePortraitSeed, true);
    portrait.art.glows.push_back({5, 5, 4});
    for (uint32_t px : portrait.art.pixels(DioramaLight::dia)) EXPECT_EQ(px, 0u);
    const auto glowing = portrait.art.pixels(DioramaLight::noche);
    // The glow has to raise alpha as well as colour, or it would be invisible over the transparent
    // parts of a portrait.
    EXPECT_EQ(glowing[5 * 10 + 5] >> 24, 0xFFu);  // a lit transparent pixel becomes opaque
}

// One table for the depth rules: a pixel of "g3" drawn by a sprite at depth 120 (or a grass pixel
// of the background), then another sprite's operation at a depth.
TEST(IslandPainter, DepthRules) {
    enum Op { Put, Shade, GroundShadow };
    struct Case { Op op; int depth; bool owned; bool changes; };
    // A put wins at equal or greater depth, so a sprite can draw over its own pixels. Both kinds
    // of shading need a strictly greater depth, so a sprite cannot darken itself. Background
    // pixels count as deeper than any of these, which is why even -500 changes them.
    const Case cases[] = {
        {Put, 119, true, false},          {Put, 120, true, true},
        {Put, 121, true, true},           {Shade, 120, true, false},
        {Shade, 121, true, true},         {GroundShadow, 120, true, false},
        {GroundShadow, 121, true, true},  {Shade, -500, false, true},
        {Put, -500, false, true},
    };
    for (const Case& c : cases) {
        Painter p = islandPainter(20, 20);
        const int g3 = p.k("g3"), g2 = p.k("g2"), r1 = p.k("r1");
        if (c.owned) {
            // `sprite` only wraps the drawing; the trailing call runs it with the sprite's depth
            // and id in force.
            p.sprite(120, [&] { p.put(5, 5, g3); })();
        } else {
            p.put(5, 5, g3);
        }
        p.sprite(c.depth, [&] {
            if (c.op == Put) p.put(5, 5, r1);
            if (c.op == Shade) p.shade(5, 5);
            if (c.op == GroundShadow) p.groundShadow(5, 5, 1);
        })();
        // The expected index is the old g3 when blocked, r1 after a put, and g2, one step below
        // g3, after either kind of shading.
        const int expected = !c.changes ? g3 : (c.op == Put ? r1 : g2);
        EXPECT_EQ(p.art.indices[5 * 20 + 5], expected) << c.op << " at " << c.depth;
        // Shading never moves depth or ownership; a put does.
        const int16_t depth = p.art.depth()[5 * 20 + 5];
        // -32768, the lowest `int16_t`, stands for background, so any other sprite depth is
        // nearer.
        const int16_t drawnAt = c.owned ? 120 : -32768;
        EXPECT_EQ(depth, c.op == Put && c.changes ? c.depth : drawnAt) << c.op << " at " << c.depth;
        // Running a sprite must put the background state back, or later direct drawing would count
        // as part of that sprite.
        EXPECT_EQ(p.spriteId, 0);
        EXPECT_EQ(p.spriteDepth, -32768);
    }

    // Wood has no darker step; grass falls one step; index 0 and outside pixels are ignored.
    Painter p = islandPainter(20, 20);
    p.put(3, 3, p.k("w1"));
    p.put(4, 3, p.k("g3"));
    p.put(3, 4, p.k("w1"));
    // Index 0 means "draw nothing", so it cannot erase the wood put there a line earlier.
    p.put(3, 4, 0);
    p.put(-1, 0, p.k("r1"));
    p.put(20, 0, p.k("r1"));
    p.groundShadow(3, 3, 3);
    EXPECT_EQ(p.art.indices[3 * 20 + 3], p.k("w1"));
    EXPECT_EQ(p.art.indices[3 * 20 + 4], p.k("g2"));
    EXPECT_EQ(p.art.indices[4 * 20 + 3], p.k("w1"));
    EXPECT_FALSE(p.art.hasDepth());  // background drawing makes no side buffers
    EXPECT_FALSE(p.hasZid());
}

TEST(IslandPainter, GroundShadowShape) {
    Painter p = islandPainter();
    const int g3 = p.k("g3"), g2 = p.k("g2");
    for (int y = 195; y < 208; ++y)
        for (int x = 95; x < 110; ++x) p.put(x, y, g3);
    p.groundShadow(102, 201, 2);
    // With radius 2 the middle row is dark for one pixel either side, while one row up or down is
    // already rim. The shadow is thus about half as tall as it is wide.
    std::set<std::pair<int, int>> expected = {{101, 201}, {102, 201}, {103, 201}};
    for (auto [x, y] : {std::pair{100, 201}, {104, 201}, {102, 200}, {102, 202}}) {
        // Rim pixels are dithered, not blended: they darken where the matrix value is 8 or more,
        // which depends on their absolute position.
        if (bayerValue(x, y) >= 8) expected.insert({x, y});
    }
    EXPECT_GT(expected.size(), 3u);  // some rim pixels do belong to it here
    for (int y = 195; y < 208; ++y) {
        for (int x = 95; x < 110; ++x) {
            const bool dark = expected.count({x, y}) > 0;
            EXPECT_EQ(p.art.indices[size_t(y * 240 + x)], dark ? g2 : g3) << x << "," << y;
        }
    }
}

TEST(IslandPainter, QueueOrdersByDepth) {
    // Both enqueue orders must give the same picture, ids included.
    for (bool nearFirst : {true, false}) {
        Painter p = islandPainter(30, 30);
        const int r1 = p.k("r1"), w1 = p.k("w1");
        auto block = [&p](int x0, int index) {
            // `x0` and `index` are captured by value because the lambda runs in `drainQueue`,
            // after `block` has returned.
            return [&p, x0, index] {
                for (int y = 10; y < 14; ++y)
                    for (int x = x0; x < x0 + 4; ++x) p.put(x, y, index);
            };
        };
        if (nearFirst) {
            p.enqueue(60, block(10, r1));
            p.enqueue(40, block(12, w1));
        } else {
            p.enqueue(40, block(12, w1));
            p.enqueue(60, block(10, r1));
        }
        p.drainQueue();
        // The blocks span columns 10 to 13 and 12 to 15, so column 13 is shared and column 15
        // belongs to the farther block alone.
        EXPECT_EQ(p.art.indices[11 * 30 + 13], r1);  // overlap: the nearer covers
        EXPECT_EQ(p.art.indices[11 * 30 + 15], w1);
        EXPECT_EQ(p.art.depth()[11 * 30 + 13], 60);
        EXPECT_EQ(p.art.depth()[11 * 30 + 15], 40);
        EXPECT_EQ(p.zid()[11 * 30 + 15], 1);  // ids follow the drawing order
        EXPECT_EQ(p.zid()[11 * 30 + 13], 2);
        EXPECT_EQ(p.spriteCount, 2);
    }
    Painter p = islandPainter(4, 4);
    // A drawing that enqueues another while the queue is being drained is rejected with an
    // exception, so all sprites have to be queued beforehand.
    p.enqueue(1, [&p] { p.enqueue(2, [] {}); });
    EXPECT_THROW(p.drainQueue(), std::logic_error);
}

TEST(IslandPainter, ClaimAndCapture) {
    Painter p = islandPainter(20, 20);
    const int g3 = p.k("g3"), g2 = p.k("g2"), o3 = p.k("o3");
    // The box covers columns 4 to 6 and rows 5 to 6, the six cells that `grab` copies.
    Crown crown{.x = 4, .y = 5, .w = 3, .h = 2};
    for (int y = 5; y < 7; ++y)
        for (int x = 4; x < 7; ++x) p.put(x, y, g3);

    // First tree claims (4,5) and (6,6).
    auto before = p.grab(crown);
    p.put(4, 5, o3);
    p.put(6, 6, o3);
    p.put(6, 6, g3);  // drawn back: unchanged, claims nothing
    p.put(5, 5, o3);
    // Ownership comes from comparing the two snapshots, not from recording writes, so a pixel
    // drawn and then restored looks untouched.
    p._claim("arbol-1", crown, before, p.grab(crown));
    EXPECT_EQ(p.ownerAt(5 * 20 + 4), "arbol-1");
    EXPECT_EQ(p.ownerKeyAt(5 * 20 + 4), o3);
    EXPECT_EQ(p.ownerAt(6 * 20 + 6), "");

    // Second tree: its shadow turns claimed grass darker (owner cleared), its crown claims.
    p.put(4, 6, g3);
    before = p.grab(crown);
    p.shade(5, 5);  // foliage has no darker step: unchanged, owner kept
    p.put(4, 5, g3);
    p._claim("arbol-2", crown, before, p.grab(crown));
    // A fresh snapshot is needed after the previous claim; with the old one, the changes already
    // handled would be counted again.
    before = p.grab(crown);
    p.shade(4, 5);  // g3 -> g2
    p.put(5, 6, o3);  // g3 -> crown colour
    p._claim("arbol-2", crown, before, p.grab(crown));
    EXPECT_EQ(p.art.indices[5 * 20 + 4], g2);
    // A change from a colour to its own darker step is read as shadow, not foliage, so the pixel
    // ends up with no owner.
    EXPECT_EQ(p.ownerAt(5 * 20 + 4), "");
    EXPECT_EQ(p.ownerAt(5 * 20 + 5), "arbol-1");
    EXPECT_EQ(p.ownerAt(6 * 20 + 5), "arbol-2");
    EXPECT_EQ(p.ownerKeyAt(6 * 20 + 5), o3);

    // The capture keeps each cell's index from before its first write.
    p.capture.emplace();
    p.put(0, 0, o3);
    p.put(0, 0, g2);
    p.put(4, 5, o3);
    ASSERT_EQ(p.capture->size(), 2);
    EXPECT_EQ(p.capture->entries()[0], (std::pair<int, uint8_t>{0, 0}));
    EXPECT_EQ(p.capture->entries()[1], (std::pair<int, uint8_t>{5 * 20 + 4, uint8_t(g2)}));
    p.capture.reset();
}

TEST(IslandPainter, BottleSprite) {
    Painter p = islandPainter(20, 20);
    // `_bottle` returns a drawing for the queue. Its anchor (10, 10) lies inside the picture,
    // which reaches both above and below it.
    p.enqueue(10, p._bottle(10, 10));
    p.drainQueue();
    const auto at = [&p](int x, int y) { return p.palette().keys()[p.art.indices[size_t(y * 20 + x)]]; };
    EXPECT_EQ(at(11, 8), "w3");
    EXPECT_EQ(at(10, 9), "bot1");
    EXPECT_EQ(at(11, 9), "bot2");
    EXPECT_EQ(at(6, 10), "bot0");
    EXPECT_EQ(at(7, 10), "bot1");
    EXPECT_EQ(at(8, 10), "h3");
    EXPECT_EQ(at(6, 12), "sea6");
    EXPECT_EQ(at(5, 12), "sea1");  // "." draws nothing
    EXPECT_EQ(p.art.depth()[size_t(12 * 20 + 6)], 10);
}

// Both functions must agree to the last bit, hence `EXPECT_EQ` on doubles. The points jump between
// cells, sit on lattice lines, go negative and, with (13, 26) and (12.9, 25.1), stay in one cell
// in succession.
TEST(IslandNoise, CellNoiseMatchesValueNoise) {
    CellNoise cell(12.5, 41);
    const double points[][2] = {{0, 0}, {3.5, 7.25}, {-1, -1}, {-12.5, -25}, {-37.2, 4.9},
                                {1000.3, -999.9}, {13.0, 26.0}, {12.9, 25.1}, {-0.001, 0.001}};
    for (const auto& pt : points) {
        const double v = _vnoise(pt[0], pt[1], 41, 12.5);
        EXPECT_EQ(cell.at(pt[0], pt[1]), v) << pt[0] << "," << pt[1];
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    // On a lattice point the value is that corner's hash.
    EXPECT_EQ(_vnoise(-25, 50, 3, 12.5), latticeValue(-2, 4, 3));
    EXPECT_DOUBLE_EQ(_smooth(0, 1, 0.5), 0.5);
    // The edges may be given in falling order: from 68.75 down to 0 the curve is 1 at 0 and 0 at
    // 68.75.
    EXPECT_DOUBLE_EQ(_smooth(68.75, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(_smooth(68.75, 0, 68.75), 0.0);
}

TEST(IslandRandom, SeedSevenIsPinned) {
    IslandRandom r(7);
    std::vector<uint32_t> raw;
    for (int i = 0; i < 4; ++i) raw.push_back(r.next());
    EXPECT_EQ(raw, (std::vector<uint32_t>{2757016003u, 1815248828u, 428590333u, 3076943330u}));
    IslandRandom s(7);
    // Each call uses one raw word. 2757016003 mod 744 is 499, 1815248828 mod 483 is 71, and
    // 428590333 / 2^32 is 0.0997889. The fourth word is even but gives true, so `nextBool` does
    // not take the lowest bit.
    EXPECT_EQ(s.nextInt(744), 499);
    EXPECT_EQ(s.nextInt(483), 71);
    EXPECT_EQ(s.nextDouble(), 0.099788961681773425);
    EXPECT_EQ(s.nextBool(), true);

    IslandRandom t(3);
    for (int i = 0; i < 1000; ++i) {
        const int v = t.nextInt(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        const double d = t.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    // A bound of zero returns 0 and does not divide by it.
    EXPECT_EQ(t.nextInt(0), 0);
}

TEST(IslandConventions, RoundingAndRemainders) {
    // These are the values where adding 0.5 and truncating goes wrong: 0.49999999999999994 + 0.5
    // rounds to 1.0, and at 2^52 + 1 doubles are a whole unit apart, so the sum slips to a
    // neighbour.
    for (double v : {0.5, -0.5, 1.5, -1.5, 162.5, -17.5, 2.4999999999999996, 0.49999999999999994,
                     -0.49999999999999994, 4503599627370497.0, -4503599627370497.0, 1e300, 0.0, -0.0, 7.0}) {
        EXPECT_EQ(roundHalfAway(v), std::round(v)) << v;
    }
    EXPECT_EQ(iround(-0.5), -1);
    // `mod` follows the sign of the divisor, where C++ `%` gives -1 for -1 and 4. Wrapped
    // coordinates need this to stay in range left of or above zero.
    EXPECT_EQ(mod(-1, 4), 3);
    EXPECT_EQ(mod(-3, 2), 1);
    EXPECT_EQ(mod(5, 4), 1);
    EXPECT_DOUBLE_EQ(mod(-0.5, 2.0), 1.5);
    OrderedMap<QString, int> m;
    m.insert("b", 1);
    m.insert("a", 2);
    // Inserting an existing key replaces its value but keeps its place, so "b" stays first with 3.
    m.insert("b", 3);
    EXPECT_EQ(m.entries(), (std::vector<std::pair<QString, int>>{{"b", 3}, {"a", 2}}));
}
