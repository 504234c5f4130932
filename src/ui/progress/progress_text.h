#pragma once

#include "ui/kit/tolva_type.h"

namespace verdanel {

// Plain text of the progress screens: the text family at `size` and `weight`, one line high.
inline TextStyle progressText(const QColor& color, double size, int weight = 400) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, size, weight);
    s.color = color;
    s.lineHeight = 1.2;
    return s;
}

}  // namespace verdanel
