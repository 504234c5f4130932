// The board of a list on the list page (offscreen platform, bundled fonts): 2000 cards in six
// columns. Its refresh after one task changed (the change through the controller, the page's
// queries and model, the board's model and the cards on screen), and one frame of the window
// after a column scrolled by a screenful. Budgets: 50 ms and 16 ms.
#include "list_page_bench.h"
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_rows.h"
#include "ui/views/board_column.h"
#include "ui/views/board_view.h"

#include <QApplication>
#include <QImage>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

const QString kList = QStringLiteral("bench");
constexpr int kCards = 2000;
// Must match the names in the list's `columns` JSON below, since each task's bucket is taken from
// here.
const QStringList kColumns = {"Ideas", "Por hacer", "En curso", "Revisar", "Esperando", "Listo"};

// Writes the rows straight into the store's database, then shows the list page in board mode.
// SignedInController supplies the signed-in controller, the store and the clock.
struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2025, 3, 10), QTime(9, 0))) {
        const QString ana = controller->user()->id;
        auto& db = store->database();
        // One transaction around all the inserts, instead of a commit for each of the 2,000 tasks.
        db.execScript(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at, columns) VALUES (?, ?, ?, "
                               "'2025-01-01T00:00:00.000Z', ?)"),
                kList, kList, ana, QStringLiteral(R"(["Ideas","Por hacer","En curso","Revisar","Esperando","Listo"])"));
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', 'a')"),
                kList, ana);
        const QDate today = clock.nowLocal().date();
        for (int i = 0; i < kCards; ++i) {
            // For multiples of 3, i % 9 is 0, 3 or 6, so cards are due four days ago, yesterday or
            // in two days. The others get an empty string, stored as null.
            const QString due = i % 3 == 0 ? today.addDays(i % 9 - 4).toString(Qt::ISODate) : QString();
            // The bucket index is i % 5, plus one for multiples of 7, so it stays within 0 to 5.
            // Card 3 lands in column 3 and card 14 in column 5. The last column gets only cards
            // like 14, 49 and 84, 57 in all. Completed cards end in 9, so they sit in the last two
            // columns. Ids and positions are padded with zeros, which makes their text order
            // follow i.
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at, due_date,"
                                   " labels, bucket, completed_at) VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z',"
                                   " ?, ?, ?, ?)"),
                    QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0')), kList,
                    QStringLiteral("Tarea %1%2").arg(i).arg(i % 4 == 0 ? QStringLiteral(" con un título algo más largo #casa")
                                                                       : QString()),
                    QStringLiteral("a%1").arg(i, 5, 10, QLatin1Char('0')), ana,
                    due.isEmpty() ? std::optional<QString>() : std::optional<QString>(due),
                    i % 5 == 0 ? QStringLiteral("[\"casa\"]") : QStringLiteral("[]"), kColumns[i % 5 + (i % 7 == 0)],
                    i % 10 == 9 ? std::optional<QString>(QStringLiteral("2025-02-01T10:00:00.000Z")) : std::nullopt);
        }
        db.execScript(QStringLiteral("COMMIT"));

        // The slot is filled and the mode set before the page is shown, so that it comes up as a
        // board and findChild() below has a BoardView to find.
        fillBoardViewSlot(taskListSlots());
        controller->setViewMode(ListViewRef{kList}, QStringLiteral("board"));
        page = bench::showListPage(controller.get(), ListViewRef{kList}, {1200, 780}, window);
        board = page->findChild<BoardView*>();
    }
    // The page goes first, while the base class still holds the controller and store it uses.
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    // Both pointers are borrowed from the widgets under `window` and end with it.
    TaskListPage* page = nullptr;
    BoardView* board = nullptr;
};

Fixture& fixture() { return bench::widgetFixture<Fixture>(); }

// One title changed through the controller, then the page's refresh, which refreshes the board.
void BM_BoardRefreshAfterOneChange(benchmark::State& state) {
    Fixture& f = fixture();
    // The number goes into the title, so within a run each round writes a different text.
    int round = 0;
    for (auto _ : state) {
        f.controller->updateTask(QStringLiteral("t0003"),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("Cambiada %1").arg(++round)}});
        // Called directly, so the refresh is complete inside the iteration without an event loop.
        f.page->refresh();
        benchmark::DoNotOptimize(f.board->model().columns.size());
    }
    // Counted after the timing: the tiles actually created, to set against the 2,000 cards.
    int tiles = 0;
    for (BoardColumn* c : f.board->columns()) tiles += c->rows()->createdCount();
    state.counters["cards"] = double(kCards);
    state.counters["tiles"] = double(tiles);
    // Only reported next to the time; nothing fails when it is exceeded.
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_BoardRefreshAfterOneChange)->Unit(benchmark::kMillisecond);

// A column scrolled by a screenful (up and down in turn), its cards placed, and the window painted.
void BM_BoardScrolledFrame(benchmark::State& state) {
    Fixture& f = fixture();
    // Same size as the window, and allocated once so the loop doesn't pay for it.
    QImage image(1200, 780, QImage::Format_ARGB32_Premultiplied);
    // value() gives null instead of failing when there are fewer than three columns, and the
    // benchmark is then skipped.
    BoardColumn* column = f.board->columns().value(2);
    auto* area = column ? column->findChild<QScrollArea*>() : nullptr;
    if (!area) {
        state.SkipWithError("no column");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        QScrollBar* bar = area->verticalScrollBar();
        // Goes down one screen at a time from 1 to 7 and then jumps back to the top, so each
        // iteration paints a new position as long as the column is that long. setValue() clamps to
        // the bar's range.
        bar->setValue((++step % 8) * area->viewport()->height());
        // DrawChildren leaves out the window's own background, so it is filled here; otherwise the
        // previous frame would show through.
        image.fill(TolvaTokens::of(f.window.get()).bg);
        f.window->render(&image, {}, {}, QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rows"] = double(column->rows()->rowCount());
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_BoardScrolledFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
