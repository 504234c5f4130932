/*
 * Turns solid objects made of faces, spheres, details and lines into coloured pixels and hands
 * them to a painter. Shapes are turned by the object's yaw as they are added, and projected to the
 * screen only when drawn. Drawing casts the shadow first, then paints faces and spheres from far
 * to near so that nearer ones overwrite, with details and lines on top. The pixels gather in a
 * sparse map that also remembers a ground row for depth, and the finished map is returned so that
 * later steps such as the snow cap can read the silhouette.
 */
#include "garden/island/modeller.h"

#include "garden/island/conventions.h"
#include "garden/island/noise.h"
#include "garden/island/painter.h"

#include <cmath>

namespace verdanel::island {

// ---- pixel map ----

namespace {

// The cast to unsigned makes the product wrap instead of overflowing, for negative keys too.
inline uint32_t hashKey(int key) { return static_cast<uint32_t>(key) * 0x9E3779B1u; }

}  // namespace

// Index cells hold the entry's position plus one, so 0 can mean empty. Probing walks to the next
// cell and wraps by the mask, which needs a power-of-two size. It ends at an empty cell, and
// slot() sees to it that there is one.
int PixelMap::slotOf(int key) const {
    if (index_.empty()) return -1;
    const uint32_t mask = static_cast<uint32_t>(index_.size()) - 1;
    for (uint32_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
        const int32_t e = index_[i];
        if (e == 0) return -1;
        if (entries_[static_cast<size_t>(e - 1)].key == key) return e - 1;
    }
}

// Doubles the index and files each entry again, because the new mask changes where keys land. The
// entries themselves keep their positions and order.
void PixelMap::grow() {
    const size_t size = index_.empty() ? 64 : index_.size() * 2;
    index_.assign(size, 0);
    const uint32_t mask = static_cast<uint32_t>(size) - 1;
    for (size_t e = 0; e < entries_.size(); ++e) {
        uint32_t i = hashKey(entries_[e].key) & mask;
        while (index_[i] != 0) i = (i + 1) & mask;
        index_[i] = static_cast<int32_t>(e + 1);
    }
}

PixelMap::Entry& PixelMap::slot(int key) {
    // Keep the index at most half full so probes stay short.
    if ((entries_.size() + 1) * 2 > index_.size()) grow();
    // The mask is read after any growth, since grow() changes the index size. The 33rd entry is
    // the first to outgrow 64 cells: 33 * 2 = 66.
    const uint32_t mask = static_cast<uint32_t>(index_.size()) - 1;
    uint32_t i = hashKey(key) & mask;
    for (;; i = (i + 1) & mask) {
        const int32_t e = index_[i];
        if (e == 0) break;
        if (entries_[static_cast<size_t>(e - 1)].key == key) return entries_[static_cast<size_t>(e - 1)];
    }
    entries_.push_back({key, kNoRow, 0});
    index_[i] = static_cast<int32_t>(entries_.size());
    return entries_.back();
}

const PixelMap::Entry* PixelMap::find(int key) const {
    const int e = slotOf(key);
    return e < 0 ? nullptr : &entries_[static_cast<size_t>(e)];
}

// Returns -1 for a pixel that was not painted, which no stored colour can equal because colours
// are held as 0 to 255.
int PixelMap::colourAt(int x, int y) const {
    const Entry* e = find(packPixel(x, y));
    return e ? e->colour : -1;
}

// Leaves the row of an existing pixel as it was; a new pixel starts with kNoRow.
void PixelMap::set(int key, int colour) { slot(key).colour = static_cast<uint8_t>(colour); }

void PixelMap::set(int key, int colour, int row) {
    Entry& e = slot(key);
    e.colour = static_cast<uint8_t>(colour);
    e.row = row;
}

// Does nothing for an absent key, so it can't add pixels or widen the silhouette.
void PixelMap::recolour(int key, int colour) {
    const int e = slotOf(key);
    if (e >= 0) entries_[static_cast<size_t>(e)].colour = static_cast<uint8_t>(colour);
}

// ---- view, light and projection ----

namespace {

constexpr double kViewYaw = 0.4363323129985824;  // 25 degrees
// The camera looks down at 30 degrees; the code has always used 0.866 rather than the exact cosine.
constexpr double kCos30 = 0.866;

}  // namespace

double _syw() {
    static const double v = std::sin(kViewYaw);
    return v;
}

double _cyw() {
    static const double v = std::cos(kViewYaw);
    return v;
}

const Vec3& _lw() {
    static const Vec3 v = _unit({-2.2, 3, -1});
    return v;
}

// The light in camera axes: x to the right, y up the screen, z towards the viewer. _sphere works
// out its normals in these axes, so it needs this form and not _lw().
const Vec3& _lcam() {
    static const Vec3 v = [] {
        const Vec3 l = _lw();
        return Vec3{l.x, kCos30 * l.y + 0.5 * l.z, 0.5 * l.y - kCos30 * l.z};
    }();
    return v;
}

Vec3 _rot(Vec3 p) { return {p.x * _cyw() - p.z * _syw(), p.y, p.x * _syw() + p.z * _cyw()}; }

// A zero vector comes back unchanged rather than being divided by zero. A face with no area thus
// gets a zero normal.
Vec3 _unit(Vec3 v) {
    const double len = std::sqrt(dot(v, v));
    if (len == 0) return v;
    return {v.x / len, v.y / len, v.z / len};
}

// Distance along the view direction: larger means farther from the camera, and greater height
// brings a point nearer.
double _depth(Vec3 p) {
    const Vec3 r = _rot(p);
    return kCos30 * r.z - 0.5 * r.y;
}

Vec3 _drop(Vec3 p) {
    const double e = -_lw().x / _lw().y;
    const double f = -_lw().z / _lw().y;
    return {p.x + p.y * e, 0, p.z + p.y * f};
}

// Spreads light from -0.45 to 0.9 over the m ramp entries and clamps what falls outside. With m =
// 5, light 0.5 gives floor(3.52) = 3, while light 1 gives 5 and is clamped to 4. The ramp must
// have at least one entry.
int rampEntry(double light, int m) {
    const int i = static_cast<int>(std::floor((light + 0.45) / 1.35 * m));
    return std::clamp(i, 0, m - 1);
}

// ---- rasterising ----

void _fillPoly(PixelMap& pixels, const std::vector<QPointF>& points, int colour, std::optional<int> row) {
    if (points.empty()) return;
    double yMin = points[0].y(), yMax = points[0].y();
    for (const QPointF& p : points) {
        yMin = std::min(yMin, p.y());
        yMax = std::max(yMax, p.y());
    }
    const int n = static_cast<int>(points.size());
    std::vector<double> crossings;
    crossings.reserve(8);
    const int last = static_cast<int>(std::ceil(yMax));
    for (int i = static_cast<int>(std::floor(yMin)); i <= last; ++i) {
        // Rows are sampled at pixel centres, so a polygon that covers no centre leaves no pixels.
        const double yc = i + 0.5;
        crossings.clear();
        for (int j = 0; j < n; ++j) {
            const QPointF& a = points[size_t(j)];
            const QPointF& b = points[size_t(j == 0 ? n - 1 : j - 1)];
            // Comparing both ends with the same strict test counts a vertex lying on the sample
            // line consistently, and skips horizontal edges, so the division below can't be by
            // zero.
            if ((a.y() > yc) != (b.y() > yc)) {
                crossings.push_back(a.x() + (b.x() - a.x()) * (yc - a.y()) / (b.y() - a.y()));
            }
        }
        if (crossings.size() < 2) continue;
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit, so the gaps of a concave outline stay
        // unfilled.
        for (size_t c = 0; c + 1 < crossings.size(); c += 2) {
            // Takes the pixels whose centres lie from the first crossing up to but not including
            // the second. Crossings 2.5 and 5.2 give from = 2 and to = 5, which fills 2, 3 and 4.
            // Neighbours sharing an edge therefore don't both claim a centre on it.
            const int from = static_cast<int>(std::ceil(crossings[c] - 0.5));
            const int to = static_cast<int>(std::ceil(crossings[c + 1] - 0.5));
            for (int x = from; x < to; ++x) {
                if (row) {
                    pixels.set(packPixel(x, i), colour, *row);
                } else {
                    pixels.set(packPixel(x, i), colour);
                }
            }
        }
    }
}

// Steps through whole pixels with an integer error term and paints both ends, so a line of zero
// length still gives one pixel.
void _line(PixelMap& pixels, QPointF from, QPointF to, int colour, int row) {
    int x0 = iround(from.x() - 0.5), y0 = iround(from.y() - 0.5);
    const int x1 = iround(to.x() - 0.5), y1 = iround(to.y() - 0.5);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        pixels.set(packPixel(x0, y0), colour, row);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use this one value, though err changes in between, so x and y can both move
        // in a single step. From (0, 0) to (2, 1) the pixels are (0, 0), (1, 1) and (2, 1).
        const int e = 2 * err;
        if (e >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// ---- the object ----

Obj::Obj(Painter& painter, double x, double y) : painter(painter), ox(x), oy(y) {}

Vec3 Obj::turned(Vec3 p) const {
    if (yaw == 0) return p;
    const double c = std::cos(yaw), s = std::sin(yaw);
    return {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
}

// Uses just the first three points, so there must be at least three, not in one line, and the rest
// should lie in the same plane.
Vec3 Obj::normal(const std::vector<Vec3>& points) {
    return _unit(cross(points[1] - points[0], points[2] - points[0]));
}

// Reverses the winding when the normal points towards the inside point, so callers may list
// corners in either direction. Without an inside point the given order decides which side is the
// front.
std::vector<Vec3> Obj::orient(std::vector<Vec3> points, std::optional<Vec3> inside) {
    if (!inside) return points;
    Vec3 c;
    for (const Vec3& p : points) c = c + p;
    c = c * (1.0 / static_cast<double>(points.size()));
    if (dot(normal(points), c - *inside) < 0) std::reverse(points.begin(), points.end());
    return points;
}

// The yaw is applied here, so changing it later doesn't turn shapes already added. The inside
// point turns too, to keep the orientation test in one frame.
void Obj::face(std::vector<Vec3> points, Ramp ramp, std::optional<Vec3> inside, bool shadow, bool two) {
    for (Vec3& p : points) p = turned(p);
    if (inside) inside = turned(*inside);
    points = orient(std::move(points), inside);
    // The shadow needs its own copy, taken before the points are moved into the face.
    if (shadow) shadowPolys.push_back(points);
    faces.push_back({std::move(points), std::move(ramp), two});
}

void Obj::box(const Ramp& ramp, double x0, double x1, double y0, double y1, double z0, double z1, bool shadow,
              const std::optional<Ramp>& top) {
    // The centre serves as the inside point for the five faces. There is no bottom face, as the
    // camera looks down and would not see it.
    const Vec3 c{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
    face({{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, top ? *top : ramp, c, shadow);
    face({{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, ramp, c, shadow);
    face({{x1, y0, z1}, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}}, ramp, c, shadow);
    face({{x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}}, ramp, c, shadow);
    face({{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, ramp, c, shadow);
}

// Details cast no shadow and are not depth sorted: render() paints them over the faces and
// spheres, leaving out those turned away.
void Obj::detail(std::vector<Vec3> points, int colour, Vec3 inside) {
    for (Vec3& p : points) p = turned(p);
    points = orient(std::move(points), turned(inside));
    details.push_back({std::move(points), colour});
}

// Screen y grows downwards, so height and distance are subtracted. At scale 10 a point one unit
// above the origin lands 8.66 pixels above oy.
QPointF Obj::proj(Vec3 p) const {
    const Vec3 r = _rot(p);
    const double s = painter.scale;
    return {ox + r.x * s, oy - (0.5 * r.z + kCos30 * r.y) * s};
}

// Height is dropped, so a tall part gets the row of the ground beneath it rather than the row
// where it appears.
int Obj::_row(Vec3 p) const { return iround(proj({p.x, 0, p.z}).y()); }

int Obj::_rowOf(const std::vector<Vec3>& points) const {
    double x = 0, z = 0;
    for (const Vec3& p : points) {
        x += p.x;
        z += p.z;
    }
    const auto n = static_cast<double>(points.size());
    return _row({x / n, 0, z / n});
}

namespace {

// How much a view-frame normal turns towards the camera (the sideways part does not count).
inline double facing(Vec3 n) { return 0.5 * n.y - kCos30 * n.z; }

}  // namespace

PixelMap Obj::draw(int outline) {
    // The shadow has to reach the painter before the object's own pixels are put over it.
    cast();
    return render(outline);
}

void Obj::cast() {
    // Shadows are merged in a map first, so a pixel under several overlapping shapes is shaded
    // once. The colour 1 is just a mark.
    PixelMap shadow;
    std::vector<QPointF> projected;
    for (const auto& poly : shadowPolys) {
        projected.clear();
        for (const Vec3& p : poly) projected.push_back(proj(_drop(p)));
        _fillPoly(shadow, projected, 1);
    }
    const double s = painter.scale;
    for (const Blob& b : shadowBlobs) {
        const QPointF c = proj(_drop(b.centre));
        const double h = b.radius * s;
        const int i0 = static_cast<int>(std::floor(c.y() - h / 2)) - 1;
        const int i1 = static_cast<int>(std::ceil(c.y() + h / 2)) + 1;
        const int j0 = static_cast<int>(std::floor(c.x() - h)) - 1;
        const int j1 = static_cast<int>(std::ceil(c.x() + h)) + 1;
        for (int i = i0; i <= i1; ++i) {
            for (int j = j0; j <= j1; ++j) {
                const double u = (j + 0.5 - c.x()) / h;
                // The ellipse is half as tall as it is wide, matching the 0.5 by which proj()
                // flattens ground depth.
                const double v = (i + 0.5 - c.y()) / (h / 2);
                if (u * u + v * v <= 1) shadow.set(packPixel(j, i), 1);
            }
        }
    }
    for (const PixelMap::Entry& e : shadow) painter.shade(_px(e.key), _py(e.key));
}

void Obj::_sphere(PixelMap& pixels, Vec3 centre, double radius, const Ramp& ramp, double noise, int row) const {
    const QPointF c = proj(centre);
    const double R = radius * painter.scale;
    const Vec3& l = _lcam();
    const int m = static_cast<int>(ramp.size());
    const int i0 = static_cast<int>(std::floor(c.y() - R)) - 1, i1 = static_cast<int>(std::ceil(c.y() + R)) + 1;
    const int j0 = static_cast<int>(std::floor(c.x() - R)) - 1, j1 = static_cast<int>(std::ceil(c.x() + R)) + 1;
    for (int i = i0; i <= i1; ++i) {
        const double v = (c.y() - (i + 0.5)) / R;
        for (int j = j0; j <= j1; ++j) {
            const double u = (j + 0.5 - c.x()) / R;
            // On a unit sphere this is the square of the normal's part towards the viewer; a
            // negative value means the pixel is outside the disc.
            const double q = 1 - u * u - v * v;
            if (q < 0) continue;
            double L = u * l.x + v * l.y + std::sqrt(q) * l.z;
            // The noise is looked up by screen pixel, so the grain depends on where the sphere
            // lands in the picture.
            if (noise > 0) L += (_vnoise(j, i, 61, 2.2) - 0.5) * noise;
            pixels.set(packPixel(j, i), ramp[size_t(rampEntry(L, m))], row);
        }
    }
}

PixelMap Obj::render(int outline) {
    struct Entry {
        double key;
        const Face* face;
        const Sphere* sphere;
        int colour;
    };
    std::vector<Entry> entries;
    entries.reserve(faces.size() + spheres.size());
    for (const Face& f : faces) {
        Vec3 n = _rot(normal(f.points));
        const double fv = facing(n);
        // Drops faces turned away or nearly edge-on, unless they are two-sided.
        if (fv <= 0.01 && !f.two) continue;
        if (f.two && fv < 0) n = n * -1.0;  // seen from behind: lit on its other side
        const double L = dot(n, _lw());
        // Sorting uses the mean depth of the corners, one value per face, so faces that cut
        // through each other are not split.
        double key = 0;
        for (const Vec3& p : f.points) key += _depth(p);
        key /= static_cast<double>(f.points.size());
        const int m = static_cast<int>(f.ramp.size());
        entries.push_back({key, &f, nullptr, f.ramp[size_t(rampEntry(L, m))]});
    }
    // The small offset places a sphere slightly farther away, so a face at the same depth is
    // painted over it. Its colour is found per pixel in _sphere(), hence the 0 here.
    for (const Sphere& s : spheres) entries.push_back({_depth(s.centre) + 0.001, nullptr, &s, 0});
    stableSort(entries, [](const Entry& a, const Entry& b) { return a.key > b.key; });

    PixelMap pixels;
    std::vector<QPointF> projected;
    // Returns the shared buffer, which the next call overwrites, so the result must be used at
    // once.
    const auto project = [&](const std::vector<Vec3>& points) -> const std::vector<QPointF>& {
        projected.clear();
        for (const Vec3& p : points) projected.push_back(proj(p));
        return projected;
    };
    for (const Entry& e : entries) {
        if (e.face) {
            _fillPoly(pixels, project(e.face->points), e.colour, _rowOf(e.face->points));
        } else {
            _sphere(pixels, e.sphere->centre, e.sphere->radius, e.sphere->ramp, e.sphere->noise,
                    _row(e.sphere->centre));
        }
    }
    for (const Detail& d : details) {
        if (facing(_rot(normal(d.points))) <= 0.01) continue;
        _fillPoly(pixels, project(d.points), d.colour, _rowOf(d.points));
    }
    for (const Line& l : lines) {
        const int row = _row({(l.from.x + l.to.x) / 2, 0, (l.from.z + l.to.z) / 2});
        _line(pixels, proj(l.from), proj(l.to), l.colour, row);
    }
    // The outline along the right and lower edges: found first, then recoloured.
    std::vector<int> edge;
    for (const PixelMap::Entry& e : pixels) {
        // Adding 1 to a key gives the pixel to the right, and adding 8192 the one below.
        if (!pixels.contains(e.key + 1) || !pixels.contains(e.key + 8192)) edge.push_back(e.key);
    }
    for (int key : edge) pixels.recolour(key, outline);

    const int remembered = painter.spriteDepth;
    for (const PixelMap::Entry& e : pixels) {
        // While a sprite is active, each pixel is put with its own ground row as depth. Pixels
        // without a row use the painter's previous depth, which is restored after the loop.
        if (painter.spriteId != 0) painter.spriteDepth = e.row == PixelMap::kNoRow ? remembered : e.row;
        painter.put(_px(e.key), _py(e.key), e.colour);
    }
    painter.spriteDepth = remembered;
    return pixels;
}

// ---- snow ----

void Painter::_snowCap(const PixelMap& pixels) {
    const int s1 = k(QStringLiteral("s1")), s2 = k(QStringLiteral("s2")), s3 = k(QStringLiteral("s3"));
    for (const PixelMap::Entry& e : pixels) {
        // Snow starts where nothing lies directly above, which includes ledges and the lower rims
        // of holes. The tests read the map while put() paints elsewhere, so fresh snow doesn't
        // affect them.
        if (pixels.contains(e.key - 8192)) continue;
        const int x = _px(e.key), y = _py(e.key);
        put(x, y, s3);
        // The second pixel alternates between two shades and the third is filled on every third
        // diagonal, which breaks up the lower edge. At x + y = 9 both apply: s3 below, then s1.
        // The contains() checks keep snow from spilling past the object.
        if (pixels.contains(e.key + 8192)) put(x, y + 1, mod(x + y, 2) == 1 ? s3 : s2);
        if (pixels.contains(e.key + 16384) && mod(x + y, 3) == 0) put(x, y + 2, s1);
    }
}

}  // namespace verdanel::island
