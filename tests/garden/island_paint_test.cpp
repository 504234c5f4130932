#include "garden/island_fixture.h"
#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace verdanel;
using namespace verdanel::island;

namespace {

// The keys of a painted pixel's index.
QString keyAt(const Painter& p, int x, int y) { return p.palette().keys()[p.art.indices[size_t(y * p.width + x)]]; }

}  // namespace

TEST(IslandProjection, ColumnsWallsAndTop) {
    const auto world = fixtures::loadWorld("typical");
    Painter p(*world);
    p._island();
    const int W = p.width, H = p.height;
    for (int y = 0; y < H; ++y) {  // the first column lies far out at sea
        EXPECT_EQ(p._cell[size_t(y * W)], -1);
        EXPECT_EQ(p.land[size_t(y * W)], 0);
    }
    int runs = 0, tops = 0, landNotTop = 0;
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            const size_t i = size_t(y * W + x);
            EXPECT_EQ(p.land[i] == 1, p._cell[i] >= 0);
            if (p.top[i]) {
                ++tops;
                EXPECT_TRUE(p.land[i]);
                EXPECT_FALSE(p._wall[i]);
            } else if (p.land[i]) {
                ++landNotTop;
            }
            if (!p._wall[i] || (y > 0 && p._wall[i - size_t(W)])) continue;
            // The top of a wall run: rows count 1..L down to its bottom pixel.
            const int L = p._wallLen[i];
            for (int r = 1; r <= L; ++r) {
                const size_t k = size_t((y + r - 1) * W + x);
                EXPECT_TRUE(p._wall[k]);
                EXPECT_EQ(p._wallRow[k], r);
                EXPECT_EQ(p._wallLen[k], L);
            }
            EXPECT_TRUE(y + L == H || !p._wall[size_t((y + L) * W + x)]);
            ++runs;
        }
    }
    EXPECT_GT(runs, 50);
    EXPECT_GT(tops, 10000);
    EXPECT_GT(landNotTop, 1000);  // beaches, cliffs and low shore
    // A cell at the window's left edge reads -26 for its missing neighbour.
    EXPECT_EQ(p._gx0, std::max(0, int(std::floor(world->layout.cx - 1.4 * world->layout.rx - 12))));
}

TEST(IslandSea, BandsShallowsAndFoam) {
    const auto world = fixtures::loadWorld("typical");
    const DioramaLayout& L = world->layout;
    Painter p(*world);
    p._island();
    p._sea();
    const int W = p.width, H = p.height;
    const auto [b0, b1] = L.beachSpan();
    std::set<QString> used;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y * W + x);
            if (p.land[i]) {
                EXPECT_EQ(p._dist[i], 0);
                EXPECT_EQ(p.art.indices[i], 0);  // the sea leaves land alone
                continue;
            }
            const QString key = keyAt(p, x, y);
            used.insert(key);
            if (p._dist[i] == 1) EXPECT_EQ(key, "foam") << x << "," << y;
            if (key.startsWith("sh")) {
                EXPECT_GE(y, L.cy + 0.4 * L.ry);
                EXPECT_GT(x, b0 - 4);
                EXPECT_LT(x, b1 + 4);
            }
            if (p._dist[i] >= 41) EXPECT_EQ(key, "sea1") << x << "," << y;  // v >= 32.2 whatever the ripple
            EXPECT_EQ((*p.art.openWater)[i], p._dist[i] >= 18 ? 1 : 0);
        }
    }
    EXPECT_EQ(used.count("sea0"), 0u);
    for (const char* key : {"sea1", "sea2", "sea3", "sea4", "sea5", "sea6", "foam", "sh0", "sh1", "sh2"}) {
        EXPECT_EQ(used.count(key), 1u) << key;
    }
    // A sea without land: every distance 999, all open water.
    auto emptyWorld = fixtures::loadWorld("empty");
    Painter q(*emptyWorld);
    q._sea();
    EXPECT_EQ(q._dist[0], 999);
    EXPECT_EQ((*q.art.openWater)[100], 1);
}

TEST(IslandGround, KeysAndTufts) {
    for (const char* name : {"empty", "max"}) {
        const auto world = fixtures::loadWorld(name);
        const DioramaLayout& L = world->layout;
        Painter p(*world);
        p._island();
        p._sea();
        p._groundColours();
        const std::set<QString> allowed = {"g0", "g1", "g2", "g3", "g4", "g5", "sa0", "sa1", "sa2", "sa3", "st0",
                                           "st1", "st2", "st3", "e0", "e1", "e2", "e3", "e4", "fw", "sea6"};
        std::set<QString> seen;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                if (!p.land[size_t(y * p.width + x)]) continue;
                seen.insert(keyAt(p, x, y));
                EXPECT_EQ(allowed.count(keyAt(p, x, y)), 1u) << keyAt(p, x, y).toStdString();
            }
        EXPECT_GE(seen.size(), 15u) << name;
        EXPECT_EQ(p.palette().size(), 111);
        const auto [b0, b1] = L.beachSpan();
        EXPECT_FALSE(p.art.beach.empty());
        for (const QPoint& b : p.art.beach) {
            EXPECT_GE(b.x(), b0);
            EXPECT_LE(b.x(), b1);
        }

        // Tufts: (rx * ry) ~/ 9 tries of x then y, a real only on suitable grass.
        std::vector<uint8_t> indices = p.art.indices;
        p._grassTufts();
        IslandRandom replay(kIslandSeed);
        const int tries = (L.rx * L.ry) / 9;
        EXPECT_EQ(tries, std::string(name) == "empty" ? 1467 : 3542);
        int reals = 0;
        const auto G = [&p](int i) { return p.k(QStringLiteral("g%1").arg(i)); };
        for (int t = 0; t < tries; ++t) {
            const int x = replay.nextInt(p.width), y = replay.nextInt(p.height);
            const auto at = [&](int xx, int yy) { return size_t(yy * p.width + xx); };
            if (!p.top[at(x, y)] || y + 3 >= p.height || !p.top[at(x, y + 3)]) continue;
            int j = -1;
            for (int g = 1; g <= 3; ++g) j = indices[at(x, y)] == G(g) ? g : j;
            if (j < 0) continue;
            ++reals;
            const int tuft = replay.nextDouble() < 0.65 ? G(std::min(j + 1, 5)) : G(std::max(j - 1, 0));
            for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, 1)}) indices[at(x + d.x(), y + d.y())] = uint8_t(tuft);
        }
        EXPECT_GT(reals, 100);
        EXPECT_EQ(indices, p.art.indices);
        EXPECT_EQ(replay.next(), p.random.next());  // the generator moved exactly as far
    }
}

TEST(IslandPass, ShoreSpotsAndBottles) {
    const auto world = fixtures::loadWorld("typical");
    const DioramaLayout& L = world->layout;
    Painter p(*world);
    const DioramaArt art = p.paint();
    ASSERT_FALSE(art.shore.empty());
    for (const ShorePoint& s : art.shore) {
        const size_t i = size_t(s.y * art.width + s.x);
        EXPECT_EQ((s.x + s.y) % 2, 0);
        EXPECT_EQ(p._dist[i], 2);
        EXPECT_EQ(s.angle, std::atan2(double(s.y - L.cy) / L.ry, double(s.x - L.cx) / L.rx));
    }
    EXPECT_LE(art.groundSpots.size(), 60u);
    EXPECT_GT(art.groundSpots.size(), 0u);
    for (const QPoint& g : art.groundSpots) EXPECT_TRUE(p.top[size_t(g.y() * art.width + g.x())]);
    EXPECT_LE(art.deepSpots.size(), 24u);
    for (const QPoint& d : art.deepSpots) {
        const int dist = p._dist[size_t(d.y() * art.width + d.x())];
        EXPECT_GE(dist, 13);
        EXPECT_LE(dist, 42);
    }
    // Bottles are sprites at their own row.
    ASSERT_EQ(L.bottles.size(), 3u);
    for (const QPoint& b : L.bottles) {
        const size_t body = size_t((b.y() - 1) * art.width + b.x() - 2);
        EXPECT_EQ(art.palette.keys()[art.indices[body]], "bot1");
        EXPECT_EQ(art.depthValues()[body], b.y());
        const size_t ripple = size_t((b.y() + 2) * art.width + b.x() - 4);
        EXPECT_EQ(art.palette.keys()[art.indices[ripple]], "sea6");
    }
    // The bottles, one sprite per tree, the works (house, pier, rowboat, vegetable garden and
    // lighthouse) and the ground's scattered things.
    Painter scatter(*world);
    scatter._scatter();
    EXPECT_EQ(p.spriteCount, 3 + int(L.plants.size()) + 5 + int(scatter.queue.size()));

    // An island without anything still has its house and pier, so a depth buffer; levels default
    // for the house and the pier.
    const auto empty = fixtures::loadWorld("empty");
    EXPECT_TRUE(paintDiorama(*empty).hasDepth());
    EXPECT_EQ(empty->level("casa"), 1);
    EXPECT_EQ(empty->level("muelle"), 1);
    EXPECT_EQ(empty->level("faro"), 0);
    EXPECT_EQ(world->level("casa"), 2);
}

// Goldens of the fixtures' islands. A digest changes only on purpose, after a person looked at
// the PNGs of `make island`, with a note in the commit; a failure prints the new digest.
TEST(IslandGoldens, FixtureDigests) {
    struct Golden { const char* name; const char* indices; const char* depth; const char* lists; };
    const Golden goldens[] = {
        // The bare island with its house and pier (both level 1), the moored rowboat, the path, the
        // pond and the scattered ground things (looked at in every light).
        {"empty", "b7eb75db1f74f0b904cf7941c4041b1c27baf893139fe678fc253732658f6114",
         "39946dc7083a699bf3f7f3cb5c17e2d29cd9392e05a5b7f8fa510223bce850d9",
         "952e5127e7582404d9e36435e56523190b79126739b221a791338bfb239162ab"},
        // With the trees, the level-2 house and pier, the vegetable garden, the lighthouse, the pond's
        // reeds and pads, flowers, hit masks, sway patches and animals (looked at in every light,
        // with the tree and works sheets of `make island`).
        {"typical", "c094731c413e5be09df42019fed18724bb471e9ae9178b25352444f3945313cc",
         "a687585072c625c1196af9f46ecc8f44ded5b5974c6ebe33aa96be1225af98aa",
         "f05238b722f10385efde47eb0ffffe44740f00ea3386955d58dc5688f24b4d6e"},
        // Every work at its top level in winter at Christmas, with two scaffolds, the frozen pond
        // and eight winter decorations.
        {"max", "fe1058863f2deff1fa039282667f1fb2b1a50850e721a6c938e05326e2eec2b0",
         "8d74e1bcb8330cb1c8dc596bb66096fc7f27ec6c5e51515ad86235c8e3e835a4",
         "dd6010e4aea020423329e391ad99eb79ad860f30cb7599310ffee435435f2e40"},
    };
    for (const Golden& g : goldens) {
        const auto world = fixtures::loadWorld(g.name);
        const DioramaArt first = paintDiorama(*world);
        const DioramaArt second = paintDiorama(*world);
        const auto d = fixtures::digests(first);
        const auto again = fixtures::digests(second);
        EXPECT_EQ(d.indices, again.indices);
        EXPECT_EQ(d.depth, again.depth);
        EXPECT_EQ(d.lists, again.lists);
        EXPECT_EQ(d.indices.toStdString(), g.indices) << g.name;
        EXPECT_EQ(d.depth.toStdString(), g.depth) << g.name;
        EXPECT_EQ(d.lists.toStdString(), g.lists) << g.name;
    }
}

// The tree sheets of `make island` (every species, level and state as portraits), pinned likewise.
TEST(IslandGoldens, TreeSheetDigests) {
    EXPECT_EQ(fixtures::sheetDigest(fixtures::paintTreeSheet(Season::winter)),
              "a2a68351c1235501953361f4dc77acb86b70463f54ab32e66b7d26082d6969bd");
    EXPECT_EQ(fixtures::sheetDigest(fixtures::paintTreeSheet(Season::autumn)),
              "9170966afe628ff8bf330609d9574a91954434bd6d666801e7f527855e5a5be2");
    EXPECT_EQ(fixtures::sheetDigest(fixtures::paintTreeSheet(Season::spring)).toStdString(),
              "9ab739ef0f5ebf16c489f085cf11d66b6c03b884e0ce6f65d840dfe1dbefb43f");
    EXPECT_EQ(fixtures::sheetDigest(fixtures::paintTreeSheet(Season::summer)).toStdString(),
              "a123ee1d8fca609ace10f90ec9d0f96a888a74694217fa187b38115ee0892058");
}

// The works sheets of `make island` (every work and level, scaffold phases, animal groups), pinned
// likewise, in a summer and a winter palette (portraits have no snow in any season).
TEST(IslandGoldens, WorksSheetDigests) {
    EXPECT_EQ(fixtures::worksSheetDigest(fixtures::paintWorksSheet(Season::summer)).toStdString(),
              "5bc26b2f19ea25149db45183fe7f13df6c41a58f4ac02d59a76437450ce2728d");
    EXPECT_EQ(fixtures::worksSheetDigest(fixtures::paintWorksSheet(Season::winter)).toStdString(),
              "00f6e4cd36ca2df240b53398a73b5046f68b1e19343cb15b3e056b62a888abd5");
}
