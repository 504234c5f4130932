#include "core/imported.h"
#include "core/leading_emoji.h"
#include "fuzz_input.h"

using namespace verdanel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = fuzz::text(data, size);
    const auto [emoji, rest] = splitLeadingEmoji(name);
    if (emoji) {
        // The emoji and the rest are the name's own text, in order.
        fuzz::check(!emoji->isEmpty() && !rest.isEmpty());
        const QString trimmed = name.trimmed();
        fuzz::check(trimmed.startsWith(*emoji) && trimmed.endsWith(rest));
        fuzz::check(trimmed.size() >= emoji->size() + rest.size());
    } else {
        fuzz::check(rest == name.trimmed());
    }
    const QString cut = cutUtf16(name, 7);
    fuzz::check(cut.size() <= 7 && name.startsWith(cut));
    // The cut never ends between the two halves of a pair.
    if (cut.size() < name.size() && !cut.isEmpty())
        fuzz::check(!(cut.back().isHighSurrogate() && name.at(cut.size()).isLowSurrogate()));
    return 0;
}
