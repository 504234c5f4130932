#include "records/clock.h"
#include "data/sqlite_db.h"
#include "data/statement_row.h"
#include "data/task_reader.h"
#include "store_fixture.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>

using namespace verdanel;

namespace {

void expectSameTask(const Task& fast, const Task& slow) {
    EXPECT_EQ(fast.id, slow.id);
    EXPECT_EQ(fast.listId, slow.listId);
    EXPECT_EQ(fast.parentId, slow.parentId);
    EXPECT_EQ(fast.title, slow.title);
    EXPECT_EQ(fast.notes, slow.notes);
    EXPECT_EQ(fast.startDate, slow.startDate);
    EXPECT_EQ(fast.dueDate, slow.dueDate);
    EXPECT_EQ(fast.dueTime, slow.dueTime);
    EXPECT_EQ(fast.isImportant, slow.isImportant);
    EXPECT_EQ(fast.assigneeId, slow.assigneeId);
    EXPECT_EQ(fast.position, slow.position);
    EXPECT_EQ(fast.completedAt, slow.completedAt);
    EXPECT_EQ(fast.completedBy, slow.completedBy);
    EXPECT_EQ(fast.createdBy, slow.createdBy);
    EXPECT_EQ(fast.createdAt, slow.createdAt);
    EXPECT_EQ(fast.inMyDay, slow.inMyDay);
    EXPECT_EQ(fast.hasReminder, slow.hasReminder);
    EXPECT_EQ(fast.listName, slow.listName);
    EXPECT_EQ(fast.listEmoji, slow.listEmoji);
    EXPECT_EQ(fast.recurrence, slow.recurrence);
    EXPECT_EQ(fast.recurFrom, slow.recurFrom);
    EXPECT_EQ(fast.subtaskCount, slow.subtaskCount);
    EXPECT_EQ(fast.subtaskDone, slow.subtaskDone);
    EXPECT_EQ(fast.parentTitle, slow.parentTitle);
    EXPECT_EQ(fast.labels, slow.labels);
    EXPECT_EQ(fast.commentCount, slow.commentCount);
    EXPECT_EQ(fast.bucket, slow.bucket);
    EXPECT_EQ(fast.attachmentCount, slow.attachmentCount);
    EXPECT_EQ(fast.seriesId, slow.seriesId);
    EXPECT_EQ(fast.postponed, slow.postponed);
}

}  // namespace

// The typed reader must build the very task the name-based Row reader builds, whatever the
// stored values: our own forms, foreign forms, wrong types, blobs, NULLs and absent columns.
TEST(TaskReader, BuildsTheSameTaskAsTheRowReader) {
    test::TempDir dir;
    auto db = sql::Database::open(dir.path(QStringLiteral("t.db")));
    const char* const rows[] = {
        // every column in the forms the app writes (the second list name repeats the first's bytes)
        "SELECT 't1' AS id, 'l1' AS list_id, 'p' AS parent_id, 'Regar' AS title, '' AS notes,"
        " '2025-03-04' AS start_date, '2025-03-05' AS due_date, '09:30' AS due_time, 1 AS is_important,"
        " 'u2' AS assignee_id, 'a0' AS position, '2025-03-04T05:06:07.123Z' AS completed_at, 'u2' AS completed_by,"
        " 'u1' AS created_by, '2025-03-01T10:00:00.000Z' AS created_at, 1 AS in_my_day, 0 AS has_reminder,"
        " 'Casa' AS list_name, '🏠' AS list_emoji, 'FREQ=DAILY' AS recurrence, 'completion' AS recur_from,"
        " 3 AS subtask_count, 1 AS subtask_done, 'Padre' AS parent_title, '[\"casa\",2,true]' AS labels,"
        " 2 AS comment_count, 'hoy' AS bucket, 1 AS attachment_count, 's1' AS series_id, 4 AS postponed"
        " UNION ALL SELECT 't2', 'l1', NULL, 'Café ☕', 'notas', NULL, NULL, NULL, 0, NULL, '', NULL, NULL, 'u1',"
        " '2025-03-01T10:00:00Z', 0, 1, 'Casa', NULL, NULL, NULL, 0, 0, NULL, '[]', 0, NULL, 0, NULL, 0",
        // foreign and broken forms, wrong types and blobs
        "SELECT 7 AS id, x'6cc3a9' AS list_id, 2.5 AS parent_id, x'' AS title, NULL AS notes,"
        " '2025-03-04T10:00:00Z' AS start_date, '2025-02-30' AS due_date, x'30393a3330' AS due_time,"
        " 1.0 AS is_important, '1' AS assignee_id, 3 AS position, '2025-03-04T07:06:07+02:00' AS completed_at,"
        " x'7532' AS completed_by, NULL AS created_by, 'ayer' AS created_at, 2 AS in_my_day, '1' AS has_reminder,"
        " 5 AS list_name, x'' AS list_emoji, '' AS recurrence, 4 AS recur_from, 2.9 AS subtask_count,"
        " 1099511627776 AS subtask_done, 1.0e300 AS parent_title, 'no es json' AS labels, '3' AS comment_count,"
        " x'6869' AS bucket, -5 AS attachment_count, '' AS series_id, NULL AS postponed",
        "SELECT 't3' AS id, x'323032352d30332d3034' AS due_date, x'323032352d30332d30345430353a30363a30372e3132335a'"
        " AS created_at, '２０２５-03-04' AS start_date, '2025-03-04 05:06:07' AS completed_at, '{}' AS labels,"
        " x'5b2278225d' AS list_name, 1.5 AS is_important, -2.9 AS comment_count, 1.0e300 AS postponed,"
        " 'x' AS recur_from",
        "SELECT 3 AS labels, '2025-03-04T05:06:07.1234567890Z' AS created_at, NULL AS recur_from",
        // absent joined columns keep their defaults; of two columns with one name the first counts
        "SELECT 'first' AS id, 'second' AS id, 'l' AS list_id",
    };
    for (const char* sql : rows) {
        SCOPED_TRACE(sql);
        auto fast = db->prepare(QString::fromUtf8(sql));
        const TaskReader reader(fast);
        QList<Task> fastTasks;
        while (fast.step()) fastTasks.append(reader.read());

        auto slow = db->prepare(QString::fromUtf8(sql));
        const StatementRow row(slow);
        QList<Task> slowTasks;
        while (slow.step()) slowTasks.append(Task::fromRow(row));

        ASSERT_EQ(fastTasks.size(), slowTasks.size());
        ASSERT_FALSE(fastTasks.isEmpty());
        for (qsizetype i = 0; i < fastTasks.size(); ++i) expectSameTask(fastTasks[i], slowTasks[i]);
    }
}

// The byte readers for the database's UTF-8 (and the one giving milliseconds) agree with the
// QString readers on every text.
TEST(TaskReader, Utf8DateAndInstantReadersAgreeWithTheTextReaders) {
    const char* const texts[] = {
        "2025-03-04T05:06:07.123Z", "2025-03-04T05:06:07Z", "2025-03-04T05:06:07.1Z", "2025-03-04T05:06:07.123456Z",
        "2025-03-04T07:06:07+02:00", "2025-03-04 05:06:07", "2025-03-04", "2024-02-29", "2025-02-29",
        "2025-02-30T00:00:00Z", "2025-03-04T25:00:00Z", "2025-03-04T05:06:07.Z", "2025-03-04T05:06:07.1234567890Z",
        "2025-3-04", "2025-03-04x", "2025/03/04", "", "ayer", " 2025-03-04 ", "２０２５-03-04",
        "2025-03-04T05:06:07.123Ž", "2025-03-04Tñ", "2025-03-04 10:00", "0000-01-01T00:00:00Z",
        "1969-12-31T23:59:59.999Z", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59.999Z",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString s = QString::fromUtf8(text);
        const auto instant = parseIsoInstant(s);
        EXPECT_EQ(parseIsoInstantUtf8(QByteArrayView(text)), instant);
        EXPECT_EQ(parseIsoInstantMsUtf8(QByteArrayView(text)),
                  instant ? std::optional<qint64>(instant->toMSecsSinceEpoch()) : std::nullopt);
        EXPECT_EQ(parseDatePartUtf8(QByteArrayView(text)), parseDatePart(s));
    }
}

// Views take their counts and flags from one gathering pass (over the whole store, or over a
// list's tasks) instead of per-row subqueries; ids must match as SQL matches them (text never
// equals a blob of the same bytes).
class TaskExtrasTest : public test::StoreTest {};

TEST_F(TaskExtrasTest, GatheredViewsCountWhatTheSingleTaskReaderCounts) {
    auto& db = store->database();
    db.execScript(QStringLiteral(
        "INSERT INTO lists (id, name, owner_id) VALUES ('a', 'A', 'u1'), ('b', 'B', 'u1');"
        "INSERT INTO tasks (id, list_id, parent_id, title, created_by, created_at, due_date, completed_at) VALUES"
        " ('p', 'a', NULL, 'P', 'u1', '2025-01-01T00:00:00.000Z', '2025-03-01', NULL),"
        " ('s1', 'b', 'p', 'S1', 'u1', '2025-01-01T00:00:00.000Z', '2025-03-02', '2025-03-01T00:00:00.000Z'),"
        " ('s2', 'a', x'70', 'S2', 'u1', '2025-01-01T00:00:00.000Z', '2025-03-02', '2025-03-01T00:00:00.000Z'),"
        " (x'71', 'a', NULL, 'Q', 'u1', '2025-01-01T00:00:00.000Z', '2025-03-03', '2025-03-01T00:00:00.000Z'),"
        " ('s3', 'a', x'71', 'S3', 'u1', '2025-01-01T00:00:00.000Z', '2025-03-04', NULL),"
        " ('q', 'b', NULL, 'q', 'u1', '2025-01-01T00:00:00.000Z', NULL, '2025-03-01T00:00:00.000Z');"
        "INSERT INTO comments (id, task_id, list_id, user_id, body, created_at) VALUES"
        " ('c1', 'p', 'a', 'u1', 'x', ''), ('c2', x'70', 'a', 'u1', 'x', ''), ('c3', x'71', 'a', 'u1', 'x', ''),"
        " ('c4', 'gone', 'a', 'u1', 'x', '');"
        "INSERT INTO attachments (id, task_id, list_id, user_id, name, size, mime, created_at) VALUES"
        " ('a1', 'q', 'b', 'u1', 'f', 1, 'text/plain', ''), ('a2', 'q', 'b', 'u1', 'g', 1, 'text/plain', '');"
        "INSERT INTO my_day (task_id, day) VALUES ('p', '2025-03-10'), ('q', '2025-03-09'), (x'71', '2025-03-10');"
        "INSERT INTO reminders (id, task_id, remind_at) VALUES ('r1', 's1', ''), ('r2', x'71', ''), ('r3', 's3', '');"
        "INSERT INTO filters (id, name, definition) VALUES ('md', 'Hoy', '{\"my_day\":true}'),"
        " ('rem', 'Avisos', '{\"reminder\":true}');"));

    const QString today = QStringLiteral("2025-03-10");
    QStringList seen;
    for (const QList<Task>& tasks : {store->tasksFor(SmartViewRef{SmartView::all}, user, today),
                                     store->tasksFor(SmartViewRef{SmartView::planned}, user, today),
                                     store->completedTasks(std::nullopt, today),
                                     store->tasksFor(ListViewRef{QStringLiteral("a")}, user, today),
                                     store->tasksFor(ListViewRef{QStringLiteral("b")}, user, today)}) {
        for (const Task& t : tasks) {
            SCOPED_TRACE(t.id.toStdString());
            seen << t.id;
            if (t.title == "Q") continue;  // a blob id: the single-task reader looks ids up as text
            const Task one = *store->task(t.id, today);
            EXPECT_EQ(t.subtaskCount, one.subtaskCount);
            EXPECT_EQ(t.subtaskDone, one.subtaskDone);
            EXPECT_EQ(t.commentCount, one.commentCount);
            EXPECT_EQ(t.attachmentCount, one.attachmentCount);
            EXPECT_EQ(t.inMyDay, one.inMyDay);
            EXPECT_EQ(t.hasReminder, one.hasReminder);
        }
    }
        // p: its text subtask in another list counts, the one naming it by a blob does not; likewise
    // the blob task "q" and the text task "q" each count only their own rows.
    const Task p = *store->task(QStringLiteral("p"), today);
    EXPECT_EQ(p.subtaskCount, 1);
    EXPECT_EQ(p.subtaskDone, 1);
    EXPECT_EQ(p.commentCount, 1);
    EXPECT_TRUE(p.inMyDay);
    // The blob task as the whole store's view and as its list's view gather its values.
    for (const QList<Task>& tasks : {store->tasksFor(SmartViewRef{SmartView::all}, user, today),
                                     store->tasksFor(ListViewRef{QStringLiteral("a")}, user, today)}) {
        const auto blobTask = std::find_if(tasks.begin(), tasks.end(), [](const Task& t) { return t.title == "Q"; });
        ASSERT_NE(blobTask, tasks.end());
        EXPECT_EQ(blobTask->subtaskCount, 1);  // s3, by blob parent id
        EXPECT_EQ(blobTask->commentCount, 1);
        EXPECT_TRUE(blobTask->inMyDay);
        EXPECT_TRUE(blobTask->hasReminder);
    }
    const QList<Task> all = store->tasksFor(SmartViewRef{SmartView::all}, user, today);
    const auto q = std::find_if(all.begin(), all.end(), [](const Task& t) { return t.title == "q"; });
    ASSERT_NE(q, all.end());
    EXPECT_EQ(q->attachmentCount, 2);
    EXPECT_FALSE(q->inMyDay);  // its My Day row is yesterday's
    // Saved filters on the flags: what they show (any state) and their badges (open tasks).
    EXPECT_EQ(store->tasksFor(FilterViewRef{QStringLiteral("md")}, user, today).size(), 2);  // p, Q
    EXPECT_EQ(store->filterCount(QStringLiteral("md"), user, today), 1);
    EXPECT_EQ(store->tasksFor(FilterViewRef{QStringLiteral("rem")}, user, today).size(), 3);  // s1, Q, s3
    EXPECT_EQ(store->filterCount(QStringLiteral("rem"), user, today), 1);
    EXPECT_THAT(seen, ::testing::IsSupersetOf({QStringLiteral("p"), QStringLiteral("s1"), QStringLiteral("q")}));
}
