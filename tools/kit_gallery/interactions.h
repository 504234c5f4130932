#pragma once

#include <QImage>

#include "ui/kit/theme.h"

namespace verdanel::gallery {

// The sheet of the quick-add popover, the emoji dialog, the notes block, the resource icons and
// a drag with its insertion line, in one brightness.
QImage renderInteractions(ThemeManager& tm, Brightness b);

}  // namespace verdanel::gallery
