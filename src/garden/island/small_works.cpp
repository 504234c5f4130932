// The works with one picture for every level: terrace, path lanterns, lighthouse, mill, hives and
// vegetable garden.

#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <cmath>

namespace verdanel::island {

namespace {

// The cast cuts towards zero, so 3.9 becomes 3 and -0.5 becomes 0. Marks and glows share this
// rule, which keeps them on the same pixel for the same point.
QPoint truncated(const Obj& obj, Vec3 p) {
    const QPointF q = obj.proj(p);
    return {static_cast<int>(q.x()), static_cast<int>(q.y())};
}

// Corner j of an octagon of radius r at height y.
Vec3 octagon(double r, double y, int j) {
    // Corner 0 lies on +x and corner 2 on +z. Corner 8 falls back on corner 0, so callers can pass
    // j + 1 for the last side without wrapping it.
    const double a = j * 2 * M_PI / 8;
    return {r * std::cos(a), y, r * std::sin(a)};
}

}  // namespace

// ---- terrace and lanterns ----

void Painter::_terrace(int x, int y) {
    // The drawing is a job handed to enqueue with a key a little below the anchor. The lambda
    // copies x and y because the arguments are gone once this method returns; the painter itself
    // must still exist when the job runs.
    enqueue(y + scaled(10), [this, x, y] {
        Obj obj(*this, x, y);
        const Ramp leg = keys({"w0", "w1"});
        const std::pair<double, double> legs[] = {{-13, -7.5}, {13, -7.5}, {-13, 2.5}, {13, 2.5}};
        for (const auto& [lx, lz] : legs) {
            obj.box(leg, lx - 0.6, lx + 0.6, 0, 2.5, lz - 0.6, lz + 0.6);
        }
        const Ramp boards = keys({"w0", "w1", "w2"}), boardTop = keys({"w1", "w2", "w3"});
        // The deck fills the heights 2.5 to 4, so the legs end at its underside and the posts,
        // seats and table start on its top.
        obj.box(boards, -14, 14, 2.5, 4, -8, 3, true, boardTop);
        // The step is lower than the deck and joins it at z = -8, the front side. It is 8 wide and
        // fits between the two inner front posts, which stand 9 apart.
        obj.box(boards, -4, 4, 1, 2.5, -10.5, -8, true, boardTop);
        const Ramp post = keys({"w1", "w2"});
        const std::pair<double, double> posts[] = {{-13.5, -7.5}, {-4.5, -7.5}, {4.5, -7.5},
                                                   {13.5, -7.5},  {-13.5, 2.5}, {13.5, 2.5}};
        for (const auto& [px, pz] : posts) {
            obj.box(post, px - 0.5, px + 0.5, 4, 8, pz - 0.5, pz + 0.5);
        }
        const Ramp seat = keys({"fb", "white", "fb"});
        obj.box(seat, -11.5, -6.5, 4, 5.4, -5.5, 0.5);
        obj.box(seat, 6.5, 11.5, 4, 5.4, -5.5, 0.5);
        obj.box(keys({"w1", "w2", "w3"}), -2, 2, 4, 6.2, -3, 0);
        const Ramp lamp = keys({"glow0", "glow1", "glow1"}), lampTop = keys({"r0"});
        // The lamps stand on the front corner posts, whose tops are at 8.
        for (double lx : {-13.5, 13.5}) obj.box(lamp, lx - 1.1, lx + 1.1, 8, 10.2, -8.5, -6.5, true, lampTop);
        const int w1 = k(QStringLiteral("w1")), w3 = k(QStringLiteral("w3"));
        // Nine seams, from -12 to 12 in steps of 3, drawn at the height of the deck's top.
        for (int h = -12; h <= 12; h += 3) obj.lines.push_back({{double(h), 4, -8}, {double(h), 4, 3}, w1});
        // The front rail stays open above the step.
        obj.lines.push_back({{-13.5, 7.5, -7.5}, {-4.5, 7.5, -7.5}, w3});
        obj.lines.push_back({{4.5, 7.5, -7.5}, {13.5, 7.5, -7.5}, w3});
        obj.lines.push_back({{-13.5, 7.5, -7.5}, {-13.5, 7.5, 2.5}, w3});
        obj.lines.push_back({{13.5, 7.5, -7.5}, {13.5, 7.5, 2.5}, w3});
        // Shapes, lines and rails must all be on the object by now; what is added later is not in
        // this drawing.
        const PixelMap drawn = obj.draw(k(QStringLiteral("w0")));
        for (double lx : {-13.5, 13.5}) {
            // Height 9.2 and z -7.5 are near the middle of the lamp box, so the halo sits on the
            // lamp and not on its post.
            const QPoint g = truncated(obj, {lx, 9.2, -7.5});
            art.glows.push_back({g.x(), g.y(), scaled(9)});
        }
        // The cap is laid over the pixels just drawn, so it has to follow the drawing.
        if (winter()) _snowCap(drawn);
    });
}

void Painter::_lanterns(const DioramaLayout& layout) {
    const std::vector<QPoint> path = layout.path();
    // Two right of the path near the pier, two left of it near the house.
    const std::pair<int, int> stands[] = {{1, 9}, {3, 9}, {6, -5}, {8, -5}};
    for (const auto& [index, dx] : stands) {
        // A short path loses the stands it cannot place: with seven points the indices 1, 3 and 6
        // are used and 8 is skipped.
        if (size_t(index) >= path.size()) continue;
        _lantern(path[size_t(index)].x() + dx, path[size_t(index)].y() + 1);
    }
}

void Painter::_lantern(int x, int y) {
    enqueue(y, [this, x, y] {
        Obj obj(*this, x, y);
        obj.box(keys({"w0", "w1"}), -0.5, 0.5, 0, 9, -0.5, 0.5);
        obj.box(keys({"glow0", "glow1", "glow1"}), -1.6, 1.6, 9, 12.5, -1.2, 1.2, true, keys({"r0"}));
        obj.draw(k(QStringLiteral("w0")));
        // The lamp box reaches from 9 to 12.5, so 10.8 is about its middle.
        const QPoint g = truncated(obj, {0, 10.8, 0});
        art.glows.push_back({g.x(), g.y(), scaled(9)});
    });
}

// ---- lighthouse and mill ----

void Painter::_lighthouse(int x, int y) {
    enqueue(y + scaled(2), [this, x, y] {
        Obj obj(*this, x, y);
        const Ramp white = keys({"h1", "h2", "h3", "white"}), red = keys({"r0", "r1", "r2", "r3"});
        // Four tapering bands, white and red in turn.
        for (int i = 0; i < 4; ++i) {
            // The radius shrinks by 0.45 per band and a band's top radius is the next one's bottom
            // radius, so the wall has no steps. The first goes from 4.6 to 4.15 over heights 0 to
            // 7, the last from 3.25 to 2.8 over 21 to 28.
            const double r0 = 4.6 - 0.45 * i, r1 = 4.6 - 0.45 * (i + 1), y0 = 7.0 * i, y1 = 7.0 * i + 7;
            for (int j = 0; j < 8; ++j) {
                obj.face({octagon(r0, y0, j), octagon(r0, y0, j + 1), octagon(r1, y1, j + 1), octagon(r1, y1, j)},
                         i % 2 == 0 ? white : red, Vec3{0, 7.0 * i + 3, 0});
            }
        }
        // Gallery, lantern room and roof are stacked without gaps: 28 to 29, 29 to 33, and 33 to
        // the tip at 37. Changing the band height means moving all three, and the lamp point below
        // with them.
        obj.box(keys({"st0", "st1", "st2"}), -3.2, 3.2, 28, 29, -3.2, 3.2);
        obj.box(keys({"glow0", "glow1", "glow2"}), -2.2, 2.2, 29, 33, -2.2, 2.2);
        const Ramp roof = keys({"r0", "r1", "r2"});
        for (int j = 0; j < 8; ++j) obj.face({octagon(3, 33, j), octagon(3, 33, j + 1), {0, 37, 0}}, roof, Vec3{0, 34, 0});
        obj.draw(k(QStringLiteral("ink")));
        // The scene sweeps its beam from the middle of the lantern room.
        const QPoint lamp = truncated(obj, {0, 31, 0});
        // One point and not a list, so a second lighthouse would take the beam over from the
        // first.
        art.lamp = lamp;
        art.glows.push_back({lamp.x(), lamp.y(), scaled(16)});
    });
}

void Painter::_mill(int x, int y) {
    enqueue(y + scaled(4), [this, x, y] {
        Obj obj(*this, x, y);
        const Ramp tower = keys({"h0", "h1", "h2", "h3"}), cap = keys({"r0", "r1", "r2", "r3"});
        // The wall narrows from radius 7 to 5 at height 24. The cap starts there with radius 6,
        // one unit of eaves beyond the wall, and closes in a point at 31.
        for (int j = 0; j < 8; ++j) {
            obj.face({octagon(7, 0, j), octagon(7, 0, j + 1), octagon(5, 24, j + 1), octagon(5, 24, j)}, tower,
                     Vec3{0, 12, 0});
            obj.face({octagon(6, 24, j), octagon(6, 24, j + 1), {0, 31, 0}}, cap, Vec3{0, 25, 0});
        }
        // The door leans with the wall: its z goes from -6.9 at the foot to -6.4 at height 5,
        // where the tower's radius has shrunk from 7 to about 6.6. The window higher up sits
        // closer to the axis for the same reason.
        obj.detail({{-1.5, 0, -6.9}, {1.5, 0, -6.9}, {1.5, 5, -6.4}, {-1.5, 5, -6.4}}, k(QStringLiteral("w1")), {0, 12, 0});
        obj.detail({{-1.2, 13, -5.9}, {1.2, 13, -5.9}, {1.2, 16, -5.7}, {-1.2, 16, -5.7}}, k(QStringLiteral("window")),
                   {0, 12, 0});
        // Four sails round a hub in front of the tower, seen from either side.
        const Vec3 hub{0, 21, -7.5};
        const Ramp sail = keys({"w3", "h2", "h3"});
        const int spar = k(QStringLiteral("w1"));
        std::vector<Obj::Line> spars;
        for (int s = 0; s < 4; ++s) {
            // The quarter turns start at 45 degrees, so the sails stand as a diagonal cross. n is
            // d turned by another 90 degrees and gives the side on which the cloth hangs.
            const double u = s * M_PI / 2 + M_PI / 4;
            const Vec3 d{std::cos(u), std::sin(u), 0}, n{std::cos(u + M_PI / 2), std::sin(u + M_PI / 2), 0};
            // The cloth covers 4 to 15 along the spar and is 3 wide, leaving the bare spar near
            // the hub. The lowest corner is about 12.7 below the hub at 21, so it clears the
            // ground by some 8 units.
            obj.face({hub + d * 4, hub + d * 15, hub + d * 15 + n * 3, hub + d * 4 + n * 3}, sail, std::nullopt, true, true);
            spars.push_back({hub, hub + d * 15, spar});
        }
        obj.lines.insert(obj.lines.end(), spars.begin(), spars.end());
        const PixelMap drawn = obj.draw(k(QStringLiteral("w0")));
        // Centred on the window, which spans 13 to 16 in height.
        const QPoint g = truncated(obj, {0, 14.5, -6});
        art.glows.push_back({g.x(), g.y(), scaled(9)});
        if (winter()) _snowCap(drawn);
    });
}

// ---- hives and vegetable garden ----

void Painter::_hives(int x, int y) {
    enqueue(y + scaled(3), [this, x, y] {
        Obj obj(*this, x, y);
        obj.box(keys({"w0", "w1", "w2"}), -10, 10, 0, 2, -3, 3, true, keys({"w2", "w3"}));
        const Ramp straw = keys({"w3", "fo", "fy", "h3"});
        const double skeps[] = {-6.5, 0, 6.5};
        // A radius of 3.4 around height 5.2 puts the underside at 1.8, slightly sunk into the
        // bench top at 2, so no gap shows. Neighbours are 6.5 apart and 6.8 wide and just touch.
        for (double sx : skeps) {
            obj.spheres.push_back({{sx, 5.2, 0}, 3.4, straw, 0.2});
            obj.shadowBlobs.push_back({{sx, 5.2, 0}, 3.4});
        }
        const PixelMap drawn = obj.draw(k(QStringLiteral("w1")));
        // Each skep's entrance, with a light rim above it.
        const int ink = k(QStringLiteral("ink")), rim = k(QStringLiteral("w3"));
        for (double sx : skeps) {
            // The marks are set pixel by pixel after the drawing, otherwise the skeps would cover
            // them.
            const QPoint e = truncated(obj, {sx, 3.4, -3.3});
            put(e.x(), e.y(), ink);
            const QPoint r = truncated(obj, {sx, 5.6, -3.3});
            put(r.x() - 1, r.y(), rim);
            put(r.x() + 1, r.y(), rim);
        }
        // A point just above the skeps, whose tops are at 8.6. There is one such point, so the
        // last hives drawn decide it.
        art.hives = truncated(obj, {0, 9, 0});
        if (winter()) _snowCap(drawn);
    });
}

void Painter::_veggies(int x, int y) {
    enqueue(y + scaled(9), [this, x, y] {
        Obj obj(*this, x, y);
        const Ramp earth = keys({"e0", "e1", "e2", "e3"});
        // The beds lie at z = 6, 2, -2 and -6. Each is 2.4 deep, which leaves furrows of 1.6. The
        // planting loop below repeats this spacing and has to change with it.
        for (int b = 0; b < 4; ++b) {
            const double z = 6 - 4 * b;
            obj.box(earth, -11, 11, 0, 1.2, z - 1.2, z + 1.2, false);
        }
        const Ramp picket = keys({"w1", "w2", "w3"});
        // Six pickets from -10 to 10; the two rails run half a unit past them, to the outer edges
        // of the end pickets.
        for (int px = -10; px <= 10; px += 4) obj.box(picket, px - 0.5, px + 0.5, 0, 4, -9.5, -8.5);
        obj.lines.push_back({{-10.5, 3, -9}, {10.5, 3, -9}, k(QStringLiteral("w3"))});
        obj.lines.push_back({{-10.5, 1.5, -9}, {10.5, 1.5, -9}, k(QStringLiteral("w2"))});
        // The scarecrow at the right end.
        obj.box(keys({"w1", "w2"}), 13, 14, 0, 12, 0, 1);
        obj.box(keys({"w1", "w2", "w3"}), 10, 17, 8, 9, 0, 1);
        // The head is centred over the pole at 13.5 and spans 11.5 to 15.5, the same width as coat
        // and hat. The hat starts at 14.5 and so covers the top of the head.
        obj.spheres.push_back({{13.5, 13.5, 0.5}, 2, keys({"h1", "h2", "h3"}), 0});
        obj.box(keys({"r1", "r2", "r3"}), 11.5, 15.5, 4, 8.5, -0.5, 1.5);
        obj.box(keys({"fo", "fy"}), 11.5, 15.5, 14.5, 15.5, -1, 2);
        const PixelMap drawn = obj.draw(k(QStringLiteral("w0")));
        const bool snow = winter();
        const int tuft = k(QStringLiteral("s3"));
        for (int b = 0; b < 4; ++b) {
            const QString green = b % 2 == 1 ? QStringLiteral("g4") : QStringLiteral("g3");
            for (int px = -9; px <= 9; px += 3) {
                // Seven plants per bed, at 1.3 and so just above the soil's top at 1.2.
                const QPoint p = truncated(obj, {double(px), 1.3, 6.0 - 4 * b});
                // In winter a single white pixel replaces the plant, and the continue also skips
                // the fruit.
                if (snow) {
                    put(p.x(), p.y() - 1, tuft);
                    continue;
                }
                stamp(p.x() - 1, p.y() - 2, {"#.#", ".#."}, {{'#', green}});
                // Orange fruit on the second bed, red on the fourth.
                if (b == 1) put(p.x(), p.y() - 1, k(QStringLiteral("fo")));
                if (b == 3) put(p.x(), p.y() - 1, k(QStringLiteral("fr")));
            }
        }
        if (snow) _snowCap(drawn);
    });
}

}  // namespace verdanel::island
