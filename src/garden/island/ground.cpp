// The ground details drawn before the standing objects: the stepping-stone path, the pond with its
// banks, water or ice, and what floats on it or grows around it.

#include "garden/island/diorama_world.h"
#include "garden/island/dither.h"
#include "garden/island/painter.h"

#include <array>
#include <cmath>
#include <memory>

namespace verdanel::island {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPondRx = 38.75;
constexpr double kPondRy = 18.125;

// How far a pixel lies from the pond centre, in pond radii (1 on the outline).
double pondDistance(int x, int y, QPoint pond) {
    const double dx = (x + 0.5 - pond.x()) / kPondRx;
    const double dy = (y + 0.5 - pond.y()) / kPondRy;
    return std::sqrt(dx * dx + dy * dy) / pondShape(std::atan2(dy, dx));
}

// Whether a point lies within `margin` times the pond outline.
bool nearPond(int x, int y, QPoint pond, double margin) {
    const double dx = (x - pond.x()) / kPondRx, dy = (y - pond.y()) / kPondRy;
    const double r = pondShape(std::atan2(dy, dx)) * margin;
    return dx * dx + dy * dy <= r * r;
}

// Shuffles in place: for n from the count down to 2, swap item n - 1 with a uniform pick below n.
void shuffle(std::vector<int>& items, IslandRandom& random) {
    for (int n = static_cast<int>(items.size()); n >= 2; --n) {
        const int j = random.nextInt(n);
        std::swap(items[size_t(n - 1)], items[size_t(j)]);
    }
}

}  // namespace

void Painter::_pathAndPond() {
    const DioramaLayout& L = *layout;
    // Path: one stone per point, with its highlight and its shadow.
    const int st1 = k(QStringLiteral("st1")), st3 = k(QStringLiteral("st3"));
    for (const QPoint& p : L.path()) {
        stamp(p.x(), p.y(), {".##.", "####", ".##."}, {{'#', QStringLiteral("st2")}});
        put(p.x() + 1, p.y(), st3);
        put(p.x() + 2, p.y() + 2, st1);
        put(p.x() + 3, p.y() + 2, st1);
    }

    const QPoint pond = L.pond;
    const int px = pond.x(), py = pond.y();
    const auto in = [&](int x, int y) { return pondDistance(x, y, pond) <= 1; };
    int g[5], e[4], sea[7], ice[4];
    for (int i = 0; i < 5; ++i) g[i] = k(QStringLiteral("g%1").arg(i));
    for (int i = 0; i < 4; ++i) e[i] = k(QStringLiteral("e%1").arg(i));
    for (int i = 0; i < 7; ++i) sea[i] = k(QStringLiteral("sea%1").arg(i));
    for (int i = 0; i < 4; ++i) ice[i] = k(QStringLiteral("ice%1").arg(i));
    const int s2 = k(QStringLiteral("s2"));

    // The surface: rim on the top ground, the far bank seen across the water, and the water itself,
    // coloured once the scan is done.
    struct Water {
        int x, y;
        double d;
    };
    std::vector<Water> water;
    const int y0 = ifloor(py - 27.1875), y1 = static_cast<int>(std::ceil(py + 27.1875));
    const int x0 = ifloor(px - 58.125), x1 = static_cast<int>(std::ceil(px + 58.125));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double d = pondDistance(x, y, pond);
            if (d > 1) {
                if (d > 1.16 || !inside(x, y) || !top[size_t(cell(x, y))]) continue;
                int key;
                if (y <= py) key = d >= 1.08 ? g[2] : g[1];
                else if (_vnoise(x, y, 150, 3.75) > 0.72) key = e[3];
                else key = d >= 1.07 ? g[3] : g[4];
                put(x, y, key);
                continue;
            }
            if (!in(x, y - 3)) {
                put(x, y, !in(x, y - 1) ? g[1] : (_bayer(x, y) >= 0.3 ? e[2] : e[1]));
                continue;
            }
            water.push_back({x, y, d});
        }
    }
    if (winter()) {
        for (const Water& w : water) {
            const int v = mod(w.x - px - 2 * (w.y - py) + 400, 14);
            int key;
            if (w.d > 0.84) key = w.y < py - 7.25 ? s2 : ice[0];
            else if (v <= 1 && w.d < 0.7) key = ice[3];
            else key = w.d > 0.6 ? ice[1] : ice[2];
            put(w.x, w.y, key);
        }
        // A skater's figure of eight.
        for (double a = 0; a < 2 * kPi; a += 0.07) {
            put(iround(px - 6.25 + std::sin(a) * 11 * 1.25), iround(py + 1 + std::sin(2 * a) * 3.5 * 1.25), ice[1]);
        }
        // The fishing hole shows open water: "sea1" is entry 0, which a put never paints, so the
        // hole is written straight into the raster.
        const int hx = iround(px + 15), hy = iround(py + 2.5);
        const QStringList hole = {".####.", "######", ".####."};
        for (int i = 0; i < hole.size(); ++i) {
            for (int j = 0; j < hole[i].size(); ++j) {
                if (hole[i][j] == u'#' && inside(hx + j, hy + i)) _write(cell(hx + j, hy + i), sea[1]);
            }
        }
        put(hx + 1, hy, sea[3]);
        const int w1 = k(QStringLiteral("w1"));
        for (int s = 0; s <= 8; ++s) put(hx + s + 6, hy - s / 2 - 1, w1);
        put(hx + 15, hy - 6, k(QStringLiteral("ink")));
        return;
    }
    for (const Water& w : water) {
        const double level = 7 - (5.2 - 3.2 * w.d + (_vnoise(w.x, w.y, 151, 7.5) - 0.5) * 0.5 +
                                  (_bayer(w.x, w.y) - 0.5) * 0.55);
        put(w.x, w.y, sea[std::clamp(ifloor(level), 2, 5)]);
    }
    // Glints, shortened where they would leave the open middle.
    static const double kGlints[4][3] = {{-0.45, -0.25, 5}, {-0.2, -0.45, 3}, {0.1, 0.15, 4}, {-0.6, 0.2, 3}};
    for (const auto& [fx, fy, n] : kGlints) {
        const int gx = iround(fx * kPondRx + px), gy = iround(fy * kPondRy + py);
        for (int l = 0; l < iround(n * 1.25); ++l) {
            if (pondDistance(gx + l, gy, pond) < 0.82) put(gx + l, gy, sea[6]);
        }
    }
    // Lily pads, those too near the edge left out.
    struct Pad {
        double fx, fy;
        bool flower;
    };
    static const Pad kPads[] = {{-0.5, 0.25, true}, {0.42, -0.1, false}, {0.12, 0.45, true}, {0.6, 0.3, false}};
    for (const Pad& pad : kPads) {
        const int cx = iround(pad.fx * kPondRx + px), cy = iround(pad.fy * kPondRy + py);
        if (pondDistance(cx, cy, pond) > 0.85) continue;
        stamp(cx - 2, cy - 1, {".###.", "#####", ".##.."}, {{'#', QStringLiteral("g3")}});
        put(cx - 1, cy - 1, g[4]);
        if (pad.flower) {
            put(cx, cy - 1, k(QStringLiteral("fw")));
            put(cx + 1, cy - 1, k(QStringLiteral("fp")));
        }
    }
    // Reeds in three clumps, from a generator of the pond's own: the same pond grows the same reeds.
    IslandRandom reeds(static_cast<uint64_t>(static_cast<int64_t>(py) + 3 * static_cast<int64_t>(px)));
    static const double kClumps[3][3] = {{2.35, 3.2, 9}, {-0.35, 0.35, 6}, {-2.3, -1.9, 4}};
    const int w1 = k(QStringLiteral("w1"));
    for (const auto& [from, to, count] : kClumps) {
        for (int i = 0; i < int(count); ++i) {
            const double a = from + (to - from) * reeds.nextDouble();
            const double f = pondShape(a) * (reeds.nextDouble() * 0.1 + 0.98);
            const int x = iround(std::cos(a) * kPondRx * f + px), y = iround(std::sin(a) * kPondRy * f + py);
            const int h = iround((4 + reeds.nextInt(4)) * 1.25);
            for (int m = 0; m < h; ++m) put(x, y - m, m < h / 2 ? g[1] : g[2]);
            if (reeds.nextDouble() < 0.55) {
                put(x, y - h, w1);
                put(x, y - h - 1, w1);
            }
        }
    }
    // Stones on the bank.
    for (const double a : {0.9, 1.45, -2.75}) {
        const double f = pondShape(a) * 1.04;
        const int x = iround(std::cos(a) * kPondRx * f + px), y = iround(std::sin(a) * kPondRy * f + py);
        stamp(x - 1, y - 1, {".##", "###"}, {{'#', QStringLiteral("st2")}});
        put(x, y - 1, st3);
    }
}

void Painter::_scatter() {
    const DioramaLayout& L = *layout;
    // One generator for the placement and, later, for the flower patches as the queue reaches them.
    auto random = std::make_shared<IslandRandom>(11);
    std::vector<QPoint> taken;
    for (const auto& entry : L.anchors) taken.push_back(entry.second);
    taken.insert(taken.end(), L.bottles.begin(), L.bottles.end());
    for (const DioramaPlant& p : L.plants) taken.emplace_back(p.x, p.y);
    taken.push_back(L.pond);
    for (const QPoint& p : L.path()) taken.push_back(p);
    const QPoint* house = L.anchors.find(QStringLiteral("casa"));
    const auto free = [&](int x, int y, double r) {
        if (house && std::abs(house->x() - x) <= 47.5 && std::abs(house->y() - y) <= 30) return false;
        for (const QPoint& p : taken) {
            if (!(std::abs(p.x() - x) > r || std::abs(p.y() - y) > r / 2)) return false;
        }
        return true;
    };
    const Season season = world->season;
    QStringList colours;
    if (season == Season::spring) colours = {"fy", "fw", "fp", "fr"};
    else if (season == Season::summer) colours = {"fy", "fo", "fr", "fw"};
    else if (season == Season::autumn) colours = {"fo", "fy", "z4"};

    // A ring of small things near the coast, kept off everything that stands and off the pond.
    for (int j = 0; j < 41; ++j) {
        const double theta = random->nextDouble() * kPi * 2;
        const double kk = random->nextDouble() * 0.18 + 0.74;
        const QPointF g = L.coastPoint(theta, kk);
        const int x = iround(g.x()), y = iround(g.y() - L.elevation(g.x(), g.y()));
        if (!free(x, y, 27.5) || nearPond(x, y, L.pond, 1.35)) continue;
        switch (j % 6) {
        case 0: enqueue(y, [this, x, y] { _bush(x, y); }); break;
        case 1: {
            const bool large = random->nextBool();
            enqueue(y, [this, x, y, large] { _rock(x, y, large, false); });
            break;
        }
        case 2:
        case 3:
            if (!winter()) enqueue(y, [this, x, y] { _mushrooms(x, y); });
            break;
        case 4: {
            const double yaw = (random->nextDouble() - 0.5) * 2.2;
            enqueue(y, [this, x, y, yaw] { _log(x, y, yaw); });
            break;
        }
        default: enqueue(y, [this, x, y] { _rock(x, y, false, false); }); break;
        }
    }
    // Flower patches inland; their flowers draw from the shared generator when they are painted.
    if (!colours.isEmpty()) {
        for (int i = 0; i < 22; ++i) {
            const double theta = random->nextDouble() * kPi * 2;
            const double kk = random->nextDouble() * 0.86;
            const QPointF g = L.coastPoint(theta, kk);
            const int x = iround(g.x()), y = iround(g.y() - L.elevation(g.x(), g.y()));
            const int n = iround((8 + random->nextInt(8)) * scale);
            enqueue(y, [this, x, y, n, colours, random] { _flowers(x, y, n, colours, *random); });
        }
    }
    // Four rocks standing in the shallows, whatever else the island holds.
    for (const double theta : {0.25, 1.1, 2.75, -0.4}) {
        const QPoint p = L.seaPoint(theta);
        const bool large = theta > 1;
        enqueue(p.y(), [this, p, large] { _rock(p.x(), p.y(), large, true); });
    }
}

void Painter::_bush(int x, int y) {
    Obj obj(*this, x, y);
    const Ramp ramp = keys({"o1", "o2", "o3", "o4", "o5"});
    const Obj::Blob blobs[] = {{{-2, 2, 0}, 2.8}, {{2, 2, 1}, 2.6}, {{0, 2.5, -2}, 2.4}};
    for (const Obj::Blob& b : blobs) {
        obj.spheres.push_back({b.centre, b.radius, ramp, 0.5});
        obj.shadowBlobs.push_back(b);
    }
    const PixelMap drawn = obj.draw(k(QStringLiteral("o0")));
    // Two berries among the mid-tone leaves, the same two on every painting.
    std::vector<int> leaves;
    for (const PixelMap::Entry& e : drawn) {
        if (e.colour == ramp[2] || e.colour == ramp[3]) leaves.push_back(e.key);
    }
    IslandRandom dots(static_cast<uint64_t>(static_cast<int64_t>(7) * y + x));
    shuffle(leaves, dots);
    const int dot = k(winter() ? QStringLiteral("fr") : QStringLiteral("fb"));
    for (size_t i = 0; i < leaves.size() && i < 2; ++i) put(_px(leaves[i]), _py(leaves[i]), dot);
    if (winter()) _snowCap(drawn);
}

void Painter::_rock(int x, int y, bool large, bool sea) {
    Obj obj(*this, x, y);
    const Ramp ramp = keys({"st0", "st1", "st2", "st3", "st4"});
    std::vector<Obj::Blob> blobs;
    if (large) blobs = {{{0, 1, 0}, 4}, {{3, 0.5, -1}, 3}, {{-3, 0, 1}, 3}};
    else blobs = {{{0, 0.5, 0}, 2.5}};
    for (const Obj::Blob& b : blobs) {
        obj.spheres.push_back({b.centre, b.radius, ramp, 0.3});
        obj.shadowBlobs.push_back(b);
    }
    const PixelMap drawn = obj.draw(ramp[0]);
    if (sea) {
        // Foam where each column of the rock meets the water.
        OrderedMap<int, int> lowest;
        for (const PixelMap::Entry& e : drawn) {
            const int col = _px(e.key), row = _py(e.key);
            if (!lowest.tryInsert(col, row)) lowest[col] = std::max(lowest[col], row);
        }
        const int foam = k(QStringLiteral("foam"));
        for (const auto& [col, row] : lowest) put(col, row + 1, foam);
        return;
    }
    if (drawn.isEmpty()) return;
    // A tuft on the top, grass or snow.
    int best = drawn.entries().front().key;
    for (const PixelMap::Entry& e : drawn) {
        if (_py(e.key) <= _py(best)) best = e.key;
    }
    const int bx = _px(best), by = _py(best);
    put(bx, by, k(winter() ? QStringLiteral("s3") : QStringLiteral("g3")));
    put(bx + 1, by, k(winter() ? QStringLiteral("s2") : QStringLiteral("g4")));
}

void Painter::_log(int x, int y, double yaw) {
    Obj obj(*this, x, y);
    obj.yaw = yaw;
    const double c = std::cos(yaw), s = std::sin(yaw);
    const auto turned = [&](Vec3 p) { return Vec3{p.x * c - p.z * s, p.y, p.x * s + p.z * c}; };
    std::array<double, 8> vy{}, vz{};
    for (int i = 0; i < 8; ++i) {
        const double a = i * 2 * kPi / 8;
        vy[size_t(i)] = 2.2 * std::sin(a) + 2.2;
        vz[size_t(i)] = 2.2 * std::cos(a);
    }
    const Ramp bark = keys({"t0", "t1", "t2", "t3"});
    const Ramp wood = keys({"w2", "w3", "w4"});
    const Vec3 core{0, 2.2, 0};
    for (int i = 0; i < 8; ++i) {
        const size_t a = size_t(i), b = size_t((i + 1) % 8);
        obj.face({turned({-9, vy[a], vz[a]}), turned({9, vy[a], vz[a]}), turned({9, vy[b], vz[b]}),
                  turned({-9, vy[b], vz[b]})},
                 bark, core);
    }
    for (const double end : {9.0, -9.0}) {
        std::vector<Vec3> cap;
        for (size_t i = 0; i < 8; ++i) cap.push_back(turned({end, vy[i], vz[i]}));
        obj.face(cap, wood, core);
    }
    const PixelMap drawn = obj.draw(bark[0]);
    if (winter()) _snowCap(drawn);
}

void Painter::_mushrooms(int x, int y) {
    stamp(x, y - 4, {".###......", "#rwr#.###.", ".#w#.#rwr#", "..w...#w#.", "..w....w.."},
          {{'#', QStringLiteral("fr")}, {'r', QStringLiteral("fr")}, {'w', QStringLiteral("fw")}});
}

void Painter::_flowers(int x, int y, int n, const QStringList& colours, IslandRandom& random) {
    const int g1 = k(QStringLiteral("g1"));
    for (int i = 0; i < n; ++i) {
        const int fx = x + iround((random.nextInt(15) - 7) * scale);
        const int fy = y + iround((random.nextInt(9) - 4) * scale);
        // Only on open top ground of a colour that can darken (grass, sand, water), off the pond.
        if (!inside(fx, fy) || !top[size_t(cell(fx, fy))] || darker[art.indices[size_t(cell(fx, fy))]] == -1 ||
            nearPond(fx, fy, layout->pond, 1.12)) {
            continue;
        }
        put(fx, fy + 1, g1);
        const QString colour = colours[random.nextInt(int(colours.size()))];
        if (random.nextDouble() < 0.3) {
            stamp(fx - 1, fy - 1, {".#.", "#y#", ".#."}, {{'#', colour}, {'y', QStringLiteral("fy")}});
        } else {
            put(fx, fy, k(colour));
        }
    }
}

}  // namespace verdanel::island
