// The crown painters of the grown trees, one per crown shape, built on the modeller and scaled by
// the growth factor so one set of proportions serves every stage.

#include "garden/island/painter.h"

#include <cmath>
#include <numbers>
#include <tuple>

namespace verdanel::island {

namespace {

constexpr double kPi = std::numbers::pi;

// Centre and radius in model units at growth 1, with y measured up from the foot of the trunk.
struct Ball {
    double x, y, z, r;
};

// The balls overlap into one mass, and the lowest reaches down to 11. That is below the top of the
// trunk at 16, so the trunk's open end stays hidden; moving balls up or shortening the trunk must
// keep this overlap.
const std::vector<Ball> kRoundBalls = {{0, 30, 0, 13}, {-11, 24, 2, 10}, {11, 25, -1, 10}, {-5, 22, -8, 9}, {7, 21, -7, 9},
                                       {2, 37, 3, 9},  {-9, 33, 6, 8},   {10, 33, 5, 8},   {0, 20, 8, 9}};
const std::vector<Ball> kBlossomBalls = {{0, 24, 0, 11}, {-10, 19, 2, 8}, {10, 20, -1, 8}, {-4, 17, -7, 8},
                                         {6, 17, -6, 7}, {2, 30, 3, 8},   {-8, 27, 5, 7}};
// A stack of six that narrows towards the tip at 44. The bottom ball starts at 4.5 and swallows
// the end of the trunk at 8.
const std::vector<Ball> kColumnarBalls = {{0, 10, 0, 5.5}, {0.5, 16, 1, 6.5}, {-0.5, 23, -0.5, 6.5},
                                          {0, 30, 0.5, 6}, {0.3, 36, 0, 4.5}, {0, 41, 0, 3}};
const std::vector<Ball> kBirchBalls = {{0, 34, 0, 7}, {-6, 28, 2, 5}, {6, 29, -2, 5}, {-3, 24, -5, 4},
                                       {4, 38, 3, 5}, {5, 22, 3, 4},  {-6, 36, 4, 4}};
const std::vector<Ball> kWeepingBalls = {{0, 22, 0, 11}, {-9, 19, 2, 8}, {9, 19, -1, 8}, {0, 18, -6, 8}, {0, 27, 3, 8}};

// Both ends are included: 1 to 5 gives five tones. There is no range check, so the ramp must have
// more than `to` entries; the crowns here need six.
Ramp slice(const Ramp& ramp, int from, int to) { return Ramp(ramp.begin() + from, ramp.begin() + to + 1); }

// The balls of a sphere crown and their round shadows.
void addBalls(Obj& obj, const std::vector<Ball>& balls, double g, const Ramp& ramp, double noise) {
    // Positions and radii are scaled alike, so the overlaps survive at any growth. The noise is
    // passed on unscaled.
    for (const Ball& b : balls) {
        const Vec3 c{b.x * g, b.y * g, b.z * g};
        obj.spheres.push_back({c, b.r * g, ramp, noise});
        obj.shadowBlobs.push_back({c, b.r * g});
    }
}

// The trunk's own faces cast no shadow; an upright card of the given half-width stands in for it.
void shadowCard(Obj& obj, double halfWidth, double height) {
    // The clear removes every shadow polygon gathered so far, so this has to follow the trunk and
    // come before the drawing.
    obj.shadowPolys.clear();
    obj.shadowPolys.push_back({{-halfWidth, 0, 0}, {halfWidth, 0, 0}, {halfWidth, height, 0}, {-halfWidth, height, 0}});
}

}  // namespace

// An upright prism without top or bottom; the crown has to hide the upper end. An empty ramp means
// the ordinary bark, and a given one needs at least two tones because the roots use the second.
void Painter::_trunk(Obj& obj, double h, double r, const Ramp& given, int sides) {
    Ramp ramp = given;
    if (ramp.empty()) {
        for (const char* key : {"t0", "t1", "t2", "t3"}) ramp.push_back(k(QLatin1String(key)));
    }
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides, b = 2 * kPi * (i + 1) / sides;
        obj.face({{r * std::cos(b), 0, r * std::sin(b)},
                  {r * std::cos(a), 0, r * std::sin(a)},
                  {r * std::cos(a), h, r * std::sin(a)},
                  {r * std::cos(b), h, r * std::sin(b)}},
                 ramp, Vec3{0, h / 2, 0}, true);
    }
    // Three short roots run from just above the ground at the axis to 2 units outside the trunk.
    // That 2 is not scaled, so small trees keep visible roots.
    for (double a : {0.3, 2.2, 4.0}) {
        obj.lines.push_back({{0, 0.3, 0}, {(r + 2) * std::cos(a), 0, (r + 2) * std::sin(a)}, ramp[1]});
    }
}

PixelMap Painter::_round(int x, int y, const Ramp& ramp, double g, bool blossom) {
    Obj obj(*this, x, y);
    if (blossom) {
        _trunk(obj, 12 * g, 2.2 * g);
        // The balls get tones 1 to 5, while the darkest, tone 0, is held back for the draw call.
        addBalls(obj, kBlossomBalls, g, slice(ramp, 1, 5), 0.6);
    } else {
        _trunk(obj, 16 * g, 2.2 * g);
        addBalls(obj, kRoundBalls, g, slice(ramp, 1, 5), 0.55);
    }
    // The blossom's card is as tall as a round tree's although its trunk is shorter.
    shadowCard(obj, 2, 16 * g);
    return obj.draw(ramp[0]);
}

PixelMap Painter::_columnar(int x, int y, const Ramp& ramp, double g) {
    Obj obj(*this, x, y);
    _trunk(obj, 8 * g, 1.6 * g, {}, 5);
    addBalls(obj, kColumnarBalls, g, slice(ramp, 1, 5), 0.7);
    // Drops the trunk's polygons without a replacement card, leaving the round shadows of the
    // balls.
    obj.shadowPolys.clear();
    return obj.draw(ramp[0]);
}

PixelMap Painter::_birch(int x, int y, const Ramp& ramp, double g) {
    Obj obj(*this, x, y);
    Ramp bark;
    for (const char* key : {"bt0", "bt1", "bt2", "bt3"}) bark.push_back(k(QLatin1String(key)));
    _trunk(obj, 30 * g, 1.4 * g, bark);
    // Starts at tone 2 and not 1, which leaves the birch four tones and a lighter crown than the
    // others.
    addBalls(obj, kBirchBalls, g, slice(ramp, 2, 5), 0.7);
    shadowCard(obj, 1, 30 * g);
    PixelMap pixels = obj.draw(ramp[0]);
    // Bark marks up the trunk, over the drawing but not part of it.
    const int ink = k(QStringLiteral("ink")), bt0 = k(QStringLiteral("bt0"));
    // The spacing of 4 is fixed and the upper limit grows with the tree, so the number of marks
    // changes and not their distance. At g = 1 they sit at 3, 7, 11, 15, 19 and 23; at g = 0.5 the
    // limit is 13 and three remain.
    for (int h = 3; h < 26 * g; h += 4) {
        const QPointF p = obj.proj({0, double(h), 0});
        const int px = static_cast<int>(std::trunc(p.x())), py = static_cast<int>(std::trunc(p.y()));
        put(px, py, ink);
        put(px - 1, py + 1, bt0);
    }
    return pixels;
}

PixelMap Painter::_weeping(int x, int y, const Ramp& ramp, double g) {
    Obj obj(*this, x, y);
    _trunk(obj, 14 * g, 2 * g);
    addBalls(obj, kWeepingBalls, g, slice(ramp, 1, 5), 0.5);
    obj.shadowPolys.clear();
    // Fourteen strands start inside the crown at height 17 and hang slightly outwards. Their ends
    // cycle through heights 4, 6 and 8, which makes the hem uneven, and two neighbouring tones
    // alternate so that single strands can be told apart.
    for (int i = 0; i < 14; ++i) {
        const double a = 2 * kPi * i / 14;
        obj.lines.push_back({{12 * g * std::cos(a), 17 * g, 9 * g * std::sin(a)},
                             {14 * g * std::cos(a), (4 + 2 * (i % 3)) * g, 10 * g * std::sin(a)},
                             ramp[i % 2 == 0 ? 2 : 3]});
    }
    return obj.draw(ramp[0]);
}

PixelMap Painter::_palm(int x, int y, const Ramp& ramp, double g) {
    Obj obj(*this, x, y);
    const double c = 26 * g;
    // The sideways lean of the trunk at joint m. It grows with the square: 1.5 g at half height
    // and 6 g at the top, so the palm rises straight and bends near the crown.
    const auto axis = [&](int m) { return 6 * g * (m / 6.0) * (m / 6.0); };
    Ramp wood;
    for (const char* key : {"t1", "t2", "t3", "w4"}) wood.push_back(k(QLatin1String(key)));
    const double r = 1.6 * g;
    // Six five-sided pieces. Each one's upper ring equals the next one's lower ring, which keeps
    // the bent trunk closed.
    for (int s = 0; s < 6; ++s) {
        const double y0 = c * s / 6, y1 = c * (s + 1) / 6;
        const double a0 = axis(s), a1 = axis(s + 1);
        for (int i = 0; i < 5; ++i) {
            const double a = 2 * kPi * i / 5, b = 2 * kPi * (i + 1) / 5;
            obj.face({{a0 + r * std::cos(b), y0, r * std::sin(b)},
                      {a0 + r * std::cos(a), y0, r * std::sin(a)},
                      {a1 + r * std::cos(a), y1, r * std::sin(a)},
                      {a1 + r * std::cos(b), y1, r * std::sin(b)}},
                     wood, Vec3{a0, c * (2 * s + 1) / 12, 0}, true);
        }
    }
    // The top of the leaning trunk, so 6 * g must stay equal to axis(6); fronds and nuts hang from
    // this point.
    const Vec3 C{6 * g, c, 0};
    const Ramp leaves = slice(ramp, 1, 5);
    // Nine fronds, 40 degrees apart. Each is a kite from the crown through M, raised by 3 g, to
    // the tip T, which drops 4 g below the crown. W lies across the frond and sets its half width
    // of 2.2 g.
    for (int j = 0; j < 9; ++j) {
        const double phi = 2 * kPi * j / 9 + 0.3;
        const Vec3 M{6 * g + 7 * g * std::cos(phi), c + 3 * g, 6 * g * std::sin(phi)};
        const Vec3 W{-2.2 * g * std::sin(phi), 0, 2.2 * g * std::cos(phi)};
        const Vec3 T{6 * g + 14 * g * std::cos(phi), c - 4 * g, 12 * g * std::sin(phi)};
        obj.face({C, M + W, T, M - W}, leaves, std::nullopt, false, true);
        const Vec3 mw = M + W;
        obj.shadowPolys.push_back({C, {mw.x, 0, mw.z}, {T.x, 0, T.z}});
    }
    Ramp nut;
    for (const char* key : {"t1", "w2", "w3"}) nut.push_back(k(QLatin1String(key)));
    for (const auto& [p, q] : {std::pair{-1.2, -1.0}, {1.2, -0.8}, {0.0, 1.0}}) {
        obj.spheres.push_back({{6 * g + p * g, c - 1.5 * g, q * g}, 1.4 * g, nut, 0});
    }
    return obj.draw(ramp[0]);
}

// The modeller supplies the trunk and the shadows here, while the five tiers are outlines filled
// pixel by pixel in picture coordinates. The returned map holds the tiers' pixels without the
// trunk's.
PixelMap Painter::_conifer(int x, int y, const Ramp& ramp, double g) {
    Obj obj(*this, x, y);
    _trunk(obj, 7 * g, 1.6 * g, {}, 5);
    const QPointF centre = obj.proj({0, 0, 0});
    const double cx = centre.x(), cy = centre.y();
    const double s = scale;
    // The tiers' ragged rims depend on where the tree stands, not on the plant.
    IslandRandom random(static_cast<uint64_t>(static_cast<int64_t>(13) * x + static_cast<int64_t>(7) * y));
    struct Tier {
        double R;
        std::vector<QPointF> outline;
    };
    std::vector<Tier> tiers;
    // Base height, radius and height of each tier, from the bottom up. They overlap: the first
    // spans 5 to 18 and the second begins at 12, so no trunk shows between them. The order matters
    // because later tiers paint over earlier ones.
    for (const auto& [b, r, h] : {std::tuple{5.0, 13.0, 13.0}, {12.0, 11.0, 12.0}, {19.0, 9.0, 11.0},
                                  {25.0, 6.5, 10.0}, {31.0, 4.0, 8.0}}) {
        const double B = b * g, R = r * g, T = B + h * g;
        Tier tier{R, {}};
        const QPointF apex(cx, cy - T * 0.866 * s);
        tier.outline.push_back(apex);
        // Seventeen rim points run from right to left along the lower half of a flattened ellipse.
        // Even ones are tips at full radius that droop by 2.2 g, odd ones are notches drawn in to
        // 0.78, so there are nine tips and eight notches.
        for (int j = 0; j <= 16; ++j) {
            const double t = j * kPi / 16;
            const bool tip = j % 2 == 0;
            const double l = tip ? 1 : 0.78;
            const double D = tip ? 2.2 * g : 0.4 * g;
            // One number is drawn per rim point, used in a fixed order; an extra or skipped draw
            // would change every rim after it.
            const double d = random.nextDouble();
            tier.outline.emplace_back(cx + std::cos(t) * R * l * s,
                                      cy - B * 0.866 * s + (std::sin(t) * R * 0.5 * l + D + (d - 0.5) * 0.8) * s);
        }
        tier.outline.push_back(apex);
        tiers.push_back(std::move(tier));
        // Two upright triangles crossing at right angles stand in for the tier's cone in the
        // shadow.
        obj.shadowPolys.push_back({{-R, B, 0}, {R, B, 0}, {0, T, 0}});
        obj.shadowPolys.push_back({{0, B, -R}, {0, B, R}, {0, T, 0}});
    }
    // Shadow and trunk have to be painted before the tiers, which then cover the upper part of the
    // trunk.
    obj.cast();
    obj.render(k(QStringLiteral("t0")));
    PixelMap pixels;
    for (const Tier& tier : tiers) {
        // A fresh map per tier, so the edge tests below see this tier's outline and not that of
        // the whole tree.
        PixelMap fill;
        _fillPoly(fill, tier.outline, 1);
        // The lower bound of 1 keeps the division for u sensible when a tiny tree's tier is
        // narrower than a pixel.
        const double f = std::max(tier.R * s, 1.0);
        for (const PixelMap::Entry& e : fill) {
            const int px = _px(e.key), py = _py(e.key);
            const double u = (px + 0.5 - cx) / f;
            double v = -0.6 * u + 0.3 + 0.4 * (_vnoise(px, py, 17, 1.6) - 0.5);
            // In a key, 1 is a step to the side and 8192 a step down, so this finds the lowest two
            // pixels of a column.
            if (!fill.contains(e.key + 8192) || !fill.contains(e.key + 16384)) {
                v -= 0.55;  // the tier's drooping lower fringe
            } else if (!fill.contains(e.key - 1) && u < 0) {
                v += 0.35;  // its lit left edge
            }
            // Spreads v from -0.45 to 0.9 over five tones and clamps the rest, so ramp[5] is not
            // used. A v of 0.3 gives 2.78 and tone 2; the same pixel in the fringe has -0.25,
            // gives 0.74 and takes tone 0.
            const int colour = ramp[size_t(std::clamp(static_cast<int>(std::floor((v + 0.45) / 1.35 * 5)), 0, 4))];
            put(px, py, colour);
            // A higher tier replaces the colour of a lower one at the same key, so the map agrees
            // with what was painted.
            pixels.set(e.key, colour);
        }
    }
    return pixels;
}

}  // namespace verdanel::island
