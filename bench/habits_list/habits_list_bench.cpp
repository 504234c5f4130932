// The habits page in list mode (offscreen platform, bundled fonts): 50 daily habits, each with two
// years of daily logs. One refresh of the page after a day was marked (the store read once, the
// page's model, the day's list and the rows on screen). Budget: 16 ms.
#include "habits_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/habits/habits_list_model.h"
#include "ui/habits/habits_list_view.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"

#include <QApplication>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

constexpr int kHabits = 50;
constexpr int kDays = 730;

struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2025, 3, 10), QTime(9, 0))) {
        bench::seedDailyHabits(store->database(), clock.nowLocal().date(), kHabits, kDays);
        fillHabitsListSlots(habitsPageSlots());
        window = std::make_unique<QWidget>();
        new AppScope(controller.get(), window.get());
        auto* layout = new QVBoxLayout(window.get());
        page = new HabitsPage(SectionPageArgs{});
        layout->addWidget(page);
        window->resize(1200, 780);
        window->show();
        QApplication::processEvents();
        for (const Habit& h : controller->habits())
            if (h.id == QStringLiteral("h01")) marked = h;
    }
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    HabitsPage* page = nullptr;
    Habit marked;
};

Fixture& fixture() { return bench::widgetFixture<Fixture>(); }

// One day marked through the controller, then the page's refresh, which refreshes the list.
void BM_HabitsListRefresh(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.controller->toggleHabit(f.marked);
        f.page->refresh();
        benchmark::DoNotOptimize(f.page->model().visible.size());
    }
    state.counters["habits"] = double(kHabits);
    state.counters["logs"] = double(kHabits * kDays);
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HabitsListRefresh)->Unit(benchmark::kMillisecond);

// The page's share of that refresh: the store read (the marked habit's logs again, the others
// kept) and the page's model, no widgets.
void BM_HabitsPageRead(benchmark::State& state) {
    Fixture& f = fixture();
    HabitsData data = HabitsData::read(*f.controller);
    for (auto _ : state) {
        f.controller->toggleHabit(f.marked);
        data = HabitsData::read(*f.controller, &data);
        HabitsPageState pageState = f.page->state();
        const HabitsPageModel m = HabitsPageModel::compute(data, pageState, 1200, dates::Now(f.clock));
        benchmark::DoNotOptimize(m.visible.size());
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HabitsPageRead)->Unit(benchmark::kMillisecond);

// The list's own share: the day's model over data already read.
void BM_HabitsDayList(benchmark::State& state) {
    Fixture& f = fixture();
    const HabitsData& data = f.page->data();
    for (auto _ : state) {
        const HabitsDayList d = HabitsDayList::compute(f.page->model().visible, data, f.page->state().selectedDay, true,
                                                       dates::Now(f.clock));
        benchmark::DoNotOptimize(d.pending.size());
    }
}
BENCHMARK(BM_HabitsDayList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
