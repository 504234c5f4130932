#pragma once

#include "core/dates.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace verdanel {

// One headed section of a task page. `label` is empty for the single ungrouped section.
struct TaskGroup {
    QString key;
    QString label;
    QList<Task> tasks;  // in the order they were given
};

// A display name for an id (a list's name, a member's name), supplied by the screen.
using NameOf = std::function<QString(const QString& id)>;

// Splits the tasks of a page into sections by the grouping mode: "none", "due", "important",
// "list", "bucket", "label" or "assignee". An unknown mode, "none" or no tasks give one section
// keyed "all". `columns` are the board columns of the page, `today` decides the "due" sections.
QList<TaskGroup> groupTasks(const QList<Task>& tasks, const QString& mode, const QStringList& columns,
                            const NameOf& listName, const NameOf& memberName, dates::Now now = {});

// A headed group of tasks proposed for today's My Day.
struct MyDaySuggestionGroup {
    QString label;
    QList<Task> tasks;
};

// Open tasks not yet in My Day, unassigned or assigned to the user, in the groups "Vencidas",
// "Para hoy", "Próximos días" (up to three days ahead) and "Importantes"; empty groups left out.
QList<MyDaySuggestionGroup> myDaySuggestions(const QList<Task>& tasks, const QString& userId, dates::Now now = {});

// Whether to suggest switching off shell rewards for an editable plain list that looks like a
// shopping list or is ticked off in bursts. `tasks` are the recently completed tasks (the last
// 60 days); only the list's own top-level tasks count.
bool suggestsNoShells(const TaskList& list, const QList<Task>& tasks, dates::Now now = {});
// Whether a list can be suggested at all (a plain editable list that still earns shells), so a
// caller reads its completions only then.
bool mayChooseNoShells(const TaskList& list);

}  // namespace verdanel
