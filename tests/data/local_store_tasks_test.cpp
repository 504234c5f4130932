/*
 * Checks how mutations of tasks, lists, memberships, reminders, comments, attachments, My Day and
 * filters change the local tables. The tests send partial sets of fields through upsert or mutate
 * and read the stored rows back, so they fix which fields are taken, which are ignored and which
 * the store fills in itself. They also cover effects on other rows: subtasks follow their parent,
 * reminders follow due dates, and deletes take dependent rows along. Plain SQL sets up states that
 * these mutations do not produce.
 */
#include "store_fixture.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {
const QString kNow = QStringLiteral("2025-03-10T09:00:00.000Z");
}

// ---- tasks ----

TEST_F(StoreTest, NewTaskNeedsAListAndATitleAndRecordsItsCreator) {
    // Types change on the way in: true is stored as 1 and the label array as JSON text, which is
    // how the checks below expect them.
    upsert("task", "t1", {{"list_id", "l1"}, {"title", "Comprar pan"}, {"is_important", true},
                          {"labels", QJsonArray{"casa"}}});
    const QJsonObject t = row("tasks", "t1");
    EXPECT_EQ(t["title"], "Comprar pan");
    EXPECT_EQ(t["is_important"], 1);
    EXPECT_EQ(t["labels"], "[\"casa\"]");
    EXPECT_EQ(t["created_by"], "u1");
    EXPECT_EQ(t["updated_by"], "u1");
    EXPECT_EQ(t["created_at"], kNow);
    EXPECT_EQ(t["recur_from"], "due");  // defaults for what the fields lack
    EXPECT_EQ(t["postponed"], 0);
    EXPECT_EQ(t["position"], "");

    // A create lacking its list or its title is dropped without an exception and leaves no row.
    upsert("task", "t2", {{"title", "Sin lista"}});
    upsert("task", "t3", {{"list_id", "l1"}});
    EXPECT_EQ(count("tasks"), 1);
}

// Each case runs on a new task: create it, apply "before" if there is any, then apply "change" and
// compare.
TEST_F(StoreTest, CompletionArchiveAndDueDateStamps) {
    struct Case {
        const char* name;
        QJsonObject before;  // applied first
        QJsonObject change;
        // Names only the columns of interest; the others are not compared.
        QJsonObject expect;
    };
    const QJsonValue null = kNullValue;
    // Reopening clears the completer and the archive time together. When one change both reopens
    // and archives, the archive time is set again, so it ends up as kNow and not null. Removing
    // the date removes the time too, but a time can be set alone.
    const Case cases[] = {
        {"complete", {}, {{"completed_at", "2025-03-10T08:59:00.000Z"}},
         {{"completed_at", "2025-03-10T08:59:00.000Z"}, {"completed_by", "u1"}}},
        {"reopen clears completer and archive",
         {{"completed_at", "2025-03-09T10:00:00.000Z"}, {"archived", true}},
         {{"completed_at", null}},
         {{"completed_at", null}, {"completed_by", null}, {"archived_at", null}}},
        {"archive", {}, {{"archived", true}}, {{"archived_at", kNow}}},
        {"unarchive", {{"archived", true}}, {{"archived", false}}, {{"archived_at", null}}},
        {"archived wins over reopening", {{"completed_at", "2025-03-09T10:00:00.000Z"}},
         {{"completed_at", null}, {"archived", true}}, {{"archived_at", kNow}, {"completed_by", null}}},
        {"no date, no time", {{"due_date", "2025-03-12"}, {"due_time", "10:00"}}, {{"due_date", null}},
         {{"due_date", null}, {"due_time", null}}},
        {"time alone stays", {{"due_date", "2025-03-12"}}, {{"due_time", "10:00"}},
         {{"due_date", "2025-03-12"}, {"due_time", "10:00"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("t%1").arg(++n);
        upsert("task", id, {{"list_id", "l1"}, {"title", "x"}});
        if (!c.before.isEmpty()) upsert("task", id, c.before);
        clock.advanceMs(0);
        upsert("task", id, c.change);
        const QJsonObject t = row("tasks", id);
        for (auto it = c.expect.begin(); it != c.expect.end(); ++it)
            EXPECT_EQ(t[it.key()], it.value()) << it.key().toStdString();
        // updated_at comes from the clock, even in the first case, where the completion time sent
        // is a minute earlier.
        EXPECT_EQ(t["updated_at"], kNow);
    }
}

// A change counts as a postponement only if the task had a due date, is open both before and after
// the change, and the new date is later than the stored one.
TEST_F(StoreTest, PostponingAnOpenTaskIsCounted) {
    struct Case {
        const char* name;
        QJsonValue storedDue;  // null: none
        bool storedDone;
        QJsonObject change;
        int postponed;
    };
    // "moved while completing" has a later date but counts 0, because the same change closes the
    // task.
    const Case cases[] = {
        {"later", "2025-03-10", false, {{"due_date", "2025-03-12"}}, 1},
        {"earlier", "2025-03-10", false, {{"due_date", "2025-03-09"}}, 0},
        {"same", "2025-03-10", false, {{"due_date", "2025-03-10"}}, 0},
        {"first date", kNullValue, false, {{"due_date", "2025-03-12"}}, 0},
        {"removed", "2025-03-10", false, {{"due_date", kNullValue}}, 0},
        {"completed task", "2025-03-10", true, {{"due_date", "2025-03-12"}}, 0},
        {"moved while completing", "2025-03-10", false,
         {{"due_date", "2025-03-12"}, {"completed_at", kNow}}, 0},
        {"title only", "2025-03-10", false, {{"title", "otro"}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("t%1").arg(++n);
        QJsonObject create{{"list_id", "l1"}, {"title", "x"}, {"due_date", c.storedDue}};
        // Completed already at creation, so the later change meets a closed task.
        if (c.storedDone) create["completed_at"] = kNow;
        upsert("task", id, create);
        upsert("task", id, c.change);
        EXPECT_EQ(col("tasks", id, "postponed"), c.postponed);
    }

    // The count goes on from the stored value; moving back does not undo it.
    upsert("task", "t1", {{"due_date", "2025-03-15"}});
    // t1 is the "later" case, at 1 with 12 March stored. Moving to the 15th makes it 2, and moving
    // back to the 11th leaves it at 2.
    upsert("task", "t1", {{"due_date", "2025-03-11"}});
    EXPECT_EQ(col("tasks", "t1", "postponed"), 2);
}

// Covers the finished row alone. The short next ids are not UUIDs, so no new task appears, yet the
// rule still ends.
TEST_F(StoreTest, CompletingARepeatingTaskEndsItsRuleOnlyWithANextId) {
    const QString rule = "FREQ=DAILY";
    upsert("task", "a", {{"list_id", "l1"}, {"title", "a"}, {"recurrence", rule}});
    upsert("task", "b", {{"list_id", "l1"}, {"title", "b"}, {"recurrence", rule}});
    upsert("task", "c", {{"list_id", "l1"}, {"title", "c"}, {"recurrence", rule}});
    // Puts c in an existing series, which completion must keep and not replace with the task's own
    // id.
    exec("UPDATE tasks SET series_id = 'serie' WHERE id = 'c'");

    upsert("task", "a", {{"completed_at", kNow}, {"next_id", "a2"}});
    EXPECT_EQ(col("tasks", "a", "recurrence"), kNullValue);
    EXPECT_EQ(col("tasks", "a", "series_id"), "a");
    EXPECT_EQ(col("tasks", "a", "completed_by"), "u1");

    // Without a next id nothing could carry the rule on, so it stays on the completed row.
    upsert("task", "b", {{"completed_at", kNow}});  // no next id
    EXPECT_EQ(col("tasks", "b", "recurrence"), rule);
    EXPECT_EQ(col("tasks", "b", "series_id"), kNullValue);

    upsert("task", "c", {{"completed_at", kNow}, {"next_id", "c2"}});
    EXPECT_EQ(col("tasks", "c", "series_id"), "serie");

    // Completing again (already completed) touches no rule.
    upsert("task", "b", {{"completed_at", kNow}, {"next_id", "b2"}});
    // b was already completed above, so a next id arriving now comes too late: only the step from
    // open to completed ends a rule.
    EXPECT_EQ(col("tasks", "b", "recurrence"), rule);
}

// The parent decides the list: whatever list a subtask names, it is stored under its parent's.
TEST_F(StoreTest, SubtasksLiveInTheirParentsListAndFollowItWholeToAnotherList) {
    putTask("p", "B");
    // Asks for list A and ends up in B.
    upsert("task", "s", {{"list_id", "A"}, {"parent_id", "p"}, {"title", "sub"}});
    EXPECT_EQ(col("tasks", "s", "list_id"), "B");

    // An existing task given a parent moves into the parent's list.
    putTask("x", "A");
    upsert("task", "x", {{"parent_id", "p"}});
    EXPECT_EQ(col("tasks", "x", "list_id"), "B");
    // Naming another list for a subtask keeps it with its parent.
    upsert("task", "x", {{"list_id", "C"}});
    EXPECT_EQ(col("tasks", "x", "list_id"), "B");

    // Moving the parent takes every depth along.
    putTask("g", "B", "s");
    putTask("gg", "B", "g");
    putTask("other", "B");
    // s and x are direct children, g is below s and gg below g, so a move that looked only one
    // level down would leave the last two in B.
    upsert("task", "p", {{"list_id", "D"}});
    for (const char* id : {"p", "s", "x", "g", "gg"}) EXPECT_EQ(col("tasks", id, "list_id"), "D") << id;
    EXPECT_EQ(col("tasks", "other", "list_id"), "B");
}

TEST_F(StoreTest, DeletingATaskRemovesItsWholeSubtreeAndWhatHangsOnIt) {
    // Server data with a parent cycle (t -> s -> g -> t) must not make the delete run forever.
    putTask("t", "l", "g");
    // A parent may be named before it exists, since the database does not enforce foreign keys.
    // The walk from t goes through s to g, then on to h and back to t, and must stop at rows
    // already visited.
    putTask("s", "l", "t");
    putTask("g", "l", "s");
    putTask("h", "l", "g");
    putTask("keep", "l");
    // One row of each kind hangs on the deleted task, on a task two levels below it, and on an
    // unrelated one that must survive.
    for (const char* id : {"t", "g", "keep"}) {
        auto& db = store->database();
        // These inserts name no columns, so they depend on the number and order of the columns in
        // each table.
        db.exec("INSERT INTO comments VALUES (?, ?, 'l', 'u1', 'hola', 'x', NULL)", QString("cm-") + id, id);
        db.exec("INSERT INTO attachments VALUES (?, ?, 'l', 'u1', 'a.pdf', 1, 'application/pdf', 'x')",
                QString("at-") + id, id);
        db.exec("INSERT INTO reminders VALUES (?, ?, 'x', NULL)", QString("r-") + id, id);
        db.exec("INSERT INTO my_day VALUES (?, '2025-03-10', '')", id);
    }

    mutate("task", "t", "delete");
    // group_concat joins all remaining ids, so equality with a single id also proves that no other
    // task is left.
    EXPECT_EQ(store->database().scalar("SELECT group_concat(id) FROM tasks")->toString(), "keep");
    for (const char* table : {"comments", "attachments", "reminders"}) EXPECT_EQ(count(table), 1) << table;
    EXPECT_EQ(count("my_day"), 1);
    EXPECT_EQ(col("comments", "cm-keep", "task_id"), "keep");
}

// ---- lists and sharing ----

TEST_F(StoreTest, NewListsAndProjects) {
    // The owner_id sent is ignored: the acting user becomes the owner and gets a member row. The
    // position goes to that row and not to the list, so each member can order lists separately.
    upsert("list", "l1", {{"name", "Casa"}, {"position", "a0"}, {"owner_id", "otro"}});
    QJsonObject l = row("lists", "l1");
    EXPECT_EQ(l["owner_id"], "u1");
    EXPECT_EQ(l["is_inbox"], 0);
    EXPECT_EQ(l["kind"], "list");
    EXPECT_EQ(l["columns"], "[]");
    EXPECT_EQ(l["status"], kNullValue);
    EXPECT_EQ(l["no_shells"], 0);
    EXPECT_EQ(l["created_at"], kNow);
    const QJsonObject m = row("members", "l1", "list_id");
    EXPECT_EQ(m["user_id"], "u1");
    EXPECT_EQ(m["role"], "owner");
    EXPECT_EQ(m["position"], "a0");

    upsert("list", "p1", {{"name", "Huerto"}, {"kind", "project"}, {"columns", QJsonArray{"Hoy", "Luego"}},
                          {"no_shells", true}});
    l = row("lists", "p1");
    // A project created without a status starts as "seed", while a plain list has none.
    EXPECT_EQ(l["status"], "seed");
    EXPECT_EQ(l["columns"], "[\"Hoy\",\"Luego\"]");
    EXPECT_EQ(l["no_shells"], 1);
    // An explicit null is not the same as a missing field: it is stored and the default does not
    // apply.
    upsert("list", "p2", {{"name", "Sin estado"}, {"kind", "project"}, {"status", kNullValue}});
    EXPECT_EQ(col("lists", "p2", "status"), kNullValue);
    // Creating a project as harvested stamps the time at once, just as a later change of status
    // does.
    upsert("list", "p3", {{"name", "Cosechado"}, {"kind", "project"}, {"status", "harvested"}});
    EXPECT_EQ(col("lists", "p3", "harvested_at"), kNow);
}

TEST_F(StoreTest, ListUpdatesAndTheHarvestTime) {
    upsert("list", "p", {{"name", "Huerto"}, {"kind", "project"}});
    // Set by SQL so that the update below has an inbox flag to try to clear.
    exec("UPDATE lists SET is_inbox = 1");
    // Of these fields only the name takes effect. Owner and inbox flag do not change through an
    // update, and the position does not reach the member row, which membership mutations move.
    upsert("list", "p", {{"name", "Huerto 2"}, {"owner_id", "otro"}, {"is_inbox", 0}, {"position", "zz"}});
    QJsonObject l = row("lists", "p");
    EXPECT_EQ(l["name"], "Huerto 2");
    EXPECT_EQ(l["owner_id"], "u1");
    EXPECT_EQ(l["is_inbox"], 1);
    EXPECT_EQ(row("members", "p", "list_id")["position"], "");

    upsert("list", "p", {{"status", "harvested"}, {"merged_into", "q"}, {"merge_name", "Q"}});
    EXPECT_EQ(col("lists", "p", "harvested_at"), kNow);
    EXPECT_EQ(col("lists", "p", "merged_into"), "q");
    clock.advanceMs(60000);
    // Sent again a minute later, to show that only entering the harvested state sets the time.
    upsert("list", "p", {{"status", "harvested"}});
    EXPECT_EQ(col("lists", "p", "harvested_at"), kNow);  // the first harvest time stays
    // Leaving the harvested state clears the time and both merge fields, so no trace of the merge
    // stays on a growing project.
    upsert("list", "p", {{"status", "growing"}});
    l = row("lists", "p");
    EXPECT_EQ(l["harvested_at"], kNullValue);
    EXPECT_EQ(l["merged_into"], kNullValue);
    EXPECT_EQ(l["merge_name"], kNullValue);
    EXPECT_EQ(l["updated_at"], "2025-03-10T09:01:00.000Z");
}

// The list id serves as the key and the acting user picks the row, so u2 keeps position "b".
TEST_F(StoreTest, MembershipUpsertOnlyMovesTheUsersOwnRow) {
    upsert("list", "l1", {{"name", "Casa"}, {"position", "a0"}});
    store->database().exec("INSERT INTO members (list_id, user_id, role, position) VALUES ('l1', 'u2', 'editor', 'b')");
    upsert("membership", "l1", {{"position", "a5"}});
    // Empty fields leave the position alone, and a list without a member row for the user does not
    // gain one, so the count stays at 2.
    upsert("membership", "l1", {});
    upsert("membership", "l9", {{"position", "c"}});
    auto& db = store->database();
    EXPECT_EQ(db.scalar("SELECT position FROM members WHERE user_id = 'u1'")->toString(), "a5");
    EXPECT_EQ(db.scalar("SELECT position FROM members WHERE user_id = 'u2'")->toString(), "b");
    EXPECT_EQ(count("members"), 2);
}

// A group is itself a row in lists, so it can hold tasks while other lists and habits point to it.
// What it holds is deleted; what only points to it stays and loses the link.
TEST_F(StoreTest, DeletingAListTakesItsTasksMembershipsAndActivityAndUnfilesWhatHungOnIt) {
    upsert("list", "area", {{"name", "Trabajo"}, {"kind", "group"}});
    upsert("list", "l1", {{"name", "Casa"}, {"group_id", "area"}});
    upsert("habit", "h1", {{"name", "Leer"}, {"area_id", "area"}});
    // The list is named only inside the JSON definition, and the filter survives the delete.
    upsert("filter", "f1", {{"name", "Filtro"}, {"definition", QJsonObject{{"list_id", "area"}}}});
    putTask("t", "area");
    putTask("s", "area", "t");
    putTask("elsewhere", "l1");
    exec("INSERT INTO activity (id, list_id, actor_id, kind, at, rev) VALUES ('a1', 'area', 'u1', 'x', 'x', 1),"
         " ('a2', 'l1', 'u1', 'x', 'x', 2)");
    // Hangs on the subtask, so it goes only if the delete reaches through the list's tasks to
    // their comments.
    exec("INSERT INTO comments VALUES ('cm', 's', 'area', 'u1', 'hola', 'x', NULL)");

    mutate("list", "area", "delete");
    EXPECT_TRUE(row("lists", "area").isEmpty());
    EXPECT_EQ(col("lists", "l1", "group_id"), kNullValue);
    EXPECT_EQ(col("habits", "h1", "area_id"), kNullValue);
    EXPECT_EQ(count("filters"), 1);
    EXPECT_EQ(store->database().scalar("SELECT group_concat(id) FROM tasks")->toString(), "elsewhere");
    EXPECT_EQ(count("comments"), 0);
    EXPECT_EQ(store->database().scalar("SELECT group_concat(list_id) FROM members")->toString(), "l1");
    EXPECT_EQ(store->database().scalar("SELECT group_concat(id) FROM activity")->toString(), "a2");
}

// ---- reminders, comments, attachments, My Day, filters ----

TEST_F(StoreTest, RelativeRemindersFollowTheDueDate) {
    upsert("task", "t", {{"list_id", "l"}, {"title", "x"}, {"due_date", "2025-03-10"}});
    // 07:30 UTC is 08:30 in Madrid, 30 minutes before the 09:00 used when a task has no due time.
    upsert("reminder", "rel", {{"task_id", "t"}, {"remind_at", "2025-03-10T07:30:00.000Z"}, {"offset_minutes", 30}});
    upsert("reminder", "abs", {{"task_id", "t"}, {"remind_at", "2025-03-09T18:00:00.000Z"}});
    EXPECT_EQ(col("reminders", "abs", "offset_minutes"), kNullValue);

    // 08:30 in Madrid: winter time (UTC+1), then summer time (UTC+2).
    upsert("task", "t", {{"due_date", "2025-04-10"}});
    // 09:00 in summer time is 07:00 UTC, less 30 minutes. Keeping the UTC time would have left it
    // at 07:30.
    EXPECT_EQ(col("reminders", "rel", "remind_at"), "2025-04-10T06:30:00.000Z");
    upsert("task", "t", {{"due_time", "18:15"}});
    // A change of time alone moves it as well: 18:15 in Madrid is 16:15 UTC, less 30 minutes. The
    // reminder without an offset does not move.
    EXPECT_EQ(col("reminders", "rel", "remind_at"), "2025-04-10T15:45:00.000Z");
    EXPECT_EQ(col("reminders", "abs", "remind_at"), "2025-03-09T18:00:00.000Z");

    // Without a date there is no moment: the reminder keeps its time.
    upsert("task", "t", {{"due_date", kNullValue}});
    EXPECT_EQ(col("reminders", "rel", "remind_at"), "2025-04-10T15:45:00.000Z");

    // An update of an existing reminder changes only what the fields carry.
    upsert("reminder", "rel", {{"offset_minutes", 60}});
    EXPECT_EQ(col("reminders", "rel", "offset_minutes"), 60);
    EXPECT_EQ(col("reminders", "rel", "task_id"), "t");
    mutate("reminder", "abs", "delete");
    EXPECT_EQ(count("reminders"), 1);
}

// The list is taken from the task, so the "otra" sent here is not stored.
TEST_F(StoreTest, CommentsTakeTheirTasksList) {
    putTask("t", "l1");
    upsert("comment", "c1", {{"task_id", "t"}, {"body", "hola"}, {"list_id", "otra"}});
    QJsonObject c = row("comments", "c1");
    EXPECT_EQ(c["list_id"], "l1");
    EXPECT_EQ(c["user_id"], "u1");
    EXPECT_EQ(c["created_at"], kNow);
    clock.advanceMs(1000);
    upsert("comment", "c1", {{"body", "adiós"}});
    // A null body is ignored and the text stays, unlike a filter's emoji, which null clears.
    upsert("comment", "c1", {{"body", kNullValue}});
    c = row("comments", "c1");
    EXPECT_EQ(c["body"], "adiós");
    EXPECT_EQ(c["updated_at"], "2025-03-10T09:00:01.000Z");
    mutate("comment", "c1", "delete");
    EXPECT_EQ(count("comments"), 0);
}

TEST_F(StoreTest, PutAttachmentStoresTheServersDescriptionWithANoticeButNoMutation) {
    QSignalSpy spy(store.get(), &LocalStore::changed);
    // url has no column in the table and is left out without an error.
    const QJsonObject a{{"id", "a1"},   {"task_id", "t"},          {"list_id", "l"},
                        {"user_id", "u1"}, {"name", "foto.jpg"}, {"size", 2048},
                        {"mime", "image/jpeg"}, {"created_at", kNow}, {"url", "ignored"}};
    store->putAttachment(a);
    // Storing the same id again replaces the row, and both calls fall under the one notice counted
    // below.
    store->putAttachment(a);
    EXPECT_EQ(count("attachments"), 1);
    EXPECT_EQ(col("attachments", "a1", "size"), 2048);
    // The description comes from the server, so nothing is queued to be sent back.
    EXPECT_EQ(store->pendingCount(), 0);
    flushEvents();
    EXPECT_EQ(spy.count(), 1);
    // An attachment without an id and the other required fields is refused with an exception,
    // where an incomplete task is dropped silently.
    EXPECT_THROW(store->putAttachment(QJsonObject{{"name", "x"}}), std::invalid_argument);

    mutate("attachment", "a1", "delete");
    EXPECT_EQ(count("attachments"), 0);
}

TEST_F(StoreTest, MyDayPlansForTodayUnlessToldAndKeepsWhatIsNotGiven) {
    // 00:30 in Madrid is 23:30 UTC on the day before, so a day taken from UTC would give
    // 2025-03-10.
    clock.setLocal(QDate(2025, 3, 11), QTime(0, 30));  // still the 10th in UTC
    upsert("my_day", "t1", {});
    QJsonObject d = row("my_day", "t1", "task_id");
    EXPECT_EQ(d["day"], "2025-03-11");
    EXPECT_EQ(d["position"], "");
    // Position and day are sent separately, to show that each update leaves the other column as it
    // was.
    upsert("my_day", "t1", {{"position", "a1"}});
    upsert("my_day", "t1", {{"day", "2025-03-12"}});
    d = row("my_day", "t1", "task_id");
    EXPECT_EQ(d["day"], "2025-03-12");
    EXPECT_EQ(d["position"], "a1");
    mutate("my_day", "t1", "delete");
    EXPECT_EQ(count("my_day"), 0);
}

// The definition is kept as JSON text, and updates change only the fields they carry, so the name
// set at creation outlives both.
TEST_F(StoreTest, SavedFilters) {
    upsert("filter", "f1", {{"name", "Urgente"}, {"definition", QJsonObject{{"important", true}}}});
    QJsonObject f = row("filters", "f1");
    EXPECT_EQ(f["definition"], "{\"important\":true}");
    EXPECT_EQ(f["emoji"], kNullValue);
    EXPECT_EQ(f["position"], "");
    upsert("filter", "f1", {{"emoji", "🔥"}});
    upsert("filter", "f1", {{"emoji", kNullValue}, {"position", "b"}});
    f = row("filters", "f1");
    EXPECT_EQ(f["name"], "Urgente");
    EXPECT_EQ(f["emoji"], kNullValue);  // an explicit null clears
    EXPECT_EQ(f["position"], "b");
    mutate("filter", "f1", "delete");
    EXPECT_EQ(count("filters"), 0);
}
