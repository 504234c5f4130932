#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace verdanel {

// Every refresh of a view reads its tasks into fresh lists of a few megabytes and drops them a
// moment later. With the C library's defaults those blocks come from new mappings, or the top of
// the heap is handed back to the system, so each refresh pays a page fault for every page it
// touches again (a third of a refresh at 10k tasks). Blocks up to 32 MB therefore stay in the
// heap and up to 64 MB of free heap is kept for the next refresh. Called first in `main`.
inline void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace verdanel
