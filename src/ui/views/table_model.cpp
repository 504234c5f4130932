/*
 * Turns a list of tasks and the table's small state into the rows, columns and footer that a view
 * can paint, with no widget involved. compute splits the tasks into open and done, sorts each
 * part, then emits rows top to bottom: open tasks, grouped or flat, followed by the done section.
 * The free functions hold the rules for sorting, phases, editing and footer wording, and compute
 * calls them while it fills the rows. The two toggle functions change only TableState, so their
 * effect shows up once compute runs again with that state.
 */
#include "ui/views/table_model.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace verdanel {

namespace {

// Absent values after present ones; present ones by their own order.
template <class T>
int cmpOpt(const std::optional<T>& a, const std::optional<T>& b) {
    // Two absent values tie, which leaves their order to the stable sort.
    if (!a && !b) return 0;
    if (!a) return 1;
    if (!b) return -1;
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

int cmpInt(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Sorts indices rather than tasks and copies the tasks out once at the end. Manual order ignores
// `ascending`.
QList<Task> tableSorted(const QList<Task>& tasks, TableSort sort, bool ascending) {
    if (sort == TableSort::manual || tasks.size() < 2) return tasks;
    // The sign multiplies the whole comparison, so a descending sort also puts tasks without a
    // value first. Ties stay at 0 either way: equal tasks keep their incoming order in both
    // directions instead of being reversed.
    const int sign = ascending ? 1 : -1;
    std::vector<int> order(size_t(tasks.size()));
    std::iota(order.begin(), order.end(), 0);
    if (sort == TableSort::title) {
        // Lower-cased once per task; compared by UTF-16 units, not by the locale's collation,
        // so "Árbol" sorts after "zanahoria".
        std::vector<QString> lowered;
        lowered.reserve(order.size());
        for (const Task& t : tasks) lowered.push_back(t.title.toLower());
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return sign * lowered[size_t(a)].compare(lowered[size_t(b)]) < 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int ia, int ib) {
            const Task& a = tasks[ia];
            const Task& b = tasks[ib];
            int c = 0;
            switch (sort) {
            case TableSort::bucket: c = cmpOpt(a.bucket, b.bucket); break;
            case TableSort::startDate: c = cmpOpt(a.startDate, b.startDate); break;
            case TableSort::dueDate: c = cmpOpt(a.dueDate, b.dueDate); break;
            // Negated so that ascending, the direction a first header click gives, lists important
            // tasks before the others.
            case TableSort::important: c = -cmpInt(a.isImportant, b.isImportant); break;
            default: break;
            }
            return sign * c < 0;
        });
    }
    QList<Task> out;
    out.reserve(tasks.size());
    for (int i : order) out.append(tasks[i]);
    return out;
}

void tableToggleSort(TableState& state, TableSort column) {
    if (state.sort == column) {
        state.ascending = !state.ascending;
    } else {
        state.sort = column;
        state.ascending = true;
    }
}

void tableToggleGroup(TableState& state, const QString& key) {
    // remove returns false when the key was not in the set, meaning the group was open, and only
    // then is it inserted.
    if (!state.collapsedGroups.remove(key)) state.collapsedGroups.insert(key);
}

int tablePhaseIndex(const Task& task, const QStringList& columns) {
    if (!task.bucket || columns.isEmpty()) return 0;
    // indexOf gives -1 for a bucket that is not among the columns; the clamp turns that into the
    // first column.
    return std::max<int>(0, int(columns.indexOf(*task.bucket)));
}

QString tablePhaseLabel(const Task& task, const QStringList& columns) {
    if (task.isCompleted()) return u"Hecho"_s;
    if (task.bucket) return *task.bucket;
    return columns.isEmpty() ? QString() : columns.first();
}

bool tableCanEditTask(const Task& task, const std::optional<TaskList>& list, bool canEdit,
                      const QHash<QString, SharedList>& lists) {
    // With a shown list, lacking rights there settles it, whatever the task's own list says.
    if (list && !canEdit) return false;
    // The task's own list decides too, so a row never offers an edit its list would refuse.
    const SharedList own = lists.value(task.listId);
    if (own) return own->canEdit();
    // Reached when the task's own list is not in `lists`. The task is then editable only if it
    // belongs to the shown list; without a shown list the answer is no.
    return list && list->id == task.listId && canEdit;
}

// The open count is kept even at zero, while the other parts drop out: 1 open, 0 overdue and 2
// done give "1 pendiente · 2 hechas".
QString tableFooterText(int open, int overdue, int done) {
    QStringList parts{QString::number(open) + (open == 1 ? u" pendiente"_s : u" pendientes"_s)};
    if (overdue > 0) parts << QString::number(overdue) + (overdue == 1 ? u" vencida"_s : u" vencidas"_s);
    if (done > 0) parts << QString::number(done) + (done == 1 ? u" hecha"_s : u" hechas"_s);
    return parts.join(u" · "_s);
}

int TableModel::tableWidth(int available) const { return std::max(minWidth, available - 2 * margin); }

QList<TableModel::Box> TableModel::layout(int width) const {
    int fixed = 0;
    for (const TableColumnSpec& h : headers) fixed += h.width;
    QList<Box> out;
    int x = 0;
    for (const TableColumnSpec& h : headers) {
        // The task column's own width is 0, so `fixed` sums just the others. In a narrow table
        // without phase or assignee that is 62 + 96 + 48 = 206, and a width of 366 leaves the task
        // column 160.
        const int w = h.column == TableColumn::task ? std::max(0, width - fixed) : h.width;
        out.append({h.column, x, w});
        x += w;
    }
    return out;
}

TableModel TableModel::compute(const TableInputs& in) {
    TableModel m;
    m.state = in.state;
    m.wide = in.wide;
    m.margin = in.wide ? 24 : 12;
    m.showPhase = in.list && !in.list->isArea();
    m.showAssignee = in.list && in.list->memberCount > 1;
    if (!m.showAssignee)
        m.showAssignee = std::any_of(in.tasks.begin(), in.tasks.end(), [](const Task& t) { return t.assigneeId; });
    m.columns = in.list ? in.list->boardColumns() : QStringList{};
    // From here on the columns are not empty, so a task without a bucket gets the first one as its
    // phase label.
    if (m.columns.isEmpty()) m.columns = {u"Por hacer"_s, u"En curso"_s};

    // Columns.
    const bool wide = in.wide;
    m.headers.append({TableColumn::lead, {}, {}, false, 62, std::nullopt});
    m.headers.append({TableColumn::task, u"TAREA"_s, {}, false, 0, TableSort::title});
    if (m.showPhase) {
        if (wide) m.headers.append({TableColumn::phase, u"FASE"_s, {}, false, 140, TableSort::bucket});
        else m.headers.append({TableColumn::phase, {}, u"Fase"_s, true, 36, TableSort::bucket});
    }
    if (wide) m.headers.append({TableColumn::start, u"INICIO"_s, {}, false, 112, TableSort::startDate});
    m.headers.append({TableColumn::due, wide ? u"VENCIMIENTO"_s : u"FECHA"_s, {}, false, wide ? 132 : 96,
                      TableSort::dueDate});
    m.headers.append({TableColumn::importance, {}, u"Importante"_s, true, 48, TableSort::important});
    if (wide && m.showAssignee) m.headers.append({TableColumn::assignee, u"ASIGNADA A"_s, {}, false, 132, std::nullopt});
    if (wide) {
        m.headers.append({TableColumn::labels, u"ETIQUETAS"_s, {}, false, 150, std::nullopt});
        m.headers.append({TableColumn::trash, {}, {}, false, 36, std::nullopt});
    }
    // Covers the lead slot plus the least room for the task column: 358 - 62 = 296 when wide, 198
    // - 62 = 136 when narrow. The loop below skips those two columns and adds the rest, so a wide
    // table without phase or assignee needs 358 + 112 + 132 + 48 + 150 + 36 = 836.
    m.minWidth = wide ? 358 : 198;
    for (const TableColumnSpec& h : m.headers)
        if (h.column != TableColumn::lead && h.column != TableColumn::task) m.minWidth += h.width;

    // Open and done tasks, each sorted on its own.
    QList<Task> open, done;
    for (const Task& t : in.tasks) (t.isCompleted() ? done : open).append(t);
    m.open = tableSorted(open, in.state.sort, in.state.ascending);
    m.done = tableSorted(done, in.state.sort, in.state.ascending);
    m.empty = m.open.isEmpty() && m.done.isEmpty();
    m.showFooter = !m.empty;
    m.showClearSort = in.state.sort != TableSort::manual;

    const QString today = dates::todayIso(in.now);
    // Thousands of rows share a few dozen dates: each date (with its time) is worded and judged once.
    struct DueWords {
        QString label;
        bool overdue = false;
    };
    QHash<QString, DueWords> dueWords;
    // The returned reference points into the hash, and a later call may insert and move the
    // entries. Finish with one result before asking for the next.
    const auto wordsOf = [&](const QDate& date, const std::optional<QString>& time) -> const DueWords& {
        const QString iso = isoDate(date);
        const QString key = time ? iso + u' ' + *time : iso;
        auto it = dueWords.find(key);
        if (it == dueWords.end())
            it = dueWords.insert(key, {dates::dueLabel(iso, time, in.now), dates::isOverdue(iso, time, in.now)});
        return *it;
    };
    int overdue = 0;
    // Counts from the sorted open tasks, not from the rows, so folding a group or unfolding
    // subtasks leaves the footer unchanged.
    for (const Task& t : m.open)
        if (t.dueDate && wordsOf(*t.dueDate, t.dueTime).overdue) ++overdue;
    m.footer = tableFooterText(int(m.open.size()), overdue, int(m.done.size()));

    // Every row's cells, built for every row on every refresh.
    m.rows.reserve(m.open.size() + (in.state.showDone ? m.done.size() : 0) + 8);
    // A lambda cannot name itself, so it receives itself as `self` to add subtasks. Since hasFold
    // is false for a subtask, the recursion stops after one level.
    const auto addTask = [&](const Task& t, bool isSubtask, const auto& self) -> void {
        TableRow r;
        r.kind = TableRow::Kind::task;
        r.task = t;
        r.isSubtask = isSubtask;
        r.height = isSubtask ? kTableSubtaskHeight : kTableRowHeight;
        r.canEdit = tableCanEditTask(t, in.list, in.canEdit, in.lists);
        r.hasFold = !isSubtask && t.subtaskCount > 0;
        r.expanded = r.hasFold && in.state.expanded.contains(t.id);
        r.selected = in.selectedTaskId && *in.selectedTaskId == t.id;
        r.phaseIndex = t.isCompleted() ? -1 : tablePhaseIndex(t, m.columns);
        r.phaseLabel = tablePhaseLabel(t, m.columns);
        if (t.startDate) r.startText = wordsOf(*t.startDate, std::nullopt).label;
        if (t.dueDate) {
            const DueWords& words = wordsOf(*t.dueDate, t.dueTime);
            r.dueText = words.label;
            if (!t.isCompleted()) {
                // Overdue is tested first and wins when a task due today already counts as
                // overdue. Completed tasks get no highlight.
                if (words.overdue) r.dueHighlight = DateHighlight::overdue;
                else if (isoDate(*t.dueDate) == today) r.dueHighlight = DateHighlight::today;
            }
        }
        if (t.assigneeId) {
            const auto p = in.profiles.constFind(*t.assigneeId);
            if (p != in.profiles.constEnd()) r.assignee = *p;
        }
        r.canAssign = r.canEdit && !in.members.value(t.listId).isEmpty();
        r.shownLabels = t.labels.mid(0, 3);
        m.rows.append(std::move(r));
        // `r` has been moved from, so the flag is read from the stored row, before the loop
        // appends more rows behind it.
        if (!isSubtask && m.rows.last().expanded)
            for (const Task& s : in.subtasks.value(t.id)) self(s, true, self);
    };
    const auto header = [&](TableRow::Kind kind, const QString& key, const QString& title, int count, bool collapsed,
                            bool muted) {
        TableRow r;
        r.kind = kind;
        r.groupKey = key;
        r.title = title;
        r.count = count;
        r.collapsed = collapsed;
        r.muted = muted;
        r.height = kTableGroupHeight;
        m.rows.append(std::move(r));
    };

    if (!in.grouper) {
        for (const Task& t : m.open) addTask(t, false, addTask);
    } else if (!m.open.isEmpty()) {
        // The grouper receives the tasks already sorted; groups and their tasks appear in the
        // order it returns.
        for (const TaskGroup& g : in.grouper(m.open)) {
            // Recorded for folded groups too, so the key list does not shrink as groups are
            // folded.
            m.groupKeys << g.key;
            const bool folded = in.state.collapsedGroups.contains(g.key);
            header(TableRow::Kind::group, g.key, g.label, int(g.tasks.size()), folded, false);
            if (!folded)
                for (const Task& t : g.tasks) addTask(t, false, addTask);
        }
    }
    if (!m.done.isEmpty()) {
        // The header appears whenever there are done tasks, with their full count even while
        // folded. It is muted when the open tasks are not grouped.
        header(TableRow::Kind::done, {}, in.doneTitle, int(m.done.size()), !in.state.showDone, !in.grouper);
        if (in.state.showDone)
            for (const Task& t : m.done) addTask(t, false, addTask);
    }
    return m;
}

}  // namespace verdanel
