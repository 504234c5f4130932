/*
 * Paints trees on small portrait canvases, test worlds and a whole island, then checks the palette
 * indices they leave. A tree takes two steps: `_tree` enters the species' colours and queues the
 * drawing, and `drainQueue` runs it. Tests of fruit, lights and petals predict exact pixels by
 * redrawing the crown on a second painter and replaying the draws of a generator seeded with the
 * hash of the plant's id. The replay must make the same draws in the same order, as one more or
 * less shifts everything after it.
 */
#include "core/stable_hash.h"
#include "garden/island_fixture.h"
#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"
#include "garden/island/tree_portrait.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace verdanel;
using namespace verdanel::island;

namespace {

// A clear canvas of the size `paintTreePortrait` uses, on which index 0 means that nothing was
// drawn.
Painter portraitCanvas(Season season = Season::spring) { return {80, 90, season, kTreePortraitSeed, true}; }

// The id matters beyond naming the plant: its hash seeds the placing of fruit, lights and petals,
// so tests that predict pixels pass the same string to `stableHash`.
GardenPlant plantOf(const QString& species, PlantStage stage, const QString& id = "arbol", bool dormant = false,
                    bool thirsty = false) {
    GardenPlant p;
    p.id = id;
    p.stage = stage;
    p.species = speciesByKey(species);
    p.dormant = dormant;
    p.thirsty = thirsty;
    return p;
}

// An unpainted pixel also yields a key, the one stored at index 0, so callers that care have to
// test the index for zero first.
QString keyAt(const Painter& p, int x, int y) { return p.palette().keys()[p.art.indices[size_t(p.cell(x, y))]]; }

// The keys of every pixel that is not index 0.
std::map<QString, int> keyCounts(const Painter& p) {
    std::map<QString, int> out;
    for (uint8_t v : p.art.indices) {
        if (v != 0) out[p.palette().keys()[v]] += 1;
    }
    return out;
}

// The painted picture as rows of keys around (x0, y0), "." for index 0.
QStringList picture(const Painter& p, int x0, int y0, int w, int h) {
    QStringList rows;
    for (int y = y0; y < y0 + h; ++y) {
        QStringList row;
        for (int x = x0; x < x0 + w; ++x) row << (p.art.indices[size_t(p.cell(x, y))] ? keyAt(p, x, y) : ".");
        rows << row.join(' ');
    }
    return rows;
}

// Draining right away puts the tree on the canvas. The default foot (40, 75) suits the 80 by 90
// portrait; island tests pass their own position.
void paintTree(Painter& p, const GardenPlant& plant, double growth, bool dimmed = false, int x = 40, int y = 75) {
    p._tree(x, y, plant, growth, dimmed);
    p.drainQueue();
}

// The crown's pixel map as the tree itself draws it, on a painter of its own whose palette holds
// the species' entries at the same places.
PixelMap crownOf(const GardenPlant& plant, double growth, int x = 40, int y = 75) {
    Painter q(80, 90, Season::spring, kTreePortraitSeed, true);
    // Ramp first, accent second, as in the tree itself: on a fresh palette the ramp takes 111 to
    // 116 and the accent 117. The accent is requested only for its effect on the palette.
    const auto own = q.palette().speciesRamp(plant.species);
    q.palette().accent(plant.species);
    const Ramp ramp(own.begin(), own.end());
    switch (plant.species.shape) {
    case TreeShape::conifer: return q._conifer(x, y, ramp, growth);
    case TreeShape::round: return q._round(x, y, ramp, growth);
    // A blossom tree is a round crown at 0.92 of the growth with the extra flag set. Leaving out
    // the factor would give another outline, and with it other shuffled positions.
    case TreeShape::blossom: return q._round(x, y, ramp, 0.92 * growth, true);
    // Birch, weeping and palm have no case of their own and would be drawn as columnar here, so
    // this helper must not be used for them.
    default: return q._columnar(x, y, ramp, growth);
    }
}

// The crown's pixels of tone `minTone` or more, in map order, shuffled as the tree does.
std::vector<int> shuffled(const PixelMap& map, const std::array<int, 6>& ramp, int minTone, IslandRandom& random) {
    std::vector<int> keys;
    for (const auto& e : map) {
        // A pixel's tone is the position of its colour in the ramp, 0 being the darkest. Colours
        // outside the ramp, such as a trunk's, are left out at any `minTone`.
        const auto it = std::find(ramp.begin(), ramp.end(), e.colour);
        if (it != ramp.end() && it - ramp.begin() >= minTone) keys.push_back(e.key);
    }
    // A Fisher-Yates shuffle from the back: four keys draw `nextInt(4)`, `nextInt(3)` and
    // `nextInt(2)`, while none or one draw nothing. Direction and bounds must match the painter's,
    // or every later draw differs.
    for (int n = int(keys.size()); n >= 2; --n) std::swap(keys[size_t(n - 1)], keys[size_t(random.nextInt(n))]);
    return keys;
}

}  // namespace

TEST(IslandTrees, SpeciesRampAndEntries) {
    Palette pal(Season::spring);
    // The ramp runs from darkest to lightest and its keys are the species' key plus a digit, with
    // "a" appended for the accent.
    const auto ramp = pal.speciesRamp(speciesByKey("roble"));
    const uint32_t expected[] = {0x2A5931, 0x367740, 0x3F8F4C, 0x5EB461, 0x8FD37C, 0xB6E2AA};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pal.colors()[size_t(ramp[size_t(i)])], expected[i]) << i;
        EXPECT_EQ(pal.keys()[ramp[size_t(i)]], QStringLiteral("roble%1").arg(i));
    }
    EXPECT_EQ(pal.keys()[pal.accent(speciesByKey("roble"))], "roblea");
    EXPECT_EQ(_mix(0x000000, 0xFFFFFF, 0.5), 0x808080u);  // 127.5 rounds up

    // A species' seven entries enter once, with the first tree, whatever that tree's ramp.
    Painter p = portraitCanvas();
    // This tree is dormant and dimmed, so it shows none of its own colours, yet its entries are
    // still made: 111 + 7 = 118.
    p._tree(20, 40, plantOf("roble", PlantStage::tree, "a", true), 0.67, true);
    EXPECT_EQ(p.palette().size(), 118);
    EXPECT_EQ(p.palette().keys()[117], "roblea");
    p._tree(60, 40, plantOf("roble", PlantStage::complete, "b"), 1.0);
    EXPECT_EQ(p.palette().size(), 118);
    // Both trees wait in the queue, while their palette entries have been made already. Indices
    // are therefore settled before any drawing runs.
    EXPECT_EQ(p.queue.size(), 2u);
    EXPECT_TRUE(keyCounts(p).empty());  // nothing is drawn before the queue runs
}

TEST(IslandTrees, SeedAndSproutPictures) {
    const QStringList seed = {
        ". . . . . . . .",
        ". . . . g4 . . .",
        ". . e2 e3 e2 e2 . .",
        ". e2 e2 e2 e2 e2 e2 .",
    };
    const QStringList sprout = {
        ". . . . . . kk kk .",
        ". . ll ll . kk kk kk kk",
        ". ll ll ll ll . kk kk .",
        ". . ll ll ll e . . .",
        ". . . . . e . . .",
        ". . . . . e . . .",
        ". . . . . e . . .",
        ". . . . . . . . .",
        ". . . e2 e2 e2 e2 . .",
        ". . e2 e2 e2 e2 e2 e2 .",
    };
    QStringList sproutKeys;
    // The spaces around "e" keep the replacement from touching "e2".
    for (QString row : sprout) sproutKeys << row.replace("kk", "g2").replace("ll", "g4").replace(" e ", " g1 ");
    // Flags, dimming and the season change nothing in these two pictures.
    for (bool dormant : {false, true}) {
        for (bool dimmed : {false, true}) {
            Painter p = portraitCanvas(dimmed ? Season::winter : Season::spring);
            paintTree(p, plantOf("roble", PlantStage::seed, "s", dormant, true), 0.3, dimmed);
            // The window starts 4 columns left of and 4 rows above the foot at (40, 75), so its
            // last row is the one just above the anchor.
            EXPECT_EQ(picture(p, 36, 71, 8, 4), seed) << picture(p, 36, 71, 8, 4).join('\n').toStdString();
            // The number of distinct keys covers the whole canvas and so catches a stray colour
            // outside the window.
            EXPECT_EQ(keyCounts(p).size(), 3u);
            Painter q = portraitCanvas();
            paintTree(q, plantOf("cerezo", PlantStage::sprout, "s", dormant, true), 0.36, dimmed);
            EXPECT_EQ(picture(q, 35, 66, 9, 10), sproutKeys) << picture(q, 35, 66, 9, 10).join('\n').toStdString();
            EXPECT_EQ(keyCounts(q).size(), 4u);
        }
    }
    // Even on a winter island a seed gets no snow.
    auto world = fixtures::loadWorld("empty");
    // The season has to be set before the painter is built from the world.
    world->season = Season::winter;
    Painter island(*world);
    paintTree(island, plantOf("roble", PlantStage::seed), 0.3, false, 300, 250);
    // The offset from the foot is the same as on the portrait: 300 - 4 and 250 - 4. The island has
    // not been painted yet, so its other cells are still 0 and read as ".".
    EXPECT_EQ(picture(island, 296, 246, 8, 4), seed);
}

TEST(IslandTrees, StateRampsAndMarks) {
    // Counts the pixels of one colour family, meaning keys of one letter and one digit. The length
    // test keeps out species keys and two-letter colours.
    const auto family = [](const Painter& p, const char* prefix) {
        int n = 0;
        for (const auto& [key, count] : keyCounts(p)) {
            if (key.startsWith(prefix) && key.size() == 2 && key[1].isDigit()) n += count;
        }
        return n;
    };
    const auto has = [](const Painter& p, const QString& key) { return keyCounts(p).count(key) > 0; };
    auto world = fixtures::loadWorld("empty");
    world->season = Season::winter;
    struct Case {
        const char* name;
        bool dormant, dimmed, thirsty, winter;
        bool zRamp, qRamp, dry, fruit, snow;
    };
    // Dimming beats dormancy when both are set, giving the q ramp and not the z ramp. A dormant
    // tree has no dry leaves, fruit or snow, even when thirsty or in winter. Dimming removes the
    // fruit but lets snow settle.
    const Case cases[] = {
        {"plain", false, false, false, false, false, false, false, true, false},
        {"dormant", true, false, false, true, true, false, false, false, false},
        {"dimmed", false, true, false, true, false, true, false, false, true},
        {"dimmed and dormant", true, true, false, false, false, true, false, false, false},
        {"thirsty", false, false, true, false, false, false, true, true, false},
        {"thirsty and dormant", true, false, true, false, true, false, false, false, false},
        {"winter", false, false, false, true, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        // The winter rows need a painter with a world, since snow does not appear on portraits.
        Painter p = c.winter ? Painter(*world) : portraitCanvas();
        const int x = c.winter ? 300 : 40, y = c.winter ? 250 : 75;
        paintTree(p, plantOf("roble", PlantStage::complete, "r", c.dormant, c.thirsty), 1.0, c.dimmed, x, y);
        // A ramp colours the whole crown, so over 100 pixels are expected; the marks below are
        // few, and one pixel is enough.
        EXPECT_EQ(family(p, "z") > 100, c.zRamp) << c.name;
        EXPECT_EQ(family(p, "q") > 100, c.qRamp) << c.name;
        EXPECT_EQ(family(p, "y") > 0, c.dry) << c.name;
        EXPECT_EQ(has(p, "roblea"), c.fruit) << c.name;
        EXPECT_EQ(has(p, "s3"), c.snow) << c.name;
        EXPECT_EQ(has(p, "roble3"), !c.dormant && !c.dimmed) << c.name;
    }
}

TEST(IslandTrees, FruitCounts) {
    struct Case { const char* species; int pixelsPerFruit; };
    // Roble fruit is two pixels wide and abeto fruit one. The Christmas fir shows none, though it
    // still uses up the draws for them.
    for (const Case& c : {Case{"roble", 2}, Case{"abeto", 1}, Case{"abeto_navidad", 0}}) {
        const GardenPlant plant = plantOf(c.species, PlantStage::complete, "fruta");
        Painter p = portraitCanvas();
        paintTree(p, plant, 1.0);
        const auto ramp = Palette(Season::spring).speciesRamp(plant.species);
        IslandRandom random(uint64_t(stableHash("fruta")));
        // Fruit hangs on tones 2 and up, away from the darkest foliage, and takes the first 16
        // shuffled places.
        const std::vector<int> order = shuffled(crownOf(plant, 1.0), ramp, 2, random);
        ASSERT_GE(order.size(), 16u);
        std::set<std::pair<int, int>> expected;
        for (size_t i = 0; i < 16 && c.pixelsPerFruit > 0; ++i) {
            expected.insert({_px(order[i]), _py(order[i])});
            // The second pixel lies to the right. It may coincide with another fruit, which is why
            // sets are compared and no total is expected.
            if (c.pixelsPerFruit == 2) expected.insert({_px(order[i]) + 1, _py(order[i])});
        }
        std::set<std::pair<int, int>> painted;
        const int accent = p.palette().index(QString(c.species) + "a");
        for (int yy = 0; yy < 90; ++yy)
            for (int xx = 0; xx < 80; ++xx)
                if (p.art.indices[size_t(p.cell(xx, yy))] == accent) painted.insert({xx, yy});
        // Equality of the sets fails on missing fruit as well as on any extra accent pixel
        // elsewhere.
        EXPECT_EQ(painted, expected) << c.species;
        // Shuffled keys are distinct places, so single-pixel fruit cannot merge and the count is
        // exact.
        if (c.pixelsPerFruit == 1) EXPECT_EQ(painted.size(), 16u);
        if (c.pixelsPerFruit == 0) {
            // The fir's fruit shuffle still draws: its lights come after it in the generator.
            const std::vector<int> lights = shuffled(crownOf(plant, 1.0), ramp, 1, random);
            const char* bulbs[] = {"glow1", "fr", "fb", "fy"};
            for (size_t i = 0; i < 18; ++i) {
                const QString k = keyAt(p, _px(lights[i]), _py(lights[i]));
                // A bulb under the star is painted over in "fy", so that key is accepted at any
                // position.
                EXPECT_TRUE(k == bulbs[i % 4] || k == "fy") << i;
            }
        }
    }
}

TEST(IslandTrees, ChristmasLightsAndStar) {
    struct Case { PlantStage stage; double growth; int lights; };
    // The number of lights grows with the stage: 8 on a seedling, 18 on a complete tree.
    for (const Case& c : {Case{PlantStage::seedling, 0.43, 8}, Case{PlantStage::complete, 1.0, 18}}) {
        for (bool dormant : {false, true}) {
            const GardenPlant plant = plantOf("abeto_navidad", c.stage, "navidad", dormant);
            Painter p = portraitCanvas();
            paintTree(p, plant, c.growth);
            const PixelMap crown = crownOf(plant, c.growth);
            const auto ramp = Palette(Season::spring).speciesRamp(plant.species);
            IslandRandom random(uint64_t(stableHash("navidad")));
            // Fruit is shuffled only for a complete tree that is not dormant. Those draws have to
            // be spent here too, or the lights would be predicted in the wrong places; the result
            // itself is not needed.
            if (c.stage == PlantStage::complete && !dormant) shuffled(crown, ramp, 2, random);  // the fruit draws
            const std::vector<int> lights = shuffled(crown, ramp, 1, random);
            // The star: a yellow plus one row above the crown's top pixel, and its glow.
            int topKey = crown.entries().front().key;
            // The strict comparison keeps the first pixel in map order when several share the top
            // row, so the star's column depends on that order.
            for (const auto& e : crown) topKey = _py(e.key) < _py(topKey) ? e.key : topKey;
            const int tx = _px(topKey), ty = _py(topKey);
            ASSERT_EQ(p.art.glows.size(), 1u);
            EXPECT_EQ(p.art.glows[0], (Glow{tx, ty, 10}));
            const std::set<std::pair<int, int>> star = {{tx, ty - 2}, {tx - 1, ty - 1}, {tx, ty - 1}, {tx + 1, ty - 1}, {tx, ty}};
            for (const auto& [sx, sy] : star) EXPECT_EQ(keyAt(p, sx, sy), "fy");
            int lit = 0;
            const char* bulbs[] = {"glow1", "fr", "fb", "fy"};
            for (size_t i = 0; i < size_t(c.lights); ++i) {
                const int lx = _px(lights[i]), ly = _py(lights[i]);
                // The star is painted after the lights and hides those beneath it. It covers five
                // pixels, which gives the bound of `c.lights - 5` further down.
                if (star.count({lx, ly})) continue;
                EXPECT_EQ(keyAt(p, lx, ly), bulbs[i % 4]);
                ++lit;
            }
            EXPECT_GE(lit, c.lights - 5);
            // Nothing beyond the kept count is lit.
            const std::set<QString> bulbKeys = {"glow1", "fr", "fb"};
            int bulbsSeen = 0;
            for (const auto& [key, count] : keyCounts(p)) bulbsSeen += bulbKeys.count(key) ? count : 0;
            // Every fourth bulb is "fy" and cannot be told from the star, so only the other three
            // are counted. For 18 lights that allows (54 + 3) / 4 = 14, for 8 it allows 6.
            EXPECT_LE(bulbsSeen, (c.lights * 3 + 3) / 4);
        }
    }
    // A dimmed fir has neither lights nor star.
    Painter p = portraitCanvas();
    paintTree(p, plantOf("abeto_navidad", PlantStage::complete), 1.0, true);
    EXPECT_TRUE(p.art.glows.empty());
    EXPECT_EQ(keyCounts(p).count("fy"), 0u);
}

TEST(IslandTrees, PetalsLandOnTopGround) {
    const GardenPlant plant = plantOf("cerezo", PlantStage::complete, "petalos");
    const auto ramp = Palette(Season::spring).speciesRamp(plant.species);
    // A portrait has no world: all 18 petals land. On the island only those over top ground do.
    for (bool island : {false, true}) {
        auto world = fixtures::loadWorld("empty");
        std::unique_ptr<Painter> p = island ? std::make_unique<Painter>(*world)
                                            : std::make_unique<Painter>(80, 90, Season::spring, kTreePortraitSeed, true);
        const int x = island ? 300 : 40, y = island ? 250 : 75;
        // Marks everything from the foot's row downwards as top ground, so a petal aimed above
        // that row must be dropped.
        if (island) {
            for (int yy = y; yy < p->height; ++yy)
                for (int xx = 0; xx < p->width; ++xx) p->top[size_t(p->cell(xx, yy))] = 1;
        }
        paintTree(*p, plant, 1.0, false, x, y);
        IslandRandom random(uint64_t(stableHash("petalos")));
        // The fruit shuffle comes first in the generator. Its result is thrown away, but its draws
        // set where the petals fall.
        shuffled(crownOf(plant, 1.0, x, y), ramp, 2, random);
        std::map<std::pair<int, int>, int> petals;
        std::set<std::pair<int, int>> dropped;
        for (int i = 0; i < 18; ++i) {
            // Separate declarators keep the order of the two draws fixed, column before row.
            const int a = random.nextInt(30), b = random.nextInt(10);
            // With a from 0 to 29 and b from 0 to 9, petals land from 15 columns left to 21 right
            // of the foot, and from 5 rows above to 6 below. Halves round away from zero: a = 14
            // gives 2.5, which becomes 3.
            const int px = x + iround((a - 12) * 1.25), py = y + iround((b - 4) * 1.25);
            if (island && py < y) {
                dropped.insert({px, py});
                // A dropped petal leaves before its tone is drawn, so it costs two draws and a
                // landed one three. Drawing the tone first would displace all later petals.
                continue;
            }
            // Assignment lets a later petal replace an earlier one on the same spot, as painting
            // does.
            petals[{px, py}] = random.nextInt(2) == 1 ? ramp[5] : ramp[4];
        }
        if (!island) EXPECT_EQ(dropped.size(), 0u);
        if (island) EXPECT_GT(dropped.size(), 0u);
        for (const auto& [at, index] : petals) EXPECT_EQ(p->art.indices[size_t(p->cell(at.first, at.second))], index);
        for (const auto& at : dropped) {
            if (petals.count(at)) continue;
            const int v = p->art.indices[size_t(p->cell(at.first, at.second))];
            EXPECT_TRUE(v != ramp[4] && v != ramp[5]) << at.first << "," << at.second;
        }
    }
}

TEST(IslandTrees, FullPaletteGivesGreyTrees) {
    for (const char* species : {"roble", "abeto_navidad"}) {
        Painter p = portraitCanvas();
        // Filling all 256 slots beforehand leaves no room for the species' entries, so each
        // request for one yields the index of "q2".
        for (int i = p.palette().size(); i < 256; ++i) p.palette().add(QStringLiteral("relleno%1").arg(i), 0x010101);
        paintTree(p, plantOf(species, PlantStage::complete, "gris", false, true), 1.0);
        const auto counts = keyCounts(p);
        // All six ramp places now hold one index. A first-match lookup like the one in `shuffled`
        // then stops at tone 0, leaving no candidates where a higher tone is required.
        EXPECT_GT(counts.at("q2"), 300) << species;
        EXPECT_EQ(p.palette().size(), 256);
        for (const auto& [key, count] : counts) {
            // Grey foliage, its trunk, and dry leaves all of the darkest tone.
            const bool allowed = key == "q2" || key.startsWith("t") || key == "y0" || key == "fy";
            EXPECT_TRUE(allowed) << species << " " << key.toStdString();
        }
        const bool fir = QString(species) == "abeto_navidad";
        EXPECT_EQ(counts.count("fy") > 0, fir);  // the fir keeps its star, but no lights
        EXPECT_EQ(p.art.glows.size(), fir ? 1u : 0u);
    }
}

TEST(IslandTrees, BirchBarkMarks) {
    struct Case { double growth; int marks; };
    for (const Case& c : {Case{0.43, 3}, Case{0.51, 3}, Case{0.59, 4}, Case{0.67, 4}, Case{1.0, 6}}) {
        Painter p = portraitCanvas();
        const auto own = p.palette().speciesRamp(speciesByKey("abedul"));
        // Called directly, a crown function draws at once and returns its pixel map; no queue is
        // involved, but the ramp must be in the palette already.
        const PixelMap crown = p._birch(40, 75, Ramp(own.begin(), own.end()), c.growth);
        const auto counts = keyCounts(p);
        // The number of marks rises with growth, from 3 to 6. The check before `at` avoids an
        // exception when there are none, so the test reports 0.
        EXPECT_EQ(counts.count("ink") ? counts.at("ink") : 0, c.marks) << c.growth;
        // If marks were in the map, code working on the crown's pixels would treat bark as part of
        // it.
        for (const auto& e : crown) EXPECT_NE(p.palette().keys()[e.colour], "ink");  // not part of the map
    }
}

TEST(IslandTrees, EveryShapeDraws) {
    // One finished tree of each shape, in the portrait's place: the crown rises above the anchor
    // and the trunk's foot stands on it; the conifer's map holds no trunk colour.
    for (const TreeSpecies& s : treeSpecies()) {
        Painter p = portraitCanvas();
        const auto own = p.palette().speciesRamp(s);
        const Ramp ramp(own.begin(), own.end());
        PixelMap map;
        // There is no default, so a shape added to the enum needs a line here; without one the map
        // stays empty and the size check fails.
        switch (s.shape) {
        case TreeShape::conifer: map = p._conifer(40, 75, ramp, 1.0); break;
        case TreeShape::round: map = p._round(40, 75, ramp, 1.0); break;
        case TreeShape::blossom: map = p._round(40, 75, ramp, 0.92, true); break;
        case TreeShape::columnar: map = p._columnar(40, 75, ramp, 1.0); break;
        case TreeShape::birch: map = p._birch(40, 75, ramp, 1.0); break;
        case TreeShape::weeping: map = p._weeping(40, 75, ramp, 1.0); break;
        case TreeShape::palm: map = p._palm(40, 75, ramp, 1.0); break;
        }
        ASSERT_GT(map.size(), 150) << s.key.toStdString();
        int topY = 999, bottomY = -1;
        for (const auto& e : map) {
            topY = std::min(topY, _py(e.key));
            bottomY = std::max(bottomY, _py(e.key));
        }
        // The foot is at row 75, so the crown must reach more than 35 rows above it and still fit
        // on the canvas.
        EXPECT_LT(topY, 40) << s.key.toStdString();
        EXPECT_GE(topY, 0) << s.key.toStdString();
        EXPECT_LE(bottomY, 82) << s.key.toStdString();
        if (s.shape == TreeShape::conifer) {
            for (const auto& e : map) EXPECT_FALSE(p.palette().keys()[e.colour].startsWith("t"));
        }
    }
    // The conifer's rim follows its anchor: one anchor, one outline.
    Painter a = portraitCanvas(), b = portraitCanvas(), c = portraitCanvas();
    const auto own = a.palette().speciesRamp(speciesByKey("abeto"));
    // The return value is not needed. The call gives this palette the same entries, so the indices
    // in `ramp` mean the same colours on all three canvases.
    b.palette().speciesRamp(speciesByKey("abeto"));
    c.palette().speciesRamp(speciesByKey("abeto"));
    const Ramp ramp(own.begin(), own.end());
    a._conifer(40, 75, ramp, 1.0);
    b._conifer(40, 75, ramp, 1.0);
    c._conifer(41, 75, ramp, 1.0);
    EXPECT_EQ(a.art.indices, b.art.indices);
    // Shifts the third picture one column left to line up both feet. If the outline depended only
    // on the distance from the foot, the pictures would now be equal; they differ because the rim
    // also depends on the anchor's absolute position.
    std::vector<uint8_t> shifted(c.art.indices.size(), 0);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x + 1 < 80; ++x) shifted[size_t(y * 80 + x)] = c.art.indices[size_t(y * 80 + x + 1)];
    EXPECT_NE(a.art.indices, shifted);
}

TEST(IslandTreePortrait, MoundAndGround) {
    Painter p = portraitCanvas();
    paintPortraitMound(p, true);
    int tops = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 80; ++x) {
            const QString key = p.art.indices[size_t(p.cell(x, y))] ? keyAt(p, x, y) : QString(".");
            // `top` holds 0 or 1 per cell, so the sum is the area of the mound's surface.
            tops += p.top[size_t(p.cell(x, y))];
            EXPECT_NE(key, "g0");
            EXPECT_NE(key, "g5");
            if (key == "e2") EXPECT_TRUE(y >= 73 && y <= 82) << x << "," << y;
            if (key == "e1") EXPECT_TRUE(y >= 83 && y <= 88) << x << "," << y;
            // Grass colours and the `top` mark have to agree cell by cell, in both directions.
            EXPECT_EQ(key.startsWith("g"), p.top[size_t(p.cell(x, y))] == 1) << x << "," << y;
        }
    }
    for (int y : {72, 73}) {
        // The two middle rows are the widest: 69 columns, 34 to either side of the centre at 40.
        for (int x = 0; x < 80; ++x) EXPECT_EQ(keyAt(p, x, y).startsWith("g"), x >= 6 && x <= 74) << x << "," << y;
    }
    EXPECT_GT(tops, 1300);  // about pi x 35 x 12.5
    EXPECT_EQ(keyAt(p, 40, 88), "e1");
    EXPECT_EQ(keyAt(p, 10, 80), "e2");

    // Without ground only the top is marked; nothing is painted.
    Painter bare = portraitCanvas();
    paintPortraitMound(bare, false);
    // The mask does not depend on whether the ground is painted, so a tree finds the same surface
    // in both cases.
    EXPECT_EQ(bare.top, p.top);
    EXPECT_TRUE(keyCounts(bare).empty());
}

TEST(IslandTreePortrait, LevelsFlagsAndGround) {
    const TreeSpecies& roble = speciesByKey("roble");
    // Compares digests of the indices alone, so colours and depth play no part in these checks.
    const auto digest = [](const DioramaArt& art) { return fixtures::digests(art).indices; };
    const DioramaArt five = paintTreePortrait(roble, 5, false, true, Season::summer);
    EXPECT_EQ(five.width, 80);
    EXPECT_EQ(five.height, 90);
    EXPECT_TRUE(five.clear);
    // Levels above 5 give the finished tree and do not fail; level 4 must still look different.
    EXPECT_EQ(digest(paintTreePortrait(roble, 6, false, true, Season::summer)), digest(five));
    EXPECT_EQ(digest(paintTreePortrait(roble, 10, false, true, Season::summer)), digest(five));
    EXPECT_NE(digest(paintTreePortrait(roble, 4, false, true, Season::summer)), digest(five));
    EXPECT_EQ(portraitStage(-1), PlantStage::seed);
    EXPECT_EQ(portraitStage(0), PlantStage::sprout);
    EXPECT_EQ(portraitStage(3), PlantStage::young);
    EXPECT_EQ(portraitStage(5), PlantStage::complete);

    // A seed portrait is the seed picture at (40, 75).
    const DioramaArt seed = paintTreePortrait(roble, -1, false, false, Season::spring);
    // Column 39 and row 73 match the fourth entry in the third row of the seed picture above,
    // whose window starts at (36, 71).
    EXPECT_EQ(seed.palette.keys()[seed.indices[73 * 80 + 39]], "e3");
    EXPECT_EQ(seed.palette.keys()[seed.indices[72 * 80 + 40]], "g4");

    // Without ground, the only visible pixels are the tree's (drawn inside its sprite).
    for (int level : {-1, 0, 2, 5}) {
        for (Season season : {Season::winter, Season::autumn}) {
            const DioramaArt art = paintTreePortrait(speciesByKey("cerezo"), level, false, false, season);
            int visible = 0;
            for (size_t i = 0; i < art.indices.size(); ++i) {
                if (art.indices[i] == 0) continue;
                ++visible;
                ASSERT_TRUE(art.hasDepth());
                // Background drawing leaves -32768, so any other value shows that the pixel came
                // from a sprite.
                EXPECT_NE(art.depthValues()[i], -32768) << level;
                EXPECT_NE(art.palette.keys()[art.indices[i]], "s3");  // never snow
            }
            EXPECT_GT(visible, 10);
        }
    }
    // Dormant: the bare browns instead of the species' colours.
    const DioramaArt dormant = paintTreePortrait(roble, 5, true, true, Season::summer);
    std::set<QString> keys;
    // Unpainted pixels add the key at index 0 as well, which does not disturb the lookups below.
    for (uint8_t v : dormant.indices) keys.insert(dormant.palette.keys()[v]);
    EXPECT_TRUE(keys.count("z3"));
    EXPECT_FALSE(keys.count("roble3"));
    EXPECT_FALSE(keys.count("roblea"));
}

TEST(IslandPassTrees, CrownBoxes) {
    Painter p(100, 100, Season::spring, kIslandSeed, false);
    const Crown c = p._crownOf(50, 80, 1.0, "arbol");
    // At full growth the box starts 28 columns left of and 68 rows above the foot: 50 - 28 = 22
    // and 80 - 68 = 12. With 75 rows it ends at row 86, a little below the foot.
    EXPECT_EQ((std::array<int, 5>{c.x, c.y, c.w, c.h, c.cut}), (std::array<int, 5>{22, 12, 56, 75, 32}));
    // The id's hash gives a phase from 0 to 6.27, just short of a full turn in radians, so it is
    // the same on every run.
    EXPECT_DOUBLE_EQ(c.phase, double(stableHash("arbol") % 628) / 100);
    // Near the border the box is clipped to the canvas. Cells outside it would make `grab` read
    // beyond the picture.
    const Crown corner = p._crownOf(2, 10, 1.0, "arbol");
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    const Crown edge = p._crownOf(98, 98, 1.0, "arbol");
    EXPECT_EQ(edge.x + edge.w, 100);
    EXPECT_EQ(edge.y + edge.h, 100);
}

TEST(IslandPassTrees, TreesOfTheTypicalIsland) {
    const auto world = fixtures::loadWorld("typical");
    Painter p(*world);
    const DioramaArt art = p.paint();
    const auto& plants = world->layout.plants;
    // Trees are recorded in the order of the layout, not of drawing, which is what allows matching
    // them by position below.
    ASSERT_EQ(p.trees.size(), plants.size());
    std::set<QString> owners;
    for (size_t i = 0; i < plants.size(); ++i) {
        const auto& tree = p.trees[i];
        EXPECT_EQ(tree.id, plants[i].plant.id);
        // Both snapshots hold one index per cell of the box, row by row, so they can be compared
        // place by place.
        EXPECT_EQ(tree.crown.before.size(), size_t(tree.crown.w * tree.crown.h));
        EXPECT_EQ(tree.crown.after.size(), tree.crown.before.size());
        // Small trees and seeds stay still: the limit is a growth of 0.45, and a seed is excluded
        // whatever its growth.
        EXPECT_EQ(tree.sways, plants[i].growth >= 0.45 && plants[i].plant.stage != PlantStage::seed);
        for (int y = tree.crown.y; y < tree.crown.y + tree.crown.h; ++y)
            for (int x = tree.crown.x; x < tree.crown.x + tree.crown.w; ++x) owners.insert(p.ownerAt(p.cell(x, y)));
    }
    // Every plant has to own at least one pixel in the end, even after nearer trees have drawn
    // over it.
    for (const auto& plant : plants) EXPECT_TRUE(owners.count(plant.plant.id)) << plant.plant.id.toStdString();
    // The dimmed plant is a sprout: its picture does not use the ramp. Every grown tree's foot is a
    // sprite pixel at its own depth or nearer.
    // Besides the trees and bottles: house, pier, rowboat, vegetable garden, lighthouse and the
    // ground's scattered things.
    Painter scatter(*world);
    // `_scatter` queues its drawings, and the queue is left undrained so that its size can be
    // counted. The five added below are the fixed objects named above.
    scatter._scatter();
    EXPECT_EQ(p.spriteCount, int(plants.size() + world->layout.bottles.size() + scatter.queue.size()) + 5);
    for (const auto& plant : plants) {
        // Looks one row above the foot and allows a depth up to 3 less than the foot's row; a
        // lower value would mean background or something behind the tree.
        EXPECT_GE(art.depthValues()[size_t(p.cell(plant.x, plant.y - 1))], plant.y - 3) << plant.plant.id.toStdString();
    }
}
