#pragma once

// The records the store's read queries return, and the two small results only they make.

#include "data/records/account.h"
#include "data/records/activity.h"
#include "data/records/garden_records.h"
#include "data/records/habit.h"
#include "data/records/saved_filter.h"
#include "data/records/task.h"
#include "data/records/task_list.h"
#include "data/records/view_ref.h"

#include <QDateTime>
#include <QMap>
#include <optional>

namespace verdanel {

class FilterContext;  // core/task_filter.h

// A reminder to schedule with the task it belongs to (see LocalStore::upcomingReminders).
struct UpcomingReminder {
    Reminder reminder;
    Task task;
};

// The completed occurrences of a repeating series.
struct SeriesStats {
    int done = 0;
    std::optional<QDateTime> last;  // latest completion; absent when none
};

}  // namespace verdanel
