#pragma once

#include "garden/island/palette.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace verdanel::island {

// A night light: a lit window, lantern or lamp, in art pixels.
struct Glow {
    int x = 0;
    int y = 0;
    int radius = 0;
    friend bool operator==(const Glow&, const Glow&) = default;
};

// A point of the shore: where it is and its angle around the island's centre.
struct ShorePoint {
    int x = 0;
    int y = 0;
    double angle = 0;
    friend bool operator==(const ShorePoint&, const ShorePoint&) = default;
};

// The hit mask of one tree or work: 1 where it shows in the final picture, inside its box.
struct Silhouette {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::vector<uint8_t> mask;  // w x h, row-major
    friend bool operator==(const Silhouette&, const Silhouette&) = default;
};

// The pixels of a crown that change when it leans one pixel left or right: crown-local cell
// (row * w + column) to palette index, only where the moved crown differs from the picture.
struct SwayPatch {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::vector<std::pair<int, int>> left;   // in cell order
    std::vector<std::pair<int, int>> right;  // in cell order
    double phase = 0;
    friend bool operator==(const SwayPatch&, const SwayPatch&) = default;
};

// Where one animal of the island lives: the middle of its walk, or the centre of its circle.
struct AnimalSpot {
    QString kind;
    int x = 0;
    int y = 0;
    double phase = 0;
    bool orbit = false;
    int radius = 0;
    friend bool operator==(const AnimalSpot&, const AnimalSpot&) = default;
};

// The result of one painting: one palette index per pixel plus what the live scene needs on top.
class DioramaArt {
public:
    DioramaArt(int width, int height, std::vector<uint8_t> indices, Palette palette, bool clear = false);

    bool clear = false;  // index 0 is a transparent pixel instead of the sea colour
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;  // row-major palette indices
    Palette palette;
    std::vector<Glow> glows;
    std::vector<QPoint> groundSpots;
    std::vector<QPoint> deepSpots;
    std::optional<std::vector<uint8_t>> openWater;  // set by the sea painter
    std::vector<ShorePoint> shore;
    std::vector<QPoint> beach;
    std::optional<QPoint> chimney;
    std::optional<QPoint> lamp;
    std::optional<QPoint> hives;
    // Hit masks by plant id or "obra:<kind>", trees first, in the order they were made.
    std::vector<std::pair<QString, Silhouette>> silhouettes;
    std::vector<SwayPatch> sway;
    std::vector<AnimalSpot> animals;

    // The per-pixel depth, made on first use with every value -32768.
    std::vector<int16_t>& depth();
    bool hasDepth() const { return !depth_.empty(); }
    const std::vector<int16_t>& depthValues() const { return depth_; }

    // The key's graded colour (ARGB); a key missing from the palette gives the sea colour.
    uint32_t color(const QString& key, DioramaLight light) const;
    // The graded colour of entry 0 ("sea1").
    uint32_t seaColor(DioramaLight light) const;
    // A fresh row-major ARGB picture for the light, with the night lights glowing in it.
    std::vector<uint32_t> pixels(DioramaLight light) const;

private:
    std::vector<int16_t> depth_;
};

}  // namespace verdanel::island
