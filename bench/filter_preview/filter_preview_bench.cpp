// The live count of the saved-filter dialog: previewCount over 20k tasks (a fifth of them steps,
// 30 % completed, 40 % dated, labels on a fifth) for the definitions a user builds up while editing.
// "Warm": the candidates were read once since the store's last notice, as while the dialog is open;
// "cold": a store notice comes before each count, so each one reads the candidates again (what
// every count cost before they were kept between notices).
#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

#include "bench_main.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <map>

using namespace verdanel;

namespace {

constexpr int kListCount = 40;

// A controller signed in as Ana, its sync engine stopped, with `tasks` tasks over 40 lists.
struct Fixture {
    explicit Fixture(int tasks) {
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

        const QString ana = controller->user()->id;
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        for (int l = 0; l < kListCount; ++l) {
            const QString id = QStringLiteral("l%1").arg(l);
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, kind, status, created_at) VALUES (?, ?, ?, ?, ?,"
                                   " '2025-01-01T00:00:00.000Z')"),
                    id, QStringLiteral("Lista %1").arg(l), ana,
                    l % 4 == 0 ? QStringLiteral("project") : QStringLiteral("list"),
                    l % 4 == 0 ? std::optional<QString>(QStringLiteral("growing")) : std::nullopt);
            db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', ?)"), id,
                    ana, QStringLiteral("a%1").arg(l, 3, 10, QChar('0')));
        }
        for (int i = 0; i < tasks; ++i) {
            const bool sub = i % 5 == 4;
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, parent_id, title, due_date, is_important, position,"
                                   " completed_at, created_by, created_at, labels)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '2025-03-01T00:00:00.000Z', ?)"),
                    QStringLiteral("t%1").arg(i), QStringLiteral("l%1").arg((i / 5) % kListCount),
                    sub ? std::optional<QString>(QStringLiteral("t%1").arg(i - 1)) : std::nullopt,
                    QStringLiteral("Tarea %1 del huerto").arg(i),
                    i % 5 < 2 ? std::optional<QString>(QStringLiteral("2025-03-%1").arg(1 + i % 28, 2, 10, QChar('0')))
                              : std::nullopt,
                    i % 10 == 1 ? 1 : 0, QStringLiteral("a%1").arg(i, 6, 10, QChar('0')),
                    i % 10 < 3 ? std::optional<QString>(QStringLiteral("2025-03-08T10:00:00.000Z")) : std::nullopt, ana,
                    i % 5 == 1 ? QStringLiteral("[\"casa\",\"compra\"]") : QStringLiteral("[]"));
        }
        db.execScript(QStringLiteral("COMMIT"));
        QCoreApplication::processEvents();
    }
    ~Fixture() {
        controller.reset();
        store->dispose();
    }
    test::TempDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    test::TestServer server;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
};

Fixture& fixture(int tasks) {
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[tasks];
    if (!slot) slot = std::make_unique<Fixture>(tasks);
    return *slot;
}

// What a draft goes through while conditions are added one by one.
QList<FilterDef> drafts() {
    QList<FilterDef> out;
    for (const char* json : {"{}", R"({"state":"open"})", R"({"state":"open","due":"week"})",
                             R"({"state":"open","due":"week","labels":["casa"]})",
                             R"({"state":"done7","important":true})", R"({"text":"huerto 12","statuses":["growing"]})"})
        out << FilterDef::fromJson(QJsonDocument::fromJson(json).object());
    return out;
}

void BM_PreviewCountWarm(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const QList<FilterDef> defs = drafts();
    f.controller->previewCount(defs.first());
    int i = 0, count = 0;
    for (auto _ : state) count = f.controller->previewCount(defs.at(i++ % defs.size()));
    state.counters["last"] = count;
}
BENCHMARK(BM_PreviewCountWarm)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PreviewCountCold(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const QList<FilterDef> defs = drafts();
    int i = 0, count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emit f.store->changed();  // the store's notice: the candidates are read again
        state.ResumeTiming();
        count = f.controller->previewCount(defs.at(i++ % defs.size()));
    }
    state.counters["last"] = count;
}
BENCHMARK(BM_PreviewCountCold)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
