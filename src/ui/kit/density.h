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

}  // namespace verdanel
