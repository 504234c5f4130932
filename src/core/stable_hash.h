#pragma once

#include <QString>

namespace verdanel {

// 32-bit FNV-1a over the UTF-16 code units of the text with the top bit cleared after every step:
// the same on every run and machine. Below 2^31 for every non-empty text; the empty text gives the
// start value 2166136261.
qint64 stableHash(const QString& text);

}  // namespace verdanel
