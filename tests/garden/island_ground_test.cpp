// The island's ground details (path, pond, scatter, decorations) and what the scene reads off the
// finished picture (hit masks, sway patches, animal spots).
#include "garden/island_fixture.h"
#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace verdanel;
using namespace verdanel::island;

namespace {

constexpr double kTau = 6.283185307179586;

QString keyAt(const DioramaArt& art, int x, int y) { return art.palette.keys()[art.indices[size_t(y * art.width + x)]]; }

double pondD(int x, int y, QPoint pond) {
    const double dx = (x + 0.5 - pond.x()) / 38.75, dy = (y + 0.5 - pond.y()) / 18.125;
    return std::sqrt(dx * dx + dy * dy) / pondShape(std::atan2(dy, dx));
}

// A fixture's painter with the ground painted, nothing queued yet.
struct Ground {
    std::unique_ptr<DioramaWorld> world;
    std::unique_ptr<Painter> p;
    Ground(const char* fixture, Season season) {
        world = fixtures::loadWorld(fixture);
        world->season = season;
        p = std::make_unique<Painter>(*world);
        p->_island();
        p->_sea();
        p->_terrain();
    }
};

}  // namespace

TEST(IslandPond, WinterIceAndTheFarBank) {
    for (const Season season : {Season::winter, Season::summer}) {
        Ground g("typical", season);
        Painter& p = *g.p;
        const IslandRandom before = p.random;
        p._pathAndPond();
        IslandRandom a = before, b = p.random;
        EXPECT_EQ(a.next(), b.next());  // the painter's generator is not touched
        const QPoint pond = g.world->layout.pond;
        const std::set<QString> winterWater = {"ice0", "ice1", "ice2", "ice3", "s2", "g1", "e1", "e2", "sea1", "sea3", "w1", "ink"};
        for (int y = pond.y() - 27; y <= pond.y() + 27; ++y) {
            for (int x = pond.x() - 58; x <= pond.x() + 58; ++x) {
                if (pondD(x, y, pond) > 1) continue;
                const QString key = keyAt(p.art, x, y);
                if (pondD(x, y - 3, pond) > 1) {
                    // The far bank: grass on its top row, dithered earth below.
                    const QString want = pondD(x, y - 1, pond) > 1 ? "g1" : (Painter::_bayer(x, y) >= 0.3 ? "e2" : "e1");
                    // (In summer the back reeds and bank stones stand on it.)
                    if (season == Season::winter) EXPECT_EQ(key, want) << x << "," << y;
                } else if (season == Season::winter) {
                    EXPECT_TRUE(winterWater.count(key)) << key.toStdString();
                }
            }
        }
        if (season == Season::winter) {
            // The hole shows open water, its highlight and the pole's tip.
            const int hx = pond.x() + 15, hy = iround(pond.y() + 2.5);
            EXPECT_EQ(keyAt(p.art, hx + 2, hy + 1), "sea1");
            EXPECT_EQ(keyAt(p.art, hx + 1, hy), "sea3");
            EXPECT_EQ(keyAt(p.art, hx + 15, hy - 6), "ink");
        } else {
            // The same reeds on every painting.
            Ground again("typical", season);
            again.p->_pathAndPond();
            EXPECT_EQ(again.p->art.indices, p.art.indices);
        }
    }
}

TEST(IslandScatter, SeasonsCrowdingAndShoreRocks) {
    const auto queued = [](Season season, bool crowded) {
        Ground g("typical", season);
        if (crowded) {
            DioramaLayout& L = g.world->layout;
            for (int y = 0; y < L.height; y += 10)
                for (int x = 0; x < L.width; x += 40) L.anchors.insert(QString("x%1_%2").arg(x).arg(y), QPoint(x, y));
        }
        g.p->_scatter();
        std::vector<int> depths;
        for (const auto& e : g.p->queue) depths.push_back(e.depth);
        return std::make_pair(depths, g.world->layout);
    };
    // A crowded island keeps its coast bare: summer has only its 22 flower patches and the four
    // shore rocks, winter only the rocks.
    const auto [crowdedSummer, L] = queued(Season::summer, true);
    EXPECT_EQ(crowdedSummer.size(), 22u + 4u);
    EXPECT_EQ(queued(Season::winter, true).first.size(), 4u);
    std::vector<int> rocks;
    for (double t : {0.25, 1.1, 2.75, -0.4}) rocks.push_back(L.seaPoint(t).y());
    EXPECT_EQ(std::vector<int>(crowdedSummer.end() - 4, crowdedSummer.end()), rocks);
    // Winter drops the mushrooms and the flowers, but places everything else where summer does.
    const auto summer = queued(Season::summer, false).first;
    const auto winter = queued(Season::winter, false).first;
    EXPECT_LT(winter.size(), summer.size() - 22);
    EXPECT_GT(winter.size(), 4u);
}

TEST(IslandScatter, FlowersOnlyOnGroundThatDarkens) {
    Ground g("empty", Season::spring);
    Painter& p = *g.p;
    const DioramaLayout& L = g.world->layout;
    // A patch of top ground far from the pond: stone on the left, grass on the right.
    const int x0 = L.cx - 20, y0 = L.cy - 60;
    const int st2 = p.k("st2"), g3 = p.k("g3");
    for (int y = y0 - 12; y <= y0 + 12; ++y) {
        for (int x = x0 - 14; x <= x0 + 14; ++x) {
            p.top[size_t(p.cell(x, y))] = 1;
            p.art.indices[size_t(p.cell(x, y))] = uint8_t(x < x0 ? st2 : g3);
        }
    }
    ASSERT_FALSE(pondD(x0, y0, L.pond) < 1.3);
    IslandRandom random(1);
    p._flowers(x0, y0, 400, {"fy", "fw", "fp", "fr"}, random);
    int flowers = 0;
    for (int y = y0 - 12; y <= y0 + 12; ++y) {
        for (int x = x0 - 14; x <= x0 + 14; ++x) {
            const QString key = keyAt(p.art, x, y);
            if (x < x0 - 1) EXPECT_EQ(key, "st2") << x << "," << y;
            if (x > x0 + 1 && key != "g3") ++flowers;
        }
    }
    EXPECT_GT(flowers, 20);
}

TEST(IslandAdornos, PlacesSpritesAndGlows) {
    // A lamp at (100, 200): nine rows up to its base, three columns wide, its glow mid-height.
    {
        Painter p(200, 220, Season::summer, kObraPortraitSeed, true);
        p._adorno("farol", 100, 200);
        p._adorno("desconocido", 50, 50);
        ASSERT_EQ(p.queue.size(), 1u);
        p.drainQueue();
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 200; ++x) {
                const QString key = keyAt(p.art, x, y);
                if (key == "ink" || key == "glow1") {
                    EXPECT_TRUE(x >= 99 && x <= 101 && y >= 192 && y <= 200) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(keyAt(p.art, 100, 194), "glow1");
        EXPECT_EQ(keyAt(p.art, 100, 200), "ink");
        ASSERT_EQ(p.art.glows.size(), 1u);
        EXPECT_EQ(p.art.glows[0], (Glow{100, 196, 11}));
    }
    // The kite is centred by its five-character first row; the sixth column still shows.
    {
        Painter p(100, 100, Season::spring, kObraPortraitSeed, true);
        p._adorno("cometa", 50, 60);
        p.drainQueue();
        EXPECT_EQ(keyAt(p.art, 51, 50), "fb");  // row 0, column 3
        EXPECT_EQ(keyAt(p.art, 53, 52), "fb");  // row 2, column 5
    }
    // Beach ones in a row along the beach, the others at the coast angles; only the first eight.
    {
        Ground g("empty", Season::summer);
        const DioramaLayout& L = g.world->layout;
        g.p->_adornos(L, {"sombrilla", "hamaca", "cubo", "flotador", "toldo", "tumbona", "castillo", "farolillo",
                          "farol", "hoguera"});
        ASSERT_EQ(g.p->queue.size(), 8u);
        const auto [b0, b1] = L.beachSpan();
        const int beachX[] = {0, -1, 1, 2, 3, 4, 5};  // list position -> beach slot (the hammock is on the coast)
        const int positions[] = {0, 2, 3, 4, 5, 6};
        for (int i = 0; i < 6; ++i) {
            const int x = iround((beachX[positions[i]] * 0.11 + 0.36) * (b1 - b0) + b0);
            EXPECT_EQ(g.p->queue[size_t(positions[i])].depth, L.shoreY(x) - iround(L.beachDepth(x) * 0.9 + 6));
        }
        const QPointF hammock = L.coastPoint(0.55, 0.84);
        EXPECT_EQ(g.p->queue[1].depth, iround(hammock.y() - L.elevation(hammock.x(), hammock.y())));
        g.p->drainQueue();
        const QPointF lantern = L.coastPoint(-0.25, 0.84);
        ASSERT_EQ(g.p->art.glows.size(), 1u);
        EXPECT_EQ(g.p->art.glows[0].x, iround(lantern.x()));
    }
    // In spring the seventh stands at 0.78 of the coast radius.
    {
        Ground g("empty", Season::spring);
        const DioramaLayout& L = g.world->layout;
        g.p->_adornos(L, {"cometa", "columpio", "nido", "macetas", "regadera", "banderines", "carretilla", "pajarera"});
        ASSERT_EQ(g.p->queue.size(), 8u);
        const QPointF c = L.coastPoint(2.75, 0.78);
        EXPECT_EQ(g.p->queue[6].depth, iround(c.y() - L.elevation(c.x(), c.y())));
    }
}

TEST(IslandHitMasks, SilhouettesFollowWhatShows) {
    Painter p(40, 40, Season::spring, kIslandSeed, false);
    const int g3 = p.k("g3"), o3 = p.k("o3"), o4 = p.k("o4"), bot = p.k("bot1");
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) p.put(x, y, g3);
    Crown crown{5, 5, 20, 20, 8, 1.5, {}, {}};
    const auto draw = [&](const QString& id, int colour, int x0, int x1) {
        const auto before = p.grab(crown);
        for (int y = 10; y < 20; ++y)
            for (int x = x0; x < x1; ++x) p.put(x, y, colour);
        p._claim(id, crown, before, p.grab(crown));
    };
    draw("far", o3, 10, 16);
    draw("near", o4, 8, 18);  // covers the far tree completely
    draw("bottled", o3, 20, 24);
    p.put(21, 12, bot);  // a bottle over a tree pixel: it still owns it, but it no longer shows
    EXPECT_FALSE(p._silhouette("far", 5, 5, 25, 25));
    EXPECT_FALSE(p._silhouette("nobody", 5, 5, 25, 25));
    const auto near = p._silhouette("near", 5, 5, 25, 25);
    ASSERT_TRUE(near);
    EXPECT_EQ((std::array<int, 4>{near->x, near->y, near->w, near->h}), (std::array<int, 4>{8, 10, 10, 10}));
    const auto bottled = p._silhouette("bottled", 5, 5, 25, 25);
    ASSERT_TRUE(bottled);
    EXPECT_EQ(bottled->mask[size_t((12 - bottled->y) * bottled->w + (21 - bottled->x))], 0);
    EXPECT_EQ(bottled->mask[size_t((13 - bottled->y) * bottled->w + (21 - bottled->x))], 1);
}

TEST(IslandHitMasks, SwayPatches) {
    Painter p(30, 30, Season::spring, kIslandSeed, false);
    const int g3 = p.k("g3"), o3 = p.k("o3"), ink = p.k("ink");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) p.put(x, y, g3);
    Crown crown{5, 5, 10, 10, 4, 0.5, {}, {}};
    crown.before = p.grab(crown);
    for (int y = 6; y < 12; ++y)
        for (int x = 8; x < 11; ++x) p.put(x, y, o3);
    crown.after = p.grab(crown);
    p.put(11, 7, ink);  // drawn later, right of the crown's row 2
    const auto patch = p._swayPatch(crown);
    ASSERT_TRUE(patch);
    const auto cellOf = [](int x, int y) { return (y - 5) * 10 + (x - 5); };
    const auto has = [](const std::vector<std::pair<int, int>>& m, int c) {
        for (const auto& e : m) if (e.first == c) return true;
        return false;
    };
    // Rows 6..8 move (cut 4 from row 5): the right edge grows, the left edge uncovers the grass.
    EXPECT_TRUE(has(patch->right, cellOf(11, 6)));
    EXPECT_FALSE(has(patch->right, cellOf(11, 7)));  // the later drawing is never covered
    EXPECT_TRUE(has(patch->right, cellOf(8, 7)));
    EXPECT_TRUE(has(patch->left, cellOf(7, 8)));
    EXPECT_FALSE(has(patch->left, cellOf(7, 9)));  // below the cut
    EXPECT_EQ(patch->phase, 0.5);
    crown.cut = 0;
    EXPECT_FALSE(p._swayPatch(crown));
    crown.cut = 4;
    crown.after.clear();
    EXPECT_FALSE(p._swayPatch(crown));
}

TEST(IslandAnimals, DucksHerdsAndBadKinds) {
    const auto world = fixtures::loadWorld("typical");
    world->animals = {};
    world->animals.insert("patos", 3);
    world->animals.insert("dragones", 2);
    world->animals.insert("gato", 0);
    world->animals.insert("gallinas", 5000);  // a corrupt count: at most eight are placed
    world->animals.insert("ovejas", 3);
    const DioramaArt art = paintDiorama(*world);
    std::vector<AnimalSpot> ducks, walkers;
    for (const AnimalSpot& a : art.animals) (a.kind == "patos" ? ducks : walkers).push_back(a);
    ASSERT_EQ(ducks.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ducks[size_t(i)].orbit);
        EXPECT_EQ(QPoint(ducks[size_t(i)].x, ducks[size_t(i)].y), world->layout.pond);
        EXPECT_DOUBLE_EQ(ducks[size_t(i)].phase, i * kTau / 3);
        EXPECT_EQ(ducks[size_t(i)].radius, i == 1 ? 21 : 15);
    }
    int hens = 0;
    for (const AnimalSpot& a : walkers) {
        EXPECT_TRUE(a.kind == "gallinas" || a.kind == "ovejas");
        EXPECT_EQ(a.radius, 9);
        EXPECT_FALSE(a.orbit);
        hens += a.kind == "gallinas";
    }
    EXPECT_LE(hens, 8);
    EXPECT_GT(walkers.size(), 2u);
    for (size_t i = 0; i < walkers.size(); ++i)
        for (size_t j = i + 1; j < walkers.size(); ++j)
            EXPECT_FALSE(std::abs(walkers[i].x - walkers[j].x) < 16 && std::abs(walkers[i].y - walkers[j].y) <= 10);
}

TEST(IslandHitMasks, ThePassStoresTreesBeforeWorks) {
    const auto world = fixtures::loadWorld("typical");
    Painter p(*world);
    const DioramaArt art = p.paint();
    ASSERT_FALSE(art.silhouettes.empty());
    bool works = false;
    for (const auto& [key, mask] : art.silhouettes) {
        const bool work = key.startsWith("obra:");
        EXPECT_FALSE(works && !work) << key.toStdString();  // no tree after the first work
        works = works || work;
        EXPECT_EQ(mask.mask.size(), size_t(mask.w * mask.h));
        EXPECT_GE(mask.w, 1);
    }
    EXPECT_TRUE(works);
    size_t swaying = 0;
    for (const auto& tree : p.trees) swaying += tree.sways;
    EXPECT_GT(art.sway.size(), 0u);
    EXPECT_LE(art.sway.size(), swaying);
}
