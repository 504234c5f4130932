/*
 * Holds one painting's canvas state and the pixel primitives that drawing goes through. Draw steps
 * are queued with a depth, sorted far to near and run as numbered sprites; put and darken then
 * test each pixel against the depth and sprite id already stored there. Shading follows a table
 * that maps a palette index to the next darker one. Painters of a world borrow their working
 * buffers from a shared spare set and hand them back on destruction.
 */
#include "garden/island/painter.h"

#include "garden/island/diorama_world.h"
#include "garden/island/dither.h"

#include <mutex>
#include <stdexcept>

namespace verdanel::island {

// The working buffers of the last island painting, kept for the next one. At most one set is
// kept (about 36 bytes a pixel and 18 a terrain cell: 11 MB for the bare island, 19 MB for the
// largest); a painting that finds none, or runs beside another, allocates its own.
struct PaintScratch {
    std::vector<uint8_t> top, land, gout, gshadow, wall;
    std::vector<float> ge, gbeach, gcliff, gdrop, pe, pslope, pdex;
    std::vector<int32_t> cell, dist, zid, owner;
    std::vector<uint8_t> ownerKey;
    std::vector<int16_t> wallRow, wallLen;
    std::vector<NoiseAxis> noiseColumns;
};

namespace {

// Guards both the spare set and its flag, since paintings may run side by side.
std::mutex spareLock;
PaintScratch spareScratch;
bool spareHeld = false;  // whether spareScratch holds a set

}  // namespace

Painter::Painter(int width, int height, Season season, uint64_t seed, bool clear)
    : Painter(width, height, season, seed, clear, nullptr) {}

Painter::Painter(int width, int height, Season season, uint64_t seed, bool clear, const DioramaWorld* w)
    : world(w),
      layout(w ? &w->layout : nullptr),
      width(width),
      height(height),
      random(seed),
      art(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0),
          Palette(season), clear) {
    // Portraits have no world and neither take nor return the spare set. The lock covers only the
    // swap, so painting itself never waits on another painter.
    if (world) {
        const std::lock_guard<std::mutex> lock(spareLock);
        if (spareHeld) {
            swapScratch(spareScratch);
            spareHeld = false;
        }
    }
    // Only the capacity carries over: every buffer starts empty or zero, as a fresh one would.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    top.assign(n, 0);
    land.assign(n, 0);
    for (auto* v : {&_gout, &_gshadow, &_wall}) v->clear();
    for (auto* v : {&_ge, &_gbeach, &_gcliff, &_gdrop, &_pe, &_pslope, &_pdex}) v->clear();
    // Empty also means "not made yet": zid() and _claim allocate only when they find their buffer
    // empty, so leftovers here would bring back the sprite ids and owners of the previous
    // painting.
    for (auto* v : {&_cell, &_dist, &zid_, &owner_}) v->clear();
    ownerKey_.clear();
    for (auto* v : {&_wallRow, &_wallLen}) v->clear();
    pixelColumns_.clear();
    _shadowStep();
}

// If another painter has already handed a set back, this one's buffers are simply freed with it.
Painter::~Painter() {
    if (!world) return;
    const std::lock_guard<std::mutex> lock(spareLock);
    if (spareHeld) return;
    swapScratch(spareScratch);
    spareHeld = true;
}

// Swapping works in both directions, so the constructor takes a set and the destructor returns it
// through this one function.
void Painter::swapScratch(PaintScratch& spare) {
    top.swap(spare.top);
    land.swap(spare.land);
    _gout.swap(spare.gout);
    _gshadow.swap(spare.gshadow);
    _wall.swap(spare.wall);
    _ge.swap(spare.ge);
    _gbeach.swap(spare.gbeach);
    _gcliff.swap(spare.gcliff);
    _gdrop.swap(spare.gdrop);
    _pe.swap(spare.pe);
    _pslope.swap(spare.pslope);
    _pdex.swap(spare.pdex);
    _cell.swap(spare.cell);
    _dist.swap(spare.dist);
    zid_.swap(spare.zid);
    owner_.swap(spare.owner);
    ownerKey_.swap(spare.ownerKey);
    _wallRow.swap(spare.wallRow);
    _wallLen.swap(spare.wallLen);
    pixelColumns_.swap(spare.noiseColumns);
}

int Painter::k(const QString& key) {
    const int64_t rgb = baseColor(key);
    return palette().add(key, rgb < 0 ? 0xFF00FFu : static_cast<uint32_t>(rgb));
}

// Links each ground colour to its left neighbour in its chain: g3 darkens to g2, while g0, like
// any index outside the chains, keeps -1 and cannot be darkened. The keys enter the palette here,
// so the art must already be constructed.
void Painter::_shadowStep() {
    darker.fill(-1);
    static const std::vector<QStringList> chains = {
        {"g0", "g1", "g2", "g3", "g4", "g5"},
        {"sa0", "sa1", "sa2", "sa3"},
        {"sea0", "sea1", "sea2", "sea3", "sea4", "sea5", "sea6"},
    };
    for (const QStringList& chain : chains) {
        for (int i = 1; i < chain.size(); ++i) darker[static_cast<size_t>(k(chain[i]))] = k(chain[i - 1]);
    }
    // A transparent portrait pixel must never turn into sea.
    if (art.clear) darker[0] = -1;
}

double Painter::_bayer(int x, int y) { return bayer(x, y); }

// Id 0 marks a pixel no sprite has drawn; sprite numbering starts at 1.
std::vector<int32_t>& Painter::zid() {
    if (zid_.empty()) zid_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return zid_;
}

void Painter::_write(int c, int index) {
    auto& px = art.indices[static_cast<size_t>(c)];
    // Must come before the write, because the log needs the old index.
    if (capture) capture->tryInsert(c, px);
    px = static_cast<uint8_t>(index);
}

// Index 0 is skipped, so drawing can never erase a pixel. Outside a sprite the pixel is written
// with no depth test and no depth record.
void Painter::put(int x, int y, int index) {
    if (index == 0 || !inside(x, y)) return;
    const int c = cell(x, y);
    if (spriteId == 0) {
        _write(c, index);
        return;
    }
    auto& z = zid();
    auto& d = art.depth();
    const auto i = static_cast<size_t>(c);
    // A sprite may always overwrite itself, whatever the depth. Against another sprite, equal
    // depth wins: over a pixel stored at 80, a sprite at 78 is rejected and one at 80 replaces it.
    if (z[i] != spriteId && d[i] > spriteDepth) return;
    d[i] = static_cast<int16_t>(std::clamp(spriteDepth, -32767, 32767));
    z[i] = spriteId;
    _write(c, index);
}

// Changes only the colour; depth and sprite id stay with whoever drew the pixel, so a shadow never
// hides later drawing.
void Painter::darken(int x, int y) {
    if (!inside(x, y)) return;
    const int c = cell(x, y);
    const auto i = static_cast<size_t>(c);
    if (spriteId != 0) {
        // Shading another sprite's pixel needs a strictly nearer sprite.
        if (zid()[i] != spriteId && art.depth()[i] >= spriteDepth) return;
    }
    const int to = darker[art.indices[i]];
    if (to != -1) _write(c, to);
}

void Painter::shade(int x, int y) { darken(x, y); }

// Darkens a flat ellipse three rows high with a dithered rim. The limit moves with the matrix
// value m: about 0.88 for m = 0 and 1.12 for m = 15. In the outer rows gy * gy is already 1, so
// only pixels with m of 8 or more can pass, near the middle. With r = 0 the division yields NaN
// and nothing is darkened.
void Painter::groundShadow(int x, int y, int r) {
    for (int row = y - 1; row <= y + 1; ++row) {
        for (int col = x - r; col <= x + r; ++col) {
            const double m = bayerValue(col, row);
            const double gx = static_cast<double>(col - x) / r;
            const double gy = row - y;
            if (gx * gx + gy * gy <= 1 + ((m + 0.5) / 16 - 0.5) * 0.25) darken(col, row);
        }
    }
}

// Legend keys are resolved once, in legend order, even those no row uses, which keeps palette
// order independent of the picture. Characters without a legend entry leave the canvas untouched.
void Painter::stamp(int x, int y, const QStringList& rows, const Legend& legend) {
    std::vector<std::pair<QChar, int>> indices;
    indices.reserve(legend.size());
    for (const auto& [ch, key] : legend) indices.emplace_back(ch, k(key));
    for (int i = 0; i < rows.size(); ++i) {
        const QString& row = rows[i];
        for (int j = 0; j < row.size(); ++j) {
            const QChar ch = row[j];
            for (const auto& [c, index] : indices) {
                if (c == ch) {
                    put(x + j, y + i, index);
                    break;
                }
            }
        }
    }
}

// The id is taken when the action runs, not when it is wrapped, so ids follow drawing order.
// Resetting the id to 0 afterwards returns put to plain, untested writes. The action holds this
// painter's pointer and must not outlive it.
Painter::Action Painter::sprite(int depth, Action draw) {
    return [this, depth, draw = std::move(draw)] {
        spriteCount += 1;
        spriteId = spriteCount;
        spriteDepth = depth;
        draw();
        spriteId = 0;
        spriteDepth = -32768;
    };
}

void Painter::enqueue(int depth, Action draw) {
    // Appending during the drain could reallocate the vector under the running loop.
    if (draining_) throw std::logic_error("the draw queue changed while it ran");
    queue.push_back({depth, sprite(depth, std::move(draw))});
}

// Smaller depths run first. The stable sort matters because put lets the later of two equal depths
// win. Entries stay in the queue afterwards, so a second call would draw them again.
void Painter::drainQueue() {
    stableSort(queue, [](const QueueEntry& a, const QueueEntry& b) { return a.depth < b.depth; });
    draining_ = true;
    for (const QueueEntry& entry : queue) entry.action();
    draining_ = false;
}

// A slot is the owner's position in ownerNames_, which lets the pixel buffer store an int instead
// of a string.
int Painter::ownerSlot(const QString& owner) {
    auto it = ownerSlots_.constFind(owner);
    if (it != ownerSlots_.constEnd()) return *it;
    const int slot = static_cast<int>(ownerNames_.size());
    ownerNames_.append(owner);
    ownerSlots_.insert(owner, slot);
    return slot;
}

QString Painter::ownerAt(int c) const {
    if (owner_.empty()) return {};
    const int slot = owner_[static_cast<size_t>(c)];
    return slot < 0 ? QString() : ownerNames_[slot];
}

// Compares two row-by-row copies of the crown box, each crown.w * crown.h long. The box must lie
// inside the canvas, since the pixel position is not checked.
void Painter::_claim(const QString& owner, const Crown& crown, const std::vector<uint8_t>& before,
                     const std::vector<uint8_t>& after) {
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (owner_.empty()) {
        owner_.assign(n, -1);
        ownerKey_.assign(n, 0);
    }
    const int slot = ownerSlot(owner);
    for (int row = 0; row < crown.h; ++row) {
        for (int col = 0; col < crown.w; ++col) {
            const auto i = static_cast<size_t>(row * crown.w + col);
            const int was = before[i];
            const int now = after[i];
            if (was == now) continue;
            const auto p = static_cast<size_t>((crown.y + row) * width + crown.x + col);
            // A change of exactly one shade step, such as g3 to g2, counts as shadow and leaves
            // the pixel without an owner. An index with no darker shade holds -1 and never
            // matches.
            if (darker[static_cast<size_t>(was)] == now) {
                owner_[p] = -1;  // only fell into a shade
            } else {
                owner_[p] = slot;
                // Keeps the colour left behind, so a later reader can tell whether the owner's
                // pixel still shows.
                ownerKey_[p] = static_cast<uint8_t>(now);
            }
        }
    }
}

std::vector<uint8_t> Painter::grab(const Crown& crown) const { return crown.grab(art.indices, width); }

// Draws nothing until the returned action runs; the position is captured by value. The second
// stamp lies directly below the bottle's four rows, which span y - 2 to y + 1.
Painter::Action Painter::_bottle(int x, int y) {
    return [this, x, y] {
        stamp(x - 4, y - 2, {".....cc", ".#bbbg.", "#bpbbb#", ".#bbb#."},
              {{'#', "bot0"}, {'b', "bot1"}, {'g', "bot2"}, {'p', "h3"}, {'c', "w3"}});
        stamp(x - 5, y + 2, {".#######."}, {{'#', "sea6"}});
    };
}

}  // namespace verdanel::island
