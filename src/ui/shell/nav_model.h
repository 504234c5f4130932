#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "records/habit.h"
#include "records/saved_filter.h"
#include "records/task.h"
#include "records/task_list.h"
#include "records/view_ref.h"

namespace verdanel {

// The navigation panel's view-model: every rule of what the sidebar shows (sections per group
// mode, top items with labels and counts, list rows, the order of rows for Shift ranges), the
// multi-selection of list rows and what each drop target takes. Pure: no widgets, no store.

// What one build of the panel reads.
struct NavInputs {
    QList<TaskList> lists;         // the store's order: inbox first, then by the user's position
    QList<SavedFilter> filters;    // the store's filter order
    QString groupMode;             // as stored ("type", "area", "alpha" or anything else)
    QStringList topOrder;          // already merged with the default order
    QStringList typeOrder;         // "projects" and "lists"
    QSet<QString> collapsed;       // section keys
    QSet<QString> hiddenViews;     // smart view keys
    QMap<SmartView, int> smartCounts;
    QMap<QString, int> filterCounts;  // by filter id
    int habitsDue = 0;
    ViewRef current = SmartViewRef{SmartView::myDay};
    QStringList picked;
    bool draggingList = false;
};

enum class NavRowKind { top, list };

struct NavRow {
    NavRowKind kind = NavRowKind::list;
    QString topKey;                   // top items: "myDay", "habits", "inbox", "f:<id>"...
    std::optional<TaskList> list;     // list rows and inbox rows
    std::optional<SavedFilter> filter;  // saved filter rows
    QString label;
    int count = 0;                    // 0 shows nothing
    QString badge;                    // the effective area's name, when shown
    bool selected = false;
    bool picked = false;

    bool isSmart() const { return kind == NavRowKind::top && smartViewFromName(topKey).has_value(); }
    // The key of the row's element ("lista-<id>", "menu-habitos", ...): stable across builds.
    QString rowKey() const;
    bool operator==(const NavRow&) const = default;
};

enum class NavSectionKind { smart, projects, lists, noArea, area, alpha };

struct NavSection {
    NavSectionKind kind = NavSectionKind::smart;
    QString key;           // the collapse key: "smart", "projects", "lists", "noarea", "alpha" or the area's id
    QString title;         // as stored (the header upper-cases it)
    QString emoji;         // areas
    bool collapsed = false;
    bool groupControls = false;  // the first section carries the group menu and the create button
    std::optional<TaskList> area;
    QList<NavRow> rows;    // empty while collapsed

    // "seccion-<key>", except for the two type sections, which carry none.
    QString objectKey() const;
    bool operator==(const NavSection&) const = default;
};

struct NavModel {
    QString mode;                        // "type", "area" or "alpha"
    std::optional<QString> checkedMode;  // the group menu's check (none for an unknown stored mode)
    QList<NavSection> sections;
    QStringList rowOrder;                // every list and project row, collapsed ones included
    bool shared = false;
    QList<TaskList> areas;
    QList<TaskList> inboxes;
    QStringList topOrder;
};

// A list's effective area: its group id when that is one of `areas`.
std::optional<QString> effectiveArea(const TaskList& list, const QList<TaskList>& areas);

// The label of a top key: "Mi día"...; the first inbox's name or "Bandeja"; a filter's name or the key.
QString topLabel(const QString& key, const QList<TaskList>& inboxes, const QList<SavedFilter>& filters);

// Alphabetical order of labels: lower-cased, compared code unit by code unit (no folding).
bool alphaLess(const QString& a, const QString& b);

NavModel buildNavModel(const NavInputs& in);

// The habits count: non-archived habits, not of kind "negative", due on the game day `day`
// whose log for that day's period is neither done nor skipped.
int habitsDueOn(const QList<Habit>& habits, const QDate& day,
                const std::function<std::optional<HabitLog>(const QString& habitId, const QString& periodKey)>& logFor);

// ---- multi-selection ------------------------------------------------------------------------

struct NavPick {
    QStringList picked;  // insertion order, no repeats
    std::optional<QString> anchor;

    bool isPicked(const QString& id) const { return picked.contains(id); }
    // Drops ids that are no longer rows.
    void keepOnly(const QStringList& rowOrder);
    void clear() {
        picked.clear();
        anchor.reset();
    }
};

// A click on the list row `id` with the modifiers; returns the view to open, if any.
std::optional<ViewRef> tapSpace(NavPick& pick, const QString& id, bool toggle, bool shift,
                                const QStringList& rowOrder, const ViewRef& current);

// The lists a menu or a drop of the row `id` acts on: the picked ids in row order when `id` is
// picked and two or more are, looked up with `lookup` (missing ones skipped); else the list alone.
QList<TaskList> targetsFor(const TaskList& list, const NavPick& pick, const QStringList& rowOrder,
                           const std::function<std::optional<TaskList>(const QString&)>& lookup);

// ---- drop rules ------------------------------------------------------------------------------

enum class NavSide { before, after };

// The key a top item dropped beside `own` lands before: `own` for before; for after, the key that
// follows `own` in `order` with `dragged` left out, or the empty key when `own` is last.
QString reorderTopBefore(const QStringList& order, const QString& dragged, const QString& own, NavSide side);

// Whether the smart item `key` takes `task` (today and the user decide My Day and assignment).
bool smartTakesTask(const QString& key, const Task& task, const QString& userId);
// The notice after a task dropped on a smart item.
QString smartDropNotice(const QString& key);
// Whether a list or inbox row takes `task`.
bool listTakesTask(const TaskList& row, const Task& task);
// Whether the list row `row` takes the dragged list.
bool rowTakesList(const TaskList& row, bool rowPicked, const TaskList& dragged, bool draggedPicked);
// Whether "Sin área" takes the dragged list.
bool noAreaTakesList(const TaskList& dragged);
// Whether the area's section takes the dragged list.
bool areaTakesList(const TaskList& area, const TaskList& dragged);

// The id a list dropped beside `rowId` lands before: the row for before; for after, the id that
// follows it in the row order with the dragged id left out, or none when the row is last.
std::optional<QString> listDropBefore(const QStringList& rowOrder, const QString& draggedId, const QString& rowId,
                                      NavSide side);

// True when the user owns the list and the area is none, or the area exists and may be edited.
bool canMoveTo(const TaskList& list, const std::optional<QString>& areaId, const QList<TaskList>& areas);

// What a drop of one or several lists does: the writes in order and the notice.
struct SpaceDropStep {
    enum class Kind { setGroup, moveBefore } kind;
    QString listId;
    std::optional<QString> value;  // the area (setGroup) or the id to land before (moveBefore)
};
struct SpaceDropPlan {
    QList<SpaceDropStep> steps;
    QString notice;
    bool clearPick = false;
};
SpaceDropPlan planSpaceDrop(const QList<TaskList>& targets, const std::optional<QString>& before, bool changeArea,
                            const std::optional<QString>& areaId, const QList<TaskList>& areas);

}  // namespace verdanel
