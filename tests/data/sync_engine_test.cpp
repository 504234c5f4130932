// The sync engine against the test server over loopback HTTP, with every wait shortened.
#include "data/sync_engine.h"

#include "api_test_util.h"
#include "data/api_client.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "support/printed_lines.h"
#include "support/slowdown.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// The paths as the tests filter and fault them. A recorded request's own path has seven more
// characters in front, which the batch test cuts off with mid(7).
const QString kPush = QStringLiteral("/sync/push");
const QString kPull = QStringLiteral("/sync");
const QString kEvents = QStringLiteral("/events");

// Wires a real client, store and engine to a test server and records what the engine reports:
// rejections, refusals for lack of authorisation, status changes and reconnection delays. Tests
// steer the server with faults, run the engine and compare the server's request log with the local
// tables.
class SyncEngineTest : public ::testing::Test {
protected:
    // The order matters: the client needs the server's address and a token issued for the user,
    // and the engine keeps working on both client and store, so it is made last.
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        userId = server.anaId();
        inbox = server.inboxId(userId);
        token = server.issueToken(userId);
        api = std::make_unique<ApiClient>(server.url(), token);
        // The limits are multiplied by kSlowdown so that a slower run of the tests does not turn a
        // normal answer into a timeout.
        api->setLimits({.requestMs = 1000 * kSlowdown, .transferMs = 1000 * kSlowdown,
                        .eventsConnectMs = 1000 * kSlowdown, .eventsIdleMs = 5000 * kSlowdown});
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        makeEngine();
    }

    // The engine goes first because it works on the store; disposing the store under it would
    // leave a run or a timer with nothing to write to.
    void TearDown() override {
        engine.reset();
        store->dispose();
    }

    // Can be called again in a test to change the timings. The old engine is destroyed before the
    // new one is built, so two never sync the same store, but the recorded lists and counters
    // carry over from one to the other.
    void makeEngine(SyncTimings timings = fast()) {
        engine.reset();
        engine = std::make_unique<SyncEngine>(
            *api, *store, userId, [this](const QString& reason, int count) { rejections.append({reason, count}); },
            [this] { ++unauthorized; }, timings);
        QObject::connect(engine.get(), &SyncEngine::changed, [this] { statuses.append(engine->status()); });
        QObject::connect(engine.get(), &SyncEngine::reconnectScheduled, [this](int ms) { reconnects.append(ms); });
    }

    // The period of ten minutes keeps the periodic timer out of tests that do not ask for it. With
    // a reconnect unit of 1 ms, a back-off of 60 units lasts 60 ms.
    static SyncTimings fast() {
        return {.periodicMs = 600000, .changeDelayMs = 5, .eventDelayMs = 5, .reconnectUnitMs = 1};
    }

    // `n` new tasks in the inbox, each one waiting mutation.
    void addTasks(int n) {
        // The counter keeps rising across calls, so ids do not repeat within a test: addTasks(3)
        // then addTasks(2) gives t1 to t3, then t4 and t5.
        for (int i = 0; i < n; ++i)
            store->mutate(QStringLiteral("task"), QStringLiteral("t%1").arg(++taskCounter), QStringLiteral("upsert"),
                          {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Regar")}},
                          userId);
    }

    // Waits for the run to end, not for it to succeed: a failed run completes its task too, so the
    // caller checks the status. The assertion leaves just this helper when it fails, and the test
    // goes on.
    void syncNow(bool full = false) { ASSERT_TRUE(awaitTask(engine->sync(full)).done); }
    // Waits until no run is in flight nor about to start.
    bool settle() {
        // One wait is not enough: a request made during the run may still sit in its 5 ms delay
        // when the engine first looks idle. The 30 ms let it fire, and the second wait covers the
        // run it starts.
        if (!waitUntil([&] { return !engine->isSyncing(); })) return false;
        processFor(30);  // a debounced request may still start one
        return waitUntil([&] { return !engine->isSyncing(); });
    }

    // One number per push request that reached the server, in order, whether or not it was
    // answered well. A batch sent twice therefore counts twice.
    QList<int> pushSizes() const {
        QList<int> out;
        for (const ServerRequest& r : server.requests(kPush))
            out << int(r.json().toObject().value(QStringLiteral("mutations")).toArray().size());
        return out;
    }
    // The revision each pull started from, in order. 0 is a full pull, anything else an
    // incremental one.
    QList<qint64> pullSinces() const {
        QList<qint64> out;
        for (const ServerRequest& r : server.requests(kPull)) out << r.queryValue(QStringLiteral("since"))->toLongLong();
        return out;
    }
    int count(const QString& path) const { return int(server.requests(path).size()); }
    // A store that has not pulled yet has no revision and reads as 0, the same value its first
    // pull sends.
    qint64 localRev() { return store->meta(QStringLiteral("rev")).value_or(QStringLiteral("0")).toLongLong(); }
    int localTasks() {
        return int(store->database().scalar(QStringLiteral("SELECT COUNT(*) FROM tasks"))->toInteger());
    }
    // One server-sent event; the blank line at the end is what makes the reader deliver it. For 7
    // the data line is {"rev": 7}.
    QByteArray changeEvent(qint64 rev) { return "event: change\ndata: {\"rev\": " + QByteArray::number(rev) + "}\n\n"; }

    // Members are destroyed from the last to the first, so the engine would go before the client,
    // the store and the server even without TearDown.
    TestServer server;
    TempDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<SyncEngine> engine;
    QString userId, inbox, token;
    int taskCounter = 0;
    // One entry per call of the rejection handler: the reason it was given and how many mutations
    // it covers.
    QList<std::pair<QString, int>> rejections;
    int unauthorized = 0;
    // The status read at each changed signal, so a test can see the steps of a run and not just
    // where it ended.
    QList<SyncStatus> statuses;
    // The delays the engine announced before reconnecting, in milliseconds.
    QList<int> reconnects;
};

}  // namespace

TEST_F(SyncEngineTest, PushesInBatchesOf200ThenPullsAndApplies) {
    addTasks(450);
    EXPECT_EQ(engine->pending(), 450);
    syncNow();

    // 450 mutations fill two batches of 200 and leave 50 for the third.
    EXPECT_EQ(pushSizes(), (QList<int>{200, 200, 50}));
    EXPECT_EQ(pullSinces(), QList<qint64>{0}) << "a store without a revision pulls everything";
    QStringList order;
    for (const ServerRequest& r : server.requests()) order << r.path.mid(7);
    EXPECT_EQ(order, (QStringList{kPush, kPush, kPush, kPull}));
    // Outbox order is kept across batches.
    const QJsonArray first = server.requests(kPush)[0].json().toObject().value(QStringLiteral("mutations")).toArray();
    EXPECT_EQ(first[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("t1"));
    EXPECT_EQ(first[199].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("t200"));
    // QJsonObject returns its keys sorted, so this checks which keys are sent, whatever order the
    // engine wrote them in.
    EXPECT_EQ(first[0].toObject().keys(),
              (QStringList{"entity", "fields", "id", "op", "op_id"}));

    EXPECT_EQ(server.rowCount(userId, QStringLiteral("tasks")), 450);
    EXPECT_EQ(engine->pending(), 0);
    EXPECT_EQ(localTasks(), 450);
    // After a clean run both sides stand at the same revision, which is where the next pull
    // starts.
    EXPECT_EQ(localRev(), server.revision());
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_FALSE(engine->message());
    // The fake clock stands still unless a test moves it, so the time can be compared exactly.
    EXPECT_EQ(engine->lastSync(), clock.nowLocal());
    // Three batches and a pull still publish one start and one end.
    EXPECT_EQ(statuses, (QList<SyncStatus>{SyncStatus::syncing, SyncStatus::idle}));

    // The next run has nothing to push and pulls from the stored revision.
    server.injectChange(userId, QStringLiteral("task"), QStringLiteral("other"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Podar")}});
    // Read before the run, because the pull moves the stored revision on.
    const qint64 before = localRev();
    syncNow();
    // Still the three pushes of the first run: an empty outbox sends no push request at all.
    EXPECT_EQ(pushSizes().size(), 3);
    EXPECT_EQ(pullSinces(), (QList<qint64>{0, before}));
    EXPECT_EQ(localTasks(), 451);
}

TEST_F(SyncEngineTest, MutationsMadeDuringARunAreSentOnce) {
    // Counts of applied mutations are compared as differences from this, so the server's own
    // starting number does not matter.
    const int applied = server.appliedMutations();
    addTasks(3);
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "POST", .path = kPush});
    const auto first = startTask(engine->sync());
    // The tasks below must be added after the first batch has left; added earlier, they would
    // travel in it and the sizes would be 5 instead of 3 and 2.
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    addTasks(2);  // during the push: the same run sends them before pulling
    // Set before the held push is released. Otherwise the pull could pass before the test gets to
    // add a task during it.
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "GET", .path = kPull});
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    EXPECT_EQ(pushSizes(), (QList<int>{3, 2}));
    addTasks(1);  // during the pull: another run follows at once, by itself
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "POST", .path = kPush});
    server.releaseHeld();

    // The first run is over and a push is already held again, with no call from the test in
    // between: the engine started the second run for the task it found waiting.
    ASSERT_TRUE(waitUntil([&] { return first->done && server.heldRequests() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(settle());
    EXPECT_EQ(pushSizes(), (QList<int>{3, 2, 1}));
    EXPECT_EQ(count(kPull), 2);
    // A set drops repeats, so six ids out of 3 + 2 + 1 mutations mean that none was sent under a
    // new id. The applied count below rules out that one took effect twice.
    QSet<QString> opIds;
    for (const ServerRequest& r : server.requests(kPush))
        for (const QJsonValue& m : r.json().toObject().value(QStringLiteral("mutations")).toArray())
            opIds.insert(m.toObject().value(QStringLiteral("op_id")).toString());
    EXPECT_EQ(opIds.size(), 6);
    EXPECT_EQ(server.appliedMutations(), applied + 6);
    EXPECT_EQ(engine->pending(), 0);
    EXPECT_EQ(localTasks(), 6);
}

TEST_F(SyncEngineTest, RejectionsReachTheHandlerAndMakeThePullOfTheRunFull) {
    // Without this the first pull would start from 0 anyway, and a full pull after a rejection
    // could not be told from an ordinary one.
    syncNow();  // the store has a revision from here on
    // The reason passed on is the first message that has text. A missing message and an empty one
    // are both skipped, as in {null, "No puedes editar esta lista."}, and when none has text the
    // engine says "sin motivo".
    const struct {
        QList<std::optional<QString>> messages;
        QString reason;
    } cases[] = {
        {{QStringLiteral("Cambio no permitido"), QStringLiteral("Cambio no permitido"), QStringLiteral("Cambio no permitido")},
         QStringLiteral("Cambio no permitido")},
        {{std::nullopt, QStringLiteral("No puedes editar esta lista.")}, QStringLiteral("No puedes editar esta lista.")},
        {{QString(), QStringLiteral("Segundo motivo")}, QStringLiteral("Segundo motivo")},
        {{std::nullopt, std::nullopt}, QStringLiteral("sin motivo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        rejections.clear();
        // Each call queues one rejection with its own message, so the mutations of the next batch
        // are refused in this order.
        for (const auto& m : c.messages) server.rejectNext(1, m);
        const int applied = server.appliedMutations();
        // With three messages, four tasks are pushed: three are refused and one is applied.
        addTasks(int(c.messages.size()) + 1);  // the last one is accepted
        syncNow();
        // One call for the whole batch, with the number refused, not one call per mutation.
        EXPECT_EQ(rejections, (QList<std::pair<QString, int>>{{c.reason, int(c.messages.size())}}));
        // A refused change is already in the local tables, and an incremental pull would not bring
        // back a row the server never changed. Starting from 0 replaces it with the server's
        // state.
        EXPECT_EQ(pullSinces().last(), 0);
        EXPECT_EQ(engine->pending(), 0) << "rejected mutations leave the outbox too";
        EXPECT_EQ(server.appliedMutations(), applied + 1);
        // The full pull replaced the local rows: only what the server accepted is left.
        EXPECT_EQ(localTasks(), server.rowCount(userId, QStringLiteral("tasks")));
        EXPECT_EQ(engine->status(), SyncStatus::idle);

        syncNow();
        EXPECT_NE(pullSinces().last(), 0) << "only the pull of the same run is full";
    }
}

// The engine clears a batch from the outbox only when the answer holds one result for each
// mutation in it; a successful HTTP status alone is not enough.
TEST_F(SyncEngineTest, APushAnswerWithoutAResultPerMutationKeepsTheBatch) {
    syncNow();
    addTasks(4);
    const int applied = server.appliedMutations();
    // None of these gives four results for the four mutations. The fourth comes closest with
    // three, and even then no part of the batch is taken as delivered.
    const char* answers[] = {
        "{}",
        R"({"results": null})",
        R"({"results": {"status": "applied"}})",
        R"({"results": [{"status": "applied"}, {"status": "applied"}, {"status": "applied"}]})",
        "[]",
        "",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        const int pulls = count(kPull);
        // The fault is used up by this run's single push, so each pass needs its own and the run
        // after the loop meets none.
        server.addFault({.kind = ServerFault::Kind::Fail, .method = "POST", .path = kPush, .status = 200, .body = answer});
        syncNow();
        EXPECT_EQ(engine->status(), SyncStatus::error);
        EXPECT_EQ(engine->message(), QStringLiteral("No se pudo sincronizar: el servidor no confirmó los cambios enviados"));
        EXPECT_EQ(engine->pending(), 4) << "nothing says the server kept them";
        EXPECT_EQ(count(kPull), pulls) << "the run ends at the push";
    }
    EXPECT_TRUE(rejections.isEmpty());
    // The faulty answers were given in place of handling the push, so the server has applied
    // nothing so far.
    EXPECT_EQ(server.appliedMutations(), applied);

    // The next run delivers them.
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_EQ(engine->pending(), 0);
    EXPECT_EQ(server.appliedMutations(), applied + 4);
    EXPECT_EQ(localTasks(), 4);
}

TEST_F(SyncEngineTest, ATrickledPushAnswerEndsAtTheDeadlineAndTheNextRunSendsTheNextEdit) {
    // The limits on silence are 400 ms, well above the 100 ms between bytes, so they never trip
    // here. Just the 1500 ms limit on the whole request can end it.
    api->setLimits({.requestMs = 400, .transferMs = 400, .eventsConnectMs = 1000, .eventsIdleMs = 5000,
                    .requestDeadlineMs = 1500});
    makeEngine();
    // Status and message are kept in pairs as they are published. The follow-up run starts by
    // itself and overwrites the error, so reading the engine afterwards could miss it.
    QList<std::pair<SyncStatus, std::optional<QString>>> published;
    QObject::connect(engine.get(), &SyncEngine::changed, [&] { published.append({engine->status(), engine->message()}); });
    syncNow();
    addTasks(1);
    // One byte of the answer every 100 ms: never silent for the idle limit, done only after minutes.
    server.addFault({.kind = ServerFault::Kind::Trickle, .method = "POST", .path = kPush, .delayMs = 100});
    QElapsedTimer elapsed;
    elapsed.start();
    const auto run = startTask(engine->sync());
    // The first batch must be on its way before the second edit is made, or both would go out
    // together and the sizes would not be 1 and 2.
    ASSERT_TRUE(waitUntil([&] { return count(kPush) == 1; }));
    addTasks(1);            // the next edit, made while the run hangs on the answer
    engine->requestSync();  // folds into one more run

    ASSERT_TRUE(waitUntil([&] { return run->done; }, 4000));
    // The upper bound shows that the run did not wait for the slow answer to finish; the lower one
    // shows that the 400 ms limits did not end it early.
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_GE(elapsed.elapsed(), 1400);
    const std::pair<SyncStatus, std::optional<QString>> timedOut{SyncStatus::error, apitext::tooSlow};
    EXPECT_TRUE(published.contains(timedOut));

    // The next run starts by itself and sends both edits; the first, already kept by the server,
    // is not applied twice.
    ASSERT_TRUE(settle());
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_EQ(engine->pending(), 0);
    // The first edit stayed in the outbox because its answer never completed, so the second push
    // carries it again along with the new one.
    ASSERT_EQ(pushSizes(), (QList<int>{1, 2}));
    EXPECT_EQ(server.rowCount(userId, QStringLiteral("tasks")), 2);
    EXPECT_EQ(localTasks(), 2);
}

// The need for a full pull outlives the run that found it, and is cleared by a full pull that
// succeeds.
TEST_F(SyncEngineTest, AFailedFullPullIsFullAgainNextTime) {
    syncNow();
    // The rejection makes this run's pull a full one, and the 500 below then makes that pull fail.
    // The rejected mutation has already left the outbox, so no later push would bring the need up
    // again.
    server.rejectNext(1);
    addTasks(1);
    server.addFault({.kind = ServerFault::Kind::Fail, .method = "GET", .path = kPull, .status = 500});
    syncNow();
    EXPECT_EQ(rejections.size(), 1);
    EXPECT_EQ(engine->status(), SyncStatus::error);
    EXPECT_EQ(engine->message(), QStringLiteral("Error del servidor (500)."));
    EXPECT_EQ(pullSinces().last(), 0);

    // Nothing is rejected in this run; it starts from 0 solely because the earlier full pull did
    // not go through.
    syncNow();
    EXPECT_EQ(pullSinces().last(), 0);
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    // With the full pull done, the next one starts from the stored revision again.
    syncNow();
    EXPECT_EQ(pullSinces().last(), server.revision());

    // An explicit full sync.
    syncNow(true);
    EXPECT_EQ(pullSinces().last(), 0);
}

// Another device's task that the store cannot take (no title): the run fails naming the row and
// the engine's reason, nothing of the answer stays, and a full pull that failed is full again.
TEST_F(SyncEngineTest, APulledRowTheStoreRefusesIsNamedAndNothingOfItStays) {
    syncNow();
    const qint64 rev = localRev();
    const int tasks = localTasks();
    // A good row that travels in the same answer as the bad one. It could be stored by itself, so
    // its absence later shows that the whole answer is undone together.
    ASSERT_TRUE(server.injectChange(userId, "task", "buena", "upsert", {{"list_id", inbox}, {"title", "Regar #huerto"}})
                    .isEmpty());
    ASSERT_TRUE(server.injectChange(userId, "task", "rota", "upsert", {{"list_id", inbox}, {"title", QJsonValue()}})
                    .isEmpty());
    const QString said = QStringLiteral(
        "sync: pull: the tasks row \"rota\" was refused: NOT NULL constraint failed: tasks.title");
    PrintedLines printed;
    // The incremental pass comes first: once the full pull has failed, later runs would start from
    // 0 as well.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        syncNow(full);
        EXPECT_EQ(pullSinces().last(), full ? 0 : rev);
        EXPECT_EQ(engine->status(), SyncStatus::error);
        EXPECT_EQ(engine->message(), QStringLiteral("No se pudo sincronizar: el servidor envió una tarea («rota») que"
                                                    " este equipo no puede guardar: le falta «title»"));
        // (The same failure twice in a row is logged once.)
        EXPECT_EQ(printed.startingWith(QStringLiteral("sync:")), QStringList{said}) << printed.lines().join('\n').toStdString();
        // The revision must stay where it was. Had it moved on, the next incremental pull would
        // skip the rows that were refused here.
        EXPECT_EQ(localRev(), rev);
        EXPECT_EQ(localTasks(), tasks);
        EXPECT_FALSE(store->task(QStringLiteral("buena"), QStringLiteral("2025-03-10")));
        // Asks SQLite itself whether the file is still sound after the undone write.
        EXPECT_EQ(store->database().scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
    }
    syncNow();
    EXPECT_EQ(pullSinces().last(), 0) << "the full pull that failed is asked for again";

    // Once the server holds a title the row goes through.
    ASSERT_TRUE(server.injectChange(userId, "task", "rota", "upsert", {{"title", "Podar"}}).isEmpty());
    syncNow();
    EXPECT_EQ(pullSinces().last(), 0);
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_EQ(localRev(), server.revision());
    // Both rows arrive now, the good one and the repaired one.
    EXPECT_EQ(localTasks(), tasks + 2);
    syncNow();
    EXPECT_EQ(pullSinces().last(), server.revision());
}

TEST_F(SyncEngineTest, ABatchWhoseAnswerWasLostIsResentWithoutDuplicates) {
    const int applied = server.appliedMutations();
    addTasks(2);
    // The server applies the push and then closes the connection without answering. The fault
    // stays on because the network layer may repeat a dropped request by itself, and the repeat
    // would otherwise get an answer.
    server.addFault({.kind = ServerFault::Kind::DropAfterHandling, .method = "POST", .path = kPush,
                     .times = TestServer::kAlways});
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::offline);
    EXPECT_EQ(engine->message(), apitext::noConnection);
    EXPECT_EQ(engine->pending(), 2) << "the outbox keeps a batch whose answer did not arrive";
    EXPECT_EQ(count(kPull), 0);
    // The server has taken both changes although the engine has to treat them as undelivered.
    EXPECT_EQ(server.appliedMutations(), applied + 2);

    server.clearFaults();
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_EQ(engine->pending(), 0);
    // The same number as before the resend: the server recognises the mutations it already
    // applied, so sending them again is harmless.
    EXPECT_EQ(server.appliedMutations(), applied + 2);
    EXPECT_EQ(server.rowCount(userId, QStringLiteral("tasks")), 2);
    EXPECT_EQ(localTasks(), 2);
}

TEST_F(SyncEngineTest, FailuresEndTheRunWithStatusAndMessageAndSyncRecovers) {
    // A connection that fails or falls silent ends as offline; an answer that arrives but cannot
    // be used ends as error. The engine shows the server's own message when there is one.
    const struct {
        const char* name;
        ServerFault fault;
        SyncStatus status;
        QString message;
        bool storeUntouched;
    } cases[] = {
        {"stalled body",
         {.kind = ServerFault::Kind::StallBody, .method = "GET", .path = kPull, .times = TestServer::kAlways,
          .status = 200, .body = "{\"rev\":"},
         SyncStatus::offline, apitext::noResponse, true},
        {"dropped connection",
         {.kind = ServerFault::Kind::Drop, .method = "GET", .path = kPull, .times = TestServer::kAlways},
         SyncStatus::offline, apitext::noConnection, true},
        {"500 without JSON",
         {.kind = ServerFault::Kind::Fail, .path = kPull, .status = 500, .body = "<h1>Oops</h1>", .contentType = "text/html"},
         SyncStatus::error, QStringLiteral("Error del servidor (500)."), true},
        {"server's own message",
         {.kind = ServerFault::Kind::Fail, .path = kPush, .status = 503,
          .body = R"({"error":"maintenance","message":"Servidor en mantenimiento."})"},
         SyncStatus::error, QStringLiteral("Servidor en mantenimiento."), true},
        {"answer that is not an object",
         {.kind = ServerFault::Kind::Fail, .path = kPull, .status = 200, .body = "[1, 2]"},
         SyncStatus::error,
         QStringLiteral("No se pudo sincronizar: la respuesta del servidor no tiene la forma de una sincronización"),
         true},
        {"pull the store cannot apply",
         {.kind = ServerFault::Kind::Fail, .path = kPull, .status = 200, .body = R"({"rev": 999, "tasks": "x"})"},
         SyncStatus::error,
         QStringLiteral("No se pudo sincronizar: el servidor envió las tareas en una forma que no es una lista"), true},
    };
    syncNow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the run something to push. Without it no push would be sent, and the case whose
        // fault sits on the push would not be reached.
        addTasks(1);
        const qint64 rev = localRev();
        server.addFault(c.fault);
        syncNow();
        EXPECT_EQ(engine->status(), c.status);
        EXPECT_EQ(engine->message(), c.message);
        // A failed run does not move the revision, not even when the answer carries one: the 999
        // in the last case is not taken over.
        EXPECT_EQ(localRev(), rev);
        EXPECT_EQ(statuses.last(), c.status);

        // Some of the faults repeat without end, so recovery can be tested only once they are
        // removed.
        server.clearFaults();
        syncNow();
        EXPECT_EQ(engine->status(), SyncStatus::idle);
        EXPECT_FALSE(engine->message());
        EXPECT_EQ(engine->pending(), 0);
        EXPECT_EQ(localRev(), server.revision());
    }
    // None of these failures may pass for an expired session.
    EXPECT_EQ(unauthorized, 0);
}

TEST_F(SyncEngineTest, UnauthorisedAnswersFromTheStreamAndFromARun) {
    // Without the hello event the stream brings nothing that could ask for a sync, so the first
    // refusal counted below comes from the stream and not from a run.
    server.setHelloOnConnect(false);
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    server.expireToken(token);  // the open stream ends; the reconnection is refused with 401
    ASSERT_TRUE(waitUntil([&] { return unauthorized == 1; }));
    // The network layer may send a request again by itself when the server closes a reused
    // connection under it, so the stream requests are counted from the refusal on: none follow it.
    const int requestsAtRefusal = count(kEvents);
    // At least the first connection and the refused one.
    EXPECT_GE(requestsAtRefusal, 2);
    // Much longer than the 2 ms of the first back-off, so a reconnection scheduled after the
    // refusal would show up.
    processFor(50);
    EXPECT_EQ(unauthorized, 1);
    // The one delay belongs to the stream that was cut; the refusal that followed added none.
    EXPECT_EQ(reconnects, QList<int>{2}) << "no reconnection after a 401";
    EXPECT_EQ(count(kEvents), requestsAtRefusal);

    // A run asked for by hand still goes to the server with the expired token, is refused, and
    // calls the handler once more.
    syncNow();
    EXPECT_EQ(unauthorized, 2);
    EXPECT_EQ(engine->status(), SyncStatus::error);
    EXPECT_EQ(engine->message(), apitext::sessionExpired);
}

TEST_F(SyncEngineTest, EventsAskForASyncOnlyWhenTheyAnnounceANewerRevisionOrNone) {
    syncNow();
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    processFor(50);
    EXPECT_EQ(count(kPull), 1) << "the hello event announces the revision the store already has";

    // The revisions are worked out once, before the loop. They stay right because nothing changes
    // on the server: with it at 5 the events say 5, 4 and 6, and the pull caused by 6 still leaves
    // the store at 5.
    const struct {
        const char* name;
        // Raw stream bytes. Data without an event line has the default type, which is not
        // "change", so even 99999 asks for nothing; an unreadable revision in a change event does,
        // since the engine cannot rule out that it is newer.
        QByteArray bytes;
        bool syncs;
    } cases[] = {
        {"same revision", changeEvent(server.revision()), false},
        {"older revision", changeEvent(server.revision() - 1), false},
        {"newer revision", changeEvent(server.revision() + 1), true},
        {"no readable revision", "event: change\ndata: {\"rev\": \"x\"}\n\n", true},
        {"data without an event line", "data: {\"rev\": 99999}\n\n", false},
        {"keep-alive comment and other events", ": ping\n\nevent: ping\ndata: {\"rev\": 99999}\n\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count(kPull);
        server.sendEventBytes(c.bytes);
        if (c.syncs) {
            ASSERT_TRUE(waitUntil([&] { return count(kPull) == before + 1; }));
            ASSERT_TRUE(settle());
        } else {
            // That nothing happens can be shown just by waiting: 60 ms is far beyond the 5 ms
            // delay between an event and its sync.
            processFor(60);
        }
        EXPECT_EQ(count(kPull), before + (c.syncs ? 1 : 0));
    }
    // The odd events were skipped without ending the stream.
    EXPECT_TRUE(reconnects.isEmpty());
}

TEST_F(SyncEngineTest, AfterAnOfflineRunTheNextConnectionsHelloPushesWhatWaits) {
    syncNow();
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    // With no method or path the fault hits every request, the stream's reconnections included, so
    // the engine has no way to recover until it is cleared.
    server.addFault({.kind = ServerFault::Kind::Drop, .times = TestServer::kAlways});
    server.closeEventStreams();
    addTasks(2);
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::offline);
    EXPECT_EQ(store->pendingCount(), 2);

    // The server answers again at the same revision: its hello alone brings the push.
    const qint64 rev = server.revision();
    server.clearFaults();
    // The test asks for no sync here. The hello carries a revision the store already has, so it is
    // the offline status and not the number that makes the engine run.
    ASSERT_TRUE(waitUntil([&] { return store->pendingCount() == 0; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    // Each of the two pushed tasks raises the server's revision by one.
    EXPECT_EQ(server.revision(), rev + 2);

    // Online with nothing waiting, a hello of the same revision still asks for nothing.
    const int pulls = count(kPull);
    server.closeEventStreams();
    // An open stream does not yet mean that its hello was read. The count of attempts going back
    // to 0 does, because an event resets it.
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1 && engine->attempts() == 0; }));
    processFor(60);
    EXPECT_EQ(count(kPull), pulls);
}

TEST_F(SyncEngineTest, RequestsDuringARunFoldIntoOneMoreRun) {
    syncNow();
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    // Holds the first run at its pull, so that all the requests below arrive while it is in
    // flight.
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "GET", .path = kPull});
    const int before = count(kPull);
    const auto first = startTask(engine->sync());
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));

    QByteArray burst;
    // Each event announces a newer revision than the last, so each of the hundred would ask for a
    // sync on its own.
    for (int i = 1; i <= 100; ++i) burst += changeEvent(server.revision() + i);
    server.sendEventBytes(burst);
    const auto second = startTask(engine->sync());
    engine->sync();
    // The one full request among them. It must not be lost when it is merged with the plain ones.
    engine->sync(true);
    engine->requestSync();
    processFor(60);  // the debounced requests fire while the pull is held
    EXPECT_EQ(count(kPull), before + 1);
    EXPECT_FALSE(first->done);

    server.releaseHeld();
    // The second caller's task has to end as well: a call folded into the extra run still
    // completes for whoever waits on it.
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    ASSERT_TRUE(settle());
    processFor(60);
    EXPECT_EQ(count(kPull), before + 2) << "exactly one more run";
    EXPECT_EQ(pullSinces().last(), 0) << "a full request folded in is kept for the extra run";
}

TEST_F(SyncEngineTest, RequestSyncIsDebouncedAndThePeriodicTimerSyncs) {
    // Five requests within the 5 ms delay become one run.
    for (int i = 0; i < 5; ++i) engine->requestSync();
    ASSERT_TRUE(waitUntil([&] { return count(kPull) == 1; }));
    ASSERT_TRUE(settle());
    processFor(50);
    EXPECT_EQ(count(kPull), 1);

    SyncTimings periodic = fast();
    periodic.periodicMs = 40;
    makeEngine(periodic);
    // Keeps the hello out of the count, so the extra pulls come from the periodic timer.
    server.setHelloOnConnect(false);
    engine->start();
    // One pull was made above, so four mean that the 40 ms timer has fired at least three times.
    ASSERT_TRUE(waitUntil([&] { return count(kPull) >= 4; }));
    engine->stop();
    // stop() may leave a run in flight. It has to end before the count is taken, or its pull would
    // look like a new one.
    ASSERT_TRUE(settle());
    const int n = count(kPull);
    // More than three periods of 40 ms.
    processFor(150);
    EXPECT_EQ(count(kPull), n) << "stop cancels the periodic timer";
}

TEST_F(SyncEngineTest, TheEventStreamReconnectsWithBackOff) {
    server.addFault({.kind = ServerFault::Kind::Fail, .method = "GET", .path = kEvents,
                     .times = TestServer::kAlways, .status = 500});
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return reconnects.size() >= 8; }));
    // The delay doubles with each failure and is capped: 2, 4, 8, 16, 32, then 60 where doubling
    // would give 64. With a unit of 1 ms these are milliseconds.
    EXPECT_EQ(reconnects.mid(0, 8), (QList<int>{2, 4, 8, 16, 32, 60, 60, 60}));
    EXPECT_EQ(count(kPull), 0) << "the stream alone never runs a sync";

    // stop and start: connects again at once, the count stays.
    engine->stop();
    // Cleared so that the first entry after the restart can be read by itself.
    reconnects.clear();
    const int eventsBefore = count(kEvents);
    engine->start();
    EXPECT_EQ(engine->attempts(), SyncEngine::kMaxAttempts);
    ASSERT_TRUE(waitUntil([&] { return count(kEvents) == eventsBefore + 1; }));
    ASSERT_TRUE(waitUntil([&] { return !reconnects.isEmpty(); }));
    // The count survived the restart, so the first new delay is the cap and not 2.
    EXPECT_EQ(reconnects.first(), 60);

    // A successful run resets the count.
    engine->stop();
    server.clearFaults();
    syncNow();
    EXPECT_EQ(engine->attempts(), 0);

    // So does any event: after a failure, the hello of the next connection.
    reconnects.clear();
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    server.closeEventStreams();
    ASSERT_TRUE(waitUntil([&] { return reconnects.size() == 1; }));
    // The hello must have been read before the stream is closed again. Otherwise the count would
    // still be at one and the next delay would be 4 instead of 2.
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1 && engine->attempts() == 0; }));
    server.closeEventStreams();
    ASSERT_TRUE(waitUntil([&] { return reconnects.size() == 2; }));
    EXPECT_EQ(reconnects, (QList<int>{2, 2}));
}

TEST_F(SyncEngineTest, DisposeDropsAPullInFlightAndTouchesNothingAfterwards) {
    syncNow();
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return server.openEventStreams() == 1; }));
    // Gives the held pull a row to deliver. The task count of 0 further down then proves that the
    // answer was dropped, not that it was empty.
    server.injectChange(userId, QStringLiteral("task"), QStringLiteral("remote"), QStringLiteral("upsert"),
                        {{QStringLiteral("list_id"), inbox}, {QStringLiteral("title"), QStringLiteral("Podar")}});
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "GET", .path = kPull});
    const qint64 rev = localRev();
    const auto task = startTask(engine->sync());
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));

    // Attached after the first sync, so it sees just the changes made from here on.
    QSignalSpy storeChanges(store.get(), &LocalStore::changed);
    const qsizetype notices = statuses.size();
    engine->dispose();
    // A dropped run still completes its task; a caller waiting on it would otherwise hang for
    // good.
    EXPECT_TRUE(waitUntil([&] { return task->done; }));
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; })) << "the pull and the stream are aborted";
    // Lets the server go on with the request it was holding, to show that nothing reaches the
    // store even now.
    server.releaseHeld();
    processFor(50);
    EXPECT_EQ(localRev(), rev);
    EXPECT_EQ(localTasks(), 0);
    EXPECT_EQ(storeChanges.size(), 0);
    EXPECT_EQ(statuses.size(), notices);
    // The dropped run does not publish an end, so the last status it set remains.
    EXPECT_EQ(engine->status(), SyncStatus::syncing) << "the status is left as it was";

    // Nothing starts again.
    const int requests = int(server.requests().size());
    engine->start();
    engine->requestSync();
    // After dispose a sync completes without sending anything, so callers need no check of their
    // own.
    EXPECT_TRUE(awaitTask(engine->sync()).done);
    processFor(50);
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_TRUE(reconnects.isEmpty());
}

TEST_F(SyncEngineTest, ADisposedEngineNeverPushesTheNextAccountsOutbox) {
    // Disposed while a push is on its way: the answer is dropped, nothing is called back.
    addTasks(2);
    // If the engine read the answer it would call the rejection handler, so an empty list of
    // rejections shows that the answer was ignored.
    server.rejectNext(2);
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "POST", .path = kPush});
    const auto task = startTask(engine->sync());
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    engine->dispose();
    addTasks(3);  // the next session's mutations
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return task->done; }));
    processFor(50);
    EXPECT_EQ(count(kPush), 1);
    EXPECT_EQ(count(kPull), 0);
    // The two mutations that were sent stay beside the three new ones: without a processed answer,
    // nothing leaves the outbox.
    EXPECT_EQ(store->pendingCount(), 5);
    EXPECT_TRUE(rejections.isEmpty());

    // Disposed by its own rejection handler between two batches: the next batch stays.
    server.clearRequests();
    // The handler has to reach the engine that is built with it, so it captures this pointer by
    // reference and the pointer is filled in before the first sync.
    SyncEngine* self = nullptr;
    auto disposing = std::make_unique<SyncEngine>(
        *api, *store, userId, [&](const QString&, int) { self->dispose(); }, [] {}, fast());
    self = disposing.get();
    server.rejectNext(1);
    // t1 to t205 are waiting now, the five left from above first. The first batch takes t1 to
    // t200.
    addTasks(200);  // 205 waiting: two batches
    ASSERT_TRUE(awaitTask(disposing->sync()).done);
    processFor(50);
    // The batch whose answer led to the dispose is still settled, its rejected mutation included.
    // The engine then stops before the second batch and the pull, which leaves t201 to t205.
    EXPECT_EQ(pushSizes(), QList<int>{200});
    EXPECT_EQ(count(kPull), 0);
    EXPECT_EQ(store->pendingCount(), 5);
}

// A fault that lasts would otherwise write the same line at each run. A failure is printed when it
// differs from the last one, and a successful run clears that memory.
TEST_F(SyncEngineTest, AFailureThatRepeatsIsLoggedOnceAndRejectionsOncePerBatch) {
    syncNow();
    PrintedLines printed;
    const ServerFault unreadable{.kind = ServerFault::Kind::Fail, .path = kPull, .times = TestServer::kAlways,
                                 .status = 200, .body = R"({"rev": 999, "tasks": "x"})"};
    server.addFault(unreadable);
    for (int i = 0; i < 3; ++i) {
        syncNow();
        EXPECT_EQ(engine->status(), SyncStatus::error);
    }
    EXPECT_EQ(printed.startingWith(QStringLiteral("sync:")).size(), 1) << printed.lines().join('\n').toStdString();

    // After a run that goes through, the same failure is news again.
    server.clearFaults();
    syncNow();
    server.addFault(unreadable);
    syncNow();
    syncNow();
    // One line from the first series and one from the second, although the second failed twice.
    EXPECT_EQ(printed.startingWith(QStringLiteral("sync:")).size(), 2);
    server.clearFaults();

    server.rejectNext(3);
    addTasks(3);
    syncNow();
    // Three refusals in one batch make a single line that carries their number.
    EXPECT_EQ(printed.startingWith(QStringLiteral("cambios rechazados: 3 (forbidden: Cambio no permitido)")).size(), 1)
        << printed.lines().join('\n').toStdString();
}

// A task of another device whose title holds bytes that are not UTF-8 arrives with replacement
// characters, in an incremental pull and in a full one, and the pulls after it go on.
TEST_F(SyncEngineTest, APulledTitleWithMalformedUtf8ArrivesAndLaterPullsGoOn) {
    syncNow();
    // The row is built as bytes and not as a JSON object, since a QString could not hold the
    // malformed part.
    server.injectRawRow(userId, "tasks",
                        R"({"id":"rara","list_id":")" + inbox.toUtf8() + R"(","title":"Regar )" + "\xff\xe2\x82" +
                            R"( #huerto & <b>","created_by":")" + userId.toUtf8() +
                            R"(","created_at":"2025-03-01T10:00:00.000Z"})");
    // One replacement character for each of the three bad bytes: ff, which never occurs in UTF-8,
    // and e2 82, a sequence cut before its last byte.
    const QString title = QStringLiteral("Regar \uFFFD\uFFFD\uFFFD #huerto & <b>");
    // Reads the column straight from the table, so the check does not depend on how the store
    // presents a task.
    auto stored = [&] {
        return store->database().scalar(QStringLiteral("SELECT title FROM tasks WHERE id = 'rara'")).value_or(QJsonValue());
    };
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        syncNow(full);
        EXPECT_EQ(engine->status(), SyncStatus::idle) << engine->message().value_or(QString()).toStdString();
        EXPECT_EQ(stored().toString(), title);
        // The revision moves past the odd row; if it did not, each later pull would meet it again.
        EXPECT_EQ(localRev(), server.revision());
    }
    // An ordinary row after the odd one, to show that an incremental pull still brings news.
    ASSERT_TRUE(server.injectChange(userId, "task", "despues", "upsert", {{"list_id", inbox}, {"title", "Podar"}})
                    .isEmpty());
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_TRUE(store->task(QStringLiteral("despues"), QStringLiteral("2025-03-10")));
    EXPECT_EQ(localRev(), server.revision());
}

// The server is put back from a backup and answers from an older revision. Incremental pulls are
// refused, saying why; a full sync takes the server's state and revision, what the device made
// meanwhile (sent to the restored server, or waiting while the full pull is on its way) is kept,
// and the pulls after it are incremental again.
TEST_F(SyncEngineTest, AServerRestoredFromABackupIsTakenWholeByAFullSyncAndNothingWaitingIsLost) {
    addTasks(2);
    syncNow();
    // Taken with just t1 and t2 on the server.
    const auto backup = server.backup();
    addTasks(3);  // t3..t5: the restored server forgets them
    syncNow();
    // The revision this device reached before the restore, which the server is now behind.
    const qint64 ahead = localRev();
    server.restore(backup);
    ASSERT_LT(server.revision(), ahead);

    addTasks(1);  // t6: the next run hands it to the restored server
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::error);
    EXPECT_EQ(engine->message(),
              QStringLiteral("No se pudo sincronizar: el servidor está en una revisión anterior a la de este equipo"
                             " (¿se restauró una copia de seguridad?); «Sincronizar ahora» en Ajustes trae todo su"
                             " estado"));
    // The push comes before the pull, so the restored server has t6 although the run ends in an
    // error.
    EXPECT_EQ(engine->pending(), 0);
    // The local revision is not lowered by an incremental answer. That would hide the restore and
    // leave t3 to t5 here while the server no longer has them.
    EXPECT_EQ(localRev(), ahead);
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::error) << "an incremental answer from behind stays refused";

    // The full sync, with an edit made while its pull is on its way.
    server.addFault({.kind = ServerFault::Kind::Hold, .method = "GET", .path = kPull});
    const auto run = startTask(engine->sync(true));
    ASSERT_TRUE(waitUntil([&] { return server.heldRequests() == 1; }));
    // Waits in the outbox while the full answer arrives. That answer does not contain it, so
    // replacing the local rows must not wipe it out.
    addTasks(1);  // t7
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return run->done; }));
    // The run that was held had already done its push, so t7 goes out with the run that follows.
    ASSERT_TRUE(settle());
    EXPECT_EQ(engine->status(), SyncStatus::idle) << engine->message().value_or(QString()).toStdString();
    EXPECT_EQ(engine->pending(), 0);
    EXPECT_EQ(localRev(), server.revision());
    QStringList local;
    auto s = store->database().prepare(QStringLiteral("SELECT title, id FROM tasks ORDER BY id"));
    while (s.step()) local << s.text(1);
    // t3 to t5 are gone because the restored server never had them. t6 was pushed after the
    // restore and t7 was kept from the outbox.
    EXPECT_EQ(local, (QStringList{"t1", "t2", "t6", "t7"}));
    EXPECT_EQ(server.rowCount(userId, QStringLiteral("tasks")), 4);

    const qint64 rev = localRev();
    ASSERT_TRUE(server.injectChange(userId, "task", "luego", "upsert", {{"list_id", inbox}, {"title", "Regar 🌱"}})
                    .isEmpty());
    syncNow();
    // The store took over the server's lower revision, so this pull is incremental again and is
    // accepted.
    EXPECT_EQ(pullSinces().last(), rev);
    EXPECT_EQ(engine->status(), SyncStatus::idle);
    EXPECT_EQ(localTasks(), 5);
}

// Rows of another device as odd as a server can hold them: each is stored as it can be, and the
// pulls after them go on, incremental and full.
TEST_F(SyncEngineTest, OddPulledRowsNeverStopTheNextPulls) {
    syncNow();
    const QByteArray list = inbox.toUtf8();
    // The shared end of each row. It starts with a comma and closes the object, so the rows below
    // are left open before it.
    const QByteArray stamp = R"(,"created_by":"u9","created_at":"2025-03-01T10:00:00.000Z"})";
    // Half of a surrogate pair in a title, two tasks that are each other's parent, a list that
    // does not exist with the last possible four-digit date, and a number for a title beside
    // numbers too large for a 64-bit integer or a double.
    const QByteArray rows[] = {
        R"({"id":"sola","list_id":")" + list + R"(","title":"Regar \ud800 #huerto")" + stamp,
        R"({"id":"a","list_id":")" + list + R"(","parent_id":"b","title":"Ciclo A")" + stamp,
        R"({"id":"b","list_id":")" + list + R"(","parent_id":"a","title":"Ciclo B")" + stamp,
        R"({"id":"perdida","list_id":"no-existe","title":"Sin lista","due_date":"9999-12-31","recurrence":"FREQ=DAILY")" + stamp,
        R"({"id":"enorme","list_id":")" + list + R"(","title":12,"position":123456789012345678901234567890,"postponed":1e400)" + stamp,
    };
    for (const QByteArray& row : rows) server.injectRawRow(userId, "tasks", row);
    // The full pass takes the same rows again over the stored ones, by the path that replaces
    // everything.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        syncNow(full);
        EXPECT_EQ(engine->status(), SyncStatus::idle) << engine->message().value_or(QString()).toStdString();
        EXPECT_EQ(localRev(), server.revision());
        // All five are kept: neither the cycle nor the missing list leaves a row out, and the
        // second pass does not double them.
        EXPECT_EQ(localTasks(), 5);
    }
    // This device completes the task of no list and edits one of the cycle; the server's next
    // rows arrive over them.
    store->mutate("task", "perdida", "upsert",
                  {{"completed_at", "2025-03-10T09:00:00.000Z"}, {"next_id", "0195a1b2-0000-7000-8000-000000000001"}},
                  userId);
    // Both edits wait in the outbox, so the next run pushes them before it pulls, and their rows
    // come back from the server on top of the local ones.
    store->mutate("task", "a", "upsert", {{"title", "Ciclo A #casa"}}, userId);
    ASSERT_TRUE(server.injectChange(userId, "task", "despues", "upsert", {{"list_id", inbox}, {"title", "Podar"}})
                    .isEmpty());
    syncNow();
    EXPECT_EQ(engine->status(), SyncStatus::idle) << engine->message().value_or(QString()).toStdString();
    EXPECT_TRUE(store->task(QStringLiteral("despues"), QStringLiteral("2025-03-10")));
    EXPECT_EQ(localRev(), server.revision());
}
