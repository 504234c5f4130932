/*
 * Checks how LocalStore::applyPull turns a server answer into local rows. A full answer replaces
 * the synchronised tables and an incremental one merges into them; waiting outbox work is then
 * replayed on top, tags in titles become labels, and the revision is stored. A refused answer must
 * leave rows, revision, hashtag marks and search text as they were. Answers go in as PullBuilder
 * objects, or as raw bytes where the parsing matters, and the tables are read back afterwards.
 * Tests that count changed notices first flush those owed by their own setup.
 */
#include "store_fixture.h"

#include "data/refused_answer.h"
#include "records/ids.h"
#include "support/pull_fixtures.h"

#include <QJsonDocument>
#include <sqlite3.h>
#include <cstring>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kNow = QStringLiteral("2025-03-10T09:00:00.000Z");

// The 15 tables a full answer replaces.
const char* const kSynced[] = {"lists",        "members",  "tasks",    "reminders",   "my_day",
                               "filters",      "comments", "activity", "attachments", "rewards",
                               "garden_items", "habits",   "habit_logs", "habit_moments", "achievements"};

// Adds to the store fixture a short way to apply an answer, a sorted list of a table's keys, and a
// filler that leaves a row in every table a full answer has to empty.
class PullTest : public StoreTest {
protected:
    // Gives no base revision and no sent occurrences, and drops the result. Tests about an answer
    // that is left out, or an occurrence taken back, call applyPull themselves with those
    // arguments.
    void pull(const QJsonObject& answer) { store->applyPull(answer, user); }
    // Both names are joined into the SQL because SQLite cannot bind identifiers. The rows come
    // sorted by the column, so expected lists must be written in that order, as in "mine" before
    // "t1".
    QStringList ids(const QString& table, const QString& column = QStringLiteral("id")) {
        QStringList out;
        auto s = store->database().prepare("SELECT " + column + " FROM " + table + " ORDER BY " + column);
        while (s.step()) out.append(s.text(0));
        return out;
    }
    // One row in every synchronised table (and one user), written directly.
    void fillEveryTable() {
        // Written past the store, so nothing is queued and a later pendingCount shows just what
        // the test itself upserts. The id 'old' is shared by the rows so that they refer to each
        // other, and any that outlives a full answer is easy to tell from a pulled one.
        exec("INSERT INTO lists (id, name, owner_id) VALUES ('old', 'Vieja', 'u1');"
             "INSERT INTO members (list_id, user_id, role) VALUES ('old', 'u1', 'owner');"
             "INSERT INTO tasks (id, list_id, title, created_by, created_at) VALUES ('old', 'old', 'x', 'u1', 'x');"
             "INSERT INTO reminders (id, task_id, remind_at) VALUES ('old', 'old', 'x');"
             "INSERT INTO my_day (task_id, day) VALUES ('old', '2025-03-10');"
             "INSERT INTO filters (id, name) VALUES ('old', 'f');"
             "INSERT INTO comments (id, task_id, list_id, user_id, body, created_at) VALUES"
             " ('old', 'old', 'old', 'u1', 'b', 'x');"
             "INSERT INTO activity (id, list_id, actor_id, kind, at, rev) VALUES ('old', 'old', 'u1', 'k', 'x', 1);"
             "INSERT INTO attachments (id, task_id, list_id, user_id, name, size, mime, created_at) VALUES"
             " ('old', 'old', 'old', 'u1', 'a', 1, 'm', 'x');"
             "INSERT INTO rewards (id, reason, subject, amount, day, week, at) VALUES"
             " ('old', 'r', 's', 1, 'd', 'w', 'x');"
             "INSERT INTO garden_items (id, kind, created_at) VALUES ('old', 'tree', 'x');"
             "INSERT INTO habits (id, name, started_at, initial_started_at, created_at, updated_at) VALUES"
             " ('old', 'h', 'x', 'x', 'x', 'x');"
             "INSERT INTO habit_logs (id, habit_id, period_key, updated_at) VALUES ('old', 'old', 'p', 'x');"
             "INSERT INTO habit_moments (id, name, start_time, end_time) VALUES ('old', 'm', '06:00', '12:00');"
             "INSERT INTO achievements (id, code, unlocked_at) VALUES ('old', 'c', 'x');"
             "INSERT INTO users (id, display_name) VALUES ('u2', 'Ana');");
    }
};

}  // namespace

TEST_F(PullTest, AFullAnswerReplacesTheSyncedTablesKeepsUsersOutboxAndMetaAndReplaysWaitingWork) {
    fillEveryTable();
    store->setMeta("view_mode:smart:today", "board");
    upsert("task", "mine", {{"list_id", "old"}, {"title", "Sin enviar"}});  // still waiting
    // The upsert above still owes a notice. Flushing and then clearing the spy takes it out of the
    // count, so the single signal expected at the end belongs to the pull.
    QSignalSpy spy(store.get(), &LocalStore::changed);
    flushEvents();
    spy.clear();

    pull(PullBuilder().full().rev(42).add("lists", listRow("l1", "Casa")).add("tasks", taskRow("t1", "l1")).build());

    for (const char* table : kSynced) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        // The waiting task "mine" belongs to the list "old", which the full answer has just
        // removed. The replay brings the task back all the same, and does not bring its list back
        // with it.
        if (t == "lists") EXPECT_EQ(ids(t), QStringList{"l1"});
        else if (t == "tasks") EXPECT_EQ(ids(t), QStringList({"mine", "t1"}));  // the waiting creation is back
        else EXPECT_EQ(count(t), 0);
    }
    // Users are not among the 15 replaced tables: this answer carries none, so the stored one
    // stays, even though the answer is full.
    EXPECT_EQ(ids("users"), QStringList{"u2"});
    EXPECT_EQ(store->pendingCount(), 1);
    EXPECT_EQ(store->meta("view_mode:smart:today"), "board");
    EXPECT_EQ(store->meta("rev"), "42");
    flushEvents();
    // Emptying the tables, inserting the rows and replaying the outbox are announced as one
    // change, so listeners do not reload for each step.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PullTest, RowsAreWrittenAsTheServerSendsThem) {
    pull(PullBuilder()
             .add("lists", with(listRow("l1", "Casa"), {{"is_inbox", true}, {"columns", QJsonArray{"a", "b"}}}))
             .add("members", with(memberRow("l1", "u2", "editor"), {{"position", kNullValue}}))
             .add("tasks", with(taskRow("t1", "l1", "Pan"), {{"labels", QJsonArray{"casa"}}, {"is_important", true}}))
             .add("reminders", reminderRow("r1", "t1", "2025-03-11T08:00:00.000Z", 30))
             .add("my_day", {{"task_id", "t1"}, {"day", "2025-03-10"}, {"position", "a"}})
             .add("garden_items", {{"id", "g1"}, {"kind", "tree"}, {"data", kNullValue}, {"created_at", kNow}})
             .add("garden_items", {{"id", "g2"}, {"kind", "tree"}, {"data", QJsonObject{{"x", 1}}}, {"created_at", kNow}})
             .add("activity", deleted({{"id", "a1"}, {"list_id", "l1"}, {"actor_id", "u2"}, {"kind", "k"},
                                       {"data", QJsonObject()}, {"at", kNow}, {"rev", 3}}))
             .build());
    // JSON booleans are stored as the integers 0 and 1, and arrays as compact JSON text.
    EXPECT_EQ(col("lists", "l1", "is_inbox"), 1);
    EXPECT_EQ(col("lists", "l1", "columns"), "[\"a\",\"b\"]");
    // A null does not always refuse the row. For a member's position it is stored as an empty
    // text, and for a garden item's data as {}, whereas a null title makes the whole pull fail, as
    // AFailingRowRollsTheWholePullBack checks. The third argument of row names the key column,
    // since it is not id here.
    EXPECT_EQ(row("members", "u2", "user_id")["position"], "");
    EXPECT_EQ(row("members", "u2", "user_id")["role"], "editor");
    EXPECT_EQ(col("tasks", "t1", "labels"), "[\"casa\"]");
    EXPECT_EQ(col("tasks", "t1", "is_important"), 1);
    EXPECT_EQ(col("reminders", "r1", "offset_minutes"), 30);
    EXPECT_EQ(row("my_day", "t1", "task_id")["position"], "a");
    EXPECT_EQ(col("garden_items", "g1", "data"), "{}");
    EXPECT_EQ(col("garden_items", "g2", "data"), "{\"x\":1}");
    EXPECT_EQ(count("activity"), 1);  // its deletion mark is not looked at

    // A row carrying only some columns changes only those.
    pull(PullBuilder().add("tasks", {{"id", "t1"}, {"notes", "integral"}}).build());
    // The second answer held just id and notes. Columns it did not name must keep their values, so
    // the update may not write defaults over them.
    EXPECT_EQ(col("tasks", "t1", "title"), "Pan");
    EXPECT_EQ(col("tasks", "t1", "notes"), "integral");
    // Rows that come from the server are not queued; if they were, the next push would send them
    // straight back.
    EXPECT_EQ(count("outbox"), 0);
}

TEST_F(PullTest, DeletionMarksAndRemovalsTakeWhatHangsOnTheRow) {
    pull(PullBuilder()
             .add("lists", listRow("l1"))
             .add("lists", listRow("l2"))
             .add("members", memberRow("l1", "u2"))
             .add("tasks", taskRow("t1", "l1"))
             .add("tasks", with(taskRow("s1", "l1"), {{"parent_id", "t1"}}))
             .add("tasks", taskRow("t2", "l1"))
             .add("tasks", taskRow("t3", "l2"))
             .add("comments", commentRow("c1", "s1", "l1"))
             .add("reminders", reminderRow("r1", "t1", kNow))
             .add("reminders", reminderRow("r2", "t2", kNow))
             .add("my_day", {{"task_id", "t1"}, {"day", "2025-03-10"}})
             .add("habits", habitRow("h1"))
             .add("habit_logs", habitLogRow("hl1", "h1", "2025-03-10"))
             .add("habit_moments", {{"id", "m1"}, {"name", "Mañana"}, {"start_time", "06:00"}, {"end_time", "12:00"}})
             .build());

    // Each mark has something hanging on it. Deleting t1 takes its subtask s1, the comment c1 on
    // that subtask, the reminder r1 and the My Day entry; deleting h1 takes its log hl1. Removing
    // l2 takes t3, which the answer never names, and t2 goes through the list of removed task ids.
    pull(PullBuilder()
             .add("members", deleted(memberRow("l1", "u2")))
             .add("tasks", deleted(taskRow("t1", "l1")))
             .add("reminders", deleted(reminderRow("r2", "t2", kNow)))
             .add("habits", deleted(habitRow("h1")))
             .add("habit_moments", deleted({{"id", "m1"}, {"name", "Mañana"}, {"start_time", "06:00"},
                                            {"end_time", "12:00"}}))
             .removedList("l2")
             .removedTask("t2")
             .build());
    EXPECT_EQ(ids("tasks"), QStringList());
    for (const char* table : {"comments", "reminders", "my_day", "members", "habits", "habit_logs"})
        EXPECT_EQ(count(table), 0) << table;
    // Removing the membership of u2 does not touch the list itself; just l2, named as removed, is
    // gone.
    EXPECT_EQ(ids("lists"), QStringList{"l1"});
    EXPECT_FALSE(col("habit_moments", "m1", "deleted_at").isNull());  // kept with its mark
}

TEST_F(PullTest, OneRowPerHabitPeriodAndPerAchievementCodeAndUsersReplacedWhenSent) {
    pull(PullBuilder()
             .add("habit_logs", habitLogRow("old", "h1", "2025-03-10"))
             .add("habit_logs", habitLogRow("other", "h1", "2025-03-09"))
             .add("achievements", {{"id", "a-old"}, {"code", "first_task"}, {"unlocked_at", kNow}})
             .add("users", userRow("u2", "Ana"))
             .add("users", userRow("u3", "Luis"))
             .build());
    // The new log has another id but the same habit and period as "old", so it takes that row's
    // place, while "other", for the day before, stays. Achievements work alike with their code as
    // the key. Matching by id alone would leave two rows for one period.
    pull(PullBuilder()
             .add("habit_logs", habitLogRow("new", "h1", "2025-03-10", "skipped"))
             .add("achievements", {{"id", "a-new"}, {"code", "first_task"}, {"unlocked_at", kNow}})
             .build());
    EXPECT_EQ(ids("habit_logs"), QStringList({"new", "other"}));
    EXPECT_EQ(ids("achievements"), QStringList{"a-new"});
    EXPECT_EQ(ids("users"), QStringList({"u2", "u3"}));  // an answer without users leaves them

    // An empty users array differs from a missing one: it is a statement that there are no users,
    // so the stored ones are cleared.
    pull(PullBuilder().set("users", QJsonArray()).build());
    EXPECT_EQ(count("users"), 0);
}

TEST_F(PullTest, RevisionNoticeAndHashtagLabels) {
    QSignalSpy spy(store.get(), &LocalStore::changed);
    // An answer with no rows still moves the stored revision and gives one notice.
    pull(PullBuilder().rev(7).set("tasks", QJsonArray()).build());
    EXPECT_EQ(store->meta("rev"), "7");
    flushEvents();
    EXPECT_EQ(spy.count(), 1);

    pull(PullBuilder().noRev().add("lists", listRow("l1")).add("tasks", taskRow("t1", "l1", "Comprar #Pan")).build());
    bool number = false;
    store->meta("rev").value_or("").toLongLong(&number);
    EXPECT_FALSE(number);  // reads as revision 0: the next pull asks for everything
    // The label is the tag without its # and in lower case, so #Pan in the title becomes "pan".
    EXPECT_EQ(col("tasks", "t1", "labels"), "[\"pan\"]");
    EXPECT_EQ(store->pendingCount(), 0);

    // A title changed here and already sent (neither replayed nor pulled again) gets its label
    // too; tags that left the title keep theirs.
    upsert("task", "t1", {{"title", "Leer #libros"}});
    // pendingOps(1) gives the oldest row. It is the title change only because the queue was empty
    // just before, as checked above. With it removed, the replay can no longer bring the title in,
    // so the next pull has to find the tag through the mark the write left.
    store->removeOps({store->pendingOps(1).first().seq});
    pull(PullBuilder().rev(8).build());
    EXPECT_EQ(col("tasks", "t1", "labels"), "[\"pan\",\"libros\"]");
}

TEST_F(PullTest, TaggedTitlesWrittenHereComeBackInEveryKindOfPull) {
    // A task written here is marked for the hashtag pass; the pull that brings its row back (an
    // update of a marked row) must go through whatever the title holds.
    const QString longTitle = QString("Regar el huerto 🌱 #huerto ").leftJustified(200, QChar(0x00F1));
    // The titles cover the edges of tag reading: a # inside a word gives no tag, nor does one with
    // nothing after it, and a tag counts at the start, after an emoji, at the end and in a long
    // text.
    const struct {
        QString title;
        QStringList labels;
    } titles[] = {
        {"#casa", {"casa"}},
        {"a#b", {}},
        {"##", {}},
        {"#", {}},
        {"🌱 Regar #huerto", {"huerto"}},
        {longTitle, {"huerto"}},
        {"Tom & Jerry <b>negrita</b> #ocio", {"ocio"}},
        {"Llamar a Ana mañana a las 10 #casa", {"casa"}},
    };
    // Length is counted in UTF-16 units, where the emoji takes two; the filler brings the title to
    // exactly 200.
    ASSERT_EQ(longTitle.size(), 200);
    pull(PullBuilder().full().rev(1).add("lists", listRow("l1")).build());
    // One counter serves both as the answer's revision and as the number in the task id. It rises
    // before each round, so ids never repeat and no incremental answer falls behind the stored
    // revision. The first round makes t2 and t2-otro at revision 2.
    qint64 rev = 1;
    QHash<QString, QString> titleOf;  // every task so far, as the server holds it
    for (const auto& t : titles) {
        SCOPED_TRACE(t.title.toStdString());
        // These are the ways a row can meet a mark: written here and already sent, written here
        // and still queued, never written here, and written here but arriving in an answer that
        // empties the tables first.
        for (const char* kind : {"own row", "own row while still waiting", "another device's row", "full"}) {
            SCOPED_TRACE(kind);
            const QString id = QString("t%1").arg(++rev);
            const QString other = id + "-otro";
            const bool waiting = std::strcmp(kind, "own row while still waiting") == 0;
            const bool full = std::strcmp(kind, "full") == 0;
            if (std::strcmp(kind, "another device's row") != 0) {
                upsert("task", id, {{"list_id", "l1"}, {"title", t.title}});
                // A search now keeps the text in memory, to be kept true by the pull's writes.
                store->taskIdsFor(ViewRef(SearchViewRef{}), user, "2025-03-10", "#casa");
                // The queue is empty when a round starts, so its oldest row is the upsert just
                // made. Removing it stands for a push that was delivered; a round that keeps it
                // waiting removes it after the checks.
                if (!waiting) store->removeOps({store->pendingOps(1).first().seq});
            }
            auto answer = PullBuilder().full(full).rev(rev).add("tasks", taskRow(id, "l1", t.title))
                              .add("tasks", taskRow(other, "l1", t.title));
            // A full answer is the whole state, so it has to repeat the list and each task of the
            // earlier rounds. Leaving them out would delete them, and the search check at the end
            // would have fewer rows to find.
            if (full) {
                answer.add("lists", listRow("l1"));
                for (auto it = titleOf.cbegin(); it != titleOf.cend(); ++it)
                    answer.add("tasks", taskRow(it.key(), "l1", it.value()));
            }
            // The new titles are added only after the answer is built, so a full answer does not
            // carry this round's rows twice.
            titleOf.insert(id, t.title);
            titleOf.insert(other, t.title);
            ASSERT_NO_THROW(pull(answer.build()));
            EXPECT_EQ(store->meta("rev"), QString::number(rev));
            for (const QString& written : {id, other}) {
                EXPECT_EQ(col("tasks", written, "title"), t.title);
                // Labels are compared as compact JSON text, so a title without tags must give "[]"
                // and not null or an empty text.
                EXPECT_EQ(col("tasks", written, "labels").toString(),
                          QString(QJsonDocument(QJsonArray::fromStringList(t.labels)).toJson(QJsonDocument::Compact)));
            }
            if (waiting) store->removeOps({store->pendingOps(1).first().seq});
            // The table is in SQLite's temp schema, which belongs to one connection, so it has to
            // be read through the store's own. A mark left behind would make later pulls go over
            // the row again.
            EXPECT_EQ(store->database().scalar("SELECT COUNT(*) FROM temp.hashtag_rows")->toInteger(), 0)
                << "the pass cleared every mark";
        }
    }
    // Every search by tag finds exactly the tasks holding its label.
    for (const char* tag : {"casa", "huerto", "ocio"}) {
        SCOPED_TRACE(tag);
        // The expected ids come from the stored labels through json_each, independently of the
        // text the store searches in memory, so a search text that missed one of the pull's writes
        // shows as a difference. For "casa" two titles hold the tag, each over four kinds of pull
        // with two rows, which makes 16 ids.
        auto s = store->database().prepare(
            "SELECT t.id FROM tasks t WHERE EXISTS (SELECT 1 FROM json_each(t.labels) j WHERE j.value = ?) ORDER BY t.id");
        s.bindAll(QString(tag));
        QStringList expected;
        while (s.step()) expected << s.text(0);
        QStringList found = store->taskIdsFor(ViewRef(SearchViewRef{}), user, "2025-03-10", QString("#") + tag);
        // A view has its own task order, while the query sorts by id, so the found ids are sorted
        // before comparing. Both sorts agree because the ids are plain ASCII.
        found.sort();
        EXPECT_EQ(found, expected);
        // Two empty lists would be equal and prove nothing, so each tag must have found something.
        EXPECT_FALSE(expected.isEmpty());
    }
    EXPECT_EQ(store->database().scalar("PRAGMA integrity_check")->toString(), "ok");
}

TEST_F(PullTest, AFailedPullLeavesTheMarksAndTheSearchTextAsTheRowsThatStayed) {
    pull(PullBuilder().full().rev(1).add("lists", listRow("l1")).add("tasks", taskRow("t1", "l1", "Regar #huerto")).build());
    // Retitled here as the controller writes it (its labels with it): marked, still waiting.
    upsert("task", "t1", {{"title", "Regar #huerto #hoy"}, {"labels", QJsonArray{"huerto", "hoy"}}});
    // Sorts the result, so the checks depend on which tasks are found and not on the order of the
    // view.
    auto search = [&](const QString& words) {
        QStringList found = store->taskIdsFor(ViewRef(SearchViewRef{}), user, "2025-03-10", words);
        found.sort();
        return found;
    };
    // This search makes the store hold its text in memory before the pulls fail. The checks in the
    // loop then show whether that text follows the rollback as the tables do.
    EXPECT_EQ(search("#hoy"), QStringList{"t1"});

    // Tagged rows first, then one the store cannot take: nothing of it stays.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        auto answer = PullBuilder().full(full).rev(2).add("lists", listRow("l1"))
                          .add("tasks", taskRow("t1", "l1", "Regar #huerto #casa"))
                          .add("tasks", taskRow("t2", "l1", "Podar #casa"))
                          .add("tasks", with(taskRow("x", "l1"), {{"title", kNullValue}}));
        EXPECT_ANY_THROW(pull(answer.build()));
        // Both t1 and t2 carried #casa in the failed answer and came before the bad row, so they
        // may already have been written when it was refused. Finding either here would mean that
        // the search text kept rows the database rolled back.
        EXPECT_EQ(search("#casa"), QStringList{});
        EXPECT_EQ(search("#hoy"), QStringList{"t1"});
        EXPECT_EQ(search("podar"), QStringList{});
        // In the full case the old t1 had to be removed before the new rows went in, so its
        // presence shows that the emptying was undone too.
        EXPECT_EQ(ids("tasks"), QStringList{"t1"});
        EXPECT_EQ(col("tasks", "t1", "labels"), "[\"huerto\",\"hoy\"]");
        EXPECT_EQ(store->database().scalar("SELECT COUNT(*) FROM temp.hashtag_rows")->toInteger(), 1)
            << "the mark of the write made here is kept for the next pass";
    }

    // The next pull that goes through labels every tagged row, the waiting retitle replayed on top.
    pull(PullBuilder().rev(3).add("tasks", taskRow("t1", "l1", "Regar #huerto #casa"))
             .add("tasks", taskRow("t2", "l1", "Podar #casa")).build());
    // Only t2 matches: the server's title for t1 also held #casa, but the waiting retitle is
    // replayed over it and puts back both its title and its own labels.
    EXPECT_EQ(search("#casa"), QStringList{"t2"});
    EXPECT_EQ(search("#hoy"), QStringList{"t1"});
    EXPECT_EQ(col("tasks", "t1", "title"), "Regar #huerto #hoy");
    EXPECT_EQ(col("tasks", "t1", "labels"), "[\"huerto\",\"hoy\"]");
    EXPECT_EQ(col("tasks", "t2", "labels"), "[\"casa\"]");
    EXPECT_EQ(store->database().scalar("SELECT COUNT(*) FROM temp.hashtag_rows")->toInteger(), 0);
    EXPECT_EQ(store->database().scalar("PRAGMA integrity_check")->toString(), "ok");
}

TEST_F(PullTest, AFailingRowRollsTheWholePullBack) {
    pull(PullBuilder().rev(5).add("lists", listRow("keep")).build());
    flushEvents();
    // Each bad value travels with a sound list in the same answer. That list must not appear,
    // which shows that the refusal covers the whole answer and not just the bad row.
    const QJsonArray good{listRow("new")};
    struct Case {
        const char* name;
        QString key;
        QJsonValue value;
    };
    const Case cases[] = {
        {"task without text id", "tasks", QJsonArray{with(taskRow("x", "l"), {{"id", 5}})}},
        {"my day without task id", "my_day", QJsonArray{QJsonObject{{"day", "2025-03-10"}}}},
        {"null in a required column", "tasks", QJsonArray{with(taskRow("x", "l"), {{"title", kNullValue}})}},
        {"new row lacking a required column", "comments", QJsonArray{QJsonObject{{"id", "c"}, {"body", "b"}}}},
        {"array is an object", "tasks", QJsonObject{}},
        {"element is not an object", "reminders", QJsonArray{"r1"}},
        {"removed id is not text", "removed_task_ids", QJsonArray{3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(store.get(), &LocalStore::changed);
        // The answer is full, so "keep" would be replaced if it went through. Finding "keep" still
        // there at revision 5 shows that neither the emptying nor the new revision was committed.
        const QJsonObject answer = PullBuilder().full().rev(9).set("lists", good).set(c.key, c.value).build();
        EXPECT_ANY_THROW(pull(answer));
        EXPECT_EQ(ids("lists"), QStringList{"keep"});
        EXPECT_EQ(store->meta("rev"), "5");
        flushEvents();
        EXPECT_EQ(spy.count(), 0);
    }

    // A waiting mutation that fails in the replay takes the pull down with it.
    exec("INSERT INTO outbox (op_id, entity, id, op, fields) VALUES"
         " ('op', 'comment', 'c', 'upsert', '{\"task_id\":\"t\",\"body\":\"b\"}')");
    // The trigger makes the replayed comment fail even though its task t arrives in the same
    // answer. The task must then vanish as well, and the revision stay at 5; otherwise the store
    // would claim a revision whose replay never finished.
    exec("CREATE TRIGGER no_comments BEFORE INSERT ON comments BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_ANY_THROW(pull(PullBuilder().rev(10).add("tasks", taskRow("t", "keep")).build()));
    EXPECT_EQ(count("tasks"), 0);
    EXPECT_EQ(store->meta("rev"), "5");
}

// A row the store cannot take names its table, its row and the engine's own reason, whichever
// statement refused it (a plain insert of a full answer, the update a partial row falls back to,
// an upsert that found no row to update, a membership).
TEST_F(PullTest, ARefusedRowIsNamedWithTheEnginesReason) {
    pull(PullBuilder().rev(5).add("lists", listRow("l1")).add("tasks", taskRow("t1", "l1")).build());
    const struct Case {
        const char* name;
        // Holds the builder and not a finished answer; build() runs inside the loop, under the
        // trace that names the case.
        PullBuilder answer;
        QString said;
    } cases[] = {
        {"new task without a title, full", PullBuilder().full().rev(9).add("lists", listRow("l1"))
             .add("tasks", with(taskRow("roto", "l1"), {{"title", kNullValue}})),
         "the tasks row \"roto\" was refused: NOT NULL constraint failed: tasks.title"},
        {"new task without a title", PullBuilder().rev(9).add("tasks", with(taskRow("roto", "l1"), {{"title", kNullValue}})),
         "the tasks row \"roto\" was refused: NOT NULL constraint failed: tasks.title"},
        {"stored task whose title is emptied", PullBuilder().rev(9).add("tasks", QJsonObject{{"id", "t1"}, {"title", kNullValue}}),
         "the tasks row \"t1\" was refused: NOT NULL constraint failed: tasks.title"},
        {"new comment lacking its task", PullBuilder().rev(9).add("comments", QJsonObject{{"id", "c1"}, {"body", "b"}}),
         "the comments row \"c1\" was refused: NOT NULL constraint failed: comments.task_id"},
        {"membership without a role", PullBuilder().rev(9).add("members", with(memberRow("l1", "u2"), {{"role", kNullValue}})),
         "the members row \"l1\" / \"u2\" was refused: NOT NULL constraint failed: members.role"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            pull(c.answer.build());
            ADD_FAILURE() << "the pull went through";
        } catch (const sql::SqlError& e) {
            // The text is the step, then table and key, then SQLite's own message. A membership
            // has no id of its own, so it is named by its list and its user.
            EXPECT_EQ(QString::fromUtf8(e.what()), "pull: " + c.said);
            // This is SQLite's extended result code, which tells a missing value from other broken
            // constraints; the primary code SQLITE_CONSTRAINT would not match.
            EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_NOTNULL);
        }
        EXPECT_EQ(ids("tasks"), QStringList{"t1"});
        EXPECT_EQ(col("tasks", "t1", "title"), "Tarea");
        EXPECT_EQ(store->meta("rev"), "5");
    }
}

TEST_F(PullTest, EveryWaitingMutationIsReplayedInOrder) {
    // More than one page of waiting work, written straight into the outbox.
    exec("BEGIN");
    // The ids repeat after 1000, so t0 to t233 are written twice and the rest once: t233 comes
    // from i = 233 and again from i = 1233. A replay that lost its order between pages would leave
    // "v233" there. The surrounding transaction spares a commit for each insert.
    for (int i = 0; i < 1234; ++i)
        store->database().exec("INSERT INTO outbox (op_id, entity, id, op, fields) VALUES (?, 'task', ?, 'upsert', ?)",
                               QString("op%1").arg(i), QString("t%1").arg(i % 1000),
                               QString("{\"list_id\":\"l1\",\"title\":\"v%1\"}").arg(i));
    exec("COMMIT");
    pull(PullBuilder().full().add("lists", listRow("l1")).build());
    EXPECT_EQ(count("tasks"), 1000);
    EXPECT_EQ(col("tasks", "t233", "title"), "v1233");  // the later mutation wins
    EXPECT_EQ(col("tasks", "t999", "title"), "v999");
    // Replaying does not use the rows up: they leave the queue when they are removed as sent, not
    // because a pull has applied them.
    EXPECT_EQ(store->pendingCount(), 1234);
}

TEST_F(PullTest, AWaitingCompletionOfARepeatingTaskSurvivesThePullWithoutASecondOccurrence) {
    const QString next = "0195a1b2-0000-7000-8000-000000000001";
    // The server's copy of t is open and still holds its daily rule, which is what makes a second
    // occurrence possible when the completion is replayed over it.
    const QJsonObject open = with(taskRow("t", "l1", "Regar"), {{"recurrence", "FREQ=DAILY"}, {"due_date", "2025-03-10"}});
    const QJsonObject sub = with(taskRow("s", "l1", "Abono"), {{"parent_id", "t"}});
    pull(PullBuilder().full().add("lists", listRow("l1")).add("tasks", open).add("tasks", sub).build());
    upsert("task", "t", {{"completed_at", kNow}, {"next_id", next}});
    // Completing t makes its next occurrence under the id given in next_id and copies the subtask
    // to it, so there are four rows: t, s, the occurrence and the copy.
    ASSERT_EQ(count("tasks"), 4);

    // The incremental answer comes first, while the occurrence is still stored, so the replay must
    // not add another. The full one then removes it, and the replay must make it again.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        // The server has not seen the completion: it still sends the task open with its rule.
        auto answer = PullBuilder().full(full).rev(full ? 3 : 2).add("lists", listRow("l1")).add("tasks", open);
        // Without the subtask a full answer would delete s, and there would be nothing to copy to
        // the new occurrence.
        if (full) answer.add("tasks", sub);
        pull(answer.build());
        const QJsonObject t = row("tasks", "t");
        EXPECT_EQ(t["completed_at"], kNow);
        // The rule has moved on to the next occurrence. If the completed task took it back from
        // the server's row, it would repeat a second time.
        EXPECT_EQ(t["recurrence"], kNullValue);
        // The copy's id is derived from the occurrence's id and the original subtask's id, so each
        // replay arrives at the same one. That is why the set of ids can be compared exactly after
        // both pulls.
        QStringList expected{next, uuid5(next, "s"), "s", "t"};
        expected.sort();
        EXPECT_EQ(ids("tasks"), expected);
        // One day after the due date of 2025-03-10, by FREQ=DAILY. It is counted from the due date
        // in the row and not from the replay.
        EXPECT_EQ(col("tasks", next, "due_date"), "2025-03-11");
        EXPECT_EQ(col("tasks", uuid5(next, "s"), "completed_at"), kNullValue);
        EXPECT_EQ(store->pendingCount(), 1);
    }
}

TEST_F(PullTest, AnOccurrenceSentFromHereThatTheServerDidNotMakeIsTakenBack) {
    // Two devices complete the same repeating task: the server keeps the first completion's
    // occurrence and makes nothing for the second, so the second device must drop its own.
    const QJsonObject rule{{"recurrence", "FREQ=DAILY"}, {"due_date", "2025-03-10"}};
    pull(PullBuilder().full().rev(5).add("lists", listRow("l1")).build());
    struct Case {
        const char* name;
        bool serverMadeIt;     // the answer carries the occurrence
        bool copyCarried;      // ... and its copied subtask
        bool pulledMeanwhile;  // another connection stored a newer revision after the push
        bool full;
        bool occurrenceStays;
        bool copyStays;
    };
    // An occurrence is taken back only when the answer proves the server has none. An incremental
    // answer proves it if it starts from the revision at which the completion was sent; a full one
    // simply replaces the tables. If another pull came between, the occurrence may have been
    // covered there, and its absence now says nothing.
    const Case cases[] = {
        {"another device completed it first", false, false, false, false, false, false},
        {"the server made it", true, true, false, false, true, true},
        {"made without the subtask, deleted meanwhile elsewhere", true, false, false, false, true, false},
        {"an answer from a later revision cannot tell", false, false, true, false, true, true},
        {"a full answer is the whole state", false, false, false, true, false, false},
    };
    qint64 rev = 5;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString t = QString("serie-%1").arg(++n), sub = t + "-paso";
        // The case number fills the last digit of the id, so it must stay a single digit for the
        // text to remain a UUID.
        const QString next = QString("0195a1b2-0000-7000-8000-00000000000%1").arg(n);
        const QString other = QString("0195a1b2-0000-7000-8000-00000000010%1").arg(n);
        const QJsonObject open = with(taskRow(t, "l1", "Regar 🌱 #huerto"), rule);
        const QJsonObject step = with(taskRow(sub, "l1", "Abono"), {{"parent_id", t}});
        pull(PullBuilder().rev(++rev).add("tasks", open).add("tasks", step).build());
        upsert("task", t, {{"completed_at", kNow}, {"next_id", next}});
        ASSERT_FALSE(row("tasks", next).isEmpty());
        ASSERT_FALSE(row("tasks", uuid5(next, sub)).isEmpty());
        // Pairs the occurrence with the revision stored when its completion was sent. In the first
        // case that is 6, and the answer at revision 7 also starts from 6, so the two meet. In the
        // fourth case the pair holds 12, but the pull in between moves the store to 13 and the
        // answer starts from there.
        const QList<LocalStore::SentOccurrence> sent{{next, rev}};
        // The completion has to leave the queue, since a waiting one would be replayed and make
        // the occurrence again.
        store->removeOps({store->pendingOps(1).first().seq});  // delivered
        if (c.pulledMeanwhile) pull(PullBuilder().rev(++rev).build());

        const QJsonObject completed = with(open, {{"completed_at", kNow}, {"recurrence", kNullValue}, {"series_id", t}});
        auto answer = PullBuilder().full(c.full).rev(++rev).add("tasks", completed);
        if (c.full) answer.add("lists", listRow("l1")).add("tasks", step);
        // Whoever completed the task first decides the id: the server holds either this device's
        // occurrence or the other device's, never both.
        const QString made = c.serverMadeIt ? next : other;
        answer.add("tasks", with(taskRow(made, "l1", "Regar 🌱 #huerto"), {{"recurrence", "FREQ=DAILY"}, {"series_id", t}}));
        // The copied subtask is left out in just one case, where the server made the occurrence
        // without it. There the copy made here must go while the occurrence itself stays.
        if (c.copyCarried || !c.serverMadeIt)
            answer.add("tasks", with(taskRow(uuid5(made, sub), "l1", "Abono"), {{"parent_id", made}}));
        // rev - 1 is the revision stored by the pull just before, so the answer is accepted; any
        // other number would have it left out, and nothing would be tested.
        ASSERT_TRUE(store->applyPull(answer.build(), user, rev - 1, sent));

        EXPECT_EQ(!row("tasks", next).isEmpty(), c.occurrenceStays);
        EXPECT_EQ(!row("tasks", uuid5(next, sub)).isEmpty(), c.copyStays);
        // Taking the local occurrence back must not cost the other device's one, which arrived in
        // the same answer.
        if (!c.serverMadeIt) EXPECT_FALSE(row("tasks", other).isEmpty());
        EXPECT_FALSE(row("tasks", t).isEmpty());
    }
}

TEST_F(PullTest, AGeneratedAnswerIsRepeatableAndAppliesWhole) {
    PullShape shape;
    shape.lists = 20;
    shape.tasks = 300;
    shape.users = 3;
    shape.habits = 2;
    const QByteArray bytes = generatePullJson(shape);
    // The same shape must give the same bytes, so a failure seen with generated data can be
    // repeated. Changing just the seed must change them.
    EXPECT_EQ(bytes, generatePullJson(shape));
    shape.seed = 2;
    EXPECT_NE(bytes, generatePullJson(shape));

    // Read from the bytes made before the seed was changed, so the counts below belong to the
    // first answer.
    const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
    pull(answer);
    EXPECT_EQ(count("lists"), 20);
    EXPECT_EQ(count("tasks"), 300);
    EXPECT_EQ(count("users"), 3);
    EXPECT_EQ(count("habit_logs"), 60);
    // The shape does not set how many reminders or comments there are, so the expected numbers are
    // taken from the answer itself.
    EXPECT_EQ(count("reminders"), answer["reminders"].toArray().size());
    EXPECT_EQ(count("comments"), answer["comments"].toArray().size());
    EXPECT_GT(store->database().scalar("SELECT COUNT(*) FROM tasks WHERE parent_id IS NOT NULL")->toInteger(), 0);

    // The shape repeats the first one, so the changed tasks are among those already stored: the
    // count stays at 300 and only their contents move. The last argument is the answer's revision,
    // found in the metadata afterwards.
    const QJsonObject changes = generateIncrementalPull(PullShape{.lists = 20, .tasks = 300, .users = 3, .habits = 2},
                                                        50, 9, 1001);
    pull(changes);
    EXPECT_EQ(count("tasks"), 300);
    EXPECT_EQ(store->meta("rev"), "1001");
    const QString changed = changes["tasks"].toArray().first()["id"].toString();
    EXPECT_TRUE(col("tasks", changed, "title").toString().endsWith("(cambiada en otro equipo)"));
}

TEST_F(PullTest, ABadRevisionOrUnreadableBytesWriteNothing) {
    pull(PullBuilder().rev(5).add("lists", listRow("keep")).build());
    flushEvents();
    // Most of the bodies carry this valid list, so a refusal that came only after writing had
    // begun would leave "new" behind.
    const QByteArray list = QJsonDocument(listRow("new")).toJson(QJsonDocument::Compact);
    struct Case {
        const char* name;
        QByteArray body;
    };
    const Case cases[] = {
        {"negative revision", R"({"rev":-5,"lists":[)" + list + "]}"},
        {"fractional revision", R"({"rev":6.5,"lists":[)" + list + "]}"},
        {"revision as text", R"({"rev":"6","lists":[)" + list + "]}"},
        {"revision as object", R"({"rev":{},"lists":[)" + list + "]}"},
        {"revision behind the stored one", R"({"rev":4,"lists":[)" + list + "]}"},
        {"not JSON", "<html>"},
        {"not an object", "[1]"},
        {"cut short", R"({"rev":6,"lists":[)" + list.left(20)},
        {"empty body", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(store.get(), &LocalStore::changed);
        // Passing bytes takes the overload that also parses, which is how text that is no JSON at
        // all can be tried.
        EXPECT_THROW(store->applyPull(c.body, user), std::invalid_argument);
        EXPECT_EQ(ids("lists"), QStringList{"keep"});
        EXPECT_EQ(store->rev(), 5);
        flushEvents();
        EXPECT_EQ(spy.count(), 0);
    }
    // The same revision again, and a later one, are fine.
    EXPECT_TRUE(store->applyPull(QByteArray(R"({"rev":5})"), user));
    EXPECT_TRUE(store->applyPull(QByteArray(R"({"rev":6,"lists":[)" + list + "]}"), user, 5));
    EXPECT_EQ(ids("lists"), QStringList({"keep", "new"}));
    EXPECT_EQ(store->rev(), 6);
}

TEST_F(PullTest, AnAnswerToAnotherRevisionThanTheStoredOneIsLeftOut) {
    pull(PullBuilder().rev(5).add("lists", listRow("l1", "Casa")).build());
    flushEvents();
    QSignalSpy spy(store.get(), &LocalStore::changed);
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        // Revision 6 is ahead of the stored 5, so the revision itself gives no reason to refuse.
        // Only the base does: the answer was asked for from 4, and something else has moved the
        // store since.
        const QJsonObject late = PullBuilder().full(full).rev(6).add("lists", listRow("l1", "Vieja")).build();
        // Being left out is an ordinary result, told by false and not by an exception. It holds
        // for a full answer too, which would otherwise put the older name back.
        EXPECT_FALSE(store->applyPull(late, user, 4));
        EXPECT_EQ(col("lists", "l1", "name"), "Casa");
        EXPECT_EQ(store->rev(), 5);
    }
    flushEvents();
    EXPECT_EQ(spy.count(), 0);
    // The same kind of answer with the base that matches the stored revision goes in.
    EXPECT_TRUE(store->applyPull(PullBuilder().rev(6).add("lists", listRow("l1", "Nueva")).build(), user, 5));
    EXPECT_EQ(col("lists", "l1", "name"), "Nueva");
}

// A full answer fills the emptied tables with plain inserts and builds the indexes after them:
// the same rows, the same indexes, and repeated keys or partial rows behave as in an incremental one.
TEST_F(PullTest, AFullAnswerKeepsTheIndexesAndTheRulesOfAnIncrementalOne) {
    // SQLite keeps no SQL text for the indexes it makes itself for PRIMARY KEY and UNIQUE, so
    // these are skipped. Comparing name and definition shows an index that was not rebuilt or was
    // rebuilt differently.
    auto indexes = [&] {
        QStringList out;
        auto s = store->database().prepare("SELECT name || ':' || sql FROM sqlite_master WHERE type = 'index'"
                                           " AND sql IS NOT NULL ORDER BY name");
        while (s.step()) out << s.text(0);
        return out;
    };
    const QStringList before = indexes();
    // The full answer runs first, into emptied tables; the incremental one then meets the rows
    // already stored. Both must end with the same rows.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        pull(PullBuilder()
                 .full(full)
                 .rev(full ? 1 : 2)
                 .add("lists", listRow("l1"))
                 .add("tasks", taskRow("t1", "l1", "Primera"))
                 .add("tasks", taskRow("t1", "l1", "Segunda"))            // the same key twice: the later wins
                 .add("tasks", QJsonObject{{"id", "t1"}, {"notes", "n"}})  // only some columns
                 .add("tasks", deleted(taskRow("gone", "l1")))
                 .add("tasks", with(taskRow("t2", "l1", "Con #etiqueta"), {{"labels", QJsonArray{"a"}}}))
                 .build());
        EXPECT_EQ(indexes(), before);
        // The row marked as deleted never shows, not even in a full answer, where there is no
        // stored row for its mark to remove.
        EXPECT_EQ(ids("tasks"), QStringList({"t1", "t2"}));
        EXPECT_EQ(col("tasks", "t1", "title"), "Segunda");
        // The third row for t1 carries only notes. It must fall back to an update that keeps
        // "Segunda", though a full answer otherwise inserts.
        EXPECT_EQ(col("tasks", "t1", "notes"), "n");
        // The label the server sent comes first and the tag read from the title is added after it,
        // so neither replaces the other.
        EXPECT_EQ(col("tasks", "t2", "labels"), "[\"a\",\"etiqueta\"]");
        // SQLite's check also compares the indexes with their tables, so it would report rows
        // missing from an index built after the inserts.
        EXPECT_EQ(store->database().scalar("PRAGMA integrity_check")->toString(), "ok");
    }
}

// Values as the store reads them from the bytes: texts in UTF-8 with their escapes resolved,
// booleans and integral numbers as integers, arrays and objects as compact JSON text.
TEST_F(PullTest, ValuesAreReadFromTheBytesAsTheyWereSent) {
    // Written as raw bytes because a QJsonObject would already have resolved the escapes and
    // dropped the spacing. It also holds a key that no column has, which must be passed over and
    // not refuse the row.
    const QByteArray body = QByteArray(R"({"rev":3,"lists":[{"id":"l1","name":"Caf\u00e9 \"ñ\" \ud83c\udf31","owner_id":"u1",)"
                                       R"("is_inbox":true,"kpi_current":2.5,"kpi_target":4.0,"columns":[ "a" , 1 ],)"
                                       R"("no_shells":false,"unknown":{"x":[1,2]}}],)"
                                       R"("garden_items":[{"id":"g","kind":"tree","created_at":"x","data":null}],)"
                                       R"("activity":[{"id":"a","list_id":"l1","actor_id":"u1","kind":"k",)"
                                       R"("data":{ "b" : {"c":null} },"at":"x","rev":12345678901}]})");
    ASSERT_TRUE(store->applyPull(body, user));
    const QJsonObject l = row("lists", "l1");
    EXPECT_EQ(l["name"], QString::fromUtf8("Café \"ñ\" 🌱"));
    EXPECT_EQ(l["is_inbox"], 1);
    EXPECT_EQ(l["no_shells"], 0);
    EXPECT_EQ(l["kpi_current"], 2.5);
    // The spaces sent around the elements are gone: the array is stored as compact text.
    EXPECT_EQ(l["columns"], "[\"a\",1]");
    EXPECT_EQ(col("garden_items", "g", "data"), "{}");
    EXPECT_EQ(col("activity", "a", "data"), "{\"b\":{\"c\":null}}");
    // The number is above 4294967295, so it would not survive being read through 32 bits.
    EXPECT_EQ(col("activity", "a", "rev").toInteger(), 12345678901LL);
}

// Bytes that are not UTF-8 inside a row's texts read with replacement characters, as every other
// answer of the server does, in either kind of pull; the rest of the answer arrives as sent.
TEST_F(PullTest, MalformedUtf8InARowReadsWithReplacementCharacters) {
    const QByteArray list = QJsonDocument(listRow("l1", "Casa")).toJson(QJsonDocument::Compact);
    // Every bad byte becomes its own replacement character: the cut sequence of two bytes gives
    // two, and the encoded surrogate of three bytes gives three. A decoder that replaced each
    // sequence once would give fewer.
    const struct {
        const char* name;
        QByteArray title;  // the bytes between the quotes
        QString read;
    } cases[] = {
        {"stray bytes", "Regar \xff\xfe #huerto", QStringLiteral("Regar \uFFFD\uFFFD #huerto")},
        {"a sequence cut short", "Caf\xc3 & <b>\xe2\x82", QStringLiteral("Caf\uFFFD & <b>\uFFFD\uFFFD")},
        {"an encoded surrogate", "Podar \xed\xa0\x80 \xf0\x9f\x8c\xb1", QStringLiteral("Podar \uFFFD\uFFFD\uFFFD 🌱")},
    };
    qint64 rev = 1;
    for (const bool full : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (full ? ", full" : ", incremental"));
            // The body is joined by hand because QJsonDocument writes valid UTF-8 and could not
            // produce these titles.
            const QByteArray body = "{\"full\":" + QByteArray(full ? "true" : "false") + ",\"rev\":" +
                                    QByteArray::number(++rev) + ",\"lists\":[" + list +
                                    "],\"tasks\":[{\"id\":\"t1\",\"list_id\":\"l1\",\"title\":\"" + c.title +
                                    "\",\"created_by\":\"u1\",\"created_at\":\"x\"}]}";
            ASSERT_TRUE(store->applyPull(body, user));
            EXPECT_EQ(col("tasks", "t1", "title").toString(), c.read);
            EXPECT_EQ(col("lists", "l1", "name"), "Casa");
            EXPECT_EQ(store->rev(), rev);
        }
    }
    // The last title has no tag. The label comes from the first incremental round and stays, since
    // tags that leave a title keep their labels.
    EXPECT_EQ(col("tasks", "t1", "labels"), "[\"huerto\"]");
    // Outside a text such bytes are no JSON at all.
    EXPECT_THROW(store->applyPull(QByteArray("{\"rev\":99,\xff}"), user), MalformedAnswer);
    EXPECT_EQ(store->rev(), rev);
}

// A server put back from a backup answers with an older revision. An incremental answer from it is
// refused (its rows are not "everything since" the stored revision), a full one is the server's
// state: it replaces the tables and its revision is stored; what waits in the outbox is replayed
// over it and stays waiting.
TEST_F(PullTest, AFullAnswerBehindTheStoredRevisionIsTakenWhole) {
    pull(PullBuilder().full().rev(40).add("lists", listRow("l1", "Casa")).add("tasks", taskRow("vieja", "l1"))
             .build());
    upsert("task", "aqui", {{"list_id", "l1"}, {"title", "Regar 🌱 #huerto"}});
    // Both answers hold the same rows and the same revision 12; only the full flag differs, so it
    // alone decides between refusal and acceptance.
    const auto behind = [](bool full) {
        return PullBuilder().full(full).rev(12).add("lists", listRow("l1", "Casa & <b>jardín</b>"))
            .add("tasks", taskRow("copia", "l1", "Podar #casa"));
    };
    try {
        pull(behind(false).build());
        ADD_FAILURE() << "an incremental answer behind the stored revision went through";
    } catch (const MalformedAnswer& e) {
        EXPECT_TRUE(e.cause().contains("revisión anterior")) << e.cause().toStdString();
    }
    // The refused answer must not pull the stored revision back, or the next request would start
    // from a point this device's rows do not match.
    EXPECT_EQ(store->rev(), 40);

    QSignalSpy spy(store.get(), &LocalStore::changed);
    // The base of 40 is what the store holds, so the answer is not left out; that its own revision
    // is lower does not matter when it is full.
    EXPECT_TRUE(store->applyPull(behind(true).build(), user, 40));
    EXPECT_EQ(store->rev(), 12);
    // "vieja" is gone because the server's state does not have it, and "aqui" is back because its
    // creation is still waiting to be sent.
    EXPECT_EQ(ids("tasks"), QStringList({"aqui", "copia"}));
    EXPECT_EQ(col("lists", "l1", "name"), "Casa & <b>jardín</b>");
    EXPECT_EQ(col("tasks", "aqui", "labels"), "[\"huerto\"]");
    EXPECT_EQ(col("tasks", "copia", "labels"), "[\"casa\"]");
    EXPECT_EQ(store->pendingCount(), 1);
    flushEvents();
    EXPECT_EQ(spy.count(), 1);
    // From there on pulls go on from the server's revision.
    EXPECT_TRUE(store->applyPull(PullBuilder().rev(13).add("tasks", taskRow("nueva", "l1")).build(), user, 12));
    EXPECT_EQ(store->rev(), 13);
}

// Every answer the store refuses says why, in words the user can read.
TEST_F(PullTest, ARefusedAnswerSaysWhyInSpanish) {
    pull(PullBuilder().rev(5).add("lists", listRow("l1")).add("tasks", taskRow("t1", "l1")).build());
    // The bodies that test a row or an array carry revision 6, which is acceptable after 5, so the
    // cause they give comes from the named part and not from the revision.
    const struct {
        const char* name;
        QByteArray body;
        QString cause;
    } cases[] = {
        {"not JSON", "<html>", "la respuesta del servidor no es JSON válido"},
        {"cut short", R"({"rev":6,"lists":[{"id":"l2")", "la respuesta del servidor no es JSON válido"},
        {"not an object", "[1]", "la respuesta del servidor no tiene la forma de una sincronización"},
        {"revision as text", R"({"rev":"6"})", "la respuesta del servidor trae una revisión no válida"},
        {"negative revision", R"({"rev":-6})", "la respuesta del servidor trae una revisión no válida"},
        {"revision behind", R"({"rev":4})",
         "el servidor está en una revisión anterior a la de este equipo (¿se restauró una copia de seguridad?);"
         " «Sincronizar ahora» en Ajustes trae todo su estado"},
        {"an array that is none", R"({"rev":6,"tasks":{}})", "el servidor envió las tareas en una forma que no es una lista"},
        {"an element that is no object", R"({"rev":6,"reminders":["r1"]})", "el servidor envió un recordatorio ilegible"},
        {"a row without its key", R"({"rev":6,"my_day":[{"day":"2025-03-10"}]})",
         "el servidor envió una entrada de Mi día sin identificador"},
        {"a removed task without id", R"({"rev":6,"removed_task_ids":[3]})",
         "el servidor quitó una tarea sin decir cuál"},
        {"a new task without its title", R"({"rev":6,"tasks":[{"id":"nueva","list_id":"l1","title":null}]})",
         "el servidor envió una tarea («nueva») que este equipo no puede guardar: le falta «title»"},
        {"a membership without its role", R"({"rev":6,"members":[{"list_id":"l1","user_id":"u2"}]})",
         "el servidor envió un miembro de una lista («l1» / «u2») que este equipo no puede guardar: le falta «role»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            store->applyPull(c.body, user);
            ADD_FAILURE() << "the answer went through";
        } catch (const RefusedAnswer& e) {
            // The whole sentence is compared, since the user reads it as it stands. A refused row
            // is described by its kind, its key and the missing column, not by SQLite's message.
            EXPECT_EQ(e.cause(), c.cause);
        }
        EXPECT_EQ(store->rev(), 5);
        // A cause alone is not enough: the answer must also have left the stored task and revision
        // untouched.
        EXPECT_EQ(ids("tasks"), QStringList{"t1"});
    }
}

// One odd row of the server (types, sizes, escapes, dates out of range, ids that point nowhere,
// cycles) is stored as it can be, with this device's waiting work replayed over it, and the next
// pull goes through.
TEST_F(PullTest, AnOddRowIsTakenAndTheNextPullGoesThrough) {
    const QString next = "0195a1b2-0000-7000-8000-000000000001";
    // t1 repeats daily and has a subtask and a reminder, so the work done on it below reaches
    // occurrences, copies and reminders. An odd date, parent or offset is then met by the replay
    // too and not just by the insert.
    const QByteArray base = R"({"full":true,"rev":10,"lists":[{"id":"l1","name":"Casa","owner_id":"u1"}],"tasks":[)"
                            R"({"id":"t1","list_id":"l1","title":"Regar #huerto","due_date":"2025-03-10",)"
                            R"("recurrence":"FREQ=DAILY","created_by":"u1","created_at":"x"},)"
                            R"({"id":"t2","list_id":"l1","parent_id":"t1","title":"Abono","created_by":"u1","created_at":"x"}],)"
                            R"("reminders":[{"id":"r1","task_id":"t1","remind_at":"2025-03-10T08:00:00.000Z","offset_minutes":60}]})";
    const QByteArray big(200000, 'a');
    QByteArray tags;  // 1 MB of distinct tags
    for (int i = 0; tags.size() < 1000000; ++i) tags += "#e" + QByteArray::number(i) + " ";
    const struct {
        const char* name;
        // Only the inner part of the object. The loop puts the full flag and the revision in front
        // of it, so each case runs in both kinds of pull.
        QByteArray rows;  // the answer's keys after its revision
    } cases[] = {
        {"a title that is a number", R"("tasks":[{"id":"n","list_id":"l1","title":5,"created_by":"u1","created_at":"x"}])"},
        {"a title that is an object", R"("tasks":[{"id":"n","list_id":"l1","title":{"a":[1]},"created_by":"u1","created_at":"x"}])"},
        {"an escaped surrogate alone", R"("tasks":[{"id":"n","list_id":"l1","title":"Regar \ud800 #huerto","created_by":"u1","created_at":"x"}])"},
        {"an escaped surrogate in a key", R"("tasks":[{"id":"n","list_id":"l1","ti\udc00tle":"y","title":"x","created_by":"u1","created_at":"x"}])"},
        {"an escaped surrogate in a removed id", R"("removed_task_ids":["t2\udc00"])"},
        {"an escaped surrogate in the id", R"("tasks":[{"id":"n\udc00","list_id":"l1","title":"x","created_by":"u1","created_at":"x"}])"},
        {"a 30-digit position", R"("tasks":[{"id":"t1","position":123456789012345678901234567890}])"},
        {"a number beyond a double", R"("tasks":[{"id":"t1","postponed":1e400,"is_important":-1e999}])"},
        {"a due date at the end of the calendar", R"("tasks":[{"id":"t1","due_date":"9999-12-31"}])"},
        {"a due date that is no date", R"("tasks":[{"id":"t1","due_date":"99999-99-99","start_date":20250310}])"},
        {"a reminder far away", R"("reminders":[{"id":"r1","offset_minutes":99999999999999}])"},
        {"a task whose list does not exist", R"("tasks":[{"id":"n","list_id":"nada","title":"x","created_by":"u1","created_at":"x"}])"},
        {"a parent cycle", R"("tasks":[{"id":"t1","parent_id":"t2"},{"id":"t2","parent_id":"t1"}])"},
        {"a parent cycle deleted", R"("tasks":[{"id":"t1","parent_id":"t2"},{"id":"t2","parent_id":"t1","deleted_at":"x"}])"},
        {"a parent that does not exist", R"("tasks":[{"id":"t2","parent_id":"nada"}])"},
        {"booleans and labels as text", R"("tasks":[{"id":"t1","is_important":"sí","labels":"casa","title":"#casa"}])"},
        {"a deletion mark that is true", R"("tasks":[{"id":"t2","deleted_at":true}])"},
        {"a long id", R"("tasks":[{"id":")" + big + R"(","list_id":"l1","title":"x","created_by":"u1","created_at":"x"}])"},
        {"an empty id", R"("tasks":[{"id":"","list_id":"l1","title":"x","created_by":"u1","created_at":"x"}])"},
        {"a comment of no task", R"("comments":[{"id":"c9","task_id":"nada","list_id":"nada","user_id":"u9","body":"b","created_at":"x"}])"},
        {"a day that is a number", R"("my_day":[{"task_id":"t1","day":5,"position":[]}])"},
        {"a log of no habit", R"("habit_logs":[{"id":"g","habit_id":"nada","period_key":7,"updated_at":"x"}])"},
        {"a tagged title of 200,000 units", R"("tasks":[{"id":"t1","title":"#)" + big + R"( #casa"}])"},
        {"labels nested 3,000 deep", R"("tasks":[{"id":"t1","labels":)" + QByteArray(3000, '[') + QByteArray(3000, ']') + "}]"},
        {"a title of 1 MB of distinct tags", R"("tasks":[{"id":"t1","title":")" + tags + R"("}])"},
    };
    for (const auto& c : cases) {
        for (const bool full : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (full ? ", full" : ", incremental"));
            // Starts each round from nothing. The outbox is emptied as well, so the count of three
            // below belongs to this round alone.
            store->wipe();
            ASSERT_TRUE(store->applyPull(base, user));
            // Three kinds of waiting work are left for the replay: a completion that makes an
            // occurrence, a new due date on the same task, and a comment that depends on the task.
            upsert("task", "t1", {{"completed_at", kNow}, {"next_id", next}});
            upsert("task", "t1", {{"due_date", "2025-03-12"}});
            upsert("comment", "c1", {{"task_id", "t1"}, {"body", "& <b>"}});
            // A full answer carries the whole rows the odd ones change.
            QByteArray rows = c.rows;
            // Most odd rows name only a few columns, which is not enough for a new row in emptied
            // tables. The whole rows are put first in the same array, and the odd ones then change
            // them as repeated keys do. A case without tasks gets none, so the replay also meets a
            // t1 that is gone.
            if (full)
                rows.replace("\"tasks\":[", R"("tasks":[{"id":"t1","list_id":"l1","title":"Regar","recurrence":"FREQ=DAILY","created_by":"u1","created_at":"x"},)"
                                            R"({"id":"t2","list_id":"l1","title":"Abono","created_by":"u1","created_at":"x"},)")
                    .replace("\"reminders\":[", R"("reminders":[{"id":"r1","task_id":"t1","remind_at":"x"},)");
            try {
                EXPECT_TRUE(store->applyPull("{\"full\":" + QByteArray(full ? "true" : "false") + ",\"rev\":11," + rows + "}", user));
            } catch (const std::exception& e) {
                ADD_FAILURE() << "refused: " << e.what();
            }
            // However odd the row, the device's own three changes stay queued, for only sending
            // may remove them.
            EXPECT_EQ(store->pendingCount(), 3);
            // What it stored reads back in the reads that follow a pull.
            EXPECT_NO_THROW({
                (void)store->tasksByIds(ids("tasks"), "2025-03-10");
                (void)store->lists(user);
                (void)store->smartCounts(user, "2025-03-10");
                (void)store->upcomingReminders();
                (void)store->labelsInUse();
                (void)store->habitLogsByHabit();
            });
            // The revision is taken from the store, so this pull follows directly on the odd one.
            // It shows that no mark, index or stored value left behind blocks the next
            // synchronisation.
            EXPECT_TRUE(store->applyPull(PullBuilder().rev(store->rev() + 1).add("tasks", taskRow("luego", "l1")).build(), user));
            EXPECT_FALSE(row("tasks", "luego").isEmpty());
        }
    }
}
