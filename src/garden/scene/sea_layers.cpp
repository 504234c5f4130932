// The live sea: the colour field under the island, glints, incoming waves, the beach's wash, the
// fish off the coast and the large sea animal of each cycle.
#include "garden/scene/frame_painter.h"

#include "garden/island/conventions.h"
#include "garden/island/noise.h"

#include <cmath>
#include <numbers>

namespace verdanel::diorama {

using island::_vnoise;
using island::ifloor;
using island::iround;
using island::mod;

namespace {

// Paints the moving sea as a function of the time t, so no positions are carried from one call to
// the next. The colour field is a cross-fade between two cached scene pictures; everything above
// it is plotted as small marks in art coordinates through _px, _wet and _water. Phases come from
// wrapped multiples of t, shifted by a cell hash, a shore angle or a beach column. Fish and the
// large animals are assembled from rotated rectangles by _marinePart, which needs a heading of
// length 1.
constexpr double kPi = std::numbers::pi;

// A school circles the island on an ellipse: it starts at angle a0 and turns by omega per unit of
// t, a negative value reversing the direction. The two factors scale the island's radii.
struct School {
    double a0;
    int count;
    double omega;
    double rxMul;
    double ryMul;
};
constexpr School kFishSchools[4] = {
    {0.4, 4, 0.042, 1.22, 1.28}, {2.1, 3, -0.036, 1.26, 1.34}, {3.9, 3, 0.038, 1.2, 1.26}, {5.2, 4, -0.044, 1.28, 1.32}};

}  // namespace

void DioramaPainter::_seaField(PixelSink& sink, QSizeF size, double t) {
    const Frame& f = m_spec.frame;
    const QPointF topLeft = f.toArt({0, 0}), bottomRight = f.toArt(QPointF(size.width(), size.height()));
    const int a = ifloor(topLeft.x() / 4), b = ifloor(topLeft.y() / 4);
    const int c = int(std::ceil(bottomRight.x() / 4)), d = int(std::ceil(bottomRight.y() / 4));
    const int k = ifloor(2 * t);
    // The grid runs from column a - 1 to c + 1, leaving spare cells around the view. A view from
    // 10 to 50 gives a = 2 and c = 13, hence 14 columns starting at 1.
    const int col0 = a - 1, row0 = b - 1, cols = c + 3 - a, rows = d + 3 - b;
    // The target is exactly cols by rows cells in size, so a picture pixel covers 4 by 4 art
    // units. In the example it spans 6 to 62.
    const QRectF target(f.toScreen(QPointF(4.0 * (a - 1) + 2, 4.0 * (b - 1) + 2)),
                        f.toScreen(QPointF(4.0 * (c + 2) + 2, 4.0 * (d + 2) + 2)));
    Scene& scene = *m_spec.scene;
    const QImage& under = scene.seaField(k, col0, row0, cols, rows, m_spec.light);
    const double blend = 2 * t - k;
    // Both lookups must come before the preparation of k + 2. There is one pending buffer, and a
    // later miss on k + 1 would discard the rows collected for k + 2.
    const QImage* over = m_spec.animate && blend > 0 ? &scene.seaField(k + 1, col0, row0, cols, rows, m_spec.light) : nullptr;
    // Inside the ellipse of half-axes 1.28 rx and 1.85 ry the field is plain sea1; the rectangle
    // inscribed in it, less the reach of one cell's blending, shows the colour beneath.
    const auto& layout = scene.layout();
    const double hx = 1.28 * layout.rx / std::sqrt(2.0) - 8, hy = 1.85 * layout.ry / std::sqrt(2.0) - 8;
    // On a very small island the margin uses up the whole rectangle; an empty one is passed then.
    const QRectF plain = hx > 0 && hy > 0 ? QRectF(f.toScreen(QPointF(layout.cx - hx, layout.cy - hy)),
                                                   f.toScreen(QPointF(layout.cx + hx, layout.cy + hy)))
                                          : QRectF();
    sink.seaField(target, under, over, blend, plain);
    // The frame after next is made a slice at a time while this one fades in.
    if (over) scene.prepareSeaField(k + 2, col0, row0, cols, rows, m_spec.light, blend * 1.25);
}

// Scatters glints over a grid of 46 by 28 cells. Position and rhythm come from a hash of the cell,
// so a glint stays where it is while the view moves.
void DioramaPainter::_swell(PixelSink& sink, const QRectF& viewRect, double t) {
    using L = DioramaLight;
    const L light = m_spec.light;
    const bool night = light == L::noche;
    const bool low = light == L::amanecer || light == L::atardecer;
    const uint32_t glint = color(night ? "sea5" : (low ? "spark" : "sea6"));
    const uint32_t spark = color(night ? "sea6" : "spark");
    const double glintPeak = night ? 56 : 88, sparkPeak = night ? 98 : 152;
    Scene& scene = *m_spec.scene;
    const DioramaArt& art = scene.art();
    const std::vector<uint8_t>* artWater = art.openWater ? &*art.openWater : nullptr;
    const int rowFrom = ifloor(viewRect.top() / 28) - 1, rowTo = int(std::ceil(viewRect.bottom() / 28));
    // A glint is three pixels wide and drifts to the right, so one from the column left of the
    // view can still reach into it.
    const int colFrom = ifloor(viewRect.left() / 46) - 1, colTo = int(std::ceil(viewRect.right() / 46));
    for (int ci = rowFrom; ci <= rowTo; ++ci)
        for (int cj = colFrom; cj <= colTo; ++cj) {
            // The unsigned casts let negative cell numbers wrap in a defined way, and the mask
            // clears the top bit.
            const uint32_t h = (uint32_t(ci) * 19349663u ^ uint32_t(cj) * 73856093u) & 0x7FFFFFFFu;
            if (h % 3 != 0) continue;
            const double x = 46.0 * cj + 46.0 * (h % 997) / 997;
            const double y = 28.0 * ci + 28.0 * ((h / 997) % 991) / 991;
            const double p = double((h / 7) % 1000) / 1000;
            const int fx = ifloor(x), fy = ifloor(y);
            if (fx >= 0 && fy >= 0 && fx < art.width && fy < art.height) {
                const size_t cell = size_t(fy) * size_t(art.width) + size_t(fx);
                // Inside the art a glint needs the water mask; without a mask, or beyond its end,
                // none is drawn. Positions outside the art skip this test.
                if (!artWater || cell >= artWater->size() || (*artWater)[cell] != 1) continue;
                if (!scene.isOpenWater(x, y)) continue;
            }
            // A glint is lit for the first 24 percent of its cycle. For p = 0.5 the rate is 0.105,
            // so a cycle lasts about 9.5 and the light about 2.3 units of t.
            const double m = mod(t * (0.05 * p + 0.08) + p, 1.0);
            if (m > 0.24) continue;
            const double s = std::sin(kPi * m / 0.24);
            const int ga = std::clamp(iround(s * glintPeak), 0, 112);
            const int sa = std::clamp(iround(s * sparkPeak), 0, 176);
            if (ga < 6) continue;
            const double xm = x + 4 * m;
            for (int dx = -1; dx <= 1; ++dx)
                if (scene.isOpenWater(xm + dx, y)) _px(sink, xm + dx, y, withAlpha(glint, ga));
            if (s > 0.45) _water(sink, withAlpha(spark, sa), xm, y);
        }
}

// Draws short wave marks that close in on the coast, at every second shore point. The phase
// depends on the angle, so they arrive at different times around the island.
void DioramaPainter::_incoming(PixelSink& sink, const QRectF&, double t) {
    const auto& shore = m_spec.scene->art().shore;
    const auto& layout = m_spec.scene->layout();
    const uint32_t sea5 = color("sea5"), sea6 = color("sea6"), foam = color("foam");
    for (size_t i = 0; i < shore.size(); i += 2) {
        const island::ShorePoint& sp = shore[i];
        const double th = sp.angle;
        const double m = mod(0.16 * t - 1.6 * th + 0.3 * std::sin(5 * th), 1.0);
        if (m <= 0.15) continue;
        // The unit vector points outwards from the island's centre, scaled by its radii. The
        // length test avoids dividing by zero.
        double dx = std::cos(th) * layout.rx, dy = std::sin(th) * layout.ry;
        const double len = std::hypot(dx, dy);
        if (len > 0) dx /= len, dy /= len;
        // The distance shrinks as the phase grows: m = 0.7 puts the mark 2.7 units out, in sea6,
        // and near m = 1 it reaches the shore as foam.
        const double d = 9 * (1 - m);
        _wet(sink, sp.x + d * dx, sp.y + 0.8 * d * dy, m < 0.55 ? sea5 : (m < 0.85 ? sea6 : foam));
    }
}

// Rows covered by the wash, zero for the ebb half of the sine. The test also keeps negative
// numbers out of pow, which has no real result for them here. For s = 0.5 and q = 4 it gives 2.
int DioramaPainter::washHeight(double s, double q) { return s > 0 ? iround(std::pow(s, 0.8) * q) : 0; }

void DioramaPainter::_beach(PixelSink& sink, const QRectF&, double t) {
    const auto& beach = m_spec.scene->art().beach;
    if (beach.empty()) return;
    const uint32_t wash = withAlpha(color("sea6"), 0x9A), white = color("white"), foam = color("foam");
    const uint32_t wetSand = withAlpha(color("sa0"), 0x55), sea5 = color("sea5"), sea6 = color("sea6");
    for (const QPoint& point : beach) {
        const double x = point.x(), y = point.y();
        const double d = 1.2 * std::sin(0.045 * x) + 0.32 * t + 0.012 * x;
        const double s = std::sin(d);
        // The reach depends on the column alone, so a column keeps its high-water mark from one
        // wave to the next.
        const double q = 3 * _vnoise(x, 0, 77, 6) + 2.5;
        const int n = washHeight(s, q);
        for (int j = 0; j < n; ++j) _wet(sink, x, y - j, wash);
        // The foam edge sits one row above the wash, broken up by noise. It is white while the
        // water rises and foam-coloured while it falls.
        if (n > 0 && _vnoise(x, 3 * std::floor(d), 78, 2.2) > 0.28) _wet(sink, x, y - n, std::cos(d) > 0 ? white : foam);
        // The highest row the full wash covers stays wet during the retreat, and until s sinks to
        // -0.4, after the water has left.
        if (std::cos(d) < 0 && s > -0.4) _wet(sink, x, y - iround(q) + 1, wetSand);
        // Two lines of breakers half a cycle apart approach the beach, from 12.4 rows below it at
        // m = 0.2 to 2 rows at the end.
        for (int j = 0; j < 2; ++j) {
            const double m = mod(0.006 * x + 0.14 * t + 0.5 * j, 1.0);
            if (m < 0.2) continue;
            if (_vnoise(x, 40 * j + 7 * std::floor(0.5 * j + 0.14 * t), 79, 3) < 0.35) continue;
            _wet(sink, x, y + 2 + 13 * (1 - m), m > 0.82 ? foam : (m > 0.6 ? sea6 : sea5));
        }
    }
}

// Fills a rectangle centred at (along, across) from the point, measured along the heading and at
// right angles to it. Steps are one unit: a length of 4 gives offsets -1.5, -0.5, 0.5 and 1.5. The
// small eps keeps rounding from dropping the last one.
void DioramaPainter::_marinePart(PixelSink& sink, uint32_t argb, double px, double py, double hx, double hy,
                                 double along, double across, double length, double width) {
    constexpr double eps = 0.01;
    for (double c = -(width - 1) / 2; c <= (width - 1) / 2 + eps; c += 1)
        for (double a = -(length - 1) / 2; a <= (length - 1) / 2 + eps; a += 1) {
            const double al = along + a, ac = across + c;
            _water(sink, argb, px + al * hx - ac * hy, py + al * hy + ac * hx);
        }
}

void DioramaPainter::_shoreFish(PixelSink& sink, const QRectF&, double t) {
    Scene& scene = *m_spec.scene;
    const auto& layout = scene.layout();
    const uint32_t sea0 = color("sea0");
    const uint32_t body = withAlpha(sea0, 0x82), tail = withAlpha(sea0, 0x52);
    for (int i = 0; i < 4; ++i) {
        const School& school = kFishSchools[i];
        const double th = school.a0 + school.omega * t;
        const double s = 1 + 0.04 * std::sin(2.1 * i + 0.28 * t);
        const double ex = layout.rx * school.rxMul, ey = layout.ry * school.ryMul;
        const double gx = layout.cx + ex * s * std::cos(th), gy = layout.cy + ey * s * std::sin(th) + 7.5;
        // The derivative of the elliptical path, ignoring the slow change of s. The factor omega
        // turns the fish round in schools that circle the other way.
        double hx = -ex * s * std::sin(th) * school.omega, hy = ey * s * std::cos(th) * school.omega;
        const double len = std::hypot(hx, hy);
        if (len < 0.000001) continue;
        hx /= len, hy /= len;
        for (int j = 0; j < school.count; ++j) {
            // Numbers the fish symmetrically about the middle: four get -1.5 to 1.5. The outer
            // ones fall back by 3.2 per step, which makes a wedge.
            const double B = j - (school.count - 1) / 2.0;
            const double along = -3.2 * std::abs(B) + 0.9 * std::sin(1.7 * j + 1.1 * t + i);
            const double across = 3.4 * B + 0.8 * std::cos(2.1 * j + 0.9 * t + i);
            const double fx = gx + along * hx - across * hy, fy = gy + along * hy + across * hx;
            if (!scene.isOpenWater(fx, fy)) continue;
            _marinePart(sink, body, fx, fy, hx, hy, 0.5, 0, 3, 1);
            const double w = 0.7 * std::sin(1.9 * j + 5.2 * t + i);
            _water(sink, tail, fx - 1.8 * hx - w * hy, fy - 1.8 * hy + w * hx);
        }
    }
}

// One large animal crosses per cycle of 68, visible for the first 78 percent. The cycle number k
// selects kind, direction and side, so the choice holds for the whole crossing. At t = 100, k is 1
// and tau about 0.60: kind 1, moving left, in front of the island.
void DioramaPainter::_deepMarine(PixelSink& sink, const QRectF&, double t) {
    const auto& layout = m_spec.scene->layout();
    const double r = t / 68;
    const int k = ifloor(r);
    const double p = r - k;
    if (p > 0.78) return;
    const double tau = p / 0.78;
    // Fades in over the first tenth of the crossing and out over the last 12 percent.
    const double o = tau < 0.1 ? tau / 0.1 : (tau > 0.88 ? (1 - tau) / 0.12 : 1);
    const int v = std::clamp(iround(144 * o), 0, 152);
    const int w = std::clamp(iround(90 * o), 0, 100);
    if (v < 8) return;
    const int kind = mod(k, 3);
    const double D = mod(k, 2) == 1 ? -1 : 1;
    const bool front = mod(k, 4) <= 1;
    const double cx = layout.cx, cy = layout.cy, rx = layout.rx, ry = layout.ry;
    const double b = front ? 2.05 * ry : -1.9 * ry;
    // Crosses three island radii, from 1.5 on one side of the centre to 1.5 on the other; D swaps
    // the ends.
    auto posX = [&](double u) { return cx + (u - 0.5) * 3 * rx * D; };
    auto posY = [&](double u) { return cy + b + 10 * std::sin(1.5 * kPi * u + k); };
    const double X = posX(tau), Y = posY(tau);
    // The heading comes from a point slightly further along the path, so the body follows the
    // curve of posY.
    double hx = posX(tau + 0.005) - X, hy = posY(tau + 0.005) - Y;
    const double len = std::hypot(hx, hy);
    if (len < 0.000001) return;
    hx /= len, hy /= len;
    const uint32_t F = withAlpha(color("sea0"), v), E = withAlpha(color("sea1"), w);
    auto part = [&](uint32_t c, double along, double across, double length, double width, double px, double py) {
        _marinePart(sink, c, px, py, hx, hy, along, across, length, width);
    };
    // The fainter, wider layer goes down first and the darker body on top, leaving a soft rim.
    if (kind == 0) {
        const double u = 1.6 * std::sin(1.2 * t);
        part(E, 1, 0, 18, 6, X, Y);
        part(F, 2, 0, 14, 4, X, Y);
        part(F, 8.5, 0, 4, 4, X, Y);
        part(E, 3, -4, 4, 2, X, Y);
        part(E, 3, 4, 4, 2, X, Y);
        part(F, -9.5, 0.35 * u, 5, 2, X, Y);
        part(E, -13, u - 2, 3, 2, X, Y);
        part(E, -13, u + 2, 3, 2, X, Y);
        // The back surfaces around tau = 0.34 and 0.68. The test against 1 cuts the cosine off at
        // its first zero, so the two windows stay separate.
        const double c1 = std::abs(tau - 0.34) / 0.12, c2 = std::abs(tau - 0.68) / 0.12;
        const double m = std::max(c1 < 1 ? std::cos(c1 * kPi / 2) : 0.0, c2 < 1 ? std::cos(c2 * kPi / 2) : 0.0);
        if (m > 0.2) {
            const int A = std::clamp(iround(232 * m), 0, 255);
            part(withAlpha(color("st1"), A), 3.5, 0, 9, 3, X, Y - 0.8);
            part(withAlpha(color("sea6"), iround(0.65 * A)), 4.5, -0.5, 5, 1, X, Y - 1.3);
            const uint32_t foam = withAlpha(color("foam"), iround(0.75 * A));
            part(foam, 8.5, 0, 2, 1, X, Y);
            part(foam, 1, -2.2, 4, 1, X, Y);
            part(foam, 1, 2.2, 4, 1, X, Y);
            // Near the peak a spray rises from 7.5 units ahead of the centre. At m = 1 it is 8.5
            // high; it goes straight up whatever the heading.
            if (m > 0.55) {
                const double q = (m - 0.55) / 0.45;
                const int K = std::clamp(iround(208 * q), 0, 224);
                const double z = 6.5 * q + 2;
                const double bx = X + 7.5 * hx, by = Y + 7.5 * hy - 1.5;
                const uint32_t white = withAlpha(color("white"), K), spray = withAlpha(color("foam"), K);
                _water(sink, white, bx, by - 0.5 * z);
                _water(sink, white, bx, by - z);
                _water(sink, spray, bx - 1.5, by - z - 0.8);
                _water(sink, spray, bx + 1.5, by - z - 0.8);
            }
        }
    } else if (kind == 1) {
        for (int i = 0; i < 2; ++i) {
            const double along = i == 0 ? 4 : -4, across = i == 0 ? -4.5 : 4.5;
            const double Px = X + along * hx - across * hy, Py = Y + along * hy + across * hx;
            // Three leaps per crossing, the second animal following 0.14 of a leap cycle later.
            const double g = mod(3 * tau - 0.14 * i, 1.0);
            if (g > 0.38 && g < 0.6 && o > 0.6) {
                const double q = (g - 0.38) / 0.22;
                // The leap is a half sine, 5.5 units high at q = 0.5. The shade below stays at
                // water level, and the splash appears only near take-off and landing.
                const double ly = Py - 5.5 * std::sin(kPi * q);
                part(color("st2"), 0.5, 0, 6, 2, Px, ly);
                part(color("st3"), 3.5, 0, 2, 1, Px, ly);
                part(withAlpha(color("sea1"), w), 0, 0, 5, 2, Px, Py + 1);
                if (q < 0.22 || q > 0.78) {
                    _water(sink, color("foam"), Px, Py, 3);
                    _water(sink, color("white"), Px + 1, Py - 1);
                }
            } else {
                part(withAlpha(color("sea0"), v), 0.5, 0, 7, 2, Px, Py);
                part(withAlpha(color("sea1"), w), -4, 0.9 * std::sin(i + 3.8 * t), 2, 2, Px, Py);
            }
        }
    } else {
        const double u = std::sin(2.2 * t);
        part(F, 1, 0, 12, 3, X, Y);
        part(F, 7.5, 0, 3, 1, X, Y);
        part(E, -6.5, 1.1 * u, 4, 2, X, Y);
        const uint32_t fin = color("st1");
        _water(sink, fin, X, Y - 2, 2);
        _water(sink, fin, X - hx, Y - 1);
        const uint32_t foam = color("foam");
        // The wake opens behind the fin in three pairs of marks, with alpha 156, 104 and 52.
        for (int n = 1; n <= 3; ++n) {
            const uint32_t c = withAlpha(foam, 208 - 52 * n);
            _water(sink, c, X - 3.2 * n * hx - 1.1 * n * hy, Y - 3.2 * n * hy + 1.1 * n * hx);
            _water(sink, c, X - 3.2 * n * hx + 1.1 * n * hy, Y - 3.2 * n * hy - 1.1 * n * hx);
        }
    }
}

}  // namespace verdanel::diorama
