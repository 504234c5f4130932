#pragma once

namespace verdanel {

// Fills the task list page's places with the quick-add composer (card and first row), the display
// bar and menu, the project banner, the no-shells hint and the My Day suggestions button. Places
// already filled (by tests) are left as they are.
void fillTaskListParts();

}  // namespace verdanel
