// The habits tab of the progress page as one refresh computes it: the store read (habits, cached
// logs by habit, moments, areas) and the tab's model (the period's scores and the period before's,
// the 372 days of the map, the streaks, the counts, the moments and the table with its 28-day
// strip), for a week and a year. 30 daily habits with a year of logs each. Budget: 16 ms (one page
// refresh).
#include "habits_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/progress/habits_tab_model.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

constexpr int kHabits = 30;
constexpr int kDays = 365;

struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2025, 3, 12), QTime(9, 0))) {
        bench::seedDailyHabits(store->database(), clock.nowLocal().date(), kHabits, kDays);
    }
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f;
    if (!f) f = std::make_unique<Fixture>();
    return *f;
}

HabitsTabInputs read(AppController& c) {
    HabitsTabInputs in;
    in.habits = c.habits();
    in.logsByHabit = c.store()->habitLogsByHabit();
    in.moments = c.habitMoments();
    in.areas = c.areas();
    return in;
}

void refresh(benchmark::State& state, PeriodKind kind, const QString& mode) {
    Fixture& f = fixture();
    const dates::Now now(f.clock);
    const ProgressPeriod period = ProgressPeriod::current(kind, now);
    for (auto _ : state) {
        const HabitsTabModel m =
            HabitsTabModel::build(read(*f.controller), period, QStringLiteral("positive"), mode, true, now);
        benchmark::DoNotOptimize(m.kpis.size());
    }
    state.counters["habits"] = kHabits;
    state.counters["logs"] = double(kHabits * kDays);
    state.counters["budget_ms"] = 16;
}

void BM_HabitsTabWeek(benchmark::State& state) { refresh(state, PeriodKind::week, QStringLiteral("habits")); }
void BM_HabitsTabYear(benchmark::State& state) { refresh(state, PeriodKind::year, QStringLiteral("habits")); }
void BM_HabitsTabYearAreas(benchmark::State& state) { refresh(state, PeriodKind::year, QStringLiteral("areas")); }
BENCHMARK(BM_HabitsTabWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HabitsTabYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HabitsTabYearAreas)->Unit(benchmark::kMillisecond);

// The store read alone (the logs come from the store's cache).
void BM_HabitsTabRead(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(read(*f.controller).habits.size());
}
BENCHMARK(BM_HabitsTabRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
