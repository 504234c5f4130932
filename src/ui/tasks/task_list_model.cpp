/*
 * Works out what a task list page shows from one bundle of inputs: the tasks split, sorted and
 * grouped, the rights, the modes on offer, the header, the spacing and the empty state.
 * TaskListPageModel::compute does this in one pass whose order matters, since later fields read
 * earlier ones: the sort mode decides manual ordering, the groups decide the selection order, and
 * the view mode decides the composer, the sort control and the empty state. The free functions
 * ahead of it are the choice tables and small rules it draws on. A stored group or view mode that
 * the page cannot use falls back to a plain one.
 */
#include "ui/tasks/task_list_model.h"

#include <numeric>

#include <algorithm>

#include "core/dates.h"
#include "records/clock.h"
#include "state/app_controller.h"

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace icon {
constexpr IconGlyph kRows{0xE5A3};
constexpr IconGlyph kCalendar{0xE10B};
constexpr IconGlyph kStar{0xE46B};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kList{0xE2F3};
constexpr IconGlyph kBoard{0xEB55};
constexpr IconGlyph kTag{0xE479};
constexpr IconGlyph kPerson{0xE4C3};
constexpr IconGlyph kTable{0xE477};
constexpr IconGlyph kGantt{0xE153};
constexpr IconGlyph kMonth{0xE109};
constexpr IconGlyph kFilterOff{0xE26D};
constexpr IconGlyph kFunnel{0xE267};
constexpr IconGlyph kSearch{0xE30D};
constexpr IconGlyph kSearchNothing{0xE30F};
constexpr IconGlyph kSun{0xE473};
constexpr IconGlyph kArea{0xE467};
constexpr IconGlyph kDone{0xE185};
constexpr IconGlyph kInbox{0xE4AB};
}  // namespace icon

// False for a list view whose record is absent, so in.list may be read after a true answer.
bool isSingleExistingList(const TaskListInputs& in) {
    return in.ref.is<ListViewRef>() && in.list.has_value();
}

// Grouping by person needs two members on a known list, even if nobody is assigned yet. Elsewhere
// it needs an assigned task, and doneUnread answers for the done tasks that are not among
// viewTasks.
QList<GroupChoice> offeredGroups(const TaskListInputs& in) {
    const bool listRef = in.ref.is<ListViewRef>();
    const bool plainList = isSingleExistingList(in) && !in.list->isArea();
    bool assignee = false;
    if (isSingleExistingList(in)) {
        assignee = in.list->memberCount >= 2;
    } else {
        assignee = (in.doneUnread && in.doneUnread->assigned) ||
                   std::any_of(in.viewTasks.begin(), in.viewTasks.end(),
                               [](const Task& t) { return t.assigneeId.has_value(); });
    }
    QList<GroupChoice> out;
    out << GroupChoice{u"none"_s, u"Sin agrupar"_s, groupIcon(u"none"_s)}
        << GroupChoice{u"due"_s, u"Por fecha"_s, groupIcon(u"due"_s)}
        << GroupChoice{u"important"_s, u"Por importancia"_s, groupIcon(u"important"_s)};
    if (!listRef) out << GroupChoice{u"list"_s, u"Por lista"_s, groupIcon(u"list"_s)};
    if (plainList) out << GroupChoice{u"bucket"_s, u"Por fase"_s, groupIcon(u"bucket"_s)};
    out << GroupChoice{u"label"_s, u"Por etiqueta"_s, groupIcon(u"label"_s)};
    if (assignee) out << GroupChoice{u"assignee"_s, u"Por persona"_s, groupIcon(u"assignee"_s)};
    return out;
}

// Done tasks newest first, ordered as their completion times written as UTC text would be. Within the years that text
// writes with four digits that is the order of the instants (to the millisecond), which needs
// no text per task; an instant outside them (or none) orders the whole list by its text.
QList<Task> doneNewestFirst(QList<Task> done) {
    // Positions are sorted instead of tasks, so each task is moved only once, at the end.
    std::vector<qsizetype> order(size_t(done.size()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<qint64> instants;
    instants.reserve(size_t(done.size()));
    for (const Task& t : std::as_const(done)) {
        // Every task passed in must have completedAt set; it is read without a check here and in
        // the text branch.
        const QDateTime& at = *t.completedAt;
        const int year = at.isValid() ? at.toUTC().date().year() : 0;
        // Stopping early leaves `instants` shorter than `done`, which is the signal for the text
        // order below. With three tasks and an invalid time on the second, one instant is held
        // against three tasks, so all three are ordered by text. An invalid time counts as year 0
        // and lands here too.
        if (year < 1000 || year > 9999) break;
        instants.push_back(at.toMSecsSinceEpoch());
    }
    if (instants.size() == size_t(done.size())) {
        // Comparing b with a puts the newest first, and the stable sort keeps tasks with equal
        // times in the order they came.
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return instants[size_t(b)] < instants[size_t(a)];
        });
    } else {
        std::vector<QString> texts;
        texts.reserve(size_t(done.size()));
        for (const Task& t : std::as_const(done)) texts.push_back(isoUtc(*t.completedAt));
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return texts[size_t(b)] < texts[size_t(a)];
        });
    }
    QList<Task> out;
    out.reserve(done.size());
    // Each position occurs once in `order`, so no task is read after it has been moved from.
    for (const qsizetype i : order) out.append(std::move(done[i]));
    return out;
}

}  // namespace

// The first matching case wins, and the order of the keys is the order of the offer. A list view
// whose record is absent gets the same modes as the inbox. Every answer holds "list", which
// viewModeInForce relies on as its fallback.
QStringList viewModesFor(const ViewRef& ref, const std::optional<TaskList>& list) {
    if (ref.is<SearchViewRef>()) return {u"list"_s};
    if (ref.smartView() == SmartView::myDay) return {u"list"_s, u"table"_s};
    if (ref.smartView() == SmartView::planned) return {u"list"_s, u"table"_s, u"calendar"_s, u"gantt"_s};
    if (!ref.is<ListViewRef>() || !list || list->isInbox) return {u"list"_s, u"table"_s, u"calendar"_s};
    if (list->isArea()) return {u"list"_s, u"table"_s, u"gantt"_s, u"calendar"_s};
    if (list->isProject()) return {u"list"_s, u"table"_s, u"board"_s, u"gantt"_s, u"calendar"_s};
    return {u"list"_s, u"table"_s, u"board"_s, u"calendar"_s};
}

// An unknown key comes back as the list choice with its key rewritten to "list", so the result
// names a mode that exists.
ViewModeChoice viewModeChoice(const QString& key) {
    if (key == u"table") return {key, icon::kTable, u"Tabla"_s};
    if (key == u"board") return {key, icon::kBoard, u"Tablero"_s};
    if (key == u"gantt") return {key, icon::kGantt, u"Gantt"_s};
    if (key == u"calendar") return {key, icon::kMonth, u"Calendario"_s};
    return {u"list"_s, icon::kList, u"Lista"_s};
}

IconGlyph groupIcon(const QString& mode) {
    if (mode == u"due") return icon::kCalendar;
    if (mode == u"important") return icon::kStar;
    if (mode == u"list") return icon::kList;
    if (mode == u"bucket") return icon::kBoard;
    if (mode == u"label") return icon::kTag;
    if (mode == u"assignee") return icon::kPerson;
    return icon::kRows;
}

QString defaultGroupMode(const ViewRef& ref) {
    return ref.smartView() == SmartView::all ? u"list"_s : u"none"_s;
}

// `singleList` changes only the wording of the first entry; its key stays "manual", so a stored
// choice means the same in each view.
QList<SortChoice> sortChoices(bool singleList) {
    return {{u"manual"_s, singleList ? u"Orden manual"_s : u"Predeterminado"_s},
            {u"due"_s, u"Fecha de vencimiento"_s},
            {u"important"_s, u"Importancia"_s},
            {u"title"_s, u"Título (A–Z)"_s},
            {u"created"_s, u"Más recientes primero"_s}};
}

// The order of the tests is the priority. A filter set on the view comes first because it may be
// what hides the tasks, whatever the view is, and it alone offers to clear itself. Then come
// search, saved filters, smart views and the inbox, with the plain list text for whatever is left.
TaskListEmpty emptyStateFor(const ViewRef& ref, const std::optional<TaskList>& list, bool viewFilterEmpty,
                            const QString& search) {
    using K = TaskListEmpty::Kind;
    auto make = [](K kind, const QString& emoji, const QString& title, const QString& message, IconGlyph glyph,
                   ColorRole color) {
        TaskListEmpty e;
        e.kind = kind;
        e.emoji = emoji;
        e.title = title;
        e.message = message;
        e.icon = glyph;
        e.color = color;
        return e;
    };
    if (!viewFilterEmpty) {
        TaskListEmpty e = make(K::filtered, u"🔎"_s, u"Nada cumple el filtro"_s,
                               u"Quita alguna condición para ver más tareas."_s, icon::kFilterOff, &TolvaTokens::accent);
        e.clearFilterAction = true;
        return e;
    }
    if (ref.is<SearchViewRef>()) {
        // A search of spaces only counts as not started, so it shows the prompt and label
        // shortcuts instead of "nothing found".
        if (search.trimmed().isEmpty()) {
            TaskListEmpty e = make(K::blankSearch, u"🔎"_s, u"Busca en todas tus listas"_s,
                                   u"Por título, notas o #etiqueta."_s, icon::kSearch, &TolvaTokens::accent);
            e.labelShortcuts = true;
            return e;
        }
        return make(K::search, u"🤷"_s, u"Nada por aquí"_s, u"Prueba con otras palabras."_s, icon::kSearchNothing,
                    &TolvaTokens::inkMuted);
    }
    if (ref.is<FilterViewRef>())
        return make(K::savedFilter, u"🔎"_s, u"Nada por ahora"_s,
                    u"Aparecerán aquí las tareas que cumplan las condiciones."_s, icon::kFunnel, &TolvaTokens::pink);
    if (const std::optional<SmartView> smart = ref.smartView()) {
        switch (*smart) {
        case SmartView::myDay:
            return make(K::myDay, u"☀️"_s, u"Día despejado"_s, u"Añade lo que quieras hacer hoy."_s, icon::kSun,
                        &TolvaTokens::warn);
        case SmartView::important:
            return make(K::important, u"⭐"_s, u"Nada importante"_s, u"Marca tareas con la estrella."_s,
                        icon::kStarFilled, &TolvaTokens::warn);
        case SmartView::planned:
            return make(K::planned, u"📅"_s, u"Nada planeado"_s, u"Aquí verás las tareas con fecha."_s,
                        icon::kCalendar, &TolvaTokens::info);
        case SmartView::assigned:
            return make(K::assigned, u"👤"_s, u"Nada asignado"_s,
                        u"Aquí verás lo que te asignen en listas compartidas."_s, icon::kPerson, &TolvaTokens::pink);
        case SmartView::all:
            return make(K::all, u"🗂️"_s, u"Aún no hay tareas"_s,
                        u"Aquí verás todas, de todas tus listas y proyectos."_s, icon::kArea, &TolvaTokens::accent);
        }
    }
    if (list && list->isInbox)
        return make(K::inbox, u"📥"_s, u"Bandeja vacía"_s, u"Apunta ideas sueltas; ya las organizarás."_s,
                    icon::kInbox, &TolvaTokens::accent);
    // Also reached by a list view whose record is absent.
    return make(K::list, u"📝"_s, u"Lista vacía"_s, u"Añade la primera tarea para empezar."_s, icon::kDone,
                &TolvaTokens::accent);
}

QString myDaySubtitle(const QDate& today) {
    QString text = dates::formatDate(today, u"EEEE, d 'de' MMMM");
    // Raises a lower-case weekday at the start of the line; the check keeps text[0] from being
    // touched in an empty string.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// Grows the bar for enlarged text and never goes below `base`. At scale 1.5 the title needs 1.15 *
// 28 * 1.5 + 16 = 64.3, and a subtitle adds 1.3 * 14 * 1.5 + 4 = 31.3, so a base of 64 becomes
// 95.6.
double fitAppBarHeight(double base, double textScale, bool subtitle) {
    if (textScale <= 1) return base;
    const double need = 1.15 * 28 * textScale + 16 + (subtitle ? 1.3 * 14 * textScale + 4 : 0);
    return std::max(base, need);
}

// On a list page all rows share the page's right. Elsewhere rows come from different lists, so
// each looks up its own; a list missing from `lists` yields null and the row is not editable.
bool TaskListPageModel::rowCanEdit(const Task& task, const QHash<QString, SharedList>& lists) const {
    if (isList) return canEdit;
    const SharedList list = lists.value(task.listId);
    return list && list->canEdit();
}

// A stored mode must be both offered for this view and built. "board" stored for the inbox is not
// offered there, so the page shows "list".
QString viewModeInForce(const TaskListInputs& in) {
    const std::optional<TaskList> list = in.ref.is<ListViewRef>() ? in.list : std::nullopt;
    const QStringList offered = viewModesFor(in.ref, list);
    const bool usable = offered.contains(in.storedViewMode) && in.builtModes.contains(in.storedViewMode);
    return usable ? in.storedViewMode : u"list"_s;
}

TaskListPageModel TaskListPageModel::compute(const TaskListInputs& in) {
    TaskListPageModel m;
    // 1-3: the window, the view's list or filter, and what the filter editor hides.
    m.ref = in.ref;
    m.wide = in.wide;
    m.isSearch = in.ref.is<SearchViewRef>();
    m.isList = in.ref.is<ListViewRef>();
    // The list and the filter are kept only when the view is of their kind, so testing m.list or
    // m.filter further down also tests the kind of view.
    m.list = m.isList ? in.list : std::nullopt;
    m.filter = in.ref.is<FilterViewRef>() ? in.filter : std::nullopt;
    m.isArea = m.list && m.list->isArea();
    m.isInbox = m.list && m.list->isInbox;
    if (m.list && !m.isArea)
        m.hiddenFilterKeys = {u"lists"_s, u"areas"_s, u"kind"_s, u"statuses"_s, u"progress"_s, u"target"_s};

    // 4-5: the tasks, open ones in the view's sort order, done ones newest first.
    m.viewTasks = in.viewTasks;
    m.sortMode = in.storedSortMode.isEmpty() ? u"manual"_s : in.storedSortMode;
    // Most views hold open tasks only: then the list is shared as it came, without a copy.
    QList<Task> open, done;
    const qsizetype doneCount =
        std::count_if(in.viewTasks.cbegin(), in.viewTasks.cend(), [](const Task& t) { return t.isCompleted(); });
    if (doneCount == 0) {
        open = in.viewTasks;
    } else {
        open.reserve(in.viewTasks.size() - doneCount);
        done.reserve(doneCount);
        // Appending in turn keeps the incoming order within both halves, which the sorts below
        // then start from.
        for (const Task& t : in.viewTasks) (t.isCompleted() ? done : open).append(t);
    }
    m.openTasks = AppController::sortTasks(open, m.sortMode);
    m.doneTasks = doneNewestFirst(std::move(done));
    m.doneRead = !in.doneUnread;
    // When the done tasks were not read, their number comes from the summary. Three open tasks and
    // a summary of five give a viewCount of 8, and with no open task the page still counts 5 and
    // is not taken for empty.
    m.doneCount = in.doneUnread ? in.doneUnread->count : int(m.doneTasks.size());
    m.viewCount = int(m.openTasks.size()) + m.doneCount;

    // 6-11: rights and what rows show.
    m.canEdit = m.isList && m.list ? m.list->canEdit() : true;
    const auto editable = [&](const QString& listId) {
        const SharedList l = in.lists.value(listId);
        return l && l->canEdit();
    };
    // One editable list among the done tasks is enough. For unread done tasks the summary's list
    // ids stand in for the tasks.
    m.canClearDone = in.doneUnread ? std::any_of(in.doneUnread->listIds.begin(), in.doneUnread->listIds.end(), editable)
                                   : std::any_of(m.doneTasks.begin(), m.doneTasks.end(),
                                                 [&](const Task& t) { return editable(t.listId); });
    m.showList = !m.isList;
    if (m.list && m.list->memberCount >= 2)
        for (const Member& member : in.members)
            if (member.profile.id != in.userId) m.members.append(member);
    // Manual order belongs to one editable list that is not an area, and only while no other sort
    // is chosen.
    m.manual = m.isList && m.canEdit && !m.isArea && m.sortMode == u"manual";

    // 12-13: grouping.
    m.groupChoices = offeredGroups(in);
    // The stored grouping holds only if this view offers it now: "bucket" on a list that has
    // become an area ends as "none".
    const QString stored = in.storedGroupMode.isEmpty() ? defaultGroupMode(in.ref) : in.storedGroupMode;
    m.groupMode = u"none"_s;
    for (const GroupChoice& g : m.groupChoices)
        if (g.key == stored) m.groupMode = stored;
    // Without open tasks the groups stay empty while groupMode keeps its value, so code below must
    // not take a mode other than "none" to mean that groups exist.
    if (m.groupMode != u"none" && !m.openTasks.isEmpty()) {
        const QStringList columns = m.list ? m.list->boardColumns() : QStringList{u"Por hacer"_s, u"En curso"_s};
        const auto listName = [&in](const QString& id) {
            const SharedList l = in.lists.value(id);
            return l ? l->displayName() : QString();
        };
        const auto personName = [&in](const QString& id) {
            const auto it = in.profiles.constFind(id);
            return it == in.profiles.constEnd() ? u"Alguien"_s : it->displayName;
        };
        // Noon stands for the day because midnight can be skipped by a clock change in some time
        // zones. Without a valid `today` the current time is used.
        const dates::Now now = in.today.isValid() ? dates::Now(QDateTime(in.today, QTime(12, 0))) : dates::Now();
        for (TaskGroup& g : groupTasks(m.openTasks, m.groupMode, columns, listName, personName, now))
            m.groups.append(TaskListGroup{std::move(g), false});
        for (TaskListGroup& g : m.groups) g.collapsed = in.collapsed.contains(g.group.key);
    }

    // 14: the visible order of the selection.
    if (m.groupMode == u"none") {
        for (const Task& t : m.openTasks) m.visibleOrder.append(t.id);
    } else {
        // Tasks in a collapsed group are left out, so the order matches what is on screen. With
        // tasks 1 and 2 in a collapsed group, 3 in an open one and 4 done and shown, the order is
        // 3, 4.
        for (const TaskListGroup& g : m.groups)
            if (!g.collapsed)
                for (const Task& t : g.group.tasks) m.visibleOrder.append(t.id);
    }
    if (in.showDone)
        for (const Task& t : m.doneTasks) m.visibleOrder.append(t.id);

    // 15: view modes; a mode is offered only once its body exists.
    for (const QString& key : viewModesFor(in.ref, m.list))
        if (in.builtModes.contains(key)) m.viewModes.append(viewModeChoice(key));
    // Passes the same two tests as the loop above, so a stored mode in force is also among the
    // modes offered.
    m.viewMode = viewModeInForce(in);

    // 16-21.
    const bool listOrTable = m.viewMode == u"list" || m.viewMode == u"table";
    // The composer and the floating button exclude each other through `wide`. The button also
    // serves the board and the Gantt view, but gives way as soon as something is selected.
    m.composerAllowed = in.wide && m.canEdit && !m.isSearch && listOrTable;
    m.showFab = !in.wide && m.canEdit && !m.isSearch && m.viewMode != u"calendar" && in.selectionEmpty;
    m.pad = in.wide ? 24 : 16;
    m.sortOptions = sortChoices(m.isList);
    m.showSort = m.viewMode == u"list" && !m.isSearch;
    // Leaving groupControl empty withdraws the choice only; the grouping in force stays as
    // computed above.
    if (listOrTable && !m.isSearch && !m.openTasks.isEmpty()) m.groupControl = m.groupChoices;
    m.composerInList = m.composerAllowed && m.viewMode == u"list";
    m.composerFirstRow = m.composerInList && m.groupMode == u"none" && !m.openTasks.isEmpty();
    // Reordering needs two tasks to swap, and a selection or grouping turns it off because the
    // rows then no longer stand for the plain manual order.
    m.dragList = m.manual && m.openTasks.size() >= 2 && !in.wide && m.groupMode == u"none" && in.selectionEmpty;
    // On a narrow window a selection takes 150 at the bottom. It also rules out the floating
    // button, so its 96 never competes with the 150.
    if (!in.wide && !in.selectionEmpty) m.bottomSpace = 150;
    else m.bottomSpace = m.showFab ? 96 : 32;
    // On a wide list this is 2 * 24 + 720 = 768: the padding comes on top of a 720 column.
    m.maxContentWidth = in.wide && m.viewMode == u"list" ? 2 * m.pad + 720 : 0;

    // "Mi día" heads its tasks with "Tareas" only beside today's habits.
    m.showTareasHeader =
        in.ref.smartView() == SmartView::myDay && in.hasMyDayHabits && m.viewCount > 0;

    // Header.
    if (m.isList) {
        m.title = m.list ? m.list->displayName() : QString();
    } else if (in.ref.is<FilterViewRef>()) {
        m.title = m.filter ? m.filter->name : QString();
        if (m.filter) {
            // A missing description and an empty one read the same: the filter sets no condition
            // worth naming, so the subtitle says all tasks.
            const QString described = in.filterDescription.value_or(QString());
            m.subtitle = described.isEmpty() ? u"Todas las tareas"_s : described;
        }
    } else if (const std::optional<SmartView> smart = in.ref.smartView()) {
        m.title = smartViewLabel(*smart);
        if (*smart == SmartView::myDay && in.today.isValid()) {
            m.subtitle = myDaySubtitle(in.today);
            m.subtitleMuted = true;
        }
    } else if (m.isSearch) {
        m.title = u"Buscar"_s;
    } else if (in.ref.is<HabitsViewRef>()) {
        m.title = u"Hábitos"_s;
    } else if (in.ref.is<HistoryViewRef>()) {
        m.title = u"Evolución"_s;
    } else if (in.ref.is<GardenViewRef>()) {
        m.title = u"Isla"_s;
    }
    m.titleEditable = m.list && m.canEdit && !m.isInbox;
    // The inbox and projects match neither branch and keep the glyph's initial value.
    if (m.list && !m.isInbox && !m.list->isProject()) m.glyph = Glyph::list;
    else if (m.filter) m.glyph = Glyph::filter;
    m.glyphPicksEmoji = m.glyph == Glyph::list && m.canEdit;
    m.showListSettings = m.list && !m.isInbox;
    m.showFilterOptions = m.filter.has_value();
    m.titleMenu = in.wide && (m.list || m.filter);
    // Only the list mode gets an empty state, and only when neither open nor done tasks exist,
    // unread done ones included.
    if (m.viewMode == u"list" && m.viewCount == 0)
        m.empty = emptyStateFor(in.ref, m.list, in.viewFilter.isEmpty(), in.search);
    m.habitsAboveEmpty = m.empty && in.ref.smartView() == SmartView::myDay && in.hasMyDayHabits;
    return m;
}

}  // namespace verdanel
