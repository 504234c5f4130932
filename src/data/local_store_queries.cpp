// Read queries other than the task views: lists with their counts, members, profiles,
// comments, attachments, activity, reminders, habits, the garden, labels and saved filters.
#include "data/local_store.h"
#include "data/local_store_sql.h"
#include "data/statement_row.h"

#include <QHash>

#include <algorithm>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// The user's lists with membership and counts. `mine` restricts the user's `members` rows
// (?1 is the user). The counts are summed per list of the user ("root") over itself and its child
// lists ("scope"). With `kept` they are the counts the store keeps (temp.list_task_counts) and the
// last task activity of each list is found in one step of tasks_list_counts; otherwise they are
// gathered per list in scope through that index, in list order so that grouping needs no sort
// (`+t.parent_id` keeps the parent index out of it).
// With `countsOnly`, only each list's id, counts and last task activity, in no order.
QString listsQuery(const QString& mine, bool kept, bool countsOnly = false) {
    static const QString kept_counts = uR"(
 counts AS (
   SELECT scope.root AS root, SUM(k.open_count) AS open_count, SUM(k.done_count) AS done_count,
     MAX((SELECT MAX(COALESCE(t.updated_at, t.completed_at, t.created_at)) FROM tasks t
          WHERE t.list_id = scope.list_id)) AS last_task_activity
   FROM scope LEFT JOIN temp.list_task_counts k ON k.list_id = scope.list_id
   GROUP BY scope.root))"_s;
    static const QString counted = uR"(
 per_list AS (
   SELECT t.list_id AS list_id,
     COUNT(*) FILTER (WHERE +t.parent_id IS NULL AND t.completed_at IS NULL) AS open_count,
     COUNT(*) FILTER (WHERE +t.parent_id IS NULL AND t.completed_at IS NOT NULL) AS done_count,
     MAX(COALESCE(t.updated_at, t.completed_at, t.created_at)) AS last_task_activity
   FROM tasks t WHERE t.list_id IN (SELECT list_id FROM scope)
   GROUP BY t.list_id),
 counts AS (
   SELECT scope.root AS root, SUM(p.open_count) AS open_count, SUM(p.done_count) AS done_count,
     MAX(p.last_task_activity) AS last_task_activity
   FROM scope JOIN per_list p ON p.list_id = scope.list_id
   GROUP BY scope.root))"_s;
    return uR"(WITH mine AS (SELECT list_id, role, position FROM members WHERE )"_s + mine + uR"(),
 scope(root, list_id) AS (
   SELECT list_id, list_id FROM mine
   UNION SELECT mine.list_id, c.id FROM mine JOIN lists c ON c.group_id = mine.list_id),)"_s +
           (kept ? kept_counts : counted) +
           (countsOnly ? uR"(
SELECT l.id AS id, COALESCE(counts.open_count, 0) AS open_count, COALESCE(counts.done_count, 0) AS done_count,
 counts.last_task_activity AS last_task_activity
FROM mine JOIN lists l ON l.id = mine.list_id LEFT JOIN counts ON counts.root = l.id)"_s
                       : uR"(
SELECT l.*, mine.role AS role, mine.position AS position,
 (SELECT COUNT(*) FROM members mm WHERE mm.list_id = l.id) AS member_count,
 COALESCE(counts.open_count, 0) AS open_count, COALESCE(counts.done_count, 0) AS done_count,
 counts.last_task_activity AS last_task_activity
FROM mine JOIN lists l ON l.id = mine.list_id LEFT JOIN counts ON counts.root = l.id
ORDER BY l.is_inbox DESC, mine.position = '', mine.position, l.created_at)"_s);
}

}  // namespace

// ---- lists and people ----

bool LocalStore::_listsRowsKept(const QString& userId, qint64 dataVersion) const {
    const ViewWrites& w = _viewWrites;
    return _listsRead && _listsRead->userId == userId && _listsRead->dataVersion == dataVersion &&
           _listsRead->listRows == w.listRows && _listsRead->listValues == w.listValues &&
           _listsRead->members == w.members && _listsRead->unseen == w.unseen;
}

QList<TaskList> LocalStore::lists(const QString& userId) {
    const bool kept = _listCountsKept();
    if (!kept) {
        _listsRead.reset();
        return queryAll<TaskList>(*_db, listsQuery(u"user_id = ?1"_s, false), userId);
    }
    // The kept counts stand for the file's present version (checked by _listCountsKept).
    const qint64 dataVersion = _listCountsVersion;
    if (_listsRowsKept(userId, dataVersion)) {
        ListsRead& last = *_listsRead;
        if (last.tasks == _viewWrites.tasks) return last.lists;
        // Only tasks were written: the lists stand, their counts and last activity are read again
        // (from the kept counts and one step of an index per list).
        static const QString counts = listsQuery(u"user_id = ?1"_s, true, true);
        QHash<QString, qsizetype> at;
        for (qsizetype i = 0; i < last.lists.size(); ++i) at.insert(std::as_const(last.lists)[i].id, i);
        QList<TaskList> out = last.lists;
        auto s = _db->prepare(counts);
        s.bindAll(userId);
        const StatementRow row(s);
        qsizetype seen = 0;
        bool same = true;
        while (s.step()) {
            const auto it = at.constFind(row.text("id"_L1));
            if (it == at.cend()) {
                same = false;
                break;
            }
            ++seen;
            TaskList& l = out[*it];
            l.openCount = int(row.integer("open_count"_L1));
            l.doneCount = int(row.integer("done_count"_L1));
            std::optional<QDateTime> activity = row.instant("last_task_activity"_L1);
            const std::optional<QDateTime>& own = last.own[*it];
            if (own && (!activity || *own > *activity)) activity = own;
            l.lastActivity = activity;
        }
        if (same && seen == out.size()) {
            // What a transaction has written may still be rolled back: kept only outside one.
            if (!_db->inTransaction()) {
                last.lists = out;
                last.tasks = _viewWrites.tasks;
            }
            return out;
        }
    }
    _listsRead.reset();
    QList<std::optional<QDateTime>> own;
    auto s = _db->prepare(listsQuery(u"user_id = ?1"_s, true));
    s.bindAll(userId);
    const QList<TaskList> out = readAll<TaskList>(s, [&](const verdanel::Row& row) {
        const std::optional<QDateTime> updated = row.instant("updated_at"_L1), created = row.instant("created_at"_L1);
        own.append(updated && (!created || *updated > *created) ? updated : created);
        return TaskList::fromRow(row);
    });
    if (!_db->inTransaction()) {
        const ViewWrites& w = _viewWrites;
        _listsRead = ListsRead{userId, dataVersion, w.tasks, w.listRows, w.listValues, w.members, w.unseen, out, own};
    }
    return out;
}

QList<TaskList> LocalStore::harvestedProjects(const QString& userId) {
    const bool kept = _listCountsKept();
    return queryAll<TaskList>(
        *_db,
        listsQuery(u"user_id = ?1 AND list_id IN (SELECT id FROM lists WHERE kind = 'project' AND status = 'harvested')"_s,
                   kept),
        userId);
}

std::optional<TaskList> LocalStore::list(const QString& listId, const QString& userId) {
    const bool kept = _listCountsKept();
    // Nothing written since the lists were read: the list is one of them, or none of the user's.
    if (kept && _listsRead && _listsRead->tasks == _viewWrites.tasks &&
        _listsRowsKept(userId, _listCountsVersion)) {
        for (const TaskList& l : std::as_const(_listsRead->lists))
            if (l.id == listId) return l;
        return std::nullopt;
    }
    return queryOne<TaskList>(*_db, listsQuery(u"user_id = ?1 AND list_id = ?2"_s, kept), userId, listId);
}

std::optional<TaskList> LocalStore::inbox(const QString& userId) {
    const bool kept = _listCountsKept();
    return queryOne<TaskList>(
        *_db,
        listsQuery(u"user_id = ?1 AND list_id IN (SELECT id FROM lists WHERE is_inbox = 1 AND owner_id = ?1)"_s, kept),
        userId);
}

QList<Member> LocalStore::members(const QString& listId) {
    return queryAll<Member>(*_db,
                            u"SELECT u.id, u.display_name, u.avatar_url, u.kind, m.role, m.via_group"
                            u" FROM members m JOIN users u ON u.id = m.user_id WHERE m.list_id = ?"
                            u" ORDER BY m.role <> 'owner', u.display_name COLLATE NOCASE"_s,
                            listId);
}

std::optional<Profile> LocalStore::profile(const QString& userId) {
    return queryOne<Profile>(*_db, u"SELECT * FROM users WHERE id = ?"_s, userId);
}

// ---- what hangs on a task ----

QList<Comment> LocalStore::comments(const QString& taskId) {
    return queryAll<Comment>(*_db, u"SELECT * FROM comments WHERE task_id = ? ORDER BY created_at"_s, taskId);
}

QList<Attachment> LocalStore::attachments(const QString& taskId) {
    return queryAll<Attachment>(*_db, u"SELECT * FROM attachments WHERE task_id = ? ORDER BY created_at"_s, taskId);
}

QList<Reminder> LocalStore::remindersFor(const QString& taskId) {
    return queryAll<Reminder>(
        *_db, u"SELECT id, remind_at, offset_minutes FROM reminders WHERE task_id = ? ORDER BY remind_at"_s, taskId);
}

QList<UpcomingReminder> LocalStore::upcomingReminders() {
    // The task's own columns plus its list's name; the reminder's under names of their own so
    // that they do not hide the task's id.
    auto s = _db->prepare(u"SELECT t.*, "_s + store_sql::kListName +
                          u" AS list_name, l.emoji AS list_emoji, 1 AS has_reminder,"
                          u" r.id AS reminder_id, r.remind_at AS reminder_at, r.offset_minutes AS reminder_offset"
                          u" FROM reminders r JOIN tasks t ON t.id = r.task_id JOIN lists l ON l.id = t.list_id"
                          u" WHERE t.completed_at IS NULL AND r.remind_at > ?"
                          u" ORDER BY r.remind_at LIMIT 60"_s);
    s.bindAll(_now());
    return readAll<UpcomingReminder>(s, [](const verdanel::Row& row) {
        const MapRow reminder{{u"id"_s, row.value("reminder_id"_L1)},
                              {u"remind_at"_s, row.value("reminder_at"_L1)},
                              {u"offset_minutes"_s, row.value("reminder_offset"_L1)}};
        return UpcomingReminder{Reminder::fromRow(reminder), Task::fromRow(row)};
    });
}

// ---- activity and revisions ----

QList<Activity> LocalStore::activity(int limit, const std::optional<QString>& listId,
                                     const std::optional<QString>& taskId) {
    return queryAll<Activity>(
        *_db,
        u"SELECT * FROM activity WHERE (?1 IS NULL OR task_id = ?1) AND (?2 IS NULL OR list_id = ?2)"
        u" ORDER BY rev DESC, at DESC LIMIT ?3"_s,
        taskId, listId, limit);
}

QList<Activity> LocalStore::activitySince(qint64 rev, const QString& userId) {
    return queryAll<Activity>(*_db, u"SELECT * FROM activity WHERE rev > ? AND actor_id <> ? ORDER BY rev"_s, rev,
                              userId);
}

qint64 LocalStore::maxActivityRev() {
    return _db->scalar(u"SELECT COALESCE(MAX(rev), 0) FROM activity"_s)->toInteger();
}

qint64 LocalStore::rev() {
    const auto stored = meta(u"rev"_s);
    if (!stored) return 0;
    bool ok = false;
    const qint64 value = stored->toLongLong(&ok);
    return ok ? value : 0;
}

// ---- habits and the garden ----

QList<Habit> LocalStore::habits(bool includeArchived) {
    return queryAll<Habit>(
        *_db, includeArchived ? u"SELECT * FROM habits ORDER BY archived_at IS NOT NULL, position, created_at"_s
                              : u"SELECT * FROM habits WHERE archived_at IS NULL ORDER BY position, created_at"_s);
}

QList<HabitLog> LocalStore::habitLogs(const std::optional<QString>& habitId) {
    return queryAll<HabitLog>(
        *_db, u"SELECT * FROM habit_logs WHERE (?1 IS NULL OR habit_id = ?1) ORDER BY period_key"_s, habitId);
}

QHash<QString, QList<HabitLog>> LocalStore::habitLogsByHabit() {
    const bool pending = _db->inTransaction();
    if (!_habitLogs) {
        QHash<QString, QList<HabitLog>> all;
        for (HabitLog& log : habitLogs()) all[log.habitId].append(std::move(log));
        if (pending) return all;
        _habitLogs = std::move(all);
    } else {
        // Inside a transaction what is read may still be rolled back, and its marks with it:
        // the kept logs stay as they are and the marks stay for the next call.
        QHash<QString, QList<HabitLog>> copy;
        if (pending) copy = *_habitLogs;
        auto& logs = pending ? copy : *_habitLogs;
        QHash<QString, QStringList> marks;  // period keys by habit
        auto s = _db->prepare(u"SELECT habit_id, period_key FROM temp.habit_log_marks"_s);
        while (s.step()) marks[s.text(0)].append(s.text(1));
        constexpr int kWholeHabit = 32;  // from this many marks a habit is read whole
        for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
            if (it->size() >= kWholeHabit) {
                QList<HabitLog> fresh = habitLogs(it.key());
                if (fresh.isEmpty()) logs.remove(it.key());
                else logs.insert(it.key(), std::move(fresh));
                continue;
            }
            QList<HabitLog>& list = logs[it.key()];
            for (const QString& key : *it) {
                // Each habit's logs are in period key order (the keys are ASCII: SQLite's order).
                auto at = std::lower_bound(list.begin(), list.end(), key,
                                           [](const HabitLog& l, const QString& k) { return l.periodKey < k; });
                const bool held = at != list.end() && at->periodKey == key;
                if (std::optional<HabitLog> now = habitLogFor(it.key(), key)) {
                    if (held) *at = std::move(*now);
                    else list.insert(at, std::move(*now));
                } else if (held) {
                    list.erase(at);
                }
            }
            if (list.isEmpty()) logs.remove(it.key());
        }
        if (pending) return logs;
    }
    _db->exec(u"DELETE FROM temp.habit_log_marks"_s);
    return *_habitLogs;
}

std::optional<HabitLog> LocalStore::habitLogFor(const QString& habitId, const QString& periodKey) {
    return queryOne<HabitLog>(*_db, u"SELECT * FROM habit_logs WHERE habit_id = ? AND period_key = ?"_s, habitId,
                              periodKey);
}

QList<QJsonObject> LocalStore::habitMomentRows() {
    auto s = _db->prepare(u"SELECT * FROM habit_moments ORDER BY position, id"_s);
    QList<QJsonObject> out;
    while (s.step()) out.append(s.row());
    return out;
}

QList<GardenItem> LocalStore::gardenItems() {
    return queryAll<GardenItem>(*_db, u"SELECT * FROM garden_items ORDER BY created_at"_s);
}

QList<Reward> LocalStore::rewards() {
    return queryAll<Reward>(*_db, u"SELECT * FROM rewards ORDER BY at"_s);
}

QList<Achievement> LocalStore::achievements() {
    return queryAll<Achievement>(*_db, u"SELECT * FROM achievements ORDER BY unlocked_at"_s);
}

// ---- labels and saved filters ----

QStringList LocalStore::labelsInUse() {
    // Elements in the text form the record's decoder gives them (true/false/null as words).
    auto s = _db->prepare(
        u"SELECT CASE j.type WHEN 'true' THEN 'true' WHEN 'false' THEN 'false'"
        u" WHEN 'null' THEN 'null' ELSE CAST(j.value AS TEXT) END AS label, COUNT(*) AS uses"
        u" FROM tasks t, json_each("_s +
        store_sql::kLabelsArray + u") j GROUP BY label ORDER BY uses DESC, label"_s);
    QStringList out;
    while (s.step()) out.append(s.text(0));
    return out;
}

QList<SavedFilter> LocalStore::filters() {
    return queryAll<SavedFilter>(*_db,
                                 u"SELECT * FROM filters ORDER BY position = '', position, name COLLATE NOCASE"_s);
}

}  // namespace verdanel
