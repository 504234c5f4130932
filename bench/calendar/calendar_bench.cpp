// The calendar mode of a list of 5000 dated tasks (500 of them repeating weekly), agenda shown,
// on the offscreen platform with the bundled fonts: the model alone, the page's whole refresh
// after one task changed, and one frame of the month board. Budgets: 20 ms, 50 ms, 16 ms.
#include "list_page_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/calendar_view.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

// Times three costs of the calendar mode over one large list: computing the model alone, a page
// refresh after an edit, and painting a frame. The benchmarks share one lazily built fixture,
// which writes the tasks straight into the store, switches the list to calendar mode and shows its
// page in a window. The model benchmark takes its tasks from that page, while the other two drive
// the page and its view directly. The edit benchmark leaves its last title in the shared store, so
// later benchmarks see it.
const QString kList = QStringLiteral("bench");
constexpr int kTasks = 5000, kRepeating = 500;

struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2025, 3, 10), QTime(9, 0))) {
        const QString ana = controller->user()->id;
        auto& db = store->database();
        // One transaction around all the inserts spares a separate commit for each of the 5000
        // tasks.
        db.execScript(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, ?, ?, "
                               "'2025-01-01T00:00:00.000Z')"),
                kList, kList, ana);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', 'a')"),
                kList, ana);
        const QDate today = clock.nowLocal().date();
        for (int i = 0; i < kTasks; ++i) {
            // Due dates cycle through 120 days, from 40 days before today to 79 after: with today
            // at 2025-03-10, task 0 falls on 2025-01-29, task 119 on 2025-05-28, and task 120
            // starts over.
            const QString due = today.addDays(i % 120 - 40).toString(Qt::ISODate);
            // The first 500 tasks repeat and stay open, because completion also requires a task
            // not to repeat: task 9 is open, task 509 is completed. That gives 450 completed tasks
            // in all.
            const bool repeats = i < kRepeating;
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at, due_date,"
                                   " due_time, is_important, recurrence, completed_at) VALUES (?, ?, ?, ?, ?,"
                                   " '2025-01-01T00:00:00.000Z', ?, ?, ?, ?, ?)"),
                    QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0')), kList,
                    QStringLiteral("Tarea %1 del calendario").arg(i), QStringLiteral("a%1").arg(i, 6, 10, QLatin1Char('0')),
                    ana, due, i % 4 == 0 ? std::optional<QString>(QStringLiteral("10:00")) : std::nullopt,
                    i % 7 == 0 ? 1 : 0,
                    repeats ? std::optional<QString>(QStringLiteral("FREQ=WEEKLY;INTERVAL=1")) : std::nullopt,
                    i % 10 == 9 && !repeats ? std::optional<QString>(QStringLiteral("2025-02-01T10:00:00.000Z"))
                                            : std::nullopt);
        }
        db.execScript(QStringLiteral("COMMIT"));
        // The view mode and the calendar slot are set before the page is shown, since the calendar
        // is looked up in the page right afterwards.
        controller->setViewMode(ListViewRef{kList}, QStringLiteral("calendar"));
        fillCalendarViewSlot(taskListSlots());

        page = bench::showListPage(controller.get(), ListViewRef{kList}, {1400, 860}, window);
        // The benchmarks use this pointer unchecked, so the page must already contain a calendar
        // under this key.
        view = page->findChild<CalendarView*>(keys::calView());
    }
    // The window goes first, while the controller in the base class still exists.
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    TaskListPage* page = nullptr;
    CalendarView* view = nullptr;
};

Fixture& fixture() {
    // Built on first use, inside a running benchmark, so no widget is created before main starts.
    static std::unique_ptr<Fixture> f;
    if (!f) f = std::make_unique<Fixture>();
    return *f;
}

void BM_CalendarModel(benchmark::State& state) {
    Fixture& f = fixture();
    CalendarInputs in;
    in.tasks = f.page->model().viewTasks;
    in.now = f.clock.nowLocal();
    in.month = QDate(2025, 3, 1);
    in.day = in.now.date();
    // Asks the live view for edit rights, so the fixture must outlive these inputs.
    in.canEdit = [&](const Task& t) { return f.view->canEdit(t); };
    for (auto _ : state) {
        const CalendarModel m = CalendarModel::compute(in);
        benchmark::DoNotOptimize(m.openCount);
    }
    state.counters["tasks"] = double(in.tasks.size());
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_CalendarModel)->Unit(benchmark::kMillisecond);

// One title changed through the controller, then the page's refresh, which refreshes the calendar.
void BM_CalendarRefreshAfterOneChange(benchmark::State& state) {
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state) {
        // The counter makes each title differ from the one before it within a run, so every pass
        // carries a real change. The id is task 3 padded to five digits, as the fixture wrote it.
        f.controller->updateTask(QStringLiteral("t00003"),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("Cambiada %1").arg(++round)}});
        f.page->refresh();
        benchmark::DoNotOptimize(f.view->model().openCount);
    }
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_CalendarRefreshAfterOneChange)->Unit(benchmark::kMillisecond);

// One frame of the whole calendar (toolbar, month board, agenda) painted into an image.
void BM_CalendarMonthFrame(benchmark::State& state) {
    Fixture& f = fixture();
    QImage image(f.view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing is part of the measured time and keeps one frame from blending over the
        // previous one.
        image.fill(Qt::transparent);
        f.view->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    // The budget is only reported beside the timing; nothing here fails when it is exceeded.
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_CalendarMonthFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
