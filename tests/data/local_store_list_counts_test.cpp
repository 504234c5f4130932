// The lists' open and done counts and last task activity, which the store keeps as tasks are
// written instead of counting them at every read: after every kind of write (the store's own
// mutations, plain statements, pulls, a wipe, a rolled-back batch, another connection's write)
// they are what counting the tasks gives, and reading them after a change does not go over the
// completed tasks.
#include "store_fixture.h"

#include "core/achievements.h"
#include "data/sqlite_db.h"
#include "support/pull_fixtures.h"

#include <sqlite3.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// What is compared for each list. The defaulted equality lets whole maps be compared in one
// expectation, and last is optional because the store's own value may be absent.
struct Counts {
    int open = 0;
    int done = 0;
    std::optional<QDateTime> last;
    friend bool operator==(const Counts&, const Counts&) = default;
};

// Lets a failed expectation print readable counts. It has to sit in the same namespace as Counts
// for the test library to find it.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "open " << c.open << " done " << c.done << " last "
              << (c.last ? c.last->toString(Qt::ISODateWithMs).toStdString() : "-");
}

// Sets up rows with plain SQL and compares two answers reached separately: counted() goes over the
// tasks with a query, read() takes what the store reports. A test changes something and then calls
// expectTrue, directly or through write.
class ListCountsTest : public StoreTest {
protected:
    // The membership row matters as much as the list, since counted() starts from the memberships
    // of u1. An empty group is bound as NULL, which leaves the list filed under nothing.
    void list(const QString& id, const QString& group = {}) {
        store->database().exec("INSERT INTO lists (id, name, owner_id, created_at, group_id) VALUES (?, ?, 'u1',"
                               " '2024-01-01T00:00:00.000Z', ?)",
                               id, id, group.isEmpty() ? std::optional<QString>() : group);
        store->database().exec("INSERT INTO members (list_id, user_id, role) VALUES (?, 'u1', 'owner')", id);
    }
    // A done task takes its creation time as its completion time. An empty parent is bound as
    // NULL, and that is what makes the task top-level and therefore counted.
    void task(const QString& id, const QString& list, const QString& created, bool done = false,
              const QString& parent = {}) {
        store->database().exec(
            "INSERT INTO tasks (id, list_id, parent_id, title, created_by, created_at, completed_at) VALUES"
            " (?, ?, ?, ?, 'u1', ?, ?)",
            id, list, parent.isEmpty() ? std::optional<QString>() : parent, id, created,
            done ? std::optional<QString>(created) : std::nullopt);
    }

    // The counts as counting the tasks gives them: top-level tasks of the list and of the lists
    // filed under it; the last activity over all of their tasks.
    QMap<QString, Counts> counted() {
        QMap<QString, Counts> out;
        // The inner COALESCE picks one time per task, with updated_at winning even over a later
        // completion. The outer ones turn NULL into an empty string because SQLite's MAX over
        // several arguments gives NULL if one of them is NULL. Comparing the times as text works
        // since they share one fixed-width format.
        auto s = store->database().prepare(
            "SELECT l.id,"
            " (SELECT COUNT(*) FROM tasks t WHERE t.parent_id IS NULL AND t.completed_at IS NULL AND (t.list_id = l.id"
            "  OR t.list_id IN (SELECT id FROM lists WHERE group_id = l.id))),"
            " (SELECT COUNT(*) FROM tasks t WHERE t.parent_id IS NULL AND t.completed_at IS NOT NULL AND (t.list_id = l.id"
            "  OR t.list_id IN (SELECT id FROM lists WHERE group_id = l.id))),"
            " MAX(COALESCE((SELECT MAX(COALESCE(t.updated_at, t.completed_at, t.created_at)) FROM tasks t"
            "  WHERE t.list_id = l.id OR t.list_id IN (SELECT id FROM lists WHERE group_id = l.id)), ''),"
            "  COALESCE(l.updated_at, ''), COALESCE(l.created_at, ''))"
            " FROM members m JOIN lists l ON l.id = m.list_id WHERE m.user_id = 'u1'");
        while (s.step())
            out.insert(s.text(0), {int(s.int64(1)), int(s.int64(2)),
                                   QDateTime::fromString(s.text(3), Qt::ISODateWithMs)});
        return out;
    }
    QMap<QString, Counts> read() {
        QMap<QString, Counts> out;
        for (const TaskList& l : store->lists(user)) out.insert(l.id, {l.openCount, l.doneCount, l.lastActivity});
        return out;
    }
    // Compares before and after the pending events run: the first read must be right even if the
    // kept counts are not filled yet, the second once they are. It then asks for each list alone,
    // since list() has to agree with lists(). The step name is attached to any failure inside.
    void expectTrue(const char* step) {
        SCOPED_TRACE(step);
        const QMap<QString, Counts> want = counted();
        EXPECT_EQ(read(), want);
        flushEvents();  // a fill the read asked for
        EXPECT_EQ(read(), want);
        for (auto it = want.begin(); it != want.end(); ++it) {
            const auto one = store->list(it.key(), user);
            // Leaves this function if the list is missing, before the result is dereferenced
            // below.
            ASSERT_TRUE(one);
            // The extra parentheses keep the commas inside the braces from being read as separate
            // macro arguments.
            EXPECT_EQ((Counts{one->openCount, one->doneCount, one->lastActivity}), it.value()) << it.key().toStdString();
        }
    }
    // Runs on the store's own connection, past its mutation code, so the counts have to follow
    // from the change in the table alone.
    void write(const char* step, const QString& sql) {
        store->database().execScript(sql);
        expectTrue(step);
    }
};

// The statements a call runs and the virtual machine steps they take, counted through the trace.
struct Steps {
    int statements = 0;
    qint64 steps = 0;
};
// Resets the step counters, traces the connection during the call and returns the totals. Flush
// pending events before using it, or work left over from an earlier read could be measured along
// with the call.
Steps stepsOf(sql::Database& db, const std::function<void()>& call) {
    Steps out;
    // The counters of the kept statements go on from their earlier runs.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
    // The profile event comes when a statement finishes. Reading its counter also resets it, so a
    // statement run twice adds each run once. The callback has no captures, as a C function
    // pointer requires, and reaches the totals through the context pointer.
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void* ctx, void* stmt, void*) {
            auto* o = static_cast<Steps*>(ctx);
            ++o->statements;
            o->steps += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(stmt), SQLITE_STMTSTATUS_VM_STEP, 1);
            return 0;
        },
        &out);
    call();
    // The trace must be taken off before returning because it holds a pointer to the local totals.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return out;
}

}  // namespace

TEST_F(ListCountsTest, CountsStayThoseOfTheTasksThroughEveryKindOfWrite) {
    // Filing casa under area makes area's counts include casa's tasks, so a write in casa has to
    // change two lists.
    list("area");
    list("casa", "area");
    list("obra");
    task("a1", "casa", "2025-01-02T10:00:00.000Z");
    task("a2", "casa", "2025-01-03T10:00:00.000Z", true);
    task("a3", "area", "2025-01-01T10:00:00.000Z");
    // A subtask counts as neither open nor done, but it does count as activity. At this point casa
    // has 1 open and 1 done, area has 2 open and 1 done, and the last activity of both is this
    // subtask's 9 January.
    task("s1", "casa", "2025-01-09T10:00:00.000Z", false, "a1");
    expectTrue("read at once after opening");
    flushEvents();
    expectTrue("filled");

    write("completed", "UPDATE tasks SET completed_at = '2025-02-01T08:00:00.000Z' WHERE id = 'a1'");
    write("reopened", "UPDATE tasks SET completed_at = NULL, updated_at = '2025-02-02T08:00:00.000Z' WHERE id = 'a1'");
    // The task leaves casa and also area above it, so three lists change at once: casa and area
    // lose an open task and obra gains one.
    write("moved to another list", "UPDATE tasks SET list_id = 'obra' WHERE id = 'a1'");
    // Under a parent the completed task stops being counted, so the done count of casa goes from 1
    // to 0 while its activity still counts.
    write("made a subtask", "UPDATE tasks SET parent_id = 'a3' WHERE id = 'a2'");
    write("made top-level again", "UPDATE tasks SET parent_id = NULL WHERE id = 'a2'");
    // This is obra's only task, so its last activity must fall from February 2025 to June 2024.
    // Keeping just the highest time ever seen would fail here.
    write("the newest edit goes back in time", "UPDATE tasks SET updated_at = '2024-06-01T00:00:00.000Z' WHERE id = 'a1'");
    // With the subtask gone, casa falls back from 9 January to the 3 January of a2. In obra the
    // task arrives as top-level, so its open count rises to 2.
    write("the subtask holding the last activity moves", "UPDATE tasks SET list_id = 'obra', parent_id = NULL WHERE id = 's1'");
    write("deleted", "DELETE FROM tasks WHERE id = 's1'");
    write("a task of a list that is not there", "INSERT INTO tasks (id, list_id, title, created_by, created_at)"
                                                " VALUES ('x1', 'nowhere', 'x', 'u1', '2025-03-01T00:00:00.000Z')");
    // The task was there before its list, so the new list must start with 1 open task and not from
    // zero.
    write("its list comes", "INSERT INTO lists (id, name, owner_id, created_at) VALUES ('nowhere', 'n', 'u1',"
                            " '2024-01-01T00:00:00.000Z'); INSERT INTO members (list_id, user_id, role)"
                            " VALUES ('nowhere', 'u1', 'owner')");

    upsert("task", "m1", {{"list_id", "obra"}, {"title", "Comprar café & pan 🌱 #casa"}});
    upsert("task", "m1", {{"completed_at", "2025-03-10T09:00:00.000Z"}});
    expectTrue("the store's own mutations");

    EXPECT_THROW(store->batch([&] {
        upsert("task", "m2", {{"list_id", "casa"}, {"title", "Uno"}});
        store->database().exec("DELETE FROM tasks WHERE id = 'a3'");
        // The four lists are area, casa, obra and nowhere. This read sees m2 added and a3 deleted;
        // if the store held on to those counts, they would be wrong once the exception undoes
        // both.
        EXPECT_EQ(store->lists(user).size(), 4);  // read inside the transaction
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    expectTrue("a rolled-back batch");

    // One pull both adds a task to casa and removes one from area, so the counts have to go up and
    // down within the same apply.
    store->applyPull(PullBuilder().rev(5).add("tasks", taskRow("p1", "casa", "Del servidor")).removedTask("a3").build(),
                     user);
    expectTrue("an incremental pull");

    {
        // Another connection on the file (the background pull) writes: this one's triggers never
        // see it.
        auto other = sql::Database::open(dbPath());
        other->exec("UPDATE tasks SET completed_at = '2025-03-02T00:00:00.000Z' WHERE id = 'p1'");
        other->exec("INSERT INTO tasks (id, list_id, title, created_by, created_at) VALUES ('o1', 'obra', 'o', 'u1',"
                    " '2025-03-05T00:00:00.000Z')");
    }
    expectTrue("another connection's writes");

    store->applyPull(PullBuilder()
                         .full()
                         .rev(9)
                         .add("lists", listRow("casa", "Casa", user))
                         .add("members", memberRow("casa", user))
                         .add("tasks", taskRow("f1", "casa", "Uno"))
                         .add("tasks", with(taskRow("f2", "casa", "Dos"), {{"completed_at", "2025-03-01T00:00:00.000Z"}}))
                         .build(),
                     user);
    expectTrue("a full pull");
    // Shows that the counts are still kept up by single writes after a full pull, and not just
    // computed once from its rows.
    write("a write after it", "UPDATE tasks SET completed_at = '2025-03-03T00:00:00.000Z' WHERE id = 'f1'");

    store->wipe();
    expectTrue("a wipe");
    // Reuses the id of a list that had tasks before the wipe. Counts left over from then would
    // show here, where just 1 open task is right.
    list("casa");
    task("w1", "casa", "2025-03-04T00:00:00.000Z");
    expectTrue("a write after the wipe");

    // The counts must also hold when the store starts again from what the file contains.
    reopen();
    expectTrue("opened again");
}

TEST_F(ListCountsTest, ReadingTheListsAfterAChangeDoesNotGoOverTheCompletedTasks) {
    list("casa");
    list("obra");
    // Rebuilds the tasks with the given number of completed ones, lets the store fill its counts
    // outside the measurement, changes one task and measures the first read after that change.
    const auto steps = [&](int done) {
        store->database().execScript("DELETE FROM tasks");
        // The recursive query numbers the rows from 1 to the bound limit, so 3000 tasks go in with
        // one statement under the ids d1 to d3000.
        store->database().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                               " INSERT INTO tasks (id, list_id, title, created_by, created_at, completed_at)"
                               " SELECT 'd' || i, 'casa', 'd', 'u1', '2025-01-01T00:00:00.000Z',"
                               " '2025-01-02T00:00:00.000Z' FROM n",
                               done);
        task("open", "obra", "2025-01-01T00:00:00.000Z");
        store->lists(user);
        flushEvents();
        // Has to come after the flush and before the measured read: the point is the cost of a
        // read when something has just changed.
        store->database().exec("UPDATE tasks SET completed_at = '2025-03-10T09:00:00.000Z' WHERE id = 'open'");
        return stepsOf(store->database(), [&] { store->lists(user); });
    };
    const Steps few = steps(10);
    const Steps many = steps(3000);
    EXPECT_EQ(many.statements, few.statements);
    // There are 2990 more completed tasks in the second run, and going over them would take at
    // least one step for each. The margin of 100 allows small differences without hiding that.
    EXPECT_LT(many.steps, few.steps + 100) << few.steps;
    // 3000 in casa plus the one completed in obra. Adding the first and last list gives the total
    // whichever way the two are ordered.
    EXPECT_EQ(store->lists(user).first().doneCount + store->lists(user).last().doneCount, 3001);
}

// My Day's candidates are kept while the file holds the same: read again after any write of this
// connection (a rolled-back one too) or another's, never served stale.
TEST_F(ListCountsTest, MyDayCandidatesAreKeptOnlyWhileTheFileHoldsTheSame) {
    list("casa");
    store->database().exec("INSERT INTO tasks (id, list_id, title, created_by, created_at, due_date) VALUES"
                           " ('a', 'casa', 'Regar el huerto 🌱', 'u1', '2025-01-01T00:00:00.000Z', '2025-03-10')");
    const auto ids = [&] {
        QStringList out;
        // An asterisk marks the tasks placed in My Day, so one string comparison checks both which
        // tasks come back and their flag.
        for (const Task& t : store->myDayCandidates("2025-03-10")) out << t.id + (t.inMyDay ? "*" : "");
        return out;
    };
    EXPECT_EQ(ids(), QStringList({"a"}));
    flushEvents();
    const Steps again = stepsOf(store->database(), [&] { EXPECT_EQ(ids(), QStringList({"a"})); });
    EXPECT_LE(again.statements, 1);  // the version of the file, nothing over the tasks

    upsert("my_day", "a", {{"day", "2025-03-10"}, {"position", "a0"}});
    EXPECT_EQ(ids(), QStringList({"a*"}));
    // The kept answer belongs to one day. Serving that of 10 March for the 11th would wrongly show
    // the task as placed.
    EXPECT_EQ(store->myDayCandidates("2025-03-11").first().inMyDay, false);  // another day

    EXPECT_THROW(store->batch([&] {
        store->database().exec("UPDATE tasks SET is_important = 1, due_date = NULL WHERE id = 'a'");
        store->database().exec("INSERT INTO tasks (id, list_id, title, created_by, created_at, is_important) VALUES"
                               " ('b', 'casa', 'Comprar café & pan', 'u1', '2025-01-01T00:00:00.000Z', 1)");
        // Inside the batch b has joined a. This read must not be kept past the rollback, after
        // which a alone is expected again.
        EXPECT_EQ(store->myDayCandidates("2025-03-10").size(), 2);
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    EXPECT_EQ(ids(), QStringList({"a*"}));

    {
        auto other = sql::Database::open(dbPath());
        // SQLite's change counter of the store's connection does not move for a write made through
        // another one, so this change has to be noticed in some other way. Once completed, the
        // task is no longer a candidate.
        other->exec("UPDATE tasks SET completed_at = '2025-03-10T08:00:00.000Z' WHERE id = 'a'");
    }
    EXPECT_EQ(ids(), QStringList());
}

// An answer that brings nothing new (the same users, the same revision) writes nothing, so what
// is kept while the file holds the same is kept; users that changed replace the stored ones.
TEST_F(ListCountsTest, AnAnswerBringingNothingNewKeepsTheCandidates) {
    list("casa");
    store->database().exec("INSERT INTO tasks (id, list_id, title, created_by, created_at, due_date) VALUES"
                           " ('a', 'casa', 'Regar el huerto 🌱', 'u1', '2025-01-01T00:00:00.000Z', '2025-03-10')");
    const auto userRow = [](const QString& id, const QString& name, const QJsonValue& avatar) {
        return QJsonObject{{"id", id}, {"display_name", name}, {"avatar_url", avatar}, {"kind", "human"}};
    };
    const QJsonObject same = PullBuilder()
                                 .rev(7)
                                 .add("users", userRow("u1", "Ana <b>&</b> 🌿", QJsonValue::Null))
                                 .add("users", userRow("u2", "Bea", "https://example.org/b.png"))
                                 .build();
    ASSERT_TRUE(store->applyPull(same, "u1"));
    // Reads the candidates after the first pull has written its users, so there is a kept answer
    // for the second pull to preserve.
    EXPECT_EQ(store->myDayCandidates("2025-03-10").size(), 1);
    flushEvents();
    const qint64 before = store->database().totalChanges();
    ASSERT_TRUE(store->applyPull(same, "u1"));
    // The total counts each row inserted, updated or deleted through this connection. Rewriting
    // the users with identical values would raise it, so equality means no row was touched,
    // although applyPull still returns true.
    EXPECT_EQ(store->database().totalChanges(), before);
    const Steps again = stepsOf(store->database(), [&] { EXPECT_EQ(store->myDayCandidates("2025-03-10").size(), 1); });
    EXPECT_LE(again.statements, 1);

    // One user renamed, one gone: the table is the answer's.
    ASSERT_TRUE(store->applyPull(PullBuilder().rev(8).add("users", userRow("u1", "Ana", QJsonValue::Null)).build(), "u1"));
    // The answer named u1 alone, so u2 must be gone: the users in a pull replace the table and are
    // not merged into it.
    auto s = store->database().prepare("SELECT group_concat(id || ':' || display_name) FROM users");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), "u1:Ana");
    EXPECT_EQ(store->rev(), 8);
}

// The completions the achievements count are those counting the whole history gives (the
// completing user read as the task reader reads it, the tasks set aside left out), kept while
// the file holds the same and read again after any write, a rolled-back one or another's.
TEST_F(ListCountsTest, CompletionsCountedForTheAchievementsAreThoseOfTheHistory) {
    list("casa");
    // The completing user is spliced in as an SQL expression and not bound, so callers bring their
    // own quotes and can also pass NULL or a cast to a blob.
    const auto done = [&](const QString& id, const QString& list, const QString& by, const QString& parent = {}) {
        store->database().exec("INSERT INTO tasks (id, list_id, parent_id, title, created_by, created_at, completed_at,"
                               " completed_by) VALUES (?, ?, ?, 'Pan & <b>leche</b> #casa 🌱', 'u1',"
                               " '2025-01-01T00:00:00.000Z', '2025-03-01T10:00:00.000Z', " + by + ")",
                               id, list, parent.isEmpty() ? std::optional<QString>() : parent);
    };
    done("mine", "casa", "'u1'");
    done("mine2", "casa", "'u1'");
    done("other", "casa", "'u2'");
    done("nobody", "casa", "NULL");
    done("blob", "casa", "CAST('u1' AS BLOB)");
    done("blob2", "casa", "CAST('u2' AS BLOB)");
    // This one and the next must stay out of the count: a subtask, and a task whose list does not
    // exist.
    done("sub", "casa", "'u1'", "mine");
    done("orphan", "gone", "'u1'");
    task("open", "casa", "2025-01-01T00:00:00.000Z");
    // A completion time that is not a date still marks the task as completed, so it is counted.
    store->database().exec("INSERT INTO tasks (id, list_id, title, created_by, created_at, completed_at, completed_by)"
                           " VALUES ('garbled', 'casa', 'x', 'u1', '2025-01-01T00:00:00.000Z', 'ayer', 'u1')");
    // The slow reference: it loads the whole history, drops the tasks set aside and counts in
    // memory. Within this test it hides the fixture's method of the same name.
    const auto counted = [&](const QString& user, const QStringList& leaveOut = {}) {
        QList<Task> history = store->completedTaskMarks();
        history.removeIf([&](const Task& t) { return leaveOut.contains(t.id); });
        return countedCompletions(history, user);
    };
    // Covers both users, an empty user, and a set-aside list with an id that matches no task,
    // which must not lower the result: u1 goes from 5 to 4 for mine alone.
    for (const auto& [user, leaveOut] : {std::pair{QString("u1"), QStringList()}, {QString("u2"), QStringList()},
                                         {QString(), QStringList()}, {QString("u1"), QStringList{"mine", "nadie"}}}) {
        SCOPED_TRACE(user.toStdString() + " " + leaveOut.join(',').toStdString());
        EXPECT_EQ(store->completionCountBy(user, leaveOut), counted(user, leaveOut));
    }
    EXPECT_EQ(store->completionCountBy("u1", {}), 5);  // mine, mine2, nobody, blob, garbled

    store->database().exec("UPDATE tasks SET completed_at = '2025-03-02T10:00:00.000Z' WHERE id = 'open'");
    // The task has no completing user, so like nobody it counts for u1 and makes 6.
    EXPECT_EQ(store->completionCountBy("u1", {}), 6);
    EXPECT_THROW(store->batch([&] {
        store->database().exec("DELETE FROM tasks WHERE id = 'mine'");
        // Deleting mine gives 5 within the transaction, and the rollback must bring back 6 instead
        // of leaving this number in place.
        EXPECT_EQ(store->completionCountBy("u1", {}), 5);
        throw std::runtime_error("no");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->completionCountBy("u1", {}), 6);
    {
        auto other = sql::Database::open(dbPath());
        other->exec("UPDATE tasks SET completed_by = 'u2' WHERE id = 'mine2'");
    }
    // Another connection gave mine2 to u2, so u1 goes from 6 to 5. The last check compares that
    // with the full history again.
    EXPECT_EQ(store->completionCountBy("u1", {}), 5);
    EXPECT_EQ(store->completionCountBy("u1", {}), counted("u1"));
}
