#pragma once

namespace verdanel::test {

// How many times slower than a plain Debug build the code under test runs: the sanitizer build
// (`make sanitize`) takes several times as long, so the time limits a test sets only to bound a
// wait (not the limit under test) and the length of long runs scale by it.
inline constexpr int kSlowdown =
#if defined(__SANITIZE_ADDRESS__)
    4;
#else
    1;
#endif

}  // namespace verdanel::test
