/*
 * Produces repeatable random numbers from one 64-bit state. The real, integer and boolean forms
 * are all built on next(), so the number and order of calls decide which values come later.
 */
#include "garden/island/island_random.h"

namespace verdanel::island {

IslandRandom::IslandRandom(uint64_t seed) {
    next();
    state_ += seed;
    next();
}

uint32_t IslandRandom::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kIncrement;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a left shift of 32 into 0 when rot is 0, since shifting by the full width is
    // undefined.
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

double IslandRandom::nextDouble() {
    const uint64_t a = next() >> 5;  // 27 bits
    const uint64_t b = next() >> 6;  // 26 bits
    return static_cast<double>((a << 26) | b) * (1.0 / 9007199254740992.0);
}

int IslandRandom::nextInt(int n) {
    if (n <= 0) return 0;
    const auto bound = static_cast<uint32_t>(n);
    // Outputs below 2^32 mod n would make the low values more likely; they are drawn again.
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const uint32_t r = next();
        // With n = 6 the threshold is 4, so 0 to 3 are redrawn.
        if (r >= threshold) return static_cast<int>(r % bound);
    }
}

bool IslandRandom::nextBool() { return (next() >> 31) != 0; }

}  // namespace verdanel::island
