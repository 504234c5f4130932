#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace verdanel::focus_walk {

// What the keyboard walk found over the screens it was given.
struct FocusTally {
    int screens = 0;
    int stops = 0;
    int faults = 0;
};

// Walks the open screen of `window` by keyboard alone, as a person does: from its first stop,
// Tab until the focus comes round to it, then Shift+Tab back the same way. Each stop must be a
// shown widget whose picture with the focus differs from its picture without it; in each pane,
// the stops follow reading order; every shown widget with a key that answers a click must be a
// stop (bar the few named in focus_check.cpp, with why); and Enter on a few buttons acts as a
// click does. Returns the faults, one line each, naming the widget.
QStringList checkFocus(QWidget* window, FocusTally& tally);

}  // namespace verdanel::focus_walk
