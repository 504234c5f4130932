#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace verdanel {

// Separates a leading emoji (with its joiners, variation selectors, skin tones, tags or flag pair)
// from a list or habit name: "🌱 Huerto" gives ("🌱", "Huerto"). A name without a leading emoji, or
// that is only an emoji, gives (nullopt, the name trimmed).
std::pair<std::optional<QString>, QString> splitLeadingEmoji(const QString& name);

}  // namespace verdanel
