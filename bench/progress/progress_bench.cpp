// The progress page's summary as one refresh computes it: the store read (every completed task,
// every habit log, the habits, projects and rewards) and the summary model (the period's figures
// and the period before's, and for a year the heatmap), then the navigator's strip. 10k and 50k
// completed tasks over two years, 30 daily habits with a year of logs each. Budget: 16 ms at 10k,
// 50 ms at 50k (one page refresh).
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/progress/progress_models.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace verdanel;

namespace {

constexpr int kHabits = 30;
constexpr int kLogDays = 365;

struct Fixture : bench::SignedInBench {
    explicit Fixture(int tasks)
        : SignedInBench(QDateTime(QDate(2025, 3, 12), QTime(9, 0)), [tasks](sql::Database& db, const QString& ana) {
              const QDateTime now(QDate(2025, 3, 12), QTime(9, 0));
              for (int i = 0; i < tasks; ++i) {
                  // Spread over two years, a few a day, at varied hours.
                  const QDateTime done = now.addSecs(-qint64(i) * (730LL * 86400 / tasks) - 3600 * (i % 9));
                  db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at,"
                                         " completed_at) VALUES (?, ?, ?, ?, ?, '2023-01-01T00:00:00.000Z', ?)"),
                          QStringLiteral("t%1").arg(i, 6, 10, QLatin1Char('0')), bench::kBenchList,
                          QStringLiteral("Tarea hecha %1").arg(i), QStringLiteral("a%1").arg(i, 6, 10, QLatin1Char('0')),
                          ana, done.toUTC().toString(Qt::ISODateWithMs));
              }
              const QDate today = now.date();
              for (int h = 0; h < kHabits; ++h) {
                  const QString id = QStringLiteral("h%1").arg(h, 2, 10, QLatin1Char('0'));
                  db.exec(QStringLiteral("INSERT INTO habits (id, name, target, started_at, initial_started_at, position,"
                                         " created_at, updated_at) VALUES (?, ?, 1, '2024-01-01T08:00:00.000Z',"
                                         " '2024-01-01T08:00:00.000Z', ?, '2024-01-01T08:00:00.000Z',"
                                         " '2024-01-01T08:00:00.000Z')"),
                          id, QStringLiteral("Hábito %1").arg(h), double(h));
                  for (int d = 1; d <= kLogDays; ++d) {
                      const QString key = today.addDays(-d).toString(Qt::ISODate);
                      db.exec(QStringLiteral("INSERT INTO habit_logs (id, habit_id, period_key, status, value, updated_at)"
                                             " VALUES (?, ?, ?, ?, 1, '2025-01-01T00:00:00.000Z')"),
                              id + key, id, key, (d + h) % 4 == 0 ? QStringLiteral("skipped") : QStringLiteral("done"));
                  }
              }
          }) {}
};

Fixture& fixture(int tasks) {
    static std::map<int, std::unique_ptr<Fixture>> all;
    auto& f = all[tasks];
    if (!f) f = std::make_unique<Fixture>(tasks);
    return *f;
}

SummaryInputs read(AppController& c) {
    SummaryInputs in;
    in.history = c.history();
    in.logs = c.habitLogs();
    in.projects = c.projects();
    in.habits = c.store()->habits(true);
    in.rewards = c.store()->rewards();
    in.shellsOff = c.store()->meta(QStringLiteral("shells_off")).has_value();
    return in;
}

void summary(benchmark::State& state, PeriodKind kind) {
    Fixture& f = fixture(int(state.range(0)));
    const dates::Now now(f.clock);
    const ProgressPeriod period = ProgressPeriod::current(kind, now);
    for (auto _ : state) {
        const SummaryModel m = SummaryModel::build(read(*f.controller), period, HeatFilter::all, now);
        benchmark::DoNotOptimize(m.cards.size());
    }
    state.counters["tasks"] = double(state.range(0));
    state.counters["logs"] = double(kHabits * kLogDays);
    state.counters["budget_ms"] = state.range(0) > 10000 ? 50 : 16;
}

void BM_SummaryWeek(benchmark::State& state) { summary(state, PeriodKind::week); }
void BM_SummaryYear(benchmark::State& state) { summary(state, PeriodKind::year); }
BENCHMARK(BM_SummaryWeek)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryYear)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The store read alone, and the model alone over rows already read (the two shares of a refresh).
void BM_SummaryRead(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(read(*f.controller).history.size());
}
BENCHMARK(BM_SummaryRead)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SummaryModelOnly(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const dates::Now now(f.clock);
    const ProgressPeriod period = ProgressPeriod::current(PeriodKind::year, now);
    const SummaryInputs in = read(*f.controller);
    for (auto _ : state) benchmark::DoNotOptimize(SummaryModel::build(in, period, HeatFilter::all, now).cards.size());
}
BENCHMARK(BM_SummaryModelOnly)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The navigator's strip: the tasks since its first week and every habit log, read and counted.
void BM_Strip(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const dates::Now now(f.clock);
    const ProgressPeriod period = ProgressPeriod::current(PeriodKind::week, now);
    const QDate first = PeriodStripModel::firstPeriod(PeriodKind::week, now).start();
    for (auto _ : state) {
        const PeriodStripModel m = PeriodStripModel::build(
            period, f.controller->history(QDateTime(first, QTime(0, 0))), f.controller->store()->habitLogs(), now);
        benchmark::DoNotOptimize(m.max);
    }
    state.counters["budget_ms"] = state.range(0) > 10000 ? 50 : 16;
}
BENCHMARK(BM_Strip)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
