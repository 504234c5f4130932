/*
 * Checks what completing a repeating task writes to the local store: the finished row gives up its
 * rule, a new task appears under the id sent as next_id, and the direct subtasks and reminders are
 * copied under ids derived from that id. Each test stores its rows with upsert, calls complete,
 * then reads the tables back. Expected dates depend on the fixture's clock and on Madrid time, so
 * moving the clock changes which reminders and dates count as future.
 */
#include "store_fixture.h"

#include "records/ids.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kNow = QStringLiteral("2025-03-10T09:00:00.000Z");  // the fixture's clock
// Must be a well-formed UUID: the last test shows that a next id such as "n1" creates no
// occurrence.
const QString kNext = QStringLiteral("0195a1b2-0000-7000-8000-000000000001");

class RecurrenceStoreTest : public StoreTest {
protected:
    // Both fields go in one upsert, because the store continues a series only when the change that
    // completes an open task also brings the next id.
    void complete(const QString& id, const QString& nextId) {
        upsert("task", id, {{"completed_at", kNow}, {"next_id", nextId}});
    }
    int occurrences(const QString& series) {
        return static_cast<int>(store->database()
                                    .scalar(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE series_id = ? AND"
                                                           " completed_at IS NULL AND parent_id IS NULL"),
                                            series)
                                    ->toInteger());
    }
};

}  // namespace

// Weekly on Mondays, due Monday 24 March: the next one is due 31 March, the day after summer
// time starts in Madrid, so whole 24-hour days and local wall-clock times part ways.
TEST_F(RecurrenceStoreTest, CompletingARepeatingTaskCreatesTheNextOccurrenceWithItsSubtasksAndFutureReminders) {
    // INTERVAL=1 is written out because the store writes it into the rule of the next task, and
    // this same string is compared with that row below.
    const QString rule = "FREQ=WEEKLY;INTERVAL=1;BYDAY=MO";
    upsert("task", "t", {{"list_id", "l1"}, {"title", "Regar #plantas"}, {"recurrence", rule},
                         {"due_date", "2025-03-24"}, {"start_date", "2025-03-22"}, {"position", "a5"},
                         {"is_important", true}, {"labels", QJsonArray{"plantas"}}, {"notes", "con cuidado"}});
    // Due one day after its parent, so the copy shows that a subtask moves by the parent's shift
    // and does not take the parent's date.
    upsert("task", "s1", {{"list_id", "l1"}, {"parent_id", "t"}, {"title", "sub abierta"}, {"due_date", "2025-03-25"},
                          {"start_date", "bad"}});
    // Stored open and completed by a second upsert, so that its copy has a completion to lose.
    upsert("task", "s2", {{"list_id", "l1"}, {"parent_id", "t"}, {"title", "sub hecha"}});
    upsert("task", "s2", {{"completed_at", kNow}});
    // A grandchild: only direct subtasks are copied, so this row adds nothing to the new tasks
    // counted below.
    upsert("task", "g", {{"list_id", "l1"}, {"parent_id", "s1"}, {"title", "nieta"}});
    // A null offset means a fixed moment; a number means minutes before the task is due, where a
    // task without due_time counts as due at 09:00 local.
    const struct {
        const char* id;
        QJsonValue at;
        QJsonValue offset;
    } reminders[] = {
        {"abs", "2025-03-24T08:00:00.000Z", kNullValue},
        {"local", "2025-03-24T10:00:00", kNullValue},   // no zone: Madrid time (09:00 UTC)
        {"past", "2025-03-03T08:00:00.000Z", kNullValue},  // moved to 10 March 08:00 UTC: already past
        {"rel", "2025-03-24T07:00:00.000Z", 60},          // an hour before 09:00 local
    };
    for (const auto& r : reminders)
        upsert("reminder", r.id, {{"task_id", "t"}, {"remind_at", r.at}, {"offset_minutes", r.offset}});
    // The comment and the My Day row stay with the finished task; their counts are still 1 at the
    // end.
    upsert("comment", "c1", {{"task_id", "t"}, {"body", "nota"}});
    upsert("my_day", "t", {});
    // Five seconds separate the completion time that is sent from the moment it is applied, so the
    // checks can tell which of the two each column takes.
    clock.advanceMs(5000);
    const QString later = "2025-03-10T09:00:05.000Z";

    complete("t", kNext);

    // completed_at keeps the value sent, not the clock's. The rule has moved on to the next task,
    // and a task without a series starts one under its own id.
    const QJsonObject done = row("tasks", "t");
    EXPECT_EQ(done["completed_at"], kNow);
    EXPECT_EQ(done["recurrence"], kNullValue);
    EXPECT_EQ(done["series_id"], "t");

    const QJsonObject next = row("tasks", kNext);
    ASSERT_FALSE(next.isEmpty());
    // From 24 to 31 March is 7 days, so the start moves from 22 to 29 March and stays two days
    // ahead. Values are as SQLite holds them: true is 1 and labels is JSON text.
    const QJsonObject expected{
        {"list_id", "l1"},          {"parent_id", kNullValue},   {"title", "Regar #plantas"}, {"notes", "con cuidado"},
        {"start_date", "2025-03-29"}, {"due_date", "2025-03-31"}, {"due_time", kNullValue},     {"recurrence", rule},
        {"recur_from", "due"},      {"is_important", 1},         {"position", "a5"},          {"labels", "[\"plantas\"]"},
        {"completed_at", kNullValue}, {"completed_by", kNullValue}, {"archived_at", kNullValue}, {"postponed", 0},
        {"series_id", "t"},         {"created_by", "u1"},        {"updated_by", "u1"},        {"created_at", later},
        {"updated_at", later}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(next[it.key()], it.value()) << it.key().toStdString();

    // Direct subtasks come along open, under ids derived from the next id; dates move by 7 days.
    const QJsonObject s1 = row("tasks", uuid5(kNext, "s1"));
    EXPECT_EQ(s1["parent_id"], kNext);
    // 25 March plus 7 days.
    EXPECT_EQ(s1["due_date"], "2025-04-01");
    EXPECT_EQ(s1["start_date"], "bad");  // not a date: kept
    const QJsonObject s2 = row("tasks", uuid5(kNext, "s2"));
    EXPECT_EQ(s2["completed_at"], kNullValue);
    EXPECT_EQ(s2["due_date"], kNullValue);
    // Four rows before (t, s1, s2, g), plus the new task and the copies of s1 and s2.
    EXPECT_EQ(count("tasks"), 4 + 3);

    // Reminders: absolute ones move by whole days of 24 hours, relative ones follow the new date.
    auto reminderAt = [&](const char* id) { return col("reminders", uuid5(kNext, id), "remind_at"); };
    // Seven times 24 hours keeps 08:00 UTC, although that is 09:00 in Madrid before the change and
    // 10:00 after it.
    EXPECT_EQ(reminderAt("abs"), "2025-03-31T08:00:00.000Z");
    EXPECT_EQ(reminderAt("local"), "2025-03-31T09:00:00.000Z");
    // Worked out afresh from the new due date: 09:00 in summer time is 07:00 UTC, less 60 minutes
    // gives 06:00 UTC. A plain shift would have given 07:00.
    EXPECT_EQ(reminderAt("rel"), "2025-03-31T06:00:00.000Z");  // 08:00 in summer time
    EXPECT_EQ(col("reminders", uuid5(kNext, "rel"), "offset_minutes"), 60);
    // Only three of the four are copied, as "past" would fall before the clock's 09:00.
    EXPECT_EQ(count("reminders"), 4 + 3);
    EXPECT_EQ(count("comments"), 1);
    EXPECT_EQ(count("my_day"), 1);

    // The same completion again (a replay) creates nothing more.
    exec("UPDATE tasks SET completed_at = NULL, recurrence = 'FREQ=WEEKLY;INTERVAL=1;BYDAY=MO' WHERE id = 't'");
    // The row was reopened with its rule by plain SQL, so this runs the whole completion again and
    // meets a next id that is already taken.
    complete("t", kNext);
    EXPECT_EQ(count("tasks"), 7);
    EXPECT_EQ(count("reminders"), 7);
}

// COUNT includes the task at hand: COUNT=2 leaves COUNT=1 for the next one, and completing that
// one leaves nothing to create.
TEST_F(RecurrenceStoreTest, ACountedSeriesCarriesOneFewerAndEndsWhenUsedUp) {
    upsert("task", "t", {{"list_id", "l1"}, {"title", "x"}, {"recurrence", "FREQ=DAILY;COUNT=2"},
                         {"due_date", "2025-03-10"}});
    complete("t", kNext);
    EXPECT_EQ(col("tasks", kNext, "recurrence"), "FREQ=DAILY;INTERVAL=1;COUNT=1");
    EXPECT_EQ(col("tasks", kNext, "due_date"), "2025-03-11");

    const QString third = "0195a1b2-0000-7000-8000-000000000002";
    complete(kNext, third);
    EXPECT_TRUE(row("tasks", third).isEmpty());
    // The last task of the series is still completed in the normal way, with its completer
    // recorded.
    EXPECT_EQ(col("tasks", kNext, "completed_by"), "u1");
    EXPECT_EQ(count("tasks"), 2);
}

// With no old due date there is no distance to shift by, so the start date and the subtask's date
// are copied as they are, and the fixed reminder is not copied even though it lies in the future.
TEST_F(RecurrenceStoreTest, WithoutADueDateTheNextIsDueByTheRuleAndNothingShifts) {
    upsert("task", "t", {{"list_id", "l1"}, {"title", "x"}, {"recurrence", "FREQ=DAILY"}, {"start_date", "2025-03-01"}});
    upsert("task", "s", {{"list_id", "l1"}, {"parent_id", "t"}, {"title", "s"}, {"due_date", "2025-03-12"}});
    upsert("reminder", "r", {{"task_id", "t"}, {"remind_at", "2025-06-01T08:00:00.000Z"}});
    complete("t", kNext);
    EXPECT_EQ(col("tasks", kNext, "due_date"), "2025-03-11");  // the day after today
    EXPECT_EQ(col("tasks", kNext, "start_date"), "2025-03-01");
    EXPECT_EQ(col("tasks", uuid5(kNext, "s"), "due_date"), "2025-03-12");
    EXPECT_EQ(count("reminders"), 1);
}

TEST_F(RecurrenceStoreTest, NoOccurrenceWithoutAUsableIdRuleOrFuture) {
    struct Case {
        const char* name;
        const char* rule;
        const char* nextId;
    };
    // Each row has one obstacle. In "series over" the next daily date would be 11 March, one day
    // past UNTIL.
    const Case cases[] = {
        {"next id is not a UUID", "FREQ=DAILY", "n1"},
        {"unreadable rule", "FREQ=HOURLY", "0195a1b2-0000-7000-8000-0000000000a1"},
        {"series over", "FREQ=DAILY;UNTIL=20250310", "0195a1b2-0000-7000-8000-0000000000a2"},
        {"next id taken", "FREQ=DAILY", "0195a1b2-0000-7000-8000-0000000000a3"},
    };
    // Takes the id of the last case beforehand, in another list, so the final check can show that
    // the row was not overwritten.
    putTask("0195a1b2-0000-7000-8000-0000000000a3", "l2");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("t%1").arg(++n);
        upsert("task", id, {{"list_id", "l1"}, {"title", "x"}, {"recurrence", c.rule}, {"due_date", "2025-03-10"}});
        // A subtask gives the store something to copy, so a copy made without its parent would
        // show in the count.
        upsert("task", QString("s%1").arg(n), {{"list_id", "l1"}, {"parent_id", id}, {"title", "s"}});
        const int before = count("tasks");
        complete(id, c.nextId);
        EXPECT_EQ(count("tasks"), before);
        EXPECT_EQ(col("tasks", id, "completed_at"), kNow);  // the completion itself stays
        // The rule goes even when no next task could be made.
        EXPECT_EQ(col("tasks", id, "recurrence"), kNullValue);
    }
    EXPECT_EQ(col("tasks", "0195a1b2-0000-7000-8000-0000000000a3", "list_id"), "l2");
}
