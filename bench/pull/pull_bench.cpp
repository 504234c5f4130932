// Applying pulls: a full answer of 10k or 50k tasks (500 lists, reminders, comments, habits),
// JSON parsing included, and an incremental answer of 100 rows over 10k or 50k tasks with 50
// mutations still waiting to be replayed.
#include "data/local_store.h"
#include "records/clock.h"
#include "support/pull_fixtures.h"
#include "support/temp_dir.h"

#include "bench_main.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kUser = fixtureUserId();

PullShape shapeOf(int tasks) {
    PullShape shape;
    shape.tasks = tasks;
    shape.lists = 500;
    return shape;
}

struct Fixture {
    Fixture() { store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock); }
    TempDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<LocalStore> store;
};

void BM_FullPull(benchmark::State& state) {
    const PullShape shape = shapeOf(static_cast<int>(state.range(0)));
    const QByteArray bytes = generatePullJson(shape);
    Fixture f;
    for (auto _ : state) {
        // Each round replaces what the previous one wrote, as a full pull over a filled store does.
        f.store->applyPull(QJsonDocument::fromJson(bytes).object(), kUser);
        QCoreApplication::processEvents();  // the one notice
    }
    const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
    state.counters["rows"] = static_cast<double>(answer["tasks"].toArray().size() + answer["reminders"].toArray().size() +
                                                 answer["comments"].toArray().size() + answer["lists"].toArray().size() +
                                                 answer["members"].toArray().size());
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(BM_FullPull)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The JSON share of a full pull: parsing the answer alone.
void BM_ParseFullAnswer(benchmark::State& state) {
    const QByteArray bytes = generatePullJson(shapeOf(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes).object());
}
BENCHMARK(BM_ParseFullAnswer)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_IncrementalPullWithReplay(benchmark::State& state) {
    const PullShape shape = shapeOf(static_cast<int>(state.range(0)));
    Fixture f;
    f.store->applyPull(generatePull(shape), kUser);
    // 50 waiting mutations: edits, completions, postponements, a new task with a reminder, My Day.
    for (int i = 0; i < 50; ++i) {
        const QString id = fixtureTaskId((i * 7919) % shape.tasks);
        QJsonObject fields;
        switch (i % 5) {
        case 0: fields = {{"title", QStringLiteral("Editada %1").arg(i)}}; break;
        case 1: fields = {{"due_date", QStringLiteral("2025-05-%1").arg(10 + i % 10)}}; break;
        case 2: fields = {{"is_important", true}, {"notes", "sin enviar"}}; break;
        case 3: fields = {{"labels", QJsonArray{"espera"}}}; break;
        default: f.store->mutate("my_day", id, "upsert", {}, kUser); continue;
        }
        f.store->mutate("task", id, "upsert", fields, kUser);
    }
    const QJsonObject changes = generateIncrementalPull(shape, 100, 7, shape.rev + 1);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        f.store->applyPull(changes, kUser);
        QCoreApplication::processEvents();
    }
    state.counters["waiting"] = f.store->pendingCount();
}
BENCHMARK(BM_IncrementalPullWithReplay)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
