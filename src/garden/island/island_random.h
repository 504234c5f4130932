#pragma once

#include <cstdint>

namespace verdanel::island {

// The island's own seeded generator: PCG32 (XSH-RR output over a 64-bit LCG, fixed stream).
// Every golden picture depends on its exact sequence, so it is fixed once and never swapped for a
// library generator or a std:: distribution (those differ between standard libraries).
class IslandRandom {
public:
    explicit IslandRandom(uint64_t seed);

    // The next raw 32-bit output.
    uint32_t next();
    // A uniform real in [0, 1) made of 53 random bits (27 from one output, 26 from the next).
    double nextDouble();
    // A uniform integer in [0, n), by rejection so that no value is favoured; 0 when n <= 0.
    int nextInt(int n);
    // A fair boolean: the top bit of one output.
    bool nextBool();

private:
    uint64_t state_ = 0;
    static constexpr uint64_t kIncrement = (54u << 1) | 1u;
};

}  // namespace verdanel::island
