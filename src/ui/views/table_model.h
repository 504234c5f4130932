#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/dates.h"
#include "core/grouping.h"
#include "records/account.h"
#include "records/task.h"
#include "records/task_list.h"
#include "ui/tasks/task_tile_model.h"

namespace verdanel {

// What the task table shows, computed without widgets: its columns and their widths, the order
// of the rows (column sort, groups, the done section, unfolded subtasks), every row's cells and
// the footer. The table view reads the controller once per refresh into TableInputs and paints
// TableModel; the table's own small state (sort, folds) lives in TableState.

// The columns a table can be sorted by, in this order.
enum class TableSort { manual, title, bucket, startDate, dueDate, important };

// The columns, left to right. `lead` is the header's slot over the rows' inset, caret and check.
enum class TableColumn { lead, task, phase, start, due, importance, assignee, labels, trash };

struct TableColumnSpec {
    TableColumn column;
    QString header;                   // empty for icon headers and the unnamed slots
    QString tooltip;                  // icon headers: what the icon stands for
    bool icon = false;                // the header is an icon
    int width = 0;                    // 0: the task column, which takes the rest
    std::optional<TableSort> sort;    // none: a plain header that does not sort
};

// The table's memory while it is on screen.
struct TableState {
    TableSort sort = TableSort::manual;
    bool ascending = true;
    bool showDone = false;
    QSet<QString> collapsedGroups;
    QSet<QString> expanded;
};

// Groups the open rows (the list page's grouping), or none.
using TableGrouper = std::function<QList<TaskGroup>(const QList<Task>&)>;

// What the view read for one refresh.
struct TableInputs {
    QList<Task> tasks;                 // open and done, in the view's own order
    std::optional<TaskList> list;      // the shown list of a list view
    bool canEdit = true;               // the user may edit `list`
    bool wide = true;
    TableGrouper grouper;
    std::optional<QString> selectedTaskId;
    QString doneTitle = QStringLiteral("Hecho");
    QHash<QString, SharedList> lists;           // each task's own list, once per id (missing: unknown)
    QHash<QString, QList<Task>> subtasks;       // the subtasks of the unfolded tasks
    QHash<QString, Profile> profiles;           // the assignees' profiles, once per id
    QHash<QString, QList<Member>> members;      // the members of each task's list, once per id
    QString userId;                             // the signed-in user
    dates::Now now;
    TableState state;
};

enum class DateHighlight { none, overdue, today };

// One row of the body.
struct TableRow {
    enum class Kind { group, done, task };
    Kind kind = Kind::task;
    // Group and done rows.
    QString groupKey;
    QString title;
    int count = 0;
    bool collapsed = false;
    bool muted = false;
    // Task rows.
    Task task;
    bool isSubtask = false;
    bool canEdit = false;
    bool hasFold = false;       // a top-level task with subtasks: the caret
    bool expanded = false;
    bool selected = false;
    int phaseIndex = 0;         // into the columns; -1 for a completed task ("Hecho")
    QString phaseLabel;
    DateHighlight dueHighlight = DateHighlight::none;
    QString startText, dueText;
    std::optional<Profile> assignee;  // the assignee's profile when it is in the store
    bool canAssign = false;           // an editor of a list with members: the menu
    QStringList shownLabels;          // at most three
    int height = 44;
};

struct TableModel {
    bool wide = true;
    int margin = 24;
    bool showPhase = false;
    bool showAssignee = false;
    QStringList columns;               // the board columns (phases)
    QList<TableColumnSpec> headers;    // the shown columns in order, `lead` first
    int minWidth = 0;
    QList<Task> open, done;            // each sorted
    QList<TableRow> rows;
    QStringList groupKeys;             // the current grouping's groups, for "fold all"
    bool empty = false;                // no open and no done tasks
    bool showFooter = false;
    QString footer;                    // "1 pendiente · 1 vencida · 1 hecha"
    bool showClearSort = false;        // "Quitar el orden por columna"
    TableState state;

    static TableModel compute(const TableInputs& in);

    // The table's width for an available width: that less the margins, but at least `minWidth`.
    int tableWidth(int available) const;
    // Each shown column's left edge and width in a table `width` wide, in `headers` order.
    struct Box {
        TableColumn column;
        int x = 0;
        int width = 0;
    };
    QList<Box> layout(int width) const;
};

// The two orders of the sort: a copy sorted by the state's column (the list itself for manual).
QList<Task> tableSorted(const QList<Task>& tasks, TableSort sort, bool ascending);
// The header click: the same column flips the direction, another one starts ascending.
void tableToggleSort(TableState& state, TableSort column);
// Folds or unfolds a group.
void tableToggleGroup(TableState& state, const QString& key);

// The board column of a task: its index in `columns` (0 for none or an unknown name), and its
// label ("Hecho" for a completed task).
int tablePhaseIndex(const Task& task, const QStringList& columns);
QString tablePhaseLabel(const Task& task, const QStringList& columns);

// Whether the user may edit this row's task: the table's rights when it shows a list, and in
// every case the rights in the task's own list (unknown lists are read-only).
bool tableCanEditTask(const Task& task, const std::optional<TaskList>& list, bool canEdit,
                      const QHash<QString, SharedList>& lists);

// "3 pendientes · 1 vencida · 2 hechas".
QString tableFooterText(int open, int overdue, int done);

// The row heights.
inline constexpr int kTableRowHeight = 44;
inline constexpr int kTableSubtaskHeight = 38;
inline constexpr int kTableGroupHeight = 40;

}  // namespace verdanel
