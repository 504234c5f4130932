/*
 * Samples value noise by hashing the four lattice corners around a point and blending them; the
 * cached sampler's refill fetches the same corners, so both routes give the same values.
 */
#include "garden/island/noise.h"

#include "garden/island/conventions.h"

#include <cmath>

namespace verdanel::island {

namespace {

// The smooth step flattens the slope at cell borders, so neighbouring cells join without a crease:
// fx = 0.25 gives sx = 0.0625 * 2.5 = 0.15625.
double blend(double c00, double c10, double c01, double c11, double fx, double fy) {
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double topRow = c00 + (c10 - c00) * sx;
    const double bottomRow = c01 + (c11 - c01) * sx;
    return topRow + (bottomRow - topRow) * sy;
}

}  // namespace

double _vnoise(double x, double y, int seed, double scale) {
    const double u = x / scale, v = y / scale;
    const int64_t i = floorToInt(u), j = floorToInt(v);
    return blend(latticeValue(i, j, seed), latticeValue(i + 1, j, seed), latticeValue(i, j + 1, seed),
                 latticeValue(i + 1, j + 1, seed), u - static_cast<double>(i), v - static_cast<double>(j));
}

// Stores the cell along with its corners, so the next sample in it skips hashing.
void CellNoise::refill(int64_t i, int64_t j) {
    ix_ = i;
    iy_ = j;
    c00_ = latticeValue(i, j, seed_);
    c10_ = latticeValue(i + 1, j, seed_);
    c01_ = latticeValue(i, j + 1, seed_);
    c11_ = latticeValue(i + 1, j + 1, seed_);
}

}  // namespace verdanel::island
