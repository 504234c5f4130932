// Reminders (fixed, relative, automatic), comments and My Day: what each queues.
// The clock reads Monday 2025-03-10, 10:00 in Madrid (09:00 UTC).
#include "task_ops_fixture.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QJsonValue kNull = QJsonValue(QJsonValue::Null);

}  // namespace

// The anchor is the due date with its time, read as local time. The offset is subtracted from it,
// and the result is written in UTC next to the offset itself.
TEST_F(TaskOpsTest, RelativeReminderCountsBackFromTheDueMoment) {
    seedTask("t", inbox, {{"due_date", "2025-03-12"}});
    seedTask("timed", inbox, {{"due_date", "2025-04-02"}, {"due_time", "18:30"}});
    seedTask("undated", inbox);
    // With no due date there is nothing to count back from, so the call must queue nothing.
    // Seeding does not queue anything either, or this check would fail.
    ctl->addRelativeReminder(task("undated"), 60);
    EXPECT_TRUE(ops().isEmpty());

    ctl->addRelativeReminder(task("t"), 60);  // 09:00 local without a time: 08:00 local
    // 18:30 less 30 minutes is 18:00, which is 16:00Z at UTC+2. Using the offset of the clock's
    // own day, UTC+1, would give 17:00Z. The first reminder falls before the change, so its 08:00
    // becomes 07:00Z.
    ctl->addRelativeReminder(task("timed"), 30);  // summer time by then
    const QList<PendingOp> all = ops();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].entity, "reminder");
    EXPECT_EQ(all[0].op, "upsert");
    EXPECT_EQ(all[0].fields, (QJsonObject{{"task_id", "t"}, {"remind_at", "2025-03-12T07:00:00.000Z"}, {"offset_minutes", 60}}));
    EXPECT_EQ(all[1].fields, (QJsonObject{{"task_id", "timed"}, {"remind_at", "2025-04-02T16:00:00.000Z"}, {"offset_minutes", 30}}));
    EXPECT_NE(all[0].id, all[1].id);
}

TEST_F(TaskOpsTest, FixedReminderIsWrittenInUtc) {
    // The task is not seeded here: a fixed moment needs no due date to start from. 08:15 at UTC+1
    // is 07:15Z, and the exact comparison also proves that no offset_minutes key is sent.
    ctl->addReminder("t", QDateTime(QDate(2025, 3, 11), QTime(8, 15)));  // local time
    EXPECT_EQ(onlyOp().fields, (QJsonObject{{"task_id", "t"}, {"remind_at", "2025-03-11T07:15:00.000Z"}}));
}

// A new due date brings a reminder at the automatic offset only when the task is open, has no
// reminder of its own and the reminder's moment is still ahead.
TEST_F(TaskOpsTest, AutomaticReminderAfterSetDue) {
    struct Case {
        const char* name;
        // No value means automatic reminders are switched off, which differs from an offset of
        // zero.
        std::optional<int> offset;
        std::optional<QDate> date;
        std::optional<QString> time;
        QJsonObject task;  // extra seeded fields
        bool ownReminder;
        // Expected moment in UTC, or no value when setDue must queue the task change alone. In
        // "ahead", 12:00 less 60 minutes is 11:00 local, an hour after the clock, hence 10:00Z. In
        // "passed already", 09:00 gives 08:00, two hours too late.
        std::optional<QString> remindAt;
    } cases[] = {
        {"ahead", 60, QDate(2025, 3, 10), QString("12:00"), {}, false, QString("2025-03-10T10:00:00.000Z")},
        {"passed already", 60, QDate(2025, 3, 10), QString("09:00"), {}, false, std::nullopt},
        {"switched off", std::nullopt, QDate(2025, 3, 12), std::nullopt, {}, false, std::nullopt},
        {"date cleared", 60, std::nullopt, QString("12:00"), {}, false, std::nullopt},
        {"completed", 60, QDate(2025, 3, 12), std::nullopt, {{"completed_at", "2025-03-09T10:00:00.000Z"}}, false,
         std::nullopt},
        {"own reminder, even a past one", 60, QDate(2025, 3, 12), std::nullopt, {}, true, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh task for each case keeps a reminder created in one from counting as the task's
        // own in the next.
        const QString id = QStringLiteral("t%1").arg(++n);
        seedTask(id, inbox, c.task);
        if (c.ownReminder) seed("reminder", "r" + id, {{"task_id", id}, {"remind_at", "2025-03-01T08:00:00.000Z"}});
        // Must come before setDue, which applies the offset in force at that moment. The setting
        // outlives the case, so it is set every time, also to no value.
        ctl->setAutoReminderOffset(c.offset);
        ctl->setDue(id, c.date, c.time);
        const QList<PendingOp> all = ops();
        // The due date change is queued first and the reminder, if there is one, second. The
        // assertion also guards the access to all[1] below.
        ASSERT_EQ(all.size(), c.remindAt ? 2 : 1);
        if (c.remindAt) {
            EXPECT_EQ(all[1].entity, "reminder");
            EXPECT_EQ(all[1].fields,
                      (QJsonObject{{"task_id", id}, {"remind_at", *c.remindAt}, {"offset_minutes", *c.offset}}));
        }
        clearOutbox();
    }
}

TEST_F(TaskOpsTest, MyDayEntriesGoToTheTopOfToday) {
    seedTask("a", inbox);
    seedTask("b", inbox);
    seedTask("c", inbox);
    // An entry's id is the id of its task, so a task has one entry, and adding it again rewrites
    // the day and position instead of making a second one.
    seed("my_day", "c", {{"day", "2025-03-09"}, {"position", "V"}});  // in yesterday's My Day

    ctl->addToMyDay("a");
    const PendingOp first = onlyOp();
    EXPECT_EQ(first.entity, "my_day");
    EXPECT_EQ(first.id, "a");
    // Today's list is still empty, so the key has no neighbour on either side. Yesterday's "V"
    // must not act as a bound.
    EXPECT_EQ(first.fields, (QJsonObject{{"day", "2025-03-10"}, {"position", keyBetween(std::nullopt, std::nullopt)}}));
    clearOutbox();

    ctl->addToMyDay("b");
    const QString second = onlyOp().fields.value("position").toString();
    // Positions are ordered as strings, so a smaller key means higher up.
    EXPECT_LT(second, first.fields.value("position").toString());
    clearOutbox();

    ctl->addToMyDay("c");  // moves from yesterday to today
    // The upper bound is the key of "b", the topmost entry by now, and the old position "V" is
    // dropped.
    EXPECT_EQ(onlyOp().fields, (QJsonObject{{"day", "2025-03-10"}, {"position", keyBetween(std::nullopt, second)}}));
    EXPECT_TRUE(task("c").inMyDay);
}

TEST_F(TaskOpsTest, CommentsAreTrimmedAndBlankOnesIgnored) {
    ctl->addComment("t", "   \n ");
    EXPECT_TRUE(ops().isEmpty());
    ctl->addComment("t", "  ¡Hecho!  ");
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.entity, "comment");
    EXPECT_EQ(op.fields, (QJsonObject{{"task_id", "t"}, {"body", "¡Hecho!"}}));
}

// None of these rows is seeded: a removal is queued from the id alone, without looking for the row
// first. For My Day that id is the task's.
TEST_F(TaskOpsTest, RemovalsSendEmptyDeletes) {
    ctl->deleteReminder("r");
    ctl->deleteComment("c");
    ctl->removeFromMyDay("t");
    const QList<PendingOp> all = ops();
    ASSERT_EQ(all.size(), 3);
    const QStringList entities{"reminder", "comment", "my_day"};
    const QStringList ids{"r", "c", "t"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].entity, entities[i]);
        EXPECT_EQ(all[i].id, ids[i]);
        EXPECT_EQ(all[i].op, "delete");
        EXPECT_TRUE(all[i].fields.isEmpty());
    }
}

TEST_F(TaskOpsTest, ReadersOfRemindersCommentsAndSuggestions) {
    seedTask("due", inbox, {{"due_date", "2025-03-10"}});
    seedTask("late", inbox, {{"due_date", "2025-03-01"}});
    seed("reminder", "r1", {{"task_id", "due"}, {"remind_at", "2025-03-10T11:00:00.000Z"}});
    seed("comment", "c1", {{"task_id", "due"}, {"body", "hola"}});
    EXPECT_EQ(ctl->reminders("due").size(), 1);
    EXPECT_EQ(ctl->comments("due").size(), 1);

    auto suggested = [&] {
        QStringList ids;
        for (const MyDaySuggestionGroup& g : ctl->myDaySuggestionGroups())
            for (const Task& t : g.tasks) ids.append(t.id);
        // Sorted because these checks are about which tasks are suggested, not about their order
        // or group.
        ids.sort();
        return ids;
    };
    EXPECT_EQ(suggested(), (QStringList{"due", "late"}));
    // The task leaves the suggestions as soon as the deletion is requested.
    ctl->deleteTaskLater("late");
    EXPECT_EQ(suggested(), QStringList{"due"});
}

// The suggestions button's count is the number of tasks the panel suggests, whatever keeps a
// task out of the suggestions.
TEST_F(TaskOpsTest, TheSuggestionCountIsWhatThePanelSuggests) {
    // Dates are counted from the fixture's clock, so day(0) is 2025-03-10 and day(-9) is
    // 2025-03-01.
    const auto day = [&](int days) { return isoDate(clock.today().addDays(days)); };
    seedTask("late", inbox, {{"due_date", day(-9)}, {"title", "Pagar la luz 💡"}});
    seedTask("today", inbox, {{"due_date", day(0)}, {"due_time", "18:30"}});
    seedTask("soon", inbox, {{"due_date", day(3)}});
    // One day past the window: three days ahead is still suggested, four is not.
    seedTask("far", inbox, {{"due_date", day(4)}});
    // Has no due date, so importance alone is enough to be suggested.
    seedTask("star", inbox, {{"is_important", true}, {"title", "Llamar a <b>Ana</b> & Bea"}});
    seedTask("mine", inbox, {{"due_date", day(0)}, {"assignee_id", ana()}});
    // Assigned to somebody else, so it stays out, while a task assigned to the user or to nobody
    // stays in.
    seedTask("theirs", inbox, {{"due_date", day(0)}, {"assignee_id", "otra-persona"}});
    seedTask("in-my-day", inbox, {{"due_date", day(0)}});
    seed("my_day", "in-my-day", {{"day", today()}, {"position", "a0"}});
    seedTask("done", inbox, {{"due_date", day(0)}, {"completed_at", "2025-03-01T08:00:00.000Z"}});
    // A subtask is left out even though it is due today and its parent is suggested.
    seedTask("sub", inbox, {{"due_date", day(0)}, {"parent_id", "late"}});
    seedTask("gone", inbox, {{"due_date", day(-1)}});
    ctl->deleteTaskLater("gone");

    QStringList ids;
    for (const MyDaySuggestionGroup& g : ctl->myDaySuggestionGroups())
        for (const Task& t : g.tasks) ids.append(t.id);
    ids.sort();
    // Duplicates are not removed from the ids, so a task listed in two groups would fail here as
    // well.
    EXPECT_EQ(ids, (QStringList{"late", "mine", "soon", "star", "today"}));
    EXPECT_EQ(ctl->myDaySuggestionCount(), ids.size());
}
