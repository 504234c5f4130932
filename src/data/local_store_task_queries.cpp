// Task queries: the views, smart counts, subtasks, single tasks, history, saved filters and
// the ordering keys new tasks are placed against.
#include "data/filter_sql.h"
#include "data/list_ids.h"
#include "data/local_store.h"
#include "data/local_store_sql.h"
#include "data/statement_row.h"
#include "data/task_reader.h"
#include "data/task_search_index.h"

#include "core/task_filter.h"
#include "records/json_read.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QJsonArray>
#include <algorithm>
#include <sqlite3.h>

namespace verdanel {

using namespace Qt::StringLiterals;
using store_sql::kLabelsArray;
using store_sql::kListName;
using store_sql::ListIds;
using store_sql::kOrderAll;

namespace {

// Every displayable task is `tasks` joined to its list (alias l), plus the values screens show
// beside it. ?1 is always the day the My Day flag is computed for. Two forms give the same
// values:
//   - perRow: correlated subqueries, each an index lookup (tasks_parent, the primary keys,
//     comments_task, attachments_task, my_day, reminders_task); for a single task or a few;
//   - gathered: only the list's values and the parent title come from SQL; the counts and
//     flags are gathered by one statement (TaskExtras) and looked up by task id. Views over
//     most of the table gather them for the whole store; a list or an area for the tasks its
//     condition selects, which from a few hundred rows on costs about half of the per-row
//     subqueries (whose cursors are opened and closed again for every row). Read its rows with
//     readWithExtras.
// The parent title is looked up only for subtasks in both.
enum class Form { perRow, gathered, forFilter };

const QString kParentTitle =
    u"CASE WHEN t.parent_id IS NOT NULL THEN (SELECT p.title FROM tasks p WHERE p.id = t.parent_id) END AS parent_title"_s;

const QString& perRowColumns() {
    static const QString columns = u"t.*, "_s + kListName +
                                   uR"( AS list_name, l.emoji AS list_emoji,
 (SELECT COUNT(*) FROM tasks s WHERE s.parent_id = t.id) AS subtask_count,
 (SELECT COUNT(*) FROM tasks s WHERE s.parent_id = t.id AND s.completed_at IS NOT NULL) AS subtask_done, )"_s +
                                   kParentTitle + uR"(,
 (SELECT COUNT(*) FROM comments c WHERE c.task_id = t.id) AS comment_count,
 (SELECT COUNT(*) FROM attachments a WHERE a.task_id = t.id) AS attachment_count,
 EXISTS (SELECT 1 FROM my_day d WHERE d.task_id = t.id AND d.day = ?1) AS in_my_day,
 EXISTS (SELECT 1 FROM reminders r WHERE r.task_id = t.id) AS has_reminder)"_s;
    return columns;
}

const QString& gatheredColumns() {
    static const QString columns =
        u"t.*, "_s + kListName + u" AS list_name, l.emoji AS list_emoji, "_s + kParentTitle;
    return columns;
}

// The tasks whose counts and flags a gathered statement needs: every task (no `where`), or those
// `where` (a condition on tasks t joined to their list l, its parameters from ?2 on bound from
// `args`) selects.
struct ExtrasScope {
    QString where;
    QStringList args;
};

// Every row of a gathered or forFilter statement with its counts and flags (My Day for `day`)
// handed to `visit`. The extras are gathered after the first step, inside the read snapshot
// that step opened, so they describe the same state as the rows.
template <typename Visit>
void forEachWithExtras(sql::Database& db, sql::Statement& statement, const QString& day, Visit visit,
                       const ExtrasScope& scope = {}) {
    const bool any = statement.step();
    if (!any) return;
    static const QString scopeIds = u"SELECT t.id FROM tasks t JOIN lists l ON l.id = t.list_id WHERE "_s;
    const TaskExtras extras = scope.where.isEmpty() ? TaskExtras::gather(db, day)
                                                    : TaskExtras::gather(db, day, scopeIds + scope.where, scope.args);
    const TaskReader reader(statement, &extras);
    do {
        visit(reader.read());
    } while (statement.step());
}

// The rows of a gathered statement for which `keep` holds.
template <typename Keep>
QList<Task> readWithExtras(sql::Database& db, sql::Statement& statement, const QString& day, Keep keep) {
    QList<Task> out;
    forEachWithExtras(db, statement, day, [&](Task&& t) {
        if (keep(t)) out.append(std::move(t));
    });
    return out;
}

QList<Task> readWithExtras(sql::Database& db, sql::Statement& statement, const QString& day,
                           const ExtrasScope& scope = {}) {
    QList<Task> out;
    forEachWithExtras(db, statement, day, [&](Task&& t) { out.append(std::move(t)); }, scope);
    return out;
}

// Only what filter evaluation reads (list, dates, labels, texts, repeat, completion; My Day and
// reminders come with the extras).
const QString kFilterColumns = u"t.*"_s;

QString taskQuery(const QString& where, const QString& order = {}, Form form = Form::perRow) {
    QString sql;
    switch (form) {
    case Form::perRow:
        sql = u"SELECT "_s + perRowColumns() + u" FROM tasks t JOIN lists l ON l.id = t.list_id"_s;
        break;
    case Form::gathered:
        sql = u"SELECT "_s + gatheredColumns() + u" FROM tasks t JOIN lists l ON l.id = t.list_id"_s;
        break;
    case Form::forFilter:
        sql = u"SELECT "_s + kFilterColumns + u" FROM tasks t JOIN lists l ON l.id = t.list_id"_s;
        break;
    }
    sql += u" WHERE "_s + where;
    if (!order.isEmpty()) sql += u" ORDER BY "_s + order;
    return sql;
}

// Orders of the views; "x IS NULL" sorts rows that have x first (false before true).
const QString kOrderList = u"t.position <> '', t.position, t.created_at DESC"_s;

// `text` with LIKE's wildcards and the escape character itself taken literally (ESCAPE '\').
QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

// The search condition: one clause per word, all required, each word bound as a parameter
// numbered from `firstParam`. Empty when there is no word.
struct SearchWhere {
    QString where;
    QStringList params;
};

SearchWhere searchWhere(const QString& search, int firstParam) {
    SearchWhere out;
    const QStringList words = searchWords(search);
    QStringList clauses;
    int n = firstParam;
    for (const QString& word : words) {
        const QString p = u"?"_s + QString::number(n++);
        if (word.size() > 1 && word.startsWith(u'#')) {
            out.params.append(likeLiteral(word.mid(1).toLower()) + u'%');
            clauses.append(u"EXISTS (SELECT 1 FROM json_each("_s + kLabelsArray + u") j WHERE j.value LIKE "_s + p +
                           u" ESCAPE '\\')"_s);
        } else {
            out.params.append(u'%' + likeLiteral(word) + u'%');
            clauses.append(u"(t.title LIKE "_s + p + u" ESCAPE '\\' OR t.notes LIKE "_s + p +
                           u" ESCAPE '\\' OR t.labels LIKE "_s + p + u" ESCAPE '\\')"_s);
        }
    }
    out.where = clauses.join(u" AND "_s);
    return out;
}

std::optional<QString> optionalText(sql::Database& db, const QString& sql, const QString& arg) {
    const auto v = db.scalar(sql, arg);
    if (!v || !v->isString()) return std::nullopt;
    return v->toString();
}

// The user's lists as filter evaluation needs them for `defs`: with their task counts only when a
// condition reads a project's progress, and none when no condition asks about a task's list
// (filterMatches looks the list up only for those conditions).
QList<TaskList> listsForFilters(LocalStore& store, sql::Database& db, const std::vector<const FilterDef*>& defs,
                                const QString& userId) {
    if (std::none_of(defs.begin(), defs.end(), [](const FilterDef* d) { return asksAboutList(*d); })) return {};
    if (std::any_of(defs.begin(), defs.end(), [](const FilterDef* d) { return readsListCounts(*d); }))
        return store.lists(userId);
    return queryAll<TaskList>(db,
                              u"SELECT l.*, m.role AS role, m.position AS position FROM members m"
                              u" JOIN lists l ON l.id = m.list_id WHERE m.user_id = ?"_s,
                              userId);
}

// The condition, order and form of a list view (the list itself and its child lists, an area's
// lists, top-level tasks only) or of a smart view other than My Day. Its one parameter, the list
// or the user, is ?2; a per-row form also reads the day as ?1.
struct ViewSql {
    QString where;
    QString order;
    Form form = Form::perRow;
    std::optional<QString> param;
    bool scoped = false;  // the extras gathered for the rows `where` selects, not the whole store
};

std::optional<ViewSql> viewSql(const ViewRef& view, const QString& userId) {
    const QString live = u"t.archived_at IS NULL"_s;
    ViewSql v;
    if (view.kind() == ViewRef::Kind::list) {
        // The lists come through their two indexes (an OR over l) rather than from a temporary
        // table of list ids: every temporary table takes fresh memory, and its pages fault in
        // each time.
        v.where = u"(l.id = ?2 OR l.group_id = ?2) AND +t.parent_id IS NULL AND "_s + live;
        v.order = kOrderList;
        v.form = Form::gathered;
        v.param = view.listId();
        v.scoped = true;
        return v;
    }
    if (view.kind() != ViewRef::Kind::smart) return std::nullopt;
    switch (*view.smartView()) {
    case SmartView::myDay:
        return std::nullopt;
    case SmartView::important:
        v.where = u"t.is_important = 1"_s;
        v.order = u"t.created_at DESC"_s;
        break;
    case SmartView::planned:
        // The views over most of the table gather their counts at once.
        v.where = u"t.due_date IS NOT NULL"_s;
        v.order = u"t.due_date, t.due_time IS NULL, t.due_time, t.created_at"_s;
        v.form = Form::gathered;
        break;
    case SmartView::assigned:
        v.where = u"t.assignee_id = ?2"_s;
        v.order = u"t.due_date IS NULL, t.due_date, t.created_at DESC"_s;
        v.param = userId;
        break;
    case SmartView::all:
        v.where = u"+t.parent_id IS NULL"_s;
        v.order = kOrderAll;
        v.form = Form::gathered;
        break;
    }
    v.where += u" AND "_s + live;
    return v;
}

// The rows of the view `v` that `where` (its own condition, or one that narrows it) selects.
QList<Task> readView(sql::Database& db, const ViewSql& v, const QString& where, const QString& todayIso) {
    auto s = db.prepare(taskQuery(where, v.order, v.form));
    if (v.param) s.bind(2, *v.param);
    if (v.form == Form::gathered) {
        if (!v.scoped) return readWithExtras(db, s, todayIso);
        return readWithExtras(db, s, todayIso, ExtrasScope{where, v.param ? QStringList{*v.param} : QStringList{}});
    }
    s.bind(1, todayIso);
    return readAll<Task>(s);
}

}  // namespace

// ---- views ----

QList<Task> LocalStore::tasksFor(const ViewRef& view, const QString& userId, const QString& todayIso,
                                 const QString& search) {
    const QString live = u"t.archived_at IS NULL"_s;
    switch (view.kind()) {
    case ViewRef::Kind::list:
    case ViewRef::Kind::smart: {
        if (view.smartView() == SmartView::myDay) {
            const QString sql = u"SELECT "_s + perRowColumns() +
                                u" FROM my_day md JOIN tasks t ON t.id = md.task_id JOIN lists l ON l.id = t.list_id"
                                u" WHERE md.day = ?1 AND "_s + live + u" ORDER BY md.position, t.created_at DESC"_s;
            return queryAll<Task>(*_db, sql, todayIso);
        }
        const ViewSql v = *viewSql(view, userId);
        return readView(*_db, v, v.where, todayIso);
    }
    case ViewRef::Kind::filter: {
        const auto saved = filter(view.filterId());
        const FilterDef& def = saved ? saved->definition : FilterDef::empty();
        const QList<TaskList> userLists = listsForFilters(*this, *_db, {&def}, userId);
        const FilterContext ctx = FilterContext::withLists(userId, todayIso, userLists, _clock);
        // SQL leaves out the tasks it knows the filter refuses; filterMatches decides the rest.
        const FilterSql chosen = filterSql(def, ctx, userLists, todayIso, 2);
        auto s = _db->prepare(taskQuery(live + u" AND ("_s + chosen.decision + u") IS NOT 0"_s, kOrderAll, Form::gathered));
        for (int i = 0; i < chosen.args.size(); ++i) s.bind(i + 2, chosen.args[i]);
        return readWithExtras(*_db, s, todayIso, [&](const Task& t) { return filterMatches(def, t, ctx); });
    }
    case ViewRef::Kind::search: {
        const SearchWhere sw = searchWhere(search, 2);
        if (sw.where.isEmpty()) return {};
        auto s = _db->prepare(
            taskQuery(u"("_s + sw.where + u") AND "_s + live, u"t.completed_at IS NOT NULL, "_s + kOrderAll));
        s.bind(1, todayIso);
        for (int i = 0; i < sw.params.size(); ++i) s.bind(i + 2, sw.params[i]);
        return readAll<Task>(s);
    }
    case ViewRef::Kind::garden:
    case ViewRef::Kind::history:
    case ViewRef::Kind::habits:
        break;
    }
    return {};
}

namespace {

// The open tasks of `view` (its condition, order and form `v`) with its completed ones counted.
OpenTasks readOpenTasks(sql::Database& db, const ViewSql& v, const ViewRef& view, const QString& todayIso,
                        const QStringList& leaveOut) {
    // A task is completed when its completion reads as an instant, as the task reader decides:
    // one whose completion does not read is open here as it is in the view.
    OpenTasks out;
    const QString open = v.where + u" AND (t.completed_at IS NULL OR instant_ms(t.completed_at) IS NULL)"_s;
    out.open = readView(db, v, open, todayIso);
    const QSet<QString> left(leaveOut.cbegin(), leaveOut.cend());
    if (!left.isEmpty()) out.open.removeIf([&](const Task& t) { return left.contains(t.id); });
    // The completed ones counted per list, with whether any has an assignee (text or blob, as
    // the reader takes it). Those of the "all" view, most of the table, come from
    // tasks_parent_done alone, counted per list before the lists are looked up.
    static const QString columns = u"t.list_id, COUNT(*) AS n, MAX(typeof(t.assignee_id) IN ('text', 'blob')) AS a"_s;
    // Most of the time no task is left out: then the condition is not asked of every row.
    const QString done = u" AND t.completed_at IS NOT NULL AND instant_ms(t.completed_at) IS NOT NULL"_s +
                         (leaveOut.isEmpty() ? QString() : u" AND t.id NOT IN (SELECT value FROM json_each(?1))"_s) +
                         u" GROUP BY t.list_id"_s;
    auto s = db.prepare(
        view.smartView() == SmartView::all
            ? u"SELECT g.* FROM (SELECT "_s + columns +
                  u" FROM tasks t INDEXED BY tasks_parent_done WHERE t.parent_id IS NULL AND t.archived_at IS NULL"_s +
                  done + u") g JOIN lists l ON l.id = g.list_id"_s
            : u"SELECT "_s + columns + u" FROM tasks t JOIN lists l ON l.id = t.list_id WHERE "_s + v.where + done);
    if (!leaveOut.isEmpty()) s.bind(1, json::compact(QJsonArray::fromStringList(leaveOut)));
    if (v.param) s.bind(2, *v.param);
    while (s.step()) {
        out.doneListIds.append(s.text(0));
        out.doneCount += int(s.int64(1));
        out.doneAssigned = out.doneAssigned || s.int64(2) != 0;
    }
    return out;
}

}  // namespace

std::optional<OpenTasks> LocalStore::openTasksFor(const ViewRef& view, const QString& userId,
                                                 const QString& todayIso, const QStringList& leaveOut) {
    const std::optional<ViewSql> v = viewSql(view, userId);
    if (!v) return std::nullopt;
    const qint64 dataVersion = _db->scalar(u"PRAGMA data_version"_s)->toInteger();
    if (_openRead && _openRead->view == view && _openRead->userId == userId && _openRead->todayIso == todayIso &&
        _openRead->leaveOut == leaveOut && _openRead->dataVersion == dataVersion) {
        OpenRead& last = *_openRead;
        ViewWrites& kept = last.writes;
        const bool rowsKept = kept.tasks == _viewWrites.tasks && kept.listRows == _viewWrites.listRows &&
                              kept.unseen == _viewWrites.unseen;
        if (rowsKept && kept.listValues == _viewWrites.listValues) return last.answer;
        // The "all" view asks nothing of a task's list but that it exists: a list written in place
        // changes only the name and emoji its rows show.
        if (rowsKept && view.smartView() == SmartView::all && !_db->inTransaction()) {
            auto s = _db->prepare(u"SELECT l.id AS list_id, "_s + kListName +
                                  u" AS list_name, l.emoji AS list_emoji FROM lists l"_s);
            const TaskReader reader(s);
            QHash<QString, Task> names;
            while (s.step()) {
                Task named = reader.read();
                names.insert(named.listId, std::move(named));
            }
            // Only rows whose list reads otherwise now are written (the answer's list may be shared).
            QList<Task>& rows = last.answer.open;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const Task& t = std::as_const(rows)[i];
                const auto it = names.constFind(t.listId);
                if (it == names.constEnd() || (t.listName == it->listName && t.listEmoji == it->listEmoji)) continue;
                Task& written = rows[i];
                written.listName = it->listName;
                written.listEmoji = it->listEmoji;
            }
            kept = _viewWrites;
            return last.answer;
        }
    }
    _openRead.reset();
    const OpenTasks out = readOpenTasks(*_db, *v, view, todayIso, leaveOut);
    // What a transaction has written may still be rolled back: kept only outside one.
    if (!_db->inTransaction()) _openRead = OpenRead{view, userId, todayIso, leaveOut, _viewWrites, dataVersion, out};
    return out;
}

QMap<SmartView, int> LocalStore::smartCounts(const QString& userId, const QString& todayIso) {
    // One pass over the open tasks for four counts; My Day goes from its own (small) table.
    auto s = _db->prepare(
        u"SELECT (SELECT COUNT(*) FROM my_day d JOIN tasks t ON t.id = d.task_id"
        u"         WHERE d.day = ?1 AND t.completed_at IS NULL),"
        u" COUNT(*) FILTER (WHERE is_important = 1),"
        u" COUNT(*) FILTER (WHERE due_date IS NOT NULL),"
        u" COUNT(*) FILTER (WHERE assignee_id = ?2),"
        u" COUNT(*) FILTER (WHERE parent_id IS NULL)"
        u" FROM tasks WHERE completed_at IS NULL"_s);
    s.bindAll(todayIso, userId);
    QMap<SmartView, int> out;
    s.step();
    for (int i = 0; i < int(kSmartViews.size()); ++i) out.insert(kSmartViews[i], int(s.int64(i)));
    return out;
}

// ---- other task readers ----

QList<Task> LocalStore::subtasks(const QString& parentId, const QString& todayIso) {
    return queryAll<Task>(*_db, taskQuery(u"t.parent_id = ?2"_s, u"t.position, t.created_at"_s), todayIso, parentId);
}

QHash<QString, QList<Task>> LocalStore::subtasksOf(const QStringList& parentIds, const QString& todayIso) {
    QHash<QString, QList<Task>> out;
    if (parentIds.isEmpty()) return out;
    // One statement for all parents (a view of hundreds of parents would otherwise run hundreds
    // of reads); the counts and flags are gathered for the same rows only.
    static const QString where = u"t.parent_id IN (SELECT value FROM json_each(?2))"_s;
    const QString ids = json::compact(QJsonArray::fromStringList(parentIds));
    auto s = _db->prepare(taskQuery(where, u"t.parent_id, t.position, t.created_at"_s, Form::gathered));
    s.bindAll(todayIso, ids);
    forEachWithExtras(*_db, s, todayIso, [&](Task&& t) {
        const QString parent = t.parentId.value_or(QString());
        out[parent].append(std::move(t));
    }, {where, {ids}});
    return out;
}

std::optional<Task> LocalStore::task(const QString& taskId, const QString& todayIso) {
    return queryOne<Task>(*_db, taskQuery(u"t.id = ?2"_s), todayIso, taskId);
}

QList<Task> LocalStore::listTasksIncludingArchived(const QString& listId, const QString& todayIso) {
    return queryAll<Task>(*_db, taskQuery(u"t.list_id = ?2 AND +t.parent_id IS NULL"_s), todayIso, listId);
}

QList<Task> LocalStore::plainTasks() {
    return queryAll<Task>(*_db, u"SELECT * FROM tasks WHERE +parent_id IS NULL"_s);
}

QList<Task> LocalStore::gardenTasks(const GardenTaskScope& scope) {
    // Each condition reads the columns as the task reader will (instant_ms, day_number, and the
    // assignee taken when it is text or a blob, else the creator, else ""), so that the rows left
    // out are exactly those no rule can count. In table order, as plainTasks reads them: the
    // bottles' sort keeps that order between equal creation times.
    static const QString condition = uR"(
 (instant_ms(completed_at) IS NULL
  AND CASE WHEN typeof(assignee_id) IN ('text', 'blob') THEN CAST(assignee_id AS TEXT)
           WHEN typeof(created_by) IN ('text', 'blob') THEN CAST(created_by AS TEXT) ELSE '' END = ?1
  AND ((typeof(postponed) <> 'integer' OR postponed >= 3)
       OR day_number(due_date) < ?4
       OR ((typeof(list_id) <> 'text' OR list_id IN (SELECT value FROM json_each(?2)))
           AND instant_ms(created_at) <= ?3)))
 OR ((completed_by = ?1 OR typeof(completed_by) = 'blob') AND instant_ms(completed_at) >= ?5))"_s;
    // The same condition over the two runs of tasks_parent_done, the open tasks and the others;
    // of the others only those that can meet it (a completion of this week, or one that does not
    // read) are picked, from the index alone, before their rows are looked up.
    static const QString columns =
        u"id, list_id, parent_id, due_date, assignee_id, completed_at, completed_by, created_by, created_at, postponed"_s;
    static const QString sql =
        u"SELECT "_s + columns + u" FROM (SELECT rowid AS r, "_s + columns +
        u" FROM tasks INDEXED BY tasks_parent_done WHERE parent_id IS NULL AND completed_at IS NULL AND ("_s +
        condition + u") UNION ALL SELECT rowid AS r, "_s + columns +
        u" FROM tasks WHERE rowid IN (SELECT rowid FROM tasks INDEXED BY tasks_parent_done WHERE parent_id IS NULL"
        u" AND completed_at IS NOT NULL AND COALESCE(instant_ms(completed_at) >= ?5, 1)) AND ("_s +
        condition + u")) ORDER BY r"_s;
    return queryAll<Task>(*_db, sql, scope.userId, json::compact(QJsonArray::fromStringList(scope.plainListIds)),
                          scope.createdBefore.toMSecsSinceEpoch(), scope.dueBefore.toJulianDay(),
                          scope.completedSince.toMSecsSinceEpoch());
}

QList<Task> LocalStore::gardenBottleTasks(const GardenTaskScope& scope, int count,
                                          const std::function<bool(const Task&)>& isBottle) {
    if (count <= 0) return {};
    // What a bottle needs, read as the task reader reads it: an open task of the user in a plain
    // list, postponed three times or created by the bound. The open tasks come from their run of
    // tasks_parent_done; of the others only those whose completion does not read.
    static const QString condition = uR"(
 CASE WHEN typeof(assignee_id) IN ('text', 'blob') THEN CAST(assignee_id AS TEXT)
      WHEN typeof(created_by) IN ('text', 'blob') THEN CAST(created_by AS TEXT) ELSE '' END = ?1
 AND (typeof(list_id) <> 'text' OR list_id IN (SELECT value FROM json_each(?2)))
 AND ((typeof(postponed) <> 'integer' OR postponed >= 3) OR instant_ms(created_at) <= ?3))"_s;
    static const QString columns =
        u"id, list_id, parent_id, due_date, assignee_id, completed_at, completed_by, created_by, created_at, postponed"_s;
    // The creation times sort as the bottles compare their texts, but for the years past 9999
    // (five digits): those come first, all of them.
    static const QString sql =
        u"SELECT "_s + columns + u", COALESCE(c >= ?4, 0) AS far FROM (SELECT rowid AS r, instant_ms(created_at) AS c, "_s +
        columns + u" FROM tasks INDEXED BY tasks_parent_done WHERE parent_id IS NULL AND completed_at IS NULL AND ("_s +
        condition + u") UNION ALL SELECT rowid AS r, instant_ms(created_at) AS c, "_s + columns +
        u" FROM tasks WHERE rowid IN (SELECT rowid FROM tasks INDEXED BY tasks_parent_done WHERE parent_id IS NULL"
        u" AND completed_at IS NOT NULL AND instant_ms(completed_at) IS NULL) AND ("_s +
        condition + u")) ORDER BY far DESC, c, r"_s;
    auto s = _db->prepare(sql);
    s.bind(1, scope.userId);
    s.bind(2, json::compact(QJsonArray::fromStringList(scope.plainListIds)));
    s.bind(3, scope.createdBefore.toMSecsSinceEpoch());
    s.bind(4, QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    const RecordReader<Task> reader(s);
    QList<Task> out;
    int taken = 0;
    while (taken < count && s.step()) {
        Task task = reader.read();
        if (!isBottle(task)) continue;
        if (s.int64(10) == 0) ++taken;
        out.append(std::move(task));
    }
    return out;
}

QList<Task> LocalStore::completedTasks(const std::optional<QString>& since, const QString& todayIso,
                                      const std::optional<QString>& until) {
    // The whole history reads most completed tasks (one scan, counts gathered at once); a bounded
    // one only a few, through tasks_parent_done.
    if (!since && !until) {
        auto s = _db->prepare(taskQuery(u"t.completed_at IS NOT NULL AND +t.parent_id IS NULL"_s,
                                        u"t.completed_at DESC"_s, Form::gathered));
        return readWithExtras(*_db, s, todayIso);
    }
    const QString where = u"t.parent_id IS NULL AND t.completed_at >= ?2 AND t.completed_at < ?3"_s;
    // Past any text a stamp can start with.
    const QStringList bounds = {since.value_or(QString()), until.value_or(u"\uffff"_s)};
    auto s = _db->prepare(taskQuery(where, u"t.completed_at DESC"_s, Form::gathered));
    s.bind(1, todayIso);
    s.bind(2, bounds[0]);
    s.bind(3, bounds[1]);
    return readWithExtras(*_db, s, todayIso, ExtrasScope{where, bounds});
}

QList<Task> LocalStore::completedTaskMarks() {
    return queryAll<Task>(*_db, u"SELECT t.id, t.list_id, t.parent_id, t.completed_at, t.completed_by FROM tasks t"
                                u" JOIN lists l ON l.id = t.list_id WHERE t.completed_at IS NOT NULL"
                                u" AND +t.parent_id IS NULL ORDER BY t.completed_at DESC"_s);
}

int LocalStore::completionCountBy(const QString& userId, const QStringList& leaveOut) {
    const ContentStamp stamp = _contentStamp();
    if (_completionCount && _completionCount->stamp == stamp && _completionCount->userId == userId &&
        _completionCount->leaveOut == leaveOut)
        return _completionCount->count;
    // The rows of completedTaskMarks in table order, each list looked up by its key, grouped by
    // who completed them; a group of text (or a blob) is theirs when it reads as `userId`, as the
    // task reader reads the column.
    auto s = _db->prepare(u"SELECT t.completed_by, COUNT(*) FROM tasks t CROSS JOIN lists l ON l.id = t.list_id"
                          u" WHERE t.completed_at IS NOT NULL AND +t.parent_id IS NULL"_s +
                          (leaveOut.isEmpty() ? QString() : u" AND t.id NOT IN (SELECT value FROM json_each(?1))"_s) +
                          u" GROUP BY t.completed_by"_s);
    if (!leaveOut.isEmpty()) s.bind(1, json::compact(QJsonArray::fromStringList(leaveOut)));
    int count = 0;
    while (s.step()) {
        const int type = s.type(0);
        if (type == SQLITE_TEXT && QString::fromUtf8(s.utf8(0)) != userId) continue;
        if (type == SQLITE_BLOB && readText(s.variant(0)) != userId) continue;
        count += int(s.int64(1));
    }
    // What a transaction has written may still be rolled back: kept only outside one.
    if (_db->inTransaction()) _completionCount.reset();
    else _completionCount = CompletionCount{userId, leaveOut, stamp, count};
    return count;
}

QList<TaskCompletion> LocalStore::completionTimes(const QString& since, const QString& until) {
    auto s = _db->prepare(
        u"SELECT t.id, t.completed_at FROM tasks t JOIN lists l ON l.id = t.list_id"
        u" WHERE t.parent_id IS NULL AND t.completed_at >= ?1 AND t.completed_at < ?2 ORDER BY t.completed_at DESC"_s);
    s.bind(1, since);
    s.bind(2, until);
    QList<TaskCompletion> out;
    while (s.step()) {
        if (auto at = parseIsoInstantUtf8(s.utf8(1))) out.append({s.text(0), *at});
    }
    return out;
}

QList<qint64> LocalStore::completionMs(const QString& since, const QString& until, const QSet<QString>& except) {
    auto s = _db->prepare(
        u"SELECT t.completed_at, t.id FROM tasks t JOIN lists l ON l.id = t.list_id"
        u" WHERE t.parent_id IS NULL AND t.completed_at >= ?1 AND t.completed_at < ?2"_s);
    s.bind(1, since);
    s.bind(2, until);
    QList<qint64> out;
    while (s.step()) {
        if (!except.isEmpty() && except.contains(s.text(1))) continue;
        if (const auto ms = parseIsoInstantMsUtf8(s.utf8(0))) out.append(*ms);
    }
    return out;
}

QList<Task> LocalStore::completedTasksOf(const QString& listId, const QString& since, const QString& todayIso) {
    auto s = _db->prepare(taskQuery(u"t.list_id = ?3 AND t.parent_id IS NULL AND t.completed_at >= ?2"_s,
                                     u"t.completed_at DESC"_s, Form::perRow));
    s.bind(1, todayIso);
    s.bind(2, since);
    s.bind(3, listId);
    return readAll<Task>(s);
}

SeriesStats LocalStore::seriesStats(const QString& seriesId) {
    auto s = _db->prepare(
        u"SELECT COUNT(*), MAX(completed_at) FROM tasks WHERE series_id = ? AND completed_at IS NOT NULL"_s);
    s.bindAll(seriesId);
    SeriesStats out;
    if (!s.step()) return out;
    out.done = int(s.int64(0));
    if (const auto last = s.optText(1)) out.last = parseIsoInstant(*last);
    return out;
}

// ---- saved filters ----

std::optional<SavedFilter> LocalStore::filter(const QString& filterId) {
    return queryOne<SavedFilter>(*_db, u"SELECT * FROM filters WHERE id = ?"_s, filterId);
}

FilterContext LocalStore::filterContext(const QString& userId, const QString& todayIso) {
    return FilterContext::withLists(userId, todayIso, lists(userId), _clock);
}

int LocalStore::filterCount(const QString& filterId, const QString& userId, const QString& todayIso) {
    return filterCounts({filterId}, userId, todayIso).value(filterId);
}

QMap<QString, int> LocalStore::filterCounts(const QStringList& filterIds, const QString& userId,
                                            const QString& todayIso) {
    // The badge of one definition (filters saved with the same definition share it): only
    // completed or only open tasks, decided here so that each pass reads one kind alone.
    struct Badge {
        FilterDef def;
        bool countsCompleted = false;
        FilterSql sql;
        int count = 0;
        QSet<qint64> undecided;  // rowids of tasks SQL left to filterMatches
    };
    std::vector<Badge> badges;
    QHash<QByteArray, int> badgeOf;  // compact definition -> index in badges
    QMap<QString, int> badgeOfId;
    Task completed;
    completed.completedAt = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QString& id : filterIds) {
        const auto saved = filter(id);
        const FilterDef& def = saved ? saved->definition : FilterDef::empty();
        const QByteArray key = QJsonDocument(def.toJson()).toJson(QJsonDocument::Compact);
        auto it = badgeOf.find(key);
        if (it == badgeOf.end()) {
            Badge b;
            b.def = def;
            b.countsCompleted = countsForBadge(b.def, completed);
            badges.push_back(std::move(b));
            it = badgeOf.insert(key, int(badges.size()) - 1);
        }
        badgeOfId.insert(id, *it);
    }
    QMap<QString, int> out;
    if (badges.empty()) return out;
    // One read of the lists for every badge, then one statement over each kind of task that is
    // counted: a count per badge of the tasks SQL decides match, and the tasks it cannot decide.
    std::vector<const FilterDef*> defs;
    for (const Badge& b : badges) defs.push_back(&b.def);
    const QList<TaskList> userLists = listsForFilters(*this, *_db, defs, userId);
    const FilterContext ctx = FilterContext::withLists(userId, todayIso, userLists, _clock);
    QSet<qint64> toRead;
    for (const bool done : {false, true}) {
        QStringList decisions, columns;
        std::vector<Badge*> counted;
        int param = 1;
        for (Badge& b : badges) {
            if (b.countsCompleted != done) continue;
            b.sql = filterSql(b.def, ctx, userLists, todayIso, param);
            param += int(b.sql.args.size());
            const QString d = u"d"_s + QString::number(counted.size());
            decisions << u"("_s + b.sql.decision + u") AS "_s + d;
            columns << u"COUNT(*) FILTER (WHERE "_s + d + u" IS 1)"_s;
            // rowids, which are always integers, so that no task id has to fit in JSON
            columns << (b.sql.mayBeUndecided ? u"json_group_array(rid) FILTER (WHERE "_s + d + u" IS NULL)"_s
                                             : u"NULL"_s);
            counted.push_back(&b);
        }
        if (counted.empty()) continue;
        // A task is completed when its completion reads as an instant, as in countsForBadge: one
        // whose completion does not read is open for the badges as it is in the views.
        const QString kind = done ? u"t.completed_at IS NOT NULL AND instant_ms(t.completed_at) IS NOT NULL"_s
                                  : u"(t.completed_at IS NULL OR instant_ms(t.completed_at) IS NULL)"_s;
        // Each decision is worked out once per task in the inner query (OFFSET keeps SQLite from
        // folding it into the outer one, which would evaluate it once per column that reads it).
        auto s = _db->prepare(u"SELECT "_s + columns.join(u", "_s) + u" FROM (SELECT t.rowid AS rid, "_s +
                              decisions.join(u", "_s) +
                              u" FROM tasks t JOIN lists l ON l.id = t.list_id WHERE t.archived_at IS NULL AND "_s +
                              kind + u" LIMIT -1 OFFSET 0)"_s);
        int index = 1;
        for (const Badge* b : counted)
            for (const QJsonValue& arg : b->sql.args) s.bind(index++, arg);
        if (!s.step()) continue;
        for (int i = 0; i < int(counted.size()); ++i) {
            Badge& b = *counted[size_t(i)];
            b.count = int(s.int64(2 * i));
            if (s.type(2 * i + 1) != SQLITE_TEXT) continue;
            for (const QJsonValue v : QJsonDocument::fromJson(s.utf8(2 * i + 1).toByteArray()).array()) {
                b.undecided.insert(qint64(v.toDouble()));
                toRead.insert(qint64(v.toDouble()));
            }
        }
    }
    if (!toRead.isEmpty()) {
        // The tasks SQL could not decide, read once for every badge that left them undecided.
        QJsonArray rowids;
        for (const qint64 r : toRead) rowids.append(double(r));
        const QString where = u"t.rowid IN (SELECT value FROM json_each(?2))"_s;
        const QString ids = json::compact(rowids);
        auto s = _db->prepare(u"SELECT "_s + kFilterColumns + u", t.rowid AS task_rowid"
                              u" FROM tasks t JOIN lists l ON l.id = t.list_id WHERE "_s + where);
        s.bind(2, ids);
        const int rowidColumn = s.columnCount() - 1;
        forEachWithExtras(*_db, s, todayIso, [&](const Task& t) {
            const qint64 rowid = s.int64(rowidColumn);
            for (Badge& b : badges)
                if (b.undecided.contains(rowid) && filterMatches(b.def, t, ctx) && countsForBadge(b.def, t)) ++b.count;
        }, {where, {ids}});
    }
    for (auto it = badgeOfId.cbegin(); it != badgeOfId.cend(); ++it) out.insert(it.key(), badges[size_t(*it)].count);
    return out;
}

// ---- windows of large views ----

// The tasks My Day's suggestions can name: open top-level ones, due some day or important.
const QString kMyDayCandidates = u"+t.parent_id IS NULL AND t.archived_at IS NULL AND t.completed_at IS NULL"
                                 u" AND (t.due_date IS NOT NULL OR t.is_important = 1)"_s;

QList<Task> LocalStore::myDayCandidates(const QString& todayIso) {
    const ContentStamp stamp = _contentStamp();
    if (_candidatesRead && _candidatesRead->today == todayIso && _candidatesRead->stamp == stamp)
        return _candidatesRead->tasks;
    const QString& where = kMyDayCandidates;
    auto s = _db->prepare(taskQuery(where, kOrderAll, Form::gathered));
    QList<Task> out = readWithExtras(*_db, s, todayIso, ExtrasScope{where, {}});
    // What a transaction has written may still be rolled back: kept only outside one.
    if (_db->inTransaction()) _candidatesRead.reset();
    else _candidatesRead = CandidatesRead{todayIso, stamp, out};
    return out;
}

QList<Task> LocalStore::myDayCandidateMarks(const QString& todayIso) {
    static const QString sql = uR"(
SELECT t.id, t.list_id, t.title, t.due_date, t.due_time, t.is_important, t.assignee_id, t.completed_at,
 EXISTS (SELECT 1 FROM my_day d WHERE d.task_id = t.id AND d.day = ?1) AS in_my_day
FROM tasks t JOIN lists l ON l.id = t.list_id WHERE )"_s + kMyDayCandidates;
    return queryAll<Task>(*_db, sql, todayIso);
}

QStringList LocalStore::taskIdsFor(const ViewRef& view, const QString& userId, const QString& todayIso,
                                   const QString& search) {
    auto idsOf = [](sql::Statement& s) {
        QStringList out;
        while (s.step()) {
            const QByteArrayView id = s.utf8(0);
            out.append(QString::fromUtf8(id));
        }
        return out;
    };
    // The ids of rows whose list (column 1) exists, as in the views' join.
    auto listedIdsOf = [&](sql::Statement& s) {
        const ListIds lists(*_db);
        QStringList out;
        while (s.step())
            if (lists.contains(s, 1)) out.append(QString::fromUtf8(s.utf8(0)));
        return out;
    };
    const QString live = u"t.archived_at IS NULL"_s;
    if (view.kind() == ViewRef::Kind::list) {
        auto s = _db->prepare(u"SELECT t.id FROM tasks t JOIN lists l ON l.id = t.list_id"
                              u" WHERE (l.id = ?1 OR l.group_id = ?1) AND +t.parent_id IS NULL AND "_s +
                              live + u" ORDER BY "_s + kOrderList);
        s.bindAll(view.listId());
        return idsOf(s);
    }
    if (view.kind() == ViewRef::Kind::smart && *view.smartView() == SmartView::all) {
        // In the order of tasks_all_order, which holds every value read here: no row is visited.
        auto s = _db->prepare(u"SELECT t.id, t.list_id FROM tasks t INDEXED BY tasks_all_order"
                              u" WHERE t.parent_id IS NULL AND "_s + live + u" ORDER BY "_s + kOrderAll);
        return listedIdsOf(s);
    }
    if (view.kind() == ViewRef::Kind::smart && *view.smartView() == SmartView::planned) {
        auto s = _db->prepare(u"SELECT t.id, t.list_id FROM tasks t WHERE t.due_date IS NOT NULL AND "_s + live +
                              u" ORDER BY t.due_date, t.due_time IS NULL, t.due_time, t.created_at"_s);
        return listedIdsOf(s);
    }
    if (view.kind() == ViewRef::Kind::search) {
        // Chosen and ordered in memory: reading every title, note and label from the table for
        // each search (each key typed) costs more than the window it is for.
        const QStringList words = searchWords(search);
        if (words.isEmpty()) return {};
        if (!_searchIndex) _searchIndex = std::make_unique<TaskSearchIndex>(*_db);
        return _searchIndex->matching(words);
    }
    if (view.kind() == ViewRef::Kind::filter) {
        // The rows are needed to choose, but only as filter evaluation reads them (as for the
        // badges): no list names or parent titles.
        const auto saved = filter(view.filterId());
        const FilterDef& def = saved ? saved->definition : FilterDef::empty();
        const QList<TaskList> userLists = listsForFilters(*this, *_db, {&def}, userId);
        const FilterContext ctx = FilterContext::withLists(userId, todayIso, userLists, _clock);
        // SQL chooses and orders the tasks it can decide without building them; those it leaves
        // undecided are read whole afterwards and given to filterMatches, keeping their places.
        const FilterSql chosen = filterSql(def, ctx, userLists, todayIso, 1);
        // Conditions on the list alone are read from tasks_any_order, which holds the order and the
        // list: no row is visited and nothing sorted. Any other condition reads the rows, and then
        // a pass over the table and a sort of the tasks kept cost less than visiting every row in
        // the index's order.
        const QString from = chosen.listOnly ? u"tasks t INDEXED BY tasks_any_order"_s : u"tasks t NOT INDEXED"_s;
        const QString kept = u" FROM "_s + from + u" WHERE t.archived_at IS NULL AND ("_s + chosen.decision +
                             u") IS NOT 0 ORDER BY "_s + kOrderAll;
        auto bound = [&](const QString& columns) {
            auto s = _db->prepare(u"SELECT "_s + columns + kept);
            for (int i = 0; i < chosen.args.size(); ++i) s.bind(i + 1, chosen.args[i]);
            return s;
        };
        if (!chosen.mayBeUndecided) {
            // SQL decides every task: its ids are the view's.
            auto s = bound(u"t.id, t.list_id"_s);
            return listedIdsOf(s);
        }
        auto s = bound(u"t.id, t.list_id, ("_s + chosen.decision + u") IS NULL, t.rowid"_s);
        const ListIds listed(*_db);
        struct Place {
            QString id;
            qint64 rowid;
            bool undecided;
        };
        std::vector<Place> places;
        QJsonArray undecided;
        while (s.step()) {
            if (!listed.contains(s, 1)) continue;
            const bool open = s.int64(2) != 0;
            places.push_back({QString::fromUtf8(s.utf8(0)), s.int64(3), open});
            if (open) undecided.append(double(s.int64(3)));
        }
        QSet<qint64> matching;
        if (!undecided.isEmpty()) {
            const QString where = u"t.rowid IN (SELECT value FROM json_each(?2))"_s;
            const QString ids = json::compact(undecided);
            auto rows = _db->prepare(u"SELECT "_s + kFilterColumns + u", t.rowid AS task_rowid"
                                     u" FROM tasks t JOIN lists l ON l.id = t.list_id WHERE "_s + where);
            rows.bind(2, ids);
            const int rowidColumn = rows.columnCount() - 1;
            forEachWithExtras(*_db, rows, todayIso, [&](const Task& t) {
                if (filterMatches(def, t, ctx)) matching.insert(rows.int64(rowidColumn));
            }, {where, {ids}});
        }
        QStringList out;
        out.reserve(qsizetype(places.size()));
        for (Place& p : places)
            if (!p.undecided || matching.contains(p.rowid)) out.append(std::move(p.id));
        return out;
    }
    // The other views are small or need whole rows to choose theirs.
    QStringList out;
    for (const Task& t : tasksFor(view, userId, todayIso, search)) out.append(t.id);
    return out;
}

QList<Task> LocalStore::tasksByIds(const QStringList& ids, const QString& todayIso) {
    if (ids.isEmpty()) return {};
    auto s = _db->prepare(taskQuery(u"t.id IN (SELECT value FROM json_each(?2))"_s));
    s.bindAll(todayIso, json::compact(QJsonArray::fromStringList(ids)));
    QHash<QString, Task> byId;
    byId.reserve(ids.size());
    for (Task& t : readAll<Task>(s)) {
        const QString id = t.id;
        byId.insert(id, std::move(t));
    }
    QList<Task> out;
    out.reserve(byId.size());
    for (const QString& id : ids) {
        auto it = byId.find(id);
        if (it != byId.end()) out.append(*it);
    }
    return out;
}

QList<Task> LocalStore::searchTasks(const QString& search, const QString& todayIso, const QSet<QString>& leaveOut,
                                    qsizetype limit) {
    const QStringList words = searchWords(search);
    if (words.isEmpty()) return {};
    if (!_searchIndex) _searchIndex = std::make_unique<TaskSearchIndex>(*_db);
    // Enough ids for `limit` once those left out are dropped.
    QStringList ids = _searchIndex->matching(words, limit < 0 ? -1 : limit + leaveOut.size());
    if (!leaveOut.isEmpty()) ids.removeIf([&](const QString& id) { return leaveOut.contains(id); });
    if (limit >= 0 && ids.size() > limit) ids.resize(limit);
    if (ids.isEmpty()) return {};
    // The index above has just looked at the same counters: a write since the rows were read
    // shows in one of them.
    const qint64 changes = _db->totalChanges();
    const qint64 dataVersion = _db->scalar(u"PRAGMA data_version"_s)->toInteger();
    if (!_searchRows || _searchRows->todayIso != todayIso || _searchRows->changes != changes ||
        _searchRows->dataVersion != dataVersion)
        _searchRows = SearchRows{todayIso, changes, dataVersion, {}, {}, {}};
    if (ids == _searchRows->lastIds) return _searchRows->lastAnswer;
    QHash<QString, Task>& byId = _searchRows->byId;
    QStringList missing;
    for (const QString& id : ids)
        if (!byId.contains(id)) missing.append(id);
    if (!missing.isEmpty()) {
        byId.reserve(byId.size() + missing.size());
        for (Task& t : tasksByIds(missing, todayIso)) {
            const QString id = t.id;
            byId.insert(id, std::move(t));
        }
    }
    QList<Task> out;
    out.reserve(ids.size());
    for (const QString& id : ids) {
        auto it = byId.constFind(id);
        if (it != byId.cend()) out.append(*it);
    }
    // Rows a transaction reads may yet roll back; and a wide search read earlier is not kept
    // whole while the words narrow it to a few.
    if (_db->inTransaction()) {
        _searchRows.reset();
        return out;
    }
    if (byId.size() > 2 * ids.size() + 1000) {
        QHash<QString, Task> kept;
        kept.reserve(out.size());
        for (const Task& t : std::as_const(out)) kept.insert(t.id, t);
        byId = std::move(kept);
    }
    _searchRows->lastIds = ids;
    _searchRows->lastAnswer = out;
    return out;
}

// ---- ordering keys ----

std::optional<QString> LocalStore::firstPosition(const QString& listId) {
    return optionalText(
        *_db, u"SELECT MIN(position) FROM tasks WHERE list_id = ? AND completed_at IS NULL AND position <> ''"_s,
        listId);
}

std::optional<QString> LocalStore::lastSubtaskPosition(const QString& parentId) {
    return optionalText(*_db, u"SELECT MAX(position) FROM tasks WHERE parent_id = ? AND position <> ''"_s, parentId);
}

std::optional<QString> LocalStore::firstMyDayPosition(const QString& day) {
    return optionalText(*_db, u"SELECT MIN(position) FROM my_day WHERE day = ? AND position <> ''"_s, day);
}

std::optional<QString> LocalStore::lastListPosition(const QString& userId) {
    return optionalText(*_db, u"SELECT MAX(position) FROM members WHERE user_id = ? AND position <> ''"_s, userId);
}

}  // namespace verdanel
