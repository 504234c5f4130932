/*
 * Turns lists, saved filters, counts and settings into the sections and rows of the navigation,
 * and decides what clicks and drops on those rows mean. buildNavModel first sorts the lists into
 * groups, then lets Builder make rows for the chosen mode, recording the order of list rows on the
 * way. That row order feeds the rest: tapSpace uses it for ranges, targetsFor to put the picked
 * lists in order, and listDropBefore to find the place of a drop. planSpaceDrop changes no list
 * itself; it returns steps and a notice for its caller.
 */
#include "ui/shell/nav_model.h"

#include <algorithm>

#include "core/habit_calendar.h"
#include "ui/kit/keys.h"

namespace verdanel {

namespace {

// A top key made of this prefix and a filter's id stands for a saved filter: "f:abc" names the
// filter "abc".
const QString kFilterPrefix = QStringLiteral("f:");

bool isHarvested(const TaskList& list) { return list.stage() == ProjectStatus::harvested; }
// A harvested project is neither active nor plain, so buildNavModel makes no row for it.
bool isActiveProject(const TaskList& list) { return list.isProject() && !isHarvested(list); }
bool isPlainList(const TaskList& list) { return !list.isInbox && !list.isArea() && !list.isProject(); }

std::optional<TaskList> findList(const QList<TaskList>& lists, const QString& id) {
    for (const TaskList& l : lists)
        if (l.id == id) return l;
    return std::nullopt;
}

// Everything the rows of one build need, computed once.
struct Builder {
    // Both are references, so the inputs and the model must outlive the builder. The areas,
    // inboxes, top order and shared flag in out must be filled before rows are made, because the
    // row methods read them.
    const NavInputs& in;
    NavModel& out;

    NavRow listRow(const TaskList& list, bool showAreaBadge) {
        NavRow row;
        row.kind = NavRowKind::list;
        row.list = list;
        row.label = list.displayName();
        row.count = list.openCount;
        row.selected = in.current == ViewRef(ListViewRef{list.id});
        row.picked = in.picked.contains(list.id);
        // The badge stays empty for a list without an area, and for one whose area isn't among the
        // known areas.
        if (showAreaBadge)
            if (const auto area = effectiveArea(list, out.areas))
                if (const auto a = findList(out.areas, *area)) row.badge = a->displayName();
        return row;
    }

    // The rows of one top key (none when hidden, unknown or not built).
    QList<NavRow> topRows(const QString& key) {
        QList<NavRow> rows;
        if (key == QLatin1String("inbox")) {
            // One key can give several rows, one for each inbox, or none. They are top rows
            // although they hold a list, so section() leaves them out of the row order and Shift
            // ranges skip them.
            for (const TaskList& inbox : out.inboxes) {
                NavRow row;
                row.kind = NavRowKind::top;
                row.topKey = key;
                row.list = inbox;
                row.label = inbox.displayName();
                row.count = inbox.openCount;
                row.selected = in.current == ViewRef(ListViewRef{inbox.id});
                rows.append(row);
            }
            return rows;
        }
        NavRow row;
        row.kind = NavRowKind::top;
        row.topKey = key;
        row.label = topLabel(key, out.inboxes, in.filters);
        if (key == QLatin1String("habits")) {
            row.count = in.habitsDue;
            row.selected = in.current.kind() == ViewRef::Kind::habits;
        } else if (key.startsWith(kFilterPrefix)) {
            const QString id = key.mid(kFilterPrefix.size());
            auto f = std::find_if(in.filters.begin(), in.filters.end(), [&](const SavedFilter& s) { return s.id == id; });
            if (f == in.filters.end()) return rows;  // a filter gone since the order was read
            row.filter = *f;
            row.label = f->name;
            row.count = in.filterCounts.value(id);
            row.selected = in.current == ViewRef(FilterViewRef{id});
        } else if (const auto view = smartViewFromName(key)) {
            if (in.hiddenViews.contains(key)) return rows;
            // Without a list of more than one member there is no "assigned" row, whatever its
            // count or the hidden views say.
            if (*view == SmartView::assigned && !out.shared) return rows;
            // The "all" view gets a count of 0 even if smartCounts holds a number for it.
            row.count = *view == SmartView::all ? 0 : in.smartCounts.value(*view);
            row.selected = in.current == ViewRef(SmartViewRef{*view});
        } else {
            return rows;
        }
        rows.append(row);
        return rows;
    }

    QList<NavRow> allTopRows() {
        QList<NavRow> rows;
        for (const QString& key : out.topOrder) rows += topRows(key);
        return rows;
    }

    // Sections must be made in the order they are shown, since each call appends its list ids to
    // the shared row order. A collapsed section with lists a and b adds both ids but returns no
    // rows.
    NavSection section(NavSectionKind kind, const QString& key, const QString& title, QList<NavRow> rows) {
        NavSection s;
        s.kind = kind;
        s.key = key;
        s.title = title;
        s.collapsed = in.collapsed.contains(key);
        // Collapsed rows still count for Shift ranges.
        for (const NavRow& r : rows)
            if (r.kind == NavRowKind::list && r.list) out.rowOrder.append(r.list->id);
        // Moving empties the parameter, so this has to come after the loop that reads the ids.
        if (!s.collapsed) s.rows = std::move(rows);
        return s;
    }
};

}  // namespace

QString NavRow::rowKey() const {
    // Inbox rows and ordinary list rows share the navListRow key, so a list is found by its id in
    // either kind of row. The filter test must come before the smart views, as a filter's top key
    // would otherwise reach the fallback at the end.
    if (kind == NavRowKind::list && list) return keys::navListRow(list->id);
    if (topKey == QLatin1String("habits")) return keys::navHabits();
    if (topKey == QLatin1String("inbox") && list) return keys::navListRow(list->id);
    if (filter) return keys::navFilterRow(filter->id);
    if (const auto view = smartViewFromName(topKey)) {
        switch (*view) {
        case SmartView::myDay: return keys::navMyDay();
        case SmartView::planned: return QStringLiteral("menu-planeado");
        case SmartView::important: return QStringLiteral("menu-importante");
        case SmartView::assigned: return QStringLiteral("menu-asignadas");
        case SmartView::all: return QStringLiteral("menu-todas");
        }
    }
    return QStringLiteral("menu-") + topKey;
}

QString NavSection::objectKey() const {
    if (kind == NavSectionKind::projects || kind == NavSectionKind::lists) return {};
    return keys::navSection(key);
}

// Gives an area only if it is in areas. With areas a1 and a2, a groupId of "a9" counts as no area,
// so in area mode the list is shown among those without one and doesn't vanish.
std::optional<QString> effectiveArea(const TaskList& list, const QList<TaskList>& areas) {
    if (!list.groupId || list.groupId->isEmpty()) return std::nullopt;
    for (const TaskList& a : areas)
        if (a.id == *list.groupId) return a.id;
    return std::nullopt;
}

QString topLabel(const QString& key, const QList<TaskList>& inboxes, const QList<SavedFilter>& filters) {
    if (key == QLatin1String("habits")) return QStringLiteral("Hábitos");
    if (key == QLatin1String("inbox"))
        return inboxes.isEmpty() ? QStringLiteral("Bandeja") : inboxes.first().displayName();
    // If the filter is gone, the raw key such as "f:abc" is returned as the label, so the result
    // isn't empty for a filter that can't be found.
    if (key.startsWith(kFilterPrefix)) {
        const QString id = key.mid(kFilterPrefix.size());
        for (const SavedFilter& f : filters)
            if (f.id == id) return f.name;
        return key;
    }
    if (const auto view = smartViewFromName(key)) {
        switch (*view) {
        case SmartView::myDay: return QStringLiteral("Mi día");
        case SmartView::planned: return QStringLiteral("Planeado");
        case SmartView::important: return QStringLiteral("Importante");
        case SmartView::assigned: return QStringLiteral("Asignadas a mí");
        case SmartView::all: return QStringLiteral("Todas");
        }
    }
    return key;
}

// Lowercasing makes "casa" come before "Zoo"; by code units alone the capital Z would come first.
bool alphaLess(const QString& a, const QString& b) {
    // QString's own ordering compares UTF-16 code units: "á" (U+00E1) comes after "z".
    return a.toLower() < b.toLower();
}

NavModel buildNavModel(const NavInputs& in) {
    NavModel out;
    out.topOrder = in.topOrder;
    QList<TaskList> projects, plain;
    // The tests are separate and not an else chain. Sharing is looked for in all the lists, so a
    // harvested project with two members still turns on the "assigned" row.
    for (const TaskList& l : in.lists) {
        if (l.isInbox) out.inboxes.append(l);
        if (l.isArea()) out.areas.append(l);
        if (isActiveProject(l)) projects.append(l);
        if (isPlainList(l)) plain.append(l);
        if (l.memberCount > 1) out.shared = true;
    }
    const QString stored = in.groupMode;
    if (stored == QLatin1String("area") || stored == QLatin1String("alpha")) {
        out.mode = stored;
        out.checkedMode = stored;
    } else {
        // An unknown or empty stored mode is shown as "type", but checkedMode is left as it was,
        // which keeps a fallback apart from a choice the user made.
        out.mode = QStringLiteral("type");
        if (stored == QLatin1String("type")) out.checkedMode = stored;
    }

    // Created only now because its methods read the groups filled by the loop above.
    Builder b{in, out};
    if (out.mode == QLatin1String("type")) {
        b.out.sections.append(b.section(NavSectionKind::smart, QStringLiteral("smart"),
                                        QStringLiteral("Listas inteligentes"), b.allTopRows()));
        // typeOrder sets the order of the two sections. A kind with no lists, or one that
        // typeOrder doesn't name, gets no section.
        for (const QString& entry : in.typeOrder) {
            QList<NavRow> rows;
            if (entry == QLatin1String("projects") && !projects.isEmpty()) {
                for (const TaskList& p : projects) rows.append(b.listRow(p, true));
                out.sections.append(b.section(NavSectionKind::projects, entry, QStringLiteral("Proyectos"), rows));
            } else if (entry == QLatin1String("lists") && !plain.isEmpty()) {
                for (const TaskList& l : plain) rows.append(b.listRow(l, true));
                out.sections.append(b.section(NavSectionKind::lists, entry, QStringLiteral("Listas"), rows));
            }
        }
    } else if (out.mode == QLatin1String("area")) {
        QList<NavRow> rows = b.allTopRows();
        // Lists whose area is missing or unknown join the top rows here; the loop over the areas
        // below picks up the others, so a list gets one row.
        for (const TaskList& p : projects)
            if (!effectiveArea(p, out.areas)) rows.append(b.listRow(p, false));
        for (const TaskList& l : plain)
            if (!effectiveArea(l, out.areas)) rows.append(b.listRow(l, false));
        out.sections.append(b.section(NavSectionKind::noArea, QStringLiteral("noarea"),
                                      out.areas.isEmpty() ? QStringLiteral("Listas") : QStringLiteral("Sin área"),
                                      rows));
        for (const TaskList& area : out.areas) {
            QList<NavRow> inside;
            for (const TaskList& p : projects)
                if (p.groupId == area.id) inside.append(b.listRow(p, false));
            for (const TaskList& l : plain)
                if (l.groupId == area.id) inside.append(b.listRow(l, false));
            // An empty area is left out, except while a list is being dragged, when it has to be
            // there as a place to drop on.
            if (inside.isEmpty() && !in.draggingList) continue;
            NavSection s = b.section(NavSectionKind::area, area.id, area.displayName(), inside);
            s.emoji = area.emoji.value_or(QString());
            s.area = area;
            out.sections.append(s);
        }
    } else {
        QList<NavRow> rows = b.allTopRows();
        for (const TaskList& p : projects) rows.append(b.listRow(p, true));
        for (const TaskList& l : plain) rows.append(b.listRow(l, true));
        // Equal labels keep their order: top items first, then projects, then lists.
        std::stable_sort(rows.begin(), rows.end(), [](const NavRow& x, const NavRow& y) {
            // The list can be read without a test because rows that aren't top rows come from
            // listRow, which sets it.
            const QString lx = x.kind == NavRowKind::top ? x.label : x.list->displayName();
            const QString ly = y.kind == NavRowKind::top ? y.label : y.list->displayName();
            return alphaLess(lx, ly);
        });
        out.sections.append(b.section(NavSectionKind::alpha, QStringLiteral("alpha"), QStringLiteral("Todas (A–Z)"), rows));
    }
    // The grouping controls belong to whichever section comes first, so they appear once in each
    // mode.
    if (!out.sections.isEmpty()) out.sections.first().groupControls = true;
    return out;
}

// Counts the habits still open on the day. The log is looked up by the habit's period key and not
// by the day, so an entry stored for the same period settles it. Of three due habits, one done,
// one skipped and one without a log, the result is 1.
int habitsDueOn(const QList<Habit>& habits, const QDate& day,
                const std::function<std::optional<HabitLog>(const QString&, const QString&)>& logFor) {
    int n = 0;
    for (const Habit& h : habits) {
        if (h.isArchived() || h.kind == QLatin1String("negative") || !habitDueOnDay(h, day)) continue;
        const auto log = logFor(h.id, habitPeriodKey(h, day));
        if (log && (log->status == QLatin1String("done") || log->status == QLatin1String("skipped"))) continue;
        ++n;
    }
    return n;
}

// ---- multi-selection ------------------------------------------------------------------------

void NavPick::keepOnly(const QStringList& rowOrder) {
    // The anchor isn't touched, even if its row has gone; tapSpace checks that it is still in the
    // row order before using it.
    picked.erase(std::remove_if(picked.begin(), picked.end(), [&](const QString& id) { return !rowOrder.contains(id); }),
                 picked.end());
}

// Updates the selection for one click and returns a view to open only for a plain click. Shift
// without an anchor in the row order, or on a row outside it, falls through and works like a
// toggle.
std::optional<ViewRef> tapSpace(NavPick& pick, const QString& id, bool toggle, bool shift,
                                const QStringList& rowOrder, const ViewRef& current) {
    if (shift && pick.anchor && rowOrder.contains(*pick.anchor) && rowOrder.contains(id)) {
        if (!toggle) pick.picked.clear();
        int from = int(rowOrder.indexOf(*pick.anchor));
        int to = int(rowOrder.indexOf(id));
        // The anchor may lie below the clicked row. With rows a b c d e and the anchor on d, Shift
        // on b gives 3 and 1, swapped to 1 and 3, which picks b, c and d. The anchor stays on d,
        // so the next Shift click measures from there again.
        if (from > to) std::swap(from, to);
        for (int i = from; i <= to; ++i)
            if (!pick.picked.contains(rowOrder[i])) pick.picked.append(rowOrder[i]);
        return std::nullopt;
    }
    if (!toggle && !shift) {
        pick.picked.clear();
        pick.anchor = id;
        return ViewRef(ListViewRef{id});
    }
    // The first toggle also picks the list now open: with a on screen, toggling c gives a and c.
    // This is skipped when the clicked row is the open list, which would otherwise be added and at
    // once removed.
    if (pick.picked.isEmpty() && current.kind() == ViewRef::Kind::list && current.listId() != id &&
        rowOrder.contains(current.listId()))
        pick.picked.append(current.listId());
    if (pick.picked.contains(id)) pick.picked.removeAll(id);
    else pick.picked.append(id);
    pick.anchor = id;
    return std::nullopt;
}

QList<TaskList> targetsFor(const TaskList& list, const NavPick& pick, const QStringList& rowOrder,
                           const std::function<std::optional<TaskList>(const QString&)>& lookup) {
    // Dragging a row outside the selection moves that row alone, and so does a selection of one.
    if (!pick.isPicked(list.id) || pick.picked.size() < 2) return {list};
    QList<TaskList> out;
    // Walking the row order puts the targets in screen order, not in the order they were clicked.
    // Ids that lookup can't find are left out.
    for (const QString& id : rowOrder) {
        if (!pick.isPicked(id)) continue;
        if (const auto l = lookup(id)) out.append(*l);
    }
    return out;
}

// ---- drop rules ------------------------------------------------------------------------------

QString reorderTopBefore(const QStringList& order, const QString& dragged, const QString& own, NavSide side) {
    if (side == NavSide::before) return own;
    // The dragged key is removed first so it can't be its own neighbour. In a b c, dropping b
    // after a leaves a c and returns c; with b still there the answer would be b. An empty string
    // means there is no key after own, or own isn't in the order.
    QStringList rest = order;
    rest.removeAll(dragged);
    const qsizetype at = rest.indexOf(own);
    if (at < 0 || at + 1 >= rest.size()) return {};
    return rest[at + 1];
}

// Accepts a task only when the drop would change it: a task already in the day, dated, important
// or assigned to the user is refused by that view. The "all" view has nothing to set and refuses
// every task.
bool smartTakesTask(const QString& key, const Task& task, const QString& userId) {
    const auto view = smartViewFromName(key);
    if (!view) return false;
    switch (*view) {
    case SmartView::myDay: return !task.inMyDay;
    case SmartView::planned: return !task.dueDate.has_value();
    case SmartView::important: return !task.isImportant;
    case SmartView::assigned: return task.assigneeId != userId;
    case SmartView::all: return false;
    }
    return false;
}

// "all" has no text, matching smartTakesTask, which doesn't accept a drop there.
QString smartDropNotice(const QString& key) {
    const auto view = smartViewFromName(key);
    if (!view) return {};
    switch (*view) {
    case SmartView::myDay: return QStringLiteral("Añadida a Mi día");
    case SmartView::planned: return QStringLiteral("Programada para hoy");
    case SmartView::important: return QStringLiteral("Marcada como importante");
    case SmartView::assigned: return QStringLiteral("Asignada a ti");
    case SmartView::all: return {};
    }
    return {};
}

bool listTakesTask(const TaskList& row, const Task& task) {
    if (!row.canEdit() || row.isArea()) return false;
    // Only a top-level task already in this list is refused. A subtask of the same list is
    // accepted, since it has a parent to leave.
    return !(task.listId == row.id && !task.parentId.has_value());
}

bool rowTakesList(const TaskList& row, bool rowPicked, const TaskList& dragged, bool draggedPicked) {
    if (dragged.id == row.id || dragged.isInbox || dragged.isArea() || row.isInbox) return false;
    // When both rows are in the selection they are dragged together, so one can't serve as the
    // target for the other.
    return !(rowPicked && draggedPicked);
}

bool noAreaTakesList(const TaskList& dragged) {
    // Tests the stored groupId and not effectiveArea, so a list that points to an unknown area can
    // be dropped here as well.
    return !dragged.isArea() && dragged.groupId.has_value() && !dragged.groupId->isEmpty();
}

bool areaTakesList(const TaskList& area, const TaskList& dragged) {
    // A list without a groupId compares unequal to the area's id, so it is accepted.
    return !dragged.isArea() && !dragged.isInbox && dragged.groupId != area.id;
}

std::optional<QString> listDropBefore(const QStringList& rowOrder, const QString& draggedId, const QString& rowId,
                                      NavSide side) {
    if (side == NavSide::before) return rowId;
    // Works like reorderTopBefore, with nullopt where that returns an empty string: in a b c, b
    // dropped after c has no list to stand before.
    QStringList rest = rowOrder;
    rest.removeAll(draggedId);
    const qsizetype at = rest.indexOf(rowId);
    if (at < 0 || at + 1 >= rest.size()) return std::nullopt;
    return rest[at + 1];
}

bool canMoveTo(const TaskList& list, const std::optional<QString>& areaId, const QList<TaskList>& areas) {
    // Ownership is needed even to take a list out of its area. A destination area must also be
    // known and editable, so an unknown id gives false.
    if (!list.isOwner()) return false;
    if (!areaId) return true;
    const auto area = findList(areas, *areaId);
    return area && area->canEdit();
}

SpaceDropPlan planSpaceDrop(const QList<TaskList>& targets, const std::optional<QString>& before, bool changeArea,
                            const std::optional<QString>& areaId, const QList<TaskList>& areas) {
    SpaceDropPlan plan;
    if (targets.isEmpty()) return plan;
    const std::optional<TaskList> area = areaId ? findList(areas, *areaId) : std::nullopt;
    // Having no area as the destination counts as editable; an area id that isn't found does not.
    const bool areaEditable = !areaId || (area && area->canEdit());
    const QString areaName = area ? area->displayName() : QString();
    // False for a list already in the destination, so a drop within its own area yields just a
    // move.
    auto changesArea = [&](const TaskList& l) { return changeArea && l.groupId != areaId; };

    if (targets.size() == 1) {
        const TaskList& list = targets.first();
        if (changesArea(list)) {
            // A refused area change ends the plan here, so the list isn't reordered either and
            // only the notice comes back.
            if (!list.isOwner() || !areaEditable) {
                plan.notice = QStringLiteral("Solo quien es dueño de «%1» puede cambiarla de área").arg(list.displayName());
                return plan;
            }
            plan.steps.append({SpaceDropStep::Kind::setGroup, list.id, areaId});
            // Both values go into one arg call, so a "%2" inside a list's name isn't taken for the
            // place of the area's name.
            plan.notice = areaId ? QStringLiteral("«%1» → %2").arg(list.displayName(), areaName)
                                 : QStringLiteral("«%1» sin área").arg(list.displayName());
        }
        // A list can't be put before itself, so that case adds no step. An absent before differs
        // from the id and still gives a step. The area change stands first in the plan.
        if (before != list.id) plan.steps.append({SpaceDropStep::Kind::moveBefore, list.id, before});
        return plan;
    }

    QList<TaskList> movable;
    // Reordering alone takes every target, owned or not. A change of area keeps only the owned
    // ones, and none if the area can't be edited.
    for (const TaskList& t : targets) {
        if (!changeArea) movable.append(t);
        else if (areaEditable && t.isOwner()) movable.append(t);
    }
    // If the drop lands before one of the dragged lists, no move steps are made, because that
    // reference would itself be moving; area changes still go ahead.
    const bool beforeIsTarget =
        before && std::any_of(targets.begin(), targets.end(), [&](const TaskList& t) { return t.id == *before; });
    // The steps follow the order of the targets: a and then c, each put directly before x, end up
    // as a c x.
    for (const TaskList& t : movable) {
        if (changesArea(t)) plan.steps.append({SpaceDropStep::Kind::setGroup, t.id, areaId});
        if (!beforeIsTarget) plan.steps.append({SpaceDropStep::Kind::moveBefore, t.id, before});
    }
    const int n = int(movable.size());
    QStringList parts;
    if (!changeArea) parts << QStringLiteral("%1 movidos").arg(n);
    else if (!areaId) parts << QStringLiteral("%1 sin área").arg(n);
    else parts << QStringLiteral("%1 → %2").arg(n).arg(areaName);
    // With three targets, two of them owned, and an area named Casa, n is 2 and k is 1, giving "2
    // → Casa · 1 no son tuyos". n also counts lists that were already in the area.
    const int k = int(targets.size()) - n;
    if (k > 0) parts << QStringLiteral("%1 no son tuyos").arg(k);
    plan.notice = parts.join(QStringLiteral(" · "));
    // Set only for a drop of several lists; the plans for a single list leave it untouched.
    plan.clearPick = true;
    return plan;
}

}  // namespace verdanel
