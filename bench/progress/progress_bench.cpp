// The progress page's summary as one refresh after a change notice computes it: the tab's store
// read (the completed tasks of the period and the period before, every habit log, the habits,
// projects and rewards) and the summary model (the period's figures and the period before's, and
// for a year the heatmap), then the navigator's strip (its counts by day read again and the
// columns). 10k and 50k completed tasks over two years, 30 daily habits with a year of logs each.
// Budget: 16 ms at 10k, 50 ms at 50k (one page refresh).
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/progress/history_view.h"
#include "ui/progress/period_navigator.h"
#include "ui/progress/progress_models.h"
#include "ui/progress/progress_stats_tab.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace verdanel;

namespace {

constexpr int kHabits = 30;
constexpr int kLogDays = 365;
constexpr int kRewards = 1000;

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
              for (int r = 0; r < kRewards; ++r) {
                  const QDate day = today.addDays(-(r % 365));
                  db.exec(QStringLiteral("INSERT INTO rewards (id, reason, subject, amount, day, week, at)"
                                         " VALUES (?, ?, 's', 2, ?, '', '2025-01-01T00:00:00.000Z')"),
                          QStringLiteral("r%1").arg(r), r % 50 == 0 ? QStringLiteral("orden") : QStringLiteral("tarea"),
                          day.toString(Qt::ISODate));
              }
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

void summary(benchmark::State& state, PeriodKind kind) {
    Fixture& f = fixture(int(state.range(0)));
    const dates::Now now(f.clock);
    const ProgressPeriod period = ProgressPeriod::current(kind, now);
    for (auto _ : state) {
        const SummaryModel m =
            SummaryModel::build(ProgressStatsTab::read(*f.controller, period), period, HeatFilter::all, now);
        const PeriodStripModel strip = PeriodStripModel::build(
            period, PeriodNavigator::readDone(*f.controller, PeriodStripModel::countedDays(kind, now)), now);
        benchmark::DoNotOptimize(m.cards.size());
        benchmark::DoNotOptimize(strip.max);
    }
    state.counters["tasks"] = double(state.range(0));
    state.counters["logs"] = double(kHabits * kLogDays);
    state.counters["budget_ms"] = state.range(0) > 10000 ? 50 : 16;
}

void BM_SummaryWeek(benchmark::State& state) { summary(state, PeriodKind::week); }
void BM_SummaryYear(benchmark::State& state) { summary(state, PeriodKind::year); }
BENCHMARK(BM_SummaryWeek)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryYear)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The shares of a week's (second argument 0) or a year's (1) refresh: the tab's store read, the
// model over rows already read, and the navigator's strip.
PeriodKind kindOf(const benchmark::State& state) { return state.range(1) ? PeriodKind::year : PeriodKind::week; }

void BM_SummaryRead(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const ProgressPeriod period = ProgressPeriod::current(kindOf(state), dates::Now(f.clock));
    for (auto _ : state) benchmark::DoNotOptimize(ProgressStatsTab::read(*f.controller, period).completed.until());
}
BENCHMARK(BM_SummaryRead)->ArgsProduct({{10000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_SummaryModelOnly(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const dates::Now now(f.clock);
    const ProgressPeriod period = ProgressPeriod::current(kindOf(state), now);
    const SummaryInputs in = ProgressStatsTab::read(*f.controller, period);
    for (auto _ : state) benchmark::DoNotOptimize(SummaryModel::build(in, period, HeatFilter::all, now).cards.size());
}
BENCHMARK(BM_SummaryModelOnly)->ArgsProduct({{10000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The strip after a change notice: its counts by day read again, for each scale.
void BM_Strip(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const dates::Now now(f.clock);
    const auto kind = PeriodKind(state.range(1));
    const ProgressPeriod period = ProgressPeriod::current(kind, now);
    for (auto _ : state) {
        const PeriodStripModel m = PeriodStripModel::build(
            period, PeriodNavigator::readDone(*f.controller, PeriodStripModel::countedDays(kind, now)), now);
        benchmark::DoNotOptimize(m.max);
    }
    state.counters["budget_ms"] = state.range(0) > 10000 ? 50 : 16;
}
BENCHMARK(BM_Strip)->ArgsProduct({{10000, 50000}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The history tab's drawing of a year: its store read and the digest (entries, days, groups,
// habit counts, shells), then the summary card's model and the copy's text.
void BM_HistoryYear(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    const dates::Now now(f.clock);
    const ProgressPeriod period = ProgressPeriod::current(PeriodKind::year, now);
    for (auto _ : state) {
        const HistoryInputs in = HistoryView::read(*f.controller, period);
        const HistoryDigest d = HistoryDigest::build(in, period, HistoryKind::all, {}, now);
        const HistorySummary s = HistorySummary::build(d, in.habits, period, now);
        benchmark::DoNotOptimize(s.figures.size());
        benchmark::DoNotOptimize(historyCopyText(d, period, now).size());
    }
    state.counters["rewards"] = kRewards;
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HistoryYear)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
