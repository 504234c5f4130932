// The pier and the two boats: the jetty that every island has, growing longer with a lamp (level 2)
// and a T-head with crates (level 3); the sailboat off its end; the rowboat moored beside it.

#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <cmath>

namespace verdanel::island {

namespace {

Vec3 turn(Vec3 p, double yaw) {
    const double c = std::cos(yaw), s = std::sin(yaw);
    return {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
}

QPoint truncated(const Obj& obj, Vec3 p) {
    const QPointF q = obj.proj(p);
    return {static_cast<int>(q.x()), static_cast<int>(q.y())};
}

// The five hull faces between a bottom ring and a wider top ring, flaring from keel to rail.
void hull(Obj& obj, const std::vector<Vec3>& bottom, const std::vector<Vec3>& top, const Ramp& ramp) {
    for (size_t i = 0; i < 5; ++i) {
        const size_t n = (i + 1) % 5;
        obj.face({bottom[i], bottom[n], top[n], top[i]}, ramp, Vec3{0, 1, 0});
    }
}

// A ring of (x, z) points at a height, x scaled by sx and z by sz.
std::vector<Vec3> ring(const std::vector<std::pair<double, double>>& xz, double y, double sx = 1, double sz = 1) {
    std::vector<Vec3> out;
    for (const auto& [x, z] : xz) out.push_back({x * sx, y, z * sz});
    return out;
}

}  // namespace

double Painter::_pierLength(int level) { return level <= 1 ? 40 : (level == 2 ? 46 : 52); }

void Painter::_pier(int x, int y, int level, double yaw) {
    enqueue(y + scaled(40), [this, x, y, level, yaw] {
        Obj obj(*this, x, y);
        obj.yaw = yaw;
        const double L = _pierLength(level);
        const Ramp sides = keys({"w0", "w1", "w2"}), top = keys({"w1", "w2", "w3"});
        const Ramp posts = keys({"w0", "w1"});
        // Deck, and from level 3 the T-head.
        obj.box(sides, -5, 5, 2, 3, -L, 0, true, top);
        if (level >= 3) obj.box(sides, -14, 14, 2, 3, -L - 8, -L + 1, true, top);
        // Pairs of posts every 6 units, from under the ground line up to the deck.
        for (double z = -L + 1; z < 0; z += 6) {
            for (double x0 : {-5.0, 4.0}) obj.box(posts, x0, x0 + 1, -1, 2, z - 0.5, z + 0.5);
        }
        // Planks across the deck.
        const int plank = k(QStringLiteral("w2"));
        for (double z = -L + 2; z < 0; z += 4) obj.lines.push_back({turn({-5, 3, z}, yaw), turn({5, 3, z}, yaw), plank});
        // Two short end posts.
        const Ramp cap = keys({"w3"});
        for (double x0 : {-4.5, 3.5}) obj.box(posts, x0, x0 + 1.5, 3, 6, -L + 0.5, -L + 2, true, cap);
        // Lamps: at the far end from level 2, on the T-head's far corner from level 3.
        std::vector<Vec3> lamps;
        if (level >= 2) lamps.push_back({4.5, 12.5, -L + 1});
        if (level >= 3) lamps.push_back({-13.5, 12.5, -L - 7});
        const Ramp glass = keys({"glow0", "glow1", "glow1"}), lampCap = keys({"w0"});
        for (const Vec3& l : lamps) {
            obj.box(posts, l.x - 0.5, l.x + 0.5, 3, 11, l.z - 0.5, l.z + 0.5);
            obj.box(glass, l.x - 1.5, l.x + 1.5, 11, 14, l.z - 1, l.z + 1, true, lampCap);
        }
        if (level >= 3) {
            const Ramp crates = keys({"w1", "w2", "w3"});
            obj.box(crates, 4, 8, 3, 7, -L - 6, -L - 2);
            obj.box(crates, 8.5, 11.5, 3, 6, -L - 5, -L - 2);
        }
        obj.draw(k(QStringLiteral("w0")));
        for (const Vec3& l : lamps) {
            const QPoint g = truncated(obj, turn(l, yaw));
            art.glows.push_back({g.x(), g.y(), scaled(10)});
        }
        // Foam one pixel outside the feet of every other post pair that stands in the water.
        const int foam = k(QStringLiteral("foam"));
        for (double z = -L + 1; z < 0; z += 12) {
            for (const auto& [xs, side] : {std::pair{-5.0, -1}, std::pair{4.0, 1}}) {
                const QPoint f = truncated(obj, turn({xs + 0.5, -1, z}, yaw));
                const int fx = f.x() + side, fy = f.y();
                if (inside(fx, fy) && land[size_t(cell(fx, fy))] == 1) continue;
                put(fx, fy, foam);
            }
        }
    });
}

void Painter::_sailboat(int x, int y) {
    enqueue(y + scaled(10), [this, x, y] {
        Obj obj(*this, x, y);
        const std::vector<std::pair<double, double>> low = {{-10, -2.8}, {6, -2.8}, {11, 0}, {6, 2.8}, {-10, 2.8}};
        const std::vector<std::pair<double, double>> high = {{-12, -4.6}, {8, -4.6}, {15, 0}, {8, 4.6}, {-12, 4.6}};
        hull(obj, ring(low, -1), ring(high, 3), keys({"h0", "h1", "h2", "h3"}));
        obj.face(ring(high, 1.6, 0.9, 0.8), keys({"w2", "w3"}), std::nullopt, false, true);
        obj.lines.push_back({{0, 1, 0}, {0, 28, 0}, k(QStringLiteral("w1"))});
        obj.face({{0.3, 5, 0}, {0.3, 27, 0}, {11, 6, 0}}, keys({"h1", "h2", "h3"}), std::nullopt, true, true);
        obj.face({{-0.3, 7, 0}, {-0.3, 24, 0}, {-8, 7, 0}}, keys({"h0", "h1", "h2"}), std::nullopt, true, true);
        obj.box(keys({"fr", "fr"}), 0, 3, 26, 28, -0.2, 0.2);
        obj.draw(k(QStringLiteral("w0")));
        // Glints along the waterline in front of the hull.
        const int glint = k(QStringLiteral("sea5"));
        for (int i = -12; i <= 14; i += 2) {
            const QPoint g = truncated(obj, {double(i), -1, -5});
            put(g.x(), g.y() + 1, glint);
        }
    });
}

void Painter::_rowboat(int x, int y, QPoint tie, double yaw) {
    enqueue(y + scaled(8), [this, x, y, tie, yaw] {
        Obj obj(*this, x, y);
        obj.yaw = yaw;
        const std::vector<std::pair<double, double>> low = {{-7, -2}, {4, -2}, {7.5, 0}, {4, 2}, {-7, 2}};
        const std::vector<std::pair<double, double>> high = {{-8.5, -3.4}, {5, -3.4}, {10, 0}, {5, 3.4}, {-8.5, 3.4}};
        hull(obj, ring(low, -1), ring(high, 2), keys({"w0", "w1", "w2", "w3"}));
        obj.face(ring(high, 1.0, 0.9, 0.8), keys({"w1", "w2"}), std::nullopt, false, true);
        // Lines are not turned by the object: their ends are turned here.
        const auto line = [&](Vec3 from, Vec3 to, int colour) { obj.lines.push_back({turn(from, yaw), turn(to, yaw), colour}); };
        const std::vector<Vec3> rail = ring(high, 2);
        const int w4 = k(QStringLiteral("w4"));
        for (size_t i = 0; i < 5; ++i) line(rail[i], rail[(i + 1) % 5], w4);
        line({0, 1.4, -3}, {0, 1.4, 3}, k(QStringLiteral("w3")));
        const int oar = k(QStringLiteral("w2"));
        for (double s : {-1.0, 1.0}) line({-1, 2.2, 3.2 * s}, {-6, -0.6, 8.5 * s}, oar);
        const PixelMap drawn = obj.draw(k(QStringLiteral("w0")));
        // Foam under the lowest pixel of every column (an oar dipping under the hull included),
        // columns in the order the model first drew them.
        std::vector<int> columns;
        QHash<int, int> lowest;
        for (const PixelMap::Entry& e : drawn) {
            const int px = _px(e.key), py = _py(e.key);
            auto it = lowest.find(px);
            if (it == lowest.end()) {
                columns.push_back(px);
                lowest.insert(px, py);
            } else if (py > *it) {
                *it = py;
            }
        }
        const int foam = k(QStringLiteral("foam"));
        for (int px : columns) put(px, lowest.value(px) + 1, foam);
        _rope(obj.proj(turn({10, 2, 0}, yaw)), tie);
    });
}

void Painter::_rope(QPointF from, QPoint tie) {
    const double bx = from.x(), by = from.y();
    const double dx = tie.x() - bx, dy = tie.y() - by;
    const int n = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    const int rope = k(QStringLiteral("w4"));
    for (int i = 0; i <= n; ++i) {
        const double m = n == 0 ? 0 : double(i) / n;
        // Sagging by up to 1.5 pixels in the middle.
        put(iround(bx + dx * m), iround(by + dy * m + 1.5 * std::sin(m * M_PI)), rope);
    }
}

}  // namespace verdanel::island
