// The island paint pass and its first painters: terrain projection, sea and ground colouring.

#include "garden/island/animal_sprites.h"
#include "garden/island/diorama_world.h"
#include "garden/island/dither.h"
#include "garden/island/noise.h"
#include "garden/island/painter.h"

#include <cmath>
#include <deque>

namespace verdanel::island {

namespace {

// The per-pixel noises n(seed, scale) at (x, y), one sampler each.
enum PixelNoiseSlot {
    // The order must match kPixelNoise entry for entry, since a slot is used as the index into the
    // samplers built from that table. The numbers in a name are seed and scale, so N3_11_25 is
    // seed 3 at scale 11.25.
    N3_11_25, N13_27_5, N57_6_25, N11_3, N43_1_6, N41_4, N46_7, N92_1_5, N45_1_6, N21_2, N63_3, N67_2, N66_3_5,
    N140_8_75, N44_3_125, N133_5_625, N29_15, N19_6_25, N125_11_25, N129_3_25, N120_13_75, N121_20, N126_3_25,
    N127_1_7, N1_22_5, N2_8_75, N141_11_25, kPixelNoiseCount
};
const std::pair<int, double> kPixelNoise[kPixelNoiseCount] = {
    {3, 11.25}, {13, 27.5}, {57, 6.25}, {11, 3}, {43, 1.6}, {41, 4}, {46, 7}, {92, 1.5}, {45, 1.6}, {21, 2},
    {63, 3}, {67, 2}, {66, 3.5}, {140, 8.75}, {44, 3.125}, {133, 5.625}, {29, 15}, {19, 6.25}, {125, 11.25},
    {129, 3.25}, {120, 13.75}, {121, 20}, {126, 3.25}, {127, 1.7}, {1, 22.5}, {2, 8.75}, {141, 11.25}
};

}  // namespace

int DioramaWorld::level(const QString& kind) const {
    // A stored level wins even when it is 0; the default of 1 applies only when the kind has no
    // entry.
    if (const int* v = obraLevels.find(kind)) return *v;
    return (kind == u"casa" || kind == u"muelle") ? 1 : 0;
}

DioramaArt paintDiorama(const DioramaWorld& world) {
    Painter painter(world);
    return painter.paint();
}

Painter::Painter(const DioramaWorld& w) : Painter(w.layout.width, w.layout.height, w.season, kIslandSeed, false, &w) {
    pixelNoise_.reserve(kPixelNoiseCount);
    // Sized in full before the loop, because each sampler keeps a raw pointer into this buffer and
    // a later reallocation would leave it dangling.
    pixelColumns_.resize(size_t(kPixelNoiseCount) * size_t(width));
    for (const auto& [seed, scale] : kPixelNoise) {
        // The sampler count before the push is the slot number, so slot 2 starts at column entry 2
        // * width. The table holds seed then scale, while CellNoise takes them the other way
        // round.
        PixelNoise n{CellNoise(scale, seed), pixelColumns_.data() + pixelNoise_.size() * size_t(width)};
        for (int x = 0; x < width; ++x) pixelColumns_[size_t(n.columns - pixelColumns_.data()) + size_t(x)] = n.noise.axis(x);
        pixelNoise_.push_back(n);
    }
}


DioramaArt Painter::paint() {
    // 1. Keys the live scene takes its overlay colours by (all base colours: the palette keeps its size).
    for (const char* key : {"ink", "glow0", "glow1", "glow2", "white", "foam", "sea1", "sea5", "sea6", "spark",
                            "cloud0", "cloud1", "cloud2", "fo", "st4"}) {
        k(QString::fromLatin1(key));
    }
    for (const AnimalSprite& sprite : animalSprites()) {
        for (const auto& entry : sprite.legend) k(entry.second);
    }
    // 2. Ground and sea, background drawing.
    _island();
    _sea();
    _terrain();
    // 3. Path and pond, then the scattered ground objects (queued).
    _pathAndPond();
    _scatter();
    // 4. Trees, in the layout's order.
    _trees();
    // 5. The works, their scaffolds and (later) the season's decorations.
    _obras();
    // 6. Bottles.
    for (const QPoint& b : layout->bottles) enqueue(b.y(), _bottle(b.x(), b.y()));
    // 7. The depth queue, back to front.
    drainQueue();
    const DioramaLayout& L = *layout;
    // 8. Each tree's sway patch (grown trees) and hit mask over its crown box.
    for (const PlacedTree& tree : trees) {
        if (tree.sways) {
            // Patches and masks compare against the final picture, which is why this loop follows
            // the queue. A tree that is fully covered yields neither.
            if (auto patch = _swayPatch(tree.crown)) art.sway.push_back(std::move(*patch));
        }
        const Crown& c = tree.crown;
        if (auto mask = _silhouette(tree.id, c.x, c.y, c.x + c.w, c.y + c.h)) art.silhouettes.emplace_back(tree.id, std::move(*mask));
    }
    // 9. The works' hit masks, over the boxes of what they own.
    for (const auto& [key, box] : boxes) {
        // A negative right edge leaves no columns to scan.
        if (box[2] < 0) continue;
        if (auto mask = _silhouette(key, box[0], box[1], box[2], box[3])) art.silhouettes.emplace_back(key, std::move(*mask));
    }
    // 10. The animals.
    _placeAnimals(L, *world);
    // 11. Shore points two steps out, on every other pixel.
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
            const int c = cell(x, y);
            // The angle is taken after dividing by the radii, so it follows the island's ellipse
            // rather than the true direction in pixels.
            if (land[size_t(c)] || _dist[size_t(c)] != 2 || mod(x + y, 2) != 0) continue;
            art.shore.push_back({x, y, std::atan2(double(y - L.cy) / L.ry, double(x - L.cx) / L.rx)});
        }
    }
    // 12. Ground spots on the top ground, clear of the pond's margin.
    for (int i = 0; i < 60; ++i) {
        // Both coordinates are drawn before any test, so this loop uses the same number of draws
        // whatever the terrain. Rejected tries are not repeated, so fewer than 60 spots may
        // result.
        const int x = random.nextInt(width);
        const int y = random.nextInt(height);
        if (!top[size_t(cell(x, y))]) continue;
        const double dx = (x - L.pond.x()) / 38.75, dy = (y - L.pond.y()) / 18.125;
        // Offsets are scaled by the pond's half-axes, so the outline is a radius near 1 that
        // varies with the angle. The factor adds a tenth: where the shape is 1, the margin ends
        // 42.6 pixels to the side of the centre.
        const double r = 1.1 * pondShape(std::atan2(dy, dx));
        if (dx * dx + dy * dy > r * r) art.groundSpots.emplace_back(x, y);
    }
    // 13. Deep spots, 13 to 42 steps from land.
    for (int tries = 0; tries < 300 && art.deepSpots.size() < 24; ++tries) {
        const int x = 20 + random.nextInt(width - 40);
        const int y = 20 + random.nextInt(height - 40);
        const int d = _dist[size_t(cell(x, y))];
        if (12.5 < d && d < 42.5) art.deepSpots.emplace_back(x, y);
    }
    // Moves the picture out of the painter, so paint() is good for one call per painter.
    return std::move(art);
}

// ---- terrain projection ----

void Painter::_island() {
    const DioramaLayout& L = *layout;
    // 1. Window.
    _gx0 = std::max(0, ifloor(L.cx - 1.4 * L.rx - 12));
    const int right = std::min(width, int(std::ceil(L.cx + 1.4 * L.rx + 12)));
    _gw = right - _gx0;
    _gy0 = std::max(0, ifloor(L.cy - 1.45 * L.ry - 12));
    // Unlike the right edge, the bottom is not cut to the picture: a grid row 10 below the
    // picture's edge but 15 high is projected 5 rows inside it.
    _gh = int(std::ceil(L.cy + 1.3 * L.ry + 80)) - _gy0;
    const size_t cells = size_t(_gw) * size_t(_gh);
    _ge.assign(cells, 0);
    _gbeach.assign(cells, 0);
    _gcliff.assign(cells, 0);
    _gdrop.assign(cells, 0);
    _gout.assign(cells, 0);
    _gshadow.assign(cells, 0);
    // 2. Sampling.
    L.terrainGrid(_gx0, _gy0, _gw, _gh, _ge.data(), _gbeach.data(), _gcliff.data(), _gdrop.data(), _gout.data());
    // 3. Cast shadows: light from the left and slightly from the front.
    for (int gy = 0; gy < _gh; ++gy) {
        for (int gx = 0; gx < _gw; ++gx) {
            const double e = _ge[size_t(gx + gy * _gw)];
            if (!(e > -25)) continue;
            // Cells beyond the window read -26, which never rises above a cell over the sea.
            for (int r = 2; r <= 20 && r <= gx; r += 2) {
                const int sy = gy + r / 5;
                // The row only grows with r, so no later step could come back into the grid.
                if (sy >= _gh) break;
                if (_ge[size_t(gx - r + sy * _gw)] > e + 0.42 * r + 0.6) {
                    _gshadow[size_t(gx + gy * _gw)] = 1;
                    break;
                }
            }
        }
    }
    // 4. Projection, front to back with a floating horizon.
    const size_t pixels = size_t(width) * size_t(height);
    // A cell of -1 marks a pixel that shows no ground; later steps test for it before they index
    // the grid.
    _cell.assign(pixels, -1);
    _pe.assign(pixels, 0);
    _pslope.assign(pixels, 0);
    _pdex.assign(pixels, 0);
    _wall.assign(pixels, 0);
    _wallRow.assign(pixels, 0);
    _wallLen.assign(pixels, 0);
    for (int gx = 0; gx < _gw; ++gx) {
        const int X = _gx0 + gx;
        // The horizon of this column: rows from u downwards are already settled by nearer ground
        // or sea, so farther ground shows only above it.
        int u = height;
        // Starts at the last row but one because each step also reads the row in front.
        for (int gy = _gh - 2; gy >= 0; --gy) {
            const double a = ge(gx, gy), b = ge(gx, gy + 1);
            if (a <= -25 && b <= -25) {
                // Open sea draws nothing but still raises the horizon, so it hides lower ground
                // behind it.
                u = std::min(u, iround(_gy0 + gy + 25));
                continue;
            }
            // Positive where the ground drops towards the viewer; more than 2.4 per row makes the
            // pixels a wall.
            const double s = a - b;
            const double d = (ge(gx + 1, gy) - ge(gx - 1, gy)) / 2;
            // Four samples between this row and the one in front, nearest first, give steep ground
            // intermediate heights: with a = 10 and b = 6, k4 = 2 gives 8.
            for (int k4 = 3; k4 >= 0; --k4) {
                const double D = a + (b - a) * k4 / 4.0;
                if (D > -25) {
                    // A point moves up the picture by its height, so base row 100 at height 10
                    // lands on row 90.
                    const int E = iround(_gy0 + gy + k4 / 4.0 - D);
                    if (E < u) {
                        // Fills the whole gap up to the old horizon, which leaves no holes on
                        // steep faces. The limits matter because E can be negative.
                        for (int y = std::max(E, 0); y < std::min(u, height); ++y) {
                            const size_t p = size_t(y) * size_t(width) + size_t(X);
                            _cell[p] = gx + gy * _gw;
                            _pe[p] = float(D);
                            _pslope[p] = float(s);
                            _pdex[p] = float(d);
                            _wall[p] = s > 2.4 ? 1 : 0;
                            land[p] = 1;
                        }
                        u = E;
                    }
                } else {
                    u = std::min(u, iround(_gy0 + gy + k4 / 4.0 + 25));
                }
            }
        }
        // 5. Wall runs of this column.
        int y = 0;
        while (y < height) {
            if (!_wall[size_t(y) * size_t(width) + size_t(X)]) {
                ++y;
                continue;
            }
            const int v = y;
            while (y < height && _wall[size_t(y) * size_t(width) + size_t(X)]) ++y;
            for (int k = v; k < y; ++k) {
                const size_t p = size_t(k) * size_t(width) + size_t(X);
                // Rows count from 1 at the top of a run to its length at the foot: five wall
                // pixels get 1 to 5, each with length 5. The cliff colouring relies on this.
                _wallRow[p] = int16_t(k - v + 1);
                _wallLen[p] = int16_t(y - v);
            }
        }
    }
    // 6. Top surface: high enough above the sea, more so on the beach.
    for (size_t p = 0; p < pixels; ++p) {
        const int c = _cell[p];
        if (c < 0 || _wall[p] || _gout[size_t(c)]) continue;
        const double q = clampD((_gbeach[size_t(c)] - 0.1) / 0.6, 0, 1);
        // Heights are stored with the sea at -25, hence the added 25. The threshold runs from 4
        // off the beach to 9.375 on full beach.
        if (_pe[p] + 25 > (4.3 * q + 3.2) * 1.25) top[p] = 1;
    }
}

// ---- sea ----

void Painter::_sea() {
    const DioramaLayout& L = *layout;
    const size_t pixels = size_t(width) * size_t(height);
    // 1. City-block distance from land, breadth first.
    _dist.assign(pixels, 999);
    // On a grid without obstacles the four-neighbour distance is the city-block one, so two raster
    // sweeps (from above and the left, then from below and the right) find it exactly; values stop
    // at 999 as a search outward from the land would.
    const int W = width, H = height;
    int32_t* d = _dist.data();
    for (size_t p = 0; p < pixels; ++p) {
        if (land[p]) d[p] = 0;
    }
    for (int y = 0; y < H; ++y) {
        int32_t* row = d + size_t(y) * size_t(W);
        const int32_t* above = y > 0 ? row - W : nullptr;
        for (int x = 0; x < W; ++x) {
            int32_t v = row[x];
            if (x > 0) v = std::min(v, row[x - 1] + 1);
            if (above) v = std::min(v, above[x] + 1);
            row[x] = std::min(v, 999);
        }
    }
    // The first sweep cannot see land below or to the right; this one brings those distances back.
    for (int y = H - 1; y >= 0; --y) {
        int32_t* row = d + size_t(y) * size_t(W);
        const int32_t* below = y + 1 < H ? row + W : nullptr;
        for (int x = W - 1; x >= 0; --x) {
            int32_t v = row[x];
            if (x + 1 < W) v = std::min(v, row[x + 1] + 1);
            if (below) v = std::min(v, below[x] + 1);
            row[x] = std::min(v, 999);
        }
    }
    // The shallows' depth of each column (rows above cy + 0.4 ry have none).
    const auto [b0, b1] = L.beachSpan();
    std::vector<double> sandColumn(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // The width ramps up from 4 columns outside the beach span to full strength 16 columns
        // inside it, so the shallows taper at both ends.
        sandColumn[size_t(x)] = clampD(std::min(x - b0 + 4, b1 - x + 4) / 20.0, 0, 1) * (7 * _vnoise(x, 0, 58, 22.5) + 11) * 1.25;
    }
    const auto sandy = [&](int x, int y) -> double {
        if (y < L.cy + 0.4 * L.ry) return 0;
        return sandColumn[size_t(x)];
    };
    int sea[7], sh[3];
    for (int i = 0; i < 7; ++i) sea[i] = k(QStringLiteral("sea%1").arg(i));
    for (int i = 0; i < 3; ++i) sh[i] = k(QStringLiteral("sh%1").arg(i));
    const int foam = k(QStringLiteral("foam"));
    // 2. Bands, shallows, the island's shadow and the foam line.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t p = size_t(cell(x, y));
            // 41 steps out the ripple (at most 8.75) cannot bring v below 32.2: band 1, which is
            // "sea1", entry 0, already there; no shallows reach that far either.
            if (land[p] || _dist[p] >= 41) continue;
            const double b = bayer(x, y);
            double v = _dist[p];
            // Pixels next to land skip the ripple, so their distance stays at 1 and the foam below
            // forms an unbroken edge. Farther out, the second noise gains strength with distance
            // up to a limit.
            if (v >= 2) {
                v += ((pn(N3_11_25, x, y) - 0.5) * 4 + (pn(N13_27_5, x, y) - 0.5) * std::min(v * 0.6 / 1.25, 10.0)) * 1.25;
            }
            double a = 6;
            if (!(v < 2.2)) {
                const double t = clampD((v - 2.2) / 30, 0, 1);
                // Falls from 5.9 at the shore to 1.5 at 32.2 steps, fastest near land. At the far
                // end the dither moves it by at most 0.45, which still floors to band 1.
                a = 5.9 - 4.4 * (1 - (t < 1 ? std::pow(1 - t, 1.6) : 0.0));
            }
            int band = std::clamp(ifloor(a + (b - 0.5) * 0.9), 1, 6);
            const double s = sandy(x, y);
            int key;
            if (s > 0 && v < s) {
                const double w = std::sin(std::sin(x * 0.15 / 1.25) * 2 + y * 1.4 / 1.25 + pn(N57_6_25, x, y) * 3);
                const double c = w > 0.82 ? 0.5 : 0;
                // Grows towards the shore: halfway through the shallows the first term is 1.55. A
                // result of 0 blends the outer rim into the sea colour.
                const int e = ifloor((1 - v / s) * 3.1 + c + (b - 0.5) * 0.9);
                key = e > 0 ? sh[std::min(e - 1, 2)] : sea[4];
            } else {
                // Water with land 6 columns left and 5 rows up is taken one band deeper, as a
                // shadow from the left. The test for more than 2 keeps it at band 2 or above.
                if (band > 2 && inside(x - 6, y - 5) && land[size_t(cell(x - 6, y - 5))]) band -= 1;
                key = sea[band];
            }
            put(x, y, key);
            // Painted over the band colour; ripple can also pull pixels 2 or more steps out below
            // 1.2, which roughens the line.
            if (v < 1.2) put(x, y, foam);
        }
    }
    // 3. Sparkle.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int d = _dist[size_t(cell(x, y))];
            if (d != 2 && d != 3) continue;
            const double m = pn(N11_3, x, y);
            if (d == 2 && m > 0.62) put(x, y, foam);
            if (d == 3 && m > 0.8) put(x, y, sea[6]);
        }
    }
    // 4. Open water.
    std::vector<uint8_t> open(pixels, 0);
    for (size_t p = 0; p < pixels; ++p) open[p] = (!land[p] && _dist[p] >= 18) ? 1 : 0;
    art.openWater = std::move(open);
}

// ---- ground ----

int Painter::_sandKey(int x, int y, bool wet, double E, double S) {
    const double b = bayer(x, y);
    const double m = pn(N43_1_6, x, y);
    // E is the height above the sea and S the height where sand ends. The first cases colour the
    // waterline; S must not be zero for the division further down.
    if (E < 0.3) return gk_.sa[0];
    if (E < (wet ? 1.3 : 1.0)) return m > 0.84 ? gk_.sea6 : (b >= 0.8 ? gk_.sa[1] : gk_.sa[0]);
    if (wet && E < 1.8 && m > 0.72) return m > 0.9 ? gk_.fw : (m > 0.8 ? gk_.st[2] : gk_.e[2]);
    const double q = pn(N41_4, x, y);
    // The shade rises with height: with neutral noise and S = 6, E = 3 gives 0.75 and base 1,
    // while E = 4 gives 1.0 and base 2.
    const double level = E / S * 1.5 + (q - 0.5) * 0.9 + (b - 0.5) * 0.35;
    const int base = level > 0.75 ? 2 : 1;
    const double ripple = std::sin(1.5 * y + 2.2 * std::sin(0.12 * x) + 3 * q) * (pn(N46_7, x, y) + 0.5);
    const int step = ripple > 0.95 ? 1 : (ripple < -1.2 ? -1 : 0);
    return gk_.sa[size_t(std::clamp(base + step, 0, 3))];
}

int Painter::_talusKey(int x, int y, bool foot, double side) {
    if (foot && pn(N92_1_5, x, y) > 0.8) return gk_.sea6;
    const double k1 = _vnoise(x, 1.3 * y, 90, 2.2);
    const double k2 = _vnoise(x + 1, 1.3 * y + 1.3, 90, 2.2);
    // The difference between two neighbouring noise samples acts as relief, and side raises the
    // shade on the west. The foot is darkened.
    double T = (k1 - k2) * 4 + side * 0.4 + 1.7;
    if (foot) T -= 0.9;
    return gk_.st[size_t(std::clamp(ifloor(T + (bayer(x, y) - 0.5) * 0.5), 0, 3))];
}

int Painter::_cliffKey(int x, int y, int r, int L, double side, double cliff, bool rockyWest) {
    const DioramaLayout& lay = *layout;
    const double b = bayer(x, y);
    // The noise is read at y - r, which is constant along a wall run, so a column is either wholly
    // eastern or not at all.
    const bool east = x > lay.cx + 0.92 * lay.rx + (_vnoise(x, y - r, 29, 8.75) - 0.5) * 14 * 1.25;
    // Runs of up to 4 rows are too short for rock detail and become a sandy bank under a grass
    // edge.
    if (L <= 4 && !east && !rockyWest) {
        if (r == 1) return gk_.g[1];
        const double m = pn(N45_1_6, x, y);
        if (m > 0.55) return b >= 0.5 ? gk_.st[3] : gk_.st[2];
        return r == L ? gk_.sa[0] : gk_.sa[1];
    }
    if (r == 1) return east ? gk_.st[2] : gk_.g[1];
    // The depth of overhanging grass depends on the column alone: noise 0.7 gives 4 - 2 = 2, so
    // rows 1 to 3 are grass.
    const int o = east ? 0 : std::max(ifloor(_vnoise(x, 0, 31, 2.2) * 6) - 2, 0);
    if (r <= o + 1) return b < 0.8 ? gk_.g[0] : gk_.g[1];
    const double v = double(r) / L;
    // The lowest 18 percent darkens steadily, reaching -1.4 in the last row.
    const double w = v > 0.82 ? (v - 0.82) * (-1.4) / 0.18 : 0;
    const double B = (_vnoise(x, 0, 72, 5) * 0.9 + 0.1) * L;
    const bool crackLeft = _vnoise(x, 0, 71, 2.2) > 0.78 && r < B;
    // The column just left of a crack is lightened while the crack itself is darkened, so the pair
    // reads as a carved edge.
    const bool crackRight = !crackLeft && _vnoise(x + 1, 0, 71, 2.2) > 0.78 && r < B;
    double T = side * 0.7 + 2 +
               ((_vnoise(x - 1, 0.45 * y, 91, 3.2) + 0.6 * _vnoise(x - 1, 0.8 * y, 93, 7)) -
                (_vnoise(x + 1, 0.45 * y, 91, 3.2) + 0.6 * _vnoise(x + 1, 0.8 * y, 93, 7))) * 2.2 +
               w + (pn(N21_2, x, y) - 0.5) * 0.8;
    // Grass rows have already returned, so this darkens only the single row beneath the overhang.
    if (r <= o + 2) T -= 1.2;
    if (crackLeft) T -= 1.3;
    if (crackRight) T += 0.9;
    // A ledge sits 35 to 75 percent of the way down: with L = 20 and noise 0.5 it is row 11, lit,
    // with row 12 in its shadow.
    const int p = iround(L * (_vnoise(x, 0, 64, 14) * 0.4 + 0.35));
    const bool ledge = _vnoise(x, 0, 65, 6) > 0.55 && L > 7;
    if (ledge) {
        if (r == p) T += 1.2;
        if (r == p + 1) T -= 1;
    }
    // Earth lies above stone, with a ragged border. With neutral noise, cliff = 1 and L = 20,
    // stone starts at row 7, where v = 0.35 passes 0.32. The eastern side is all stone.
    const bool stone = east || v > (_vnoise(x, 0, 52, 9) - 0.5) * 0.36 + 0.32 - (1 - cliff) * 0.15 + (pn(N63_3, x, y) - 0.5) * 0.25;
    // Stone has four shades and earth five, so the clamp depends on the material.
    const int level = std::clamp(ifloor(T + (b - 0.5) * 0.6), 0, stone ? 3 : 4);
    if (ledge && r == p && v <= 0.82 && pn(N67_2, x, y) > 0.45) return b >= 0.5 ? gk_.g[0] : gk_.g[1];
    if (stone && pn(N66_3_5, x, y) > 0.78 && v < 0.8) return gk_.e[size_t(std::min(level + 1, 3))];
    return stone ? gk_.st[size_t(level)] : gk_.e[size_t(level)];
}

int Painter::_ground(int x, int y) {
    const DioramaLayout& lay = *layout;
    const size_t p = size_t(cell(x, y));
    // Callers must pass land pixels only, because a cell of -1 would index outside the grids. The
    // cases below are tried in order and the first match decides the colour.
    const int c = _cell[p];
    const size_t ci = size_t(c);
    const double b = bayer(x, y);
    const double E = double(_pe[p]) + 25;
    const bool out = _gout[ci] == 1;
    const double cliff = _gcliff[ci];
    // The ground's own row, not the picture row: high ground is drawn well above where it stands,
    // and the cape test needs its real position.
    const int gy = c / _gw + _gy0;
    const double shade = _gshadow[ci] ? -1.3 : 0;
    const auto [b0, b1] = lay.beachSpan();
    const bool wall = _wall[p] == 1;
    bool lowered = out || _gdrop[ci] > 0.6;
    if (!lowered && wall) {
        // A wall pixel belongs to the cell at the top of the drop, which may still be plateau, so
        // the cell one row nearer the viewer is checked too.
        const size_t front = ci + size_t(_gw);
        if (front < _gdrop.size() && (_gdrop[front] > 0.6 || _gout[front])) lowered = true;
    }
    const bool cape = lay.onCape(x, gy);
    // Beach and shore colours only ever apply to lowered ground (every step that reads the values
    // below asks for it), so the plateau's pixels skip their noises.
    double bw = 0, bf = 0, side = 0, westEdge = 0;
    bool rockyWest = false;
    if (lowered) {
        bw = clampD(_gbeach[ci] + (pn(N140_8_75, x, y) - 0.5) * 0.4, 0, 1);
        bf = clampD((bw - 0.1) / 0.6, 0, 1);
        // Runs from 1 at the west end through 0 at the centre to -1 in the east, so faces towards
        // the light gain shade steps.
        side = clampD(double(lay.cx - x) / lay.rx, -1, 1);
        westEdge = b0 - ((pn(N141_11_25, x, y) - 0.5) * 12 + 8) * 1.25;
        rockyWest = x < westEdge && (cliff > 0.2 || x < lay.cx - 0.8 * lay.rx);
    }

    // 1. Lowered wall pixels: scree, cliff or a sandy step.
    if (wall && lowered) {
        const int r = _wallRow[p], L = _wallLen[p];
        if (out) return _talusKey(x, y, r == L, side);
        const bool lowStep = L <= 3 && y > lay.cy && x > westEdge && x < b1 + 162.5;
        // Both the beach value and the low step lead past this to sand; all other lowered walls
        // are cliffs.
        if (_gbeach[ci] <= 0.55 && !lowStep) return _cliffKey(x, y, r, L, side, cliff, rockyWest);
        const double m = pn(N44_3_125, x, y);
        if (r == 1 && m > 0.7) return gk_.g[1];
        return m + (b - 0.5) * 0.4 > 0.5 ? gk_.sa[2] : gk_.sa[1];
    }
    // 2. Beyond the coast line under a cliff: wet sand near the beach, else scree.
    if (out && cliff > 0.5) {
        // Measures how far the wet sand reaches past the beach. On the left it climbs from 0 at b0
        // - 37.5 to full at b0; on the right it stays full until b1 + 50 and ends at b1 + 162.5.
        const double H = x >= (b0 + b1) / 2.0 ? b1 + 162.5 - x : (x - (b0 - 37.5)) * 90 / 30;
        if (y > lay.cy && H > 0) {
            const double limit = (clampD(H / 112.5, 0, 1) * 5.5 + (_vnoise(x, 0, 132, 13.75) - 0.5) * 2.2) * 1.25;
            if (E < limit && pn(N133_5_625, x, y) <= 0.74) return _sandKey(x, y, true, E, 6.0);
        }
        return _talusKey(x, y, E < 1.2, side);
    }
    const double hx = -double(_pdex[p]) / 0.87, ly = double(_pslope[p]) / 2 / 0.87;
    // Light on the surface normal, minus the value for flat ground, so level land gets 0. Ground
    // rising to the right at 0.87 per column faces the light and gets about 1.8 extra shades.
    const double lit = ((-0.62 * hx + 0.25 * ly + 0.74) / std::sqrt(hx * hx + ly * ly + 1) - 0.74) * 8;
    // 3. Cape rock.
    if (cape && (x - lay.cx) / double(lay.rx) + (pn(N29_15, x, y) - 0.5) * 0.18 + (b - 0.5) * 0.05 > 0.97 && E > 3.75) {
        return gk_.st[size_t(std::clamp(ifloor(lit * 0.6 + 2.2 + shade * 0.6 + (pn(N19_6_25, x, y) - 0.5) * 1.8), 1, 3))];
    }
    if (lowered) {
        // 4. Beaches below the sand line.
        const double S = ((pn(N125_11_25, x, y) * 3.5 + 7 + (pn(N129_3_25, x, y) - 0.5) * 1.6) * bf +
                          (pn(N120_13_75, x, y) * 2.4 + 1.6) * (1 - bf)) * 1.25;
        // The sand line lies higher on full beach: with neutral noise about 10.9, against 3.5
        // where bf is 0. Below it the ground is wet sand, dry sand or rock, in that order of
        // preference.
        if (E < S) {
            if (bw > 0.4) return _sandKey(x, y, true, E, S);
            if (!cape && !rockyWest && pn(N121_20, x, y) <= 0.64) return _sandKey(x, y, false, E, S);
            if (E < 0.8) return b >= 0.5 ? gk_.st[0] : gk_.st[1];
            const double k1 = _vnoise(x, 1.3 * y, 122, 3), k2 = _vnoise(x + 1, 1.3 * y + 1.3, 122, 3);
            return gk_.st[size_t(std::clamp(ifloor((k1 - k2) * 4 + 2 + lit * 0.5 + (b - 0.5) * 0.5), 1, 3))];
        }
        // 5. Dunes, then grass.
        const double band = (bf * 3.3 + 1.2) * 1.25;
        // The dune band is 1.5 to 5.625 high. Pixels with t of 0.62 or more fall through to the
        // ordinary grass below.
        if (E < S + band && !rockyWest) {
            const double t = (E - S) / band + (pn(N126_3_25, x, y) - 0.5) * 0.7 + (b - 0.5) * 0.25;
            if (t < 0.45) return pn(N127_1_7, x, y) > 0.7 ? gk_.sa[3] : gk_.sa[2];
            if (t < 0.62) return gk_.g[4];
        }
    }
    bool lip = false;
    if (y + 1 < height) {
        const size_t below = p + size_t(width);
        const int bc = _cell[below];
        // Ground directly above a lowered wall is brightened by 1.2 shades, which marks the edge
        // of the plateau.
        lip = _wall[below] == 1 && bc >= 0 && !_gout[size_t(bc)] && _gdrop[size_t(bc)] > 0.6;
    }
    // Level, lit grass with neutral noise sits at 2.45, so g2; a cast shadow takes it to 1.15, so
    // g1.
    double G = (pn(N1_22_5, x, y) * 0.6 + pn(N2_8_75, x, y) * 0.4 - 0.5) * 1.4 + 2.45 + lit + shade;
    if (lip) G += 1.2;
    return gk_.g[size_t(std::clamp(ifloor(G + (b - 0.5) * 0.5), 0, 5))];
}

void Painter::_terrain() {
    // Must come first: the tufts recognise grass by the indices painted here and by the key table
    // filled here.
    _groundColours();
    _grassTufts();
}

void Painter::_groundColours() {
    const DioramaLayout& L = *layout;
    // These key tables have to be filled before the first _ground call, which returns entries
    // straight from them.
    for (int i = 0; i < 6; ++i) gk_.g[size_t(i)] = k(QStringLiteral("g%1").arg(i));
    for (int i = 0; i < 4; ++i) gk_.sa[size_t(i)] = k(QStringLiteral("sa%1").arg(i));
    for (int i = 0; i < 4; ++i) gk_.st[size_t(i)] = k(QStringLiteral("st%1").arg(i));
    for (int i = 0; i < 5; ++i) gk_.e[size_t(i)] = k(QStringLiteral("e%1").arg(i));
    gk_.fw = k(QStringLiteral("fw"));
    gk_.sea6 = k(QStringLiteral("sea6"));
    // 1. Every land pixel's ground colour.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (land[size_t(cell(x, y))]) put(x, y, _ground(x, y));
        }
    }
    // 2. The beach's foam line: the lowest ground row of each beach column.
    const auto [b0, b1] = L.beachSpan();
    for (int x = std::max(b0, 0); x <= std::min(width - 1, b1); ++x) {
        for (int y = height - 1; y >= 1; --y) {
            const int c = _cell[size_t(cell(x, y))];
            // Scanning from the bottom, the first land pixel ends the search whether or not it is
            // beach, so each column adds at most one point.
            if (c < 0) continue;
            if (_gbeach[size_t(c)] > 0.4) art.beach.emplace_back(x, y);
            break;
        }
    }
}

void Painter::_grassTufts() {
    const DioramaLayout& L = *layout;
    // The painting's first draws from its generator: x and y per try, a real only on suitable grass.
    const int tries = (L.rx * L.ry) / 9;
    for (int i = 0; i < tries; ++i) {
        const int x = random.nextInt(width);
        const int y = random.nextInt(height);
        // Requiring top ground three rows lower keeps tufts back from the plateau's front edge;
        // the bounds test must precede that lookup.
        if (!top[size_t(cell(x, y))] || y + 3 >= height || !top[size_t(cell(x, y + 3))]) continue;
        const int index = art.indices[size_t(cell(x, y))];
        int j = -1;
        for (int g = 1; g <= 3; ++g) {
            if (index == gk_.g[size_t(g)]) j = g;
        }
        // Only g1 to g3 qualify, which excludes sand, rock and the extreme grass shades and leaves
        // room for one step either way.
        if (j < 0) continue;
        const double u = random.nextDouble();
        // About two thirds of the tufts are one shade up, the rest one down: on g2 they become g3
        // or g1. Painted tufts count as ground for later tries.
        const int tuft = u < 0.65 ? gk_.g[size_t(std::min(j + 1, 5))] : gk_.g[size_t(std::max(j - 1, 0))];
        put(x - 1, y, tuft);
        put(x + 1, y, tuft);
        put(x, y + 1, tuft);
    }
}

}  // namespace verdanel::island
