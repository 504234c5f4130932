// A view's open tasks, kept by the store between reads while nothing they show is written: after
// every kind of write (a task, a subtask, a comment, My Day, a reminder, a list renamed or
// added, a rolled-back batch, a pull, a wipe, another connection's write) the answer is the one
// a fresh read gives, and a write that shows in no task row (a habit ticked) reads nothing again.
#include "store_fixture.h"

#include "data/sqlite_db.h"
#include "support/pull_fixtures.h"

#include <sqlite3.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kToday = QStringLiteral("2025-03-10");

class OpenReadTest : public StoreTest {
protected:
    // The view's open tasks as the whole view gives them.
    QList<Task> fresh(const ViewRef& view) {
        QList<Task> out;
        for (const Task& t : store->tasksFor(view, user, kToday))
            if (!t.isCompleted()) out.append(t);
        return out;
    }

    // The kept answer of `view` after `what`: the view's rows as read afresh, and its completed
    // ones counted. Reading it keeps it for the next write.
    void expectFresh(const ViewRef& view, const char* what) {
        SCOPED_TRACE(what);
        const std::optional<OpenTasks> kept = store->openTasksFor(view, user, kToday);
        ASSERT_TRUE(kept);
        const QList<Task> whole = fresh(view);
        ASSERT_EQ(kept->open.size(), whole.size());
        for (int i = 0; i < whole.size(); ++i) {
            const Task& a = kept->open[i];
            const Task& b = whole[i];
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.title, b.title);
            EXPECT_EQ(a.listName, b.listName);
            EXPECT_EQ(a.listEmoji, b.listEmoji);
            EXPECT_EQ(a.subtaskCount, b.subtaskCount);
            EXPECT_EQ(a.subtaskDone, b.subtaskDone);
            EXPECT_EQ(a.commentCount, b.commentCount);
            EXPECT_EQ(a.hasReminder, b.hasReminder);
            EXPECT_EQ(a.inMyDay, b.inMyDay);
        }
        int done = 0;
        for (const Task& t : store->tasksFor(view, user, kToday)) done += t.isCompleted() ? 1 : 0;
        EXPECT_EQ(kept->doneCount, done);
    }

    void writeEveryKind(const ViewRef& view) {
        upsert("list", "casa", {{"name", "Casa"}, {"emoji", "🏠"}});
        upsert("list", "obra", {{"name", "Obra & <b>co</b>"}, {"group_id", "casa"}});
        upsert("task", "a", {{"list_id", "casa"}, {"title", "Café & pan 🌱 #casa"}});
        upsert("task", "b", {{"list_id", "obra"}, {"title", "Ladrillos"}});
        upsert("task", "c", {{"list_id", "casa"}, {"title", "Hecha"}, {"completed_at", "2025-03-01T08:00:00.000Z"}});
        expectFresh(view, "read first");
        expectFresh(view, "read again");

        upsert("task", "a", {{"title", "Café con leche"}});
        expectFresh(view, "a title written");
        upsert("task", "b", {{"completed_at", "2025-03-10T09:00:00.000Z"}});
        expectFresh(view, "completed");
        upsert("task", "b", {{"completed_at", QJsonValue::Null}});
        expectFresh(view, "reopened");
        upsert("task", "s", {{"list_id", "casa"}, {"parent_id", "a"}, {"title", "Sub"}});
        expectFresh(view, "a subtask added");
        upsert("comment", "k1", {{"task_id", "a"}, {"list_id", "casa"}, {"body", "¿Y el pan?"}});
        expectFresh(view, "a comment added");
        upsert("my_day", "b", {{"day", kToday}, {"position", "a0"}});
        expectFresh(view, "put in My Day");
        upsert("reminder", "r1", {{"task_id", "a"}, {"remind_at", "2025-03-11T09:00:00.000Z"}});
        expectFresh(view, "a reminder added");
        upsert("list", "obra", {{"name", "Obra nueva"}, {"emoji", "🧱"}});
        expectFresh(view, "a list renamed");
        upsert("list", "obra", {{"group_id", QJsonValue::Null}});
        expectFresh(view, "a list taken out of its area");
        exec("INSERT INTO tasks (id, list_id, title, created_by, created_at) VALUES ('o', 'nueva', 'Huérfana', 'u1',"
             " '2025-03-01T00:00:00.000Z')");
        expectFresh(view, "a task of a list that is not there");
        upsert("list", "nueva", {{"name", "Nueva"}, {"group_id", "casa"}});
        expectFresh(view, "its list comes");
        mutate("task", "o", "delete");
        expectFresh(view, "deleted");

        EXPECT_THROW(store->batch([&] {
            upsert("task", "a", {{"title", "Deshecha"}});
            store->openTasksFor(view, user, kToday);  // read inside the transaction
            throw std::runtime_error("no");
        }),
                     std::runtime_error);
        expectFresh(view, "a rolled-back batch");

        store->applyPull(PullBuilder().rev(5).add("tasks", taskRow("p1", "casa", "Del servidor")).build(), user);
        expectFresh(view, "an incremental pull");
        {
            auto other = sql::Database::open(dbPath());
            other->exec("UPDATE tasks SET title = 'Otra conexión' WHERE id = 'p1'");
        }
        expectFresh(view, "another connection's write");
        store->applyPull(PullBuilder()
                             .full()
                             .rev(9)
                             .add("lists", listRow("casa", "Casa", user))
                             .add("members", memberRow("casa", user))
                             .add("tasks", taskRow("f1", "casa", "Uno"))
                             .build(),
                         user);
        expectFresh(view, "a full pull");
        store->wipe();
        expectFresh(view, "a wipe");
    }

    // Statements run by `call` that read the tasks.
    int taskReads(const std::function<void()>& call) {
        int n = 0;
        sqlite3_trace_v2(
            store->database().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void*, void* x) {
                if (QString::fromUtf8(static_cast<const char*>(x)).contains(QStringLiteral("tasks")))
                    ++*static_cast<int*>(ctx);
                return 0;
            },
            &n);
        call();
        sqlite3_trace_v2(store->database().handle(), 0, nullptr, nullptr);
        return n;
    }
};

}  // namespace

TEST_F(OpenReadTest, TheAllViewKeptIsWhatAFreshReadGivesAfterEveryKindOfWrite) {
    writeEveryKind(SmartViewRef{SmartView::all});
}

TEST_F(OpenReadTest, AnAreaKeptIsWhatAFreshReadGivesAfterEveryKindOfWrite) { writeEveryKind(ListViewRef{"casa"}); }

TEST_F(OpenReadTest, AWriteNoTaskRowShowsReadsNoTaskAgain) {
    upsert("list", "casa", {{"name", "Casa"}});
    upsert("task", "a", {{"list_id", "casa"}, {"title", "Uno"}});
    const ViewRef all = SmartViewRef{SmartView::all};
    const QList<Task> first = store->openTasksFor(all, user, kToday)->open;
    upsert("habit", "h1", {{"name", "Leer"}});
    upsert("habit_log", "lg", {{"habit_id", "h1"}, {"period_key", kToday}, {"status", "done"}});
    EXPECT_EQ(taskReads([&] { EXPECT_TRUE(store->openTasksFor(all, user, kToday)->open.isSharedWith(first)); }), 0);
    // Another day reads again (My Day is the day's).
    EXPECT_GT(taskReads([&] { store->openTasksFor(all, user, QStringLiteral("2025-03-11")); }), 0);
}
