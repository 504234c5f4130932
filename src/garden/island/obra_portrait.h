#pragma once

// One work or one animal purchase alone on a transparent 120 x 100 canvas: the picture the market
// and the reward views show of what a work or an animal looks like at a level.

#include "core/seasons.h"
#include "garden/island/diorama_art.h"

#include <QString>

namespace verdanel::island {

// The portrait's size and the point its stage is centred on.
inline constexpr int kObraPortraitWidth = 120;
inline constexpr int kObraPortraitHeight = 100;

// The work of a kind at a level ("casa", "muelle", ...), or a group of an animal kind (one cat or
// horse, two of any other kind per level), drawn with the season's palette; index 0 is transparent.
// A kind that is neither gives an empty canvas. Every call with the same arguments gives the same
// picture.
DioramaArt paintObraPortrait(const QString& kind, int level, Season season);

}  // namespace verdanel::island
