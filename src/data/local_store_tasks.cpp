// Local application of list, membership, task, reminder, comment, attachment, My Day and
// filter mutations, with the cascading deletes of tasks and lists.
#include "data/local_store.h"
#include "data/local_store_fields.h"

#include "core/dates.h"
#include "records/json_read.h"

#include <stdexcept>

namespace verdanel {

using namespace Qt::StringLiterals;
using namespace store_fields;

namespace {

// Ids of the tasks reached from `seed` (a SELECT of ids with one parameter) by following
// parent_id downwards. UNION drops rows already seen, so a parent cycle ends the walk.
QStringList taskTree(sql::Database& db, const QString& seed, const QString& arg) {
    // The rows of the seed are part of the result, so a caller gets the starting tasks together
    // with everything below them.
    QStringList ids;
    // The seed is spliced into the SQL as text and only `arg` is bound. A seed must therefore be
    // SQL written in the code, with its single parameter as ?1, and no outside value may be joined
    // into it.
    auto s = db.prepare(u"WITH RECURSIVE tree(id) AS ("_s + seed +
                        u" UNION SELECT t.id FROM tasks t JOIN tree ON t.parent_id = tree.id) SELECT id FROM tree"_s);
    s.bindAll(arg);
    while (s.step()) ids.append(s.text(0));
    return ids;
}

}  // namespace

// Wider than the keys _applyTask copies from a mutation: it also names the stamps, series_id,
// archived_at and postponed, which that method works out itself. A column left out here would not
// reach the insert.
const QStringList& LocalStore::_taskColumns() {
    static const QStringList columns = {
        u"list_id"_s,    u"parent_id"_s,    u"title"_s,      u"notes"_s,      u"start_date"_s,   u"due_date"_s,
        u"due_time"_s,   u"recurrence"_s,   u"recur_from"_s, u"is_important"_s, u"assignee_id"_s, u"position"_s,
        u"completed_at"_s, u"completed_by"_s, u"created_by"_s, u"created_at"_s, u"updated_at"_s,   u"updated_by"_s,
        u"labels"_s,     u"bucket"_s,       u"series_id"_s,  u"archived_at"_s, u"postponed"_s};
    return columns;
}

QString LocalStore::_todayIso() const { return isoDate(_clock.today()); }

// ---- lists and sharing ----

void LocalStore::_applyList(const QString& id, const QJsonObject& fields, const MutationContext& ctx) {
    // A known id is an edit that touches just the fields it was sent; an unknown id falls through
    // to the insert below, where every column needs a value or a default.
    if (_exists(u"lists"_s, id)) {
        static const QStringList keys = {u"name"_s,       u"emoji"_s,       u"color"_s,       u"kind"_s,
                                         u"group_id"_s,   u"columns"_s,     u"status"_s,      u"notes"_s,
                                         u"start_date"_s, u"target_date"_s, u"kpi_current"_s, u"kpi_target"_s,
                                         u"kpi_unit"_s,   u"merged_into"_s, u"merge_name"_s,  u"no_shells"_s};
        Row changes;
        // An absent key leaves its column as stored, while a key holding null is copied and
        // empties the column. The two cases must stay distinct.
        for (const QString& k : keys)
            if (fields.contains(k)) changes.set(k, fields.value(k));
        changes.set(u"updated_at"_s, ctx.now);
        const bool hasStatus = fields.contains(u"status"_s);
        // Merge data belongs to a harvested list alone. Any other status in the mutation clears
        // it, and this comes after the copy loop so that the nulls replace merge values sent along
        // in the same fields.
        if (hasStatus && fields.value(u"status"_s) != QJsonValue(u"harvested"_s)) {
            changes.set(u"merged_into"_s, kNull);
            changes.set(u"merge_name"_s, kNull);
        }
        _updateRow(u"lists"_s, u"id = ?"_s, {id}, changes);
        // Runs after the row update because the CASE reads the new status from the table. COALESCE
        // keeps the first harvest time: harvested at 10:00 and sent again at 11:00 stays 10:00,
        // whereas a change to growing clears it and a later harvest is stamped anew.
        if (hasStatus)
            _db->exec(u"UPDATE lists SET harvested_at = CASE WHEN status = 'harvested' THEN COALESCE(harvested_at, ?)"
                      " ELSE NULL END WHERE id = ?"_s,
                      ctx.now, id);
        return;
    }

    // NOT NULL columns read an absent or null field as their default.
    const QString kind = has(fields, u"kind"_s) ? fields.value(u"kind"_s).toString() : u"list"_s;
    // A status that was sent wins, even a null one. Without one, a project starts as seed and a
    // list of another kind has no status.
    QJsonValue status = kNull;
    if (fields.contains(u"status"_s))
        status = fields.value(u"status"_s);
    else if (kind == u"project"_s)
        status = u"seed"_s;
    const QJsonValue columns = valueOr(fields, u"columns"_s, QJsonArray());
    // is_inbox is the literal 0 and has no placeholder, so the bound values follow the column
    // order with that one skipped: ctx.user fills owner_id and the two ctx.now fill created_at and
    // updated_at.
    auto s = _db->prepare(
        u"INSERT INTO lists (id, name, emoji, color, owner_id, is_inbox, created_at, updated_at, kind, group_id,"
        " columns, status, notes, start_date, target_date, kpi_current, kpi_target, kpi_unit, merged_into,"
        " merge_name, no_shells) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // Optional fields are passed straight from the object: a missing key gives an undefined value,
    // which Statement::bind stores as NULL.
    s.bindAll(id, valueOr(fields, u"name"_s, u""_s), fields.value(u"emoji"_s),
              fields.value(u"color"_s), ctx.user, ctx.now, ctx.now, kind, fields.value(u"group_id"_s), columns, status,
              valueOr(fields, u"notes"_s, u""_s), fields.value(u"start_date"_s),
              fields.value(u"target_date"_s), fields.value(u"kpi_current"_s), fields.value(u"kpi_target"_s),
              fields.value(u"kpi_unit"_s), fields.value(u"merged_into"_s), fields.value(u"merge_name"_s),
              json::toBool(fields.value(u"no_shells"_s)));
    s.run();
    // The insert does not name harvested_at, so a list that arrives already harvested gets its
    // stamp here.
    if (status == QJsonValue(u"harvested"_s))
        _db->exec(u"UPDATE lists SET harvested_at = ? WHERE id = ?"_s, ctx.now, id);
    // The creator becomes the owner. The position goes into the membership row and not the list
    // row, which lets each member order the same list differently.
    _db->exec(u"INSERT OR REPLACE INTO members (list_id, user_id, role, position) VALUES (?, ?, ?, ?)"_s, id, ctx.user,
              u"owner"_s, valueOr(fields, u"position"_s, u""_s));
}

void LocalStore::_applyListDelete(const QString& id, const QJsonObject&, const MutationContext&) { _deleteList(id); }

void LocalStore::_applyMembership(const QString& id, const QJsonObject& fields, const MutationContext& ctx) {
    // Position is the one membership field a mutation can change, and the WHERE below limits the
    // change to the row of the user in the context. Other members keep their order.
    if (!fields.contains(u"position"_s)) return;
    Row changes;
    changes.set(u"position"_s, fields.value(u"position"_s));
    _updateRow(u"members"_s, u"list_id = ? AND user_id = ?"_s, {id, ctx.user}, changes);
}

// ---- tasks ----

void LocalStore::_applyTask(const QString& id, const QJsonObject& fields, const MutationContext& ctx) {
    // The fields a mutation may write directly. Values for completed_by, created_by, series_id or
    // postponed are ignored when sent, because they are derived below; `archived` is a flag, not a
    // column, and is translated separately.
    static const QStringList keys = {u"list_id"_s,    u"parent_id"_s,  u"title"_s,        u"notes"_s,
                                     u"start_date"_s, u"due_date"_s,   u"due_time"_s,     u"recurrence"_s,
                                     u"recur_from"_s, u"is_important"_s, u"assignee_id"_s, u"position"_s,
                                     u"completed_at"_s, u"labels"_s,   u"bucket"_s};
    Row changes;
    for (const QString& k : keys)
        if (fields.contains(k)) changes.set(k, fields.value(k));

    // Completion stamps; reopening also takes the task out of the archive.
    if (fields.contains(u"completed_at"_s)) {
        // The key being present says that the mutation speaks of completion; a value that is not
        // null tells completing from reopening.
        const bool completing = has(fields, u"completed_at"_s);
        changes.set(u"completed_by"_s, completing ? QJsonValue(ctx.user) : kNull);
        if (!completing) changes.set(u"archived_at"_s, kNull);
    }
    // Read after the reopening rule, so an explicit `archived` in the same mutation has the last
    // word over the cleared archive stamp.
    if (fields.contains(u"archived"_s))
        changes.set(u"archived_at"_s, json::toBool(fields.value(u"archived"_s)) ? QJsonValue(ctx.now) : kNull);
    // Removing the date removes the time.
    if (fields.contains(u"due_date"_s) && fields.value(u"due_date"_s).isNull()) changes.set(u"due_time"_s, kNull);

    // The row as it was before this mutation. Postponement, the repeat rule and the list move all
    // compare against these old values, so it has to be read before the update.
    const std::optional<QJsonObject> stored = _row(u"tasks"_s, u"id"_s, id);

    // A subtask always lives in its parent's list.
    const QJsonValue parentId = fields.contains(u"parent_id"_s) ? fields.value(u"parent_id"_s)
                                : stored                        ? stored->value(u"parent_id"_s)
                                                                : kNull;
    // The parent's list replaces any list_id that was sent: with the parent in list A, a subtask
    // sent with list B still lands in A. If the parent is not in the table, the list sent or
    // stored stands. A null parent_id skips this and makes the task top-level.
    if (parentId.isString()) {
        if (auto parentList = _db->scalar(u"SELECT list_id FROM tasks WHERE id = ?"_s, parentId.toString()))
            changes.set(u"list_id"_s, *parentList);
    }

    if (!stored) {
        // Checked after the parent lookup, since a new subtask may get its list from there. A
        // mutation for an unknown task without list or title is dropped without an error.
        if (!changes.value(u"list_id"_s).isString() || !fields.contains(u"title"_s)) return;  // too little to insert
        changes.set(u"created_by"_s, ctx.user);
        changes.set(u"created_at"_s, ctx.now);
        changes.set(u"updated_at"_s, ctx.now);
        changes.set(u"updated_by"_s, ctx.user);
        // The insert path ends here: a task that arrives already completed does not spawn a next
        // occurrence, and no postponement is counted.
        _upsertRow(u"tasks"_s, u"id"_s, id, _taskColumns(), changes.toObject());
        return;
    }

    // Postponement: an open task whose due date moves later.
    const QJsonValue storedDue = stored->value(u"due_date"_s);
    // Undefined when no date was sent, which the isString test below turns away. The dates are
    // compared as text, which matches calendar order for yyyy-MM-dd: from 2024-05-09 to 2024-05-10
    // adds one, while an earlier date, a first date or a removed date adds nothing.
    const QJsonValue newDue = fields.value(u"due_date"_s);
    if (stored->value(u"completed_at"_s).isNull() && !fields.contains(u"completed_at"_s) && storedDue.isString() &&
        newDue.isString() && newDue.toString() > storedDue.toString())
        changes.set(u"postponed"_s, stored->value(u"postponed"_s).toInteger() + 1);

    // Completing an open repeating task with an id for the next occurrence ends its rule here.
    const QJsonValue rule = fields.contains(u"recurrence"_s) ? fields.value(u"recurrence"_s)
                                                              : stored->value(u"recurrence"_s);
    // The stored completed_at must still be null, so completing the same task a second time does
    // not create another occurrence. The rule may come from this mutation or from the row, and the
    // id of the next task has to come with the mutation.
    const bool spawn = has(fields, u"completed_at"_s) && stored->value(u"completed_at"_s).isNull() && !rule.isNull() &&
                       !rule.isUndefined() && fields.value(u"next_id"_s).isString();
    if (spawn) {
        // The row loses its rule, but `rule` still holds it for _spawnNext further down.
        changes.set(u"recurrence"_s, kNull);
        const QJsonValue series = stored->value(u"series_id"_s);
        // The first task of a series lends its id: task A without a series gets series A, and a
        // task that already has series S keeps S.
        changes.set(u"series_id"_s, series.isNull() ? QJsonValue(id) : series);
    }

    changes.set(u"updated_at"_s, ctx.now);
    changes.set(u"updated_by"_s, ctx.user);
    _updateRow(u"tasks"_s, u"id = ?"_s, {id}, changes);

    // Subtasks follow their task to another list, at every depth.
    const QJsonValue newList = changes.value(u"list_id"_s);
    // The new list may come from the fields or from the parent. The walk is skipped when the list
    // did not change.
    if (newList.isString() && newList != stored->value(u"list_id"_s)) {
        // Starts from the children because the task's own row was moved by the update above. ?1
        // and ?2 are numbered to keep the task id and the list apart inside the nested query.
        _db->exec(u"WITH RECURSIVE tree(id) AS (SELECT id FROM tasks WHERE parent_id = ?1"
                  " UNION SELECT t.id FROM tasks t JOIN tree ON t.parent_id = tree.id)"
                  " UPDATE tasks SET list_id = ?2 WHERE id IN (SELECT id FROM tree)"_s,
                  id, newList);
    }

    if (spawn) _spawnNext(id, rule.toString(), fields.value(u"next_id"_s).toString(), ctx.user);
    // Has to follow the row update: _recomputeRelative reads the date and time from the table, not
    // from these fields.
    if (fields.contains(u"due_date"_s) || fields.contains(u"due_time"_s)) _recomputeRelative(id);
}

void LocalStore::_applyTaskDelete(const QString& id, const QJsonObject&, const MutationContext&) { _deleteTask(id); }

namespace {

// Takes a finished list of ids. The tree must be collected before the first delete, since removing
// a parent row would cut the parent_id path to its descendants.
void deleteTaskRows(sql::Database& db, const QStringList& ids) {
    for (const QString& id : ids) {
        db.exec(u"DELETE FROM tasks WHERE id = ?"_s, id);
        db.exec(u"DELETE FROM comments WHERE task_id = ?"_s, id);
        db.exec(u"DELETE FROM attachments WHERE task_id = ?"_s, id);
        db.exec(u"DELETE FROM reminders WHERE task_id = ?"_s, id);
        db.exec(u"DELETE FROM my_day WHERE task_id = ?"_s, id);
    }
}

}  // namespace

void LocalStore::_deleteTask(const QString& taskId) {
    // The seed yields the id itself without looking in tasks, so comments, reminders and other
    // rows left under an id that has no task row are removed too.
    deleteTaskRows(*_db, taskTree(*_db, u"SELECT ?1"_s, taskId));
}

void LocalStore::_deleteList(const QString& listId) {
    // Walks down from the list's tasks, which also catches a subtask whose own list_id points
    // elsewhere. Deleting by list_id alone would leave it without its parent.
    deleteTaskRows(*_db, taskTree(*_db, u"SELECT id FROM tasks WHERE list_id = ?1"_s, listId));
    // Lists grouped under this one, and habits that name it as their area, survive and merely lose
    // the reference.
    _db->exec(u"UPDATE lists SET group_id = NULL WHERE group_id = ?"_s, listId);
    _db->exec(u"UPDATE habits SET area_id = NULL WHERE area_id = ?"_s, listId);
    _db->exec(u"DELETE FROM members WHERE list_id = ?"_s, listId);
    _db->exec(u"DELETE FROM activity WHERE list_id = ?"_s, listId);
    _db->exec(u"DELETE FROM lists WHERE id = ?"_s, listId);
}

// Moves the reminders that are set relative to the due moment after that moment has changed.
// Reminders without an offset have a fixed time and are left alone.
void LocalStore::_recomputeRelative(const QString& taskId) {
    std::optional<QString> dueDate, dueTime;
    {
        // The inner block ends the statement's life before the next query, which frees it for
        // reuse. The optionals keep a NULL date or time apart from an empty one.
        auto s = _db->prepare(u"SELECT due_date, due_time FROM tasks WHERE id = ?"_s);
        s.bindAll(taskId);
        if (!s.step()) return;
        dueDate = s.optText(0);
        dueTime = s.optText(1);
    }
    // New times are gathered first and written after the SELECT has ended, so the reminders table
    // is not updated while it is still being read.
    std::vector<std::pair<QString, QString>> moves;  // reminder id, new time
    {
        auto s = _db->prepare(
            u"SELECT id, offset_minutes FROM reminders WHERE task_id = ? AND offset_minutes IS NOT NULL"_s);
        s.bindAll(taskId);
        while (s.step()) {
            // Where no time can be worked out, the reminder keeps its stored remind_at.
            if (const auto at = dates::relativeReminderAt(dueDate, dueTime, static_cast<int>(s.int64(1))))
                moves.emplace_back(s.text(0), isoUtc(*at));
        }
    }
    for (const auto& [id, at] : moves) _db->exec(u"UPDATE reminders SET remind_at = ? WHERE id = ?"_s, at, id);
}

// ---- what hangs on tasks ----

void LocalStore::_applyReminder(const QString& id, const QJsonObject& fields, const MutationContext&) {
    if (_exists(u"reminders"_s, id)) {
        Row changes;
        // An existing reminder can change its time or offset but not its task: a task_id in the
        // fields is ignored.
        for (const QString& k : {u"remind_at"_s, u"offset_minutes"_s})
            if (fields.contains(k)) changes.set(k, fields.value(k));
        _updateRow(u"reminders"_s, u"id = ?"_s, {id}, changes);
        return;
    }
    // A new reminder needs both its task and a time, otherwise nothing is stored. A missing offset
    // is stored as NULL, which marks the time as fixed for _recomputeRelative.
    if (!has(fields, u"task_id"_s) || !has(fields, u"remind_at"_s)) return;
    _db->exec(u"INSERT INTO reminders (id, task_id, remind_at, offset_minutes) VALUES (?, ?, ?, ?)"_s, id,
              fields.value(u"task_id"_s), fields.value(u"remind_at"_s), fields.value(u"offset_minutes"_s));
}

void LocalStore::_applyReminderDelete(const QString& id, const QJsonObject&, const MutationContext&) {
    _db->exec(u"DELETE FROM reminders WHERE id = ?"_s, id);
}

void LocalStore::_applyComment(const QString& id, const QJsonObject& fields, const MutationContext& ctx) {
    if (_exists(u"comments"_s, id)) {
        // Only the body of a comment can be edited. Without one the mutation leaves the row as it
        // is, updated_at included.
        if (!has(fields, u"body"_s)) return;
        Row changes;
        changes.set(u"body"_s, fields.value(u"body"_s));
        changes.set(u"updated_at"_s, ctx.now);
        _updateRow(u"comments"_s, u"id = ?"_s, {id}, changes);
        return;
    }
    if (!has(fields, u"task_id"_s) || !has(fields, u"body"_s)) return;
    const QString taskId = fields.value(u"task_id"_s).toString();
    // The list is taken from the stored task and not from the mutation, and a comment on a task
    // that is not in the table is dropped.
    const auto listId = _db->scalar(u"SELECT list_id FROM tasks WHERE id = ?"_s, taskId);
    if (!listId) return;
    _db->exec(u"INSERT INTO comments (id, task_id, list_id, user_id, body, created_at, updated_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
              id, taskId, *listId, ctx.user, fields.value(u"body"_s), ctx.now, ctx.now);
}

void LocalStore::_applyCommentDelete(const QString& id, const QJsonObject&, const MutationContext&) {
    _db->exec(u"DELETE FROM comments WHERE id = ?"_s, id);
}

void LocalStore::_applyAttachmentDelete(const QString& id, const QJsonObject&, const MutationContext&) {
    _db->exec(u"DELETE FROM attachments WHERE id = ?"_s, id);
}

// Stores a complete attachment object, not a mutation, and reports the change itself through
// _changed once the row is written.
void LocalStore::putAttachment(const QJsonObject& attachment) {
    static const QStringList columns = {u"task_id"_s, u"list_id"_s, u"user_id"_s,   u"name"_s,
                                        u"size"_s,    u"mime"_s,    u"created_at"_s};
    const QJsonValue id = attachment.value(u"id"_s);
    // A text primary key would accept NULL; an answer without an id is refused instead.
    if (!id.isString()) throw std::invalid_argument("attachment without id");
    _upsertRow(u"attachments"_s, u"id"_s, id, columns, attachment);
    _changed();
}

void LocalStore::_applyMyDay(const QString& id, const QJsonObject& fields, const MutationContext&) {
    QJsonValue day, position;
    {
        // The final statement replaces the whole row, so the stored day and position are read
        // first to survive a mutation that sends just one of them.
        auto s = _db->prepare(u"SELECT day, position FROM my_day WHERE task_id = ?"_s);
        s.bindAll(id);
        if (s.step()) {
            day = s.value(0);
            position = s.value(1);
        }
    }
    if (has(fields, u"day"_s)) day = fields.value(u"day"_s);
    // The day is taken from the fields, then from the stored row, then from today. Moving a task
    // within a day by sending its position alone therefore keeps its day.
    if (day.isUndefined() || day.isNull()) day = _todayIso();
    if (has(fields, u"position"_s)) position = fields.value(u"position"_s);
    if (position.isUndefined() || position.isNull()) position = u""_s;
    _db->exec(u"INSERT OR REPLACE INTO my_day (task_id, day, position) VALUES (?, ?, ?)"_s, id, day, position);
}

void LocalStore::_applyMyDayDelete(const QString& id, const QJsonObject&, const MutationContext&) {
    _db->exec(u"DELETE FROM my_day WHERE task_id = ?"_s, id);
}

void LocalStore::_applyFilter(const QString& id, const QJsonObject& fields, const MutationContext&) {
    static const QStringList columns = {u"name"_s, u"emoji"_s, u"definition"_s, u"position"_s};
    if (_exists(u"filters"_s, id)) {
        Row changes;
        // On an edit, keys that were not sent keep their stored values.
        for (const QString& k : columns)
            if (fields.contains(k)) changes.set(k, fields.value(k));
        _updateRow(u"filters"_s, u"id = ?"_s, {id}, changes);
        return;
    }
    // A filter that does not exist yet needs a name; without one nothing is created.
    if (!has(fields, u"name"_s)) return;
    _upsertRow(u"filters"_s, u"id"_s, id, columns, fields);
}

void LocalStore::_applyFilterDelete(const QString& id, const QJsonObject&, const MutationContext&) {
    _db->exec(u"DELETE FROM filters WHERE id = ?"_s, id);
}

}  // namespace verdanel
