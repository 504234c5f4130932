#pragma once

// The records the store's read queries return, and the two small results only they make.

#include "records/account.h"
#include "records/activity.h"
#include "records/garden_records.h"
#include "records/habit.h"
#include "records/saved_filter.h"
#include "records/task.h"
#include "records/task_list.h"
#include "records/view_ref.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <optional>

namespace verdanel {

class FilterContext;  // core/task_filter.h

// A reminder to schedule with the task it belongs to (see LocalStore::upcomingReminders).
struct UpcomingReminder {
    Reminder reminder;
    Task task;
};

// Which tasks LocalStore::gardenTasks reads: those of `userId` that the garden's bottles and
// tidy week can count at the bounds given (see GardenTaskBounds in the garden model).
struct GardenTaskScope {
    QString userId;
    QStringList plainListIds;   // the user's lists of kind "list": the only ones bottles come from
    QDateTime createdBefore;    // an open task created at this instant or earlier
    QDate dueBefore;            // an open task due before this day
    QDateTime completedSince;   // a task completed at this instant or later
};

// A view's open tasks in full and its completed ones only counted (LocalStore::openTasksFor).
struct OpenTasks {
    QList<Task> open;              // as tasksFor gives them, completed ones left out
    int doneCount = 0;             // the completed tasks left out
    QStringList doneListIds;       // the lists they belong to, each once
    bool doneAssigned = false;     // one of them has an assignee
};

// When a top-level task was completed (LocalStore::completionTimes).
struct TaskCompletion {
    QString id;
    QDateTime at;  // UTC
};

// The completed occurrences of a repeating series.
struct SeriesStats {
    int done = 0;
    std::optional<QDateTime> last;  // latest completion; absent when none
};

}  // namespace verdanel
