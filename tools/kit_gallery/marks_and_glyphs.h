#pragma once

#include <QImage>

#include "ui/kit/theme.h"

namespace verdanel::gallery {

// The sheet of marks, pixel art, glyphs, switches, chips and the theme's forms in one brightness.
QImage renderMarksAndGlyphs(ThemeManager& tm, Brightness b);

}  // namespace verdanel::gallery
