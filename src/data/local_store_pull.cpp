// Applying a pull of the server: its rows and removals, then the waiting mutations once more
// over them, its revision and the labels implied by hashtags, all in one transaction.
#include "data/local_store.h"

#include "records/row.h"

#include <stdexcept>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// How a row marked deleted (`deleted_at` not null) leaves the store.
enum class Removal {
    Ignored,  // the mark is not looked at: the row is written as it comes
    Row,      // DELETE FROM <table> WHERE <key> = ?
    Task,     // with its subtree and everything hanging on it
    List,     // with its tasks, memberships and activity
    Habit,    // with its logs
};

struct PulledTable {
    QString array;  // key of the answer
    QString table;
    QString key;    // key column: its value must be text
    QStringList columns;
    Removal removal;
};

// The arrays with a text key, in the order they are applied ("members" and "users" are
// written by their own routines at their place in that order).
const std::vector<PulledTable>& pulledTables() {
    static const std::vector<PulledTable> tables = {
        {u"lists"_s, u"lists"_s, u"id"_s,
         {u"name"_s, u"emoji"_s, u"color"_s, u"owner_id"_s, u"is_inbox"_s, u"created_at"_s, u"updated_at"_s,
          u"kind"_s, u"group_id"_s, u"columns"_s, u"status"_s, u"notes"_s, u"start_date"_s, u"target_date"_s,
          u"kpi_current"_s, u"kpi_target"_s, u"kpi_unit"_s, u"merged_into"_s, u"merge_name"_s, u"harvested_at"_s,
          u"no_shells"_s},
         Removal::List},
        {u"members"_s, u"members"_s, {}, {}, Removal::Row},
        {u"tasks"_s, u"tasks"_s, u"id"_s, {}, Removal::Task},  // columns: LocalStore::_taskColumns()
        {u"reminders"_s, u"reminders"_s, u"id"_s, {u"task_id"_s, u"remind_at"_s, u"offset_minutes"_s}, Removal::Row},
        {u"my_day"_s, u"my_day"_s, u"task_id"_s, {u"day"_s, u"position"_s}, Removal::Row},
        {u"comments"_s, u"comments"_s, u"id"_s,
         {u"task_id"_s, u"list_id"_s, u"user_id"_s, u"body"_s, u"created_at"_s, u"updated_at"_s}, Removal::Row},
        {u"attachments"_s, u"attachments"_s, u"id"_s,
         {u"task_id"_s, u"list_id"_s, u"user_id"_s, u"name"_s, u"size"_s, u"mime"_s, u"created_at"_s}, Removal::Row},
        {u"activity"_s, u"activity"_s, u"id"_s,
         {u"list_id"_s, u"task_id"_s, u"actor_id"_s, u"kind"_s, u"data"_s, u"at"_s, u"rev"_s}, Removal::Ignored},
        {u"filters"_s, u"filters"_s, u"id"_s, {u"name"_s, u"emoji"_s, u"definition"_s, u"position"_s}, Removal::Row},
        {u"rewards"_s, u"rewards"_s, u"id"_s,
         {u"reason"_s, u"subject"_s, u"detail"_s, u"amount"_s, u"day"_s, u"week"_s, u"at"_s}, Removal::Row},
        {u"garden_items"_s, u"garden_items"_s, u"id"_s,
         {u"kind"_s, u"level"_s, u"spot"_s, u"spent"_s, u"data"_s, u"created_at"_s}, Removal::Row},
        {u"habits"_s, u"habits"_s, u"id"_s,
         {u"name"_s, u"icon"_s, u"color"_s, u"kind"_s, u"period"_s, u"days_of_week"_s, u"target"_s, u"unit"_s,
          u"checklist"_s, u"reminder_time"_s, u"started_at"_s, u"initial_started_at"_s, u"position"_s,
          u"archived_at"_s, u"area_id"_s, u"moments"_s, u"description"_s, u"end_date"_s, u"end_streak"_s,
          u"created_at"_s, u"updated_at"_s},
         Removal::Habit},
        {u"habit_logs"_s, u"habit_logs"_s, u"id"_s,
         {u"habit_id"_s, u"period_key"_s, u"status"_s, u"value"_s, u"checked_items"_s, u"note"_s, u"relapsed_at"_s,
          u"updated_at"_s},
         Removal::Row},
        {u"habit_moments"_s, u"habit_moments"_s, u"id"_s,
         {u"name"_s, u"icon"_s, u"start_time"_s, u"end_time"_s, u"position"_s, u"deleted_at"_s}, Removal::Ignored},
        {u"achievements"_s, u"achievements"_s, u"id"_s, {u"code"_s, u"unlocked_at"_s}, Removal::Ignored},
        {u"users"_s, u"users"_s, u"id"_s, {u"display_name"_s, u"avatar_url"_s, u"kind"_s}, Removal::Ignored},
    };
    return tables;
}

// Emptied by a full answer, in this order; users, the outbox and meta stay.
const char* const kFullPullTables[] = {"lists",       "members",  "tasks",        "reminders",    "my_day",
                                       "filters",     "comments", "activity",     "attachments",  "rewards",
                                       "garden_items", "habits",  "habit_logs",   "habit_moments", "achievements"};

// The array under `key`; empty when the key is missing or null. Anything else is a malformed
// answer, which must not be half applied.
QJsonArray arrayOf(const QJsonObject& answer, const QString& key) {
    const QJsonValue v = answer.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw std::invalid_argument("pull: \"" + key.toStdString() + "\" is not an array");
    return v.toArray();
}

QJsonObject rowObject(const QJsonValue& element, const QString& array) {
    if (!element.isObject())
        throw std::invalid_argument("pull: an element of \"" + array.toStdString() + "\" is not an object");
    return element.toObject();
}

QString textKey(const QJsonObject& row, const QString& key, const QString& array) {
    const QJsonValue v = row.value(key);
    if (!v.isString())
        throw std::invalid_argument("pull: a row of \"" + array.toStdString() + "\" has no text " + key.toStdString());
    return v.toString();
}

bool markedDeleted(const QJsonObject& row) {
    const QJsonValue v = row.value(u"deleted_at"_s);
    return !v.isUndefined() && !v.isNull();
}

}  // namespace

void LocalStore::applyPull(const QJsonObject& answer, const QString& userId) {
    _tx([&] {
        if (answer.value(u"full"_s) == QJsonValue(true)) {
            for (const char* table : kFullPullTables) _db->exec(u"DELETE FROM "_s + QLatin1String(table));
        }

        for (const PulledTable& t : pulledTables()) {
            const QJsonArray rows = arrayOf(answer, t.array);
            if (t.array == u"members"_s) {
                for (const QJsonValue& element : rows) {
                    const QJsonObject row = rowObject(element, t.array);
                    if (markedDeleted(row)) {
                        _db->exec(u"DELETE FROM members WHERE list_id = ? AND user_id = ?"_s,
                                  row.value(u"list_id"_s), row.value(u"user_id"_s));
                        continue;
                    }
                    const QJsonValue position = row.value(u"position"_s);
                    _db->exec(u"INSERT OR REPLACE INTO members (list_id, user_id, role, position, via_group)"
                              " VALUES (?, ?, ?, ?, ?)"_s,
                              row.value(u"list_id"_s), row.value(u"user_id"_s), row.value(u"role"_s),
                              position.isUndefined() || position.isNull() ? QJsonValue(u""_s) : position,
                              row.value(u"via_group"_s));
                }
                continue;
            }
            // The users table is replaced whole, but only by an answer that carries it.
            if (t.array == u"users"_s && answer.value(t.array).isArray()) _db->exec(u"DELETE FROM users"_s);

            const QStringList& columns = t.table == u"tasks"_s ? _taskColumns() : t.columns;
            for (const QJsonValue& element : rows) {
                QJsonObject row = rowObject(element, t.array);
                const QString key = textKey(row, t.key, t.array);
                if (t.removal != Removal::Ignored && markedDeleted(row)) {
                    switch (t.removal) {
                    case Removal::Task: _deleteTask(key); break;
                    case Removal::List: _deleteList(key); break;
                    case Removal::Habit:
                        _db->exec(u"DELETE FROM habit_logs WHERE habit_id = ?"_s, key);
                        _db->exec(u"DELETE FROM habits WHERE id = ?"_s, key);
                        break;
                    default:
                        _db->exec(u"DELETE FROM "_s + t.table + u" WHERE "_s + t.key + u" = ?"_s, key);
                    }
                    continue;
                }
                // One row per (habit, period) and per achievement code: another id gives way.
                if (t.table == u"habit_logs"_s)
                    _db->exec(u"DELETE FROM habit_logs WHERE habit_id = ? AND period_key = ? AND id <> ?"_s,
                              row.value(u"habit_id"_s), row.value(u"period_key"_s), key);
                else if (t.table == u"achievements"_s)
                    _db->exec(u"DELETE FROM achievements WHERE code = ? AND id <> ?"_s, row.value(u"code"_s), key);
                else if (t.table == u"garden_items"_s &&
                         (row.value(u"data"_s).isNull() || row.value(u"data"_s).isUndefined()))
                    row.insert(u"data"_s, QJsonObject());  // always written, "{}" when there is none
                _upsertRow(t.table, t.key, key, columns, row);
            }
        }

        for (const QJsonValue& id : arrayOf(answer, u"removed_lists"_s)) {
            if (!id.isString()) throw std::invalid_argument("pull: a removed list id is not text");
            _deleteList(id.toString());
        }
        for (const QJsonValue& id : arrayOf(answer, u"removed_task_ids"_s)) {
            if (!id.isString()) throw std::invalid_argument("pull: a removed task id is not text");
            _deleteTask(id.toString());
        }

        // Waiting mutations go over the server's rows again, every one of them, page by page.
        constexpr int kPage = 500;
        qint64 after = 0;
        for (;;) {
            const QList<PendingOp> page = pendingOps(kPage, after);
            for (const PendingOp& op : page) _applyLocal(op.entity, op.id, op.op, op.fields, userId);
            if (page.size() < kPage) break;
            after = page.last().seq;
        }

        // An answer without a revision stores a value that reads as revision 0.
        const QJsonValue rev = answer.value(u"rev"_s);
        setMeta(u"rev"_s, rev.isUndefined() ? u"null"_s : jsonText(rev));

        _hashtagsAsLabels();
    });
    _changed();
}

}  // namespace verdanel
