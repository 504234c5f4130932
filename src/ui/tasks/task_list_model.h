#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/grouping.h"
#include "records/account.h"
#include "records/saved_filter.h"
#include "records/task.h"
#include "records/task_list.h"
#include "records/view_ref.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_icons.h"
#include "ui/tasks/task_tile_model.h"

namespace verdanel {

// What the task list page shows, computed without widgets from what the page read of the
// controller once per refresh and the page's own small state (folded groups, done section,
// selection, search text). Every rule of which tasks show, in which order and with which
// controls is here; the page only lays it out.

// One offered view mode, grouping or sort order.
struct ViewModeChoice {
    QString key;  // "list", "table", "board", "gantt", "calendar"
    IconGlyph icon;
    QString label;
    bool operator==(const ViewModeChoice&) const = default;
};
struct GroupChoice {
    QString key;  // "none", "due", "important", "list", "bucket", "label", "assignee"
    QString label;
    IconGlyph icon;
    bool operator==(const GroupChoice&) const = default;
};
struct SortChoice {
    QString key;  // "manual", "due", "important", "title", "created"
    QString label;
    bool operator==(const SortChoice&) const = default;
};

// The view modes a view offers, in their order (`list`: the list of a list reference, none when
// it is missing or the view is not a list).
QStringList viewModesFor(const ViewRef& ref, const std::optional<TaskList>& list);
ViewModeChoice viewModeChoice(const QString& key);
// The icon of a grouping key; the plain rows icon for anything unknown.
IconGlyph groupIcon(const QString& mode);
// The grouping used when none is stored: by list for "Todas", none elsewhere.
QString defaultGroupMode(const ViewRef& ref);
// The sort orders, "manual" named for a single list or for any other view.
QList<SortChoice> sortChoices(bool singleList);

// The empty state of a list-mode view without tasks to show: the first matching row decides.
struct TaskListEmpty {
    enum class Kind { filtered, blankSearch, search, savedFilter, myDay, important, planned, assigned, all, list, inbox };
    Kind kind = Kind::list;
    QString emoji;
    QString title;
    QString message;
    IconGlyph icon;
    ColorRole color = &TolvaTokens::accent;
    bool clearFilterAction = false;  // "Quitar filtros"
    bool labelShortcuts = false;     // the labels in use, as pills
};
TaskListEmpty emptyStateFor(const ViewRef& ref, const std::optional<TaskList>& list, bool viewFilterEmpty,
                            const QString& search);
// At most this many label shortcuts in the blank search.
inline constexpr int kMaxLabelShortcuts = 12;

// "Martes, 3 de marzo": today's long date with its first letter in upper case.
QString myDaySubtitle(const QDate& today);

// The height of a narrow app bar part whose base is `base`, grown so that the title (and the
// subtitle) stay readable when the text is scaled up by `textScale`; `base` itself at scale 1.
double fitAppBarHeight(double base, double textScale, bool subtitle);

// What the page read for one refresh.
struct TaskListInputs {
    ViewRef ref;
    bool wide = true;
    QString userId;                      // the signed-in user
    std::optional<TaskList> list;        // a list reference's list, when it exists
    std::optional<SavedFilter> filter;   // a filter reference's filter, when it exists
    FilterDef viewFilter;
    QString search;                      // the search field's text
    QList<Task> viewTasks;               // the view's tasks after the view filter, in the controller's order
    // When the page does not show the completed tasks it may read only the open ones: then
    // `viewTasks` holds those, and this what the completed ones add up to.
    struct DoneUnread {
        int count = 0;
        QStringList listIds;   // their lists, each once
        bool assigned = false; // one of them has an assignee
    };
    std::optional<DoneUnread> doneUnread;
    QString storedSortMode = QStringLiteral("manual");
    QString storedGroupMode;             // empty: the view's default
    QString storedViewMode = QStringLiteral("list");
    // The lists of the shown tasks and the profiles of their assignees, read once per refresh.
    QHash<QString, SharedList> lists;
    QHash<QString, Profile> profiles;
    QList<Member> members;               // read only when the list has at least 2 members
    QSet<QString> builtModes = {QStringLiteral("list")};  // modes whose body exists
    bool hasMyDayHabits = false;         // today has habits (the "Tareas" header)
    std::optional<QString> filterDescription;  // the saved filter described, when a describer exists
    QDate today;
    // The page's own state.
    QSet<QString> collapsed;
    bool showDone = false;
    bool selectionEmpty = true;
};

// The view mode the page shows: the stored one when the view offers it and its body exists,
// else "list".
QString viewModeInForce(const TaskListInputs& in);

struct TaskListGroup {
    TaskGroup group;
    bool collapsed = false;
};

struct TaskListPageModel {
    ViewRef ref;
    bool wide = true;
    bool isSearch = false;
    bool isList = false;        // a list reference (existing or not)
    bool isArea = false;
    bool isInbox = false;
    std::optional<TaskList> list;
    std::optional<SavedFilter> filter;
    QStringList hiddenFilterKeys;

    QList<Task> viewTasks;
    QList<Task> openTasks;
    QList<Task> doneTasks;       // empty when they were not read (see doneRead)
    bool doneRead = true;        // doneTasks holds every completed task of the view
    int doneCount = 0;           // the view's completed tasks, read or not
    int viewCount = 0;           // the view's tasks, open and completed
    bool canEdit = true;
    bool canClearDone = false;
    bool showList = false;
    QList<Member> members;       // other members than the signed-in user, in the members' order
    bool manual = false;

    QList<GroupChoice> groupChoices;  // offered
    QString groupMode;                // in force
    QList<TaskListGroup> groups;      // empty when ungrouped
    QStringList visibleOrder;

    QList<ViewModeChoice> viewModes;  // offered
    QString viewMode;                 // in force
    QList<SortChoice> sortOptions;
    QString sortMode;
    bool showSort = false;
    QList<GroupChoice> groupControl;  // what the display controls offer; empty hides the control

    bool composerAllowed = false;
    bool showFab = false;
    int pad = 24;
    bool composerInList = false;
    bool composerFirstRow = false;
    bool dragList = false;
    int bottomSpace = 32;
    int maxContentWidth = 0;          // 0: the full width

    bool showTareasHeader = false;    // "Tareas" above the tasks of "Mi día"
    bool habitsAboveEmpty = false;    // "Mi día" without tasks: today's habits over the empty state

    // Header.
    QString title;
    std::optional<QString> subtitle;
    bool subtitleMuted = false;       // inkMuted for "Mi día", inkFaint otherwise
    bool titleEditable = false;
    enum class Glyph { none, list, filter };
    Glyph glyph = Glyph::none;
    bool glyphPicksEmoji = false;     // "Cambiar emoji"
    bool showListSettings = false;    // "list-settings"
    bool showFilterOptions = false;   // "lista-inteligente-opciones"
    bool titleMenu = false;           // right click on the title block
    std::optional<TaskListEmpty> empty;  // list mode without tasks

    // The row flags of one task.
    bool rowCanEdit(const Task& task, const QHash<QString, SharedList>& lists) const;

    static TaskListPageModel compute(const TaskListInputs& in);
};

}  // namespace verdanel
