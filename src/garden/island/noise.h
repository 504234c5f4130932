#pragma once

#include <cmath>
#include <cstdint>

namespace verdanel::island {

// Value noise in [0, 1]: smooth-stepped bilinear blend of hashed lattice corners at the given
// scale; the hash works modulo 2^32, so any coordinate (negative ones too) is fine.
double _vnoise(double x, double y, int seed, double scale);

// The hashed corner value of lattice point (a, b) for a seed, in [0, 1] (32-bit wrap-around).
inline double latticeValue(int64_t a, int64_t b, int seed) {
    uint32_t k = static_cast<uint32_t>(a) * 374761393u + static_cast<uint32_t>(b) * 668265263u +
                 static_cast<uint32_t>(seed) * 982451653u;
    k &= 0x7FFFFFFFu;
    k = ((k ^ (k >> 13)) * 1274126177u) & 0x7FFFFFFFu;
    return static_cast<double>((k ^ (k >> 16)) & 0xFFFFu) / 65535.0;
}

// 0 below edge0, 1 beyond edge1, smooth-stepped between (falls when edge0 > edge1).
inline double _smooth(double edge0, double edge1, double v) {
    double t = (v - edge0) / (edge1 - edge0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// The same noise as `_vnoise` with a fixed scale and seed, keeping the corner values of the last
// cell asked about: neighbouring pixels mostly share a cell, so a terrain sample rarely hashes.
class CellNoise {
public:
    CellNoise(double scale, int seed) : scale_(scale), seed_(seed) {}
    double at(double x, double y) {
        const double u = x / scale_, v = y / scale_;
        const double fi = std::floor(u), fj = std::floor(v);
        const auto i = static_cast<int64_t>(fi), j = static_cast<int64_t>(fj);
        if (i != ix_ || j != iy_) refill(i, j);
        const double fx = u - fi, fy = v - fj;
        const double sx = fx * fx * (3 - 2 * fx);
        const double sy = fy * fy * (3 - 2 * fy);
        const double topRow = c00_ + (c10_ - c00_) * sx;
        const double bottomRow = c01_ + (c11_ - c01_) * sx;
        return topRow + (bottomRow - topRow) * sy;
    }

private:
    void refill(int64_t i, int64_t j);

    double scale_;
    int seed_;
    int64_t ix_ = int64_t{1} << 40;  // a cell no point falls in
    int64_t iy_ = int64_t{1} << 40;
    double c00_ = 0, c10_ = 0, c01_ = 0, c11_ = 0;
};

}  // namespace verdanel::island
