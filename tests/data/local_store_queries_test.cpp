/*
 * Checks what the local store's read methods return by seeding a store with rows and comparing the
 * answers with ids, counts and field values worked out by hand or read through a second method.
 * Rows go straight into the tables through `put`, `task` and `list`, so a test decides each key,
 * time and flag a query sorts or filters by. Many reads take the user and the day as arguments,
 * and the tests pass fixed values so that results don't depend on the date of the run. Later tests
 * pair a fast read (ids only, kept rows, open tasks alone, windows) with the plain `tasksFor`
 * answer and repeat the comparison after writes and rollbacks. Others capture the SQL that a read
 * runs and inspect its SQLite query plan for the index it must use.
 */
#include "store_fixture.h"

#include "core/task_filter.h"
#include "data/statement_row.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <functional>
#include <gmock/gmock.h>
#include <sqlite3.h>

using namespace verdanel;
using namespace verdanel::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

namespace {

// The day passed to reads that depend on it. It is also the day at which the reminder test says
// the fake clock stands, so dates around 10 March fall before or after "now" as the cases expect.
const QString kToday = QStringLiteral("2025-03-10");
const QString kYesterday = QStringLiteral("2025-03-09");

// Rows inserted directly, so that every column (keys, creation times, archive) is under the
// test's control.
class QueryTest : public StoreTest {
protected:
    // Builds one INSERT from the object's keys and binds its values. Both loops walk the same
    // unchanged object, so column n in the text and bound value n belong together. Table and
    // column names become part of the SQL text, so they must be real names of the schema; the
    // values go through parameters and may hold quotes, JSON or accents. At least one value is
    // needed, because an empty column list is not valid SQL.
    void put(const QString& table, const QJsonObject& values) {
        QStringList cols, marks;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            marks << QStringLiteral("?");
        }
        auto s = store->database().prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(table, cols.join(','), marks.join(',')));
        // SQLite numbers its parameters from 1, not 0.
        int i = 1;
        for (auto it = values.begin(); it != values.end(); ++it) s.bind(i++, it.value());
        s.run();
    }
    // A task titled by its id, created on 1 January unless `extra` says otherwise.
    void task(const QString& id, const QString& list, QJsonObject extra = {}) {
        // `id`, `list_id` and `created_by` overwrite whatever `extra` holds, while the title and
        // creation time are filled in just when absent. A test that needs another creator has to
        // insert its row without this helper.
        extra.insert("id", id);
        extra.insert("list_id", list);
        if (!extra.contains("title")) extra.insert("title", id);
        if (!extra.contains("created_at")) extra.insert("created_at", "2025-01-01T00:00:00.000Z");
        extra.insert("created_by", "u1");
        put("tasks", extra);
    }
    // A list owned by u1 with u1 as a member (unless `member` is false).
    void list(const QString& id, QJsonObject extra = {}, bool member = true, const QString& position = {}) {
        // The id given here wins over one in `extra`; name, owner and creation time are defaults
        // that `extra` may replace.
        extra.insert("id", id);
        if (!extra.contains("name")) extra.insert("name", id);
        if (!extra.contains("owner_id")) extra.insert("owner_id", "u1");
        if (!extra.contains("created_at")) extra.insert("created_at", "2025-01-01T00:00:00.000Z");
        put("lists", extra);
        // The membership row is separate from `owner_id`: u1 becomes a member with role "owner"
        // even when `extra` names another owner. `position` is u1's own sidebar key for the list,
        // which is why it is stored here and not in the list row.
        if (member) put("members", {{"list_id", id}, {"user_id", "u1"}, {"role", "owner"}, {"position", position}});
    }
    // Adds a creation time in January 2025 to `extra`, replacing one already there. The day is
    // padded to two digits, so `created(3)` gives 2025-01-03T00:00:00.000Z and the stamps sort as
    // text in the order of time. Without the zero, day 10 would sort before day 3.
    static QJsonObject created(int day, QJsonObject extra = {}) {
        extra.insert("created_at", QStringLiteral("2025-01-%1T00:00:00.000Z").arg(day, 2, 10, QChar('0')));
        return extra;
    }
    // Keeps the order of the tasks, so comparing the result with a list checks sorting as well as
    // selection. Tests that don't care about order use an unordered matcher instead.
    static QStringList ids(const QList<Task>& tasks) {
        QStringList out;
        for (const Task& t : tasks) out << t.id;
        return out;
    }
    // Does the same for other row types that have an `id`, such as lists, activity entries,
    // rewards and filters.
    template <typename T>
    static QStringList idsOf(const QList<T>& items) {
        QStringList out;
        for (const T& x : items) out << x.id;
        return out;
    }
    // The reference answer for many tests: ids of the full view for the fixture's user on
    // `kToday`. Tests of other days or of whole rows call `tasksFor` directly.
    QStringList view(const ViewRef& ref, const QString& search = {}) {
        return ids(store->tasksFor(ref, user, kToday, search));
    }
};

}  // namespace

// ---- task views ----

TEST_F(QueryTest, EveryViewSelectsAndOrdersItsTasks) {
    // One row of the table: `seed` fills an empty store, then `view` and `search` are read and
    // compared with `expected`, order included. The seeds capture by reference because they call
    // the fixture's helpers and use the `done` and `archived` objects below.
    struct Case {
        const char* name;
        std::function<void()> seed;
        ViewRef view;
        QString search;
        QStringList expected;
    };
    const QJsonObject done{{"completed_at", "2025-03-01T10:00:00.000Z"}};
    const QJsonObject archived{{"archived_at", "2025-03-01T10:00:00.000Z"}};
    const Case cases[] = {
        {"list: keyless first (newest first), then by key; subtasks, archived and other lists left out",
         [&] {
             // `a` and `b` have no key and lead the list, the newer `b` (3 January) before `a` (1
             // January). Then come the keys in text order: "g" for `d`, "m" for `c`, "z" for
             // `done`.
             list("L");
             list("O");
             task("a", "L", created(1));
             task("b", "L", created(3));
             task("c", "L", {{"position", "m"}});
             task("d", "L", {{"position", "g"}});
             task("done", "L", QJsonObject{{"position", "z"}, {"completed_at", "2025-03-01T10:00:00.000Z"}});
             task("sub", "L", {{"parent_id", "a"}});
             // Its key "a" would put this task ahead of `d` if archived rows got through, so a
             // missing condition changes the result visibly.
             task("arch", "L", QJsonObject{{"position", "a"}, {"archived_at", "2025-03-01T10:00:00.000Z"}});
             task("other", "O");
         },
         ListViewRef{"L"}, {}, {"b", "a", "d", "c", "done"}},
        {"area: its own tasks and its child lists', not those further down",
         [&] {
             // `C` lies inside `A` and `G` inside `C`, so reading `A` must go down one level and
             // stop: `z` stays out.
             list("A", {{"kind", "group"}});
             list("C", {{"group_id", "A"}});
             list("G", {{"group_id", "C"}});
             task("x", "A", {{"position", "b"}});
             // The key "a" in the child list sorts before "b" in the area itself. Expecting `y`
             // before `x` shows that the tasks of both lists are sorted together, not list by
             // list.
             task("y", "C", {{"position", "a"}});
             task("z", "G");
         },
         ListViewRef{"A"}, {}, {"y", "x"}},
        {"my day: today's rows by their key, subtasks included, yesterday's left out",
         [&] {
             list("L");
             for (const char* id : {"p", "q", "r"}) task(id, "L");
             // A subtask gets a My Day row here, because this view shows what was put in the day
             // whether or not it has a parent.
             task("s", "L", {{"parent_id", "p"}});
             put("my_day", {{"task_id", "p"}, {"day", kToday}, {"position", "c"}});
             // An empty key sorts before "b" and "c", so `q` comes first. The order comes from the
             // My Day row's key, not from the task's own position.
             put("my_day", {{"task_id", "q"}, {"day", kToday}, {"position", ""}});
             put("my_day", {{"task_id", "s"}, {"day", kToday}, {"position", "b"}});
             put("my_day", {{"task_id", "r"}, {"day", kYesterday}, {"position", "a"}});
         },
         SmartViewRef{SmartView::myDay}, {}, {"q", "s", "p"}},
        {"important: newest first, subtasks included",
         [&] {
             list("L");
             task("i1", "L", created(1, {{"is_important", 1}}));
             // The subtask is the newer of the two, so its place at the head proves both that
             // subtasks are included and that the order is by creation time, descending.
             task("i2", "L", created(5, {{"is_important", 1}, {"parent_id", "i1"}}));
             task("n", "L");
         },
         SmartViewRef{SmartView::important}, {}, {"i2", "i1"}},
        {"planned: by date, timed before untimed, by time, oldest first",
         [&] {
             list("L");
             // `p1` and `p5` share a date and have no time, so creation time decides: 1 January
             // before 2 January. This is oldest first, the reverse of the tie rule in the list,
             // important, assigned and "all" cases.
             task("p1", "L", created(1, {{"due_date", "2025-03-12"}}));
             task("p2", "L", {{"due_date", "2025-03-12"}, {"due_time", "18:00"}});
             task("p3", "L", {{"due_date", "2025-03-12"}, {"due_time", "09:00"}});
             // The earliest date, 11 March, leads although the task is a subtask; then 12 March
             // runs 09:00, 18:00, untimed.
             task("p4", "L", {{"due_date", "2025-03-11"}, {"parent_id", "p1"}});
             task("p5", "L", created(2, {{"due_date", "2025-03-12"}}));
             task("none", "L");
         },
         SmartViewRef{SmartView::planned}, {}, {"p4", "p3", "p2", "p1", "p5"}},
        {"assigned: to the user only, dated first by date, then newest first",
         [&] {
             list("L");
             // Undated tasks follow the dated ones, newest first: `a4` (15 March), `a3` (20
             // March), then `a2` and `a1`.
             task("a1", "L", created(1, {{"assignee_id", "u1"}}));
             task("a2", "L", created(2, {{"assignee_id", "u1"}}));
             task("a3", "L", {{"assignee_id", "u1"}, {"due_date", "2025-03-20"}});
             task("a4", "L", {{"assignee_id", "u1"}, {"due_date", "2025-03-15"}});
             task("a5", "L", {{"assignee_id", "u2"}});
         },
         SmartViewRef{SmartView::assigned}, {}, {"a4", "a3", "a2", "a1"}},
        {"all: top-level only, dated first, timed first, newest first",
         [&] {
             list("L");
             task("t1", "L", {{"due_date", "2025-03-12"}, {"due_time", "10:00"}});
             task("t2", "L", {{"due_date", "2025-03-12"}});
             task("t3", "L", created(1));
             // Completed, yet placed by its creation time among the undated tasks, ahead of the
             // older open `t3`. Completion does not move a task in this view.
             task("t4", "L", created(2, done));
             // With the earliest due date it would lead the view if subtasks were let in.
             task("t5", "L", {{"due_date", "2025-03-01"}, {"parent_id", "t3"}});
             task("t6", "L", archived);
         },
         SmartViewRef{SmartView::all}, {}, {"t1", "t2", "t4", "t3"}},
        {"search: open before completed, then as all",
         [&] {
             list("L");
             // The earliest due date belongs to the completed task, which still comes last:
             // openness is compared before the date. Under the order of "all" alone the result
             // would start with `s1`.
             task("s1", "L",
                  QJsonObject{{"title", "leche"}, {"due_date", "2025-03-01"}, {"completed_at", "2025-03-02T00:00:00.000Z"}});
             task("s2", "L", {{"title", "leche"}});
             task("s3", "L", {{"title", "leche"}, {"due_date", "2025-03-20"}});
         },
         SearchViewRef{"ignored"}, "leche", {"s3", "s2", "s1"}},
        {"deleted saved filter: every task that is not archived, ordered as all",
         [&] {
             list("L");
             task("f1", "L", created(1));
             // A subtask is shown here, unlike in "all", and its date puts it before its undated
             // parent. The filter id "gone" has no row, so the view falls back to a filter without
             // conditions.
             task("f2", "L", {{"parent_id", "f1"}, {"due_date", "2025-03-01"}});
             task("f3", "L", archived);
         },
         FilterViewRef{"gone"}, {}, {"f2", "f1"}},
        {"garden, history and habits show no tasks", [&] { list("L"); task("g", "L"); }, GardenViewRef{}, {}, {}},
        {"history", [&] { list("L"); task("g", "L", done); }, HistoryViewRef{}, {}, {}},
        {"habits", [&] { list("L"); task("g", "L"); }, HabitsViewRef{}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases reuse ids such as `L`, so the store must be emptied before each seed; otherwise
        // rows of an earlier case would collide with or appear in the next.
        store->wipe();
        c.seed();
        EXPECT_EQ(view(c.view, c.search), c.expected);
    }
}

TEST_F(QueryTest, ArchivedTasksOnlyShowWhereTheHistoryAndTheEditorsNeedThem) {
    list("L");
    put("filters", {{"id", "f"}, {"name", "Casa"}, {"definition", R"({"labels":["casa"]})"}});
    // These values give the task a reason to appear in views that pick by flag, date, assignee,
    // label or title. When it is absent, `archived_at` is what keeps it out.
    const QJsonObject archived{{"archived_at", "2025-03-01T00:00:00.000Z"},
                               {"title", "leche"},
                               {"is_important", 1},
                               {"due_date", "2025-03-10"},
                               {"assignee_id", "u1"},
                               {"labels", R"(["casa"])"}};
    task("arch", "L", archived);
    QJsonObject archivedDone = archived;
    archivedDone.insert("completed_at", "2025-03-02T00:00:00.000Z");
    task("archdone", "L", archivedDone);
    // An open task with no flag, date or assignee. It adds to the "all" count below and to no
    // other smart view's.
    task("live", "L");
    task("archsub", "L", {{"parent_id", "live"}, {"archived_at", "2025-03-01T00:00:00.000Z"}});
    put("my_day", {{"task_id", "arch"}, {"day", kToday}, {"position", ""}});

    // Ids "f" and "" cover a saved filter with a stored row and one without, since both kinds must
    // leave archived tasks out.
    for (const ViewRef& ref : {ViewRef(ListViewRef{"L"}), ViewRef(SmartViewRef{SmartView::myDay}),
                               ViewRef(SmartViewRef{SmartView::important}), ViewRef(SmartViewRef{SmartView::planned}),
                               ViewRef(SmartViewRef{SmartView::assigned}), ViewRef(SmartViewRef{SmartView::all}),
                               ViewRef(FilterViewRef{"f"}), ViewRef(FilterViewRef{""}), ViewRef(SearchViewRef{})}) {
        SCOPED_TRACE(viewKey(ref).toStdString());
        const QStringList shown = view(ref, "leche");
        EXPECT_FALSE(shown.contains("arch") || shown.contains("archdone") || shown.contains("archsub"));
    }
    EXPECT_EQ(store->filterCount("f", user, kToday), 0);

    // Sidebar counts differ from the views here: an archived task that is still open is counted.
    // `arch` gives 1 to My Day, important, planned and assigned; "all" reaches 2 with `live`.
    // `archdone` is completed, and `archsub` is a subtask with none of the flags, so neither adds
    // anything.
    const auto counts = store->smartCounts(user, kToday);
    for (SmartView v : kSmartViews)
        EXPECT_EQ(counts.value(v), v == SmartView::all ? 2 : 1) << smartViewName(v).toStdString();

    EXPECT_EQ(ids(store->completedTasks(std::nullopt, kToday)), QStringList{"archdone"});
    // The editor's subtask list shows archived subtasks, whereas the views above hide them.
    EXPECT_EQ(ids(store->subtasks("live", kToday)), QStringList{"archsub"});
    EXPECT_TRUE(store->task("arch", kToday).has_value());
    // Both reads below return archived and completed tasks but leave out `archsub`, because they
    // read top-level tasks.
    EXPECT_THAT(ids(store->listTasksIncludingArchived("L", kToday)), UnorderedElementsAre("arch", "archdone", "live"));
    EXPECT_THAT(ids(store->plainTasks()), UnorderedElementsAre("arch", "archdone", "live"));
}

TEST_F(QueryTest, TaskRowsCarryTheirJoinedValues) {
    // The inbox and the plain list share a stored name on purpose. The inbox's tasks must report
    // "Bandeja" and the other list's tasks the stored "Semillas", so the replacement hangs on
    // `is_inbox` and not on the name.
    list("inbox", {{"name", "Semillas"}, {"is_inbox", 1}, {"emoji", "📥"}});
    list("area", {{"kind", "group"}});
    list("plain", {{"name", "Semillas"}, {"group_id", "area"}});
    task("p", "inbox", {{"title", "Padre"}, {"due_date", "2025-03-12"}});
    // `p` gets three subtasks: one done, one archived, one open. The archived one is part of
    // `subtaskCount`, which gives 3 in total and 1 done.
    task("s1", "inbox", {{"parent_id", "p"}, {"completed_at", "2025-03-01T00:00:00.000Z"}});
    task("s2", "inbox", {{"parent_id", "p"}, {"archived_at", "2025-03-01T00:00:00.000Z"}});
    task("s3", "inbox", {{"parent_id", "p"}, {"due_date", "2025-03-11"}});
    task("done", "plain", {{"completed_at", "2025-03-01T00:00:00.000Z"}, {"due_date", "2025-03-01"}});
    put("comments", {{"id", "c3"}, {"task_id", "done"}, {"list_id", "plain"}, {"user_id", "u1"}, {"body", "x"},
                     {"created_at", "2025-03-01T00:00:00.000Z"}});
    put("my_day", {{"task_id", "s3"}, {"day", kToday}, {"position", ""}});
    task("q", "plain");
    // No list row has this id. The task row exists, but reads that join the list can't return it.
    task("orphan", "missing");
    for (const char* c : {"c1", "c2"})
        put("comments", {{"id", c}, {"task_id", "p"}, {"list_id", "inbox"}, {"user_id", "u1"}, {"body", "x"},
                         {"created_at", "2025-03-01T00:00:00.000Z"}});
    put("attachments", {{"id", "at"}, {"task_id", "p"}, {"list_id", "inbox"}, {"user_id", "u1"}, {"name", "f"},
                        {"size", 3}, {"mime", "text/plain"}, {"created_at", "2025-03-01T00:00:00.000Z"}});
    put("reminders", {{"id", "r"}, {"task_id", "p"}, {"remind_at", "2025-03-11T08:00:00.000Z"}});
    put("my_day", {{"task_id", "p"}, {"day", kYesterday}, {"position", ""}});
    // An area's own task, with a done subtask kept in another list, a comment and today's My Day;
    // a reminder on a task of the area's child list.
    task("a", "area");
    // The subtask sits in the inbox while its parent sits in the area. A count that looked for
    // subtasks among the tasks of the parent's list would miss it, so they have to be found by
    // parent id.
    task("as", "inbox", {{"parent_id", "a"}, {"completed_at", "2025-03-01T00:00:00.000Z"}});
    put("comments", {{"id", "c4"}, {"task_id", "a"}, {"list_id", "area"}, {"user_id", "u1"}, {"body", "x"},
                     {"created_at", "2025-03-01T00:00:00.000Z"}});
    put("my_day", {{"task_id", "a"}, {"day", kToday}, {"position", ""}});
    // `q` belongs to `plain`, a child list of the area, so the area's view must pick up a reminder
    // from a list below it.
    put("reminders", {{"id", "rq"}, {"task_id", "q"}, {"remind_at", "2025-03-11T08:00:00.000Z"}});

    // The single-task reader is checked by hand first, because the loop further down uses it as
    // the reference for the views.
    const Task p = *store->task("p", kToday);
    EXPECT_EQ(p.listName, "Bandeja");
    EXPECT_EQ(p.listEmoji, "📥");
    EXPECT_EQ(p.subtaskCount, 3);
    EXPECT_EQ(p.subtaskDone, 1);
    EXPECT_EQ(p.commentCount, 2);
    EXPECT_EQ(p.attachmentCount, 1);
    EXPECT_TRUE(p.hasReminder);
    EXPECT_FALSE(p.inMyDay);  // its My Day row is yesterday's
    EXPECT_FALSE(p.parentTitle.has_value());
    // The same row gives the opposite flag when asked about the previous day: `inMyDay` depends on
    // the day argument, not on the mere presence of a My Day row.
    EXPECT_TRUE(store->task("p", kYesterday)->inMyDay);

    const Task s3 = *store->task("s3", kToday);
    EXPECT_EQ(s3.parentTitle, "Padre");
    EXPECT_FALSE(s3.hasReminder);
    EXPECT_EQ(s3.commentCount, 0);
    EXPECT_EQ(store->task("q", kToday)->listName, "Semillas");  // only an inbox reads "Bandeja"

    // Views gather these values apart from their rows (for the whole store, or for the tasks of
    // a list or an area): they must agree with the single-task reader, row for row.
    const Task a = *store->task("a", kToday);
    EXPECT_EQ(a.subtaskCount, 1);
    EXPECT_EQ(a.subtaskDone, 1);
    EXPECT_EQ(a.commentCount, 1);
    EXPECT_TRUE(a.inMyDay);
    // Counts the rows compared, so that a view which wrongly comes back empty can't pass by
    // comparing nothing. The expected sum is 4 + 3 + 7 + 1 + 1 + 3 + 2 = 21. The unconditional
    // filter adds the subtasks `s1`, `s3` and `as` to the four tasks of "all"; `s2` is archived
    // and stays out.
    int compared = 0;
    for (const QList<Task>& tasks : {store->tasksFor(SmartViewRef{SmartView::all}, user, kToday),
                                     store->tasksFor(SmartViewRef{SmartView::planned}, user, kToday),
                                     store->tasksFor(FilterViewRef{}, user, kToday),
                                     store->completedTasks(std::nullopt, kToday),
                                     store->tasksFor(ListViewRef{"inbox"}, user, kToday),
                                     store->tasksFor(ListViewRef{"area"}, user, kToday),
                                     store->tasksFor(ListViewRef{"plain"}, user, kToday)}) {
        for (const Task& t : tasks) {
            SCOPED_TRACE(t.id.toStdString());
            // Reads the same task alone on the same day. The day must match the one given to the
            // views, or `inMyDay` would differ for good reason.
            const Task one = *store->task(t.id, kToday);
            EXPECT_EQ(t.listName, one.listName);
            EXPECT_EQ(t.listEmoji, one.listEmoji);
            EXPECT_EQ(t.subtaskCount, one.subtaskCount);
            EXPECT_EQ(t.subtaskDone, one.subtaskDone);
            EXPECT_EQ(t.parentTitle, one.parentTitle);
            EXPECT_EQ(t.commentCount, one.commentCount);
            EXPECT_EQ(t.attachmentCount, one.attachmentCount);
            EXPECT_EQ(t.inMyDay, one.inMyDay);
            EXPECT_EQ(t.hasReminder, one.hasReminder);
            ++compared;
        }
    }
    // all: p a done q; planned: p s3 done; filter: those of all and s1 s3 as; history: done;
    // lists: p, then a done q, then done q.
    EXPECT_EQ(compared, 4 + 3 + 7 + 1 + 1 + 3 + 2);
    // Being a subtask does not stop a task from carrying the My Day flag.
    EXPECT_TRUE(store->task("s3", kToday)->inMyDay);

    EXPECT_FALSE(store->task("orphan", kToday).has_value());  // its list row is missing
    EXPECT_FALSE(store->task("nope", kToday).has_value());
    const QList<Task> plain = store->plainTasks();  // no join: defaults
    // `p` really has three subtasks and a list name, so the zero and the empty name below come
    // from `plainTasks` leaving joined values at their defaults. The ASSERT stops the test before
    // the iterator is used if the task is not found.
    const auto it = std::find_if(plain.begin(), plain.end(), [](const Task& t) { return t.id == "p"; });
    ASSERT_NE(it, plain.end());
    EXPECT_EQ(it->subtaskCount, 0);
    EXPECT_FALSE(it->listName.has_value());
}

TEST_F(QueryTest, SearchNeedsEveryWordAndTakesWildcardsLiterally) {
    list("L");
    task("k1", "L", {{"title", "Comprar leche"}, {"labels", R"(["casa"])"}});
    // Matches "#Casa leche" in two loose ways: "casablanca" begins with "casa", and "LECHE" is
    // found in the notes in another letter case.
    task("k2", "L", {{"title", "Avena"}, {"notes", "LECHE de avena"}, {"labels", R"(["casablanca"])"}});
    task("k3", "L", {{"title", "Pan"}, {"notes", "sin leche"}, {"labels", R"(["trabajo"])"}});
    task("k4", "L", {{"title", "Subir al 50% la meta"}});
    // Would also match "50%" if the percent sign acted as LIKE's wildcard, since "Informe 500"
    // contains "50".
    task("k5", "L", {{"title", "Informe 500"}});
    task("k6", "L", {{"title", "Camión de mudanza"}, {"labels", R"(["camión"])"}});
    task("k7", "L", {{"title", "mi_tarea"}});
    // The underscore of LIKE stands for one arbitrary character, so an unescaped "mi_tarea" would
    // find this title with a space too.
    task("k8", "L", {{"title", "mi tarea"}});
    // The closing bracket is missing, so the text is not a JSON array even though it contains
    // "casa". A "#casa" search has to pass over the row without failing.
    task("k9", "L", {{"title", "Roto"}, {"labels", "[\"casa\""}});  // malformed JSON
    task("k10", "L", {{"title", "Idea #1"}});
    // Has the word in its title and no label, which separates a label word ("#casa") from a plain
    // word.
    task("k11", "L", {{"title", "casa vieja"}});

    struct Case {
        const char* search;
        QStringList expected;
    };
    // Words are separated by runs of blanks and a task must match each of them, though in
    // different fields if need be: "leche   pan" finds `k3` through "Pan" in the title and "sin
    // leche" in the notes. A search of blanks alone finds nothing rather than the whole store.
    const Case cases[] = {
        {"#Casa leche", {"k1", "k2"}},  // label prefix in any letter case, and the word anywhere
        {"leche   pan", {"k3"}},
        {"  \t ", {}},
        {"50%", {"k4"}},  // '%' is a character, not a wildcard
        {"mi_tarea", {"k7"}},
        {"camión", {"k6"}},
        {"#CAMIÓN", {"k6"}},  // the label word is lower-cased in full
        {"#", {"k10"}},        // a lone '#' is an ordinary word
        {"trabajo", {"k3"}},   // the labels text is searched too
        {"#casa", {"k1", "k2"}},  // labels only: not the title, not malformed labels
        {"#zz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        // Order is left aside because the rows differ in nothing the test wants to rank; the view
        // table above covers the order of a search.
        EXPECT_THAT(view(SearchViewRef{}, c.search), UnorderedElementsAreArray(c.expected))
            << view(SearchViewRef{}, c.search).join(',').toStdString();
    }
}

TEST_F(QueryTest, SmartCountsCountOpenTasks) {
    list("L");
    task("a", "L", {{"is_important", 1}, {"due_date", "2025-03-12"}, {"assignee_id", "u1"}});
    // As a subtask it counts for My Day, important and assigned, but not for "all", which counts
    // top-level tasks.
    task("b", "L", {{"parent_id", "a"}, {"is_important", 1}, {"assignee_id", "u1"}});
    task("c", "L", {{"completed_at", "2025-03-01T00:00:00.000Z"}, {"is_important", 1}, {"due_date", "2025-03-12"}});
    task("d", "L", {{"assignee_id", "u2"}, {"due_date", "2025-03-12"}});
    task("e", "missing-list");  // no list join here
    put("my_day", {{"task_id", "a"}, {"day", kToday}, {"position", ""}});
    put("my_day", {{"task_id", "b"}, {"day", kToday}, {"position", ""}});
    put("my_day", {{"task_id", "c"}, {"day", kToday}, {"position", ""}});
    put("my_day", {{"task_id", "d"}, {"day", kYesterday}, {"position", ""}});

    // My Day counts `a` and `b`, because `c` is completed and `d` was yesterday's. Important is
    // `a` and `b`, planned `a` and `d`, assigned `a` and `b`. "All" is `a`, `d` and `e`; `e`
    // counts although its list doesn't exist.
    const auto counts = store->smartCounts(user, kToday);
    // Comparing the whole key list shows that each smart view has its entry and that the order is
    // that of `kSmartViews`.
    EXPECT_EQ(counts.keys(), QList<SmartView>(kSmartViews.begin(), kSmartViews.end()));
    EXPECT_EQ(counts.value(SmartView::myDay), 2);
    EXPECT_EQ(counts.value(SmartView::important), 2);
    EXPECT_EQ(counts.value(SmartView::planned), 2);
    EXPECT_EQ(counts.value(SmartView::assigned), 2);
    EXPECT_EQ(counts.value(SmartView::all), 3);

    store->wipe();
    for (SmartView v : kSmartViews) EXPECT_EQ(store->smartCounts(user, kToday).value(v), 0);
}

TEST_F(QueryTest, SavedFiltersSelectAndCountThroughTheUsersLists) {
    list("P", {{"kind", "project"}});
    list("L");
    // u1 has no membership row here, so the list is unknown when a filter asks about its kind or
    // progress. Its task `h` still matches filters that look at the task alone.
    list("hidden", {}, /*member=*/false);
    // 5 of the project's 8 top-level tasks are done: progress 0.625 reads as 63 percent.
    for (int i = 0; i < 8; ++i) {
        QJsonObject extra{{"labels", R"(["casa"])"}};
        // Tasks p0 to p4 are completed and p5 to p7 stay open: 5 / 8 = 0.625, which rounds to 63.
        if (i < 5) extra.insert("completed_at", "2025-03-05T00:00:00.000Z");
        task(QStringLiteral("p%1").arg(i), "P", extra);
    }
    task("l1", "L", {{"labels", R"(["casa"])"}});
    task("l2", "L", {{"labels", R"(["casa"])"}, {"completed_at", "2025-03-05T00:00:00.000Z"}});
    task("h", "hidden", {{"labels", R"(["casa"])"}});
    struct Case {
        const char* definition;
        int shown;  // tasksFor
        int badge;  // filterCount
    };
    // By label, 8 tasks of `P`, 2 of `L` and `h` make 11, of which p5 to p7, `l1` and `h` are
    // open: 5. Asking for "done" gives p0 to p4 and `l2`, and then the badge counts those 6
    // instead of open ones. The range ending at 63 includes the project and the one ending at 62
    // excludes it, so the bound is inclusive and is compared with the rounded figure. Unreadable
    // text acts as a filter without conditions.
    const Case cases[] = {
        {R"({"labels":["casa"]})", 11, 5},      // the badge counts open ones only
        {R"({"labels":["casa"],"state":"done"})", 6, 6},
        {R"({"progress":[0,63]})", 8, 3},
        {R"({"progress":[0,62]})", 0, 0},
        {R"({"kind":"list"})", 2, 1},           // the hidden list is not the user's: unknown
        {"not json", 11, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        // The same id is rewritten on each pass, so a view or badge that held on to the previous
        // definition would return the previous case's numbers.
        store->database().exec(
            QStringLiteral("INSERT OR REPLACE INTO filters (id, name, definition) VALUES ('f', 'F', ?)"),
            QString::fromUtf8(c.definition));
        EXPECT_EQ(view(FilterViewRef{"f"}).size(), c.shown);
        EXPECT_EQ(store->filterCount("f", user, kToday), c.badge);
    }
    // A missing filter is counted like an empty one: the same 5 open tasks as in the first case.
    EXPECT_EQ(store->filterCount("gone", user, kToday), 5);  // the empty definition: open tasks

    const FilterContext ctx = store->filterContext(user, kToday);
    EXPECT_EQ(ctx.userId, user);
    EXPECT_EQ(ctx.todayIso, kToday);
    // `listById` returns null for a list the user is not a member of, so the result has to be
    // checked before use.
    ASSERT_NE(ctx.listById("P"), nullptr);
    EXPECT_EQ(ctx.listById("P")->doneCount, 5);
    EXPECT_EQ(ctx.listById("hidden"), nullptr);
    EXPECT_EQ(store->filter("f")->name, "F");
    EXPECT_FALSE(store->filter("gone").has_value());
}

// An empty key means "not placed yet". If it took part in a minimum, it would win over real keys,
// and a new position could not be computed from it. The reads therefore return the first or last
// real key, or nothing at all.
TEST_F(QueryTest, PositionQueriesSkipEmptyKeys) {
    list("L");
    list("M", {}, true, "k");
    list("N", {}, true, "");
    task("a", "L", {{"position", ""}});
    task("b", "L", {{"position", "n"}});
    task("c", "L", {{"position", "c"}, {"completed_at", "2025-03-01T00:00:00.000Z"}});
    // Of the keys in `L`, "" is skipped and "c" belongs to a completed task, which leaves "h" here
    // and "n" on `b`. The smallest is the subtask's.
    task("d", "L", {{"position", "h"}, {"parent_id", "b"}});
    task("e", "L", {{"position", "z"}, {"parent_id", "b"}, {"completed_at", "2025-03-01T00:00:00.000Z"}});
    task("only", "M", {{"position", ""}});
    put("my_day", {{"task_id", "a"}, {"day", kToday}, {"position", ""}});
    put("my_day", {{"task_id", "b"}, {"day", kToday}, {"position", "q"}});
    put("my_day", {{"task_id", "c"}, {"day", kYesterday}, {"position", "a"}});

    EXPECT_EQ(store->firstPosition("L"), "h");  // subtasks count, completed ones do not
    EXPECT_EQ(store->firstPosition("M"), std::nullopt);
    // Completed subtasks do count at this end: "z" belongs to `e`, which is done, and it beats
    // "h".
    EXPECT_EQ(store->lastSubtaskPosition("b"), "z");
    EXPECT_EQ(store->lastSubtaskPosition("a"), std::nullopt);
    // `a` has an empty key today and the "a" of `c` is yesterday's, so "q" is the first key of the
    // day.
    EXPECT_EQ(store->firstMyDayPosition(kToday), "q");
    EXPECT_EQ(store->firstMyDayPosition("2025-03-11"), std::nullopt);
    // The key comes from the user's own membership rows: `L` and `N` have none, `M` has "k". A
    // user without memberships gets no key.
    EXPECT_EQ(store->lastListPosition(user), "k");
    EXPECT_EQ(store->lastListPosition("u2"), std::nullopt);
}

TEST_F(QueryTest, HistoryAndSeries) {
    list("L");
    task("old", "L", {{"completed_at", "2025-03-01T10:00:00.000Z"}, {"series_id", "s"}});
    task("new", "L", {{"completed_at", "2025-03-09T23:30:00.000Z"}, {"series_id", "s"}});
    task("mid", "L", {{"completed_at", "2025-03-05T10:00:00.000Z"}});
    task("open", "L", {{"series_id", "s"}});
    task("sub", "L", {{"completed_at", "2025-03-09T10:00:00.000Z"}, {"parent_id", "mid"}});

    // Completed top-level tasks, latest completion first. `sub` is completed but has a parent, and
    // `open` has no completion time.
    EXPECT_EQ(ids(store->completedTasks(std::nullopt, kToday)), (QStringList{"new", "mid", "old"}));
    // `since` as written from a UTC time compares as text with the stored stamps.
    const QString since = isoUtc(QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC));
    // `since` is inclusive: `mid` was completed at exactly 10:00 on 5 March and stays. The
    // comparison is made on text, so the bound must have the same shape as the stored stamps,
    // milliseconds and final Z included.
    EXPECT_EQ(ids(store->completedTasks(since, kToday)), (QStringList{"new", "mid"}));

    // Of the three tasks in series "s", two are completed; the open one doesn't count. `last` is
    // the completion time of `new`, and it is empty for a series without completions.
    const SeriesStats stats = store->seriesStats("s");
    EXPECT_EQ(stats.done, 2);
    EXPECT_EQ(stats.last, QDateTime(QDate(2025, 3, 9), QTime(23, 30), Qt::UTC));
    EXPECT_EQ(store->seriesStats("none").done, 0);
    EXPECT_FALSE(store->seriesStats("none").last.has_value());
}

// ---- lists and people ----

TEST_F(QueryTest, ListsCarryMembershipAndCountsInSidebarOrder) {
    // Sidebar order puts the inbox first in spite of its key "z", then the keys in order, then
    // lists without a key. That last step is the reverse of tasks in a list, where those without a
    // key lead.
    list("keyless", created(1), true, "");
    list("late", created(2), true, "m");
    list("early", created(3), true, "c");
    // Shares the key "c" with `early` but is a day older, so it comes first: ties between lists go
    // oldest first.
    list("tie", created(2), true, "c");
    list("inbox", {{"is_inbox", 1}}, true, "z");
    list("foreign", {});
    // The helper has just made u1 a member, so that row is removed and u2 takes its place. The
    // list then exists but is not u1's.
    store->database().exec(QStringLiteral("DELETE FROM members WHERE list_id = 'foreign'"));
    put("members", {{"list_id", "foreign"}, {"user_id", "u2"}, {"role", "owner"}});
    // A second member brings `memberCount` to 2. With u1 as editor and u2 as viewer, the role
    // checked below can only be the asking user's own, not the other member's.
    put("members", {{"list_id", "late"}, {"user_id", "u2"}, {"role", "viewer"}});
    store->database().exec(
        QStringLiteral("UPDATE members SET role = 'editor' WHERE list_id = 'late' AND user_id = 'u1'"));

    const QList<TaskList> lists = store->lists(user);
    EXPECT_EQ(idsOf(lists), (QStringList{"inbox", "tie", "early", "late", "keyless"}));
    const TaskList late = lists[3];
    EXPECT_EQ(late.role, "editor");
    EXPECT_EQ(late.position, "m");
    EXPECT_EQ(late.memberCount, 2);
    EXPECT_THAT(store->lists("nobody"), IsEmpty());
    EXPECT_FALSE(store->inbox("nobody").has_value());
    EXPECT_FALSE(store->list("foreign", user).has_value());
    EXPECT_EQ(store->list("late", user)->role, "editor");
    EXPECT_EQ(store->inbox(user)->id, "inbox");
}

// Every screen reads the lists with their counts after a change: the answer is kept until
// something is written, whichever way (a mutation, a raw statement, a trigger, a transaction
// rolled back), and a read inside a transaction is never kept.
TEST_F(QueryTest, KeptListsFollowEveryWriteAndRollback) {
    // The sole list in the store, so `openOf` can read the count from the first element; -1 would
    // mean that no list came back.
    list("L");
    task("a", "L");
    const auto openOf = [&] {
        const QList<TaskList> lists = store->lists(user);
        return lists.isEmpty() ? -1 : lists.first().openCount;
    };
    EXPECT_EQ(openOf(), 1);
    // Repeated without a write in between, so an answer kept from the first read must equal one
    // freshly computed.
    EXPECT_EQ(openOf(), 1);
    task("b", "L");
    EXPECT_EQ(openOf(), 2);
    // A raw statement bypasses the store's own methods, yet the next read must notice it.
    store->database().exec(QStringLiteral("UPDATE tasks SET completed_at = '2025-03-01T10:00:00.000Z' WHERE id = 'a'"));
    EXPECT_EQ(openOf(), 1);
    // Goes through the fixture's `upsert`, the third way of writing after the direct insert and
    // the raw update. `b` and `c` are now open and `a` is completed, hence 2.
    upsert("task", "c", {{"list_id", "L"}, {"title", "Comprar pan #casa"}});
    EXPECT_EQ(openOf(), 2);

    exec("BEGIN");
    task("d", "L");
    // Inside the transaction the uncommitted row is visible, so the count is 3. If this answer
    // were kept, the read after the rollback would still say 3 instead of 2.
    EXPECT_EQ(openOf(), 3);
    exec("ROLLBACK");
    EXPECT_EQ(openOf(), 2);
    exec("BEGIN");
    // This time the read comes before the write and none follows it inside the transaction. The
    // rollback must leave the count at 2 whichever answer is at hand.
    EXPECT_EQ(openOf(), 2);
    task("e", "L");
    exec("ROLLBACK");
    EXPECT_EQ(openOf(), 2);
    // A different user in between: the lists kept for u1 must not be handed to someone else, and
    // u1's count must still be right afterwards.
    EXPECT_THAT(store->lists("nobody"), IsEmpty());
    EXPECT_EQ(openOf(), 2);
}

TEST_F(QueryTest, AnAreasCountsTakeInItsChildListsTopLevelTasks) {
    list("A", {{"kind", "group"}});
    list("C", {{"group_id", "A"}}, /*member=*/false);  // counted for the area all the same
    list("G", {{"group_id", "C"}});
    const QJsonObject done{{"completed_at", "2025-03-02T00:00:00.000Z"}};
    // Gives the area an activity time of its own, 1 February, older than that of its child list,
    // so the area has to take the later of the two.
    task("a1", "A", {{"updated_at", "2025-02-01T00:00:00.000Z"}});
    task("c1", "C", {{"archived_at", "2025-03-01T00:00:00.000Z"}});
    task("c2", "C", done);
    task("c3", "C", {{"parent_id", "c1"}, {"updated_at", "2025-03-08T00:00:00.000Z"}});  // activity only
    // `G` lies two levels below the area. Its later stamp, 9 March, would show up in the area's
    // `lastActivity` if grandchildren were included; the expected value is the 8 March of `c3`.
    task("g1", "G", {{"updated_at", "2025-03-09T00:00:00.000Z"}});

    // Looks lists up by id because their sidebar order is not the point here.
    QHash<QString, TaskList> byId;
    for (const TaskList& l : store->lists(user)) byId.insert(l.id, l);
    EXPECT_EQ(byId["A"].openCount, 2);  // a1 and the archived c1
    EXPECT_EQ(byId["A"].doneCount, 1);
    EXPECT_EQ(byId["A"].lastActivity, QDateTime(QDate(2025, 3, 8), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(byId["G"].openCount, 1);
    EXPECT_EQ(byId["G"].doneCount, 0);
    EXPECT_EQ(store->list("A", user)->openCount, 2);
}

TEST_F(QueryTest, TheInboxIsTheUsersOwn) {
    // The helper also makes u1 a member of this list, so membership and the inbox flag are both
    // there. It is still not u1's inbox, because `owner_id` names u2.
    list("shared", {{"is_inbox", 1}, {"owner_id", "u2"}});
    EXPECT_FALSE(store->inbox(user).has_value());
    list("mine", {{"is_inbox", 1}});
    EXPECT_EQ(store->inbox(user)->id, "mine");
}

TEST_F(QueryTest, MembersArePeopleWithAUserRowOwnersFirst) {
    list("L");
    put("members", {{"list_id", "L"}, {"user_id", "u2"}, {"role", "editor"}, {"via_group", "A"}});
    put("members", {{"list_id", "L"}, {"user_id", "u3"}, {"role", "viewer"}});
    // No row in `users` has this id, so the member is left out of the list rather than shown with
    // an empty name.
    put("members", {{"list_id", "L"}, {"user_id", "ghost"}, {"role", "viewer"}});
    put("users", {{"id", "u1"}, {"display_name", "Zoe"}});
    put("users", {{"id", "u2"}, {"display_name", "bea"}, {"kind", "agent"}, {"avatar_url", "http://a/b.png"}});
    put("users", {{"id", "u3"}, {"display_name", "Ana"}});

    const QList<Member> members = store->members("L");
    QStringList names;
    for (const Member& m : members) names << m.profile.displayName;
    // "Zoe" comes first as the owner although the name sorts last; the others follow by name.
    EXPECT_EQ(names, (QStringList{"Zoe", "Ana", "bea"}));
    EXPECT_EQ(members[2].role, "editor");
    EXPECT_EQ(members[2].viaGroup, "A");
    EXPECT_TRUE(members[2].profile.isAgent());
    EXPECT_EQ(store->profile("u2")->avatarUrl, "http://a/b.png");
    EXPECT_FALSE(store->profile("ghost").has_value());
}

// ---- activity, reminders and the rest ----

TEST_F(QueryTest, ActivityFeedsAndRevisions) {
    // `rev` also becomes the day of the stamp, so entries get later as their revision grows. The
    // pattern puts a fixed 0 before it, which limits revisions to 1 to 9.
    auto entry = [&](const QString& id, const QString& list, const QJsonValue& task, const QString& actor, int rev) {
        put("activity", {{"id", id}, {"list_id", list}, {"task_id", task}, {"actor_id", actor},
                         {"kind", "task_created"}, {"at", QStringLiteral("2025-03-0%1T00:00:00.000Z").arg(rev)},
                         {"rev", rev}});
    };
    entry("e1", "L", "t", "u1", 1);
    // An entry about the list itself: its task is null, so the filter by task must not return it.
    entry("e2", "L", QJsonValue::Null, "u2", 2);
    entry("e3", "M", "t2", "u2", 3);
    entry("e4", "L", "t", "u2", 4);

    // Feeds run from the newest revision down. The first argument is the limit, the second
    // restricts to a list, the third to a task; either filter may be used without the other.
    EXPECT_EQ(idsOf(store->activity()), (QStringList{"e4", "e3", "e2", "e1"}));
    EXPECT_EQ(idsOf(store->activity(2)), (QStringList{"e4", "e3"}));
    EXPECT_EQ(idsOf(store->activity(50, QString("L"))), (QStringList{"e4", "e2", "e1"}));
    EXPECT_EQ(idsOf(store->activity(50, QString("L"), QString("t"))), (QStringList{"e4", "e1"}));
    EXPECT_EQ(idsOf(store->activity(50, std::nullopt, QString("t2"))), QStringList{"e3"});
    // For catching up, the order turns around: ascending revisions, strictly greater than the one
    // given. Entries by the named user are left out, so asking as u2 after revision 3 gives
    // nothing, because `e4` is u2's own.
    EXPECT_EQ(idsOf(store->activitySince(1, user)), (QStringList{"e2", "e3", "e4"}));
    EXPECT_EQ(idsOf(store->activitySince(3, "u2")), QStringList{});
    EXPECT_EQ(store->maxActivityRev(), 4);

    // The revision is stored as text in the meta table. An absent value and one that is not a
    // number both read as 0.
    EXPECT_EQ(store->rev(), 0);
    store->setMeta("rev", QString("abc"));
    EXPECT_EQ(store->rev(), 0);
    store->setMeta("rev", QString("1234"));
    EXPECT_EQ(store->rev(), 1234);
    store->wipe();
    EXPECT_EQ(store->maxActivityRev(), 0);
}

TEST_F(QueryTest, UpcomingRemindersAreTheNextSixtyAfterNow) {
    list("L", {{"name", "Semillas"}, {"is_inbox", 1}});
    task("open", "L", {{"title", "Llamar"}, {"due_date", "2025-03-12"}});
    task("arch", "L", {{"archived_at", "2025-03-01T00:00:00.000Z"}});
    task("done", "L", {{"completed_at", "2025-03-01T00:00:00.000Z"}});
    // the fake clock stands at 2025-03-10T09:00:00.000Z
    put("reminders", {{"id", "now"}, {"task_id", "open"}, {"remind_at", "2025-03-10T09:00:00.000Z"}});
    put("reminders", {{"id", "past"}, {"task_id", "open"}, {"remind_at", "2025-03-10T08:00:00.000Z"}});
    // One millisecond after the clock's time, which makes it the earliest reminder that counts as
    // upcoming. The one at exactly 09:00:00.000 is already due and left out.
    put("reminders", {{"id", "rel"}, {"task_id", "open"}, {"remind_at", "2025-03-10T09:00:00.001Z"},
                      {"offset_minutes", 30}});
    // A reminder on an archived task still goes off, while one on a completed task (`d`) does not.
    put("reminders", {{"id", "a"}, {"task_id", "arch"}, {"remind_at", "2025-03-11T09:00:00.000Z"}});
    put("reminders", {{"id", "d"}, {"task_id", "done"}, {"remind_at", "2025-03-11T09:00:00.000Z"}});

    // The result pairs each reminder with its task, including joined values such as the inbox's
    // displayed name.
    QList<UpcomingReminder> up = store->upcomingReminders();
    ASSERT_EQ(up.size(), 2);
    EXPECT_EQ(up[0].reminder.id, "rel");
    EXPECT_EQ(up[0].reminder.offsetMinutes, 30);
    EXPECT_EQ(up[0].task.id, "open");
    EXPECT_EQ(up[0].task.title, "Llamar");
    EXPECT_EQ(up[0].task.listName, "Bandeja");
    EXPECT_TRUE(up[0].task.hasReminder);
    EXPECT_EQ(up[1].reminder.id, "a");
    EXPECT_FALSE(up[1].reminder.offsetMinutes.has_value());

    // Adds reminders at 10:00 to 10:59, making 62 upcoming ones with `rel` and `a`. The first 60
    // by time are `rel` and n00 to n58, so n59 and the next day's `a` fall past the limit.
    for (int i = 0; i < 60; ++i)
        put("reminders", {{"id", QStringLiteral("n%1").arg(i, 2, 10, QChar('0'))}, {"task_id", "open"},
                          {"remind_at", QStringLiteral("2025-03-10T10:%1:00.000Z").arg(i, 2, 10, QChar('0'))}});
    up = store->upcomingReminders();
    ASSERT_EQ(up.size(), 60);
    EXPECT_EQ(up.first().reminder.id, "rel");
    EXPECT_EQ(up.last().reminder.id, "n58");  // n59 and the later ones are left out

    // The reminders of one task have no time limit: those already past come along, in order of
    // time.
    EXPECT_EQ(idsOf(store->remindersFor("open")).mid(0, 4), (QStringList{"past", "now", "rel", "n00"}));
}

TEST_F(QueryTest, KeptHabitLogsFollowEveryWriteAndRollback) {
    auto& db = store->database();
    // The reference: groups the full log list by habit on each call. `habitLogsByHabit` must give
    // the same map however many writes happened since its last use.
    const auto fresh = [&] {
        QHash<QString, QList<HabitLog>> all;
        for (const HabitLog& l : store->habitLogs()) all[l.habitId].append(l);
        return all;
    };
    // Compares the maps key by key and the logs of a habit in order. A habit missing from `b`
    // reads as an empty list, so its size differs from that of a habit with logs. Ids and update
    // times are not compared.
    const auto same = [](const QHash<QString, QList<HabitLog>>& a, const QHash<QString, QList<HabitLog>>& b) {
        if (a.keys().size() != b.keys().size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const QList<HabitLog> other = b.value(it.key());
            if (other.size() != it->size()) return false;
            for (int i = 0; i < other.size(); ++i)
                if ((*it)[i].periodKey != other[i].periodKey || (*it)[i].status != other[i].status ||
                    (*it)[i].value != other[i].value || (*it)[i].note != other[i].note)
                    return false;
        }
        return true;
    };
    const auto log = [&](const QString& habit, const QString& key, const QString& status) {
        put("habit_logs", {{"id", habit + "-" + key}, {"habit_id", habit}, {"period_key", key}, {"status", status},
                           {"updated_at", "2025-03-02T00:00:00.000Z"}});
    };
    // Written with the later day first, so the 1 March expected at the head shows that logs are
    // sorted by period key and not by insertion.
    log("a", "2025-03-02", "done");
    log("a", "2025-03-01", "skipped");
    log("b", "2025-03-01", "done");
    EXPECT_TRUE(same(store->habitLogsByHabit(), fresh()));
    EXPECT_EQ(store->habitLogsByHabit().value("a").first().periodKey, "2025-03-01");

    // The statements build on one another and must keep their order: the second changes a log made
    // above, the third empties `b`, the seventh needs the rows of the sixth. That sixth one writes
    // 40 logs at once; i = 30 gives month 30 / 28 + 4 = 5 and day 30 % 28 + 1 = 3, so 2025-05-03.
    const QList<std::pair<const char*, QString>> writes{
        {"insert", "INSERT INTO habit_logs (id, habit_id, period_key, status, updated_at) VALUES"
                   " ('c-1', 'c', '2025-03-04', 'done', 'x')"},
        {"update", "UPDATE habit_logs SET value = 3, note = '#nota <b>' WHERE id = 'a-2025-03-02'"},
        {"move to another habit", "UPDATE habit_logs SET habit_id = 'c' WHERE id = 'b-2025-03-01'"},
        {"upsert", "INSERT INTO habit_logs (id, habit_id, period_key, status, updated_at) VALUES"
                   " ('a-2025-03-01', 'a', '2025-03-01', 'failed', 'y') ON CONFLICT (id) DO UPDATE SET"
                   " status = excluded.status"},
        {"replace", "INSERT OR REPLACE INTO habit_logs (id, habit_id, period_key, status, updated_at) VALUES"
                    " ('c-2', 'c', '2025-03-04', 'pending', 'z')"},
        {"many of one habit at once",
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39)"
         " INSERT INTO habit_logs (id, habit_id, period_key, status, updated_at)"
         " SELECT 'e-' || i, 'e', printf('2025-%02d-%02d', i / 28 + 4, i % 28 + 1), 'done', 'x' FROM n"},
        {"one among many", "UPDATE habit_logs SET status = 'failed' WHERE id = 'e-17'"},
        {"a key before the others", "INSERT INTO habit_logs (id, habit_id, period_key, status, updated_at) VALUES"
                                    " ('e-x', 'e', '2025-01-01', 'skipped', 'x')"},
        {"delete", "DELETE FROM habit_logs WHERE habit_id = 'a'"},
    };
    // The map is read after each write, so the next write always meets a map that was just in use.
    // Comparing once at the end would miss an error that a later write covers up.
    for (const auto& [what, sql] : writes) {
        SCOPED_TRACE(what);
        db.exec(sql);
        EXPECT_TRUE(same(store->habitLogsByHabit(), fresh()));
    }
    // A habit that has lost its last log disappears from the map instead of staying with an empty
    // list. `a` was deleted and the one log of `b` moved to `c`.
    EXPECT_FALSE(store->habitLogsByHabit().contains("a"));
    EXPECT_FALSE(store->habitLogsByHabit().contains("b"));

    // A write read inside its transaction and then rolled back leaves nothing behind.
    db.execScript(QStringLiteral("BEGIN"));
    // Adds a habit not seen before, and the next statement changes an existing one, so the
    // rollback must both remove a key and restore old values.
    log("d", "2025-03-05", "done");
    db.exec(QStringLiteral("UPDATE habit_logs SET status = 'skipped' WHERE habit_id = 'c'"));
    EXPECT_TRUE(same(store->habitLogsByHabit(), fresh()));
    db.execScript(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(same(store->habitLogsByHabit(), fresh()));
    EXPECT_FALSE(store->habitLogsByHabit().contains("d"));
    // A committed one is read after its transaction.
    db.execScript(QStringLiteral("BEGIN"));
    log("d", "2025-03-05", "done");
    // Reads the uncommitted log before the COMMIT; the comparison after it makes sure that ending
    // the transaction loses nothing.
    EXPECT_TRUE(store->habitLogsByHabit().contains("d"));
    db.execScript(QStringLiteral("COMMIT"));
    EXPECT_TRUE(same(store->habitLogsByHabit(), fresh()));
}

TEST_F(QueryTest, HabitsAndTheirLogs) {
    // The creation time also fills the two start times and the update time, so a habit needs just
    // its id, position, date and archive state.
    auto habit = [&](const QString& id, double position, const QString& created, const QJsonValue& archived) {
        put("habits", {{"id", id}, {"name", id}, {"position", position}, {"created_at", created},
                       {"started_at", created}, {"initial_started_at", created}, {"updated_at", created},
                       {"archived_at", archived}});
    };
    habit("h2", 2, "2025-01-02T00:00:00.000Z", QJsonValue::Null);
    habit("h1b", 1, "2025-01-05T00:00:00.000Z", QJsonValue::Null);
    habit("h1a", 1, "2025-01-01T00:00:00.000Z", QJsonValue::Null);
    habit("x", 0, "2025-01-01T00:00:00.000Z", "2025-02-01T00:00:00.000Z");
    // Position decides first, then creation time: `h1a` and `h1b` share position 1 and follow
    // their dates, 1 and 5 January.
    EXPECT_EQ(idsOf(store->habits()), (QStringList{"h1a", "h1b", "h2"}));
    // With archived habits included, `x` comes last although its position 0 is the lowest: live
    // habits go before archived ones.
    EXPECT_EQ(idsOf(store->habits(true)), (QStringList{"h1a", "h1b", "h2", "x"}));

    for (const char* key : {"2025-03-02", "2025-03-01"})
        put("habit_logs", {{"id", QString("h1a-") + key}, {"habit_id", "h1a"}, {"period_key", key},
                           {"status", "done"}, {"updated_at", "2025-03-02T00:00:00.000Z"}});
    // Has no status of its own, so the column's default applies. The row still counts among the
    // three logs.
    put("habit_logs", {{"id", "h2-1"}, {"habit_id", "h2"}, {"period_key", "2025-03-01"},
                       {"updated_at", "2025-03-02T00:00:00.000Z"}});
    QStringList keys;
    for (const HabitLog& l : store->habitLogs(QString("h1a"))) keys << l.periodKey;
    EXPECT_EQ(keys, (QStringList{"2025-03-01", "2025-03-02"}));
    EXPECT_EQ(store->habitLogs().size(), 3);
    EXPECT_TRUE(store->habitLogFor("h1a", "2025-03-02")->isDone());
    EXPECT_FALSE(store->habitLogFor("h2", "2025-03-02").has_value());

    put("habit_moments", {{"id", "b"}, {"name", "B"}, {"start_time", "06:00"}, {"end_time", "09:00"}, {"position", 1}});
    // Same position and times as `b`, and inserted after it, yet expected first. The row is marked
    // as deleted and is returned all the same, with its `deleted_at`, so callers have to look at
    // that field.
    put("habit_moments", {{"id", "a"}, {"name", "A"}, {"start_time", "06:00"}, {"end_time", "09:00"}, {"position", 1},
                          {"deleted_at", "2025-03-01T00:00:00.000Z"}});
    const QList<QJsonObject> moments = store->habitMomentRows();
    ASSERT_EQ(moments.size(), 2);
    EXPECT_EQ(moments[0]["id"], "a");
    EXPECT_EQ(moments[0]["deleted_at"], "2025-03-01T00:00:00.000Z");
    EXPECT_EQ(moments[1]["start_time"], "06:00");
}

TEST_F(QueryTest, GardenRewardsAndAchievementsInTimeOrder) {
    // In these three tables the later row is inserted first, so an answer in insertion order would
    // fail.
    put("garden_items", {{"id", "g2"}, {"kind", "obra"}, {"created_at", "2025-03-02T00:00:00.000Z"}});
    put("garden_items", {{"id", "g1"}, {"kind", "obra"}, {"created_at", "2025-03-01T00:00:00.000Z"}});
    put("rewards", {{"id", "r2"}, {"reason", "orden"}, {"subject", "s"}, {"amount", 2}, {"day", "2025-03-02"},
                    {"week", "2025-W10"}, {"at", "2025-03-02T00:00:00.000Z"}});
    put("rewards", {{"id", "r1"}, {"reason", "orden"}, {"subject", "s"}, {"amount", 1}, {"day", "2025-03-01"},
                    {"week", "2025-W09"}, {"at", "2025-03-01T00:00:00.000Z"}});
    put("achievements", {{"id", "a2"}, {"code", "b"}, {"unlocked_at", "2025-03-02T00:00:00.000Z"}});
    put("achievements", {{"id", "a1"}, {"code", "a"}, {"unlocked_at", "2025-03-01T00:00:00.000Z"}});
    EXPECT_EQ(idsOf(store->gardenItems()), (QStringList{"g1", "g2"}));
    EXPECT_EQ(idsOf(store->rewards()), (QStringList{"r1", "r2"}));
    const QList<Achievement> achievements = store->achievements();
    ASSERT_EQ(achievements.size(), 2);
    EXPECT_EQ(achievements[0].code, "a");
}

TEST_F(QueryTest, LabelsInUseMostUsedFirstAndMalformedListsIgnored) {
    list("L");
    // "casa" is listed twice here and once more in `b`, so it leads. The other labels have one use
    // each and follow in alphabetical order: alfa, compra, zeta.
    task("a", "L", {{"labels", R"(["casa","compra","casa"])"}});
    // Labels of archived tasks count as in use, and so do those of the completed subtask `c`.
    task("b", "L", {{"labels", R"(["casa","zeta"])"}, {"archived_at", "2025-03-01T00:00:00.000Z"}});
    task("c", "L", {{"labels", R"(["alfa"])"}, {"parent_id", "a"}, {"completed_at", "2025-03-01T00:00:00.000Z"}});
    task("d", "L", {{"labels", "[\"rota\""}});
    // Valid JSON, but an object and not an array, so it adds no label. `d` is not valid JSON at
    // all.
    task("e", "L", {{"labels", R"({"casa":1})"}});
    EXPECT_EQ(store->labelsInUse(), (QStringList{"casa", "alfa", "compra", "zeta"}));
}

TEST_F(QueryTest, SavedFiltersWithAKeyFirstThenByNameIgnoringCase) {
    put("filters", {{"id", "1"}, {"name", "beta"}, {"position", ""}});
    put("filters", {{"id", "2"}, {"name", "Alfa"}, {"position", ""}});
    put("filters", {{"id", "3"}, {"name", "zeta"}, {"position", "b"}});
    put("filters", {{"id", "4"}, {"name", "omega"}, {"position", "a"}});
    // Keys "a" and "b" put 4 before 3; the filters with an empty key come after them, "Alfa"
    // before "beta".
    EXPECT_EQ(idsOf(store->filters()), (QStringList{"4", "3", "2", "1"}));
}

// ---- light reads ----

TEST_F(QueryTest, AListWithoutCountsKeepsKindGroupAndRole) {
    // The kind is "vision", and `isArea` must hold for it as well.
    list("A", {{"kind", "vision"}});
    list("P", {{"kind", "project"}, {"group_id", "A"}});
    // `P` now has two members with different roles and keys. Asking as u2 must give "viewer" and
    // "b", not the values of the owner's row.
    put("members", {{"list_id", "P"}, {"user_id", "u2"}, {"role", "viewer"}, {"position", "b"}});
    list("other", {}, /*member=*/false);
    task("p1", "P");

    const std::optional<TaskList> area = store->listWithoutCounts("A", user);
    ASSERT_TRUE(area.has_value());
    EXPECT_TRUE(area->isArea());
    const std::optional<TaskList> asViewer = store->listWithoutCounts("P", "u2");
    ASSERT_TRUE(asViewer.has_value());
    EXPECT_EQ(asViewer->groupId, "A");
    EXPECT_EQ(asViewer->role, "viewer");
    EXPECT_EQ(asViewer->position, "b");
    EXPECT_FALSE(asViewer->canEdit());
    // A list the user doesn't belong to and a list that doesn't exist give the same empty answer.
    EXPECT_EQ(store->listWithoutCounts("other", user), std::nullopt);
    EXPECT_EQ(store->listWithoutCounts("missing", user), std::nullopt);
}

// The neighbours the light reads give are those of the list page's own order (tasksFor).
TEST_F(QueryTest, RunNeighboursFollowTheListPagesOrder) {
    list("L", {{"kind", "group"}});
    list("C", {{"group_id", "L"}}, /*member=*/false);  // a list inside: its tasks share the page
    list("X");
    task("e1", "L", created(2, {{"position", ""}}));
    task("e2", "L", created(3, {{"position", ""}}));  // newer: before e1
    task("v", "L", created(1, {{"position", "V"}}));
    // Keys compare by character code, so "V" < "Vc" < "l" < "t": capitals come before small
    // letters. A comparison that ignored case would put `l1` before `v`.
    task("c1", "C", created(1, {{"position", "Vc"}}));
    task("l1", "L", created(1, {{"position", "l"}}));
    task("l2", "C", created(5, {{"position", "l"}}));  // same key, newer: before l1
    task("t", "L", created(1, {{"position", "t"}}));
    // Never in the run: completed, archived, a subtask, another list's task.
    task("done", "L", {{"position", "m"}, {"completed_at", "2025-03-01T00:00:00.000Z"}});
    task("gone", "L", {{"position", "n"}, {"archived_at", "2025-03-01T00:00:00.000Z"}});
    task("sub", "L", {{"position", "o"}, {"parent_id", "t"}});
    task("x", "X", {{"position", "p"}});

    // Takes the expected run from `tasksFor` and then pins it to a literal list, so the neighbours
    // are tested against the page's real order and that order against known values.
    QStringList run;
    for (const Task& t : store->tasksFor(ListViewRef{"L"}, user, kToday))
        if (!t.isCompleted()) run << t.id;
    ASSERT_EQ(run, QStringList({"e2", "e1", "v", "c1", "l2", "l1", "t"}));

    // Turns "no neighbour" into "-", so both ends of the run can be compared like the rest.
    const auto idOf = [](const std::optional<LocalStore::RunPlace>& p) { return p ? p->id : QStringLiteral("-"); };
    for (qsizetype i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(run.at(i).toStdString());
        // A place holds what the order needs to find the next task, so the neighbour can be looked
        // up from it without reading the run. The `true` call looks forward and the `false` call
        // backward; at the first and last task one of them gives "-".
        const std::optional<LocalStore::RunPlace> place = store->openRunPlace("L", run.at(i));
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(idOf(store->openRunNeighbour("L", *place, true, {})), i + 1 < run.size() ? run.at(i + 1) : "-");
        EXPECT_EQ(idOf(store->openRunNeighbour("L", *place, false, {})), i > 0 ? run.at(i - 1) : "-");
    }

    // Passed-over ids are skipped; a task of the same key and time is next to the place on both sides.
    const LocalStore::RunPlace v = *store->openRunPlace("L", "v");
    EXPECT_EQ(idOf(store->openRunNeighbour("L", v, true, {"c1", "l2"})), "l1");
    // Matches `v` in both key "V" and creation time. The order can't tell the two apart, so the
    // twin is found in either direction.
    task("twin", "C", created(1, {{"position", "V"}}));
    EXPECT_EQ(idOf(store->openRunNeighbour("L", v, true, {})), "twin");
    EXPECT_EQ(idOf(store->openRunNeighbour("L", v, false, {})), "twin");

    // A child list's own page holds only its tasks; tasks outside the run have no place in it.
    EXPECT_EQ(idOf(store->openRunNeighbour("C", *store->openRunPlace("C", "c1"), true, {})), "l2");
    for (const char* id : {"done", "gone", "sub", "x", "missing"}) EXPECT_EQ(store->openRunPlace("L", id), std::nullopt) << id;
    // `v` is a task of the parent list, and the child's page doesn't show the parent's tasks.
    EXPECT_EQ(store->openRunPlace("C", "v"), std::nullopt);
}

// ---- query plans ----

namespace {

// Each statement that `reads` runs on tasks, with its query plan.
struct Plan {
    QString sql;
    QString plan;
};
// Runs `reads` while SQLite reports each statement it starts, then asks for the plan of those that
// mention tasks. Plans come back in the order the statements ran, which callers rely on when they
// index the result. A read answered from kept values runs no statement and adds no plan.
QList<Plan> taskPlans(sql::Database& db, const std::function<void()>& reads) {
    QStringList statements;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void*, void* x) {
            // For this event SQLite passes the statement's text with its parameters unexpanded.
            // The text belongs to SQLite, so it is copied into a QString right away.
            const QString sql = QString::fromUtf8(static_cast<const char*>(x));
            if (sql.contains("tasks")) static_cast<QStringList*>(ctx)->append(sql);
            return 0;
        },
        &statements);
    reads();
    // Tracing has to stop before the EXPLAIN statements run. They mention tasks too, so the
    // callback would append them to the list being walked; it also holds the address of a local
    // variable that is gone once this function returns.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    QList<Plan> out;
    for (const QString& sql : statements) {
        // Explaining needs no bound values, so the parameters are left unset. Column 3 of the
        // result is the readable description of a step, and the steps are joined one per line.
        auto s = db.prepare("EXPLAIN QUERY PLAN " + sql);
        QStringList plan;
        while (s.step()) plan << s.text(3);
        out.append({sql, plan.join('\n')});
    }
    return out;
}

}  // namespace

// The plans of the sidebar's lists query and of a list view must reach tasks through the
// tasks_list index: a scan of tasks costs seconds at 50k tasks. The list view's counts and
// flags are gathered for its tasks by a third statement, which reaches them the same way and
// every other table through its task index.
TEST_F(QueryTest, ListQueriesReachTasksThroughTheListIndex) {
    list("L");
    task("t", "L");
    // The three statements are the lists query, the rows of the view and the gathering of their
    // joined values, in that order; `plans[2]` below depends on it.
    const QList<Plan> plans = taskPlans(store->database(), [&] {
        store->lists(user);
        store->tasksFor(ListViewRef{"L"}, user, kToday);
    });
    // An ASSERT, because the third plan is accessed by index afterwards.
    ASSERT_EQ(plans.size(), 3);
    for (const Plan& p : plans) {
        SCOPED_TRACE(p.sql.toStdString());
        SCOPED_TRACE(p.plan.toStdString());
        // The pattern fixes the beginning of the index name, so `tasks_list_counts` satisfies it
        // as well.
        EXPECT_TRUE(p.plan.contains(QRegularExpression("SEARCH t USING (COVERING )?INDEX tasks_list")));
        // The space or end of text after "t" keeps the pattern from matching a scan of a table
        // whose name just begins with t.
        EXPECT_FALSE(p.plan.contains(QRegularExpression("SCAN t( |$)")));
    }
    const QString& gather = plans[2].plan;
    SCOPED_TRACE(gather.toStdString());
    // `sqlite_autoindex_my_day_1` is the name SQLite gives to the index it builds for a key or
    // unique constraint of `my_day`. It changes if the table's constraints are reordered.
    for (const char* index : {"tasks_parent", "comments_task", "attachments_task", "reminders_task",
                              "sqlite_autoindex_my_day_1"})
        EXPECT_TRUE(gather.contains(QRegularExpression(QStringLiteral("SEARCH x USING (COVERING )?INDEX ") + index)))
            << index;
    // Only the gathered ids themselves are scanned.
    EXPECT_FALSE(gather.contains(QRegularExpression("(?m)^SCAN (?!v$|CONSTANT ROW$)")));
}

// A list's first key and a task's neighbours are index lookups among the list's open tasks, not
// reads of every task of the list.
TEST_F(QueryTest, KeyQueriesReachOpenTasksThroughTheirIndex) {
    list("L");
    task("a", "L", {{"position", "V"}});
    // Written by hand with the id, key and creation time of the task above, so that no extra
    // statement for finding the place is traced.
    const LocalStore::RunPlace place{"a", "V", "2025-01-01T00:00:00.000Z"};
    const QList<Plan> plans = taskPlans(store->database(), [&] {
        store->firstPosition("L");
        store->openRunNeighbour("L", place, true, {});
        store->openRunNeighbour("L", place, false, {});
    });
    // One statement per call. Both directions are checked because each is a query of its own and
    // could lose the index separately.
    ASSERT_EQ(plans.size(), 3);
    for (const Plan& p : plans) {
        SCOPED_TRACE(p.sql.toStdString());
        SCOPED_TRACE(p.plan.toStdString());
        EXPECT_TRUE(p.plan.contains(QRegularExpression("SEARCH (t|tasks) USING (COVERING )?INDEX tasks_open_position")));
    }
}

// What a page reads again after every change, and the reminders, come from covering indexes
// in the order they need: no row of tasks is fetched for a count, nothing is sorted.
TEST_F(QueryTest, RefreshReadsAndRemindersUseTheirCoveringIndexes) {
    list("L");
    task("t", "L");
    const QList<Plan> counts = taskPlans(store->database(), [&] { store->smartCounts(user, kToday); });
    // A single statement answers the counts of the smart views. It walks an index that holds the
    // columns it needs, so the word SCAN is acceptable here: the table itself is not visited.
    ASSERT_EQ(counts.size(), 1);
    EXPECT_TRUE(counts[0].plan.contains("SCAN tasks USING COVERING INDEX tasks_open_position")) << counts[0].plan.toStdString();

    const QList<Plan> lists = taskPlans(store->database(), [&] { store->lists(user); });
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].plan.contains("SEARCH t USING COVERING INDEX tasks_list_counts")) << lists[0].plan.toStdString();

    const QList<Plan> reminders = taskPlans(store->database(), [&] { store->upcomingReminders(); });
    ASSERT_EQ(reminders.size(), 1);
    // The reminders are found in order of time through this index, so the query can stop at its
    // limit instead of reading and sorting them.
    EXPECT_TRUE(reminders[0].plan.contains(QRegularExpression("SEARCH r USING INDEX reminders_remind_at")))
        << reminders[0].plan.toStdString();
    // "TEMP B-TREE" is how a SQLite plan reports a separate sort or grouping step. Its absence
    // shows that rows already arrive in the order wanted.
    EXPECT_FALSE(reminders[0].plan.contains("TEMP B-TREE")) << reminders[0].plan.toStdString();

    // The whole-store gather of the "all" view counts subtasks from the index alone, and the
    // view's ids come in its order from an index that holds them.
    const QList<Plan> all = taskPlans(store->database(), [&] {
        store->tasksFor(SmartViewRef{SmartView::all}, user, kToday);
        store->taskIdsFor(SmartViewRef{SmartView::all}, user, kToday);
    });
    // In order: the rows of the view, the gathering of their joined values, and the ids read
    // alone.
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[1].plan.contains(QRegularExpression("SEARCH x USING COVERING INDEX tasks_parent_done")))
        << all[1].plan.toStdString();
    EXPECT_TRUE(all[2].plan.contains("SCAN t USING COVERING INDEX tasks_all_order")) << all[2].plan.toStdString();
    EXPECT_FALSE(all[2].plan.contains("TEMP B-TREE")) << all[2].plan.toStdString();

    // So do a saved filter's ids when its conditions only ask about the list (here none).
    store->database().exec("INSERT INTO filters (id, name, definition) VALUES ('f', 'F', '{}'), ('a', 'A', ?)",
                           QStringLiteral(R"({"lists":["L"]})"));
    // `f` has no conditions and `a` asks for one list. Neither needs a column outside the index,
    // so both can take ids from it in the view's order.
    for (const QString id : {"f", "a"}) {
        const QList<Plan> filtered =
            taskPlans(store->database(), [&] { store->taskIdsFor(FilterViewRef{id}, user, kToday); });
        ASSERT_FALSE(filtered.isEmpty());
        EXPECT_TRUE(filtered[0].plan.contains("SCAN t USING COVERING INDEX tasks_any_order"))
            << filtered[0].plan.toStdString();
        EXPECT_FALSE(filtered[0].plan.contains("TEMP B-TREE")) << filtered[0].plan.toStdString();
    }
}

// A window of a large view: its ids in the view's order, then the rows of a range of them, the
// same rows the whole view gives.
TEST_F(QueryTest, AViewReadByWindowsGivesTheSameRowsInTheSameOrder) {
    list("L");
    list("M");
    task("a", "L", {{"due_date", "2025-03-12"}});
    task("b", "L");
    task("c", "M", {{"due_date", "2025-03-11"}, {"due_time", "10:00"}});
    task("d", "M", {{"due_date", "2025-03-11"}});
    // A subtask with the earliest date. It is out of "all" but part of planned and of the
    // unconditional filter, so the windows of those views start in different places.
    task("s", "L", {{"parent_id", "a"}, {"due_date", "2025-03-01"}});
    task("z", "L", {{"archived_at", "2025-03-01T00:00:00.000Z"}});
    // Its list doesn't exist, so no view may show it. An id read that skipped the list join would
    // return one id too many and shift the window against the rows.
    store->database().exec("INSERT INTO tasks (id, list_id, title, created_by, created_at) VALUES"
                           " ('orphan', 'gone', 'x', 'u1', 'x')");
    task("e", "L", created(3, {{"title", "Leche #casa"}, {"labels", R"(["casa"])"}, {"completed_at", "2025-03-01T00:00:00.000Z"}}));
    task("f", "M", created(2, {{"notes", "leche"}, {"due_date", "2025-03-11"}}));
    store->database().exec("INSERT INTO filters (id, name, definition) VALUES"
                           " ('all', 'Todo', '{}'), ('casa', 'Casa', '{\"labels\":[\"casa\"]}'),"
                           " ('soon', 'Pronto', '{\"due\":\"overdue\"}')");
    struct Case {
        ViewRef view;
        QString search;
    };
    // The cases include views with several rows, with a single one and with none, because the
    // window below has to cope with short answers as well.
    const Case cases[] = {{SmartViewRef{SmartView::all}, {}},    {SmartViewRef{SmartView::planned}, {}},
                          {ListViewRef{"L"}, {}},                 {SmartViewRef{SmartView::important}, {}},
                          {FilterViewRef{"all"}, {}},             {FilterViewRef{"casa"}, {}},
                          {FilterViewRef{"soon"}, {}},            {FilterViewRef{"gone"}, {}},
                          {SearchViewRef{}, "leche"},             {SearchViewRef{}, "#casa leche"},
                          {SearchViewRef{}, "  "}};
    for (const auto& [view, search] : cases) {
        SCOPED_TRACE(search.toStdString());
        // Calls the store directly: the loop variable `view` hides the fixture's helper of that
        // name.
        const QList<Task> whole = store->tasksFor(view, user, kToday, search);
        QStringList wholeIds;
        for (const Task& t : whole) wholeIds << t.id;
        const QStringList ids = store->taskIdsFor(view, user, kToday, search);
        EXPECT_EQ(ids, wholeIds);
        // Asks for the second and third id, a range that doesn't start at the beginning, to catch
        // a reader that ignores the offset.
        const QList<Task> window = store->tasksByIds(ids.mid(1, 2), kToday);
        // A view of n rows leaves n - 1 after the first, at most 2 of them in the window: 0 for an
        // empty or one-row view, 1 for two rows, 2 from three on. As an ASSERT it also protects
        // the indexing below.
        ASSERT_EQ(window.size(), std::min<qsizetype>(2, std::max<qsizetype>(0, ids.size() - 1)));
        for (int i = 0; i < window.size(); ++i) {
            EXPECT_EQ(window[i].id, whole[i + 1].id);
            EXPECT_EQ(window[i].title, whole[i + 1].title);
            EXPECT_EQ(window[i].subtaskCount, whole[i + 1].subtaskCount);
            EXPECT_EQ(window[i].listName, whole[i + 1].listName);
        }
    }
    // On 11 March the timed `c` leads, then `f` (created on 2 January) before `d` (1 January). `a`
    // follows with 12 March, then the undated `e` before the older `b`.
    EXPECT_EQ(store->taskIdsFor(SmartViewRef{SmartView::all}, user, kToday),
              QStringList({"c", "f", "d", "a", "e", "b"}));
    // `f` matches through its notes and `e` through its title; `e` is completed and goes last.
    EXPECT_EQ(store->taskIdsFor(SearchViewRef{}, user, kToday, "leche"), QStringList({"f", "e"}));
    EXPECT_EQ(store->taskIdsFor(FilterViewRef{"casa"}, user, kToday).size(), 1);
    // One id has a row but no list, the other has no row. Both are dropped, so the answer can be
    // shorter than the request and callers can't assume equal positions.
    EXPECT_TRUE(store->tasksByIds({"orphan", "nada"}, kToday).isEmpty());
}

// A page that folds its done section reads a view's open tasks and only counts the completed
// ones: the same open rows in the same order as the whole view, and the completed ones counted
// with their lists; a completion that does not read as an instant is open in both, and the
// tasks left out (deletes waiting for their undo) are neither read nor counted.
TEST_F(QueryTest, AViewsOpenTasksReadAloneWithItsCompletedOnesCounted) {
    list("A", {{"kind", "area"}});
    list("L", {{"group_id", "A"}});
    list("M");
    const auto done = [](QJsonObject extra = {}) {
        extra.insert("completed_at", "2025-03-01T08:00:00.000Z");
        return extra;
    };
    task("a", "L", {{"due_date", "2025-03-12"}, {"is_important", 1}});
    // Open and on the left-out list, as `gone` is among the completed ones, so both halves of the
    // answer have something to leave out.
    task("b", "L", created(2, {{"title", "Café & <b>pan</b> 🌱 #casa"}}));
    task("c", "M", created(3, {{"due_date", "2025-03-11"}, {"assignee_id", "u1"}}));
    task("s", "L", {{"parent_id", "a"}, {"due_date", "2025-03-01"}});
    task("z", "L", {{"archived_at", "2025-03-01T00:00:00.000Z"}});
    task("d1", "L", done({{"due_date", "2025-03-02"}, {"is_important", 1}}));
    task("d2", "M", done({{"assignee_id", "u1"}, {"due_date", "2025-03-03"}}));
    task("d3", "M", done({{"is_important", 1}}));
    // "ayer" can't be read as a time, so the Task has no completion and counts as open. A test for
    // a non-empty column in SQL would put it on the completed side and disagree with the rows.
    task("odd", "M", {{"completed_at", "ayer"}, {"due_date", "2025-03-04"}});
    task("gone", "L", done());
    const QStringList leaveOut{"gone", "b"};
    const ViewRef views[] = {ListViewRef{"L"}, ListViewRef{"A"}, ListViewRef{"M"},
                             SmartViewRef{SmartView::all}, SmartViewRef{SmartView::planned},
                             SmartViewRef{SmartView::important}, SmartViewRef{SmartView::assigned}};
    for (const ViewRef& view : views) {
        SCOPED_TRACE(viewKey(view).toStdString());
        QList<Task> open, completed;
        // Builds the expected halves from the full view, keeping its order, after dropping the ids
        // set aside.
        for (const Task& t : store->tasksFor(view, user, kToday))
            if (!leaveOut.contains(t.id)) (t.isCompleted() ? completed : open).append(t);
        const std::optional<OpenTasks> split = store->openTasksFor(view, user, kToday, leaveOut);
        ASSERT_TRUE(split);
        EXPECT_EQ(ids(split->open), ids(open));
        // The loop stops at the shorter list. If the lengths differ, the id comparison above has
        // already reported it and the test goes on without reading past an end.
        for (int i = 0; i < std::min(open.size(), split->open.size()); ++i) {
            EXPECT_EQ(split->open[i].title, open[i].title);
            EXPECT_EQ(split->open[i].subtaskCount, open[i].subtaskCount);
            EXPECT_EQ(split->open[i].listName, open[i].listName);
            EXPECT_EQ(split->open[i].inMyDay, open[i].inMyDay);
        }
        EXPECT_EQ(split->doneCount, completed.size());
        QSet<QString> lists;
        bool assigned = false;
        for (const Task& t : completed) {
            lists.insert(t.listId);
            assigned = assigned || t.assigneeId.has_value();
        }
        // The set comparison ignores order; the size check after it makes sure that a list with
        // several completed tasks is named once.
        EXPECT_EQ(QSet<QString>(split->doneListIds.cbegin(), split->doneListIds.cend()), lists);
        EXPECT_EQ(split->doneListIds.size(), lists.size());
        // True when at least one completed task of the view has an assignee, as `d2` does.
        EXPECT_EQ(split->doneAssigned, assigned);
    }
    // Nothing is left out this time, so `gone` joins `d1`, `d2` and `d3`: 4. `odd` is not among
    // them.
    EXPECT_EQ(store->openTasksFor(SmartViewRef{SmartView::all}, user, kToday)->doneCount, 4);
    EXPECT_THAT(ids(store->openTasksFor(ListViewRef{"M"}, user, kToday)->open), UnorderedElementsAre("c", "odd"));
    // The "all" view, most of the table, counts its completed tasks from an index alone, and
    // reads its open ones in the order of an index that tells which are open before a row is
    // visited.
    const QList<Plan> plans =
        taskPlans(store->database(), [&] { store->openTasksFor(SmartViewRef{SmartView::all}, user, kToday); });
    // Searches the plans instead of using fixed places, so the test doesn't depend on how many
    // statements the read runs or in what order.
    EXPECT_TRUE(std::any_of(plans.begin(), plans.end(), [](const Plan& p) {
        return p.sql.contains("COUNT(*)") && p.plan.contains("SEARCH t USING COVERING INDEX tasks_parent_done");
    }));
    // The ORDER BY in the text picks the statement that reads the open rows. It must take its
    // order from the index, with no sort step.
    EXPECT_TRUE(std::any_of(plans.begin(), plans.end(), [](const Plan& p) {
        return p.sql.contains("ORDER BY") && p.plan.contains("SCAN t USING INDEX tasks_any_order") &&
               !p.plan.contains("TEMP B-TREE");
    }));
    // My Day, saved filters and search are read whole.
    EXPECT_FALSE(store->openTasksFor(SmartViewRef{SmartView::myDay}, user, kToday));
    // An empty result tells the caller that this view can't be split and has to be read with
    // `tasksFor`. It doesn't mean that the view has no tasks.
    EXPECT_FALSE(store->openTasksFor(FilterViewRef{"x"}, user, kToday));
    EXPECT_FALSE(store->openTasksFor(SearchViewRef{}, user, kToday));
}

// ---- the row adapter ----

TEST_F(QueryTest, StatementRowsReadColumnsByNameWithTheirStoredTypes) {
    // One column for each SQLite type, plus a name used twice.
    auto s = store->database().prepare(
        "SELECT 7 AS n, 2.5 AS r, 'héllo' AS t, NULL AS z, x'4142' AS b, 'first' AS d, 'second' AS d");
    // Built before the first step: the column names are known once the statement is prepared,
    // while the values exist only after `step` has returned a row.
    const StatementRow row(s);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(row.integer(QLatin1StringView("n")), 7);
    EXPECT_EQ(row.real(QLatin1StringView("r")), 2.5);
    EXPECT_EQ(row.text(QLatin1StringView("t")), "héllo");
    // A column that is present but NULL differs from one the statement doesn't have: `has` is true
    // for the first and false for "missing".
    EXPECT_TRUE(row.has(QLatin1StringView("z")));
    EXPECT_TRUE(row.isNull(QLatin1StringView("z")));
    EXPECT_FALSE(row.has(QLatin1StringView("missing")));
    // The blob holds the bytes 0x41 and 0x42, the letters A and B.
    EXPECT_EQ(row.value(QLatin1StringView("b")).toByteArray(), "AB");
    EXPECT_EQ(row.text(QLatin1StringView("d")), "first");
    // Columns count from 0, so the first "d" is number 5 and the second number 6. Looking up a
    // repeated name gives the first.
    EXPECT_EQ(row.indexOf(QLatin1StringView("d")), 5);
}

// The search view's ids, chosen in memory, are those of the view's own statement in its order,
// on titles where case, accents and LIKE's wildcards matter.
TEST_F(QueryTest, SearchIdsMatchTheViewWhetherManyOrFewTasksMatch) {
    list("L");
    list("M");
    // 1200 tasks: every title holds "Tarea"; a third completed, some due, some subtasks, a few
    // archived or on a list that is gone; distinct creation times so that the order is total.
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1199)"
         " INSERT INTO tasks (id, list_id, parent_id, title, notes, labels, due_date, completed_at, archived_at,"
         " created_by, created_at)"
         " SELECT 'n' || i, CASE WHEN i % 97 = 0 THEN 'gone' WHEN i % 2 = 0 THEN 'L' ELSE 'M' END,"
         " CASE WHEN i % 7 = 3 THEN 'n' || (i - 1) END,"
         " CASE i % 6 WHEN 0 THEN 'Tarea ÁRBOL' WHEN 1 THEN 'tarea árbol' WHEN 2 THEN 'TAREA 100% lista'"
         "  WHEN 3 THEN 'Tarea a_b' WHEN 4 THEN 'Tarea Café \\ barra' ELSE 'tarea niño' END,"
         " CASE WHEN i % 5 = 0 THEN 'con cafe' ELSE '' END,"
         " CASE WHEN i % 4 = 0 THEN '[\"casa\"]' WHEN i % 4 = 1 THEN '[\"Casona\"]' ELSE '[]' END,"
         " CASE WHEN i % 3 = 0 THEN date('2025-03-01', '+' || (i % 40) || ' days') END,"
         " CASE WHEN i % 3 = 1 THEN '2025-03-05T00:00:00.000Z' END,"
         " CASE WHEN i % 50 = 7 THEN '2025-03-06T00:00:00.000Z' END,"
         " 'u1', strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', '+' || i || ' minutes') FROM n");
    // The list mixes plain words, two words in either order, accents in both cases, the wildcards
    // of LIKE and its usual escape character, label prefixes, a lone "#" and a word that matches
    // nothing. Choosing in memory must treat them as the SQL does.
    for (const QString search : {"tarea", "TAREA lista", "árbol", "ÁRBOL", "arbol", "100%", "a_b", "_", "%", "\\",
                                 "café", "CAFE", "#casa", "#CAS", "#", "niño tarea", "zzz"}) {
        SCOPED_TRACE(search.toStdString());
        const QStringList ids = store->taskIdsFor(SearchViewRef{}, user, kToday, search);
        EXPECT_EQ(ids, view(SearchViewRef{}, search));
    }
    // Of the 1200 tasks, 24 are archived and 13 sit on the missing list, so 1163 match and the
    // large case really is tested.
    EXPECT_GT(store->taskIdsFor(SearchViewRef{}, user, kToday, "tarea").size(), 1000);
    // The titles with a lower-case "árbol" are those with i % 6 = 1: 200 tasks. Eight are archived
    // (7, 157, up to 1057) and two are on the missing list (97 and 679), which leaves 190. The 200
    // titles with "ÁRBOL" don't match, because LIKE folds the case of plain ASCII letters alone.
    EXPECT_EQ(store->taskIdsFor(SearchViewRef{}, user, kToday, "árbol").size(), 190);
}

// The text a search is chosen from is kept between searches: after every kind of write (on this
// connection, on another one, inside a transaction that rolls back) the ids still are the view's.
TEST_F(QueryTest, SearchIdsFollowEveryKindOfWrite) {
    list("L");
    list("M");
    for (int i = 0; i < 12; ++i)
        task(QStringLiteral("t%1").arg(i), i % 2 ? "L" : "M",
             created(i + 1, {{"title", QStringLiteral("Tarea %1").arg(i)}, {"labels", i % 3 ? "[]" : R"(["casa"])"}}));
    const QStringList searches = {"tarea", "leche", "#casa", "nuevo", "tarea 1"};
    // Each search runs after each step, so text kept from the previous step is in use when the
    // next write happens. The view's own statement gives the expected ids.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (const QString& search : searches) {
            SCOPED_TRACE(search.toStdString());
            EXPECT_EQ(store->taskIdsFor(SearchViewRef{}, user, kToday, search), view(SearchViewRef{}, search));
        }
    };
    // Without this first round nothing would have been kept yet, and the first write would have
    // nothing to make out of date.
    check("first search");
    struct Step {
        const char* name;
        std::function<void()> write;
    };
    // The steps add up on one store and must stay in this order: "reopened" undoes the completion
    // before it, "unarchived" the archiving, and "another connection" changes `m7`, which "many"
    // created.
    const Step steps[] = {
        {"title", [&] { exec("UPDATE tasks SET title = 'Leche' WHERE id = 't3'"); }},
        {"notes", [&] { exec("UPDATE tasks SET notes = 'leche de avena' WHERE id = 't4'"); }},
        {"labels", [&] { exec(R"(UPDATE tasks SET labels = '["casa","Compra"]' WHERE id = 't5')"); }},
        {"due date", [&] { exec("UPDATE tasks SET due_date = '2025-03-01' WHERE id = 't11'"); }},
        {"completed", [&] { exec("UPDATE tasks SET completed_at = '2025-03-02T00:00:00.000Z' WHERE id = 't0'"); }},
        {"reopened", [&] { exec("UPDATE tasks SET completed_at = NULL WHERE id = 't0'"); }},
        {"completed again", [&] { exec("UPDATE tasks SET completed_at = '2025-03-03T00:00:00.000Z' WHERE id = 't0'"); }},
        {"archived", [&] { exec("UPDATE tasks SET archived_at = '2025-03-02T00:00:00.000Z' WHERE id = 't1'"); }},
        {"unarchived", [&] { exec("UPDATE tasks SET archived_at = NULL WHERE id = 't1'"); }},
        {"deleted", [&] { exec("DELETE FROM tasks WHERE id = 't2'"); }},
        {"added", [&] { task("n1", "L", created(20, {{"title", "Nuevo"}})); }},
        {"moved to a missing list", [&] { exec("UPDATE tasks SET list_id = 'gone' WHERE id = 't6'"); }},
        {"list removed", [&] { exec("DELETE FROM lists WHERE id = 'M'"); }},
        {"replaced", [&] {
             exec("INSERT OR REPLACE INTO tasks (id, list_id, title, created_by, created_at)"
                  " VALUES ('t7', 'L', 'Nuevo siete', 'u1', '2025-02-01T00:00:00.000Z')");
         }},
        {"emptied and filled", [&] {
             // The table is emptied and refilled before the next search, so what was kept has to
             // go entirely while a new row comes in.
             exec("DELETE FROM tasks");
             task("a", "L", {{"title", "Tarea nueva"}});
         }},
        {"many", [&] {
             // Writes 2100 rows between two searches, far more than the single-row steps before
             // it, with creation times one second apart so that the order stays fixed.
             for (int i = 0; i < 2100; ++i)
                 task(QStringLiteral("m%1").arg(i), "L",
                      {{"title", "Nuevo"},
                       {"created_at", QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i).toString(Qt::ISODate)}});
         }},
        {"another connection", [&] {
             // A write through a second connection to the same file is not seen by anything that
             // watches the store's own connection, so the store has to notice the change in
             // another way.
             auto other = sql::Database::open(dbPath());
             other->exec(QStringLiteral("UPDATE tasks SET title = 'Leche' WHERE id = 'm7'"));
             other->close();
         }},
    };
    for (const Step& step : steps) {
        step.write();
        check(step.name);
    }
    // A search inside a transaction sees its writes; after the rollback they are gone again.
    exec("BEGIN");
    // Searching inside the transaction must find the new title; the check after the rollback must
    // find "Tarea nueva" again, so nothing read in between may survive.
    exec("UPDATE tasks SET title = 'Leche' WHERE id = 'a'");
    check("in a transaction");
    exec("ROLLBACK");
    check("rolled back");
}

// The search view's rows, built from the rows kept since the last write, are the view's own
// after every kind of write: to a task, to what a row joins (its list, a subtask, a comment, My
// Day), on another connection, in a transaction rolled back, and on another day; and so are the
// first few of them with some left out.
TEST_F(QueryTest, SearchRowsKeptBetweenKeysFollowEveryKindOfWrite) {
    list("L");
    list("M", {{"name", "Compras & <b>casa</b>"}});
    for (int i = 0; i < 8; ++i)
        task(QStringLiteral("t%1").arg(i), i % 2 ? "L" : "M",
             created(i + 1, {{"title", QStringLiteral("Leche %1 #casa 🥛").arg(i)}, {"labels", R"(["casa"])"}}));
    // Flattens a row to text with its own fields and its joined ones, so that a stale list name,
    // subtask count, comment count or My Day flag shows up as a difference and is readable in a
    // failure.
    auto rows = [](const QList<Task>& tasks) {
        QStringList out;
        for (const Task& t : tasks)
            out << QStringList{t.id, t.title, t.notes, t.listName.value_or("-"), QString::number(t.subtaskCount),
                               QString::number(t.commentCount), t.inMyDay ? "hoy" : "-",
                               t.completedAt ? isoUtc(*t.completedAt) : "-"}
                       .join('|');
        return out;
    };
    auto check = [&](const char* step, const QString& day = kToday) {
        SCOPED_TRACE(step);
        // As typed: each key narrows the words, then they widen again.
        for (const QString search : {"l", "le", "leche", "leche 3", "#casa leche", "leche", "e", "nada"}) {
            SCOPED_TRACE(search.toStdString());
            const QList<Task> whole = store->tasksFor(SearchViewRef{}, user, day, search);
            // `searchTasks` is the reader under test and `tasksFor` the reference, on the same day
            // and with the same words.
            EXPECT_EQ(rows(store->searchTasks(search, day)), rows(whole));
            // The palette's few: the first ones once those left out (deletes awaiting undo) are dropped.
            QList<Task> few = whole;
            // Tasks set aside are removed before the first three are taken. Cutting first and
            // removing afterwards could leave fewer than three although more tasks match.
            few.removeIf([](const Task& t) { return t.id == "t1" || t.id == "t2"; });
            EXPECT_EQ(rows(store->searchTasks(search, day, {"t1", "t2"}, 3)), rows(few.mid(0, 3)));
        }
    };
    check("first keys");
    struct Step {
        const char* name;
        std::function<void()> write;
    };
    // Several of these writes leave the matching task's own row untouched: the renamed list, the
    // new subtask of `t1`, the comment on `t5` and the My Day entry of `t2`. Rows kept for the
    // search have to be renewed for those too.
    const Step steps[] = {
        {"title", [&] { exec("UPDATE tasks SET title = 'Leche de avena' WHERE id = 't3'"); }},
        {"list renamed", [&] { exec("UPDATE lists SET name = 'Súper' WHERE id = 'M'"); }},
        {"subtask added", [&] { task("s1", "L", {{"parent_id", "t1"}, {"title", "Otra"}}); }},
        {"comment", [&] {
             put("comments", {{"id", "k"}, {"task_id", "t5"}, {"list_id", "L"}, {"user_id", "u1"}, {"body", "x"},
                              {"created_at", "2025-01-01T00:00:00.000Z"}});
         }},
        {"my day", [&] { put("my_day", {{"task_id", "t2"}, {"day", kToday}, {"position", "a"}}); }},
        {"completed", [&] { exec("UPDATE tasks SET completed_at = '2025-03-02T00:00:00.000Z' WHERE id = 't0'"); }},
        {"deleted", [&] { exec("DELETE FROM tasks WHERE id = 't4'"); }},
        {"another connection", [&] {
             // Opened and closed within the step, so the store meets a change that did not pass
             // through its own connection.
             auto other = sql::Database::open(dbPath());
             other->exec(QStringLiteral("UPDATE tasks SET title = 'Leche fresca' WHERE id = 't6'"));
             other->close();
         }},
    };
    for (const Step& step : steps) {
        step.write();
        check(step.name);
    }
    // No write happens before this check. The day alone differs: `t2` is in My Day today but was
    // not yesterday, so rows kept for one day can't serve another.
    check("another day", kYesterday);
    exec("BEGIN");
    exec("UPDATE tasks SET title = 'Leche sin lactosa' WHERE id = 't7'");
    check("in a transaction");
    exec("ROLLBACK");
    check("rolled back");
}

// Typing narrows a search from the rows the last key found; a write between two keys, a key
// that widens the search, a cut short search and a word of another kind start it over.
TEST_F(QueryTest, SearchNarrowedKeyByKeyIsTheViewsAfterWritesBetweenKeys) {
    list("L");
    for (int i = 0; i < 30; ++i)
        task(QStringLiteral("t%1").arg(i), "L",
             created(i % 28 + 1, {{"title", i % 3 ? QStringLiteral("Leche %1 & pan").arg(i) : QStringLiteral("Café %1").arg(i)},
                                  {"labels", i % 2 ? R"(["casa"])" : R"(["compras"])"},
                                  {"completed_at", i % 4 ? QJsonValue() : QJsonValue("2025-03-01T00:00:00.000Z")}}));
    // Either a typed search or a write. A null `search` marks a write; a `limit` of -1 means no
    // limit.
    struct Step {
        const char* search;  // typed, or nullptr for `write`
        std::function<void()> write = {};
        qsizetype limit = -1;
    };
    // The order of the steps is the test, since each search may start from the rows of the one
    // before. Going back from "leche pan" to "leche pa" widens the search, so the narrower rows
    // are not enough. After "#cas casa" cut at 2, the next search needs matches that the cut left
    // out. Writes in between change tasks that the previous key had or had not found.
    const Step steps[] = {
        {"l"}, {"le"}, {"lec"},
        {nullptr, [&] { exec("UPDATE tasks SET title = 'Leche de avena' WHERE id = 't3'"); }},
        {"lech"}, {"leche"}, {"leche "}, {"leche p"}, {"leche pa"},
        {nullptr, [&] { exec("UPDATE tasks SET title = 'Pan' WHERE id = 't4'"); }},
        {"leche pan"}, {"leche pa"}, {"#c"}, {"#ca"}, {"#cas casa"}, {"#cas casa", {}, 2}, {"#casa casa"},
        {"c"}, {"ca", {}, 3}, {"caf"}, {"café"},
        {nullptr, [&] { task("n1", "L", created(2, {{"title", "Café con leche"}})); }},
        {"café "}, {"café c"},
    };
    for (const Step& step : steps) {
        if (!step.search) {
            step.write();
            continue;
        }
        SCOPED_TRACE(step.search);
        // The expected ids come from the full view each time, cut to the limit afterwards, so they
        // don't depend on the earlier keys.
        QStringList expected = view(SearchViewRef{}, step.search);
        if (step.limit >= 0) expected = expected.mid(0, step.limit);
        EXPECT_EQ(ids(store->searchTasks(step.search, kToday, {}, step.limit)), expected);
    }
}

TEST_F(QueryTest, SubtasksOfManyParentsComeInOneReadInEachParentsOwnOrder) {
    list("L");
    task("p1", "L");
    task("p2", "L");
    task("p3", "L");  // no subtasks
    // Inserted before `a` but with a later key, so the order within a parent must come from the
    // position.
    task("b", "L", {{"parent_id", "p1"}, {"position", "b"}});
    task("a", "L", {{"parent_id", "p1"}, {"position", "a"}, {"completed_at", "2025-03-01T00:00:00.000Z"}});
    task("z", "L", {{"parent_id", "p2"}, {"position", "a"}, {"archived_at", "2025-03-01T00:00:00.000Z"}});
    task("c2", "L", created(2, {{"parent_id", "p2"}, {"position", "b"}}));
    // Shares the key "b" with `c2` and was created a day earlier, so it comes first: equal keys go
    // oldest first, the reverse of tasks on a list page.
    task("c1", "L", created(1, {{"parent_id", "p2"}, {"position", "b"}}));
    put("comments", {{"id", "k"}, {"task_id", "b"}, {"list_id", "L"}, {"user_id", "u1"}, {"body", "x"},
                     {"created_at", "2025-01-01T00:00:00.000Z"}});

    const auto all = store->subtasksOf({"p1", "p2", "p3", "nadie"}, kToday);
    // Parents without subtasks, known or unknown, have no entry. Callers must treat a missing key
    // as an empty list.
    EXPECT_THAT(all.keys(), UnorderedElementsAre("p1", "p2"));
    // The read for one parent serves as the reference, archived and completed subtasks included.
    for (const QString parent : {"p1", "p2"})
        EXPECT_EQ(ids(all.value(parent)), ids(store->subtasks(parent, kToday))) << parent.toStdString();
    EXPECT_EQ(ids(all.value("p2")), (QStringList{"z", "c1", "c2"}));
    // `a` has the first key although it is completed, so `b` with its comment is at index 1.
    EXPECT_EQ(all.value("p1").at(1).commentCount, 1);  // the joined values come along
    EXPECT_TRUE(store->subtasksOf({}, kToday).isEmpty());
}

// A bounded history reads the top-level tasks completed in [since, until) of existing lists,
// newest first, through the index of top-level tasks by completion time; its completion times
// alone (as instants or as milliseconds, without the tasks set aside) are the same rows.
TEST_F(QueryTest, BoundedHistoryReadsItsSpanThroughTheCompletionIndex) {
    list("L");
    task("open", "L");
    // One millisecond before the span begins, while `first` falls exactly on its start and `until`
    // exactly on its end. Together they show that the start is included and the end is not.
    task("before", "L", {{"completed_at", "2025-03-02T23:59:59.999Z"}});
    task("first", "L", {{"completed_at", "2025-03-03T00:00:00.000Z"}, {"title", "Pan & <b>leche</b> #casa"}});
    // 01:30 at two hours ahead of UTC is 23:30 UTC on the day before. The history sorts the stored
    // text, which says 5 March; the completion times below return the instant, 4 March.
    task("offset", "L", {{"completed_at", "2025-03-05T01:30:00+02:00"}});
    task("last", "L", {{"completed_at", "2025-03-09T23:59:59.999Z"}});
    task("until", "L", {{"completed_at", "2025-03-10T00:00:00.000Z"}});
    task("sub", "L", {{"parent_id", "first"}, {"completed_at", "2025-03-04T00:00:00.000Z"}});
    task("orphan", "gone", {{"completed_at", "2025-03-04T00:00:00.000Z"}});
    // As text it falls inside the span, so the history lists it. It is not a readable time, so the
    // two reads of completion times leave it out.
    task("garbled", "L", {{"completed_at", "2025-03-04 nada"}});

    const QString since = "2025-03-03T00:00:00.000Z", until = "2025-03-10T00:00:00.000Z";
    const QList<Task> span = store->completedTasks(since, kToday, until);
    EXPECT_EQ(ids(span), (QStringList{"last", "offset", "garbled", "first"}));
    EXPECT_EQ(span.last().title, "Pan & <b>leche</b> #casa");
    EXPECT_EQ(span.last().subtaskCount, 1);
    // Without an upper bound, the task completed at exactly `until` appears as well; nothing else
    // changes.
    EXPECT_EQ(ids(store->completedTasks(since, kToday)), (QStringList{"until", "last", "offset", "garbled", "first"}));

    QStringList times;
    for (const TaskCompletion& c : store->completionTimes(since, until)) times << c.id + " " + isoUtc(c.at);
    EXPECT_EQ(times, (QStringList{"last 2025-03-09T23:59:59.999Z", "offset 2025-03-04T23:30:00.000Z",
                                  "first 2025-03-03T00:00:00.000Z"}));
    // The milliseconds come without ids, so the helper turns them back into stamps. It sorts them
    // because their order is not part of what is checked.
    const auto msOf = [&](const QSet<QString>& except) {
        QStringList out;
        for (const qint64 ms : store->completionMs(since, until, except))
            out << isoUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        out.sort();
        return out;
    };
    EXPECT_EQ(msOf({}), (QStringList{"2025-03-03T00:00:00.000Z", "2025-03-04T23:30:00.000Z",
                                     "2025-03-09T23:59:59.999Z"}));
    // Leaves out the named task and ignores an id that doesn't exist.
    EXPECT_EQ(msOf({"offset", "nadie"}), (QStringList{"2025-03-03T00:00:00.000Z", "2025-03-09T23:59:59.999Z"}));

    const QList<Plan> plans = taskPlans(store->database(), [&] {
        store->completedTasks(since, kToday, until);
        store->completionTimes(since, until);
        store->completionMs(since, until);
    });
    ASSERT_GE(plans.size(), 3);
    // The history runs more than one statement, its rows first and their joined values after. So
    // the first plan is the history's own, and the last two belong to the two reads of completion
    // times.
    for (const Plan& p : {plans.first(), plans[plans.size() - 2], plans.last()}) {
        SCOPED_TRACE(p.sql.toStdString());
        EXPECT_TRUE(p.plan.contains(QRegularExpression("SEARCH t USING (COVERING )?INDEX tasks_parent_done")))
            << p.plan.toStdString();
    }
}
