#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace verdanel::fuzz {

// The fuzzer's bytes as text: UTF-8 when the first byte is even, else raw UTF-16 (which reaches
// lone surrogates that UTF-8 decoding would replace).
inline QString text(const uint8_t* data, size_t size) {
    if (size == 0)
        return {};
    if (data[0] % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString s;
    for (size_t i = 1; i + 1 < size; i += 2)
        s.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    return s;
}

// A broken invariant is a crash the fuzzer reports with its input.
inline void check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace verdanel::fuzz
