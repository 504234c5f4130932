// Several mutations written as one transaction.
#include "store_fixture.h"

#include <stdexcept>

using namespace verdanel;
using namespace verdanel::test;

TEST_F(StoreTest, BatchCommitsEveryMutationWithOneNotice) {
    QSignalSpy notices(store.get(), &LocalStore::changed);
    store->batch([&] {
        upsert("list", "l1", {{"name", "Casa"}});
        upsert("task", "t1", {{"list_id", "l1"}, {"title", "Barrer"}});
        // Reads inside the batch see the writes before it.
        EXPECT_EQ(count("tasks"), 1);
    });
    // Sharing a transaction does not merge the mutations: each one keeps its own pending entry.
    EXPECT_EQ(store->pendingCount(), 2);
    EXPECT_EQ(col("tasks", "t1", "title"), "Barrer");
    // Events are flushed before counting so that a queued notice is included.
    flushEvents();
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(StoreTest, FailingBatchLeavesNothingAndTheStoreKeepsWorking) {
    QSignalSpy notices(store.get(), &LocalStore::changed);
    EXPECT_THROW(store->batch([&] {
        upsert("list", "l1", {{"name", "Casa"}});
        upsert("task", "t1", {{"list_id", "l1"}, {"title", "Barrer"}});
        throw std::runtime_error("disco lleno");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->pendingCount(), 0);
    EXPECT_EQ(count("tasks"), 0);
    EXPECT_EQ(count("lists"), 0);
    // Without this flush, a notice still waiting in the queue would go unseen and the zero below
    // would prove nothing.
    flushEvents();
    EXPECT_EQ(notices.count(), 0);

    // Batches do not nest: the inner call throws, and the error passes out through the outer
    // batch.
    EXPECT_THROW(store->batch([&] { store->batch([] {}); }), std::logic_error);

    // Single mutations run their own transactions again afterwards.
    upsert("list", "l2", {{"name", "Otra"}});
    EXPECT_EQ(store->pendingCount(), 1);
}
