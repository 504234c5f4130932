// The house: a plastered cottage on a stone plinth under a red gable roof, growing from a small
// cottage (level 1) to a larger one with a window box (2), an annex on its left (3) and a second
// storey with a second chimney (4).

#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <cmath>

namespace verdanel::island {

namespace {

// A rectangle facing the viewer: x from a to b, y from c to d, at depth z.
std::vector<Vec3> across(double a, double b, double c, double d, double z) {
    return {{a, c, z}, {b, c, z}, {b, d, z}, {a, d, z}};
}

// A rectangle on a side wall: z from a to b, y from c to d, at x.
std::vector<Vec3> along(double x, double a, double b, double c, double d) {
    return {{x, c, a}, {x, c, b}, {x, d, b}, {x, d, a}};
}

// A projected model point with both coordinates truncated toward zero.
QPoint truncated(const Obj& obj, Vec3 p) {
    const QPointF q = obj.proj(p);
    return {static_cast<int>(q.x()), static_cast<int>(q.y())};
}

}  // namespace

void Painter::_house(int x, int y, int level, bool christmas) {
    const int L = std::clamp(level, 1, 4);
    enqueue(y + scaled(6), [this, x, y, L, christmas] {
        const double hw = L == 1 ? 10 : 15, hd = L == 1 ? 7 : 10;
        const double top = L == 1 ? 10 : (L == 4 ? 20 : 13);
        const double rh = top + (L == 1 ? 8 : 11);
        const double door0 = L == 1 ? -6 : -8, door1 = L == 1 ? -3 : -4;
        const Ramp wall = keys({"h0", "h1", "h2", "h3"});
        const Ramp roof = keys({"r0", "r1", "r2", "r3"});
        const Ramp stone = keys({"st0", "st1", "st2", "st3"});
        const Ramp gable = keys({"h0", "h1", "h1", "h2"});
        const Ramp edge = keys({"r0", "r0", "r1"});
        const Ramp chimneyTop = keys({"st0"});
        const int window = k(QStringLiteral("window")), w1 = k(QStringLiteral("w1")), w2 = k(QStringLiteral("w2"));
        const int h0 = k(QStringLiteral("h0")), r1 = k(QStringLiteral("r1")), r0 = k(QStringLiteral("r0"));

        Obj obj(*this, x, y);
        // 1. The annex, a lower wing against the left wall.
        if (L >= 3) {
            const Vec3 in{-hw - 6, 8, 0};
            obj.box(wall, -hw - 11, -hw, 0, 9, -hd + 2, hd - 2);
            obj.face({{-hw - 12, 8, -hd + 1}, {-hw, 8, -hd + 1}, {-hw, 13, 0}, {-hw - 12, 13, 0}}, roof, in);
            obj.face({{-hw, 8, hd - 1}, {-hw - 12, 8, hd - 1}, {-hw - 12, 13, 0}, {-hw, 13, 0}}, roof, in);
            obj.face({{-hw - 11, 9, -hd + 2}, {-hw - 11, 12.5, 0}, {-hw - 11, 9, hd - 2}}, wall, in);
            obj.detail(across(-hw - 8, -hw - 4, 3, 7, -hd + 1.95), window, {-hw - 6, 5, 0});
            for (double t : {0.3, 0.6}) {
                const double z = (t - 1) * (hd - 1);
                obj.lines.push_back({{-hw - 12, 8 + 5 * t, z}, {-hw, 8 + 5 * t, z}, r1});
            }
            obj.lines.push_back({{-hw - 12, 8, -hd + 1}, {-hw, 8, -hd + 1}, r0});
            obj.lines.push_back({{-hw - 12, 13, 0}, {-hw, 13, 0}, r0});
        }
        // 2.-3. Plinth and walls.
        obj.box(stone, -hw, hw, 0, 2, -hd, hd);
        obj.box(wall, -hw, hw, 2, top, -hd, hd);
        // 4. Gables.
        const Vec3 under{0, top, 0};
        for (double gx : {-hw, hw}) obj.face({{gx, top, -hd}, {gx, rh - 1, 0}, {gx, top, hd}}, gable, under);
        // 5. Roof slopes, overhanging by 2.5 with the eave one unit below the wall top.
        const double ex = hw + 2.5, ez = hd + 2.5;
        obj.face({{-ex, top - 1, -ez}, {ex, top - 1, -ez}, {ex, rh, 0}, {-ex, rh, 0}}, roof, under);
        obj.face({{ex, top - 1, ez}, {-ex, top - 1, ez}, {-ex, rh, 0}, {ex, rh, 0}}, roof, under);
        // 6. The roof's thickness at both ends and along the front.
        for (double e : {-ex, ex}) {
            obj.face({{e, top - 1, -ez}, {e, rh, 0}, {e, rh - 1.4, 0}, {e, top - 2.4, -ez}}, edge, under);
            obj.face({{e, rh, 0}, {e, top - 1, ez}, {e, top - 2.4, ez}, {e, rh - 1.4, 0}}, edge, under);
        }
        obj.face({{-ex, top - 1, -ez}, {ex, top - 1, -ez}, {ex, top - 2.4, -ez}, {-ex, top - 2.4, -ez}}, edge, under);
        // 7. Roof courses and the ridge.
        for (double t : {0.2, 0.4, 0.6, 0.8}) {
            const double cy = top - 1 + t * (rh - top + 1), cz = (t - 1) * ez;
            obj.lines.push_back({{-ex, cy, cz}, {ex, cy, cz}, r1});
        }
        obj.lines.push_back({{ex, rh, 0}, {-ex, rh, 0}, r0});
        // 8. Corner posts: the annex hides the left ones.
        const std::vector<std::pair<double, double>> posts =
            L < 3 ? std::vector<std::pair<double, double>>{{-hw, -hd}, {hw, -hd}, {-hw, hd}}
                  : std::vector<std::pair<double, double>>{{hw, -hd}};
        for (const auto& [cx, cz] : posts) obj.lines.push_back({{cx, 2, cz}, {cx, top - 2.6, cz}, w1});
        // 9. The band under the eaves, the gable window and (without the annex) the side window.
        const Vec3 wallIn{0, 6, 0};
        const double fz = -hd - 0.05, sideFrame = -hw - 0.06, sideGlass = -hw - 0.1;
        obj.detail(across(-hw, hw, top - 3.6, top - 2.5, fz), h0, wallIn);
        obj.detail(along(sideFrame, -1.4, 1.4, top + 2.2, top + 4.8), w1, wallIn);
        obj.detail(along(sideGlass, -0.8, 0.8, top + 2.8, top + 4.2), window, wallIn);
        if (L < 3) {
            obj.detail(along(sideFrame, -3.5, 1.5, 4.5, 9), w1, wallIn);
            obj.detail(along(sideGlass, -2.8, 0.8, 5.2, 8.3), window, wallIn);
        }
        // 10. Chimneys on the back slope.
        obj.box(stone, 0.45 * hw, 0.45 * hw + 3.5, top + 2, rh + 4, 2.5, 6, true, chimneyTop);
        if (L == 4) obj.box(stone, -0.6 * hw, -0.6 * hw + 3, top + 2, rh + 3, 2.5, 5.5, true, chimneyTop);
        // 11. Door, front windows and the window box.
        obj.detail(across(door0, door1, 2, 9, fz), w1, wallIn);
        obj.detail(across(door0 + 0.7, door1 - 0.7, 2, 8.3, fz), w2, wallIn);
        struct FrontWindow {
            double x0, x1, y0;
        };
        std::vector<FrontWindow> windows = {{1, L == 1 ? 6.0 : 8.0, 4.5}};
        if (L == 4) {
            windows.push_back({-8, -3, 13});
            windows.push_back({1, 8, 13});
        }
        for (const FrontWindow& w : windows) {
            obj.detail(across(w.x0, w.x1, w.y0, w.y0 + 4.5, fz), w1, wallIn);
            obj.detail(across(w.x0 + 0.7, w.x1 - 0.7, w.y0 + 0.7, w.y0 + 3.8, fz), window, wallIn);
        }
        if (L >= 2) obj.detail(across(0.5, 8.5, 3.6, 4.6, -hd - 0.35), w2, wallIn);

        // 12. Draw, outlined in the roof's darkest red.
        const PixelMap drawn = obj.draw(r0);
        // 13. A night glow at each front window.
        for (const FrontWindow& w : windows) {
            const QPoint g = truncated(obj, {(w.x0 + w.x1) / 2, w.y0 + 2, -hd});
            art.glows.push_back({g.x(), g.y(), scaled(12)});
        }
        // 14. Four flowers in the window box.
        if (L >= 2) {
            const char* const flowers[] = {"fr", "fy", "fp", "fr"};
            for (int i = 0; i < 4; ++i) {
                const QPoint f = truncated(obj, {2 * i + 1 + 0.5, 4.8, -hd - 0.35});
                put(f.x(), f.y() - 1, k(QString::fromLatin1(flowers[i])));
            }
        }
        // 15. The smoke rises from the top of the first chimney.
        const QPoint c = truncated(obj, {0.45 * hw + 1.7, rh + 4, 4});
        art.chimney = QPoint(c.x(), c.y() - 1);
        // 16. Christmas bulbs along the front eave: glow, red, blue, yellow, over and over.
        if (christmas) {
            const char* const bulbs[] = {"glow1", "fr", "fb", "fy"};
            for (int n = 0; n <= 12; ++n) {
                const double U = n * 0.08;
                const QPoint b = truncated(obj, {(2 * hw + 5) * U - hw - 2.5, top - 1, -hd - 2.5});
                put(b.x(), b.y() + 1, k(QString::fromLatin1(bulbs[mod(iround(12.5 * U), 4)])));
            }
        }
        // 17. Snow on its upper edges in winter.
        if (winter()) _snowCap(drawn);
    });
}

}  // namespace verdanel::island
