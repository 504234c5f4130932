#pragma once

#include "garden/island/painter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace verdanel::island {

// One animal's bitmap: two frames of equal size (top row first, facing right; frame 0 walking or
// swimming, frame 1 near the turning points) and the characters' colour keys; "." and any
// character without a key are transparent.
struct AnimalSprite {
    QString kind;
    std::array<QStringList, 2> frames;
    Legend legend;
};

// The seven kinds in table order: "gallinas", "gato", "conejos", "patos", "ovejas", "cabras",
// "caballo".
const std::vector<AnimalSprite>& animalSprites();
// The kind's sprite, or null.
const AnimalSprite* animalSprite(const QString& kind);

}  // namespace verdanel::island
