#include "garden/island/modeller.h"
#include "garden/island/painter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace verdanel;
using namespace verdanel::island;

namespace {

Painter canvas(int w = 200, int h = 200) { return {w, h, Season::spring, kIslandSeed, false}; }

Ramp rampOf(Painter& p, int m) {
    const char* keys[] = {"r0", "r1", "r2", "r3", "h0"};
    Ramp r;
    for (int i = 0; i < m; ++i) r.push_back(p.k(keys[i]));
    return r;
}

// The pixel containing an art point.
int colourUnder(const PixelMap& m, QPointF p) {
    return m.colourAt(int(std::floor(p.x())), int(std::floor(p.y())));
}

// A square of side 400 around `centre` (large, so that even a nearly edge-on one covers pixel
// centres) whose view-frame normal has the given facing value
// (0.5 n.y - 0.866 n.z), its sideways part making up the rest of the unit length.
std::vector<Vec3> quadFacing(double f, Vec3 centre) {
    const Vec3 c{0, 0.5, -0.866};
    const double a = f / dot(c, c);
    const double b = std::sqrt(1 - a * a * dot(c, c));
    const Vec3 view = c * a + Vec3{b, 0, 0};
    // Undo the view turn.
    const Vec3 n{view.x * _cyw() + view.z * _syw(), view.y, -view.x * _syw() + view.z * _cyw()};
    const Vec3 t1 = _unit(cross(std::abs(n.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, n));
    const Vec3 t2 = cross(n, t1);
    const auto at = [&](double u, double v) { return centre + t1 * (200 * u) + t2 * (200 * v); };
    return {at(-1, -1), at(1, -1), at(1, 1), at(-1, 1)};
}

}  // namespace

TEST(IslandModeller, TellingRowsOfABox) {
    // Entries of a 2-, 3-, 4- and 5-colour ramp for the top, front and left faces of an unturned box.
    const int top[] = {1, 2, 3, 4}, front[] = {0, 0, 1, 1}, left[] = {1, 2, 3, 3};
    for (int m = 2; m <= 5; ++m) {
        Painter p = canvas();
        Obj obj(p, 100, 130);
        const Ramp ramp = rampOf(p, m);
        obj.box(ramp, -20, 20, 0, 20, -20, 20);
        ASSERT_EQ(obj.faces.size(), 5u);  // no bottom face
        const PixelMap px = obj.render(p.k("ink"));
        EXPECT_EQ(colourUnder(px, obj.proj({0, 20, 0})), ramp[size_t(top[m - 2])]) << m;
        EXPECT_EQ(colourUnder(px, obj.proj({0, 10, -20})), ramp[size_t(front[m - 2])]) << m;
        EXPECT_EQ(colourUnder(px, obj.proj({-20, 10, 0})), ramp[size_t(left[m - 2])]) << m;
    }
    // The back and right faces turn away from the camera and are never drawn.
    for (size_t hidden : {2u, 4u}) {
        Painter p = canvas();
        Obj obj(p, 100, 130);
        obj.box(rampOf(p, 4), -20, 20, 0, 20, -20, 20);
        obj.faces = {obj.faces[hidden]};
        EXPECT_TRUE(obj.render(p.k("ink")).isEmpty());
        EXPECT_EQ(p.art.indices, canvas().art.indices);
    }
}

TEST(IslandModeller, FacingAndTwoSidedFaces) {
    struct Case { double facing; bool two; bool drawn; };
    const Case cases[] = {
        {0.02, false, true}, {0.005, false, false}, {0.0, false, false}, {-0.5, false, false},
        {0.005, true, true}, {-0.5, true, true},
    };
    for (const Case& c : cases) {
        Painter p = canvas(20, 20);
        Obj obj(p, 100, 100);
        obj.face(quadFacing(c.facing, {0, 20, 0}), rampOf(p, 5), std::nullopt, false, c.two);
        const PixelMap px = obj.render(p.k("ink"));
        EXPECT_EQ(!px.isEmpty(), c.drawn) << c.facing << " two " << c.two;
    }
    // A two-sided front wall seen from behind takes the colour its front would have (entry 1 of 5);
    // one-sided it is not drawn at all.
    for (bool two : {true, false}) {
        Painter p = canvas();
        Obj obj(p, 100, 130);
        const Ramp ramp = rampOf(p, 5);
        obj.face({{-20, 0, -20}, {-20, 20, -20}, {20, 20, -20}, {20, 0, -20}}, ramp, Vec3{0, 10, -40}, false, two);
        const PixelMap px = obj.render(p.k("ink"));
        if (two) {
            EXPECT_EQ(colourUnder(px, obj.proj({0, 10, -20})), ramp[1]);
        } else {
            EXPECT_TRUE(px.isEmpty());
        }
    }
    // A single colour shows whatever the light; the light's extremes pick the ends of the ramp.
    EXPECT_EQ(rampEntry(-0.45, 5), 0);
    EXPECT_EQ(rampEntry(-3, 5), 0);
    EXPECT_EQ(rampEntry(0.9, 5), 4);
    EXPECT_EQ(rampEntry(5, 5), 4);
    EXPECT_EQ(rampEntry(0.3, 1), 0);
}

TEST(IslandModeller, FillsAndLines) {
    // Two rectangles sharing the edge x = 5.5: the pixel whose centre lies on it goes right.
    PixelMap m;
    _fillPoly(m, {{1, 2}, {5.5, 2}, {5.5, 4}, {1, 4}}, 1, 7);
    _fillPoly(m, {{5.5, 2}, {9, 2}, {9, 4}, {5.5, 4}}, 2, 8);
    EXPECT_EQ(m.colourAt(4, 2), 1);
    EXPECT_EQ(m.colourAt(5, 2), 2);
    EXPECT_EQ(m.colourAt(8, 3), 2);
    EXPECT_EQ(m.colourAt(9, 3), -1);
    EXPECT_EQ(m.find(packPixel(5, 3))->row, 8);
    EXPECT_EQ(m.size(), 16);  // columns 1..8 of rows 2 and 3; a corner on the row 4 scan line counts above it
    EXPECT_EQ(m.colourAt(3, 4), -1);

    // A sliver between pixel centres draws nothing; without a row the pixels keep none.
    PixelMap sliver;
    _fillPoly(sliver, {{3.6, 0}, {4.4, 0}, {4.4, 9}, {3.6, 9}}, 1);
    EXPECT_TRUE(sliver.isEmpty());
    PixelMap plain;
    _fillPoly(plain, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 3);
    EXPECT_EQ(plain.find(packPixel(1, 0))->row, PixelMap::kNoRow);

    // Lines: ends that round to one pixel set it alone; both ends are always set.
    PixelMap dot;
    _line(dot, {3.2, 4.1}, {3.4, 4.3}, 5, 0);
    ASSERT_EQ(dot.size(), 1);
    EXPECT_EQ(dot.colourAt(3, 4), 5);
    PixelMap steep;
    _line(steep, {10.5, 0.5}, {7.5, 9.5}, 6, 3);
    EXPECT_EQ(steep.size(), 10);
    EXPECT_EQ(steep.colourAt(10, 0), 6);
    EXPECT_EQ(steep.colourAt(7, 9), 6);
    EXPECT_EQ(_px(packPixel(-7, 300)), -7);
    EXPECT_EQ(_py(packPixel(-7, 300)), 300);
    EXPECT_EQ(packPixel(4, 4) + 1, packPixel(5, 4));
    EXPECT_EQ(packPixel(4, 4) + 8192, packPixel(4, 5));
}

TEST(IslandModeller, OutlineDetailsAndLines) {
    Painter p = canvas();
    const int ink = p.k("ink"), fill = p.k("w2"), detailColour = p.k("r2"), lineColour = p.k("fy");

    // A model one pixel wide is all outline.
    Obj stick(p, 50, 150);
    stick.lines.push_back({{0, 0, 0}, {0, 20, 0}, fill});
    const PixelMap thin = stick.render(ink);
    EXPECT_GT(thin.size(), 10);
    for (const auto& e : thin) EXPECT_EQ(e.colour, ink);

    // A block: outline only along its right and lower edges; a detail behind the block still lies
    // over it, and a line over the detail.
    Obj block(p, 120, 150);
    block.face({{-15, 0, 0}, {15, 0, 0}, {15, 30, 0}, {-15, 30, 0}}, {fill}, Vec3{0, 15, 10});
    block.detail({{-8, 5, 10}, {8, 5, 10}, {8, 25, 10}, {-8, 25, 10}}, detailColour, Vec3{0, 15, 20});
    block.lines.push_back({{-6, 20, 10}, {6, 20, 10}, lineColour});
    const PixelMap px = block.render(ink);
    EXPECT_EQ(colourUnder(px, block.proj({0, 10, 10})), detailColour);
    EXPECT_EQ(colourUnder(px, block.proj({12, 5, 0})), fill);
    int linePixels = 0;
    for (const auto& e : px) linePixels += e.colour == lineColour;
    EXPECT_GE(linePixels, 10);
    int outlined = 0;
    for (const auto& e : px) {
        const int x = _px(e.key), y = _py(e.key);
        const bool edge = !px.contains(x + 1, y) || !px.contains(x, y + 1);
        EXPECT_EQ(e.colour == ink, edge) << x << "," << y;
        outlined += edge;
        if (!px.contains(x - 1, y) && px.contains(x + 1, y) && px.contains(x, y + 1)) EXPECT_NE(e.colour, ink);
    }
    EXPECT_GT(outlined, 20);
    // Everything the model drew was put, here outside any sprite.
    for (const auto& e : px) EXPECT_EQ(p.art.indices[size_t(p.cell(_px(e.key), _py(e.key)))], e.colour);
    EXPECT_FALSE(p.art.hasDepth());
}

// A sprite whose depth lies between the rows of a back and a front wall is hidden by the front
// wall only, whichever is painted first.
TEST(IslandModeller, FacesCarryTheirOwnRows) {
    for (bool wallsFirst : {true, false}) {
        Painter p = canvas();
        const int back = p.k("r1"), front = p.k("w2"), other = p.k("fb");
        std::optional<Obj> walls;
        const auto drawWalls = p.sprite(150, [&] {
            walls.emplace(p, 100, 150);
            walls->face({{-15, 0, 20}, {15, 0, 20}, {15, 30, 20}, {-15, 30, 20}}, {back}, Vec3{0, 15, 40});
            walls->face({{-15, 0, -20}, {15, 0, -20}, {15, 30, -20}, {-15, 30, -20}}, {front}, Vec3{0, 15, 0});
            walls->render(back);
        });
        const auto drawOther = p.sprite(150, [&] {
            for (int y = 90; y < 175; ++y)
                for (int x = 60; x < 140; ++x) p.put(x, y, other);
        });
        if (wallsFirst) {
            drawWalls();
            drawOther();
        } else {
            drawOther();
            drawWalls();
        }
        EXPECT_EQ(walls->_row({0, 0, 20}), 139);
        EXPECT_EQ(walls->_row({0, 0, -20}), 161);
        const QPointF backOnly = walls->proj({-10, 25, 20});
        const QPointF frontCentre = walls->proj({0, 15, -20});
        const QPointF overlap = walls->proj({-10, 28, -20});
        const auto at = [&](QPointF q) { return p.art.indices[size_t(p.cell(int(q.x()), int(q.y())))]; };
        EXPECT_EQ(at(backOnly), other) << wallsFirst;
        EXPECT_EQ(at(frontCentre), front) << wallsFirst;
        EXPECT_EQ(at(overlap), front) << wallsFirst;
        EXPECT_EQ(p.art.depth()[size_t(p.cell(int(frontCentre.x()), int(frontCentre.y())))], 161);
        EXPECT_EQ(p.spriteDepth, -32768);
    }
}

TEST(IslandModeller, ShadowsFallRightAndBack) {
    const Vec3 d = _drop({0, 3, 0});
    EXPECT_NEAR(d.x, 2.2, 1e-12);
    EXPECT_EQ(d.y, 0);
    EXPECT_NEAR(d.z, 1.0, 1e-12);
    EXPECT_NEAR(_lcam().y, 0.5446136641020721, 1e-15);
    EXPECT_NEAR(_lcam().z, 0.6141829977433282, 1e-15);

    // A blob on grass: an ellipse twice as wide as high, darkened once, centred on the dropped centre.
    Painter p = canvas();
    const int g3 = p.k("g3"), g2 = p.k("g2");
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) p.put(x, y, g3);
    Obj obj(p, 100, 100);
    obj.shadowBlobs.push_back({{0, 8, 0}, 8});
    obj.cast();
    const QPointF c = obj.proj(_drop({0, 8, 0}));
    int dark = 0, minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const int v = p.art.indices[size_t(p.cell(x, y))];
            EXPECT_TRUE(v == g3 || v == g2);
            if (v != g2) continue;
            ++dark;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GT(dark, 140);  // about pi x 10 x 5
    EXPECT_NEAR((minX + maxX + 1) / 2.0, c.x(), 1.0);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, c.y(), 1.0);
    EXPECT_NEAR(double(maxX - minX + 1) / (maxY - minY + 1), 2.0, 0.2);
}

TEST(IslandModeller, SnowRows) {
    Painter p = canvas(40, 40);
    PixelMap m;
    for (int y = 20; y < 24; ++y)
        for (int x = 10; x < 16; ++x) m.set(packPixel(x, y), 1);
    for (int x = 20; x < 23; ++x) m.set(packPixel(x, 30), 1);  // an edge one pixel thick
    p._snowCap(m);
    const auto key = [&p](int x, int y) { return p.palette().keys()[p.art.indices[size_t(p.cell(x, y))]]; };
    for (int x = 10; x < 16; ++x) {
        EXPECT_EQ(key(x, 20), "s3");
        EXPECT_EQ(key(x, 21), (x + 20) % 2 == 1 ? "s3" : "s2");
        EXPECT_EQ(key(x, 22), (x + 20) % 3 == 0 ? "s1" : "sea1");
        EXPECT_EQ(key(x, 23), "sea1");
    }
    for (int x = 20; x < 23; ++x) {
        EXPECT_EQ(key(x, 30), "s3");
        EXPECT_EQ(key(x, 31), "sea1");
    }
}

TEST(IslandModeller, PixelMapKeepsFirstOrder) {
    PixelMap m;
    for (int i = 0; i < 500; ++i) m.set(packPixel(i % 37, i / 37), i % 200, i);
    m.set(packPixel(0, 0), 9);
    ASSERT_EQ(m.size(), 500);
    EXPECT_EQ(m.entries().front().key, packPixel(0, 0));
    EXPECT_EQ(m.entries().front().colour, 9);
    EXPECT_EQ(m.entries().front().row, 0);  // a colour-only write keeps the row
    EXPECT_EQ(m.entries()[37].key, packPixel(0, 1));
    EXPECT_EQ(m.colourAt(36, 0), 36);
    EXPECT_FALSE(m.contains(37, 0));
}
