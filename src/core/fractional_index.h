#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace verdanel {

// Ordering keys: texts over the 62 digits 0-9A-Za-z that sort by plain string comparison and stand
// for the base-62 fraction 0.d1d2d3... A key is never empty and never ends in "0", so there is
// always room for another key between two different keys. The empty text stored in a position
// column means "no key yet".

// A key strictly between a and b. An absent a is below every key, an absent b above every key.
// Throws std::invalid_argument when both are given and a is not less than b.
QString keyBetween(const std::optional<QString>& a, const std::optional<QString>& b);

// The key chosen between a (the empty text for no lower bound) and b (absent for no upper bound).
// Throws std::invalid_argument "Clave no válida (termina en 0)" when a or b ends in "0".
QString _midpoint(const QString& a, const std::optional<QString>& b);

// True for a non-empty text of digits that does not end in "0".
bool isValidKey(const QString& s);

// n ascending keys (V, l, t, x, z, zV, ...); every group of five adds one character.
QStringList spreadKeys(int n);

}  // namespace verdanel
