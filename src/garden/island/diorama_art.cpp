/*
 * Turns a painting of palette indices into ARGB pixels for one light. Each index is looked up in
 * the table graded for that light, then the night lights brighten the result around them. The
 * indices stay untouched, so the same painting can be shown in another light without repainting.
 */
#include "garden/island/diorama_art.h"

#include "garden/island/conventions.h"
#include "garden/island/dither.h"

namespace verdanel::island {

DioramaArt::DioramaArt(int width, int height, std::vector<uint8_t> indices, Palette palette, bool clear)
    : clear(clear), width(width), height(height), indices(std::move(indices)), palette(std::move(palette)) {}

std::vector<int16_t>& DioramaArt::depth() {
    if (depth_.empty()) depth_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), -32768);
    return depth_;
}

uint32_t DioramaArt::color(const QString& key, DioramaLight light) const {
    return palette.graded(light)[static_cast<size_t>(palette.index(key))];
}

uint32_t DioramaArt::seaColor(DioramaLight light) const { return palette.graded(light)[0]; }

std::vector<uint32_t> DioramaArt::pixels(DioramaLight light) const {
    const auto& table = palette.graded(light);
    const size_t n = indices.size();
    std::vector<uint32_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t v = indices[i];
        out[i] = (clear && v == 0) ? 0u : table[v];
    }
    const double a = glowStrength(light);
    if (a == 0) return out;
    for (const Glow& g : glows) {
        // At strength 1 the radius is unchanged; at 0.5 a radius of 10 becomes iround(8.25) = 8.
        const int R = iround(g.radius * (0.65 + 0.35 * a));
        if (R <= 0) continue;
        const int c0 = std::max(0, g.x - R), c1 = std::min(width - 1, g.x + R);
        const int r0 = std::max(0, g.y - R), r1 = std::min(height - 1, g.y + R);
        for (int row = r0; row <= r1; ++row) {
            const double dy = 1.2 * (row - g.y);
            for (int col = c0; col <= c1; ++col) {
                const double dx = col - g.x;
                const double d = std::sqrt(dx * dx + dy * dy) / R;
                if (d >= 1) continue;
                // Near the centre d is below more thresholds than near the rim, so the light thins
                // out in a dither pattern instead of ending in a hard edge.
                if (!(d < bayer(col, row))) continue;
                uint32_t& p = out[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)];
                const double r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
                // With a = 1 a channel value of 100 becomes 190 in red, 157 in green and 95 in
                // blue. Blue cannot grow, so it needs no upper limit.
                const auto nr = static_cast<uint32_t>(std::min(255.0, roundHalfAway(r * (1 + a / 2) + 40 * a)));
                const auto ng = static_cast<uint32_t>(std::min(255.0, roundHalfAway(gr * (1 + 0.35 * a) + 22 * a)));
                const auto nb = static_cast<uint32_t>(roundHalfAway(b * (1 - 0.05 * a)));
                p = 0xFF000000u | (nr << 16) | (ng << 8) | nb;
            }
        }
    }
    return out;
}

}  // namespace verdanel::island
