#pragma once

// A saved filter's conditions as one SQL expression, so that the filter views and the badges can
// choose their tasks in the statement that reads them instead of building every task first.
//
// filterMatches stays the one definition of what a filter means. The expression decides a task
// only where SQL reads its values exactly as the task reader does (plain text ids, dates through
// day_number, instants through instant_ms, labels in compact JSON, ...) and leaves it undecided
// (NULL) anywhere else: for the title and notes text, for a repeat rule to parse, for a stored
// value of an unusual type or form. Undecided tasks are read whole and given to filterMatches.

#include "core/task_filter.h"
#include "records/task_list.h"

#include <QJsonValue>
#include <QList>
#include <QString>

namespace verdanel {

struct FilterSql {
    // Over `tasks t` (no other table needed): 1 where filterMatches holds, 0 where it does not,
    // NULL where the task must be read to know. Its parameters are numbered from the first
    // number given to filterSql, in the order of `args`.
    QString decision;
    QList<QJsonValue> args;
    // Whether `decision` can be NULL for some task (false: SQL alone decides every task).
    bool mayBeUndecided = false;
    // Whether `decision` reads no column of the task but its list id.
    bool listOnly = true;
};

// Whether filterMatches looks at a task's list for `def` (lists, areas, kind, project stage,
// progress, target date): without such a condition the context needs no lists at all.
bool asksAboutList(const FilterDef& def);
// Whether it reads a list's task counts (a project's progress): only then do the lists need them.
bool readsListCounts(const FilterDef& def);

// The expression for `def` evaluated with `ctx`, whose lists are `lists` (the ones the context
// was made from); `day` is the day the My Day flag is read for. Parameters from ?firstParam on.
FilterSql filterSql(const FilterDef& def, const FilterContext& ctx, const QList<TaskList>& lists,
                    const QString& day, int firstParam);

}  // namespace verdanel
