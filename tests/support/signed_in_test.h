#pragma once

// A test with a controller signed in as Ana against the in-process test server, its first sync
// done and its engine paused, so that what the test writes stays local: a stopped engine still
// pushes a local change after a short wait, which a slow run (sanitizers, a loaded machine) would
// reach in the middle of a test, so here that wait outlasts any test.

#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <memory>

namespace verdanel::test {

class SignedInTest : public ::testing::Test {
protected:
    // Called from the test's constructor, once its own members (a clock among them) exist;
    // without a clock the store and the controller run on the real one.
    void signIn(const Clock* clock = nullptr) {
        EXPECT_TRUE(server.listen());
        const QString path = dir.path(QStringLiteral("verdanel.db"));
        store = clock ? LocalStore::open(path, *clock) : LocalStore::open(path);
        ControllerServices services;
        services.store = store.get();
        if (clock) services.clock = clock;
        services.syncTimings.changeDelayMs = 3600 * 1000;
        controller = std::make_unique<AppController>(services);
        EXPECT_FALSE(awaitTask(controller->start()).error);
        EXPECT_FALSE(awaitTask(controller->connect(server.url())).error);
        EXPECT_FALSE(awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword)).error);
        ana = controller->user()->id;
        EXPECT_TRUE(waitUntil([&] {
            return store->inbox(ana).has_value() && controller->syncEngine() && !controller->syncEngine()->isSyncing();
        }));
        controller->onPause();
        inbox = store->inbox(ana)->id;
    }
    // Called from the test's destructor once its widgets are gone.
    void signOff() {
        controller->dispose();
        controller.reset();
        flushEvents();
        store->dispose();
    }

    TempDir dir;
    TestServer server;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    QString ana;
    QString inbox;
};

}  // namespace verdanel::test
