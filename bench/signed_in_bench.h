#pragma once

// What the controller benchmarks start from: a store in a fresh folder, a controller signed in
// as Ana to the in-process test server with its sync engine stopped (so the outbox only grows),
// and, for most, her list "Banco" (id "bench") with the tasks the benchmark inserts, in one
// transaction.

#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

#include <QString>
#include <functional>
#include <memory>

namespace verdanel::bench {

inline const QString kBenchList = QStringLiteral("bench");

// A controller signed in as Ana against the in-process test server, its sync engine stopped.
struct SignedInController {
    explicit SignedInController(const QDateTime& now) : clock(now) {
        server.listen();
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        ControllerServices services;
        services.store = store.get();
        services.clock = &clock;
        services.syncTimings = SyncTimings{3600000, 20, 20, 50};
        controller = std::make_unique<AppController>(services);
        test::awaitTask(controller->start());
        test::awaitTask(controller->connect(server.url()));
        test::awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), test::TestServer::kPassword));
        test::waitUntil([&] { return controller->syncEngine() && !controller->syncEngine()->isSyncing(); });
        controller->syncEngine()->dispose();
    }
    ~SignedInController() {
        controller->dispose();
        controller.reset();
        store->dispose();
    }
    QString ana() const { return controller->user()->id; }

    test::TempDir dir;
    FakeClock clock;
    test::TestServer server;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
};

struct SignedInBench : SignedInController {
    // `now` is the fake clock's time; `fill` inserts the list's tasks (database, Ana's id).
    SignedInBench(const QDateTime& now, const std::function<void(sql::Database&, const QString&)>& fill)
        : SignedInController(now) {
        const QString ana = this->ana();
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, 'Banco', ?, "
                               "'2025-01-01T00:00:00.000Z')"),
                kBenchList, ana);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', 'V')"),
                kBenchList, ana);
        fill(db, ana);
        db.execScript(QStringLiteral("COMMIT"));
    }
};

}  // namespace verdanel::bench
