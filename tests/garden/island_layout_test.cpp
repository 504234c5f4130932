/*
 * Checks the geometry a DioramaLayout works out from a plant list, a bottle count and an optional
 * map of levels. The tests build their own layouts and compare the finished fields and point
 * queries with fixed numbers, or with the placement formula written out a second time. They go
 * from grid size and plant placement, through the anchors of the works, to the coast and the
 * terrain heights those anchors stand on. A deliberate change to the ranking, the hash jitter or
 * the coast shape therefore means updating numbers here too.
 */
#include "garden/island/diorama_layout.h"
#include "garden/model/tree_species.h"

#include "core/stable_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace verdanel;
using namespace verdanel::island;

namespace {

// Ids are padded to three digits so that text order equals numeric order (p009 before p010). The
// capacity checks rely on this when they expect the last ids to be left out.
QList<GardenPlant> makePlants(int count, PlantStage stage = PlantStage::tree, const QString& prefix = "p") {
    QList<GardenPlant> out;
    for (int i = 0; i < count; ++i) {
        GardenPlant p;
        p.id = QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QChar('0'));
        p.stage = stage;
        p.species = speciesByKey("roble");
        out.append(p);
    }
    return out;
}

// Cells are compared relative to the middle one, so a single expected list serves every grid size.
// With n = 5 the cell (2, 2) becomes (0, 0).
QPoint offsetOf(const DioramaLayout& L, const QPoint& cell) { return cell - QPoint(L.n / 2, L.n / 2); }

}  // namespace

// The plant counts sit on both sides of each step in size: 6 and 7, 12 and 13, 14 and 15.
TEST(IslandLayout, SizesByPlantCount) {
    struct Row { int plants, n, rx, ry, width, height, cx, cy, zone, estimate; };
    const Row rows[] = {
        {0, 5, 163, 81, 564, 393, 282, 181, 19, 10},   {6, 5, 163, 81, 564, 393, 282, 181, 19, 10},
        {7, 7, 163, 81, 564, 393, 282, 181, 31, 18},   {12, 7, 163, 81, 564, 393, 282, 181, 31, 18},
        {13, 9, 207, 103, 652, 437, 326, 203, 47, 22}, {14, 9, 207, 103, 652, 437, 326, 203, 47, 22},
        {15, 11, 253, 126, 744, 483, 372, 226, 75, 34},
    };
    for (const Row& r : rows) {
        const DioramaLayout L(makePlants(r.plants), 0);
        EXPECT_EQ(L.n, r.n) << r.plants;
        EXPECT_EQ(std::tie(L.rx, L.ry, L.width, L.height, L.cx, L.cy),
                  std::tie(r.rx, r.ry, r.width, r.height, r.cx, r.cy)) << r.plants;
        // The usable cells are counted independently of _rank: inside the zone and not under the
        // pond. The ranking must then hold exactly that many.
        int zone = 0;
        for (int row = 0; row < L.n; ++row)
            for (int col = 0; col < L.n; ++col) {
                const bool pond = std::count(L.pondCells.begin(), L.pondCells.end(), QPoint(col, row)) > 0;
                zone += !pond && L._inZone(col, row);
            }
        EXPECT_EQ(zone, r.zone) << r.plants;
        EXPECT_EQ(int(L._rank(false).size()), r.zone);
        // The estimate is a separate figure from the real capacity: 10 against 19 cells on the
        // smallest grid, 34 against 75 on the largest.
        EXPECT_EQ(L._alternate(L.n), r.estimate) << r.plants;
        // Plants beyond the capacity are dropped without an error. None of these rows reaches it;
        // the next test does.
        EXPECT_EQ(int(L.plants.size()), std::min(r.plants, r.zone));
    }
    // No plants: works, pond, pier, boat and bottles are still placed.
    const DioramaLayout empty({}, 2);
    EXPECT_TRUE(empty.plants.empty());
    for (const char* kind : {"casa", "terraza", "huerto", "colmenas", "molino", "farolillos", "faro", "muelle", "velero"}) {
        EXPECT_TRUE(empty.anchors.contains(kind)) << kind;
    }
    // Entries keep their insertion order, so this also fixes the boat as the last anchor placed.
    EXPECT_EQ(empty.anchors.entries().back().first, "velero");
    EXPECT_EQ(empty.bottles.size(), 2u);
    EXPECT_EQ(empty.discs.size(), 6u);
}

TEST(IslandLayout, PlacementOrderAndCapacity) {
    // 80 growing plants: 75 cells, the last five by id are left out.
    const DioramaLayout full(makePlants(80), 0);
    ASSERT_EQ(full.plants.size(), 75u);
    for (int i = 0; i < 80; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 3, 10, QChar('0'));
        EXPECT_EQ(full.plantOf(id) != nullptr, i < 75) << i;
    }
    EXPECT_EQ(full.plantOf("nobody"), nullptr);
    for (size_t i = 1; i < full.plants.size(); ++i) EXPECT_LE(full.plants[i - 1].y, full.plants[i].y);

    // Harvested plants only take what the growing ones left.
    QList<GardenPlant> mixed = makePlants(74);
    // 74 growing plants leave one of the 75 cells free, so h000 gets it and h001 and h002 go
    // without.
    mixed += makePlants(3, PlantStage::harvested, "h");
    const DioramaLayout crowded(mixed, 0);
    EXPECT_EQ(crowded.plants.size(), 75u);
    EXPECT_NE(crowded.plantOf("h000"), nullptr);
    EXPECT_EQ(crowded.plantOf("h001"), nullptr);

    // Input order does not matter.
    QList<GardenPlant> twelve = makePlants(12);
    twelve[3].stage = PlantStage::harvested;
    twelve[5].stage = PlantStage::seed;
    QList<GardenPlant> reversed(twelve.rbegin(), twelve.rend());
    const DioramaLayout a(twelve, 3), b(reversed, 3);
    ASSERT_EQ(a.plants.size(), b.plants.size());
    for (size_t i = 0; i < a.plants.size(); ++i) {
        EXPECT_EQ(a.plants[i].plant.id, b.plants[i].plant.id);
        EXPECT_EQ(QPoint(a.plants[i].x, a.plants[i].y), QPoint(b.plants[i].x, b.plants[i].y));
        EXPECT_EQ(a.plants[i].growth, DioramaLayout::sizeOf(a.plants[i].plant));
    }
    EXPECT_EQ(a.plantOf(twelve[5].id)->growth, 0.3);

    // A lone plant lands on one of the five first cells, chosen by its id's hash, with its jitter.
    const DioramaLayout lone(makePlants(1), 0);
    const auto ranked = lone._rank(false);
    const QString id = "p000";
    const QPoint cell = ranked[size_t(stableHash(id) % 5)];
    // The jitter uses a second hash, of the id plus a suffix, so it does not simply follow from
    // the cell choice. Its low byte maps to -0.15 .. 0.15 of a cell: byte 255 gives 0.15, which is
    // 5.25 px at 35 px per cell.
    const qint64 h = stableHash(id + QString::fromUtf8("·sitio"));
    const double jx = ((h & 255) / 255.0 - 0.5) * 0.3;
    EXPECT_EQ(lone.plants[0].x, int(std::round(lone.cx + (cell.x() + jx - lone.n / 2.0 + 0.5) * 35)));
}

// Growing plants fill the island from the middle outwards, while harvested ones start at the rim:
// on the 5 x 5 grid an offset of 2 is the outermost row or column.
TEST(IslandLayout, FirstCellsOfEachPass) {
    const std::vector<QPoint> growing = {{0, 0}, {-1, 1}, {-1, -1}, {1, 1}, {-2, 0}};
    // These counts give the four grid sizes 5, 7, 9 and 11.
    for (int count : {0, 7, 13, 15}) {
        const DioramaLayout L(makePlants(count), 0);
        const auto ranked = L._rank(false);
        for (size_t i = 0; i < growing.size(); ++i) EXPECT_EQ(offsetOf(L, ranked[i]), growing[i]) << L.n << " " << i;
    }
    const DioramaLayout small({}, 0);
    const std::vector<QPoint> harvested = {{-2, 2}, {-2, -2}, {2, 2}, {-2, 0}, {0, -2}};
    const auto ranked = small._rank(true);
    for (size_t i = 0; i < harvested.size(); ++i) EXPECT_EQ(offsetOf(small, ranked[i]), harvested[i]) << i;
}

TEST(IslandLayout, SpotsPierAndBottles) {
    const DioramaLayout base({}, 5);
    OrderedMap<QString, int> pier;
    pier.insert("muelle", 2);
    EXPECT_EQ(DioramaLayout({}, 0, pier).anchors.value("muelle").x(), base.anchors.value("muelle").x() + 18);
    OrderedMap<QString, int> seven, two;
    seven.insert("casa", 7);
    two.insert("casa", 2);
    // House levels above the range share a ground point with level 2, so an oversized level cannot
    // push the house further.
    EXPECT_EQ(DioramaLayout({}, 0, seven).groundPoints.value("casa"), DioramaLayout({}, 0, two).groundPoints.value("casa"));
    EXPECT_NE(DioramaLayout({}, 0, two).groundPoints.value("casa"), base.groundPoints.value("casa"));
    EXPECT_EQ(base.groundPoints.value("terraza"), base.groundPoints.value("casa") + QPoint(0, 14));
    EXPECT_EQ(base.groundPoints.value("farolillos"), QPoint(base.cx, base.cy));
    // The limits are -70 and 20 degrees in radians. The -25 degrees expected below is the middle
    // of that range.
    EXPECT_GE(base.pierYaw, -1.2217304763960306);
    EXPECT_LE(base.pierYaw, 0.3490658503988659);
    EXPECT_DOUBLE_EQ(DioramaLayout::_yawAcross(0, 70), -25 * std::numbers::pi / 180);
    const QPoint m = base.anchors.value("muelle");
    // The x is settled first, because the shore is looked up in that column: 282 - round(0.32 *
    // 163) = 230 here.
    EXPECT_EQ(m, QPoint(base.cx - int(std::round(0.32 * base.rx)), base.shoreY(m.x()) - 4));
    EXPECT_EQ(base.anchors.value("velero"), base.pierPoint());

    const double angles[] = {0.55, 0.95, 1.38, 2.05, 2.42};
    ASSERT_EQ(base.bottles.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const QPoint b = base.bottles[i];
        EXPECT_EQ(b.x(), int(std::round(base.coastPoint(angles[i], 1).x())));
        EXPECT_EQ(b.y(), base.shoreY(b.x()) + 8);  // the shore of its own column
    }
    // Fewer bottles take the first angles of the same list, so adding one never moves the others.
    // Counts are held to 0 .. 5.
    EXPECT_EQ(DioramaLayout({}, 3).bottles, std::vector<QPoint>(base.bottles.begin(), base.bottles.begin() + 3));
    EXPECT_TRUE(DioramaLayout({}, -2).bottles.empty());
    EXPECT_EQ(DioramaLayout({}, 9).bottles.size(), 5u);
    // The limit itself is outside the cape: the comparison is strict.
    EXPECT_TRUE(base.onCape(base.cx + 0.84 * base.rx + 1, base.cy));
    EXPECT_FALSE(base.onCape(base.cx + 0.84 * base.rx, base.cy));
}

TEST(IslandTerrain, CoastTablesAndBeach) {
    const double pi = std::numbers::pi;
    // pi reads the last entry (interpolation reaches entry 4096), -pi the first.
    EXPECT_DOUBLE_EQ(coastRadius(pi), _coastExact(4096 * 2 * pi / 4096 - pi));
    EXPECT_DOUBLE_EQ(coastRadius(-pi), _coastExact(-pi));
    EXPECT_NEAR(coastRadius(0.7), _coastExact(0.7), 1e-5);
    // Beyond pi the last interval extrapolates (the scatter passes angles up to 2 pi).
    EXPECT_DOUBLE_EQ(coastRadius(1.5 * pi), 0.72274816290019339);
    // Angles are measured from 0.05, and the point opposite gives +pi rather than -pi.
    EXPECT_NEAR(_angleDiff(0.05), 0, 1e-15);
    EXPECT_NEAR(_angleDiff(0.05 + pi), pi, 1e-12);

    const DioramaLayout L({}, 0);
    const auto [b0, b1] = L.beachSpan();
    // With cx = 282 the beach covers columns 171 to 355, both included. Outside them the depth is
    // exactly 0, inside it is at least 5.
    EXPECT_EQ(b0, L.cx - 111);
    EXPECT_EQ(b1, L.cx + 73);
    EXPECT_EQ(L.beachDepth(b0 - 1), 0);
    EXPECT_EQ(L.beachDepth(b1 + 1), 0);
    for (int x = b0; x <= b1; ++x) {
        EXPECT_GE(L.beachDepth(x), 5);
        EXPECT_LE(L.beachDepth(x), 33);
    }
    // Columns off the picture answer like the nearest edge column, so callers may pass any x.
    EXPECT_EQ(L._beachAt(-40), L._beachAt(0));
    EXPECT_EQ(L._beachAt(L.width + 9), L._beachAt(L.width - 1));
    EXPECT_EQ(L._column(-3), L._column(0));
    EXPECT_EQ(L._column(L.width * 2), L._column(L.width - 1));
}

TEST(IslandTerrain, PointQueries) {
    const DioramaLayout L(makePlants(12), 3);
    // Outside 1.625 times the ellipse: far sea, without touching the raw field.
    const double edge = L.cx + 1.625 * L.rx;
    // 1234 is a marker: it survives a query that returns early and is overwritten by one that
    // samples the field. The far query must therefore come before the one on the edge.
    L._rawHeight = 1234;
    const TerrainSample far = L.terrain(edge + 0.01, L.cy);
    EXPECT_EQ(far.elevation, -26);
    EXPECT_EQ(far.top, -26);
    EXPECT_TRUE(far.underwater);
    EXPECT_EQ(L._rawHeight, 1234);
    const TerrainSample onEdge = L.terrain(edge, L.cy);  // exactly 1.625: still sampled
    EXPECT_NE(onEdge.top, -26);
    EXPECT_NE(L._rawHeight, 1234);

    // More than 50 px inland: the plateau height, discs included.
    const Disc pond = L.discs.back();
    const TerrainSample centre = L.terrain(pond.x, pond.y);
    EXPECT_DOUBLE_EQ(centre.elevation, pond.h);
    EXPECT_DOUBLE_EQ(centre.top, pond.h);
    EXPECT_FALSE(centre.underwater);
    // A disc: its height inside r, no effect from 1.8 r (vertical distances count double).
    const Disc house = L.discs.front();
    EXPECT_DOUBLE_EQ(L.terrain(house.x + house.r * 0.9, house.y).top, house.h);
    // 0.45 r downwards counts as 0.9 r, the same distance as the sideways check above.
    EXPECT_DOUBLE_EQ(L.terrain(house.x, house.y + house.r * 0.45).top, house.h);
    // 1.8 r is halved for the doubled vertical distance, and the extra half pixel steps just
    // outside the disc's reach.
    const double x = house.x, y = house.y + house.r * 1.8 / 2 + 0.5;
    EXPECT_DOUBLE_EQ(L.terrain(x, y).top, L._landAt(x, y));

    EXPECT_EQ(L.lift(L.cx, L.cy), QPoint(L.cx, int(std::round(L.cy - L.elevation(L.cx, L.cy)))));
    // Halves round away from zero, so 10.5 becomes 11.
    EXPECT_EQ(L.lift(10.5, 10.5).x(), 11);

    // Columns without ground: topBottom falls back to cy and shoreY to that plus 25.
    EXPECT_EQ(L.topBottom(3), L.cy);
    EXPECT_EQ(L.shoreY(3), L.cy + 25);
    const int x0 = L.cx - 20;
    EXPECT_GT(L.shoreY(x0), L.cy + 25);
    // Taking the 25 px off again leads back to the ground position, which must still be land.
    EXPECT_GT(L.elevation(x0, L.shoreY(x0) - 25), -25);

    // seaPoint: a point in the water off the coast.
    const QPoint sp = L.seaPoint(-1.2);
    // The 25 px drop is undone first; the spot 20 px further up must be water too, so the point
    // keeps clear of the coast.
    EXPECT_LE(L.elevation(sp.x(), sp.y() - 25 - 20), -25);

    const auto path = L.path();
    ASSERT_EQ(path.size(), 11u);
    const QPoint hs = L.groundPoints.value("casa");
    // The path runs from the pier to the house, and its end is lifted by the ground height like
    // anything standing there.
    EXPECT_EQ(path.back(), L.lift(hs.x() - 15, int(std::round(hs.y() + 2.5))));
    EXPECT_EQ(path.front().x(), int(std::round(L.anchors.value("muelle").x() + 7.5)));
}

TEST(IslandTerrain, SeaPointFallback) {
    // Beyond pi the coast radius extrapolates and shrinks (0.72 at 1.5 pi, 0.54 at 2 pi), so every
    // point the search tries, 1.00 to 1.59 times that radius out, still stands on the island; the
    // answer is then the point at 1.3 times the radius, 25 px lower.
    const double pi = std::numbers::pi;
    const std::vector<DioramaLayout> layouts = {DioramaLayout({}, 0), DioramaLayout(makePlants(15), 3)};
    for (const DioramaLayout& L : layouts) {
        for (const double theta : {1.5 * pi, 2 * pi}) {
            for (int i = 0; i < 60; ++i) {
                const QPointF p = L.coastPoint(theta, 1 + i / 100.0);
                // This guards the premise: if one step of the search met water, seaPoint would
                // stop there and the fallback would go untested.
                ASSERT_GT(L.elevation(p.x(), p.y()), -25) << "n " << L.n << ", theta " << theta << ", k 1." << i;
            }
            const QPointF p = L.coastPoint(theta, 1.3);
            EXPECT_EQ(L.seaPoint(theta), QPoint(int(std::round(p.x())), int(std::round(p.y() + 25))))
                << "n " << L.n << ", theta " << theta;
        }
    }
    // On the bare island's layout: straight above the centre (282, 181), 0.94 ry up, then 25 down.
    EXPECT_EQ(layouts[0].seaPoint(1.5 * pi), QPoint(282, 130));
    // Where the coast has water the search stops there instead.
    const QPoint off = layouts[0].seaPoint(1.5 * pi - 2 * pi);
    EXPECT_NE(off, QPoint(282, 130));
    EXPECT_LE(layouts[0].elevation(off.x(), off.y() - 25 - 20), -25);
}
