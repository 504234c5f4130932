// Controller task operations with their commits: 1000 addTask calls into a list, and placeTask in
// a list of 5000 open tasks (the target's place and one neighbour read, one key written). The
// controller is signed in to the in-process test server; its sync engine is stopped so the outbox
// only grows.
#include "core/fractional_index.h"

#include "bench_main.h"
#include "signed_in_bench.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace verdanel;

namespace {

const QString& kList = bench::kBenchList;

// Fixed-width keys in ascending order: three base-62 digits and a final "V".
QString keyFor(int i) {
    static const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString key;
    for (int n = 0; n < 3; ++n) {
        key.prepend(digits.at(i % 62));
        i /= 62;
    }
    return key + QLatin1Char('V');
}

// A controller signed in as Ana with her list "Banco" holding `tasks` open top-level tasks.
struct Fixture : bench::SignedInBench {
    explicit Fixture(int tasks)
        : SignedInBench(QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC), [tasks](sql::Database& db, const QString& ana) {
              for (int i = 0; i < tasks; ++i)
                  db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at)"
                                         " VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z')"),
                          QStringLiteral("t%1").arg(i), kList, QStringLiteral("Tarea %1").arg(i), keyFor(i), ana);
          }) {}
};

void BM_AddTask1000(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            f.controller->addTask(ListViewRef{kList}, QStringLiteral("Nueva %1-%2 #banco").arg(round).arg(i));
        QCoreApplication::processEvents();  // the coalesced notice
        ++round;
    }
    state.counters["per_add"] = benchmark::Counter(double(state.iterations()) * 1000,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Into an empty list and into one of 5000 tasks (the list's kind and first key are read per call).
// Wall time: most of an add is the commit's fsync, which CPU time leaves out (and per_add, a rate,
// follows the time the benchmark uses).
BENCHMARK(BM_AddTask1000)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlaceTask(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fixture f(n);
    const QList<Task> tasks = f.controller->tasksFor(ListViewRef{kList});
    int i = 0;
    for (auto _ : state) {
        const Task& moved = tasks.at((i * 7919) % n);
        const Task& target = tasks.at((i * 104729 + 13) % n);
        f.controller->placeTask(moved, target, i % 2 == 0);
        if (++i % 64 == 0) QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PlaceTask)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
