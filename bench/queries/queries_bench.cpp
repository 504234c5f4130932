// Store read queries on seeded databases of 10k and 50k tasks: a list view, the "all" and
// "planned" views, the smart counts, the sidebar lists (100 and 500 lists), a two-word search
// and a saved filter's badge count. Each benchmark reports its budget in ms beside its time.
#include "data/local_store.h"
#include "records/clock.h"
#include "support/temp_dir.h"

#include "bench_main.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>

using namespace verdanel;

namespace {

const QString kUser = QStringLiteral("u1");
const QString kToday = QStringLiteral("2025-03-10");

// A seeded store, made once per (tasks, lists) and kept for the whole run.
//   - lists: every tenth one is an area holding the three lists after it;
//   - tasks: spread evenly over the lists, a quarter of them subtasks (in their parent's list), 30 % completed, 40 %
//   with a due
//     date (a tenth of those with a time), 10 % important, labels on a fifth, keys on most;
//   - around them: 60 tasks in today's My Day, comments and reminders on 5 %, 2 % archived.
struct Seeded {
    Seeded(int tasks, int lists) {
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        auto& db = store->database();
        static const char* const words[] = {"Comprar", "leche", "pan",     "llamar", "revisar", "informe",  "casa",
                                            "jardín",  "pagar", "factura", "médico", "correo",  "preparar", "viaje"};
        db.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < lists; ++i) {
            const bool area = i % 10 == 0;
            const int group = i - i % 10;
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, is_inbox, kind, group_id, created_at)"
                                   " VALUES (?, ?, 'u1', ?, ?, ?, '2025-01-01T00:00:00.000Z')"),
                    QStringLiteral("l%1").arg(i), QStringLiteral("Lista %1").arg(i), i == 1 ? 1 : 0,
                    area ? QStringLiteral("group") : QStringLiteral("list"),
                    !area && i % 10 <= 3 ? std::optional<QString>(QStringLiteral("l%1").arg(group)) : std::nullopt);
            db.exec(
                QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, 'u1', 'owner', ?)"),
                QStringLiteral("l%1").arg(i), QStringLiteral("a%1").arg(i, 4, 10, QChar('0')));
            if (i % 3 == 0)
                db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role) VALUES (?, 'u2', 'editor')"),
                        QStringLiteral("l%1").arg(i));
        }
        for (int i = 0; i < tasks; ++i) {
            const bool sub = i % 4 == 3;
            const QString id = QStringLiteral("t%1").arg(i);
            const QString title = QStringLiteral("%1 %2 %3")
                                      .arg(QString::fromUtf8(words[i % 14]), QString::fromUtf8(words[(i / 14) % 14]))
                                      .arg(i);
            const bool due = i % 5 < 2;
            db.exec(QStringLiteral(
                        "INSERT INTO tasks (id, list_id, parent_id, title, notes, due_date, due_time, is_important,"
                        " assignee_id, position, completed_at, created_by, created_at, labels, archived_at)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'u1', ?, ?, ?)"),
                    id, QStringLiteral("l%1").arg((i / 4) % lists),
                    sub ? std::optional<QString>(QStringLiteral("t%1").arg(i - 1)) : std::nullopt, title,
                    i % 7 == 0 ? QStringLiteral("notas de la tarea %1").arg(i) : QString(),
                    due ? std::optional<QString>(QStringLiteral("2025-%1-%2")
                                                     .arg(1 + i % 12, 2, 10, QChar('0'))
                                                     .arg(1 + i % 28, 2, 10, QChar('0')))
                        : std::nullopt,
                    due && i % 10 == 0 ? std::optional<QString>(QStringLiteral("09:30")) : std::nullopt,
                    i % 10 == 1 ? 1 : 0, i % 6 == 0 ? std::optional<QString>(kUser) : std::nullopt,
                    i % 8 == 0 ? QString() : QStringLiteral("a%1").arg(i, 6, 10, QChar('0')),
                    i % 10 < 3 ? std::optional<QString>(QStringLiteral("2025-02-01T10:00:00.000Z")) : std::nullopt,
                    QStringLiteral("2025-01-01T00:00:%1.000Z").arg(i % 60, 2, 10, QChar('0')),
                    i % 5 == 1 ? QStringLiteral("[\"casa\",\"compra\"]") : QStringLiteral("[]"),
                    i % 50 == 7 ? std::optional<QString>(QStringLiteral("2025-02-02T00:00:00.000Z")) : std::nullopt);
            if (i % 20 == 2)
                db.exec(QStringLiteral("INSERT INTO comments (id, task_id, list_id, user_id, body, created_at)"
                                       " VALUES (?, ?, 'l0', 'u1', 'ok', '2025-02-01T00:00:00.000Z')"),
                        QStringLiteral("c%1").arg(i), id);
            if (i % 20 == 5)
                db.exec(QStringLiteral(
                            "INSERT INTO reminders (id, task_id, remind_at) VALUES (?, ?, '2025-04-01T08:00:00.000Z')"),
                        QStringLiteral("r%1").arg(i), id);
            if (i % (tasks / 60) == 0)
                db.exec(QStringLiteral("INSERT INTO my_day (task_id, day, position) VALUES (?, ?, '')"), id, kToday);
        }
        db.exec(
            QStringLiteral("INSERT INTO filters (id, name, definition) VALUES ('f', 'Casa importante',"
                           " '{\"labels\":[\"casa\"],\"due\":\"month\"}')"));
        db.execScript(QStringLiteral("COMMIT"));
    }
    test::TempDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<LocalStore> store;
};

LocalStore& seeded(int tasks, int lists = 100) {
    static std::map<std::pair<int, int>, std::unique_ptr<Seeded>> cache;
    auto& slot = cache[{tasks, lists}];
    if (!slot) slot = std::make_unique<Seeded>(tasks, lists);
    return *slot->store;
}

void budget(benchmark::State& state, double small, double large) {
    state.counters["budget_ms"] = state.range(0) >= 50000 ? large : small;
}

void BM_ListView(benchmark::State& state) {
    LocalStore& store = seeded(int(state.range(0)));
    int i = 0, rows = 0;
    for (auto _ : state) {
        // the ordinary lists l4..l9, l14..l19, ... in turn (no area, no child lists)
        const QString id = QStringLiteral("l%1").arg(10 * (i % 10) + 4 + i % 6);
        rows = int(store.tasksFor(ListViewRef{id}, kUser, kToday).size());
        ++i;
    }
    state.counters["rows"] = rows;
    budget(state, 3, 5);
}
BENCHMARK(BM_ListView)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// An area: its own tasks and those of its three child lists, four lists' worth of rows.
void BM_AreaView(benchmark::State& state) {
    LocalStore& store = seeded(int(state.range(0)));
    int i = 0, rows = 0;
    for (auto _ : state) {
        rows = int(store.tasksFor(ListViewRef{QStringLiteral("l%1").arg(10 * (i % 10))}, kUser, kToday).size());
        ++i;
    }
    state.counters["rows"] = rows;
    budget(state, 3, 5);
}
BENCHMARK(BM_AreaView)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A smart view over most of the table, within the "all" view's budget.
void runSmartView(benchmark::State& state, SmartView view) {
    LocalStore& store = seeded(int(state.range(0)));
    int rows = 0;
    for (auto _ : state) rows = int(store.tasksFor(SmartViewRef{view}, kUser, kToday).size());
    state.counters["rows"] = rows;
    budget(state, 60, 300);
}

void BM_AllView(benchmark::State& state) {
    runSmartView(state, SmartView::all);
}
BENCHMARK(BM_AllView)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PlannedView(benchmark::State& state) {
    runSmartView(state, SmartView::planned);
}
BENCHMARK(BM_PlannedView)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SmartCounts(benchmark::State& state) {
    LocalStore& store = seeded(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(store.smartCounts(kUser, kToday));
    budget(state, 16, 50);  // part of a page refresh after a change
}
BENCHMARK(BM_SmartCounts)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SidebarLists(benchmark::State& state) {
    LocalStore& store = seeded(int(state.range(0)), int(state.range(1)));
    int rows = 0;
    for (auto _ : state) rows = int(store.lists(kUser).size());
    state.counters["rows"] = rows;
    budget(state, 15, 100);
}
BENCHMARK(BM_SidebarLists)->ArgsProduct({{10000, 50000}, {100, 500}})->Unit(benchmark::kMillisecond);

void BM_SearchTwoWords(benchmark::State& state) {
    LocalStore& store = seeded(int(state.range(0)));
    int rows = 0;
    for (auto _ : state)
        rows = int(store.tasksFor(SearchViewRef{}, kUser, kToday, QStringLiteral("comprar leche")).size());
    state.counters["rows"] = rows;
    budget(state, 60, 300);  // a whole-store view: the "all" view's budget
}
BENCHMARK(BM_SearchTwoWords)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FilterCount(benchmark::State& state) {
    LocalStore& store = seeded(int(state.range(0)));
    int n = 0;
    for (auto _ : state) n = store.filterCount(QStringLiteral("f"), kUser, kToday);
    state.counters["count"] = n;
    budget(state, 60, 300);  // a whole-store pass: the "all" view's budget
}
BENCHMARK(BM_FilterCount)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
