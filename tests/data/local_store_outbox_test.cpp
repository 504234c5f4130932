/*
 * Checks the outbox side of the store's local writes. A mutation adds a queue row carrying the
 * caller's fields and, where the entity and its fields allow, changes the local tables as well.
 * pendingOps then hands rows out in seq order and removeOps drops exactly those that were sent. A
 * write that SQLite refuses must undo both halves, so the tables and the queue never disagree.
 */
#include "store_fixture.h"

#include "records/ids.h"

#include <QUuid>

using namespace verdanel;
using namespace verdanel::test;

TEST_F(StoreTest, MutateQueuesTheCallersFieldsUnchanged) {
    const QJsonObject fields{{"list_id", "l1"}, {"completed_at", "2025-03-10T09:00:00.000Z"},
                             {"next_id", "n1"}, {"archived", true}, {"cost", 30}, {"season", "spring"},
                             {"notes", kNullValue}};
    upsert("task", "t1", fields);

    const QList<PendingOp> ops = store->pendingOps(10);
    ASSERT_EQ(ops.size(), 1);
    const PendingOp& op = ops.first();
    EXPECT_EQ(QUuid::fromString(op.opId).version(), QUuid::Random);
    const QJsonObject json = op.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order in which toJson adds them.
    EXPECT_EQ(json.keys(), QStringList({"entity", "fields", "id", "op", "op_id"}));  // no seq
    EXPECT_EQ(json["entity"], "task");
    EXPECT_EQ(json["id"], "t1");
    EXPECT_EQ(json["op"], "upsert");
    EXPECT_EQ(json["op_id"], op.opId);
    EXPECT_EQ(json["fields"].toObject(), fields);
}

TEST_F(StoreTest, MutationsOutsideTheCatalogueOrWithTooLittleAreStillQueued) {
    // putTask stores the row without queueing anything; otherwise the pendingCount check below
    // would be one more than n, which is 12.
    putTask("t1", "l1");
    struct Case {
        const char* entity;
        const char* op;
        QJsonObject fields;
    };
    const Case cases[] = {
        {"membership", "delete", {}},
        {"attachment", "upsert", {{"name", "a.pdf"}}},
        {"garden_item", "delete", {}},
        {"planet", "upsert", {{"name", "x"}}},
        {"task", "delete", {}},  // id that does not exist
        {"task", "upsert", {{"list_id", "l1"}}},  // no title
        {"reminder", "upsert", {{"task_id", "t1"}}},  // no remind_at
        {"comment", "upsert", {{"task_id", "nope"}, {"body", "hola"}}},  // task not stored
        {"filter", "upsert", {{"emoji", "x"}}},
        {"habit", "upsert", {{"icon", "x"}}},
        {"habit_log", "upsert", {{"habit_id", "h1"}}},
        {"garden_item", "upsert", {{"level", 2}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        mutate(c.entity, "missing", c.op, c.fields);
        ++n;
    }
    EXPECT_EQ(store->pendingCount(), n);
    // The one task is t1 from putTask: the delete names an id that is not stored and the upsert
    // without a title creates nothing.
    EXPECT_EQ(count("tasks"), 1);
    for (const char* table : {"reminders", "comments", "filters", "habits", "habit_logs", "garden_items", "attachments"})
        EXPECT_EQ(count(table), 0) << table;

    EXPECT_TRUE(LocalStore::appliesLocally("habit_moment", "delete"));
    EXPECT_FALSE(LocalStore::appliesLocally("membership", "delete"));
    EXPECT_FALSE(LocalStore::appliesLocally("attachment", "upsert"));
}

TEST_F(StoreTest, PendingOpsReadInOrderAndRemovalTakesExactlyTheSentRows) {
    for (int i = 0; i < 205; ++i) mutate("noop", QString::number(i), "upsert");
    // 200 of the 205 rows are read and removed by their own seq. Rows 200 to 204 and the three
    // late ones must outlive the removal, which a delete by count or up to the newest seq would
    // not ensure.
    const QList<PendingOp> batch = store->pendingOps(200);
    ASSERT_EQ(batch.size(), 200);
    EXPECT_EQ(store->pendingCount(), 205);
    for (int i = 1; i < batch.size(); ++i) ASSERT_LT(batch[i - 1].seq, batch[i].seq);
    EXPECT_EQ(batch.first().id, "0");

    // Made while the push was on its way.
    for (int i = 0; i < 3; ++i) mutate("noop", QString("late%1").arg(i), "upsert");
    QList<qint64> sent;
    for (const PendingOp& op : batch) sent.append(op.seq);
    sent.append(999999);  // a number without a row is passed over
    store->removeOps(sent);

    QStringList left;
    for (const PendingOp& op : store->pendingOps(100)) left.append(op.id);
    EXPECT_EQ(left, QStringList({"200", "201", "202", "203", "204", "late0", "late1", "late2"}));
}

TEST_F(StoreTest, AFailedWriteLeavesNeitherTheChangeNorItsOutboxRow) {
    upsert("list", "l1", {{"name", "Casa"}});
    upsert("task", "t1", {{"list_id", "l1"}, {"title", "Uno"}});
    // The two good writes above owe a changed notice. It is delivered here, before the spy exists,
    // so that any signal counted later comes from the failed write.
    flushEvents();
    QSignalSpy spy(store.get(), &LocalStore::changed);

    // notes is applied before title fails its NOT NULL constraint: both must vanish.
    EXPECT_THROW(upsert("task", "t1", {{"notes", "cambiado"}, {"title", kNullValue}}), sql::SqlError);
    EXPECT_EQ(col("tasks", "t1", "notes"), "");
    EXPECT_EQ(col("tasks", "t1", "title"), "Uno");
    // The two rows are the creations of l1 and t1; the refused upsert must add no third, or the
    // next push would send a change this device does not hold.
    EXPECT_EQ(store->pendingCount(), 2);
    flushEvents();
    EXPECT_EQ(spy.count(), 0);

    // A new moment without its times fails the same way.
    EXPECT_THROW(upsert("habit_moment", "m1", {{"name", "Mañana"}}), sql::SqlError);
    EXPECT_EQ(count("habit_moments"), 0);
    EXPECT_EQ(store->pendingCount(), 2);

    // The store stays usable afterwards.
    upsert("task", "t1", {{"title", "Bien"}});
    EXPECT_EQ(col("tasks", "t1", "title"), "Bien");
}
