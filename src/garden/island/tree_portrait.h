#pragma once

// One project's tree alone on a transparent 80 x 90 canvas, optionally on a small grass mound: the
// picture the garden's lists and tiles show for a project.

#include "core/seasons.h"
#include "garden/island/diorama_art.h"
#include "garden/model/projection.h"

namespace verdanel::island {

class Painter;

// The stage a portrait level shows: below 0 a seed, 0 a sprout, 1..4 seedling to tree, 5 or more
// the complete tree.
PlantStage portraitStage(int level);

// The portrait's mound: marks the top ellipse as top ground and, with `ground`, paints its grass and
// its earthen front. Background drawing on an 80 x 90 portrait painter.
void paintPortraitMound(Painter& painter, bool ground);

// The tree of a species at a level, dormant or not, drawn with the neutral light's palette of the
// season; index 0 is transparent. Every call with the same arguments gives the same picture.
DioramaArt paintTreePortrait(const TreeSpecies& species, int level, bool dormant, bool ground, Season season);

}  // namespace verdanel::island
