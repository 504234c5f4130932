// The next occurrence of a completed repeating task.
#include "data/local_store.h"

namespace verdanel {

// Called by the task handler after a completion that took the rule off the task (the stored row
// already has completed_at, recurrence NULL and series_id). Creating the occurrence under
// `nextId`, with copies of the subtasks and of the future reminders, is not built yet: until
// then the completion stays written and no occurrence appears.
void LocalStore::_spawnNext(const QString& taskId, const QString& rule, const QString& nextId,
                            const QString& userId) {
    Q_UNUSED(taskId);
    Q_UNUSED(rule);
    Q_UNUSED(nextId);
    Q_UNUSED(userId);
}

}  // namespace verdanel
