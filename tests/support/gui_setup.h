#pragma once

#include <functional>
#include <vector>

namespace verdanel::test {

// Set-up steps run once by the UI test main after the QApplication exists.
std::vector<std::function<void()>>& guiSetupHooks();

struct GuiSetupHook {
    explicit GuiSetupHook(std::function<void()> f) { guiSetupHooks().push_back(std::move(f)); }
};

}  // namespace verdanel::test
