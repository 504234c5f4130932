#pragma once

#include <QStringList>

namespace verdanel {

// Registers the bundled text and icon fonts with the application's font database (once;
// later calls return the same list). Returns the families that were loaded.
QStringList registerBundledFonts();

// Bundled font files that failed to load (empty when all loaded).
QStringList bundledFontFailures();

}  // namespace verdanel
