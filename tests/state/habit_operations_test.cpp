// Habits, their period logs and the day moments: what each operation queues.
#include "operations_fixture.h"

#include "core/day_moments.h"
#include "core/habit_calendar.h"

#include <QUuid>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Runs each habit operation on a real controller and compares the queued operation field by field,
// then often reads the habits, logs or moments back to see that the store agrees. putHabit()
// creates a habit, drops the creation from the queue and returns the stored copy that the log
// operations take. logFields() checks which habit and period a queued log belongs to and hands
// back the remaining fields for an exact comparison. Operations have to be taken after each call,
// because takeOne() and the empty-queue checks look at the whole queue.
class HabitOperationsTest : public OperationsTest {
protected:
    // A stored habit read back as the screens get it.
    Habit putHabit(const QString& name, AppController::NewHabit options = {}) {
        const QString id = controller->createHabit(name, options);
        takeOps();
        // Searches all habits, archived ones included, by the id that createHabit() returned.
        for (const Habit& h : controller->allHabits())
            if (h.id == id) return h;
        // A fatal assertion cannot be used in a function that returns a value, so this records the
        // failure and the test goes on with an empty habit.
        ADD_FAILURE() << "habit not stored";
        return {};
    }
    // The log fields one call sends, without the two keys always present.
    QJsonObject logFields(const PendingOp& op, const Habit& habit, const QString& key) {
        EXPECT_EQ(op.entity, "habit_log");
        // The id is derived from the habit and the period, so repeated writes for one period land
        // on the same log instead of adding others.
        EXPECT_EQ(op.id, habitLogId(habit.id, key));
        // take() removes the key it reads, so it works on a copy. Whatever is left is what the
        // caller compares, and an unexpected extra field therefore fails the test.
        QJsonObject f = op.fields;
        EXPECT_EQ(f.take("habit_id"), QJsonValue(habit.id));
        EXPECT_EQ(f.take("period_key"), QJsonValue(key));
        return f;
    }
};

}  // namespace

TEST_F(HabitOperationsTest, CreateSendsTheDefaultsAndForcesDailyForAHabitToQuit) {
    AppController& c = ready();
    // The spaces around the name are there to be trimmed.
    const QString id = c.createHabit("  Leer  ");
    PendingOp op = takeOne();
    EXPECT_EQ(op.entity, "habit");
    EXPECT_EQ(op.id, id);
    EXPECT_TRUE(isUuid7(id));
    const QString now = "2025-03-10T09:00:00.000Z";
    // Whole objects are compared, so this also shows that the optional fields, such as the area,
    // moments, description and end, are left out when not given.
    EXPECT_EQ(op.fields, QJsonObject({{"name", "Leer"},
                                      {"icon", ""},
                                      {"color", "moss"},
                                      {"kind", "positive"},
                                      {"period", "daily"},
                                      {"days_of_week", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
                                      {"target", 1},
                                      {"unit", "veces"},
                                      {"checklist", QJsonArray()},
                                      {"reminder_time", kNull},
                                      {"started_at", now},
                                      {"initial_started_at", now}}));

    // Two of these options must not survive: a habit to quit becomes daily although weekly is
    // asked for, and a unit of only spaces falls back to "veces".
    AppController::NewHabit quit;
    quit.kind = "negative";
    quit.period = "weekly";
    quit.unit = "   ";
    quit.icon = "🚭";
    quit.checklist = {{"s1", "Tirar el mechero"}};
    quit.reminderTime = "21:00";
    // Local time in winter is one hour ahead of UTC, so 22:15 is queued as 21:15. Both start
    // fields get this moment instead of the current time.
    quit.startedAt = QDateTime(QDate(2025, 3, 1), QTime(22, 15), Qt::LocalTime);
    quit.areaId = "A1";
    quit.moments = {"m1"};
    quit.description = "  sin humo ";
    quit.endDate = QDate(2025, 12, 31);
    quit.endStreak = 30;
    c.createHabit("Fumar", quit);
    op = takeOne();
    const QString start = "2025-03-01T21:15:00.000Z";
    EXPECT_EQ(op.fields, QJsonObject({{"name", "Fumar"},
                                      {"icon", "🚭"},
                                      {"color", "moss"},
                                      {"kind", "negative"},
                                      {"period", "daily"},
                                      {"days_of_week", QJsonArray{1, 2, 3, 4, 5, 6, 7}},
                                      {"target", 1},
                                      {"unit", "veces"},
                                      {"checklist", QJsonArray{QJsonObject{{"id", "s1"}, {"title", "Tirar el mechero"}}}},
                                      {"reminder_time", "21:00"},
                                      {"started_at", start},
                                      {"initial_started_at", start},
                                      {"area_id", "A1"},
                                      {"moments", QJsonArray{"m1"}},
                                      {"description", "sin humo"},
                                      {"end_date", "2025-12-31"},
                                      {"end_streak", 30}}));
    EXPECT_EQ(c.habits().size(), 2);
}

TEST_F(HabitOperationsTest, EditArchiveDeleteAndReorderThousandApart) {
    AppController& c = ready();
    const Habit a = putHabit("A"), b = putHabit("B"), d = putHabit("C");

    // Every habit in the new order gets its own operation, with positions 1000, 2000 and 3000. The
    // gaps leave room to place one between two others later.
    c.reorderHabits({d.id, a.id, b.id});
    const QList<PendingOp> ops = takeOps();
    ASSERT_EQ(ops.size(), 3);
    const QStringList order{d.id, a.id, b.id};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ops[i].id, order[i]);
        EXPECT_EQ(ops[i].fields, QJsonObject({{"position", (i + 1) * 1000.0}}));
    }
    QStringList stored;
    for (const Habit& h : c.habits()) stored.append(h.id);
    EXPECT_EQ(stored, order);

    // Clearing a field queues an explicit null. Leaving the key out would mean that the field is
    // unchanged.
    c.updateHabit(a.id, {{"reminder_time", kNull}});
    EXPECT_EQ(takeOne().fields, QJsonObject({{"reminder_time", kNull}}));
    c.archiveHabit(a.id, true);
    EXPECT_EQ(takeOne().fields, QJsonObject({{"archived_at", "2025-03-10T09:00:00.000Z"}}));
    // An archived habit leaves habits() but stays in allHabits(), hence 2 and 3.
    EXPECT_EQ(c.habits().size(), 2);
    EXPECT_EQ(c.allHabits().size(), 3);
    c.archiveHabit(a.id, false);
    EXPECT_EQ(takeOne().fields, QJsonObject({{"archived_at", kNull}}));
    // Deleting, unlike archiving, removes the habit from allHabits() too: "A", back from the
    // archive, and "C" remain.
    c.deleteHabit(b.id);
    EXPECT_EQ(takeOne().op, "delete");
    EXPECT_EQ(c.allHabits().size(), 2);
}

TEST_F(HabitOperationsTest, ToggleCountsUpToTheTargetAndUnticksADoneLog) {
    AppController& c = ready();
    AppController::NewHabit three;
    three.target = 3;
    const Habit counted = putHabit("Agua", three);
    const QString today = "2025-03-10";

    struct Step {
        QJsonObject fields;
    };
    // With a target of 3, the first two calls leave the log pending at 1 and 2 and the third
    // completes it. The fourth finds it done, so it goes back to 0 and clears the ticked steps
    // rather than counting to 4.
    const Step steps[] = {
        {{{"status", "pending"}, {"value", 1}}},
        {{{"status", "pending"}, {"value", 2}}},
        {{{"status", "done"}, {"value", 3}}},
        {{{"status", "pending"}, {"value", 0}, {"checked_items", QJsonArray()}}},
    };
    for (const Step& s : steps) {
        // The same habit copy is passed each time, so the running count has to come from the
        // stored log.
        c.toggleHabit(counted);
        EXPECT_EQ(logFields(takeOne(), counted, today), s.fields);
    }

    // A single tick marks every step of the checklist.
    AppController::NewHabit steps2;
    steps2.checklist = {{"a", "Uno"}, {"b", "Dos"}};
    const Habit once = putHabit("Estirar", steps2);
    c.toggleHabit(once);
    EXPECT_EQ(logFields(takeOne(), once, today),
              QJsonObject({{"status", "done"}, {"value", 1}, {"checked_items", QJsonArray{"a", "b"}}}));

    // A weekly habit logs under its week; a given day picks the period.
    AppController::NewHabit weekly;
    weekly.period = "weekly";
    const Habit week = putHabit("Correr", weekly);
    // 16 March 2025 is a Sunday, the last day of ISO week 11, which began on Monday the 10th.
    c.toggleHabit(week, QDate(2025, 3, 16));
    // The returned fields are ignored; the checks inside logFields() on the period and id are the
    // point.
    logFields(takeOne(), week, "2025-W11");

    // Before 04:00 the game day is still yesterday.
    clock.setLocal(QDate(2025, 3, 11), QTime(2, 30));
    // No day is given, so the period comes from the controller's clock.
    c.toggleHabit(once);
    logFields(takeOne(), once, "2025-03-10");

    // A habit to quit is never ticked off.
    AppController::NewHabit quit;
    quit.kind = "negative";
    // putHabit() has already dropped the creation from the queue, so an empty queue here means
    // that the toggle queued nothing.
    c.toggleHabit(putHabit("Fumar", quit));
    EXPECT_TRUE(takeOps().isEmpty());
}

TEST_F(HabitOperationsTest, ChecklistTicksKeepTheCountedAmount) {
    AppController& c = ready();
    AppController::NewHabit options;
    options.checklist = {{"a", "Uno"}, {"b", "Dos"}};
    options.target = 1;
    const Habit habit = putHabit("Rutina", options);
    const QString key = "2025-03-10";

    // One step of two is ticked, so the log stays pending and no value is sent.
    c.toggleHabitChecklistItem(habit, key, "b");
    EXPECT_EQ(logFields(takeOne(), habit, key), QJsonObject({{"status", "pending"}, {"checked_items", QJsonArray{"b"}}}));
    c.toggleHabitChecklistItem(habit, key, "a");
    // Steps are kept in the order they were ticked, "b" before "a", not in checklist order. The
    // last tick also raises the value to the target of 1.
    EXPECT_EQ(logFields(takeOne(), habit, key),
              QJsonObject({{"status", "done"}, {"value", 1}, {"checked_items", QJsonArray{"b", "a"}}}));
    // Unticking a step reopens the period without erasing what was counted.
    c.toggleHabitChecklistItem(habit, key, "b");
    EXPECT_EQ(logFields(takeOne(), habit, key), QJsonObject({{"status", "pending"}, {"checked_items", QJsonArray{"a"}}}));
    // The untick sent no value, so the stored 1 from the completed checklist must still be there.
    auto log = c.habitLogFor(habit.id, key);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->value, 1);
    EXPECT_EQ(log->status, "pending");

    // An amount above the target survives the last tick.
    c.setHabitLog(habit, key, {std::nullopt, 5, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(logFields(takeOne(), habit, key), QJsonObject({{"value", 5}}));
    // Completing the checklist lifts the value to at least the target: with 5 counted and a target
    // of 1, it stays at 5.
    c.toggleHabitChecklistItem(habit, key, "b");
    EXPECT_EQ(logFields(takeOne(), habit, key),
              QJsonObject({{"status", "done"}, {"value", 5}, {"checked_items", QJsonArray{"a", "b"}}}));
    // All five writes above went to the one log of this period.
    EXPECT_EQ(c.habitLogsFor(habit.id).size(), 1);

    // Without steps there is nothing to complete.
    const Habit plain = putHabit("Sin pasos");
    // The tick is recorded even though the habit has no such step, but an empty checklist never
    // counts as complete.
    c.toggleHabitChecklistItem(plain, key, "x");
    EXPECT_EQ(logFields(takeOne(), plain, key), QJsonObject({{"status", "pending"}, {"checked_items", QJsonArray{"x"}}}));
}

TEST_F(HabitOperationsTest, RelapseBelongsToItsGameDay) {
    AppController& c = ready();
    AppController::NewHabit quit;
    quit.kind = "negative";
    const Habit habit = putHabit("Fumar", quit);

    // 02:30 in Madrid on the 11th is still the game day of the 10th.
    const QDateTime night(QDate(2025, 3, 11), QTime(2, 30), Qt::LocalTime);
    // The period comes from the moment of the relapse, not from the clock, while the exact time is
    // kept in UTC: 02:30 local is 01:30.
    c.recordHabitRelapse(habit, night, QStringLiteral("una fiesta"));
    EXPECT_EQ(logFields(takeOne(), habit, "2025-03-10"),
              QJsonObject({{"status", "failed"},
                           {"value", 0},
                           {"note", "una fiesta"},
                           {"relapsed_at", "2025-03-11T01:30:00.000Z"}}));

    // 04:00 sharp already belongs to the new game day, so this goes into a second log. Without a
    // note, the key is left out instead of being sent as null.
    c.recordHabitRelapse(habit, QDateTime(QDate(2025, 3, 11), QTime(4, 0), Qt::LocalTime), std::nullopt);
    EXPECT_EQ(logFields(takeOne(), habit, "2025-03-11"),
              QJsonObject({{"status", "failed"}, {"value", 0}, {"relapsed_at", "2025-03-11T03:00:00.000Z"}}));
    const auto log = c.habitLogFor(habit.id, "2025-03-10");
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->isFailed());
    // One log for each game day: the second relapse did not overwrite the first.
    EXPECT_EQ(c.habitLogs().size(), 2);
}

TEST_F(HabitOperationsTest, MomentsTakeTheNextPositionAndKeepTheirsWhenEdited) {
    AppController& c = ready();
    EXPECT_EQ(c.habitMoments().size(), 3);

    // Times are passed as minutes since midnight: 930 becomes "15:30" and 965 becomes "16:05",
    // with the zero filled in.
    const QString id = c.saveHabitMoment(" Siesta ", "😴", 15 * 60 + 30, 16 * 60 + 5);
    // Moments get a random UUID, unlike habits, whose ids are version 7. A text that is not a UUID
    // would fail here as well.
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    PendingOp op = takeOne();
    EXPECT_EQ(op.entity, "habit_moment");
    EXPECT_EQ(op.id, id);
    EXPECT_EQ(op.fields, QJsonObject({{"name", "Siesta"},
                                      {"icon", "😴"},
                                      {"start_time", "15:30"},
                                      {"end_time", "16:05"},
                                      {"position", 4.0}}));

    // Editing a built-in moment keeps its place; past midnight is an end before the start.
    c.saveHabitMoment("Noche", "🌙", 22 * 60, 5 * 60, QString(kNightMomentId));
    op = takeOne();
    EXPECT_EQ(op.id, kNightMomentId);
    EXPECT_EQ(op.fields.value("position"), 3.0);
    EXPECT_EQ(op.fields.value("end_time"), "05:00");

    // An explicit position wins over the stored one, and 0.5 puts this moment ahead of the
    // built-in ones.
    c.saveHabitMoment("Siesta", "😴", 0, 59, id, 0.5);
    EXPECT_EQ(takeOne().fields.value("position"), 0.5);
    EXPECT_EQ(c.habitMoments().first().id, id);

    // Built-in moments can be deleted like any other, and the rest keep their order by position.
    c.deleteHabitMoment(kMorningMomentId);
    EXPECT_EQ(takeOne().op, "delete");
    QStringList ids;
    for (const HabitMoment& m : c.habitMoments()) ids.append(m.id);
    EXPECT_EQ(ids, QStringList({id, kAfternoonMomentId, kNightMomentId}));
}
