#pragma once

#include <QStringView>

#include <optional>

namespace verdanel {

// Reads a run of ASCII digits (nothing else: no sign, no blanks, no other scripts' digits).
// nullopt for an empty text, any other character, or a value above `max`; never overflows.
inline std::optional<int> parseDigits(QStringView text, int max = 999'999'999) {
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > max)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace verdanel
