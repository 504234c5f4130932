// The task detail page on the offscreen platform with the bundled fonts, in a store of 10k tasks
// over 100 lists: the refresh of a task with 50 steps, 10 reminders, 20 attachments, 200 comments
// and 50 entries of history (every read through the controller and the widgets brought up to
// date), alone and after a change of the task. Budget: 16 ms each.
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/tasks/task_detail.h"

#include <QApplication>
#include <QJsonObject>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

// Measures how long an open task detail page takes to refresh. The fixture writes its rows
// straight into the signed-in controller's store, then shows one page for the task kTask in a
// narrow window. Both benchmarks call refresh() on that page and read its model; the second first
// changes the title through the controller and also runs the pending layout. Seeding must come
// before the page is built, and the window must go before the controller does.
constexpr int kTasks = 10000;
constexpr int kLists = 100;
const QString kTask = QStringLiteral("detalle");

// The base class is constructed first, so the store is open, the user known and the sync engine
// stopped by the time this constructor inserts its rows.
struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2025, 3, 10), QTime(9, 0))) {
        const QString ana = controller->user()->id;
        auto& db = store->database();
        // One transaction for the whole seed; otherwise each of the more than 10000 inserts would
        // commit separately.
        db.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < kLists; ++i) {
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, ?, ?, "
                                   "'2025-01-01T00:00:00.000Z')"),
                    QStringLiteral("l%1").arg(i), QStringLiteral("Lista %1").arg(i), ana);
            // Positions are text, so the number is zero-padded to sort in numeric order: a0002
            // comes before a0010, while a2 would come after a10.
            db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, 'owner', ?)"),
                    QStringLiteral("l%1").arg(i), ana, QStringLiteral("a%1").arg(i, 4, 10, QChar('0')));
        }
        // The list of the task is shared with two more people.
        for (const char* other : {"u2", "u3"}) {
            db.exec(QStringLiteral("INSERT INTO users (id, display_name) VALUES (?, ?)"), QString::fromLatin1(other),
                    QStringLiteral("Persona %1").arg(QString::fromLatin1(other)));
            db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role) VALUES ('l0', ?, 'editor')"),
                    QString::fromLatin1(other));
        }
        for (int i = 0; i < kTasks; ++i) {
            // Each list gets 100 of these tasks. As 100 is a multiple of 5, labels fall by whole
            // lists: every task of l0 or l5 has one, none of l1 does.
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at, labels)"
                                   " VALUES (?, ?, ?, ?, ?, '2025-01-01T00:00:00.000Z', ?)"),
                    QStringLiteral("t%1").arg(i), QStringLiteral("l%1").arg(i % kLists),
                    QStringLiteral("Tarea %1 #casa").arg(i), QStringLiteral("a%1").arg(i, 5, 10, QChar('0')), ana,
                    i % 5 == 0 ? QStringLiteral("[\"casa\"]") : QStringLiteral("[]"));
        }
        db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, notes, due_date, position, created_by, created_at,"
                               " labels, assignee_id) VALUES (?, 'l0', 'Preparar el huerto #casa #huerto',"
                               " 'Notas largas del huerto', '2025-03-12', 'A', ?, '2025-01-01T00:00:00.000Z',"
                               " '[\"casa\",\"huerto\"]', 'u2')"),
                kTask, ana);
        // Steps are tasks whose parent is kTask. The two moduli overlap to mix the rows: s0 has
        // both a date and an assignee, s3 only a date, s4 only an assignee, s1 neither.
        for (int i = 0; i < 50; ++i)
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, parent_id, title, position, created_by, created_at,"
                                   " due_date, assignee_id) VALUES (?, 'l0', ?, ?, ?, ?, '2025-01-01T00:00:00.000Z', ?, ?)"),
                    QStringLiteral("s%1").arg(i), kTask, QStringLiteral("Paso %1").arg(i),
                    QStringLiteral("b%1").arg(i, 3, 10, QChar('0')), ana,
                    i % 3 == 0 ? std::optional<QString>(QStringLiteral("2025-03-11")) : std::nullopt,
                    i % 4 == 0 ? std::optional<QString>(QStringLiteral("u3")) : std::nullopt);
        // The offset is written into the SQL text, so that it can be a number or NULL, while the
        // other values are bound. r3 gets 180 and r4 gets NULL. The single digit i completes the
        // day, 10 to 19, so more than ten reminders would break the date.
        for (int i = 0; i < 10; ++i)
            db.exec(QStringLiteral("INSERT INTO reminders (id, task_id, remind_at, offset_minutes) VALUES (?, ?, ?, %1)")
                        .arg(i % 2 ? QString::number(60 * i) : QStringLiteral("NULL")),
                    QStringLiteral("r%1").arg(i), kTask, QStringLiteral("2025-03-1%1T08:00:00.000Z").arg(i));
        for (int i = 0; i < 20; ++i)
            db.exec(QStringLiteral("INSERT INTO attachments (id, task_id, list_id, user_id, name, size, mime, created_at)"
                                   " VALUES (?, ?, 'l0', ?, ?, ?, ?, '2025-02-01T00:00:00.000Z')"),
                    QStringLiteral("f%1").arg(i), kTask, i % 2 ? ana : QStringLiteral("u2"),
                    QStringLiteral("archivo %1.pdf").arg(i), 1000 * i, QStringLiteral("application/pdf"));
        // The conversation: 200 comments by the three members and 60 entries of activity, of which
        // the history reads the 50 newest.
        for (int i = 0; i < 200; ++i)
            db.exec(QStringLiteral("INSERT INTO comments (id, task_id, list_id, user_id, body, created_at)"
                                   " VALUES (?, ?, 'l0', ?, ?, ?)"),
                    QStringLiteral("c%1").arg(i), kTask, i % 3 == 0 ? ana : QStringLiteral("u%1").arg(2 + i % 2),
                    QStringLiteral("Comentario %1 sobre cómo preparar el huerto esta semana").arg(i),
                    QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC).addSecs(i * 600).toString(Qt::ISODateWithMs));
        // Entries are 15 minutes apart and rev rises with the time, so h59 is the newest and h0 to
        // h9 are the ones beyond the 50 that the history reads.
        for (int i = 0; i < 60; ++i)
            db.exec(QStringLiteral("INSERT INTO activity (id, list_id, task_id, actor_id, kind, data, at, rev)"
                                   " VALUES (?, 'l0', ?, ?, ?, ?, ?, ?)"),
                    QStringLiteral("h%1").arg(i), kTask, i % 2 ? ana : QStringLiteral("u2"),
                    i % 3 ? QStringLiteral("task_assigned") : QStringLiteral("comment_added"),
                    QStringLiteral(R"({"title":"Preparar el huerto","assignee_id":"u3","excerpt":"Hola"})"),
                    QDateTime(QDate(2025, 3, 2), QTime(8, 0), Qt::UTC).addSecs(i * 900).toString(Qt::ISODateWithMs),
                    qint64(1000 + i));
        db.execScript(QStringLiteral("COMMIT"));

        window = std::make_unique<QWidget>();
        // The page is not handed the controller, only its parent window, so the scope that ties
        // the two together has to exist before the page is created.
        new AppScope(controller.get(), window.get());
        window->resize(420, 780);
        auto* layout = new QVBoxLayout(window.get());
        page = new TaskDetailPage(kTask, true, [] {}, {}, window.get());
        layout->addWidget(page);
        window->show();
        // Runs the events that showing the window has posted, so that the first timed refresh does
        // not pay for them.
        QApplication::processEvents();
    }
    // Destroys the page with its window while the controller still exists; the base destructor,
    // which disposes of the controller and the store, runs after this body.
    ~Fixture() { window.reset(); }

    std::unique_ptr<QWidget> window;
    TaskDetailPage* page = nullptr;
};

Fixture& fixture() { return bench::widgetFixture<Fixture>(); }

// A refresh with nothing changed: every read, the model, the widgets compared and kept.
void BM_DetailRefresh(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.page->refresh();
        benchmark::DoNotOptimize(f.page->model().rows.size());
    }
    // Read after the loop, so they cost no measured time. They show whether the page really
    // carried the seeded load: 50 steps, 20 files, 200 comments and 50 history entries.
    state.counters["steps"] = double(f.page->model().steps.size());
    state.counters["rows"] = double(f.page->model().rows.size());
    state.counters["files"] = double(f.page->model().attachments.size());
    state.counters["comments"] = double(f.page->model().comments.size());
    state.counters["history"] = double(f.page->model().history.size());
    // Only printed beside the measured time; nothing here compares the two.
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_DetailRefresh)->Unit(benchmark::kMillisecond);

// A change of the task (its title, with labels retagged) and the refresh that follows it,
// layout included.
void BM_DetailRefreshAfterChange(benchmark::State& state) {
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state) {
        // The rising number makes each title differ from the one before it, so every pass of the
        // loop has a change to show. The new title keeps #casa but drops the seeded #huerto.
        f.controller->updateTask(kTask, QJsonObject{{QStringLiteral("title"),
                                                     QStringLiteral("Preparar el huerto %1 #casa").arg(++round)}});
        f.page->refresh();
        // Qt posts layout requests instead of laying out at once, so without this line the loop
        // would leave that work out. The null receiver means all objects; events of other types
        // stay queued and are not timed here.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(f.page->model().title.size());
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_DetailRefreshAfterChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
