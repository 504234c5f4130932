// Task rows on the offscreen platform with the bundled fonts: the refresh of a 2000-task list
// after one task changed (rows only, and with the controller's change and list query in front),
// and the paint of a 1200 x 780 screenful of rows.
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/tasks/task_rows.h"

#include "signed_in_bench.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QScrollArea>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

const QString& kList = bench::kBenchList;
constexpr int kTasks = 2000;

// A mix of rows: plain ones, dated ones (some overdue, some today), labels, stars, My Day.
QString fieldsFor(int i, const QDate& today, QString& due, QString& labels) {
    due = i % 3 == 0 ? today.addDays(i % 9 - 4).toString(Qt::ISODate) : QString();
    labels = i % 5 == 0 ? QStringLiteral("[\"casa\",\"huerto\"]") : QStringLiteral("[]");
    return QStringLiteral("Tarea %1 %2").arg(i).arg(i % 4 == 0 ? QStringLiteral("con un título algo más largo #casa")
                                                              : QString());
}

const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));

// A controller signed in as Ana, her list "Banco" holding the tasks, and a window of rows.
struct Fixture : bench::SignedInBench {
    Fixture()
        : SignedInBench(kNow, [](sql::Database& db, const QString& ana) {
              const QDate today = kNow.date();
              for (int i = 0; i < kTasks; ++i) {
                  QString due, labels;
                  const QString title = fieldsFor(i, today, due, labels);
                  db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at,"
                                         " due_date, is_important, labels)"
                                         " VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z', ?, ?, ?)"),
                          QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')), kList, title,
                          QStringLiteral("a%1").arg(i, 5, 10, QLatin1Char('0')), ana,
                          due.isEmpty() ? std::optional<QString>() : std::optional<QString>(due), i % 7 == 0 ? 1 : 0,
                          labels);
              }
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
        refresh();
        QApplication::processEvents();
    }
    // The window goes before the controller it shows (the base is destroyed after it).
    ~Fixture() { window.reset(); }

    // What a list page does on a notice: read the list once, then every row's inputs.
    void refresh() {
        const std::optional<TaskList> list = controller->listById(kList);
        const bool canEdit = list && list->canEdit();
        QList<Task> tasks = controller->tasksFor(ListViewRef{kList});
        rows->setRows(inputsOf(tasks, list, canEdit));
    }
    static QList<TaskTileInputs> inputsOf(const QList<Task>& tasks, const std::optional<TaskList>& list, bool canEdit) {
        QList<TaskTileInputs> out;
        out.reserve(tasks.size());
        const SharedList shared = list;
        for (const Task& t : tasks) {
            TaskTileInputs in;
            in.task = t;
            in.list = shared;
            in.canEdit = canEdit;
            out.append(std::move(in));
        }
        return out;
    }

    std::unique_ptr<QWidget> window;
    QScrollArea* area = nullptr;
    TaskRows* rows = nullptr;
};

Fixture& fixture() { return bench::widgetFixture<Fixture>(); }

// The rows alone: 2000 inputs in, one of them changed (a visible row's title).
void BM_RowsRefreshAfterOneChange(benchmark::State& state) {
    Fixture& f = fixture();
    const std::optional<TaskList> list = f.controller->listById(kList);
    QList<Task> tasks = f.controller->tasksFor(ListViewRef{kList});
    int round = 0;
    for (auto _ : state) {
        tasks[3].title = QStringLiteral("Cambiada %1").arg(++round);
        f.rows->setRows(Fixture::inputsOf(tasks, list, true));
        benchmark::DoNotOptimize(f.rows->rowCount());
    }
    state.counters["rows"] = double(f.rows->rowCount());
    state.counters["tiles"] = double(f.rows->createdCount());
}
BENCHMARK(BM_RowsRefreshAfterOneChange)->Unit(benchmark::kMillisecond);

// The page's whole refresh: the change through the controller, its list query, then the rows.
void BM_PageRefreshAfterOneChange(benchmark::State& state) {
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state) {
        f.controller->updateTask(QStringLiteral("t0003"),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("Cambiada %1").arg(++round)}});
        f.refresh();
        benchmark::DoNotOptimize(f.rows->rowCount());
    }
}
BENCHMARK(BM_PageRefreshAfterOneChange)->Unit(benchmark::kMillisecond);

// The two parts of the page's refresh that are not rows: the change and the list query.
void BM_ControllerChangeOnly(benchmark::State& state) {
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state)
        f.controller->updateTask(QStringLiteral("t0003"),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("Otra %1").arg(++round)}});
}
BENCHMARK(BM_ControllerChangeOnly)->Unit(benchmark::kMillisecond);

void BM_ListQueryOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.controller->tasksFor(ListViewRef{kList}).size());
}
BENCHMARK(BM_ListQueryOnly)->Unit(benchmark::kMillisecond);

// One frame of the window: a 1200 x 780 screenful of rows painted into an image.
void BM_PaintScreenful(benchmark::State& state) {
    Fixture& f = fixture();
    QImage image(1200, 780, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(TolvaTokens::of(f.window.get()).bg);
        f.window->render(&image, {}, {}, QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["tiles"] = double(f.rows->liveTiles().size());
}
BENCHMARK(BM_PaintScreenful)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
