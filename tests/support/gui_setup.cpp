/*
 * Builds the shared hook list on first use, whichever hook registers first.
 */
#include "support/gui_setup.h"

namespace verdanel::test {

std::vector<std::function<void()>>& guiSetupHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

}  // namespace verdanel::test
