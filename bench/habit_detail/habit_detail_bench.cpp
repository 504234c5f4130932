// The habit detail (offscreen platform, bundled fonts) of a daily counted habit with steps and
// three years of daily logs, some with notes. One keystroke in the day's note field: the note's
// write through the controller and the panel's refresh after the store's notice (the store read,
// streaks, consistency, two months of counts, notes, history and the widgets). Budget: 16 ms.
#include "signed_in_bench.h"
#include "widget_bench_main.h"
#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/habits/habit_detail.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

constexpr int kDays = 3 * 365;

struct Fixture : bench::SignedInController {
    Fixture() : SignedInController(QDateTime(QDate(2026, 3, 20), QTime(9, 0))) {
        auto& db = store->database();
        const QDate today = clock.nowLocal().date();
        db.execScript(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO habits (id, name, target, unit, checklist, started_at, initial_started_at,"
                               " position, created_at, updated_at) VALUES ('h', 'Beber agua & té 💧', 8, 'vasos',"
                               " '[{\"id\":\"a\",\"title\":\"Llenar la jarra\"},{\"id\":\"b\",\"title\":\"Un vaso por comida\"}]',"
                               " '2023-01-01T08:00:00.000Z', '2023-01-01T08:00:00.000Z', 1,"
                               " '2023-01-01T08:00:00.000Z', '2023-01-01T08:00:00.000Z')"));
        for (int d = 1; d <= kDays; ++d) {
            const QString key = today.addDays(-d).toString(Qt::ISODate);
            db.exec(QStringLiteral("INSERT INTO habit_logs (id, habit_id, period_key, status, value, note, updated_at)"
                                   " VALUES (?, 'h', ?, ?, ?, ?, '2025-01-01T00:00:00.000Z')"),
                    QStringLiteral("h") + key, key, d % 5 == 0 ? QStringLiteral("skipped") : QStringLiteral("done"),
                    d % 5 == 0 ? 0 : 8, d % 9 == 0 ? QStringLiteral("Nota del día %1 & algo <b>más</b>").arg(d) : QString());
        }
        db.execScript(QStringLiteral("COMMIT"));
        window = std::make_unique<QWidget>();
        auto* scope = new AppScope(controller.get(), window.get());
        QObject::connect(scope, &AppScope::refreshed, scope, [this] { ++refreshes; });
        auto* layout = new QVBoxLayout(window.get());
        panel = new HabitDetailPanel(QStringLiteral("h"), today, [] {});
        layout->addWidget(panel);
        window->resize(380, 900);
        window->show();
        QApplication::processEvents();
        note = panel->findChild<QPlainTextEdit*>(keys::habitDayNote());
        note->setFocus();
    }
    ~Fixture() { window.reset(); }

    // Waits for the panel's refresh after the last write.
    void settle() {
        const int before = refreshes;
        while (refreshes == before) QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    HabitDetailPanel* panel = nullptr;
    QPlainTextEdit* note = nullptr;
    int refreshes = 0;
};

// Made on first use and released while the application still exists (a function-local static
// would outlive it and take its widgets down after it).
Fixture* g_fixture = nullptr;
Fixture& fixture() {
    if (!g_fixture) {
        g_fixture = new Fixture;
        qAddPostRoutine([] {
            delete g_fixture;
            g_fixture = nullptr;
        });
    }
    return *g_fixture;
}

// One typed character: the note written as it stands, then the refresh the store's notice brings.
void BM_HabitDetailNoteKeystroke(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        if (f.note->toPlainText().size() > 200) {
            state.PauseTiming();
            f.note->clear();
            f.settle();
            state.ResumeTiming();
        }
        f.note->insertPlainText(QStringLiteral("a"));
        f.settle();
        benchmark::DoNotOptimize(f.panel->model().history.size());
    }
    state.counters["logs"] = double(kDays);
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HabitDetailNoteKeystroke)->Unit(benchmark::kMillisecond);

// The model's share of that refresh: the store read and the model, no widgets.
void BM_HabitDetailModel(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const HabitDetailData data = HabitDetailData::read(*f.controller, QStringLiteral("h"));
        const HabitDetailModel m = HabitDetailModel::compute(data, f.clock.today(), std::nullopt, dates::Now(f.clock));
        benchmark::DoNotOptimize(m.history.size());
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_HabitDetailModel)->Unit(benchmark::kMillisecond);

// The write's share: the note of the period upserted through the controller, commit included.
void BM_HabitDetailNoteWrite(benchmark::State& state) {
    Fixture& f = fixture();
    const Habit habit = f.panel->model().habit;
    const QString key = f.panel->model().periodKey;
    int n = 0;
    for (auto _ : state) {
        AppController::HabitLogChange change;
        change.note = QStringLiteral("nota %1").arg(++n);
        f.controller->setHabitLog(habit, key, change);
    }
    f.settle();
}
BENCHMARK(BM_HabitDetailNoteWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runWidgetBenchmarks(argc, argv); }
