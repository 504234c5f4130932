#pragma once

#include <QPoint>

namespace verdanel {
class ThemeManager;
}

namespace verdanel::test {

// The theme manager the UI tests run under (light, summer), installed again on each call.
ThemeManager& testTheme();

// Where the pointer waits when each test starts: off every window.
QPoint parkedPointer();

}  // namespace verdanel::test
