/*
 * Draws one plant alone on an 80 x 90 canvas. The level becomes a stage, and the stage alone sets
 * how grown the tree is. The mound is painted straight into the canvas, while the tree is only
 * queued by _tree, so it reaches the art when the queue is drained and lands over the mound.
 */
#include "garden/island/tree_portrait.h"

#include "garden/island/diorama_layout.h"
#include "garden/island/dither.h"
#include "garden/island/noise.h"
#include "garden/island/painter.h"

#include <cmath>

namespace verdanel::island {

PlantStage portraitStage(int level) {
    if (level < 0) return PlantStage::seed;
    if (level >= 5) return PlantStage::complete;
    return PlantStage(static_cast<int>(PlantStage::sprout) + level);
}

void paintPortraitMound(Painter& p, bool ground) {
    const int e1 = p.k(QStringLiteral("e1")), e2 = p.k(QStringLiteral("e2"));
    int grass[5] = {};
    for (int n = 1; n <= 4; ++n) grass[n] = p.k(QStringLiteral("g%1").arg(n));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const double d = ((x - 40) / 35.0) * ((x - 40) / 35.0);
            const double t = d + ((y - 72.5) / 12.5) * ((y - 72.5) / 12.5);
            if (t <= 1) {
                p.top[size_t(p.cell(x, y))] = 1;
                if (!ground) continue;
                const double v = (_vnoise(x, y, 2, 7.5) - 0.5) * 2.4 + 2 + (bayer(x, y) - 0.5) * 0.4;
                // The clamp keeps the index within 1..4, so the unset grass[0] is not read.
                const int n = std::clamp(static_cast<int>(std::floor(v)), 1, 4);
                p.put(x, y, grass[n]);
            } else if (ground && y > 72.5 && d + ((y - 76.25) / 12.5) * ((y - 76.25) / 12.5) <= 1) {
                // The front is the same ellipse 3.75 rows lower: at x = 40 the top ends at row 85
                // and the front fills rows 86 to 88.
                p.put(x, y, y > 82.5 ? e1 : e2);
            }
        }
    }
}

DioramaArt paintTreePortrait(const TreeSpecies& species, int level, bool dormant, bool ground, Season season) {
    Painter p(80, 90, season, kTreePortraitSeed, true);
    paintPortraitMound(p, ground);
    GardenPlant plant;
    plant.id = species.key;
    plant.stage = portraitStage(level);
    plant.species = species;
    plant.dormant = dormant;
    p._tree(40, 75, plant, DioramaLayout::sizeOf(plant.stage));
    p.drainQueue();
    return std::move(p.art);
}

}  // namespace verdanel::island
