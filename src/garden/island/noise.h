#pragma once

#include "garden/island/conventions.h"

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

// One coordinate of a noise sample split for the lattice: the cell index and the smooth-stepped
// fraction inside the cell. A grid splits each of its columns and rows once and reuses the halves.
struct NoiseAxis {
    int64_t i = 0;
    double s = 0;
};

// The same noise as `_vnoise` with a fixed scale and seed, keeping the corner values of the last
// cell asked about: neighbouring pixels mostly share a cell, so a terrain sample rarely hashes.
class CellNoise {
public:
    CellNoise(double scale, int seed) : scale_(scale), seed_(seed) {}
    double at(double x, double y) { return at(axis(x), axis(y)); }
    // The split of one coordinate (x or y alike: the noise has one scale).
    NoiseAxis axis(double c) const {
        const double u = c / scale_;
        const int64_t i = floorToInt(u);
        const double f = u - static_cast<double>(i);
        return {i, f * f * (3 - 2 * f)};
    }
    double at(const NoiseAxis& x, const NoiseAxis& y) {
        if (x.i != ix_ || y.i != iy_) refill(x.i, y.i);
        const double topRow = c00_ + (c10_ - c00_) * x.s;
        const double bottomRow = c01_ + (c11_ - c01_) * x.s;
        return topRow + (bottomRow - topRow) * y.s;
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
