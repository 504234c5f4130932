// Task operations: the mutations they queue (read back from the outbox), their messages and the
// readers that hide tasks waiting for an undoable delete.
#include "task_ops_fixture.h"

#include "core/quick_add.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {

// An explicit JSON null, which clears a field when queued. A key that is absent from the queued
// fields leaves the stored value alone, so the exact object comparisons below tell the two apart.
const QJsonValue kNull = QJsonValue(QJsonValue::Null);

// Sets only the title, leaving the rest at the defaults of QuickAdd, so each test adds just the
// properties it is about.
QuickAdd quickAdd(const QString& title) {
    QuickAdd q;
    q.title = title;
    return q;
}

}  // namespace

// ---- addTask: where the task goes and what the view gives it ----

TEST_F(TaskOpsTest, AddTaskFilesIntoTheViewsListAtTheTop) {
    // An existing task at "V" gives the new one something to go above.
    seedList("L");
    seedTask("old", "L", {{"position", "V"}});
    const auto id = ctl->addTask(ListViewRef{"L"}, "  Regar  ");
    ASSERT_TRUE(id);
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.entity, "task");
    EXPECT_EQ(op.id, *id);
    EXPECT_EQ(op.op, "upsert");
    // The whole object is compared, so an extra default slipping into a plain list view fails
    // here. The title is trimmed and the position is a key with no lower bound and "V" as its
    // upper one.
    EXPECT_EQ(op.fields, (QJsonObject{{"list_id", "L"}, {"title", "Regar"}, {"position", keyBetween(std::nullopt, "V")}}));
    // Checks the order itself, not just the call: the key must sort before "V" as a string, since
    // that is what puts the task at the top.
    EXPECT_LT(op.fields.value("position").toString(), QString("V"));
}

// A title of spaces only is empty once trimmed, so the call returns no id, shows no message and
// queues nothing.
TEST_F(TaskOpsTest, AddTaskWithABlankTitleSendsAndSaysNothing) {
    const QStringList texts = said([&] { EXPECT_FALSE(ctl->addTask(ListViewRef{inbox}, "   ")); });
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(ops().isEmpty());
}

// Areas (kinds "vision" and "group") hold lists, not tasks, so adding in one has to choose a list
// whose group_id points at it. "shared" belongs to the area but is read-only, so the task lands in
// "mine".
TEST_F(TaskOpsTest, AddTaskInAnAreaUsesItsFirstEditableListOrSaysItHasNone) {
    seedList("vision", {{"kind", "vision"}});
    seedList("shared", {{"group_id", "vision"}});
    // Lowers the role directly in the database, so that "shared" is in the area but cannot be
    // chosen.
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'shared'");
    seedList("mine", {{"group_id", "vision"}});
    seedList("empty", {{"kind", "group"}});

    ASSERT_TRUE(ctl->addTask(ListViewRef{"vision"}, "Plan"));
    EXPECT_EQ(onlyOp().fields.value("list_id"), "mine");
    // Without this the op of the first add would still be there and the emptiness check after the
    // failed add would not hold.
    clearOutbox();

    // "empty" is an area with no list in it. The add fails with a message and does not fall back
    // to the inbox.
    const QStringList texts = said([&] { EXPECT_FALSE(ctl->addTask(ListViewRef{"empty"}, "Plan")); });
    EXPECT_EQ(texts, QStringList{"Todavía no tiene listas o proyectos dentro."});
    EXPECT_TRUE(ops().isEmpty());
}

// The "all" view names no list, so the inbox is the only target. With its row gone the add is
// refused with a message, and no op is queued with a missing list.
TEST_F(TaskOpsTest, AddTaskWithoutAnInboxSaysItHasNotArrived) {
    store->database().exec("DELETE FROM lists WHERE is_inbox = 1");
    const QStringList texts = said([&] { EXPECT_FALSE(ctl->addTask(SmartViewRef{SmartView::all}, "Algo")); });
    EXPECT_EQ(texts, QStringList{"Todavía no se ha sincronizado tu bandeja. Inténtalo en un momento."});
    EXPECT_TRUE(ops().isEmpty());
}

// The quick-add list wins unless it is an area; then the view's list, else the inbox.
TEST_F(TaskOpsTest, AddTaskTargetFromQuickAdd) {
    seedList("L");
    seedList("M");
    seedList("vision", {{"kind", "vision"}});
    // The view is the fallback and quickList is what the quick add asks for. "elsewhere" is never
    // seeded, yet it is sent as given: a list the store does not know is not rejected, only one it
    // knows to be an area.
    struct Case {
        const char* name;
        ViewRef view;
        std::optional<QString> quickList;
        QString expected;
    } cases[] = {
        {"quick list", ListViewRef{"L"}, "M", "M"},
        {"quick list unknown locally", ListViewRef{"L"}, "elsewhere", "elsewhere"},
        {"quick vision, list view", ListViewRef{"L"}, "vision", "L"},
        {"quick vision, smart view", SmartViewRef{SmartView::all}, "vision", inbox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickAdd q = quickAdd("Tarea");
        q.listId = c.quickList;
        ASSERT_TRUE(ctl->addTask(c.view, "ignored", q));
        EXPECT_EQ(onlyOp().fields.value("list_id").toString(), c.expected);
        clearOutbox();
    }
}

// A filter view supplies both the list and the starting properties. "inside" is the one seeded
// list in the filter's area, so the task goes there and not to "outside".
TEST_F(TaskOpsTest, AddTaskFromASavedFilterTakesItsListsAndDefaults) {
    seedList("area", {{"kind", "group"}});
    seedList("outside");
    seedList("inside", {{"group_id", "area"}});
    // Each entry of the definition turns into a field of the new task: the assignee "me" becomes
    // the signed-in user's id and the due window "week" becomes today.
    seed("filter", "F", {{"name", "Casa"},
                         {"definition", QJsonObject{{"areas", array({"area"})},
                                                    {"labels", array({"casa", "jardin"})},
                                                    {"important", true},
                                                    {"assignee", "me"},
                                                    {"due", "week"}}}});
    QuickAdd q = quickAdd("Podar #rosal");
    // "casa" is also the filter's first label, so it must appear once in the result, while
    // "jardin", the filter's second label, is not added.
    q.labels = {"rosal", "casa"};
    ASSERT_TRUE(ctl->addTask(FilterViewRef{"F"}, "x", q));
    const QJsonObject f = onlyOp().fields;
    EXPECT_EQ(f.value("list_id"), "inside");
    // The filter's first label, then the quick-add labels without repeats.
    EXPECT_EQ(f.value("labels"), array({"casa", "rosal"}));
    EXPECT_EQ(f.value("is_important"), true);
    EXPECT_EQ(f.value("assignee_id"), ana());
    EXPECT_EQ(f.value("due_date"), today());
}

// The filter names a list that is not in the store, so nothing matches and the inbox takes the
// task.
TEST_F(TaskOpsTest, AddTaskFromASavedFilterWithoutMatchingListsGoesToTheInbox) {
    seed("filter", "F", {{"name", "Nada"}, {"definition", QJsonObject{{"lists", array({"gone"})}}}});
    ASSERT_TRUE(ctl->addTask(FilterViewRef{"F"}, "x"));
    EXPECT_EQ(onlyOp().fields.value("list_id"), inbox);
}

// First each smart view's own default is checked alone, then a quick add with every property set
// is used to show that its values win over the view's.
TEST_F(TaskOpsTest, AddTaskSmartViewDefaultsAndQuickAddOverrides) {
    struct Case {
        const char* name;
        SmartView view;
        QJsonObject expected;  // besides list_id, title, position
    } cases[] = {
        {"important", SmartView::important, {{"is_important", true}}},
        {"planned", SmartView::planned, {{"due_date", today()}}},
        {"assigned", SmartView::assigned, {{"assignee_id", ana()}}},
        {"all", SmartView::all, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ctl->addTask(SmartViewRef{c.view}, "T"));
        // The three fields common to every add are removed so that the rest can be compared
        // exactly. For "all" that must leave an empty object.
        QJsonObject f = onlyOp().fields;
        f.remove("list_id");
        f.remove("title");
        f.remove("position");
        EXPECT_EQ(f, c.expected);
        clearOutbox();
    }

    QuickAdd q = quickAdd("T");
    q.dueDate = "2025-04-01";
    q.dueTime = "18:30";
    q.recurrence = "FREQ=WEEKLY";
    q.assigneeId = "bruno";
    q.important = true;
    // The text argument is empty here, yet a task is made, because the quick add brings its own
    // title. The planned view would give today, 2025-03-10, but the quick add's 2025-04-01
    // replaces it.
    ASSERT_TRUE(ctl->addTask(SmartViewRef{SmartView::planned}, "", q));
    const QJsonObject f = onlyOp().fields;
    EXPECT_EQ(f.value("due_date"), "2025-04-01");
    EXPECT_EQ(f.value("due_time"), "18:30");
    EXPECT_EQ(f.value("recurrence"), "FREQ=WEEKLY");
    EXPECT_EQ(f.value("assignee_id"), "bruno");
    EXPECT_EQ(f.value("is_important"), true);
}

// Two ops are queued, the task first and then its my_day entry under the same id. The day starts
// empty, so its position is a key with no neighbour on either side.
TEST_F(TaskOpsTest, AddTaskInMyDayAlsoPutsItIntoTodaysMyDay) {
    const auto id = ctl->addTask(SmartViewRef{SmartView::myDay}, "Hoy");
    ASSERT_TRUE(id);
    const QList<PendingOp> all = ops();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].entity, "task");
    EXPECT_EQ(all[1].entity, "my_day");
    EXPECT_EQ(all[1].id, *id);
    EXPECT_EQ(all[1].fields, (QJsonObject{{"day", today()}, {"position", keyBetween(std::nullopt, std::nullopt)}}));
}

TEST_F(TaskOpsTest, AddTaskInPlannedTriesTheAutomaticReminder) {
    // The offset is in minutes. The expected 07:00Z is 08:00 local, one hour before 09:00, as
    // local time here is one hour ahead of UTC.
    ctl->setAutoReminderOffset(60);
    // Set before the add, because whether a reminder is made depends on its moment still being in
    // the future.
    clock.setLocal(QDate(2025, 3, 10), QTime(6, 0));  // the 08:00 reminder is still ahead
    const auto id = ctl->addTask(SmartViewRef{SmartView::planned}, "Llamar");
    ASSERT_TRUE(id);
    const QList<PendingOp> all = ops();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].entity, "reminder");
    EXPECT_EQ(all[1].fields, (QJsonObject{{"task_id", *id}, {"remind_at", "2025-03-10T07:00:00.000Z"}, {"offset_minutes", 60}}));
}

// A subtask takes its parent's list and goes after the last sibling: "l" is the lower bound and
// there is no upper one. A blank title is refused as in addTask.
TEST_F(TaskOpsTest, AddSubtaskGoesLastInItsParentsList) {
    seedList("L");
    seedTask("parent", "L");
    seed("task", "s1", {{"list_id", "L"}, {"parent_id", "parent"}, {"title", "s1"}, {"position", "l"}});
    EXPECT_FALSE(ctl->addSubtask(task("parent"), " "));
    EXPECT_TRUE(ops().isEmpty());
    const auto id = ctl->addSubtask(task("parent"), " Paso ");
    ASSERT_TRUE(id);
    EXPECT_EQ(onlyOp().fields, (QJsonObject{{"list_id", "L"}, {"parent_id", "parent"}, {"title", "Paso"},
                                            {"position", keyBetween(QString("l"), std::nullopt)}}));
}

// ---- hashtags as labels, null versus absent ----

TEST_F(TaskOpsTest, SavedTitlesRetagTheLabels) {
    // "pan" is both a hashtag in the title and a label, while "urgente" is only a label. The cases
    // turn on this: taking #pan out of the title drops "pan" but must keep "urgente".
    seedTask("t", inbox, {{"title", "Comprar #pan"}, {"labels", array({"pan", "urgente"})}});
    // sent is what the caller passes and queued is what reaches the outbox. When labels come with
    // a title they are trimmed, lowercased, stripped of '#' and turned into text (7 becomes "7"),
    // and the title's hashtags are merged in. Without a title they pass through untouched, so "X"
    // stays uppercase.
    struct Case {
        const char* name;
        QJsonObject sent;
        QJsonObject queued;
    } cases[] = {
        {"same hashtags: labels untouched", {{"title", "Comprar más #pan"}}, {{"title", "Comprar más #pan"}}},
        {"new hashtag joins", {{"title", "Comprar #pan #Leche"}},
         {{"title", "Comprar #pan #Leche"}, {"labels", array({"pan", "urgente", "leche"})}}},
        {"removed hashtag leaves", {{"title", "Comprar"}}, {{"title", "Comprar"}, {"labels", array({"urgente"})}}},
        {"labels given are normalised", {{"title", "Comprar #pan"}, {"labels", QJsonArray{" #Pan", "OTRA", 7}}},
         {{"title", "Comprar #pan"}, {"labels", array({"pan", "otra", "7"})}}},
        {"null labels count as none", {{"title", "Comprar #pan"}, {"labels", kNull}},
         {{"title", "Comprar #pan"}, {"labels", array({"pan"})}}},
        {"no title: nothing added", {{"labels", array({"X"})}}, {{"labels", array({"X"})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctl->updateTask("t", c.sent);
        EXPECT_EQ(onlyOp().fields, c.queued);
        // Back to the seeded row for the next case.
        seedTask("t", inbox, {{"title", "Comprar #pan"}, {"labels", array({"pan", "urgente"})}});
    }
}

// Each setter must queue its own keys and no others, so that it cannot overwrite a property
// changed elsewhere.
TEST_F(TaskOpsTest, SinglePropertiesSendNullToClearAndOnlyTheirKeys) {
    seedTask("t", inbox, {{"is_important", true}});
    const QDate d(2025, 3, 20);
    // The calls are stored as lambdas and run one by one in the loop. setDue writes due_time every
    // time: a date without a time clears the old time, and clearing the date discards even a time
    // passed with it. setTaskDates takes the due date first and the start date second.
    struct Case {
        const char* name;
        std::function<void()> call;
        QJsonObject fields;
    } cases[] = {
        {"due with time", [&] { ctl->setDue("t", d, "09:30"); }, {{"due_date", "2025-03-20"}, {"due_time", "09:30"}}},
        {"due without time", [&] { ctl->setDue("t", d); }, {{"due_date", "2025-03-20"}, {"due_time", kNull}}},
        {"no due clears the time", [&] { ctl->setDue("t", std::nullopt, "09:30"); },
         {{"due_date", kNull}, {"due_time", kNull}}},
        {"start date", [&] { ctl->setStartDate("t", d); }, {{"start_date", "2025-03-20"}}},
        {"no start date", [&] { ctl->setStartDate("t", std::nullopt); }, {{"start_date", kNull}}},
        {"both dates", [&] { ctl->setTaskDates("t", d, QDate(2025, 3, 18)); },
         {{"start_date", "2025-03-18"}, {"due_date", "2025-03-20"}}},
        {"assign", [&] { ctl->assign("t", QString("bruno")); }, {{"assignee_id", "bruno"}}},
        {"unassign", [&] { ctl->assign("t", std::nullopt); }, {{"assignee_id", kNull}}},
        {"important flips", [&] { ctl->toggleImportant(task("t")); }, {{"is_important", false}}},
        {"bucket", [&] { ctl->setBucket("t", QString("En curso")); }, {{"bucket", "En curso"}}},
        {"first column", [&] { ctl->setBucket("t", std::nullopt); }, {{"bucket", kNull}}},
        {"update sends exactly its fields", [&] { ctl->updateTask("t", {{"notes", "n"}}); }, {{"notes", "n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        const PendingOp op = onlyOp();
        EXPECT_EQ(op.entity, "task");
        EXPECT_EQ(op.id, "t");
        // Exact equality catches an extra key as well as a wrong value. A null in the expected
        // fields must be present in the op, not just missing.
        EXPECT_EQ(op.fields, c.fields);
        clearOutbox();
    }
}

// next_id is the id for the next occurrence, so it is sent only when an open task with a rule is
// completed. Completing a task already done, or reopening one, must not produce another
// occurrence.
TEST_F(TaskOpsTest, CompletingSendsNextIdOnlyForAnOpenRepeatingTask) {
    seedTask("rule", inbox, {{"recurrence", "FREQ=DAILY"}});
    seedTask("plain", inbox);
    seedTask("done", inbox, {{"recurrence", "FREQ=DAILY"}, {"completed_at", "2025-03-09T10:00:00.000Z"}});
    struct Case {
        const char* id;
        bool completed;
        bool nextId;
    } cases[] = {{"rule", true, true}, {"plain", true, false}, {"done", true, false}, {"done", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.completed ? " complete" : " reopen"));
        ctl->setCompleted(task(c.id), c.completed);
        const QJsonObject f = onlyOp().fields;
        EXPECT_EQ(f.value("completed_at"), c.completed ? QJsonValue("2025-03-10T09:00:00.000Z") : kNull);
        EXPECT_EQ(f.contains("next_id"), c.nextId);
        // In the text form of a UUID the version digit comes after eight digits, a dash, four
        // digits and another dash, which is index 14.
        if (c.nextId) EXPECT_EQ(f.value("next_id").toString().mid(14, 1), "7");  // a version-7 UUID
        EXPECT_EQ(f.size(), c.nextId ? 2 : 1);
        clearOutbox();
        // Puts the completion back after each round, so the reopening case starts from a completed
        // row whatever the round before it wrote.
        seedTask("done", inbox, {{"completed_at", "2025-03-09T10:00:00.000Z"}});
    }
}

// ---- repeating ----

TEST_F(TaskOpsTest, SetRecurrenceMovesTheDueDateOntoTheRule) {
    // Today is Monday 2025-03-10. The undated task therefore gets today, the Monday task needs no
    // due_date at all, and the Tuesday one moves from the 11th to the next Monday, the 17th.
    seedTask("undated", inbox);
    seedTask("monday", inbox, {{"due_date", "2025-03-10"}});
    seedTask("tuesday", inbox, {{"due_date", "2025-03-11"}});
    const QString mondays = "FREQ=WEEKLY;BYDAY=MO";
    // Removing the rule sends a null recurrence and leaves the due date alone. Text that is not a
    // valid rule is still stored as given, but no due date is worked out from it.
    struct Case {
        const char* id;
        std::optional<QString> rule;
        QJsonObject fields;
    } cases[] = {
        {"undated", mondays, {{"recurrence", mondays}, {"recur_from", "due"}, {"due_date", "2025-03-10"}}},
        {"monday", mondays, {{"recurrence", mondays}, {"recur_from", "due"}}},
        {"tuesday", mondays, {{"recurrence", mondays}, {"recur_from", "due"}, {"due_date", "2025-03-17"}}},
        {"tuesday", std::nullopt, {{"recurrence", kNull}, {"recur_from", "due"}}},
        {"undated", QString("no es una regla"), {{"recurrence", "no es una regla"}, {"recur_from", "due"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ctl->setRecurrence(task(c.id), c.rule);
        EXPECT_EQ(onlyOp().fields, c.fields);
        clearOutbox();
        // Each call also changes the local row, so without this reset the second "tuesday" case
        // would start from the 17th with a rule already set.
        seedTask("tuesday", inbox, {{"due_date", "2025-03-11"}, {"recurrence", kNull}});
        seedTask("undated", inbox, {{"due_date", kNull}, {"recurrence", kNull}});
    }
    // The third argument chooses what the next date counts from. Left out, as in the cases above,
    // it is "due".
    ctl->setRecurrence(task("undated"), QString("FREQ=DAILY"), "completion");
    EXPECT_EQ(onlyOp().fields.value("recur_from"), "completion");
}

// Skipping moves the due date to the next occurrence and the start date by the same number of
// days, keeping the two-day gap: due 10 to 11, start 8 to 9. COUNT goes from 3 to 2, and the
// rewritten rule spells out INTERVAL=1.
TEST_F(TaskOpsTest, SkipOccurrenceMovesDueAndStartAndCountsDown) {
    seedTask("t", inbox, {{"due_date", "2025-03-10"}, {"start_date", "2025-03-08"}, {"recurrence", "FREQ=DAILY;COUNT=3"}});
    EXPECT_EQ(ctl->skipOccurrence(task("t")), QString("2025-03-11"));
    EXPECT_EQ(onlyOp().fields, (QJsonObject{{"due_date", "2025-03-11"}, {"start_date", "2025-03-09"},
                                            {"recurrence", "FREQ=DAILY;INTERVAL=1;COUNT=2"}}));
    clearOutbox();

    // Without a due date the skip counts from today; an endless rule keeps its text.
    seedTask("u", inbox, {{"recurrence", "FREQ=WEEKLY"}});
    // One week from today, the 10th, is the 17th. There is no start date to move and no count to
    // lower, so due_date is the only field.
    EXPECT_EQ(ctl->skipOccurrence(task("u")), QString("2025-03-17"));
    EXPECT_EQ(onlyOp().fields, (QJsonObject{{"due_date", "2025-03-17"}}));
}

// With COUNT=1 the current occurrence is the last. The skip returns nothing, clears the rule and
// says so, and the task keeps its due date as an ordinary one.
TEST_F(TaskOpsTest, SkipOccurrencePastTheLastEndsTheSeries) {
    seedTask("t", inbox, {{"title", "Pagar"}, {"due_date", "2025-03-10"}, {"recurrence", "FREQ=DAILY;COUNT=1"}});
    // Starts with a value so that the check below proves the call returned nothing, which an
    // initially empty optional could not show.
    std::optional<QString> result = QString("x");
    const QStringList texts = said([&] { result = ctl->skipOccurrence(task("t")); });
    EXPECT_FALSE(result);
    EXPECT_EQ(texts, QStringList{"Era la última: «Pagar» ya no se repite."});
    EXPECT_EQ(onlyOp().fields, (QJsonObject{{"recurrence", kNull}}));
    EXPECT_EQ(task("t").dueDate, QDate(2025, 3, 10));

    clearOutbox();
    seedTask("plain", inbox);
    // A task with no rule has nothing to skip: no date comes back and nothing is queued.
    EXPECT_FALSE(ctl->skipOccurrence(task("plain")));
    EXPECT_TRUE(ops().isEmpty());
}

// ---- labels ----

TEST_F(TaskOpsTest, SetLabelsNormalisesAndTakesDroppedHashtagsOutOfTheTitle) {
    // title is the stored title and labels the full new set. A hashtag in the title that is not in
    // the new set is removed along with the spare spaces around it. If that would leave no title,
    // as with "#Casa", only the '#' goes and the word stays.
    struct Case {
        const char* name;
        QString title;
        QStringList labels;
        QJsonObject fields;
    } cases[] = {
        {"normalised, repeats and blanks dropped", "Sin etiquetas", {"#Casa", "casa", "  "}, {{"labels", array({"casa"})}}},
        {"dropped hashtag leaves the title", "Comprar #pan  y #leche", {"leche"},
         {{"labels", array({"leche"})}, {"title", "Comprar y #leche"}}},
        {"a title that is only the tag keeps the word", "#Casa", {}, {{"labels", QJsonArray()}, {"title", "Casa"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored labels are empty on purpose: the hashtags to remove are found in the title,
        // not by comparing with the labels the row had.
        seedTask("t", inbox, {{"title", c.title}, {"labels", QJsonArray()}});
        ctl->setLabels("t", c.labels);
        EXPECT_EQ(onlyOp().fields, c.fields);
        clearOutbox();
    }
    // A task the store does not know: only the labels.
    ctl->setLabels("missing", {"a"});
    EXPECT_EQ(onlyOp().fields, (QJsonObject{{"labels", array({"a"})}}));
}

// ---- archiving, deleting with undo ----

TEST_F(TaskOpsTest, ArchiveAndDeleteSendTheirMutations) {
    // None of these ids is seeded, so the ops are queued without the tasks being in the store. The
    // order given, "b" before "a", is kept in the outbox.
    ctl->archiveTasks({"b", "a"}, true);
    ctl->deleteTask("c");
    const QList<PendingOp> all = ops();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, "b");
    // The op carries a true flag, not a time of archiving.
    EXPECT_EQ(all[0].fields, (QJsonObject{{"archived", true}}));
    EXPECT_EQ(all[1].id, "a");
    EXPECT_EQ(all[2].entity, "task");
    EXPECT_EQ(all[2].op, "delete");
    EXPECT_TRUE(all[2].fields.isEmpty());
}

// A pending delete lives only in the controller: its readers leave the task out while the row
// stays in the store and the outbox stays empty. Undo drops the pending state; commit is what
// removes the row and queues the delete.
TEST_F(TaskOpsTest, UndoableDeleteHidesTheTaskAndWritesOnlyWhenCommitted) {
    seedList("L");
    seedTask("keep", "L");
    // Completed, so that it would show up in history() as well and the check there means
    // something.
    seedTask("gone", "L", {{"completed_at", "2025-03-10T08:00:00.000Z"}});
    seedTask("parent", "L");
    seed("task", "step", {{"list_id", "L"}, {"parent_id", "parent"}, {"title", "step"}});
    auto ids = [](const QList<Task>& tasks) {
        QStringList out;
        for (const Task& t : tasks) out.append(t.id);
        out.sort();
        return out;
    };
    // Must be created before the first delete, as a spy records only the signals emitted after it
    // exists.
    QSignalSpy notices(ctl, &AppController::changed);

    ctl->deleteTaskLater("gone");
    ctl->deleteTaskLater("gone");
    ctl->deleteTaskLater("step");
    // Two notices for three calls: asking again for a delete already pending changes nothing and
    // must not notify.
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(ids(ctl->tasksFor(ListViewRef{"L"})), (QStringList{"keep", "parent"}));
    EXPECT_TRUE(ctl->subtasks("parent").isEmpty());
    EXPECT_TRUE(ctl->history().isEmpty());
    EXPECT_TRUE(ops().isEmpty());
    // Read straight from the store, which still has the row that the controller hides.
    EXPECT_TRUE(store->task("gone", today()));

    ctl->undoDelete("step");
    EXPECT_EQ(ctl->subtasks("parent").size(), 1);
    EXPECT_TRUE(ops().isEmpty());

    // The second commit finds nothing pending, so "gone" is deleted once and onlyOp below sees a
    // single op.
    ctl->commitDelete("gone");
    ctl->commitDelete("gone");
    ctl->commitDelete("step");  // undone before: nothing
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.id, "gone");
    EXPECT_EQ(op.op, "delete");
    EXPECT_FALSE(store->task("gone", today()));
}

// ---- habit, quick add, navigation ----

TEST_F(TaskOpsTest, ConvertTaskToHabitTakesPeriodDaysStepsAndTime) {
    // The rule decides period and days, with Monday as 1. Weekly with BYDAY=MO,TH becomes a daily
    // habit limited to days 1 and 4; weekly without days stays weekly on all seven. A yearly rule
    // is treated like no rule, giving a daily habit.
    struct Case {
        const char* name;
        QJsonValue rule;
        QString period;
        QJsonArray days;
    } cases[] = {
        {"weekly on days", "FREQ=WEEKLY;BYDAY=MO,TH", "daily", QJsonArray{1, 4}},
        {"no rule", kNull, "daily", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
        {"weekly", "FREQ=WEEKLY;INTERVAL=2", "weekly", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
        {"monthly", "FREQ=MONTHLY", "monthly", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
        {"yearly", "FREQ=YEARLY", "daily", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same task is seeded again with each rule, and its due_time is what must come out as
        // the habit's reminder_time.
        seedTask("t", inbox, {{"title", "Correr"}, {"recurrence", c.rule}, {"due_time", "07:15"}});
        QString id;
        const QStringList texts = said([&] { id = ctl->convertTaskToHabit(task("t")); });
        EXPECT_EQ(texts, QStringList{"«Correr» ahora es un hábito"});
        const PendingOp op = onlyOp();
        EXPECT_EQ(op.entity, "habit");
        EXPECT_EQ(op.id, id);
        EXPECT_EQ(op.fields.value("name"), "Correr");
        EXPECT_EQ(op.fields.value("period"), c.period);
        EXPECT_EQ(op.fields.value("days_of_week"), c.days);
        EXPECT_EQ(op.fields.value("reminder_time"), "07:15");
        clearOutbox();
    }
    // Subtasks become the checklist; the task itself stays as it was.
    seed("task", "s1", {{"list_id", inbox}, {"parent_id", "t"}, {"title", "Calentar"}, {"position", "V"}});
    // "V" sorts before "l", as uppercase letters come before lowercase ones, so Calentar must come
    // first in the checklist. The entries keep the ids of the subtasks.
    seed("task", "s2", {{"list_id", inbox}, {"parent_id", "t"}, {"title", "Estirar"}, {"position", "l"}});
    ctl->convertTaskToHabit(task("t"));
    EXPECT_EQ(onlyOp().fields.value("checklist"),
              (QJsonArray{QJsonObject{{"id", "s1"}, {"title", "Calentar"}}, QJsonObject{{"id", "s2"}, {"title", "Estirar"}}}));
    // Five from the loop and one from the conversion with subtasks: every call makes a new habit,
    // even for a task converted before.
    EXPECT_EQ(store->habits().size(), 6);
    EXPECT_TRUE(store->task("t", today()));
}

// Only targets that addTask could use are offered, so areas and lists where the user is a viewer
// are left out. Members come from the view's own list and exclude viewers, who cannot be assigned.
TEST_F(TaskOpsTest, QuickAddContextOffersEditableListsAndAssignableMembers) {
    seedList("L");
    seedList("area", {{"kind", "group"}});
    seedList("readonly");
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'readonly'");
    store->database().exec("INSERT INTO users (id, display_name) VALUES ('bruno', 'Bruno'), ('carla', 'Carla')");
    store->database().exec("INSERT INTO members (list_id, user_id, role) VALUES ('L', 'bruno', 'editor'), "
                           "('L', 'carla', 'viewer')");
    auto ids = [](const QList<QuickCandidate>& cs) {
        QStringList out;
        for (const QuickCandidate& c : cs) out.append(c.id);
        out.sort();
        return out;
    };
    const AppController::QuickAddContext inList = ctl->quickAddContext(ListViewRef{"L"});
    // The helper returns sorted ids, so the expected ones are sorted too and the check does not
    // depend on the inbox's id.
    QStringList editable{"L", inbox};
    editable.sort();
    EXPECT_EQ(ids(inList.lists), editable);
    EXPECT_TRUE(ids(inList.members).contains("bruno"));
    EXPECT_FALSE(ids(inList.members).contains("carla"));
    // A smart view spans many lists and has no member list of its own, so nobody is offered.
    EXPECT_TRUE(ctl->quickAddContext(SmartViewRef{SmartView::all}).members.isEmpty());
}

TEST_F(TaskOpsTest, OpenTaskAsksForItsListAndTask) {
    seedTask("t", inbox);
    QSignalSpy spy(ctl, &AppController::navigation);
    ctl->openTask(task("t"));
    // Lets pending events run before the count, so a signal delivered through the event loop is
    // counted too.
    flushEvents();
    ASSERT_EQ(spy.size(), 1);
    // The first argument of the first emission, unpacked from the QVariant the spy stored it in.
    // The view is the task's own list, here the inbox.
    const auto request = spy.at(0).at(0).value<NavigationRequest>();
    EXPECT_EQ(request.tab, QString("tasks"));
    EXPECT_EQ(request.taskId, QString("t"));
    EXPECT_EQ(request.view, ViewRef(ListViewRef{inbox}));
}
