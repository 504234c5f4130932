// The habits page in grid mode (offscreen platform, bundled fonts): 50 daily habits, each with two
// years of daily logs, over 14 day columns. The grid's model over data already read, one paint
// of the grid and its pulse, and one refresh of the page after a day was marked. Budget: 16 ms.
#include "habits_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/habits/habits_grid_model.h"
#include "ui/habits/habits_grid_view.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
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
        fillHabitsGridSlots(habitsPageSlots());
        window = std::make_unique<QWidget>();
        new AppScope(controller.get(), window.get());
        auto* layout = new QVBoxLayout(window.get());
        page = new HabitsPage(SectionPageArgs{});
        layout->addWidget(page);
        window->resize(1200, 780);
        window->show();
        page->setViewMode(HabitsViewMode::grid);
        QApplication::processEvents();
        grid = window->findChild<HabitsGridView*>();
        for (const Habit& h : controller->habits())
            if (h.id == QStringLiteral("h01")) marked = h;
    }
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    HabitsPage* page = nullptr;
    HabitsGridView* grid = nullptr;
    Habit marked;
};

Fixture& fixture() { return bench::widgetFixture<Fixture>(); }

// The grid's model: 50 rows of 14 cells (fill, run, tooltip), the streaks and the pulse.
void BM_HabitsGridModel(benchmark::State& state) {
    Fixture& f = fixture();
    const HabitsPageModel& pm = f.page->model();
    const Theme& theme = activeTheme();
    for (auto _ : state) {
        const HabitsGridModel m = HabitsGridModel::compute(pm.visible, f.page->data(), pm.logs, f.page->state(), true,
                                                           theme.tokens, false, dates::Now(f.clock));
        benchmark::DoNotOptimize(m.rows.size());
    }
    state.counters["habits"] = double(kHabits);
    state.counters["columns"] = 14;
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HabitsGridModel)->Unit(benchmark::kMillisecond);

// One paint of the whole grid (its card, 50 rows and the pulse card) into an image.
void BM_HabitsGridPaint(benchmark::State& state) {
    Fixture& f = fixture();
    QWidget* content = f.grid->widget();
    QImage image(content->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        content->render(&image, {}, {}, QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["height_px"] = content->height();
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HabitsGridPaint)->Unit(benchmark::kMillisecond);

// A day marked through the controller, then the page's refresh (store read, page model, grid
// model, rows updated in place, timeline).
void BM_HabitsGridRefresh(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.controller->toggleHabit(f.marked);
        f.page->refresh();
        benchmark::DoNotOptimize(f.grid->model().rows.size());
    }
    state.counters["logs"] = double(kHabits * kDays);
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HabitsGridRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
