/*
 * Turns a list and its tasks into the columns a board shows, and turns drops, menu choices and
 * typed names into changes to that list. Reading goes through compute, which sorts tasks with
 * inColumnOf. Changing goes in two steps: pure functions build an ordered list of BoardWrite
 * values, and applyBoardWrites runs them on the AppController. One convention ties it together: an
 * open task with no bucket, or with a bucket that names no column, belongs to the first column,
 * while completed tasks go to a final column that is not among the names.
 */
#include "ui/views/board_model.h"

#include "records/view_ref.h"
#include "state/app_controller.h"

#include <QHash>
#include <algorithm>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kAddGlyph{0xE3D5};      // plus
constexpr IconGlyph kRenameGlyph{0xE3B5};   // pencil
constexpr IconGlyph kLeftGlyph{0xE059};     // arrow left
constexpr IconGlyph kRightGlyph{0xE06D};    // arrow right
constexpr IconGlyph kNewGlyph{0xE543};      // a column added on the right
constexpr IconGlyph kRemoveGlyph{0xE4A7};   // trash

}  // namespace

// Without a list the board still gets two default columns; compute then leaves them read-only.
QStringList boardColumnNames(const std::optional<TaskList>& list) {
    return list ? list->boardColumns() : QStringList{u"Por hacer"_s, u"En curso"_s};
}

// Gives no index for a completed task, whatever its bucket. It can answer 0 even when names is
// empty, so callers that index with the result need at least one column.
std::optional<int> inColumnOf(const Task& task, const QStringList& names) {
    if (task.isCompleted()) return std::nullopt;
    if (!task.bucket) return 0;
    const qsizetype i = names.indexOf(*task.bucket);
    // A bucket whose column was removed or renamed elsewhere falls back to the first column, so
    // the task stays visible.
    return i < 0 ? 0 : int(i);
}

QList<Task> inColumn(int i, const QList<Task>& tasks, const QStringList& names) {
    QList<Task> out;
    for (const Task& t : tasks)
        if (inColumnOf(t, names) == i) out.append(t);
    return out;
}

// The inverse of inColumnOf for open tasks: the first column is stored as no bucket rather than by
// its name. An index past the end also gives no bucket.
std::optional<QString> bucketOf(int i, const QStringList& names) {
    if (i <= 0 || i >= names.size()) return std::nullopt;
    return names[i];
}

// Below 840 the column takes 84% of the window, kept within 260 to 340: 360 gives 302, 300 gives
// 260 and 500 gives 340.
int boardColumnWidth(int windowWidth) {
    if (windowWidth >= 840) return 304;
    return std::clamp(int(0.84 * windowWidth), 260, 340);
}

// No index means the column of completed tasks. The first column is neutral and later ones go by
// the remainder of 4: 1 is info, 2 pink, 3 warn, and both 4 and 5 are info again.
PhaseTone phaseTone(std::optional<int> index) {
    if (!index) return {&TolvaTokens::accent, &TolvaTokens::accentSoft};
    if (*index == 0) return {&TolvaTokens::inkFaint, &TolvaTokens::panel};
    switch (*index % 4) {
    case 2: return {&TolvaTokens::pink, &TolvaTokens::pinkSoft};
    case 3: return {&TolvaTokens::warn, &TolvaTokens::warnSoft};
    default: return {&TolvaTokens::info, &TolvaTokens::infoSoft};
    }
}

// Keys come out in the order of the titles, one for each. "A", "A", "A-2" gives "A", "A-2",
// "A-2-2": the third title is new, but its plain key is already taken, so it gets a suffix too.
QStringList distinctKeys(const QStringList& titles) {
    QStringList keys;
    QHash<QString, int> seen;
    for (const QString& t : titles) {
        const int n = ++seen[t];
        QString key = n == 1 ? t : t + u'-' + QString::number(n);
        // A generated key may equal a later title ("A", "A", "A-2"): count on until it is free.
        for (int k = n; keys.contains(key); ++k) key = t + u'-' + QString::number(k + 1);
        keys.append(key);
    }
    return keys;
}

BoardModel BoardModel::compute(const std::optional<TaskList>& list, const QList<Task>& tasks, int windowWidth) {
    BoardModel m;
    m.listId = list ? list->id : QString();
    m.names = boardColumnNames(list);
    m.canEdit = list && list->canEdit();
    m.width = boardColumnWidth(windowWidth);
    const int n = int(m.names.size());

    // One pass sorts the tasks into their columns, keeping their order.
    QList<QList<Task>> open(n);
    QList<Task> done;
    for (const Task& t : tasks) {
        // The index is used unchecked, which relies on inColumnOf staying within the names.
        if (const std::optional<int> i = inColumnOf(t, m.names)) open[*i].append(t);
        else done.append(t);
    }
    QStringList titles = m.names;
    // The completed column joins the titles last, so if a user column has the same title, that one
    // keeps the plain key and this one gets the suffix.
    titles.append(kBoardDoneTitle);
    const QStringList keys = distinctKeys(titles);
    for (int i = 0; i < n; ++i) {
        BoardColumnModel c;
        c.title = m.names[i];
        c.key = keys[i];
        c.index = i;
        c.items = std::move(open[i]);
        c.tone = phaseTone(i);
        // A lone column has no other place to go, so it cannot be dragged.
        c.movable = m.canEdit && n >= 2;
        c.menu = m.canEdit;
        c.composer = m.canEdit;
        c.takesDrops = m.canEdit;
        c.emptyText = m.canEdit ? u"Arrastra tareas aquí"_s : u"Sin tareas"_s;
        m.columns.append(std::move(c));
    }
    BoardColumnModel d;
    d.title = kBoardDoneTitle;
    d.key = keys.last();
    d.items = std::move(done);
    d.tone = phaseTone(std::nullopt);
    // Reads the items just moved into d, so it must come after that assignment; done is no longer
    // usable here.
    d.clearDone = m.canEdit && !d.items.isEmpty();
    d.takesDrops = m.canEdit;
    d.emptyText = u"Lo que termines aparece aquí"_s;
    m.columns.append(std::move(d));
    m.newColumnTile = m.canEdit;
    return m;
}

// --- Writes ------------------------------------------------------------------------------------

BoardWrite BoardWrite::move(const QString& taskId, std::optional<QString> bucket, bool done) {
    BoardWrite w;
    w.kind = Kind::moveToColumn;
    w.taskId = taskId;
    w.bucket = std::move(bucket);
    w.done = done;
    return w;
}

BoardWrite BoardWrite::place(const QString& taskId, const QString& targetId, bool after) {
    BoardWrite w;
    w.kind = Kind::placeTask;
    w.taskId = taskId;
    w.targetId = targetId;
    w.after = after;
    return w;
}

BoardWrite BoardWrite::setBucket(const QString& taskId, std::optional<QString> bucket) {
    BoardWrite w;
    w.kind = Kind::setBucket;
    w.taskId = taskId;
    w.bucket = std::move(bucket);
    return w;
}

BoardWrite BoardWrite::setColumns(const QString& listId, const QStringList& columns) {
    BoardWrite w;
    w.kind = Kind::setColumns;
    w.listId = listId;
    w.columns = columns;
    return w;
}

bool cardTakes(const Task& dragged, const Task& card) { return dragged.id != card.id && !dragged.parentId; }

// The order of the writes matters: the task first changes column, then takes its place beside
// another card. columnCards are the cards of the target column in display order.
QList<BoardWrite> boardDropWrites(const QStringList& names, const Task& dragged, const BoardDrop& drop,
                                  const QList<Task>& columnCards) {
    QList<BoardWrite> out;
    switch (drop.on) {
    case BoardDrop::On::done:
        out.append(BoardWrite::move(dragged.id, std::nullopt, true));
        break;
    case BoardDrop::On::card:
        if (dragged.id == drop.cardId || dragged.parentId) break;
        // A completed task has no column, so it compares unequal and is moved as well; within the
        // same column only the placing is needed.
        if (inColumnOf(dragged, names) != drop.column)
            out.append(BoardWrite::move(dragged.id, bucketOf(drop.column, names)));
        out.append(BoardWrite::place(dragged.id, drop.cardId, drop.after));
        break;
    case BoardDrop::On::column: {
        out.append(BoardWrite::move(dragged.id, bucketOf(drop.column, names)));
        // Dropping on the column itself means the end: the task goes after the last card other
        // than itself. If there is none, the move alone is enough.
        for (auto it = columnCards.crbegin(); it != columnCards.crend(); ++it)
            if (it->id != dragged.id) {
                out.append(BoardWrite::place(dragged.id, it->id, true));
                break;
            }
        break;
    }
    }
    return out;
}

// Converts a drop beside a column into the index after the dragged one is taken out. Dragging 0 to
// before 2 gives 1, since the removal shifts the target left; dragging 2 to after 0 also gives 1.
int columnDropIndex(int from, int target, bool after) {
    int to = after ? target + 1 : target;
    if (from < to) --to;
    return to;
}

QList<BoardWrite> reorderColumnsWrites(const QString& listId, const QStringList& names, int from, int to,
                                       const QList<Task>& listTasks) {
    const int n = int(names.size());
    if (from == to || from < 0 || to < 0 || from >= n || to >= n) return {};
    QStringList moved = names;
    // takeAt runs before the insertion, so `to` counts positions in the shortened list, as
    // columnDropIndex returns it.
    moved.insert(to, moved.takeAt(from));
    QList<BoardWrite> out;
    // Tasks without a valid bucket follow whichever column is first, so a new first column would
    // pull them along. With A, B, C turned into B, A, C, those tasks are given "A" explicitly, and
    // tasks in "B" lose their bucket, as the first column's tasks are stored. Completed tasks and
    // subtasks are left alone.
    if (moved.first() != names.first()) {
        const QString oldFirst = names.first(), newFirst = moved.first();
        for (const Task& t : listTasks) {
            if (t.isCompleted() || t.parentId) continue;
            if (!t.bucket || !names.contains(*t.bucket)) out.append(BoardWrite::setBucket(t.id, oldFirst));
            else if (*t.bucket == newFirst) out.append(BoardWrite::setBucket(t.id, std::nullopt));
        }
    }
    out.append(BoardWrite::setColumns(listId, moved));
    return out;
}

// The ids are the values columnActionWrites tests, so both must change together; "add" yields no
// writes there. Removal is offered only while another column remains, matching the check made
// there.
QList<MenuEntry> columnItems(int i, int n) {
    QList<MenuEntry> out{menuItem(u"add"_s, kAddGlyph, u"Añadir una tarea aquí"_s),
                         menuItem(u"rename"_s, kRenameGlyph, u"Cambiar nombre"_s)};
    if (i > 0) out.append(menuItem(u"left"_s, kLeftGlyph, u"Mover a la izquierda"_s));
    if (i < n - 1) out.append(menuItem(u"right"_s, kRightGlyph, u"Mover a la derecha"_s));
    out.append(menuItem(u"new"_s, kNewGlyph, u"Nueva columna a la derecha"_s));
    if (n > 1) {
        out.append(menuDivider());
        out.append(menuItem(u"delete"_s, kRemoveGlyph, u"Quitar la columna"_s));
    }
    return out;
}

QList<BoardWrite> columnActionWrites(const QString& listId, const QStringList& names, int i, const QString& value,
                                     const std::optional<QString>& text, const QList<Task>& listTasks) {
    const int n = int(names.size());
    if (i < 0 || i >= n) return {};
    QStringList next = names;
    const QString answer = text ? text->trimmed() : QString();
    if (value == u"rename") {
        if (answer.isEmpty()) return {};
        const QString old = names[i];
        next[i] = answer;
        QList<BoardWrite> out{BoardWrite::setColumns(listId, next)};
        // Tasks store the column's name, so they must be rewritten or they would fall into the
        // first column. Completed tasks and subtasks are included; tasks without a bucket need
        // nothing.
        for (const Task& t : listTasks)
            if (t.bucket == old) out.append(BoardWrite::setBucket(t.id, answer));
        return out;
    }
    if (value == u"left" || value == u"right") {
        const int to = value == u"left" ? i - 1 : i + 1;
        if (to < 0 || to >= n) return {};
        next.insert(to, next.takeAt(i));
        return {BoardWrite::setColumns(listId, next)};
    }
    if (value == u"new") {
        if (answer.isEmpty()) return {};
        next.insert(i + 1, answer);
        return {BoardWrite::setColumns(listId, next)};
    }
    if (value == u"delete") {
        if (n <= 1) return {};
        // No task is rewritten: open tasks whose bucket no longer names a column show up in the
        // first one through inColumnOf.
        next.removeAt(i);
        return {BoardWrite::setColumns(listId, next)};
    }
    return {};
}

QList<BoardWrite> appendColumnWrites(const std::optional<TaskList>& list, const QString& name) {
    const QString trimmed = name.trimmed();
    if (!list || trimmed.isEmpty()) return {};
    QStringList names = boardColumnNames(list);
    names.append(trimmed);
    return {BoardWrite::setColumns(list->id, names)};
}

// Runs the writes in order and looks each task up just before use, so a placing that follows a
// move reads the task as the controller then holds it. A move or placing whose task is not found
// is skipped.
void applyBoardWrites(AppController& c, const QList<BoardWrite>& writes) {
    for (const BoardWrite& w : writes) {
        switch (w.kind) {
        case BoardWrite::Kind::moveToColumn:
            if (const std::optional<Task> t = c.task(w.taskId)) c.moveToColumn(*t, w.bucket, w.done);
            break;
        case BoardWrite::Kind::placeTask: {
            const std::optional<Task> moved = c.task(w.taskId), target = c.task(w.targetId);
            if (moved && target) c.placeTask(*moved, *target, w.after);
            break;
        }
        case BoardWrite::Kind::setBucket: c.setBucket(w.taskId, w.bucket); break;
        case BoardWrite::Kind::setColumns: c.setColumns(w.listId, w.columns); break;
        }
    }
}

std::optional<QString> addToColumn(AppController& c, const QString& listId, const QStringList& names, int i,
                                   const QString& text) {
    const QString title = text.trimmed();
    if (title.isEmpty()) return std::nullopt;
    const std::optional<QString> id = c.addTask(ListViewRef{listId}, title);
    // A task for the first column keeps no bucket, in line with bucketOf; an index out of range
    // ends there too.
    if (id && i > 0 && i < names.size()) c.setBucket(*id, names[i]);
    return id;
}

}  // namespace verdanel
