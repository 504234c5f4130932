// The island's works: the house, the pier and boats, the smaller works, the dispatcher with its
// tracking and scaffolds, and the work and animal portraits.
#include "garden/island_fixture.h"
#include "garden/island/animal_sprites.h"
#include "garden/island/diorama_world.h"
#include "garden/island/obra_portrait.h"
#include "garden/island/painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace verdanel;
using namespace verdanel::island;

namespace {

Painter portrait() { return {kObraPortraitWidth, kObraPortraitHeight, Season::summer, kObraPortraitSeed, true}; }

QString keyAt(const DioramaArt& art, int x, int y) { return art.palette.keys()[art.indices[size_t(y * art.width + x)]]; }

std::map<QString, int> keyCounts(const DioramaArt& art) {
    std::map<QString, int> out;
    for (uint8_t v : art.indices) {
        if (v != 0) out[art.palette.keys()[v]] += 1;
    }
    return out;
}

// The painted pixels (index not 0) as (x, y).
std::vector<QPoint> painted(const DioramaArt& art) {
    std::vector<QPoint> out;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
            if (art.indices[size_t(y * art.width + x)] != 0) out.emplace_back(x, y);
    return out;
}

QPoint floorProj(const Obj& o, Vec3 p) {
    const QPointF q = o.proj(p);
    return {int(std::floor(q.x())), int(std::floor(q.y()))};
}

QPoint truncProj(const Obj& o, Vec3 p) {
    const QPointF q = o.proj(p);
    return {int(q.x()), int(q.y())};
}

Vec3 turned(Vec3 p, double yaw) {
    return {p.x * std::cos(yaw) - p.z * std::sin(yaw), p.y, p.x * std::sin(yaw) + p.z * std::cos(yaw)};
}

DioramaArt house(int level, bool christmas = false) {
    Painter p = portrait();
    p._house(60, 75, level, christmas);
    p.drainQueue();
    return std::move(p.art);
}

DioramaArt pier(int level, double yaw = 0.4886921905584123, bool onLand = false) {
    Painter p = portrait();
    if (onLand) std::fill(p.land.begin(), p.land.end(), 1);
    p._pier(35, 69, level, yaw);
    p.drainQueue();
    return std::move(p.art);
}

// An island painter of a fixture world with its terrain, ready for single works to be queued.
struct Island {
    std::unique_ptr<DioramaWorld> world;
    std::unique_ptr<Painter> painter;
    explicit Island(const char* fixture, Season season = Season::spring) {
        world = fixtures::loadWorld(fixture);
        world->season = season;
        painter = std::make_unique<Painter>(*world);
    }
};

}  // namespace

TEST(IslandHouse, LevelsShareTheirPictures) {
    EXPECT_EQ(house(0).indices, house(1).indices);
    EXPECT_EQ(house(5).indices, house(4).indices);
    EXPECT_NE(house(2).indices, house(1).indices);

    // Level 3 adds the annex on the left and drops the side window and the left posts: every pixel
    // that changes lies left of the front-left corner (column 60 + 1.25 x (-15 cos 25 + 10 sin 25)).
    const DioramaArt two = house(2), three = house(3);
    int changed = 0;
    for (int y = 0; y < two.height; ++y) {
        for (int x = 0; x < two.width; ++x) {
            if (two.indices[size_t(y * two.width + x)] == three.indices[size_t(y * two.width + x)]) continue;
            ++changed;
            EXPECT_LE(x, 49) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(two.glows, three.glows);
    EXPECT_EQ(two.chimney, three.chimney);

    // Level 1: one small front window, no window box, no flowers.
    const auto one = keyCounts(house(1));
    EXPECT_EQ(one.count("fp"), 0u);
    EXPECT_EQ(one.count("fy"), 0u);
    EXPECT_EQ(keyCounts(two).at("fp"), 1);
}

TEST(IslandHouse, GlowsChimneyAndFaces) {
    Painter probe = portrait();
    for (int level : {1, 2, 3, 4}) {
        const DioramaArt art = house(level);
        const double hw = level == 1 ? 10 : 15, hd = level == 1 ? 7 : 10, top = level == 1 ? 10 : (level == 4 ? 20 : 13);
        const double rh = top + (level == 1 ? 8 : 11);
        const Obj o(probe, 60, 75);
        ASSERT_EQ(art.glows.size(), level == 4 ? 3u : 1u) << level;
        const QPoint g = truncProj(o, {level == 1 ? 3.5 : 4.5, 6.5, -hd});
        EXPECT_EQ(art.glows[0], (Glow{g.x(), g.y(), 15}));
        for (const Glow& glow : art.glows) EXPECT_EQ(glow.radius, 15);
        // The smoke leaves the first chimney, also when there are two.
        const QPoint c = truncProj(o, {0.45 * hw + 1.7, rh + 4, 4});
        EXPECT_EQ(art.chimney, QPoint(c.x(), c.y() - 1)) << level;
    }

    // The visible faces take the shades the light gives them.
    const DioramaArt art = house(2);
    const Obj o(probe, 60, 75);
    const double hw = 15, hd = 10, top = 13, rh = 24, ez = hd + 2.5;
    struct Probe { Vec3 at; const char* key; };
    const Probe probes[] = {
        {{-1.5, 7, -hd}, "h1"},                                    // front wall, between door and window
        {{-hw, 4, 6}, "h3"},                                       // left wall, behind the side window
        {{-hw, top + 1, 4}, "h2"},                                 // left gable
        {{5, 1.7, -hd}, "st1"},                                    // plinth front, above its outline
        {{0, top - 1 + 0.3 * (rh - top + 1), -0.7 * ez}, "r2"},    // front roof slope, between courses
        {{0.45 * hw + 1.75, rh + 4, 4.25}, "st0"},                 // chimney top
    };
    for (const Probe& pr : probes) {
        const QPoint px = floorProj(o, pr.at);
        EXPECT_EQ(keyAt(art, px.x(), px.y()), pr.key) << pr.key;
    }
}

TEST(IslandHouse, ChristmasBulbs) {
    const DioramaArt plain = house(2), lit = house(2, true);
    std::vector<std::pair<int, QString>> bulbs;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (plain.indices[size_t(y * plain.width + x)] != lit.indices[size_t(y * plain.width + x)])
                bulbs.emplace_back(x, keyAt(lit, x, y));
    std::sort(bulbs.begin(), bulbs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(bulbs.size(), 13u);
    const char* cycle[] = {"glow1", "fr", "fb", "fy"};
    for (size_t i = 0; i < bulbs.size(); ++i) EXPECT_EQ(bulbs[i].second, cycle[i % 4]) << i;
}

TEST(IslandHouse, DepthRowsOfItsFaces) {
    // A sprite standing on the house's own row, queued first: the chimney (row y - 4) stays behind
    // it, the front wall (row y + 6) covers it.
    Painter p = portrait();
    const int ink = p.k("ink");
    p.enqueue(75, [&p, ink] {
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) p.put(x, y, ink);
    });
    p._house(60, 75, 2, false);
    ASSERT_EQ(p.queue.back().depth, 83);
    p.drainQueue();
    const Obj o(p, 60, 75);
    const QPoint chimney = floorProj(o, {0.45 * 15 + 1.75, 26.5, 2.5});  // the chimney's front, near its top
    const QPoint wall = floorProj(o, {-1.5, 7, -10});
    const DioramaArt alone = house(2);
    EXPECT_EQ(keyAt(alone, chimney.x(), chimney.y()), "st1");  // what the ink hides
    EXPECT_EQ(alone.depthValues()[size_t(chimney.y() * 120 + chimney.x())], 71);
    EXPECT_EQ(keyAt(p.art, chimney.x(), chimney.y()), "ink");
    EXPECT_EQ(keyAt(p.art, wall.x(), wall.y()), "h1");
    EXPECT_EQ(p.art.depth()[size_t(wall.y() * 120 + wall.x())], 81);
}

TEST(IslandPier, LevelsLampsAndFoam) {
    EXPECT_EQ(pier(0).indices, pier(1).indices);
    EXPECT_EQ(pier(5).indices, pier(3).indices);
    EXPECT_TRUE(pier(1).glows.empty());
    EXPECT_EQ(pier(3).glows.size(), 2u);

    // Level 2: one lamp at the far end.
    Painter probe = portrait();
    const double yaw = 0.4886921905584123;
    const DioramaArt two = pier(2, yaw);
    ASSERT_EQ(two.glows.size(), 1u);
    const QPoint lamp = truncProj(Obj(probe, 35, 69), turned({4.5, 12.5, -45}, yaw));
    EXPECT_EQ(two.glows[0], (Glow{lamp.x(), lamp.y(), 13}));

    // Foam beside every other pair of posts (4, 4 and 5 pairs), never on land.
    EXPECT_EQ(keyCounts(pier(1)).at("foam"), 8);
    EXPECT_EQ(keyCounts(pier(2)).at("foam"), 8);
    EXPECT_EQ(keyCounts(pier(3)).at("foam"), 10);
    EXPECT_EQ(keyCounts(pier(3, yaw, true)).count("foam"), 0u);

    Painter q = portrait();
    q._pier(35, 69, 2, yaw);
    EXPECT_EQ(q.queue.back().depth, 119);
}

TEST(IslandBoats, GlintsRopeAndFoam) {
    Painter s = portrait();
    s._sailboat(60, 78);
    EXPECT_EQ(s.queue.back().depth, 91);
    s.drainQueue();
    // Fourteen glints at the truncated projections of the waterline points.
    std::vector<QPoint> glints;
    for (const QPoint& q : painted(s.art))
        if (keyAt(s.art, q.x(), q.y()) == "sea5") glints.push_back(q);
    ASSERT_EQ(glints.size(), 14u);
    const Obj o(s, 60, 78);
    for (int i = -12; i <= 14; i += 2) {
        const QPoint g = truncProj(o, {double(i), -1, -5});
        EXPECT_EQ(keyAt(s.art, g.x(), g.y() + 1), "sea5") << i;
    }
    const QPoint pennant = floorProj(o, {1.5, 27, -0.2});
    EXPECT_EQ(keyAt(s.art, pennant.x(), pennant.y()), "fr");

    // A rope whose ends meet is one pixel.
    Painter r = portrait();
    r._rope(QPointF(30, 40), QPoint(30, 40));
    EXPECT_EQ(painted(r.art), std::vector<QPoint>{QPoint(30, 40)});
    // A longer one sags in its middle.
    Painter sag = portrait();
    sag._rope(QPointF(10, 40), QPoint(30, 40));
    EXPECT_EQ(keyAt(sag.art, 20, 42), "w4");
    EXPECT_EQ(keyAt(sag.art, 10, 40), "w4");
    EXPECT_EQ(keyAt(sag.art, 30, 40), "w4");

    // The rowboat's foam follows its lowest pixels, so the dipping oar tip gets foam below it.
    Painter b = portrait();
    b._rowboat(60, 60, QPoint(75, 52), 0.3);
    EXPECT_EQ(b.queue.back().depth, 70);
    b.drainQueue();
    int lowest = -1, lowestX = 0;
    for (const QPoint& q : painted(b.art)) {
        if (keyAt(b.art, q.x(), q.y()) != "foam" && q.y() > lowest) {
            lowest = q.y();
            lowestX = q.x();
        }
    }
    EXPECT_EQ(keyAt(b.art, lowestX, lowest + 1), "foam");
    for (const QPoint& q : painted(b.art)) {
        if (keyAt(b.art, q.x(), q.y()) == "foam") {
            EXPECT_NE(b.art.indices[size_t((q.y() - 1) * 120 + q.x())], 0);
        }
    }
}

TEST(IslandWorks, GlowsOutputsAndSnow) {
    // Which works get snow in a winter island (none without a world), and what each adds.
    struct Case { const char* kind; bool snow; size_t glows; int radius; };
    const Case cases[] = {
        {"casa", true, 1, 15}, {"terraza", true, 2, 11}, {"molino", true, 1, 11}, {"colmenas", true, 0, 0},
        {"huerto", true, 0, 0}, {"faro", false, 1, 20}, {"farolillos", false, 4, 11}, {"velero", false, 0, 0},
        {"muelle", false, 0, 0},
    };
    for (const Case& c : cases) {
        Island island("empty", Season::winter);
        Painter& p = *island.painter;
        const QString kind = c.kind;
        if (kind == "casa") p._house(300, 200, 1, false);
        else if (kind == "terraza") p._terrace(300, 200);
        else if (kind == "molino") p._mill(300, 200);
        else if (kind == "colmenas") p._hives(300, 200);
        else if (kind == "huerto") p._veggies(300, 200);
        else if (kind == "faro") p._lighthouse(300, 200);
        else if (kind == "farolillos") p._lanterns(island.world->layout);
        else if (kind == "velero") p._sailboat(300, 200);
        else p._pier(300, 200, 1, 0);
        p.drainQueue();
        const auto counts = keyCounts(p.art);
        EXPECT_EQ(counts.count("s3") > 0, c.snow) << c.kind;
        ASSERT_EQ(p.art.glows.size(), c.glows) << c.kind;
        for (const Glow& g : p.art.glows) EXPECT_EQ(g.radius, c.radius) << c.kind;
        EXPECT_EQ(p.art.lamp.has_value(), kind == "faro");
        EXPECT_EQ(p.art.hives.has_value(), kind == "colmenas");
        // A portrait never has snow.
        EXPECT_EQ(keyCounts(paintObraPortrait(kind, 1, Season::winter)).count("s3"), 0u) << c.kind;
    }
    // The lamp is the lantern room's middle; the bees fly round a point above the skeps.
    const DioramaArt faro = paintObraPortrait("faro", 1, Season::summer);
    Painter probe = portrait();
    const QPoint lamp = truncProj(Obj(probe, 60, 75), {0, 31, 0});
    EXPECT_EQ(faro.lamp, lamp);
    EXPECT_EQ(paintObraPortrait("colmenas", 1, Season::summer).hives, truncProj(Obj(probe, 60, 75), {0, 9, 0}));
}

TEST(IslandWorks, GardenBedsSummerAndWinter) {
    const auto stems = [](const DioramaArt& art) {
        Painter probe = portrait();
        const Obj o(probe, 60, 75);
        std::vector<QString> keys;
        for (int b = 0; b < 4; ++b)
            for (int x = -9; x <= 9; x += 3) {
                const QPoint p = truncProj(o, {double(x), 1.3, 6.0 - 4 * b});
                keys.push_back(keyAt(art, p.x(), p.y() - 1));
            }
        return keys;
    };
    const std::vector<QString> summer = stems(paintObraPortrait("huerto", 1, Season::summer));
    ASSERT_EQ(summer.size(), 28u);
    for (size_t i = 0; i < 28; ++i) {
        const char* expected[] = {"g3", "fo", "g3", "fr"};
        EXPECT_EQ(summer[i], expected[i / 7]) << i;
    }
    Island island("empty", Season::winter);
    Painter& p = *island.painter;
    p._veggies(60, 75);
    p.drainQueue();
    // Snow tufts instead of plants (the snow cap drawn afterwards may deepen some of them).
    for (const QString& key : stems(p.art)) EXPECT_TRUE(key == "s3" || key == "s2" || key == "s1") << key.toStdString();
    const auto winter = keyCounts(p.art);
    EXPECT_EQ(winter.count("g3") + winter.count("g4") + winter.count("fr"), 0u);
}

TEST(IslandObras, WhatTheDispatcherQueues) {
    // Nothing built: the house and the pier at level 1, the rowboat at 0.62 x 40 along the pier.
    {
        Island island("empty");
        Painter& p = *island.painter;
        const DioramaLayout& L = island.world->layout;
        p._obras();
        const QPoint casa = L.anchors.value("casa"), muelle = L.anchors.value("muelle");
        const QPointF b = Obj(p, muelle.x(), muelle.y()).proj(turned({12, 0, -0.62 * 40}, L.pierYaw));
        ASSERT_EQ(p.queue.size(), 3u);
        EXPECT_EQ(p.queue[0].depth, casa.y() + 8);
        EXPECT_EQ(p.queue[1].depth, muelle.y() + 50);
        EXPECT_EQ(p.queue[2].depth, iround(b.y()) + 10);
        ASSERT_EQ(p.boxes.size(), 2);
        EXPECT_EQ(p.boxes.entries()[0].first, "obra:casa");
        EXPECT_EQ(p.boxes.entries()[1].first, "obra:muelle");
        const DioramaArt art = paintDiorama(*island.world);
        EXPECT_EQ(art.glows.size(), 1u);  // the house's one window; no lamp on the pier
    }
    // The sailboat away: its scaffold still stands at the mooring. Phase 0 shows nothing; the
    // lanterns' scaffold stands halfway along the path.
    {
        Island island("empty");
        DioramaWorld& w = *island.world;
        w.obraLevels.insert("velero", 1);
        w.expeditionAway = true;
        w.andamios = {{"velero", 2, 2}, {"faro", 1, 0}, {"farolillos", 1, 1}};
        Painter p(w);
        p._obras();
        const DioramaLayout& L = w.layout;
        ASSERT_EQ(p.queue.size(), 5u);
        EXPECT_EQ(p.queue[3].depth, L.anchors.value("velero").y() + 9);
        EXPECT_EQ(p.queue[4].depth, L.path()[5].y() + 9);
        EXPECT_TRUE(p.boxes.contains("obra:velero"));
        EXPECT_FALSE(p.boxes.contains("obra:faro"));
        EXPECT_TRUE(p.boxes.contains("obra:farolillos"));
    }
    // Every work of the largest island in its order, and all their glows.
    {
        Island island("max", Season::winter);
        Painter& p = *island.painter;
        const DioramaArt art = p.paint();
        QStringList keys;
        for (const auto& [key, box] : p.boxes) {
            keys << key;
            EXPECT_GE(box[2], 0) << key.toStdString();
        }
        EXPECT_EQ(keys, QStringList({"obra:casa", "obra:muelle", "obra:huerto", "obra:colmenas", "obra:farolillos",
                                     "obra:velero", "obra:molino", "obra:faro", "obra:terraza"}));
        std::map<int, int> radii;
        for (const Glow& g : art.glows) {
            if (g.radius != 10) radii[g.radius] += 1;  // 10: the Christmas trees' stars
        }
        // House 3, pier 2; terrace 2, lanterns 4, mill 1; lighthouse 1; the bonfire, the star and
        // the lamp among the decorations.
        EXPECT_EQ(radii, (std::map<int, int>{{11, 10}, {13, 2}, {15, 3}, {20, 1}}));
        EXPECT_TRUE(art.lamp && art.hives && art.chimney);
    }
}

TEST(IslandObras, TrackingOwnsWhatChanged) {
    Painter p(20, 20, Season::spring, kIslandSeed, false);
    const int g3 = p.k("g3"), g4 = p.k("g4"), o3 = p.k("o3"), ink = p.k("ink");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) p.put(x, y, g3);
    p._track("obra:a", [&] {
        p.enqueue(1, [&] {
            p.put(4, 5, o3);
            p.put(5, 5, o3);
            p.put(6, 5, g4);
            p.shade(7, 5);  // grass shaded by the work: no owner
        });
    });
    p._track("obra:b", [&] {
        p.enqueue(2, [&] {
            p.shade(6, 5);    // a's pixel only darkened: it loses its owner
            p.put(4, 5, ink);  // changed and set back: a keeps it
            p.put(4, 5, o3);
            p.put(5, 5, ink);
        });
    });
    p._track("obra:c", [] {});
    p.drainQueue();
    const auto owner = [&p](int x, int y) { return p.ownerAt(y * 20 + x); };
    EXPECT_EQ(owner(4, 5), "obra:a");
    EXPECT_EQ(p.ownerKeyAt(5 * 20 + 4), o3);
    EXPECT_EQ(owner(5, 5), "obra:b");
    EXPECT_EQ(owner(6, 5), "");
    EXPECT_EQ(owner(7, 5), "");
    EXPECT_EQ(p.boxes.value("obra:a"), (Painter::Box{4, 5, 7, 6}));
    EXPECT_EQ(p.boxes.value("obra:b"), (Painter::Box{5, 5, 6, 6}));
    EXPECT_EQ(p.boxes.value("obra:c"), (Painter::Box{20, 20, -1, -1}));  // nothing drawn: stays empty
    EXPECT_FALSE(p.capture.has_value());
}

TEST(IslandObras, ScaffoldPhases) {
    DioramaLayout layout({}, 0);
    const auto scaffold = [&layout](const char* kind, int level, int phase) {
        Painter p = portrait();
        p._scaffold(layout, 60, 75, kind, level, phase);
        const int depth = p.queue.empty() ? -1 : p.queue.back().depth;
        p.drainQueue();
        return std::pair{depth, std::move(p.art)};
    };
    EXPECT_EQ(scaffold("faro", 1, 0).first, -1);
    EXPECT_EQ(scaffold("faro", 1, 1).first, 84);
    EXPECT_EQ(scaffold("casa", 2, 1).first, 83);
    EXPECT_EQ(scaffold("muelle", 2, 1).first, 126);
    // Phase 1 is 4-unit poles and the low line; each phase adds to the last.
    const auto phase1 = scaffold("faro", 1, 1).second;
    const auto counts1 = keyCounts(phase1);
    EXPECT_GT(counts1.at("sa3"), 0);
    int topRow = 100;
    for (const QPoint& q : painted(phase1)) topRow = std::min(topRow, q.y());
    EXPECT_GE(topRow, 75 - 4 - int(1.25 * (4 * 0.866 + 6 * 0.5 * 0.906)) - 2);
    size_t before = painted(phase1).size();
    for (int phase = 2; phase <= 4; ++phase) {
        const size_t now = painted(scaffold("faro", 1, phase).second).size();
        EXPECT_GT(now, before) << phase;
        before = now;
    }
    // Only a work other than the house gets the stone block; the annex frame stands left of the house.
    EXPECT_GT(keyCounts(scaffold("faro", 1, 4).second).count("st1") + keyCounts(scaffold("faro", 1, 4).second).count("st3"), 0u);
    const auto house4 = keyCounts(scaffold("casa", 2, 4).second);
    EXPECT_EQ(house4.count("st1") + house4.count("st2") + house4.count("st3"), 0u);
    for (const QPoint& q : painted(scaffold("casa", 3, 2).second)) EXPECT_LT(q.x(), 60 - 10);
}

TEST(IslandObraPortrait, StageWaterAndKinds) {
    // A kind that is nothing stays transparent.
    const DioramaArt none = paintObraPortrait("castillo", 3, Season::summer);
    EXPECT_EQ(none.width, 120);
    EXPECT_EQ(none.height, 100);
    EXPECT_TRUE(none.clear);
    EXPECT_TRUE(painted(none).empty());
    // The pier and the sailboat float on dashed water lines; the house stands on nothing.
    for (const char* kind : {"muelle", "velero"}) {
        const DioramaArt art = paintObraPortrait(kind, 1, Season::summer);
        EXPECT_EQ(keyAt(art, 13, 73), "sea3") << kind;
        EXPECT_EQ(keyAt(art, 14, 73), "sea3") << kind;
        EXPECT_EQ(keyAt(art, 15, 72), "foam") << kind;
        EXPECT_EQ(art.indices[size_t(73 * 120 + 15)], 0) << kind;
        EXPECT_EQ(art.indices[size_t(73 * 120 + 18)], 0) << kind;  // u = 5: a gap
        EXPECT_EQ(keyAt(art, 21, 73), "sea3") << kind;
    }
    EXPECT_EQ(keyCounts(paintObraPortrait("casa", 2, Season::summer)).count("sea3"), 0u);
    // Three lanterns, each with its glow.
    EXPECT_EQ(paintObraPortrait("farolillos", 1, Season::summer).glows.size(), 3u);
}

TEST(IslandObraPortrait, StandingFramesAreTheTable) {
    struct Row { const char* kind; QStringList rows; Legend legend; };
    const Row table[] = {
        {"gallinas", {"......r..", ".....rwe.", ".....wwbb", "w...www..", "ww.wwww..", "wwwwwgw..", ".wwwggw..", "..wwww...", "...b.b..."},
         {{'w', "white"}, {'g', "grey"}, {'r', "fr"}, {'b', "beak"}, {'e', "ink"}}},
        {"gato", {"o.....o.o", "o.....ooo", ".o....oeo", ".oooooooo", ".odododo.", ".d.d..d.d"},
         {{'o', "fo"}, {'d', "w2"}, {'e', "ink"}}},
        {"conejos", {"....h.h", "....h.h", "...hhhh", "..hhhhe", "whhhhhh", "hhhhhh.", ".H..HH."},
         {{'h', "h1"}, {'H', "h0"}, {'e', "ink"}, {'w', "white"}}},
        {"patos", {".....gg..", "....gegbb", "h....gg..", "hhhhhhhh.", ".hhwwhh..", "..hhhh..."},
         {{'g', "g1"}, {'w', "white"}, {'b', "beak"}, {'h', "h2"}, {'e', "ink"}}},
        {"ovejas", {"..w.w.w..", ".wwwwwwkk", "wwWwwwkek", "wwwwwwwk.", "wwwwwwww.", ".sssssss.", ".k.k..k.k"},
         {{'w', "white"}, {'W', "cloud2"}, {'s', "cloud1"}, {'k', "ink"}, {'e', "grey"}}},
        {"cabras", {".......h.", "......hgg", "......gge", "g.....gg.", "ggggggg..", "gGGGGGg..", ".g.g.g.g."},
         {{'g', "st3"}, {'G', "st2"}, {'h', "w1"}, {'e', "ink"}}},
        {"caballo", {".........m..", "........mhh.", "........mhhe", ".......mhh..", "mhhhhhhhhh..", "mhhhhhhhhh..",
                     ".hhhhhhhh...", ".h.h...h.h..", ".h.h...h.h.."},
         {{'h', "w3"}, {'m', "w0"}, {'e', "ink"}}},
    };
    ASSERT_EQ(animalSprites().size(), std::size(table));
    for (const Row& row : table) {
        const AnimalSprite* s = animalSprite(row.kind);
        ASSERT_NE(s, nullptr) << row.kind;
        EXPECT_EQ(s->frames[0], row.rows) << row.kind;
        std::map<QChar, QString> got(s->legend.begin(), s->legend.end()), want(row.legend.begin(), row.legend.end());
        EXPECT_EQ(got, want) << row.kind;
    }
}

TEST(IslandObraPortrait, AnimalGroups) {
    // No sheep at level 0: only a grass patch of half-width 2 under the stage point.
    const DioramaArt none = paintObraPortrait("ovejas", 0, Season::summer);
    ASSERT_FALSE(painted(none).empty());
    for (const QPoint& q : painted(none)) {
        EXPECT_GE(q.x(), 58);
        EXPECT_LE(q.x(), 62);
        EXPECT_TRUE(QStringList({"g1", "g2", "g3"}).contains(keyAt(none, q.x(), q.y())));
    }
    // Two hens 12 pixels apart, the second turned round and 3 rows lower, on a patch of rows 76-82.
    const DioramaArt hens = paintObraPortrait("gallinas", 1, Season::summer);
    const AnimalSprite& hen = *animalSprite("gallinas");
    const std::map<QChar, QString> legend(hen.legend.begin(), hen.legend.end());
    for (int n = 0; n < 2; ++n) {
        const int left = 48 + 12 * n, top = 69 + 3 * n;
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 9; ++j) {
                const QChar c = hen.frames[0][i][n == 0 ? j : 8 - j];
                if (c != '.') {
                    EXPECT_EQ(keyAt(hens, left + j, top + i), legend.at(c)) << n << " " << i << " " << j;
                }
            }
        }
    }
    for (const QPoint& q : painted(hens)) {
        const QString key = keyAt(hens, q.x(), q.y());
        if (key == "g1" || key == "g2" || key == "g3") {
            EXPECT_GE(q.y(), 76);
            EXPECT_LE(q.y(), 82);
        }
    }
    // Ducks stand on water; a cat and a horse are always alone.
    const auto ducks = keyCounts(paintObraPortrait("patos", 2, Season::summer));
    EXPECT_GT(ducks.at("sea5"), 0);
    EXPECT_EQ(ducks.count("g2"), 0u);
    EXPECT_EQ(paintObraPortrait("gato", 3, Season::summer).indices, paintObraPortrait("gato", 1, Season::summer).indices);
    EXPECT_EQ(paintObraPortrait("caballo", 0, Season::summer).indices,
              paintObraPortrait("caballo", 2, Season::summer).indices);
    // A corrupt level draws at most eight animals, as level 4 does.
    EXPECT_EQ(paintObraPortrait("cabras", 2000000000, Season::summer).indices,
              paintObraPortrait("cabras", 4, Season::summer).indices);
    EXPECT_NE(paintObraPortrait("cabras", 3, Season::summer).indices,
              paintObraPortrait("cabras", 4, Season::summer).indices);
    EXPECT_TRUE(painted(paintObraPortrait("cabras", -3, Season::summer)).size() > 0);  // a bare patch
}

TEST(IslandObras, OwnersStartEmptyOnEveryPainting) {
    // The owner buffers are kept from one island painting for the next: nothing of the largest
    // island's trees and works may show through in the bare island painted after it.
    {
        Island max("max");
        max.painter->paint();
    }
    Island bare("empty");
    bare.painter->paint();
    std::set<QString> owners;
    for (int c = 0; c < bare.painter->width * bare.painter->height; ++c) owners.insert(bare.painter->ownerAt(c));
    EXPECT_EQ(owners, (std::set<QString>{"", "obra:casa", "obra:muelle"}));
}
