#pragma once

#include "core/imported.h"
#include "records/clock.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace verdanel {

// One task object of the To Do REST interface as an imported task (checklist items become
// subtasks; a reminder counts only when it lies after the clock's now and the task is open).
ImportedTask todoTask(const QJsonObject& task, const Clock& clock = Clock::real());

// The repeat rule text of a task's "recurrence" object: frequency, interval and weekdays only.
std::optional<QString> todoRecurrence(const QJsonValue& recurrence);

// Whether a list object is the account's default list.
bool todoIsDefaultList(const QJsonObject& list);

}  // namespace verdanel
