#pragma once

namespace verdanel::island {

// The 4 x 4 ordered-dither matrix and its threshold (M + 0.5) / 16 for a pixel, taken from the
// two low bits of each coordinate (so -1 behaves as 3).
inline constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

inline int bayerValue(int x, int y) { return kBayer[y & 3][x & 3]; }
inline double bayer(int x, int y) { return (bayerValue(x, y) + 0.5) / 16.0; }

}  // namespace verdanel::island
