/*
 * Exercises the store's rules for habits, habit logs, day moments and garden items by writing
 * partial field sets and reading the resulting rows back. Writes go through upsert and mutate, and
 * checks read the stored columns with row, col and count, so defaults and derived values are seen
 * as they lie in the tables. Logs and habits are tied together: deleting a habit takes its logs
 * along, and a failed log can move a negative habit's start. Time moves just where a test calls
 * clock.advanceMs, which lets timestamps be compared exactly.
 */
#include "store_fixture.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {
// What the store's clock reads until a test advances it. Stamped columns are compared as text, so
// the milliseconds and the Z must match too.
const QString kNow = QStringLiteral("2025-03-10T09:00:00.000Z");
}

// ---- habits ----

TEST_F(StoreTest, NewHabitsTakeDefaultsAndPositionsAfterTheLast) {
    upsert("habit", "h1", {{"name", "Leer"}});
    upsert("habit", "h2", {{"name", "Correr"}, {"period", "weekly"}, {"started_at", "2025-03-01T00:00:00.000Z"}});
    const QJsonObject h = row("habits", "h1");
    // Without a position, a habit goes 1000 after the last one: h1 gets 1000 in the empty table
    // and h2 gets 2000.
    EXPECT_EQ(h["position"], 1000.0);
    EXPECT_EQ(h["color"], "moss");
    EXPECT_EQ(h["kind"], "positive");
    EXPECT_EQ(h["period"], "daily");
    // Lists are stored as compact JSON text, so this comparison is of strings and a space would
    // break it.
    EXPECT_EQ(h["days_of_week"], "[1,2,3,4,5,6,7]");
    EXPECT_EQ(h["target"], 1);
    EXPECT_EQ(h["unit"], "veces");
    EXPECT_EQ(h["checklist"], "[]");
    EXPECT_EQ(h["moments"], "[]");
    EXPECT_EQ(h["description"], "");
    EXPECT_EQ(h["started_at"], kNow);
    // The initial start copies the start the habit is created with: now for h1, the given 1 March
    // for h2 below.
    EXPECT_EQ(h["initial_started_at"], kNow);
    EXPECT_EQ(h["reminder_time"], kNullValue);

    const QJsonObject h2 = row("habits", "h2");
    EXPECT_EQ(h2["position"], 2000.0);
    EXPECT_EQ(h2["period"], "weekly");
    EXPECT_EQ(h2["started_at"], "2025-03-01T00:00:00.000Z");
    EXPECT_EQ(h2["initial_started_at"], "2025-03-01T00:00:00.000Z");

    upsert("habit", "h3", {{"name", "Fumar"}, {"kind", "negative"}, {"period", "monthly"}, {"position", 5.5}});
    // A negative habit is daily whatever period is sent, so monthly is dropped. The explicit
    // position 5.5 is kept instead of becoming 3000.
    EXPECT_EQ(col("habits", "h3", "period"), "daily");
    EXPECT_EQ(col("habits", "h3", "position"), 5.5);
}

TEST_F(StoreTest, HabitUpdatesAndDeletes) {
    upsert("habit", "h1", {{"name", "Leer"}, {"period", "weekly"}});
    clock.advanceMs(1000);
    upsert("habit", "h1", {{"kind", "negative"}, {"checklist", QJsonArray{QJsonObject{{"id", "c1"}}}}});
    QJsonObject h = row("habits", "h1");
    // The update sends no period, yet turning the habit negative replaces the stored weekly. The
    // name, also not sent, stays.
    EXPECT_EQ(h["period"], "daily");
    EXPECT_EQ(h["checklist"], "[{\"id\":\"c1\"}]");
    EXPECT_EQ(h["updated_at"], "2025-03-10T09:00:01.000Z");
    EXPECT_EQ(h["name"], "Leer");

    upsert("habit_log", "lg", {{"habit_id", "h1"}, {"period_key", "2025-03-10"}, {"status", "done"}});
    // Its habit h2 has no row, which a log does not need. It is here to show that the delete
    // reaches the logs of h1 alone.
    upsert("habit_log", "other", {{"habit_id", "h2"}, {"period_key", "2025-03-10"}, {"status", "done"}});
    mutate("habit", "h1", "delete");
    EXPECT_EQ(count("habits"), 0);
    EXPECT_EQ(store->database().scalar("SELECT group_concat(id) FROM habit_logs")->toString(), "other");
}

TEST_F(StoreTest, OneLogRowPerHabitAndPeriod) {
    upsert("habit", "h1", {{"name", "Leer"}, {"target", 3}});
    upsert("habit_log", "A", {{"habit_id", "h1"}, {"period_key", "2025-03-10"}, {"value", 1},
                              {"checked_items", QJsonArray{"c1"}}, {"note", "bien"}});
    QJsonObject log = row("habit_logs", "A");
    // Without a status the log is pending; the value 1 is below the habit's target of 3.
    EXPECT_EQ(log["status"], "pending");
    EXPECT_EQ(log["checked_items"], "[\"c1\"]");

    // Another device named the same period with another id: the stored row takes the change.
    clock.advanceMs(5000);
    upsert("habit_log", "B", {{"habit_id", "h1"}, {"period_key", "2025-03-10"}, {"value", 3}, {"status", "done"}});
    EXPECT_EQ(count("habit_logs"), 1);
    log = row("habit_logs", "A");
    EXPECT_EQ(log["value"], 3);
    EXPECT_EQ(log["status"], "done");
    // The merged write carries neither checked items nor note, so those of the first device must
    // survive it.
    EXPECT_EQ(log["checked_items"], "[\"c1\"]");
    EXPECT_EQ(log["note"], "bien");
    EXPECT_EQ(log["updated_at"], "2025-03-10T09:00:05.000Z");

    // Found by id, the row keeps its own habit and period whatever the fields say.
    upsert("habit_log", "A", {{"habit_id", "h9"}, {"period_key", "2025-01-01"}, {"note", kNullValue}});
    log = row("habit_logs", "A");
    EXPECT_EQ(log["habit_id"], "h1");
    EXPECT_EQ(log["period_key"], "2025-03-10");
    // A null note becomes an empty string, unlike a null value, which is refused below.
    EXPECT_EQ(log["note"], "");

    // A present null value breaks NOT NULL: nothing is written or queued.
    const int queued = store->pendingCount();
    EXPECT_THROW(upsert("habit_log", "A", {{"value", kNullValue}}), sql::SqlError);
    EXPECT_EQ(col("habit_logs", "A", "value"), 3);
    EXPECT_EQ(store->pendingCount(), queued);
}

TEST_F(StoreTest, NegativeHabitsStartAgainAtTheirLatestRelapse) {
    const QString initial = "2025-01-01T00:00:00.000Z";
    // Both starts are equal at first, so any later difference in started_at comes from the
    // relapses in the logs.
    upsert("habit", "h", {{"name", "No fumar"}, {"kind", "negative"}, {"initial_started_at", initial},
                          {"started_at", initial}});
    upsert("habit_log", "d8", {{"habit_id", "h"}, {"period_key", "2025-03-08"}, {"status", "failed"},
                               {"relapsed_at", "2025-03-08T20:00:00.000Z"}});
    EXPECT_EQ(col("habits", "h", "started_at"), "2025-03-08T20:00:00.000Z");

    // A failure without a time relapses now.
    upsert("habit_log", "d10", {{"habit_id", "h"}, {"period_key", "2025-03-10"}, {"status", "failed"}});
    EXPECT_EQ(col("habit_logs", "d10", "relapsed_at"), kNow);
    // Of the two relapses, 8 March 20:00 and 10 March 09:00, the later one gives the start.
    EXPECT_EQ(col("habits", "h", "started_at"), kNow);

    // Marking the day done clears its relapse; the start goes back to the previous one.
    upsert("habit_log", "d10", {{"status", "done"}});
    EXPECT_EQ(col("habit_logs", "d10", "relapsed_at"), kNullValue);
    EXPECT_EQ(col("habits", "h", "started_at"), "2025-03-08T20:00:00.000Z");

    // Deleting the last relapse returns to the initial start.
    mutate("habit_log", "d8", "delete");
    EXPECT_EQ(col("habits", "h", "started_at"), initial);

    // Moving the initial start alone recomputes the current one.
    upsert("habit", "h", {{"initial_started_at", "2025-02-01T00:00:00.000Z"}});
    // No relapse is left by now, so the start follows the initial one even though started_at was
    // not sent.
    EXPECT_EQ(col("habits", "h", "started_at"), "2025-02-01T00:00:00.000Z");
}

TEST_F(StoreTest, PositiveHabitsKeepTheirRelapseTimesAndStart) {
    // No kind is sent, so the habit is positive by default and the relapse rules of the previous
    // test must not touch it.
    upsert("habit", "h", {{"name", "Leer"}, {"started_at", "2025-01-01T00:00:00.000Z"}});
    upsert("habit_log", "a", {{"habit_id", "h"}, {"period_key", "2025-03-10"}, {"status", "failed"},
                              {"relapsed_at", "2025-03-10T07:00:00.000Z"}});
    upsert("habit_log", "b", {{"habit_id", "h"}, {"period_key", "2025-03-09"}, {"status", "failed"}});
    EXPECT_EQ(col("habit_logs", "a", "relapsed_at"), "2025-03-10T07:00:00.000Z");
    // On a negative habit this failure would have been stamped with the current time; here the
    // column stays null.
    EXPECT_EQ(col("habit_logs", "b", "relapsed_at"), kNullValue);
    upsert("habit_log", "a", {{"value", 2}});
    EXPECT_EQ(col("habit_logs", "a", "relapsed_at"), "2025-03-10T07:00:00.000Z");
    EXPECT_EQ(col("habits", "h", "started_at"), "2025-01-01T00:00:00.000Z");
}

// ---- day moments ----

TEST_F(StoreTest, DeletedMomentsStayAsMarkedRowsAndComeBackOnUpsert) {
    upsert("habit_moment", "m1", {{"name", "Mañana"}, {"icon", "sun"}, {"start_time", "06:00"},
                                  {"end_time", "12:00"}, {"position", 1}});
    mutate("habit_moment", "m1", "delete");
    QJsonObject m = row("habit_moments", "m1");
    // The delete blanks the content and keeps the id with the time of deletion, so the old values
    // are not there to restore.
    EXPECT_EQ(m["name"], "");
    EXPECT_EQ(m["icon"], "");
    EXPECT_EQ(m["start_time"], "00:00");
    EXPECT_EQ(m["end_time"], "00:00");
    EXPECT_EQ(m["position"], 0.0);
    EXPECT_EQ(m["deleted_at"], kNow);

    // Upserting the same id clears deleted_at; the name and times have to be sent again because
    // the delete emptied them.
    upsert("habit_moment", "m1", {{"name", "Mañana"}, {"start_time", "06:00"}, {"end_time", "12:00"}});
    m = row("habit_moments", "m1");
    EXPECT_EQ(m["name"], "Mañana");
    EXPECT_EQ(m["start_time"], "06:00");
    EXPECT_EQ(m["deleted_at"], kNullValue);

    // A delete of a moment never stored leaves a marked row all the same.
    mutate("habit_moment", "m2", "delete");
    EXPECT_EQ(col("habit_moments", "m2", "deleted_at"), kNow);
}

// ---- garden ----

TEST_F(StoreTest, GardenItemsAddTheirCostOnlyWhenRaised) {
    upsert("garden_item", "g1", {{"kind", "muelle"}, {"cost", 50}, {"season", "spring"}});
    QJsonObject g = row("garden_items", "g1");
    EXPECT_EQ(g["level"], 1);
    // A new item starts with its whole cost as spent, here 50 at the default level 1.
    EXPECT_EQ(g["spent"], 50);
    EXPECT_EQ(g["spot"], 0);
    EXPECT_EQ(g["data"], "{}");
    EXPECT_EQ(g["created_at"], kNow);

    // The cost is added when the level sent is above the stored one. The first write goes from 1
    // to 2 and makes 50 + 30 = 80; the second finds 2 already stored, and the third lowers it to
    // 1, so both leave 80.
    const QJsonObject raise{{"level", 2}, {"cost", 30}};
    upsert("garden_item", "g1", raise);
    upsert("garden_item", "g1", raise);  // replayed after a pull: no second charge
    upsert("garden_item", "g1", {{"level", 1}, {"cost", 30}});
    g = row("garden_items", "g1");
    EXPECT_EQ(g["level"], 1);  // a lower level is written, but nothing is added
    EXPECT_EQ(g["spent"], 80);

    // There is no level in this write, so its cost of 99 is ignored while spot and data are
    // stored.
    upsert("garden_item", "g1", {{"spot", 4}, {"data", QJsonObject{{"x", 1}}}, {"cost", 99}});
    g = row("garden_items", "g1");
    EXPECT_EQ(g["spot"], 4);
    EXPECT_EQ(g["data"], "{\"x\":1}");
    EXPECT_EQ(g["spent"], 80);

    upsert("garden_item", "g2", {{"kind", "faro"}, {"level", 3}, {"spot", 2}});
    g = row("garden_items", "g2");
    EXPECT_EQ(g["level"], 3);
    // Starting at level 3 charges nothing by itself: without a cost, spent is 0.
    EXPECT_EQ(g["spent"], 0);
}
