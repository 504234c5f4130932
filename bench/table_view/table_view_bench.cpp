// The task table on the offscreen platform with the bundled fonts, over a list of 10k tasks: the
// page's refresh after one task changed (the change through the controller, the view's query, the
// page's model, every row's model and the table's layout), one frame of the body after a scroll
// (only the rows in view are painted), and sorting the rows by title.
// Budgets: refresh < 40 ms, scrolled frame < 16 ms.
#include "list_page_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/table_view.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

const QString kList = QStringLiteral("tabla");
constexpr int kTasks = 10000;

// A controller signed in as Ana with a list of 10k tasks (dates, labels, some done and important)
// shown as a table in a 1400 x 780 window.
struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2025, 3, 10), QTime(9, 0))) {
        const QString ana = controller->user()->id;
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, ?, ?, "
                               "'2025-01-01T00:00:00.000Z')"),
                kList, kList, ana);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', 'V')"),
                kList, ana);
        const QDate today = clock.nowLocal().date();
        for (int i = 0; i < kTasks; ++i) {
            const QString due = i % 3 == 0 ? today.addDays(i % 9 - 4).toString(Qt::ISODate) : QString();
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at, due_date,"
                                   " is_important, labels, completed_at, bucket) VALUES (?, ?, ?, ?, ?,"
                                   " '2025-01-01T00:00:00.000Z', ?, ?, ?, ?, ?)"),
                    QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0')), kList,
                    QStringLiteral("Tarea %1%2").arg((i * 7919) % kTasks).arg(
                        i % 4 == 0 ? QStringLiteral(" con un título algo más largo #casa") : QString()),
                    QStringLiteral("a%1").arg(i, 6, 10, QLatin1Char('0')), ana,
                    due.isEmpty() ? std::optional<QString>() : std::optional<QString>(due), i % 7 == 0 ? 1 : 0,
                    i % 5 == 0 ? QStringLiteral("[\"casa\",\"huerto\"]") : QStringLiteral("[]"),
                    i % 10 == 9 ? std::optional<QString>(QStringLiteral("2025-02-01T10:00:00.000Z")) : std::nullopt,
                    i % 6 == 0 ? std::optional<QString>(QStringLiteral("En curso")) : std::nullopt);
        }
        db.execScript(QStringLiteral("COMMIT"));

        fillTableViewSlot(taskListSlots());
        controller->setViewMode(ListViewRef{kList}, QStringLiteral("table"));
        page = bench::showListPage(controller.get(), ListViewRef{kList}, {1400, 780}, window);
        table = page->findChild<TaskTableView*>();
    }
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    TaskListPage* page = nullptr;
    TaskTableView* table = nullptr;
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f;
    if (!f) f = std::make_unique<Fixture>();
    return *f;
}

// One title changed through the controller, then the page's refresh, which the table follows.
void BM_TableRefreshAfterOneChange(benchmark::State& state) {
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state) {
        f.controller->updateTask(QStringLiteral("t00003"),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("Cambiada %1").arg(++round)}});
        f.page->refresh();
        benchmark::DoNotOptimize(f.table->model().rows.size());
    }
    state.counters["rows"] = f.table ? double(f.table->model().rows.size()) : 0;
    state.counters["budget_ms"] = 40;
}
BENCHMARK(BM_TableRefreshAfterOneChange)->Unit(benchmark::kMillisecond);

// The table's own part of that refresh: its reads, every row's model and its layout.
void BM_TableOwnRefresh(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.table->refresh();
        benchmark::DoNotOptimize(f.table->model().rows.size());
    }
}
BENCHMARK(BM_TableOwnRefresh)->Unit(benchmark::kMillisecond);

// The body scrolled by a screenful, then the frame of its viewport painted.
void BM_TableScrolledFrame(benchmark::State& state) {
    Fixture& f = fixture();
    QScrollArea* scroll = f.table->bodyScroll();
    QWidget* viewport = scroll->viewport();
    QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = scroll->verticalScrollBar();
    int at = 0;
    for (auto _ : state) {
        at = (at + viewport->height()) % std::max(1, bar->maximum());
        bar->setValue(at);
        frame.fill(Qt::transparent);
        viewport->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_TableScrolledFrame)->Unit(benchmark::kMillisecond);

// The open rows sorted by title (lower-cased, by UTF-16 units).
void BM_TableSortByTitle(benchmark::State& state) {
    Fixture& f = fixture();
    const QList<Task> tasks = f.table->model().open;
    for (auto _ : state) benchmark::DoNotOptimize(tableSorted(tasks, TableSort::title, true).size());
    state.counters["tasks"] = double(tasks.size());
}
BENCHMARK(BM_TableSortByTitle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
