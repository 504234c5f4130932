// Hovering with motion on (offscreen platform, bundled fonts): the pointer goes across 200 rows of
// a 2000-task list, and across the cells of a month of the calendar; each step is one frame: the
// hover moves, the painted transitions advance 16 ms on the animation clock, and the event loop
// repaints what changed (the offscreen backing store paints like a screen's). Budget: 16 ms a frame.
#include "list_page_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "support/fake_animation_clock.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_rows.h"
#include "ui/views/calendar_view.h"
#include "ui/views/calendar_widgets.h"

#include <QApplication>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

using namespace verdanel;

namespace {

const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));
constexpr int kTasks = 2000, kHoveredRows = 200, kFrameMs = 16;

// Moves the hover from `from` to `to`, as the pointer crossing from one to the other does.
void hoverOnto(QWidget* from, QWidget* to) {
    if (from == to) return;
    if (from) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(from, &leave);
    }
    if (to) {
        const QPointF at(to->width() / 2.0, to->height() / 2.0);
        QEnterEvent enter(at, at, to->mapToGlobal(at));
        QApplication::sendEvent(to, &enter);
    }
}

// Counts the paint events the widgets get (to show that frames repaint what moved).
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// One frame a step: the hover moves onto what `target(step)` gives, the transitions move on 16 ms
// and the event loop repaints the parts of `window` they changed.
void hoverFrames(benchmark::State& state, QWidget* window, const std::function<QWidget*(int step)>& target) {
    test::FakeAnimationClock clock;
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    QWidget* hovered = nullptr;
    int step = 0;
    for (auto _ : state) {
        QWidget* next = target(step++);
        hoverOnto(hovered, next);
        hovered = next;
        clock.advance(kFrameMs);
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(window->isVisible());
    qApp->removeEventFilter(&counter);
    hoverOnto(hovered, nullptr);
    state.counters["paints_per_frame"] = state.iterations() ? double(counter.paints) / double(state.iterations()) : 0;
    state.counters["budget_ms"] = 16;
}

struct RowsFixture : bench::SignedInBench {
    RowsFixture()
        : SignedInBench(kNow, [](sql::Database& db, const QString& ana) {
              for (int i = 0; i < kTasks; ++i)
                  db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at,"
                                         " is_important) VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z', ?)"),
                          QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')), bench::kBenchList,
                          QStringLiteral("Tarea %1 del banco #casa").arg(i),
                          QStringLiteral("a%1").arg(i, 5, 10, QLatin1Char('0')), ana, i % 7 == 0 ? 1 : 0);
          }) {
        window = std::make_unique<QWidget>();
        new AppScope(controller.get(), window.get());
        window->resize(1200, 780);
        area = new QScrollArea(window.get());
        area->setGeometry(0, 0, 1200, 780);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        rows = new TaskRows;
        area->setWidget(rows);
        window->show();
        QApplication::processEvents();
        QList<TaskTileInputs> inputs;
        const std::optional<TaskList> list = controller->listById(bench::kBenchList);
        for (const Task& t : controller->tasksFor(ListViewRef{bench::kBenchList})) {
            TaskTileInputs in;
            in.task = t;
            in.list = list;
            in.canEdit = true;
            inputs.append(in);
            ids.append(t.id);
        }
        rows->setRows(inputs);
        QApplication::processEvents();
    }
    ~RowsFixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    QScrollArea* area = nullptr;
    TaskRows* rows = nullptr;
    QStringList ids;
};

// The pointer steps down one row a frame over 200 rows; the list scrolls a row whenever the
// pointer would leave the lower third of the window.
void BM_HoverAcrossRows(benchmark::State& state) {
    RowsFixture& f = bench::widgetFixture<RowsFixture>();
    hoverFrames(state, f.window.get(), [&f](int step) -> QWidget* {
        const QString& id = f.ids[step % kHoveredRows];
        const int top = f.rows->rowTop(id);
        QScrollBar* bar = f.area->verticalScrollBar();
        if (top - bar->value() > 520 || top < bar->value()) bar->setValue(std::max(0, top - 260));
        QApplication::processEvents();
        return f.rows->tile(id);
    });
}
BENCHMARK(BM_HoverAcrossRows)->Iterations(kHoveredRows * 5)->Unit(benchmark::kMillisecond);

struct CalendarFixture : bench::SignedInController {
    CalendarFixture() : SignedInController(kNow) {
        const QString ana = controller->user()->id;
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, ?, ?, "
                               "'2025-01-01T00:00:00.000Z')"),
                bench::kBenchList, bench::kBenchList, ana);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', 'a')"),
                bench::kBenchList, ana);
        const QDate today = kNow.date();
        for (int i = 0; i < kTasks; ++i)
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at, due_date)"
                                   " VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z', ?)"),
                    QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')), bench::kBenchList,
                    QStringLiteral("Tarea %1 del calendario").arg(i), QStringLiteral("a%1").arg(i, 5, 10, QLatin1Char('0')),
                    ana, today.addDays(i % 60 - 20).toString(Qt::ISODate));
        db.execScript(QStringLiteral("COMMIT"));
        controller->setViewMode(ListViewRef{bench::kBenchList}, QStringLiteral("calendar"));
        fillCalendarViewSlot(taskListSlots());
        page = bench::showListPage(controller.get(), ListViewRef{bench::kBenchList}, {1400, 860}, window);
        for (CalendarDayCell* c : page->findChildren<CalendarDayCell*>())
            if (c->isVisible() && c->date().isValid()) cells.append(c);
    }
    ~CalendarFixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    TaskListPage* page = nullptr;
    QList<CalendarDayCell*> cells;
};

// The pointer goes from cell to cell across the month, one cell a frame.
void BM_HoverAcrossMonth(benchmark::State& state) {
    CalendarFixture& f = bench::widgetFixture<CalendarFixture>();
    hoverFrames(state, f.window.get(), [&f](int step) -> QWidget* {
        return f.cells.value(step % std::max<qsizetype>(1, f.cells.size()));
    });
    state.counters["cells"] = double(f.cells.size());
}
BENCHMARK(BM_HoverAcrossMonth)->Iterations(42 * 5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
