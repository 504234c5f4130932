/*
 * Builds sync pull answers as JSON, from single rows up to large generated accounts. The row
 * functions fill in a complete row with defaults, `with` and `deleted` change a copy of one, and
 * PullBuilder collects rows under the answer's array names. `generatePull` draws its variety from
 * a generator seeded by the shape and numbers its ids by counters, so equal shapes give equal
 * answers. `generateIncrementalPull` relies on that: it generates the base again and changes some
 * of its tasks, whose ids then match those a test loaded earlier.
 */
#include "support/pull_fixtures.h"

#include <QDate>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <vector>

namespace verdanel::test {

namespace {

// An explicit null keeps its key in the row, whereas Qt drops a key whose value is undefined.
const QJsonValue kNull{QJsonValue::Null};

QString stamp() { return QString::fromLatin1(kFixtureStamp); }

// A UUID-shaped id: the kind in the first group, the number in the last.
QString fixtureId(quint32 kind, qint64 n) {
    // Kind 2 and number 37 give "00000002-0000-4000-8000-000000000037": the kind is written in
    // hexadecimal, the number in decimal.
    return QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

// Each kind counts from its own zero; the different first group keeps their ids apart.
enum Kind : quint32 { kList = 0x1, kTask = 0x2, kReminder = 0x3, kComment = 0x4, kHabit = 0x5, kLog = 0x6, kUser = 0x7 };

// Ordering keys that sort like n.
QString positionKey(int n) { return QStringLiteral("a%1").arg(n, 6, 36, QLatin1Char('0')); }

// Day 0 is 2025-01-01 and day 31 is 2025-02-01. The bounded(400) draws below give days 0 to 399,
// the last being 2026-02-04.
QString dayText(int daysFromStart) { return QDate(2025, 1, 1).addDays(daysFromStart).toString(Qt::ISODate); }

}  // namespace

// ---- rows ----

QJsonObject listRow(const QString& id, const QString& name, const QString& owner) {
    // A plain list outside any group; a test that needs a project or a deleted list overrides
    // fields through `with` or `deleted`.
    return {{"id", id},          {"name", name},          {"emoji", kNull},        {"color", kNull},
            {"owner_id", owner}, {"is_inbox", false},     {"created_at", stamp()}, {"updated_at", stamp()},
            {"kind", "list"},    {"group_id", kNull},     {"columns", QJsonArray()}, {"status", kNull},
            {"notes", ""},       {"start_date", kNull},   {"target_date", kNull},  {"kpi_current", kNull},
            {"kpi_target", kNull}, {"kpi_unit", kNull},   {"merged_into", kNull},  {"merge_name", kNull},
            {"harvested_at", kNull}, {"no_shells", false}, {"deleted_at", kNull}};
}

// Has no id of its own: the list and user ids together tell one membership from another.
QJsonObject memberRow(const QString& listId, const QString& userId, const QString& role) {
    return {{"list_id", listId}, {"user_id", userId}, {"role", role}, {"position", ""}, {"via_group", kNull},
            {"deleted_at", kNull}};
}

// An open, undated top-level task. Its author "u1" is the user that `fixtureUserId` returns, so
// the two must change together.
QJsonObject taskRow(const QString& id, const QString& listId, const QString& title) {
    return {{"id", id},
            {"list_id", listId},
            {"parent_id", kNull},
            {"title", title},
            {"notes", ""},
            {"start_date", kNull},
            {"due_date", kNull},
            {"due_time", kNull},
            {"recurrence", kNull},
            {"recur_from", "due"},
            {"is_important", false},
            {"assignee_id", kNull},
            {"position", ""},
            {"completed_at", kNull},
            {"completed_by", kNull},
            {"created_by", "u1"},
            {"created_at", stamp()},
            {"updated_at", stamp()},
            {"updated_by", "u1"},
            {"labels", QJsonArray()},
            {"bucket", kNull},
            {"series_id", kNull},
            {"archived_at", kNull},
            {"postponed", 0},
            {"deleted_at", kNull}};
}

// A negative offset stands for none and becomes null; 0 is kept as a real offset. So -1 gives null
// and 60 gives 60.
QJsonObject reminderRow(const QString& id, const QString& taskId, const QString& remindAt, int offsetMinutes) {
    return {{"id", id},
            {"task_id", taskId},
            {"remind_at", remindAt},
            {"offset_minutes", offsetMinutes >= 0 ? QJsonValue(offsetMinutes) : kNull},
            {"deleted_at", kNull}};
}

// The list id is repeated beside the task id and is not checked here, so the caller has to pass
// the list the task is in.
QJsonObject commentRow(const QString& id, const QString& taskId, const QString& listId, const QString& body) {
    return {{"id", id},           {"task_id", taskId},     {"list_id", listId},     {"user_id", "u1"},
            {"body", body},       {"created_at", stamp()}, {"updated_at", stamp()}, {"deleted_at", kNull}};
}

// Daily, on all seven days, with a target of 1, which is also the `value` that `habitLogRow`
// writes.
QJsonObject habitRow(const QString& id, const QString& name) {
    return {{"id", id},
            {"name", name},
            {"icon", ""},
            {"color", "moss"},
            {"kind", "positive"},
            {"period", "daily"},
            {"days_of_week", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
            {"target", 1},
            {"unit", "veces"},
            {"checklist", QJsonArray()},
            {"reminder_time", kNull},
            {"started_at", stamp()},
            {"initial_started_at", stamp()},
            {"position", 0},
            {"archived_at", kNull},
            {"area_id", kNull},
            {"moments", QJsonArray()},
            {"description", ""},
            {"end_date", kNull},
            {"end_streak", kNull},
            {"created_at", stamp()},
            {"updated_at", stamp()},
            {"deleted_at", kNull}};
}

// `periodKey` has to suit the habit's period; for the daily habits made here it is an ISO date
// such as "2025-01-01".
QJsonObject habitLogRow(const QString& id, const QString& habitId, const QString& periodKey, const QString& status) {
    return {{"id", id},       {"habit_id", habitId},          {"period_key", periodKey}, {"status", status},
            {"value", 1},     {"checked_items", QJsonArray()}, {"note", ""},             {"relapsed_at", kNull},
            {"updated_at", stamp()}, {"deleted_at", kNull}};
}

QJsonObject userRow(const QString& id, const QString& name) {
    return {{"id", id}, {"display_name", name}, {"avatar_url", kNull}, {"kind", "human"}};
}

// Works on its own copy, so one base row can serve several variants. A key in `changes` replaces
// the row's value or is added.
QJsonObject with(QJsonObject row, const QJsonObject& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) row.insert(it.key(), it.value());
    return row;
}

// The other fields stay as they were; only a non-null `deleted_at` marks the row as deleted.
QJsonObject deleted(QJsonObject row) {
    row.insert("deleted_at", stamp());
    return row;
}

// ---- builder ----

PullBuilder& PullBuilder::full(bool value) {
    m_answer.insert("full", value);
    return *this;
}

PullBuilder& PullBuilder::rev(qint64 value) {
    m_answer.insert("rev", value);
    return *this;
}

// Takes the key out altogether instead of setting it to null; a later `rev` puts it back.
PullBuilder& PullBuilder::noRev() {
    m_answer.remove("rev");
    return *this;
}

PullBuilder& PullBuilder::add(const QString& array, const QJsonObject& row) {
    // A missing key reads as an empty array, so the first `add` creates it. `value` returns a
    // copy, which is why the array is inserted again after the append.
    QJsonArray rows = m_answer.value(array).toArray();
    rows.append(row);
    m_answer.insert(array, rows);
    return *this;
}

// Replaces what is stored under the key, including rows added before, so call it ahead of `add`
// for the same array.
PullBuilder& PullBuilder::set(const QString& key, const QJsonValue& value) {
    m_answer.insert(key, value);
    return *this;
}

// Sends a bare id and no row. Repeated ids are kept.
PullBuilder& PullBuilder::removedList(const QString& id) {
    QJsonArray ids = m_answer.value("removed_lists").toArray();
    ids.append(id);
    m_answer.insert("removed_lists", ids);
    return *this;
}

PullBuilder& PullBuilder::removedTask(const QString& id) {
    QJsonArray ids = m_answer.value("removed_task_ids").toArray();
    ids.append(id);
    m_answer.insert("removed_task_ids", ids);
    return *this;
}

// Qt keeps object keys sorted, so the bytes do not depend on the order in which the builder was
// called.
QByteArray PullBuilder::toJson() const { return QJsonDocument(m_answer).toJson(QJsonDocument::Compact); }

// ---- large answers ----

QString fixtureListId(int n) { return fixtureId(kList, n); }
// Numbers start at 0 and follow the task order in `generatePull`, so a test can name a generated
// task without searching for it.
QString fixtureTaskId(int n) { return fixtureId(kTask, n); }
QString fixtureUserId() { return QStringLiteral("u1"); }

namespace {

// User 0 has to be the fixed user, because the generated rows name that one as owner, author and
// member.
QString userId(int n) { return n == 0 ? fixtureUserId() : fixtureId(kUser, n); }

// The draws below use bounded(5), so the number of entries and that bound must change together.
const char* const kTags[] = {"casa", "trabajo", "compras", "salud", "ideas"};

// The generated task n as a row; the same n and generator state give the same row.
QJsonObject generatedTask(int n, const QString& listId, const QString& parentId, QRandomGenerator& rng) {
    QString title = QStringLiteral("Tarea %1 del proyecto").arg(n);
    QJsonArray labels;
    // The inner draw happens only when the condition holds. Adding, removing or moving a draw
    // shifts the ones after it, and with them the rest of the answer for the same seed.
    if (rng.bounded(10) == 0) title += QStringLiteral(" #") + QLatin1String(kTags[rng.bounded(5)]);
    if (rng.bounded(5) == 0) labels.append(QLatin1String(kTags[rng.bounded(5)]));
    QJsonObject row = taskRow(fixtureTaskId(n), listId, title);
    // An empty parent id means a top-level task and is sent as null.
    row.insert("parent_id", parentId.isEmpty() ? kNull : QJsonValue(parentId));
    row.insert("labels", labels);
    row.insert("position", positionKey(n));
    if (rng.bounded(3) == 0) row.insert("notes", QStringLiteral("Notas de la tarea %1: revisar con calma.").arg(n));
    // Six tasks in ten get a due date, and only those can get a time or a recurrence.
    if (rng.bounded(10) < 6) {
        row.insert("due_date", dayText(static_cast<int>(rng.bounded(400))));
        // The hour is 8 plus 0 to 9, padded to two digits, so times run from "08:30" to "17:30".
        if (rng.bounded(5) == 0) row.insert("due_time", QStringLiteral("%1:30").arg(8 + rng.bounded(10), 2, 10, QLatin1Char('0')));
        // Subtasks never recur, and for them the second draw is skipped.
        if (parentId.isEmpty() && rng.bounded(20) == 0) row.insert("recurrence", "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO");
    }
    if (rng.bounded(10) == 0) row.insert("is_important", true);
    // Three tasks in ten are completed; both fields are set together.
    if (rng.bounded(10) < 3) {
        row.insert("completed_at", stamp());
        row.insert("completed_by", fixtureUserId());
    }
    return row;
}

}  // namespace

QJsonObject generatePull(const PullShape& shape) {
    QRandomGenerator rng(shape.seed);
    PullBuilder answer;
    answer.full(shape.full).rev(shape.rev);

    QJsonArray users, lists, members, tasks, reminders, comments, habits, logs;
    for (int u = 0; u < shape.users; ++u) users.append(userRow(userId(u), QStringLiteral("Persona %1").arg(u)));
    for (int l = 0; l < shape.lists; ++l) {
        QJsonObject list = listRow(fixtureListId(l), QStringLiteral("Lista %1").arg(l), fixtureUserId());
        // Only the first list is the inbox.
        if (l == 0) list.insert("is_inbox", true);
        lists.append(list);
        members.append(with(memberRow(fixtureListId(l), fixtureUserId()), {{"position", positionKey(l)}}));
        // Every fifth list is shared with a second user, never user 0. With 4 users, list 0 goes
        // to user 1, list 5 to user 3 and list 10 to user 2. The check for more than one user also
        // keeps the modulo from dividing by zero.
        if (shape.users > 1 && l % 5 == 0)
            members.append(memberRow(fixtureListId(l), userId(1 + l % (shape.users - 1)), QStringLiteral("editor")));
    }

    // Number of the latest top-level task in each list, -1 while there is none. It has at least
    // one slot because the draw of `l` can give 0 even when the shape has no lists.
    std::vector<int> lastTop(static_cast<size_t>(std::max(shape.lists, 1)), -1);
    int reminderCount = 0, commentCount = 0;
    for (int t = 0; t < shape.tasks; ++t) {
        const int l = static_cast<int>(rng.bounded(std::max(shape.lists, 1)));
        // The first task of a list is always top-level. A parent is taken from earlier tasks, so
        // it stands before its subtasks in the array.
        const bool sub = lastTop[l] >= 0 && static_cast<int>(rng.bounded(100)) < shape.subtaskPercent;
        const QJsonObject task =
            generatedTask(t, fixtureListId(l), sub ? fixtureTaskId(lastTop[l]) : QString(), rng);
        // Subtasks are not recorded here, which keeps the tree one level deep.
        if (!sub) lastTop[l] = t;
        tasks.append(task);
        if (static_cast<int>(rng.bounded(100)) < shape.reminderPercent) {
            const QJsonValue due = task.value("due_date");
            // Only a reminder on a dated task can carry an offset, and one in three does.
            const bool relative = due.isString() && rng.bounded(3) == 0;
            // The reminder falls at 07:00 UTC on the due date, or on a random day when the task
            // has none.
            const QString at = (due.isString() ? due.toString() : dayText(static_cast<int>(rng.bounded(400)))) +
                               QStringLiteral("T07:00:00.000Z");
            reminders.append(reminderRow(fixtureId(kReminder, reminderCount++), task.value("id").toString(), at,
                                         relative ? 60 : -1));
        }
        if (static_cast<int>(rng.bounded(100)) < shape.commentPercent) {
            // One or two comments for a chosen task; `commentCount` runs across all tasks, so
            // their ids stay unique.
            const int n = 1 + static_cast<int>(rng.bounded(2));
            for (int c = 0; c < n; ++c)
                comments.append(commentRow(fixtureId(kComment, commentCount++), task.value("id").toString(),
                                           fixtureListId(l), QStringLiteral("Comentario %1 sobre la tarea").arg(c)));
        }
    }

    int logCount = 0;
    for (int h = 0; h < shape.habits; ++h) {
        const QString id = fixtureId(kHabit, h);
        // Habit positions are spaced numbers: 1000, 2000, 3000.
        habits.append(with(habitRow(id, QStringLiteral("Hábito %1").arg(h)), {{"position", (h + 1) * 1000}}));
        // Thirty logs per habit, from 2025-01-01 to 2025-01-30, so 10 habits add 300 rows.
        for (int d = 0; d < 30; ++d)
            logs.append(habitLogRow(fixtureId(kLog, logCount++), id, dayText(d)));
    }

    // All eight arrays are set even when empty, so a shape with zero counts still has every key.
    return answer.set("users", users)
        .set("lists", lists)
        .set("members", members)
        .set("tasks", tasks)
        .set("reminders", reminders)
        .set("comments", comments)
        .set("habits", habits)
        .set("habit_logs", logs)
        .build();
}

QByteArray generatePullJson(const PullShape& shape) {
    return QJsonDocument(generatePull(shape)).toJson(QJsonDocument::Compact);
}

QJsonObject generateIncrementalPull(const PullShape& base, int rows, quint32 seed, qint64 rev) {
    // `base` has to equal the shape of the earlier pull, seed included; otherwise these are
    // different tasks.
    const QJsonArray stored = generatePull(base).value("tasks").toArray();
    QRandomGenerator rng(seed);
    QJsonArray tasks, comments;
    // The second condition skips the loop for a base without tasks, where there is nothing to draw
    // from.
    for (int r = 0; r < rows && !stored.isEmpty(); ++r) {
        // Tasks are drawn with repetition, so one id can occur twice in the answer. Each draw
        // starts from the base row, so the title suffix is never doubled.
        QJsonObject task = stored.at(rng.bounded(static_cast<int>(stored.size()))).toObject();
        const QString id = task.value("id").toString();
        task.insert("title", QStringLiteral("%1 (cambiada en otro equipo)").arg(task.value("title").toString()));
        task.insert("due_date", dayText(static_cast<int>(rng.bounded(400))));
        // One in four ends up completed; the others have both fields cleared, which reopens a task
        // that was complete in the base.
        const bool done = rng.bounded(4) == 0;
        task.insert("completed_at", done ? QJsonValue(stamp()) : kNull);
        task.insert("completed_by", done ? QJsonValue(fixtureUserId()) : kNull);
        task.insert("updated_at", "2025-03-02T10:00:00.000Z");
        tasks.append(task);
        // Rows 0, 10, 20 and so on bring a comment, so 25 rows give 3. Numbering from 1,000,000
        // keeps their ids apart from the base's comments, which count up from 0.
        if (r % 10 == 0)
            comments.append(commentRow(fixtureId(kComment, 1'000'000 + r), id, task.value("list_id").toString(),
                                       QStringLiteral("Nuevo comentario")));
    }
    return PullBuilder().full(false).rev(rev).set("tasks", tasks).set("comments", comments).build();
}

}  // namespace verdanel::test
