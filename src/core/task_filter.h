#pragma once

#include "records/clock.h"
#include "records/saved_filter.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace verdanel {

// What a filter is evaluated against: the signed-in user ("me"), today's local date and the
// user's lists. Dates are compared as "YYYY-MM-DD" texts.
class FilterContext {
public:
    // The list of an id, or nullptr for a list the user does not have. The pointer only needs
    // to stay valid for the duration of the call.
    using ListLookup = std::function<const TaskList*(const QString& listId)>;

    FilterContext(QString userId, QString todayIso, ListLookup listById, const Clock& clock = Clock::real());
    // A context that owns a copy of the given lists.
    static FilterContext withLists(QString userId, QString todayIso, const QList<TaskList>& lists,
                                   const Clock& clock = Clock::real());

    QString userId;
    QString todayIso;
    ListLookup listById;

    // todayIso as a date, or the clock's local date when it does not read; computed once.
    QDate today() const;
    // "YYYY-MM-DD" of today() moved by n calendar days (n may be negative).
    QString plusDays(int n) const;

private:
    const Clock* _clock;
    mutable std::optional<QDate> _today;
};

// Whether the task meets every condition of the definition.
bool filterMatches(const FilterDef& def, const Task& task, const FilterContext& ctx);

// Whether a matching task counts in the badge of a smart list with this definition: completed
// tasks for the "done" and "done7" states, open tasks otherwise.
bool countsForBadge(const FilterDef& def, const Task& task);

// Whether a date (or its absence) meets a date word: "overdue", "today" (overdue included),
// "week", "month", "any", "none"; an absent or unknown word always passes.
bool _dateIn(const std::optional<QDate>& date, const std::optional<QString>& word, const FilterContext& ctx);

// Whether a task meets a repeat word: "none", "series", a frequency ("daily", "weekly",
// "monthly", "yearly") or anything else for "has a rule". Rule text that does not parse is no rule.
bool _repeatMatches(const QString& word, const Task& task);

}  // namespace verdanel
