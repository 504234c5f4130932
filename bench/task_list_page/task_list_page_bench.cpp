// The task list page on the offscreen platform with the bundled fonts: its whole refresh after
// one task of a 2000-task list changed (the change through the controller, the view's queries,
// the model and the rows), in stores of 10k and 50k tasks. Budget: 16 ms at 10k, 50 ms at 50k.
#include "list_page_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_rows.h"

#include <QApplication>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace verdanel;

namespace {

const QString kList = QStringLiteral("bench");
const QString kFiller = QStringLiteral("relleno");
constexpr int kListTasks = 2000;

// A controller signed in as Ana with `total` tasks: 2000 in the list shown, the rest in another
// list; the page of the first list in a 1200 x 780 window.
struct Fixture : bench::SignedInController {
    explicit Fixture(int total) : SignedInController(QDateTime(QDate(2025, 3, 10), QTime(9, 0))) {
        const QString ana = controller->user()->id;
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        for (const QString& id : {kList, kFiller}) {
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, ?, ?, "
                                   "'2025-01-01T00:00:00.000Z')"),
                    id, id, ana);
            db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', ?)"),
                    id, ana, id);
        }
        const QDate today = clock.nowLocal().date();
        for (int i = 0; i < total; ++i) {
            const bool shown = i < kListTasks;
            const QString due = i % 3 == 0 ? today.addDays(i % 9 - 4).toString(Qt::ISODate) : QString();
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at, due_date,"
                                   " is_important, labels, completed_at) VALUES (?, ?, ?, ?, ?,"
                                   " '2025-01-01T00:00:00.000Z', ?, ?, ?, ?)"),
                    QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0')), shown ? kList : kFiller,
                    QStringLiteral("Tarea %1%2").arg(i).arg(i % 4 == 0 ? QStringLiteral(" con un título algo más largo #casa")
                                                                       : QString()),
                    QStringLiteral("a%1").arg(i, 6, 10, QLatin1Char('0')), ana,
                    due.isEmpty() ? std::optional<QString>() : std::optional<QString>(due), i % 7 == 0 ? 1 : 0,
                    i % 5 == 0 ? QStringLiteral("[\"casa\",\"huerto\"]") : QStringLiteral("[]"),
                    i % 10 == 9 ? std::optional<QString>(QStringLiteral("2025-02-01T10:00:00.000Z")) : std::nullopt);
        }
        db.execScript(QStringLiteral("COMMIT"));

        page = bench::showListPage(controller.get(), ListViewRef{kList}, {1200, 780}, window);
    }
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    TaskListPage* page = nullptr;
};

Fixture& fixture(int total) {
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[total];
    if (!slot) slot = std::make_unique<Fixture>(total);
    return *slot;
}

// One title changed through the controller, then the page's refresh as its scope runs it.
void BM_PageRefreshAfterOneChange(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        f.controller->updateTask(QStringLiteral("t00003"),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("Cambiada %1").arg(++round)}});
        f.page->refresh();
        benchmark::DoNotOptimize(f.page->model().openTasks.size());
    }
    TaskRows* rows = f.page->rowsOf(QStringLiteral("open"));
    state.counters["rows"] = rows ? double(rows->rowCount()) : 0;
    state.counters["tiles"] = rows ? double(rows->createdCount()) : 0;
    state.counters["budget_ms"] = state.range(0) >= 50000 ? 50 : 16;
}
BENCHMARK(BM_PageRefreshAfterOneChange)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same refresh without a change: what the page itself costs.
void BM_PageRefreshOnly(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        f.page->refresh();
        benchmark::DoNotOptimize(f.page->model().openTasks.size());
    }
}
BENCHMARK(BM_PageRefreshOnly)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
