#pragma once

#include <QWidget>

namespace verdanel {

// The visual density of the window's controls: compact in a wide window, standard (8 px taller
// controls, easier to hit) in a narrow one. The application window sets it on itself as the
// "densidad" property; a window without it is compact, the kit's own measures.
enum class Density { compact, standard };

inline constexpr const char* kDensityProperty = "densidad";

Density densityOf(const QWidget* widget);
// What a control adds to its compact height at the window's density: 0 or 8.
int densityExtraHeight(const QWidget* widget);
// Sets `window`'s density; when it changes, every control below re-measures itself.
void setWindowDensity(QWidget* window, Density density);
// Makes `window`'s density follow its width: compact from `compactFrom` wide on, standard below.
// A control reads it from the width the window has when it measures itself, so a page built while
// the window hands its new width down to its children (before the window's own resize handler
// runs) is measured at the new density from its first layout; every control below measures itself
// again when the width crosses the line. Called on each change of the window's width.
void followWidthDensity(QWidget* window, int compactFrom);

}  // namespace verdanel
