// The Gantt view of a project with 400 parents of 4 subtasks each (2000 bars with the parents
// unfolded), on the offscreen platform with the bundled fonts: the view's whole refresh (the
// batched subtask read, the lists, the model, the shapes) and one frame of the chart after a
// horizontal scroll. Budgets: refresh under 50 ms, a scrolled frame under 16 ms.
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/views/gantt_parts.h"
#include "ui/views/gantt_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

// Times the Gantt view over one large project: handing it its inputs again, and painting the chart
// after a scroll. A fixture, built on first use and shared by both benchmarks, writes the tasks
// straight into the store, puts a view in a window, gives it the inputs and unfolds every parent.
// The refresh benchmark then reuses the inputs saved by the fixture. The scroll benchmark moves
// the view's own bars and leaves them where they end.
const QString kProject = QStringLiteral("proyecto");
constexpr int kParents = 400;
constexpr int kSubtasks = 4;

struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2025, 3, 10), QTime(9, 0))) {
        const QString ana = controller->user()->id;
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, kind, created_at) VALUES (?, 'Obra', ?, "
                               "'project', '2025-01-01T00:00:00.000Z')"),
                kProject, ana);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', 'a')"),
                kProject, ana);
        const QDate today = clock.nowLocal().date();
        // Start is counted in days from today and length in days from the start. A null parent
        // makes a top-level task.
        auto insert = [&](const QString& id, const std::optional<QString>& parent, int start, int length, int n) {
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, parent_id, title, position, created_by, created_at,"
                                   " start_date, due_date) VALUES (?, ?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z', ?, ?)"),
                    id, kProject, parent, QStringLiteral("Tarea número %1 de la obra").arg(n),
                    QStringLiteral("a%1").arg(n, 6, 10, QLatin1Char('0')), ana,
                    today.addDays(start).toString(Qt::ISODate), today.addDays(start + length).toString(Qt::ISODate));
        };
        // One counter numbers parents and subtasks together, so positions follow the nesting: p0
        // gets 0 and its subtasks 1 to 4, then p1 gets 5.
        int n = 0;
        for (int p = 0; p < kParents; ++p) {
            const QString parent = QStringLiteral("p%1").arg(p);
            // Parents start between 30 days before today and 89 after, and last 6 to 14 days. With
            // today at 2025-03-10, p0 runs from 8 to 14 February. Its subtask 3 starts three days
            // later and is due five days after that, on 16 February, so subtasks can end after
            // their parent.
            insert(parent, std::nullopt, p % 120 - 30, 6 + p % 9, n++);
            for (int s = 0; s < kSubtasks; ++s)
                insert(parent + QStringLiteral("-%1").arg(s), parent, p % 120 - 30 + s, 2 + s, n++);
        }
        db.execScript(QStringLiteral("COMMIT"));

        window = std::make_unique<QWidget>();
        // The scope is attached to the window before the view is created inside it.
        new AppScope(controller.get(), window.get());
        window->resize(1200, 780);
        view = new GanttView(window.get());
        view->setGeometry(window->rect());
        GanttViewInputs in;
        in.tasks = controller->tasksFor(ListViewRef{kProject});
        in.list = controller->listById(kProject);
        // Kept so that the refresh benchmark can send the same inputs without reading the tasks
        // from the controller again.
        inputs = in;
        // The scale is reached through the class, not through this view, and is set before the
        // first inputs so that they are laid out at month scale.
        GanttView::scale() = GanttScale::month;
        view->setInputs(in);
        window->show();
        QApplication::processEvents();
        // Each parent is toggled exactly once, since a second toggle would fold it again. Without
        // this step only the 400 parents would have bars.
        for (int p = 0; p < kParents; ++p) view->toggleExpanded(QStringLiteral("p%1").arg(p));
        QApplication::processEvents();
    }
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    GanttView* view = nullptr;
    GanttViewInputs inputs;
};

Fixture& fixture() {
    // Never deleted, so its widgets are not torn down during static destruction after main has
    // returned.
    static auto* f = new Fixture;
    return *f;
}

void BM_GanttRefresh(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.view->setInputs(f.inputs);
        benchmark::DoNotOptimize(f.view->model().rows.size());
    }
    // Shows whether the parents were still unfolded during the run: a count near 400 instead of
    // 2000 would mean that far less work was timed.
    state.counters["rows"] = double(f.view->model().rows.size());
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_GanttRefresh)->Unit(benchmark::kMillisecond);

// One screenful of the chart painted after the horizontal scroll moved by a week.
void BM_GanttScrolledFrame(benchmark::State& state) {
    Fixture& f = fixture();
    QWidget* chart = f.view->chart();
    QImage target(chart->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = f.view->horizontalBar();
    QScrollBar* rows = f.view->verticalBar();
    // Starts from the middle of the rows, so the painted screenful is taken from inside the
    // project and not from its first rows.
    rows->setValue(rows->maximum() / 2);
    int step = 0;
    for (auto _ : state) {
        // Values go up by 154 from 154 to 2926, and every twentieth step returns to 0. The scroll
        // bar clamps to its maximum, so with a shorter range the last steps would repeat one
        // position. Moving the bar is timed together with the painting.
        bar->setValue((++step % 20) * 7 * 22);
        chart->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_GanttScrolledFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
