/*
 * Keeps one shared set of menu callbacks, empty until assigned.
 */
#include "ui/tasks/task_hooks.h"

namespace verdanel {

TaskHooks& taskHooks() {
    static TaskHooks hooks;
    return hooks;
}

}  // namespace verdanel
