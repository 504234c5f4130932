#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

#include "records/saved_filter.h"
#include "records/task.h"

class QWidget;

namespace verdanel {

class AppController;
class TaskListPage;

// The places of the task list page that other parts of the application fill: the quick-add
// composer and the display controls, the active-filter chips, the selection bar and the bulk
// actions, the habits of My Day and the bodies of the other view modes. An empty slot leaves
// its place empty (and a mode without a body is not offered), so the page runs whole while its
// parts arrive one by one. Tests fill slots with fakes and reset the table afterwards.
//
// A widget made by a slot is made once per page and lives as long as its place shows; it reads
// what it needs from the page (`TaskListPage::model()`, `selection()`, `pickedTasks()`, ...) and
// follows `TaskListPage::refreshed`, which the page emits after each of its refreshes.
struct TaskListSlots {
    // ---- quick add and display controls
    // The composer card: above the rows (grouped, or without open tasks) and above the empty state.
    std::function<QWidget*(TaskListPage* page)> composerCard;
    // The composer as the first row of the card of ungrouped open tasks.
    std::function<QWidget*(TaskListPage* page)> composerRow;
    // The display bar of the wide header and the display menu of the narrow app bar.
    std::function<QWidget*(TaskListPage* page)> displayBar;
    std::function<QWidget*(TaskListPage* page)> displayMenu;
    // Above the body: the project and vision banner, and the no-shells hint.
    std::function<QWidget*(TaskListPage* page)> projectBanner;
    std::function<QWidget*(TaskListPage* page)> noShellsHint;
    // The narrow window's floating add button, placed by the page at its bottom right.
    std::function<QWidget*(TaskListPage* page)> addButton;
    // The My Day suggestions button among the header actions.
    std::function<QWidget*(TaskListPage* page)> myDaySuggestionsButton;

    // ---- view filter
    // The active-filter chips under the header, inset by the model's `pad` left and right, 0 (wide)
    // or 4 (narrow) above and 12 below, hiding the conditions of `model().hiddenFilterKeys`.
    std::function<QWidget*(TaskListPage* page)> activeFilterBar;
    // A saved filter's conditions in words, for the header's subtitle.
    std::function<QString(const FilterDef& definition)> describeFilter;

    // ---- selection and bulk actions
    // The selection bar over the task list while something is selected (`stacked` on narrow windows).
    std::function<QWidget*(TaskListPage* page, bool stacked)> selectionBar;
    // The bulk-action menu at a global point, for a right click on a selected row while several
    // rows are selected; `onClear` clears the selection.
    std::function<void(QWidget* context, const QList<Task>& tasks, std::function<void()> onClear, QPoint at)>
        showBulkActions;
    // The trailing control of the done section's header ("Limpiar"), shown while done tasks of
    // editable lists exist, and the confirmed clearing of the header's menu.
    std::function<QWidget*(TaskListPage* page)> clearDoneButton;
    std::function<void(QWidget* context, const QList<Task>& doneTasks)> clearDoneConfirmed;

    // ---- My Day habits
    std::function<bool(AppController* controller)> hasMyDayHabits;
    std::function<QWidget*(TaskListPage* page)> myDayHabitsCard;
    // The "Tareas" header above the tasks of My Day beside today's habits.
    std::function<QWidget*(TaskListPage* page)> myDaySectionHeader;

    // ---- the bodies of the other view modes, by key ("table", "board", "calendar", "gantt")
    QHash<QString, std::function<QWidget*(TaskListPage* page)>> modeBodies;
};

// The application's one table.
TaskListSlots& taskListSlots();

}  // namespace verdanel
