// The live island's animals, clouds and birds.
#include "garden/scene/frame_painter.h"

#include "garden/island/animal_sprites.h"
#include "garden/island/conventions.h"
#include "garden/island/island_random.h"
#include "garden/scene/hit_test.h"

#include <cmath>
#include <numbers>

namespace verdanel::diorama {

using island::ifloor;
using island::iround;
using island::mod;

namespace {

// Draws the animals, then offers separate passes for clouds, cloud shadows, gulls and a passing
// flock. Positions are worked out from t on each call, and the flock's random choices are seeded
// by its cycle number, so equal times give equal pictures. Clouds and their shadows go through the
// same cloudLanes path, which keeps a shadow in step with its cloud. Animals are tested against
// the art's depth values, pixel by pixel, so scenery can hide part of them.
struct Lane {
    double height;
    double speed;
    int shape;
};
// The height is counted in vertical island radii from the centre, negative being above it. The
// shape is the index passed to Scene::cloud.
constexpr Lane kCloudLanes[6] = {{-1.7, 1.1, 0}, {-0.75, 0.7, 2}, {-1.25, 0.9, 1},
                                 {0.95, 1.35, 4}, {-2.1, 0.55, 3}, {1.35, 0.8, 5}};

// Two wing positions of three rows each. The drawing loops stop at a string's terminator, so the
// width is not stored anywhere.
constexpr const char* kGullFrames[2][3] = {{"#.....#", ".##.##.", "...#..."}, {".......", "##.#.##", "..###.."}};
constexpr const char* kFlockFrames[2][3] = {{"#...#", ".#.#.", "..#.."}, {".....", "##.##", "..#.."}};

}  // namespace

// The table is indexed by the enum's value and must keep its order. A negative entry moves cloud
// shadows to the left: -18 becomes -22.5 in cloudLanes.
double sunOffset(DioramaLight light) {
    static constexpr double offsets[island::kLightCount] = {-18, -8, 8, 18, 26, 10};
    return offsets[size_t(light)];
}

void DioramaPainter::_animals(PixelSink& sink, const QRectF&, double t) {
    const DioramaArt& art = m_spec.scene->art();
    if (art.animals.empty()) return;
    const auto& depth = art.depthValues();
    const auto& graded = art.palette.graded(m_spec.light);
    const uint32_t shadow = withAlpha(color("ink"), 56), foam = color("foam"), glow = color("glow1");
    const QString hovered = m_spec.hoverKey.value_or(QString());
    // The index is also the number in the hover key, so an animal without a sprite is skipped
    // without renumbering the rest.
    for (int i = 0; i < int(art.animals.size()); ++i) {
        const island::AnimalSpot& spot = art.animals[size_t(i)];
        const island::AnimalSprite* sprite = island::animalSprite(spot.kind);
        if (!sprite) continue;
        const AnimalPose pose = AnimalPose::of(spot, m_spec.animate, t);
        const QStringList& rows = sprite->frames[size_t(pose.spriteFrame)];
        const int w = pose.width, h = pose.height;
        const int ground = iround(pose.groundY);
        // A pixel shows when the animal's ground row is at least the depth stored there: with
        // ground 120, a depth of 130 hides it and 110 does not. Outside the art, or without depth
        // values, it shows.
        auto visible = [&](double px, double py) {
            const int64_t ix = int64_t(px), iy = int64_t(py);
            if (ix < 0 || iy < 0 || ix >= art.width || iy >= art.height || depth.empty()) return true;
            return ground >= depth[size_t(iy) * size_t(art.width) + size_t(ix)];
        };
        // Mirrors the column when the animal faces left: with w = 8, column 0 reads character 7.
        // Cells outside the sprite and characters missing from the legend count as empty, which
        // lets the outline probe past the edges.
        auto keyAt = [&](int c, int r) -> const QString* {
            if (c < 0 || r < 0 || c >= w || r >= h) return nullptr;
            const QChar ch = rows[r][pose.facingRight ? c : w - 1 - c];
            for (const auto& [key, name] : sprite->legend)
                if (key == ch) return &name;
            return nullptr;
        };
        auto solid = [&](int c, int r) { return keyAt(c, r) != nullptr; };
        // Animals that do not orbit get a ground shadow one pixel shorter than the sprite at each
        // end. Orbiting ones get a blinking foam pixel behind them instead.
        if (!spot.orbit) {
            const double gy = std::floor(pose.groundY + 1);
            for (int c = 1; c <= w - 2; ++c) {
                const double gx = std::floor(pose.left + c);
                if (visible(gx, gy)) _px(sink, gx, gy, shadow);
            }
        } else if (m_spec.animate && mod(spot.phase + 2 * t, 1.0) < 0.5) {
            _px(sink, pose.facingRight ? pose.left - 2 : pose.left + w + 1, pose.y - 1, foam);
        }
        // The outline marks empty cells with a solid neighbour above, below or beside them. The
        // loops go one cell past the sprite, since its outermost pixels need a rim too.
        if (hovered == QStringLiteral("animal:") + QString::number(i)) {
            for (int r = -1; r <= h; ++r)
                for (int c = -1; c <= w; ++c) {
                    if (solid(c, r)) continue;
                    if (!solid(c - 1, r) && !solid(c + 1, r) && !solid(c, r - 1) && !solid(c, r + 1)) continue;
                    if (visible(pose.left + c, pose.top + r)) _px(sink, pose.left + c, pose.top + r, glow);
                }
        }
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const QString* key = keyAt(c, r);
                if (!key || !visible(pose.left + c, pose.top + r)) continue;
                _px(sink, pose.left + c, pose.top + r, graded[size_t(art.palette.index(*key))]);
            }
    }
}

void DioramaPainter::cloudLanes(PixelSink& sink, double t, bool shadow) {
    Scene& scene = *m_spec.scene;
    const auto& layout = scene.layout();
    const double width = scene.art().width;
    for (int i = 0; i < 6; ++i) {
        const Lane& lane = kCloudLanes[i];
        const int W = Scene::cloudSize(lane.shape);
        // The span includes the cloud's size and 60 units on either side, so the wrap happens
        // outside the art. With width 400 and W = 65 it is 585, and x runs from -125 to 460.
        const double span = width + W + 120;
        // The share of 0.37 per lane staggers the clouds, and floor keeps them on whole pixels.
        const double x = std::floor(mod(t * lane.speed + i * span * 0.37, span) - W - 60);
        const double y = std::floor(layout.cy + layout.ry * lane.height);
        const QImage& image = scene.cloud(lane.shape, shadow, m_spec.light);
        if (shadow) {
            // The drop varies with the lane: 57.5, 70 or 82.5 units.
            const double drop = ((i % 3) * 10 + 46) * 1.25;
            sink.image(QRectF(x + 1.25 * sunOffset(m_spec.light), y + drop, image.width(), image.height()), image);
        } else {
            sink.image(QRectF(x, y, image.width(), image.height()), image);
        }
    }
}

void DioramaPainter::cloudShadows(PixelSink& sink, const QRectF&, double t) { cloudLanes(sink, t, true); }
void DioramaPainter::clouds(PixelSink& sink, const QRectF&, double t) { cloudLanes(sink, t, false); }

void DioramaPainter::gulls(PixelSink& sink, const QRectF&, double t) {
    const auto& layout = m_spec.scene->layout();
    const uint32_t white = color("white"), shadow = color("sea1");
    for (int i = 0; i < 2; ++i) {
        const double e = 0.18 * t + 2.6 * i;
        const double X = layout.cx + 1.05 * layout.rx * std::cos(e);
        const double Y = layout.cy - 0.9 * layout.ry + 26 * std::sin(e);
        const auto& frame = kGullFrames[mod(4 * t + i, 1.0) >= 0.5 ? 1 : 0];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; frame[r][c]; ++c)
                if (frame[r][c] == '#') _px(sink, X + c, Y + r, white);
        _px(sink, X + 3, Y + 14, shadow, 3, 1);
    }
}

void DioramaPainter::flock(PixelSink& sink, const QRectF&, double t) { _flock(sink, m_spec.light == DioramaLight::noche, t); }

// A flock passes for 22 of every 38 units of t.
void DioramaPainter::_flock(PixelSink& sink, bool night, double t) {
    const int k = ifloor(t / 38);
    const double b = (t - 38.0 * k) / 22;
    if (b >= 1) return;
    // Seeding with the cycle number recreates the same flock on each call. The draws below must
    // keep their order, or the flock changes.
    island::IslandRandom random(uint64_t(int64_t(7919) * k + 13));
    const int n = 2 + random.nextInt(7);
    const double c = random.nextDouble();
    const double h = random.nextDouble() * 2 * std::numbers::pi;
    const double e = random.nextDouble();
    const double m = random.nextDouble();
    const QPointF dir(std::cos(h), 0.75 * std::sin(h));
    // Stays at right angles to dir in spite of the 0.75 flattening, because the factor sits on the
    // opposite component: the products cancel.
    const QPointF perp(-0.75 * std::sin(h), std::cos(h));
    const auto& layout = m_spec.scene->layout();
    // The flock is nearest its random midpoint at b = 0.5 and travels 0.62 art widths to either
    // side of it.
    const QPointF centre = QPointF(layout.cx + (e - 0.5) * layout.rx, layout.cy - 0.4 * layout.ry + (m - 0.5) * layout.ry) +
                           dir * ((b - 0.5) * 2 * 0.62 * m_spec.scene->art().width) +
                           QPointF(0, 2 * std::sin(9 * b));
    const uint32_t colour = color(night ? "cloud1" : (m_spec.season == Season::autumn ? "ink" : "white"));
    const uint32_t shadow = withAlpha(color("ink"), 80);
    for (int i = 0; i < n; ++i) {
        QPointF offset;
        // A high draw scatters the birds within 13 by 8 units of the centre; otherwise they fly in
        // a wedge.
        if (c >= 0.6) {
            const double ox = random.nextDouble(), oy = random.nextDouble();
            offset = QPointF((ox - 0.5) * 26, (oy - 0.5) * 16);
        } else {
            // Bird 0 leads, 1 and 2 form the first pair, 3 and 4 the second. Odd and even numbers
            // take opposite sides.
            const int j = (i + 1) / 2;
            offset = -dir * (6.0 * j) + perp * (5.0 * j) * (i % 2 == 1 ? 1.0 : -1.0);
        }
        const QPointF p = centre + offset;
        _px(sink, p.x() + 6, p.y() + 38, shadow, 2, 1);
        // Each bird beats its wings at a slightly different rate and phase, so the flock does not
        // flap in unison.
        const auto& frame = kFlockFrames[mod((0.2 * i + 4.5) * t + 0.37 * i, 1.0) >= 0.5 ? 1 : 0];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; frame[r][col]; ++col)
                if (frame[r][col] == '#') _px(sink, p.x() + col, p.y() + r, colour);
    }
}

}  // namespace verdanel::diorama
