#pragma once

namespace verdanel {

struct TaskListSlots;

// Fills the list page's places for acting on many tasks (the selection bar, the bulk menu of a
// right click, the done section's "Limpiar" and its menu entry) where they are still empty.
void fillTaskBulkSlots(TaskListSlots& table);

}  // namespace verdanel
