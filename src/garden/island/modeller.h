#pragma once

// The small 3D modeller the island's solid things are drawn with: boxes, polygons, lines and shaded
// spheres in model units (x right, y up, z away from the viewer), seen from a fixed camera turned
// 25 degrees and looking down at 30, lit from one fixed light, sorted far to near and put through
// the painter pixel by pixel with the depth row of their own face.

#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

namespace verdanel::island {

class Painter;

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
    friend bool operator==(const Vec3&, const Vec3&) = default;
};
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Palette indices from dark to light; never empty. A one-entry ramp is a fixed colour.
using Ramp = std::vector<int>;

// An art pixel packed into one int: ((y + 2048) << 13) | (x + 2048). The right neighbour is key + 1,
// the pixel below key + 8192.
inline int packPixel(int x, int y) { return ((y + 2048) << 13) | (x + 2048); }
inline int _px(int key) { return (key & 8191) - 2048; }
inline int _py(int key) { return (key >> 13) - 2048; }

// What one model drew: packed pixel -> palette index, in the order pixels were first set (later
// writes replace the value in place), each with the depth row it is put at when it has one. A flat
// vector of entries plus an open-addressing index by key.
class PixelMap {
public:
    static constexpr int kNoRow = INT32_MIN;
    struct Entry {
        int32_t key;
        int32_t row;
        uint8_t colour;
    };

    bool contains(int key) const { return slotOf(key) >= 0; }
    bool contains(int x, int y) const { return contains(packPixel(x, y)); }
    bool isEmpty() const { return entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    // The colour at a pixel, or -1 when the model did not draw it.
    int colourAt(int x, int y) const;
    const Entry* find(int key) const;

    // Sets the colour; the pixel keeps the row it had (none for a new pixel).
    void set(int key, int colour);
    // Sets colour and row.
    void set(int key, int colour, int row);
    // Recolours a pixel already in the map.
    void recolour(int key, int colour);

    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    Entry& slot(int key);
    int slotOf(int key) const;
    void grow();

    std::vector<Entry> entries_;
    std::vector<int32_t> index_;  // entry position + 1, 0 empty; size a power of two
};

// The fixed view and light, computed once.
double _syw();
double _cyw();
// Towards the light in the view frame, and the same light in camera space (x right, up, towards
// the viewer).
const Vec3& _lw();
const Vec3& _lcam();

// The fixed view turn about the vertical axis.
Vec3 _rot(Vec3 p);
// v over its length; a zero vector stays as it is.
Vec3 _unit(Vec3 v);
// The distance along the view direction: larger is farther.
double _depth(Vec3 p);
// Where a model point's shadow falls on the ground, along the light.
Vec3 _drop(Vec3 p);
// The entry of a ramp of m colours that a light value picks: -0.45 or less the darkest, 0.9 or
// more the lightest.
int rampEntry(double light, int m);

// Fills a projected polygon: every pixel whose centre lies inside, scanning rows at their centre
// line (a pixel centre on an edge shared by two polygons belongs to the right one). With a row,
// every filled pixel also takes that depth row.
void _fillPoly(PixelMap& pixels, const std::vector<QPointF>& points, int colour,
               std::optional<int> row = std::nullopt);
// A Bresenham line between the pixels the two ends round to; both end pixels are set.
void _line(PixelMap& pixels, QPointF from, QPointF to, int colour, int row);

class Obj {
public:
    struct Face {
        std::vector<Vec3> points;
        Ramp ramp;
        bool two = false;
    };
    struct Detail {
        std::vector<Vec3> points;
        int colour = 0;
    };
    struct Line {
        Vec3 from, to;
        int colour = 0;
    };
    struct Sphere {
        Vec3 centre;
        double radius = 0;
        Ramp ramp;
        double noise = 0;
    };
    struct Blob {
        Vec3 centre;
        double radius = 0;
    };

    // An empty object whose model origin lands on art pixel (x, y).
    Obj(Painter& painter, double x, double y);

    Painter& painter;
    double ox = 0;
    double oy = 0;
    // The object's own turn; applied to face and detail points as they are added.
    double yaw = 0;
    std::vector<Face> faces;
    std::vector<Detail> details;
    std::vector<Line> lines;       // points used as given (no yaw)
    std::vector<Sphere> spheres;   // likewise
    std::vector<std::vector<Vec3>> shadowPolys;
    std::vector<Blob> shadowBlobs;  // likewise

    void face(std::vector<Vec3> points, Ramp ramp, std::optional<Vec3> inside = std::nullopt, bool shadow = true,
              bool two = false);
    void box(const Ramp& ramp, double x0, double x1, double y0, double y1, double z0, double z1, bool shadow = true,
             const std::optional<Ramp>& top = std::nullopt);
    void detail(std::vector<Vec3> points, int colour, Vec3 inside);

    static std::vector<Vec3> orient(std::vector<Vec3> points, std::optional<Vec3> inside);
    static Vec3 normal(const std::vector<Vec3>& points);

    QPointF proj(Vec3 p) const;
    int _row(Vec3 p) const;
    int _rowOf(const std::vector<Vec3>& points) const;

    // Casts the shadows, then renders; returns what the model drew.
    PixelMap draw(int outline);
    // Darkens the ground under the shadow polygons and blobs.
    void cast();
    // Rasterises, outlines and puts the model (no shadows).
    PixelMap render(int outline);
    void _sphere(PixelMap& pixels, Vec3 centre, double radius, const Ramp& ramp, double noise, int row) const;

private:
    Vec3 turned(Vec3 p) const;
};

}  // namespace verdanel::island
