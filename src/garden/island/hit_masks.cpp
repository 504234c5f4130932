// What the live scene reads off the finished picture: each tree's and work's hit mask, each grown
// crown's sway patch, and where the animals live.

#include "garden/island/animal_sprites.h"
#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <cmath>
#include <map>

namespace verdanel::island {

namespace {

// Works backwards from the painted picture: it compares stored colour indices with the final ones
// to learn which pixels still belong to an object, and looks at ground colours to find room for
// animals. The silhouette and sway patch code must therefore run once the depth queue is drained,
// because anything painted later would make their answers stale. Crown snapshots and sway patches
// share one row-major cell numbering, so an entry in one addresses the same pixel in the other.
constexpr double kTau = 6.283185307179586;

// Palette key classes for the animals' ground: grass, snow, sand or stone; sand; stone.
enum GroundClass : uint8_t { kGround = 1, kSand = 2, kStone = 4 };

// Returns a bit set, so sand and stone also count as plain ground: "sa2" gives 3, "st0" gives 5,
// "g3" gives 1. The exact length test keeps out longer keys such as "sea1", and it runs before the
// digit is read, which keeps the index in range.
uint8_t groundClass(const QString& key) {
    const auto digitEnd = [&](int n) { return key.size() == n + 1 && key[n].isDigit(); };
    if (key.startsWith(u"sa") && digitEnd(2)) return kGround | kSand;
    if (key.startsWith(u"st") && digitEnd(2)) return kGround | kStone;
    if ((key.startsWith(u'g') || key.startsWith(u's')) && digitEnd(1)) return kGround;
    return 0;
}

}  // namespace

std::vector<uint8_t> Crown::grab(const std::vector<uint8_t>& indices, int width) const {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
        // Nothing is clipped here, so the crown's box must lie wholly inside a picture of this
        // width.
        const auto start = indices.begin() + (y + row) * width + x;
        out.insert(out.end(), start, start + w);
    }
    return out;
}

std::optional<Silhouette> Painter::_silhouette(const QString& key, int x0, int y0, int x1, int y1) const {
    if (owner_.empty()) return std::nullopt;
    const auto it = ownerSlots_.constFind(key);
    if (it == ownerSlots_.constEnd()) return std::nullopt;
    const int slot = *it;
    // Owned and still showing what the owner left there.
    const auto belongs = [&](int x, int y) {
        const auto c = static_cast<size_t>(cell(x, y));
        // Ownership alone is not enough: a pixel repainted in another colour without a change of
        // owner must drop out of the mask.
        return owner_[c] == slot && art.indices[c] == ownerKey_[c];
    };
    // The box is half-open and starts out inverted; right stays at -1 when no pixel matches.
    int left = x1, right = -1, topRow = y1, bottom = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (!belongs(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            topRow = std::min(topRow, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return std::nullopt;
    Silhouette s{left, topRow, right - left + 1, bottom - topRow + 1, {}};
    s.mask.assign(static_cast<size_t>(s.w) * static_cast<size_t>(s.h), 0);
    for (int r = 0; r < s.h; ++r) {
        // The tight box can still enclose foreign pixels, so each one is tested again.
        for (int c = 0; c < s.w; ++c) s.mask[size_t(r * s.w + c)] = belongs(left + c, topRow + r) ? 1 : 0;
    }
    return s;
}

std::optional<SwayPatch> Painter::_swayPatch(const Crown& crown) const {
    if (crown.before.empty() || crown.after.empty()) return std::nullopt;
    const std::vector<uint8_t> now = crown.grab(art.indices, width);
    const std::vector<uint8_t>& before = crown.before;
    const std::vector<uint8_t>& after = crown.after;
    const int w = crown.w;
    // Only rows above the cut sway; the limit to h keeps the indices inside the snapshots.
    const int rows = std::min(crown.cut, crown.h);
    // The tree changed the cell and nothing drawn later changed it again.
    const auto own = [&](size_t n) { return after[n] != before[n] && after[n] == now[n]; };
    const auto moved = [&](int dx) {
        std::map<int, int> cells;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < w; ++c) {
                const int n = r * w + c;
                // First every crown cell falls back to what was behind it, so cells the shift
                // leaves uncovered show the background.
                if (own(size_t(n))) cells[n] = before[size_t(n)];
            }
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < w; ++c) {
                const int n = r * w + c;
                const int to = c + dx;
                if (!own(size_t(n)) || to < 0 || to >= w) continue;
                const int m = r * w + to;
                // Never over what was drawn after the tree.
                if (now[size_t(m)] == after[size_t(m)]) cells[m] = after[size_t(n)];
            }
        }
        std::vector<std::pair<int, int>> out;
        for (const auto& [n, v] : cells) {
            // Only real differences are kept. In a run of one colour shifted by 1, the inner cells
            // cancel out and just the ends remain.
            if (v != now[size_t(n)]) out.emplace_back(n, v);
        }
        return out;
    };
    SwayPatch patch{crown.x, crown.y, crown.w, crown.h, moved(-1), moved(1), crown.phase};
    if (patch.left.empty() && patch.right.empty()) return std::nullopt;
    return patch;
}

void Painter::_placeAnimals(const DioramaLayout& layout, const DioramaWorld& world) {
    // A generator of its own with a fixed seed keeps these draws apart from the painter's
    // sequence.
    IslandRandom random(23);
    std::vector<QPoint> taken;
    std::vector<uint8_t> classes(size_t(palette().size()), 0);
    for (int i = 0; i < palette().size(); ++i) classes[size_t(i)] = groundClass(palette().keys()[i]);
    const auto clear = [&](int x, int y, uint8_t pattern) {
        for (const QPoint& t : taken) {
            if (std::abs(t.x() - x) < 16 && std::abs(t.y() - y) <= 10) return false;
        }
        // Checking two opposite corners covers the whole 29 by 12 box, and must come before cell()
        // is used on it.
        if (!inside(x - 14, y - 10) || !inside(x + 14, y + 1)) return false;
        for (int row = y - 10; row <= y + 1; ++row) {
            for (int col = x - 14; col <= x + 14; ++col) {
                const uint8_t index = art.indices[size_t(cell(col, row))];
                if (index >= classes.size() || !(classes[index] & pattern)) return false;
            }
        }
        return true;
    };
    for (const auto& [kind, wanted] : world.animals) {
        if (wanted <= 0 || !animalSprite(kind)) continue;
        // A corrupt count must not turn one painting into endless placement attempts.
        const int count = std::min(wanted, 8);
        if (kind == u"patos") {
            for (int i = 0; i < count; ++i) {
                // Pond animals are spread evenly by phase, with the last value alternating between
                // 15 and 21. They use no random draws and reserve no ground.
                art.animals.push_back({kind, layout.pond.x(), layout.pond.y(), i * kTau / count, true,
                                       iround((i % 2 == 1 ? 17 : 12) * 1.25)});
            }
            continue;
        }
        const uint8_t preferred = kind == u"caballo" ? kSand : (kind == u"cabras" ? kStone : 0);
        std::optional<QPoint> first;
        for (int a = 0; a < count; ++a) {
            for (int j = 0; j < 900; ++j) {
                // Later animals of a kind try 500 times near the first, then anywhere. The
                // preferred ground is demanded for 600 tries, so tries 500 to 599 search the whole
                // island for it and the last 300 accept any ground. An animal that finds no place
                // is left out.
                const bool near = first && j < 500;
                const int x = near ? first->x() - 25 + random.nextInt(51) : layout.cx - layout.rx + random.nextInt(2 * layout.rx);
                const int y = near ? first->y() - 15 + random.nextInt(31) : layout.cy - layout.ry + random.nextInt(2 * layout.ry + 38);
                const uint8_t pattern = preferred && j < 600 ? preferred : kGround;
                if (!clear(x, y, pattern)) continue;
                taken.emplace_back(x, y);
                const double phase = random.nextDouble() * kTau;
                art.animals.push_back({kind, x, y, phase, false, kind == u"gato" ? 4 : 9});
                if (!first) first = QPoint(x, y);
                break;
            }
        }
    }
}

}  // namespace verdanel::island
