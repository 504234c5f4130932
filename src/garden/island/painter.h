#pragma once

#include "garden/island/conventions.h"
#include "garden/island/diorama_art.h"
#include "garden/island/island_random.h"
#include "garden/island/modeller.h"
#include "garden/island/noise.h"
#include "garden/island/palette.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace verdanel {
struct GardenPlant;
}

namespace verdanel::island {

struct DioramaWorld;
class DioramaLayout;
struct PaintScratch;

// A stamp legend: character to colour key, in the order the keys enter the palette.
using Legend = std::vector<std::pair<QChar, QString>>;

// The rectangle around a tree's crown and the copies of it taken before and after the tree drew.
struct Crown {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int cut = 0;
    double phase = 0;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;

    // The rectangle's rows out of a raster of the given width.
    std::vector<uint8_t> grab(const std::vector<uint8_t>& indices, int width) const;
};

// The seeds of the painters' generators, one per kind of painting.
inline constexpr uint64_t kIslandSeed = 7;
inline constexpr uint64_t kTreePortraitSeed = 3;
inline constexpr uint64_t kObraPortraitSeed = 5;

// The state of one painting: canvas, palette, generator, masks, shade table, depth queue and the
// raster primitives every painter writes through. Lives only while the painting runs; its art is
// what survives.
class Painter {
public:
    using Action = std::function<void()>;
    struct QueueEntry {
        int depth = 0;
        Action action;
    };
    // Box [left, top, right, bottom) of the pixels a work key owns; empty as [width, height, -1, -1].
    using Box = std::array<int, 4>;

    // A canvas of the given size with the season's palette and a generator of the given seed;
    // `clear` for portraits (index 0 transparent).
    Painter(int width, int height, Season season, uint64_t seed, bool clear);
    // The island painter of a world: the layout's canvas, the season's palette, seed 7.
    explicit Painter(const DioramaWorld& world);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    const DioramaWorld* world = nullptr;    // absent for portraits
    const DioramaLayout* layout = nullptr;  // absent for portraits
    int width = 0;
    int height = 0;
    IslandRandom random;
    DioramaArt art;
    std::vector<uint8_t> top;
    std::vector<uint8_t> land;
    std::array<int, 256> darker{};
    std::vector<QueueEntry> queue;
    double scale = 1.25;
    int spriteDepth = -32768;
    int spriteId = 0;
    int spriteCount = 0;
    // Open only while a tracked work draws: each touched cell's index before its first write.
    std::optional<OrderedMap<int, uint8_t>> capture;
    OrderedMap<QString, Box> boxes;

    Palette& palette() { return art.palette; }
    const Palette& palette() const { return art.palette; }

    // A length in design units as pixels: L x 1.25, rounded half away from zero.
    int scaled(double length) const { return iround(length * scale); }

    // The palette index of a key: its base colour, or magenta for a key without one.
    int k(const QString& key);

    void _shadowStep();
    static double _bayer(int x, int y);

    // Raster primitives (every write goes through `_write`).
    void put(int x, int y, int index);
    void stamp(int x, int y, const QStringList& rows, const Legend& legend);
    void _write(int cell, int index);
    void shade(int x, int y);
    void groundShadow(int x, int y, int r);

    // The queue: `sprite` wraps a draw step so its pixels take part in depth ordering; `enqueue`
    // appends it at its depth; `drainQueue` sorts by depth alone (ties keep their order) and runs
    // every entry once.
    Action sprite(int depth, Action draw);
    void enqueue(int depth, Action draw);
    void drainQueue();

    // Ownership of the pixels a tree changed inside its crown box.
    void _claim(const QString& owner, const Crown& crown, const std::vector<uint8_t>& before,
                const std::vector<uint8_t>& after);
    // The crown box's rows of indices.
    std::vector<uint8_t> grab(const Crown& crown) const;
    // The hit mask of a key inside columns x0..x1-1 and rows y0..y1-1: the pixels it owns that
    // still show what it left there; none when nothing shows.
    std::optional<Silhouette> _silhouette(const QString& key, int x0, int y0, int x1, int y1) const;
    // The cells of a crown's swaying rows as they look leaned one pixel left and right; none when
    // nothing would move.
    std::optional<SwayPatch> _swayPatch(const Crown& crown) const;
    // Where each of the world's animals lives (ducks circle the pond, the rest pace on clear ground).
    void _placeAnimals(const DioramaLayout& layout, const DioramaWorld& world);
    // A message bottle floating at (x, y).
    Action _bottle(int x, int y);

    // Trees (trees.cpp, tree_crowns.cpp). The pass's placed trees with their crown boxes, in the
    // layout's order.
    struct PlacedTree {
        Crown crown;
        QString id;
        bool sways = false;
    };
    std::vector<PlacedTree> trees;
    // Queues every placed plant's tree, each wrapped to claim what it changed in its crown box.
    void _trees();
    // The crown box of a tree standing at (x, y), clipped to the canvas.
    Crown _crownOf(int x, int y, double growth, const QString& id) const;
    // Queues one plant's tree at depth y; draws nothing yet.
    void _tree(int x, int y, const GardenPlant& plant, double growth, bool dimmed = false);
    // The crown painters: each draws a grown tree at once and returns its pixels.
    void _trunk(Obj& obj, double height, double radius, const Ramp& ramp = {}, int sides = 6);
    PixelMap _round(int x, int y, const Ramp& ramp, double g, bool blossom = false);
    PixelMap _columnar(int x, int y, const Ramp& ramp, double g);
    PixelMap _birch(int x, int y, const Ramp& ramp, double g);
    PixelMap _weeping(int x, int y, const Ramp& ramp, double g);
    PixelMap _palm(int x, int y, const Ramp& ramp, double g);
    PixelMap _conifer(int x, int y, const Ramp& ramp, double g);
    // Snow on the upper edges of what a model drew.
    void _snowCap(const PixelMap& pixels);

    // The works (works.cpp, house.cpp, boats.cpp, small_works.cpp). Every painter queues its work
    // as entries of the depth queue; none draws at once.
    // Queues the house, the pier with its rowboat, every built work and every scaffold, each tracked
    // under "obra:<kind>".
    void _obras();
    // Runs `registerEntries` now and makes every queue entry it appended record which pixels it
    // finally owns under `key`, widening the key's box in `boxes`.
    void _track(const QString& key, const std::function<void()>& registerEntries);
    // The frame of a work being built, at one of its four phases (0 queues nothing).
    void _scaffold(const DioramaLayout& layout, int x, int y, const QString& kind, int level, int phase);
    void _house(int x, int y, int level, bool christmas);
    // The pier's length in model units for a level: 40, 46 from level 2, 52 from level 3.
    static double _pierLength(int level);
    void _pier(int x, int y, int level, double yaw);
    void _sailboat(int x, int y);
    void _rowboat(int x, int y, QPoint tie, double yaw);
    // A sagging rope from `from` (unrounded) to the tie point.
    void _rope(QPointF from, QPoint tie);
    void _terrace(int x, int y);
    void _lanterns(const DioramaLayout& layout);
    void _lantern(int x, int y);
    void _lighthouse(int x, int y);
    void _mill(int x, int y);
    void _hives(int x, int y);
    void _veggies(int x, int y);
    // A portrait's group of `count` animals of a kind (at most 8) on their patch, drawn at once.
    // The season's decorations: up to eight of the list, on the beach or around the coast.
    void _adornos(const DioramaLayout& layout, const QStringList& adornos);
    // Queues one decoration standing on (x, y); a name without a drawing queues nothing.
    void _adorno(const QString& name, int x, int y);
    void _animalGroup(int x, int y, const QString& kind, int count);
    // Whether a painted island is in winter; portraits never are.
    bool winter() const;
    // The palette indices of keys, in the given order: a ramp from dark to light.
    Ramp keys(std::initializer_list<const char*> names);

    // Side buffers, made on first use.
    std::vector<int32_t>& zid();
    bool hasZid() const { return !zid_.empty(); }
    // The owner key of a pixel, or an empty string.
    QString ownerAt(int cell) const;
    uint8_t ownerKeyAt(int cell) const { return ownerKey_.empty() ? 0 : ownerKey_[static_cast<size_t>(cell)]; }
    bool hasOwners() const { return !owner_.empty(); }

    // The island paint pass (the steps built so far); returns the art.
    DioramaArt paint();
    // The island's masks and terrain buffers, the sea and the ground colours (background drawing).
    void _island();
    void _sea();
    void _terrain();  // = _groundColours() then _grassTufts()
    void _groundColours();
    void _grassTufts();
    // The palette index of a land pixel's ground colour.
    int _ground(int x, int y);
    int _sandKey(int x, int y, bool wet, double E, double S);
    int _cliffKey(int x, int y, int r, int L, double side, double cliff, bool rockyWest);
    int _talusKey(int x, int y, bool foot, double side);
    // The stepping-stone path and the pond (background drawing, after the terrain).
    void _pathAndPond();
    // Queues the ground's bushes, rocks, mushrooms, logs, flower patches and shore rocks.
    void _scatter();
    void _bush(int x, int y);
    void _rock(int x, int y, bool large, bool sea);
    void _log(int x, int y, double yaw);
    void _mushrooms(int x, int y);
    // A patch of n flowers in the season's colours, drawing from the scatter's generator.
    void _flowers(int x, int y, int n, const QStringList& colours, IslandRandom& random);

    // Terrain window and per-cell grids (cell (gx, gy) at gx + gy * _gw).
    int _gx0 = 0, _gy0 = 0, _gw = 0, _gh = 0;
    std::vector<float> _ge, _gbeach, _gcliff, _gdrop;
    std::vector<uint8_t> _gout, _gshadow;
    // Per-pixel terrain buffers.
    std::vector<int32_t> _cell;
    std::vector<float> _pe, _pslope, _pdex;
    std::vector<uint8_t> _wall;
    std::vector<int16_t> _wallRow, _wallLen;
    // Four-neighbour steps to the nearest land pixel (0 on land).
    std::vector<int32_t> _dist;

    int cell(int x, int y) const { return y * width + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

private:
    Painter(int width, int height, Season season, uint64_t seed, bool clear, const DioramaWorld* world);
    // An island painting's working buffers come from the previous one and go back for the next:
    // a fresh set would fault in several megabytes of new pages on every painting.
    void swapScratch(PaintScratch& spare);

    // A shade that respects the sprite's depth (shared by `shade` and `groundShadow`).
    void darken(int x, int y);
    int ownerSlot(const QString& owner);
    // Hands the pixels a tracked drawing changed to their new owner (see `_track`).
    void ownCaptured(const QString& key, const OrderedMap<int, uint8_t>& log);

    std::vector<int32_t> zid_;
    std::vector<int32_t> owner_;  // index into ownerNames_, -1 for none
    std::vector<uint8_t> ownerKey_;
    QStringList ownerNames_;
    QHash<QString, int> ownerSlots_;
    bool draining_ = false;
    // Palette indices of the ground families, resolved once per painting.
    struct GroundKeys {
        std::array<int, 6> g{};
        std::array<int, 4> sa{}, st{};
        std::array<int, 5> e{};
        int fw = 0, sea6 = 0;
    };
    GroundKeys gk_;
    // Samplers of the noises the sea and ground read at each pixel (x, y). Each column's split is
    // worked out once per painting and each row's once per row; row scans mostly stay in one cell,
    // so the corner hashes are reused. Same values as `_vnoise`.
    struct PixelNoise {
        CellNoise noise;
        const NoiseAxis* columns = nullptr;  // `width` splits, in pixelColumns_
        int rowY = -(1 << 30);                // the row `row` splits
        NoiseAxis row;
    };
    std::vector<PixelNoise> pixelNoise_;
    std::vector<NoiseAxis> pixelColumns_;
    double pn(int slot, int x, int y) {
        PixelNoise& n = pixelNoise_[size_t(slot)];
        if (y != n.rowY) {
            n.row = n.noise.axis(y);
            n.rowY = y;
        }
        return n.noise.at(x >= 0 && x < width ? n.columns[x] : n.noise.axis(x), n.row);
    }
    // The height of terrain cell (gx, gy), -26 outside the window.
    double ge(int gx, int gy) const {
        if (gx < 0 || gy < 0 || gx >= _gw || gy >= _gh) return -26;
        return _ge[size_t(gx + gy * _gw)];
    }
};

}  // namespace verdanel::island
