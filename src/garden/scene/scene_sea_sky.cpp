// The scene's sea-field frames and cloud pictures.
#include "garden/scene/scene.h"

#include "garden/island/conventions.h"
#include "garden/island/island_random.h"
#include "garden/island/noise.h"

#include <cmath>
#include <numbers>

namespace verdanel::diorama {

using namespace island;

namespace {

// Builds the sea's colour field, one picture per step k, and the clouds with their shadows, and
// caches them by everything they depend on. A field pixel stands for a cell of 4 by 4 art units.
// Its rows gather in a single pending buffer, which prepareSeaField advances in slices and
// seaField completes, turns into an image and stores. For a cloud, cloudShape lays out ellipses
// from a seed made of the index, and cloud then shades them for one light.
struct Rgb {
    double r, g, b;
};

Rgb rgb(uint32_t c) { return {double((c >> 16) & 0xFF), double((c >> 8) & 0xFF), double(c & 0xFF)}; }

// Rounds to a whole number and clamps to 0..255, so the casts in opaque lose no fraction and no
// channel spills into its neighbour.
double channel(double a, double b, double p) { return std::clamp(double(iround((1 - p) * a + p * b)), 0.0, 255.0); }

Rgb mix(const Rgb& a, const Rgb& b, double p) { return {channel(a.r, b.r, p), channel(a.g, b.g, p), channel(a.b, b.b, p)}; }

uint32_t opaque(const Rgb& c) { return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b); }

// Expects q in 0..1. The slope is zero at both ends, so fades start and stop without a visible
// edge.
double smooth(double q) { return q * q * (3 - 2 * q); }

// The width is scaled by 1.25 in cloudShape, so 52 becomes 65 pixels. The squash is the ratio of a
// lobe's vertical to its horizontal radius before random variation.
struct BaseShape {
    int width;
    int lobes;
    double squash;
};
constexpr BaseShape kCloudBases[6] = {{52, 4, 1.05}, {34, 3, 0.95}, {74, 5, 1.0}, {26, 2, 0.85}, {62, 5, 0.9}, {44, 3, 1.15}};

// Ordered 4 by 4 threshold matrix: each value from 0 to 15 occurs once, which spreads rounding
// evenly over neighbouring pixels.
constexpr int kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

bool Scene::hasSeaField(int k) const {
    for (const auto& [key, image] : m_seaField)
        if (std::get<0>(key) == k) return true;
    return false;
}

// On a miss this finishes the rows still lacking, so a frame prepared in advance costs little
// here. A pending buffer for another key is dropped.
const QImage& Scene::seaField(int k, int col0, int row0, int cols, int rows, DioramaLight light) {
    const auto key = std::make_tuple(k, col0, row0, cols, rows, int(light));
    if (auto it = m_seaField.find(key); it != m_seaField.end()) return it->second;
    // Pruning keeps the same view and light for k - 1 to k + 1. The painter still holds a
    // reference to frame k when it asks for k + 1, so k must survive this loop.
    if (m_seaField.size() > 3) {
        for (auto it = m_seaField.begin(); it != m_seaField.end();) {
            const auto& [fk, c0, r0, cs, rs, l] = it->first;
            const bool stale = fk < k - 1 || fk > k + 1 || c0 != col0 || r0 != row0 || cs != cols || rs != rows || l != int(light);
            it = stale ? m_seaField.erase(it) : std::next(it);
        }
    }
    if (!m_pendingField || m_pendingField->key != key) m_pendingField = PendingField{key, {}, 0};
    seaFieldRows(*m_pendingField, rows);
    std::vector<uint32_t> pixels = std::move(m_pendingField->pixels);
    m_pendingField.reset();
    QImage image = pixelsImage(pixels, cols, rows);
    // Every pixel is opaque: drawing it needs no blending.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return m_seaField.emplace(key, std::move(image)).first->second;
}

// Fills rows from rowsDone up to upTo and can be called repeatedly for one buffer. A row depends
// only on the key, so slicing does not change the result.
void Scene::seaFieldRows(PendingField& field, int upTo) {
    const auto& [k, col0, row0, cols, rows, lightIndex] = field.key;
    const auto light = DioramaLight(lightIndex);
    upTo = std::min(upTo, rows);
    // The moment frame k stands for: k is the floor of 2t in the painter, so k = 7 gives 3.5.
    const double f = 0.5 * k;
    const auto c = [&](const char* name) { return rgb(m_art.color(QString::fromLatin1(name), light)); };
    const Rgb dp0 = c("dp0"), sea0 = c("sea0"), sea1 = c("sea1"), sea2 = c("sea2"), dp1 = c("dp1"), dp2 = c("dp2"),
              sea3 = c("sea3");
    const double cx = m_layout.cx, cy = m_layout.cy, rx = m_layout.rx, ry = m_layout.ry;
    std::vector<uint32_t>& pixels = field.pixels;
    if (pixels.empty()) pixels.resize(size_t(std::max(cols, 0)) * size_t(std::max(rows, 0)));
    const uint32_t plain = opaque(sea1);
    for (int i = field.rowsDone; i < upTo; ++i) {
        const double Y = 4.0 * (row0 + i);
        const double ny = (Y - cy) / (1.85 * ry);
        for (int j = 0; j < cols; ++j) {
            const double X = 4.0 * (col0 + j);
            const double nx = (X - cx) / (1.28 * rx);
            // Zero inside the ellipse, rising to 1 outside. With ny = 0 and nx = 1.2, r is 0.44 /
            // 1.35 = 0.33 and e about 0.25.
            const double r = std::clamp((nx * nx + ny * ny - 1) / 1.35, 0.0, 1.0);
            const double e = smooth(r);
            uint32_t& out = pixels[size_t(i) * size_t(cols) + size_t(j)];
            if (e == 0) {
                // v is exactly 0.5 here: the plain sea colour.
                out = plain;
                continue;
            }
            const double g = 0.42 * f;
            const double alpha = _vnoise(X + g, Y, 11, 105);
            const double beta = _vnoise(X, Y - 0.3 * f, 23, 92);
            // Shifts the sampling point by the first two noises, which bends the finer patterns; a
            // noise of 0.5 leaves the point in place.
            const double wx = X + 58 * (alpha - 0.5), wy = Y + 44 * (beta - 0.5);
            const double gamma = _vnoise(wx - 0.75 * f, wy + 0.22 * f, 3, 76);
            const double delta = _vnoise(wx + 0.5 * f, wy - 0.35 * f, 5, 36);
            const double s1 = std::sin(0.032 * X + 0.062 * Y - g + 2.2 * (alpha - 0.5));
            const double s2 = std::sin(0.021 * X - 0.048 * Y - 0.28 * f + 1.8 * (beta - 0.5));
            const double o = _vnoise(0.6 * wx + 0.35 * f, 0.6 * wy, 9, 130);
            // The weights add up to 1, so the pattern is centred on 0.5 and e sets its contrast. A
            // pattern value of 0.7 gives v = 0.89 at e = 1 but 0.60 at e = 0.25, which lets the
            // field run smoothly into the plain colour.
            const double v = std::clamp(
                0.5 + 1.95 * e * (0.58 * (0.65 * gamma + 0.35 * delta) + 0.42 * (0.5 + 0.5 * (0.65 * s1 + 0.35 * s2)) - 0.5),
                0.0, 1.0);
            const Rgb deep = mix(dp0, sea0, std::clamp(1.3 * o, 0.0, 1.0));
            const Rgb& far = o > 0.58 ? dp1 : (o >= 0.26 ? dp2 : sea3);
            const Rgb bright = mix(sea2, far, std::clamp(1.5 * std::abs(o - 0.3), 0.0, 1.0));
            // Two ramps that meet in sea1 at v = 0.5: deep lies at v = 0 and bright at v = 1.
            out = opaque(v < 0.5 ? mix(deep, sea1, 2 * v) : mix(sea1, bright, 2 * (v - 0.5)));
        }
    }
    // The maximum keeps a smaller request from winding back rows already made.
    field.rowsDone = std::max(field.rowsDone, upTo);
}

// The share is the part of all rows that should be ready after the call, not an addition: 0.25 of
// 50 rows means the first 13.
void Scene::prepareSeaField(int k, int col0, int row0, int cols, int rows, DioramaLight light, double share) {
    const auto key = std::make_tuple(k, col0, row0, cols, rows, int(light));
    if (m_seaField.count(key)) return;
    if (!m_pendingField || m_pendingField->key != key) m_pendingField = PendingField{key, {}, 0};
    seaFieldRows(*m_pendingField, int(std::ceil(std::clamp(share, 0.0, 1.0) * rows)));
}

// The shape follows from the index alone, so one table serves every scene and light. The order of
// the random draws is part of the shape: moving or adding one changes the clouds.
const CloudShape& Scene::cloudShape(int index) {
    static std::map<int, CloudShape> shapes;
    if (auto it = shapes.find(index); it != shapes.end()) return it->second;
    const BaseShape& base = kCloudBases[mod(index, 6)];
    const int W = iround(1.25 * base.width);
    IslandRandom random(uint64_t(int64_t(7) * index + 31));
    auto draw = [&] { return random.nextDouble(); };
    CloudShape shape;
    shape.width = W;
    const int L = base.lobes;
    for (int i = 0; i < L; ++i) {
        // The sine makes the middle lobes largest. With 4 lobes and W = 65, the base radius is 9.1
        // at the ends and 13.7 in the middle.
        const double v = (i + 0.5) / L, s = std::sin(std::numbers::pi * v);
        const double rx = (0.13 * s + 0.09) * W * (0.8 + 0.4 * draw());
        const double ry = rx * base.squash * (0.8 + 0.5 * draw());
        const double cx = (0.76 * v + 0.12) * W + (draw() - 0.5) * 4;
        const double cy = -0.55 * ry + (draw() - 0.5) * 2;
        shape.blobs.push_back({cx, cy, rx, ry});
    }
    // One more, flatter row of blobs closes the gaps along the underside.
    for (int i = 0; i <= L; ++i) {
        const double v = (i + 0.5) / (L + 1), s = std::sin(std::numbers::pi * v);
        const double rx = (0.08 * s + 0.07) * W * (0.85 + 0.3 * draw());
        const double cx = (0.68 * v + 0.16) * W + (draw() - 0.5) * 3;
        const double cy = 0.15 * rx;
        const double ry = rx * (0.42 + 0.12 * draw());
        shape.blobs.push_back({cx, cy, rx, ry});
    }
    double top = 1e300, bottom = -1e300;
    for (const auto& b : shape.blobs) {
        top = std::min(top, b[1] - b[3]);
        bottom = std::max(bottom, b[1] + b[3]);
    }
    shape.height = int(std::ceil(bottom - top)) + 3;
    // Puts the highest edge at 1.5. For a top of -20.3 and a bottom of 6.2 the height is 27 + 3 =
    // 30, and the lowest edge lands at 28.
    for (auto& b : shape.blobs) b[1] = b[1] - top + 1.5;
    return shapes.emplace(index, std::move(shape)).first->second;
}

const QImage& Scene::cloud(int index, bool shadow, DioramaLight light) {
    const auto key = std::make_tuple(index, shadow, int(light));
    if (auto it = m_clouds.find(key); it != m_clouds.end()) return it->second;
    const CloudShape& shape = cloudShape(index);
    const int W = shape.width, H = shape.height;
    // Before noise this is 1 at a blob's centre, 0 on its rim and negative outside. Taking the
    // maximum merges the blobs, and the noise frays the outline.
    auto depth = [&](double x, double y) {
        double best = -1;
        for (const auto& b : shape.blobs) {
            const double dx = (x + 0.5 - b[0]) / b[2], dy = (y + 0.5 - b[1]) / b[3];
            best = std::max(best, 1 - dx * dx - dy * dy);
        }
        return best + (_vnoise(x, y, 13 * index + 7, 3.5) - 0.5) * 0.28;
    };
    const uint32_t ink = m_art.color(QStringLiteral("ink"), light) & 0xFFFFFFu;
    const std::array<uint32_t, 4> shades{m_art.color(QStringLiteral("cloud0"), light) & 0xFFFFFFu,
                                         m_art.color(QStringLiteral("cloud1"), light) & 0xFFFFFFu,
                                         m_art.color(QStringLiteral("cloud2"), light) & 0xFFFFFFu,
                                         m_art.color(QStringLiteral("white"), light) & 0xFFFFFFu};
    std::vector<uint32_t> pixels(size_t(W) * size_t(H), 0);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
            const double D = depth(j, i);
            if (D <= 0) continue;
            uint32_t& out = pixels[size_t(i) * size_t(W) + size_t(j)];
            if (shadow) {
                const double q = std::min(D / 0.55, 1.0);
                // Alpha runs from 12 at the rim to 50 or 38 in the core, alternating like a
                // chequerboard.
                const int a = iround(smooth(q) * ((i + j) % 2 == 0 ? 38 : 26) + 12);
                out = (uint32_t(a) << 24) | ink;
            } else {
                // Positive where the cloud thickens towards the lower right, so slopes facing the
                // upper left come out brighter.
                const double g = (depth(j + 1.5, i + 1.5) - depth(j - 1.5, i - 1.5)) * 2.2 * 1.5;
                // Halfway down, with g = 0 and noise 0.5, the sum is 1.2 before dithering. Matrix
                // value 0 lowers it to 0.94, level 0, and 15 raises it to 1.46, level 1.
                const int level = std::clamp(
                    ifloor(g + 2.15 - 1.9 * i / H + (_vnoise(j, i, 13 * index + 10, 2.6) - 0.5) * 0.35 +
                           ((kDither[i % 4][j % 4] + 0.5) / 16 - 0.5) * 0.55),
                    0, 3);
                const int a = iround(smooth(std::min(D / 0.65, 1.0)) * 148 + 32);
                out = (uint32_t(a) << 24) | shades[size_t(level)];
            }
        }
    return m_clouds.emplace(key, pixelsImage(pixels, W, H)).first->second;
}

}  // namespace verdanel::diorama
