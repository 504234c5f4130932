// Local store writes: one task mutation with its commit, and a burst of 1000 mutations, on a
// database already holding 10k or 50k tasks.
#include "data/local_store.h"
#include "records/clock.h"
#include "support/temp_dir.h"

#include "bench_main.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace verdanel;

namespace {

// Times LocalStore::mutate by itself, with no controller or server around it. Each benchmark first
// builds a Fixture, which seeds lists and tasks with plain SQL, then calls mutate in the timed
// loop and lets the Qt event loop deliver what those calls posted. One benchmark rewrites seeded
// tasks, the other sends ids the fixture does not hold.
const QString kUser = QStringLiteral("u1");

// A store on a fresh file with `tasks` tasks spread over 100 lists, a quarter of them subtasks.
struct Fixture {
    explicit Fixture(int tasks) {
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < 100; ++i)
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id) VALUES (?, ?, 'u1')"),
                    QStringLiteral("l%1").arg(i), QStringLiteral("Lista %1").arg(i));
        for (int i = 0; i < tasks; ++i) {
            // A subtask hangs from the task just before it and shares its list: t7 goes under t6,
            // in l6. That parent is never a subtask itself, since its number leaves 2 when divided
            // by 4.
            const bool sub = i % 4 == 3;
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, parent_id, title, due_date, created_by, created_at)"
                                   " VALUES (?, ?, ?, ?, '2025-03-10', 'u1', '2025-01-01T00:00:00.000Z')"),
                    QStringLiteral("t%1").arg(i), QStringLiteral("l%1").arg((sub ? i - 1 : i) % 100),
                    sub ? std::optional<QString>(QStringLiteral("t%1").arg(i - 1)) : std::nullopt,
                    QStringLiteral("Tarea %1").arg(i));
        }
        db.execScript(QStringLiteral("COMMIT"));
    }
    test::TempDir dir;
    FakeClock clock;
    std::unique_ptr<LocalStore> store;
};

void BM_TaskMutation(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        // The stride scatters successive writes instead of walking neighbouring ids: with 10000
        // tasks, i = 0, 1, 2 picks t0, t7919, t5838.
        const QString id = QStringLiteral("t%1").arg((i * 7919) % state.range(0));
        f.store->mutate(QStringLiteral("task"), id, QStringLiteral("upsert"),
                        QJsonObject{{QStringLiteral("title"), QStringLiteral("Cambio %1").arg(i)},
                                    {QStringLiteral("due_date"), QStringLiteral("2025-04-%1").arg(10 + i % 10)}},
                        kUser);
        ++i;
        // The loop never returns to the event loop, so posted events are run by hand, once in 256
        // mutations to spread their cost.
        if (i % 256 == 0) QCoreApplication::processEvents();
    }
    state.counters["pending"] = f.store->pendingCount();
}
BENCHMARK(BM_TaskMutation)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_MutationBurst1000(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // The round in the id keeps a later iteration from hitting tasks of an earlier one.
            f.store->mutate(QStringLiteral("task"), QStringLiteral("n%1-%2").arg(round).arg(i), QStringLiteral("upsert"),
                            QJsonObject{{QStringLiteral("list_id"), QStringLiteral("l%1").arg(i % 100)},
                                        {QStringLiteral("title"), QStringLiteral("Nueva %1").arg(i)}},
                            kUser);
        }
        QCoreApplication::processEvents();  // the one coalesced notice
        ++round;
    }
}
// The time reported is for 1000 mutations: 50 ms means 50 microseconds each.
BENCHMARK(BM_MutationBurst1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
