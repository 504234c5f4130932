#pragma once

namespace verdanel {
class ThemeManager;
}

namespace verdanel::test {

// The theme manager the UI tests run under (light, summer), installed again on each call.
ThemeManager& testTheme();

}  // namespace verdanel::test
