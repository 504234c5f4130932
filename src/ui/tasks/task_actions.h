#pragma once

#include "records/task.h"

class QWidget;

namespace verdanel {

// Actions of one row that carry an undo snackbar. Each takes the widget it is called from (for
// the controller of its scope and the snackbar host of its window).

// Completes or reopens the task. Completing a task without a repeat rule shows
// "Hecha: <title>" with "Deshacer", which reopens the task as it then is, if it is still done.
void completeTaskWithUndo(QWidget* context, const Task& task, bool completed);

// Hides the task at once and deletes it when its undo snackbar closes for any reason other than
// its "Deshacer" (which brings it back). Only for tasks of lists the user may edit.
void deleteTaskWithUndo(QWidget* context, const Task& task);

}  // namespace verdanel
