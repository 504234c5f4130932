// The project trees: one queued sprite per plant that draws its stage picture or its crown and then
// the marks of its state (dry leaves, fruit, petals, basket, Christmas lights, snow).

#include "core/stable_hash.h"
#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"
#include "garden/model/projection.h"

#include <cmath>

namespace verdanel::island {

namespace {

const QStringList kMound = {".####.", "######"};

// Shuffles in place with the tree's generator: for n from the count down to 2, swap item n - 1
// with a uniform pick below n.
void shuffle(std::vector<int>& items, IslandRandom& random) {
    // Stops at 2 because a lone item could only swap with itself, so a list of 5 takes four draws
    // and an empty list none.
    for (int n = static_cast<int>(items.size()); n >= 2; --n) {
        const int j = random.nextInt(n);
        std::swap(items[size_t(n - 1)], items[size_t(j)]);
    }
}

}  // namespace

// Gives the box that _trees grabs around a tree, clipped to the canvas. With growth 1 at (100,
// 100) on a large enough canvas, d is 50 and g is 65, so the box spans x 72 to 128 and y 32 to
// 107, the right and bottom ends being exclusive. The cut is a row counted from the box's top,
// here 3 + 29.4, rounded to 32.
Crown Painter::_crownOf(int x, int y, double growth, const QString& id) const {
    const double d = (growth * 30 + 10) * 1.25;
    const double g = (growth * 44 + 8) * 1.25;
    const int left = std::max(static_cast<int>(std::floor(x - d / 2)) - 3, 0);
    const int topRow = std::max(static_cast<int>(std::floor(y - g)) - 3, 0);
    const int right = std::min(width, static_cast<int>(std::ceil(x - d / 2 + d)) + 3);
    const int bottom = std::min(height, static_cast<int>(std::ceil((y - g) + (g + 5))) + 2);
    Crown crown;
    crown.x = left;
    crown.y = topRow;
    crown.w = right - left;
    crown.h = bottom - topRow;
    crown.cut = iround((y - g) - topRow + (g + 5) * 0.42);
    // Depends on the id alone, so a tree keeps its phase between paintings; the value stays just
    // under one full turn in radians.
    crown.phase = static_cast<double>(stableHash(id) % 628) / 100.0;
    return crown;
}

void Painter::_trees() {
    for (const DioramaPlant& placed : layout->plants) {
        const QString& id = placed.plant.id;
        // Whatever _tree appends from here on belongs to this plant, so the loop below need not
        // know how many entries that is.
        const size_t first = queue.size();
        _tree(placed.x, placed.y, placed.plant, placed.growth, world->hidden.contains(id));
        const size_t slot = trees.size();
        trees.push_back({_crownOf(placed.x, placed.y, placed.growth, id), id,
                         placed.growth >= 0.45 && placed.plant.stage != PlantStage::seed});
        // Each entry the tree queued records the crown box around its drawing and claims what changed.
        for (size_t i = first; i < queue.size(); ++i) {
            // Wraps the entry in place, leaving its depth in the queue alone. It holds the slot
            // number and not a reference, because trees still grows while later plants are added.
            queue[i].action = [this, slot, entry = std::move(queue[i].action)] {
                Crown& crown = trees[slot].crown;
                // Taken when the entry runs, not when it is queued, so it holds everything drawn
                // behind the tree by then. Further entries of the same tree keep this first
                // picture and only renew the one after.
                if (crown.before.empty()) crown.before = grab(crown);
                entry();
                crown.after = grab(crown);
                _claim(trees[slot].id, crown, crown.before, crown.after);
            };
        }
    }
}

// Draws nothing itself: it settles colours and flags now and queues one entry at depth y. The
// entry captures plant and species by value, so it does not need the caller's objects to live on.
void Painter::_tree(int x, int y, const GardenPlant& plant, double growth, bool dimmed) {
    const TreeSpecies& species = plant.species;
    // The species' seven entries enter the palette whatever ramp the tree ends up with.
    const std::array<int, 6> own = palette().speciesRamp(species);
    Ramp ramp(own.begin(), own.end());
    const auto baseRamp = [this](QChar family) {
        Ramp r;
        for (int i = 0; i < 6; ++i) r.push_back(k(family + QString::number(i)));
        return r;
    };
    if (plant.dormant) ramp = baseRamp(u'z');
    // Comes after the dormant test so that a plant both dormant and dimmed ends with the dimmed
    // ramp.
    if (dimmed) ramp = baseRamp(u'q');
    const int accentIndex = palette().accent(species);
    const bool fruitful = (plant.stage == PlantStage::complete || plant.stage == PlantStage::harvested) &&
                          !plant.dormant && !dimmed;
    const auto seed = static_cast<uint64_t>(stableHash(plant.id));

    enqueue(y, [=, this] {
        // Seeds and sprouts are fixed pictures that ignore growth, and they return before the
        // crown and all the state marks, snow included.
        if (plant.stage == PlantStage::seed) {
            stamp(x - 3, y - 2, kMound, {{'#', QStringLiteral("e2")}});
            put(x - 1, y - 2, k(QStringLiteral("e3")));
            put(x, y - 3, k(QStringLiteral("g4")));
            return;
        }
        if (plant.stage == PlantStage::sprout) {
            stamp(x - 3, y - 1, kMound, {{'#', QStringLiteral("e2")}});
            stamp(x - 4, y - 9, {".....kk.", ".ll.kkkk", "llll.kk.", ".llle...", "....e...", "....e...", "....e..."},
                  {{'l', QStringLiteral("g4")}, {'k', QStringLiteral("g2")}, {'e', QStringLiteral("g1")}});
            return;
        }
        const double g = growth;
        PixelMap pixels;
        switch (species.shape) {
        case TreeShape::conifer: pixels = _conifer(x, y, ramp, g); break;
        case TreeShape::round: pixels = _round(x, y, ramp, g); break;
        // A blossom tree is the round crown at 92 % of the growth; the marks below still count
        // with the full g.
        case TreeShape::blossom: pixels = _round(x, y, ramp, 0.92 * g, true); break;
        case TreeShape::columnar: pixels = _columnar(x, y, ramp, g); break;
        case TreeShape::birch: pixels = _birch(x, y, ramp, g); break;
        case TreeShape::weeping: pixels = _weeping(x, y, ramp, g); break;
        case TreeShape::palm: pixels = _palm(x, y, ramp, g); break;
        }
        // A pixel is foliage when its colour is in the ramp; its tone is the first place it occurs.
        std::array<int8_t, 256> tone;
        tone.fill(-1);
        // Counting down lets the lowest index write last: if ramp[2] and ramp[4] share a colour,
        // its tone is 2. Colours outside the ramp, such as a trunk's, keep -1.
        for (int i = 5; i >= 0; --i) tone[size_t(ramp[size_t(i)])] = static_cast<int8_t>(i);
        const auto foliage = [&](int minTone) {
            std::vector<int> keys;
            for (const PixelMap::Entry& e : pixels) {
                if (tone[e.colour] >= minTone) keys.push_back(e.key);
            }
            return keys;
        };
        // One generator feeds the dry leaves, fruit, petals and lights in that order, so adding,
        // dropping or moving a draw changes every mark after it for the same plant.
        IslandRandom random(seed);

        if (plant.thirsty && !plant.dormant && !dimmed) {
            for (const PixelMap::Entry& e : pixels) {
                const int t = tone[e.colour];
                if (t < 0) continue;
                // Each foliage pixel uses up one draw whether or not it dries. A dried one takes
                // the same tone of the dry family, so the crown's shading survives.
                if (random.nextDouble() < 0.35) put(_px(e.key), _py(e.key), k(u'y' + QString::number(t)));
            }
        }
        if (fruitful) {
            std::vector<int> fruit = foliage(2);
            // Runs for Christmas species too, although they hang no fruit; its draws therefore
            // shift the lights chosen further down.
            shuffle(fruit, random);
            if (!species.christmasOnly) {
                // Growth 0.5 gives 8 fruits and growth 1 gives 16, or fewer when the crown has
                // fewer pixels of tone 2 or higher.
                const size_t kept = std::min(fruit.size(), static_cast<size_t>(std::max(0, iround(g * 16))));
                for (size_t i = 0; i < kept; ++i) {
                    const int fx = _px(fruit[i]), fy = _py(fruit[i]);
                    put(fx, fy, accentIndex);
                    if (species.shape != TreeShape::conifer) put(fx + 1, fy, accentIndex);
                }
            }
            if (species.shape == TreeShape::blossom) {
                for (int i = 0; i < 18; ++i) {
                    const int a = random.nextInt(30);
                    const int b = random.nextInt(10);
                    // Petals fall from 15 left to 21 right of the foot and from 5 above to 6 below
                    // it.
                    const int px = x + iround((a - 12) * 1.25), py = y + iround((b - 4) * 1.25);
                    if (!inside(px, py)) continue;
                    // In a world petals may lie only on top ground; without one, anywhere on the
                    // canvas will do. A petal skipped here or above has used two draws instead of
                    // three.
                    if (world && !top[size_t(cell(px, py))]) continue;
                    const int c = random.nextInt(2);
                    put(px, py, c == 1 ? ramp[5] : ramp[4]);
                }
            }
            if (plant.stage == PlantStage::harvested) {
                stamp(x + 6, y - 3, {".aaa.", "#####", ".###."},
                      {{'#', QStringLiteral("w2")}, {'a', species.key + u'a'}});
            }
        }
        if (species.christmasOnly && !dimmed) {
            std::vector<int> lights = foliage(1);
            shuffle(lights, random);
            static const char* const bulbs[4] = {"glow1", "fr", "fb", "fy"};
            const size_t kept = std::min(lights.size(), static_cast<size_t>(std::max(0, iround(g * 18))));
            // The bulbs cycle through the four colours, so 9 lights at growth 0.5 come out as 3,
            // 2, 2 and 2.
            for (size_t i = 0; i < kept; ++i) put(_px(lights[i]), _py(lights[i]), k(QLatin1String(bulbs[i % 4])));
            // The star needs a topmost pixel, and front() must not be called on an empty map. The
            // strict comparison keeps the first pixel found when several share the top row.
            if (!pixels.isEmpty()) {
                int topKey = pixels.entries().front().key;
                for (const PixelMap::Entry& e : pixels) {
                    if (_py(e.key) < _py(topKey)) topKey = e.key;
                }
                const int tx = _px(topKey), ty = _py(topKey);
                stamp(tx - 1, ty - 2, {".#.", "###", ".#."}, {{'#', QStringLiteral("fy")}});
                art.glows.push_back({tx, ty, 10});
            }
        }
        // Drawn last so that snow covers fruit and lights. Without a world there is no snow,
        // whatever season the palette uses.
        if (world && world->season == Season::winter && !plant.dormant) _snowCap(pixels);
    });
}

}  // namespace verdanel::island
