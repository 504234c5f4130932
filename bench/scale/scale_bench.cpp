// The data layer at 1k, 10k, 50k and 200k tasks (500 lists from 10k on, reminders and comments on
// a third of the tasks, a tenth of the titles with a hashtag):
//   - a full pull, parse included, with beside it the same rows inserted raw (prepared statements
//     with a fixed column list, values already decoded, one transaction) and the ratio of the two;
//   - the page refresh after one change: the edit, its notice, the list's view, the smart counts
//     and the sidebar lists;
//   - the upcoming reminders, opening a database, and the first screen of the "all" view, of a
//     saved filter and of a search (each view's ordered ids, then the rows of the first 50).
// Answers and seeded databases are generated once and kept in the build folder.
#include "data/local_store.h"
#include "records/clock.h"
#include "support/pull_fixtures.h"
#include "support/temp_dir.h"

#include "bench_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <malloc.h>
#include <chrono>
#include <map>
#include <string>
#include <variant>
#include <vector>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kUser = fixtureUserId();
const QString kToday = QStringLiteral("2025-03-10");

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

PullShape shapeOf(int tasks) {
    PullShape shape;
    shape.tasks = tasks;
    shape.lists = std::clamp(tasks / 20, 50, 500);
    return shape;
}

QString cacheDir() {
    const QString dir = QStringLiteral(VERDANEL_BENCH_CACHE);
    QDir().mkpath(dir);
    return dir;
}

// The full answer of `tasks` tasks, generated once.
const QByteArray& answerBytes(int tasks) {
    static std::map<int, QByteArray> cache;
    auto& slot = cache[tasks];
    if (!slot.isEmpty()) return slot;
    QFile file(cacheDir() + QStringLiteral("/pull-%1.json").arg(tasks));
    if (file.open(QIODevice::ReadOnly)) {
        slot = file.readAll();
    } else {
        slot = generatePullJson(shapeOf(tasks));
        if (file.open(QIODevice::WriteOnly)) file.write(slot);
    }
    return slot;
}

FakeClock& benchClock() {
    static FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    return clock;
}

// A database that took the full answer of `tasks` tasks, made once per schema version.
QString seededFile(int tasks) {
    const QString path = cacheDir() + QStringLiteral("/seeded-%1-v%2.db").arg(tasks).arg(LocalStore::kSchemaVersion);
    if (QFile::exists(path)) return path;
    {
        auto store = LocalStore::open(path + QStringLiteral(".part"), benchClock());
        store->applyPull(answerBytes(tasks), kUser);
        store->dispose();
    }
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// A private copy of the seeded database, opened.
struct SeededCopy {
    explicit SeededCopy(int tasks) {
        path = dir.path(QStringLiteral("verdanel.db"));
        QFile::copy(seededFile(tasks), path);
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    std::unique_ptr<LocalStore> open() { return LocalStore::open(path, benchClock()); }
    TempDir dir;
    QString path;
};

// ---- raw inserts: the floor a full pull is measured against ----

using Cell = std::variant<std::nullptr_t, qint64, double, std::string>;

struct RawTable {
    const char* array;
    const char* table;
    std::vector<const char*> columns;
    std::vector<std::vector<Cell>> rows;
};

Cell cellOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool: return qint64(v.toBool() ? 1 : 0);
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d))) return qint64(d);
        return d;
    }
    case QJsonValue::String: return v.toString().toStdString();
    case QJsonValue::Array: return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    case QJsonValue::Object: return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    default: return nullptr;
    }
}

std::vector<RawTable> rawTables(const QByteArray& bytes) {
    std::vector<RawTable> tables = {
        {"lists", "lists", {"id", "name", "emoji", "color", "owner_id", "is_inbox", "created_at", "updated_at",
                            "kind", "group_id", "columns", "status", "notes", "start_date", "target_date",
                            "kpi_current", "kpi_target", "kpi_unit", "merged_into", "merge_name", "harvested_at",
                            "no_shells"}, {}},
        {"members", "members", {"list_id", "user_id", "role", "position", "via_group"}, {}},
        {"tasks", "tasks", {"id", "list_id", "parent_id", "title", "notes", "start_date", "due_date", "due_time",
                            "recurrence", "recur_from", "is_important", "assignee_id", "position", "completed_at",
                            "completed_by", "created_by", "created_at", "updated_at", "updated_by", "labels", "bucket",
                            "series_id", "archived_at", "postponed"}, {}},
        {"reminders", "reminders", {"id", "task_id", "remind_at", "offset_minutes"}, {}},
        {"comments", "comments", {"id", "task_id", "list_id", "user_id", "body", "created_at", "updated_at"}, {}},
        {"habits", "habits", {"id", "name", "icon", "color", "kind", "period", "days_of_week", "target", "unit",
                              "checklist", "reminder_time", "started_at", "initial_started_at", "position",
                              "archived_at", "area_id", "moments", "description", "end_date", "end_streak",
                              "created_at", "updated_at"}, {}},
        {"habit_logs", "habit_logs", {"id", "habit_id", "period_key", "status", "value", "checked_items", "note",
                                      "relapsed_at", "updated_at"}, {}},
        {"users", "users", {"id", "display_name", "avatar_url", "kind"}, {}},
    };
    const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
    for (RawTable& t : tables) {
        for (const QJsonValue& element : answer.value(QLatin1String(t.array)).toArray()) {
            const QJsonObject row = element.toObject();
            std::vector<Cell> cells;
            for (const char* c : t.columns) cells.push_back(cellOf(row.value(QLatin1String(c))));
            t.rows.push_back(std::move(cells));
        }
    }
    return tables;
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// The rows inserted with one prepared statement per table, in one transaction, into the store's
// schema after emptying its tables; with the connection settings of the store.
double rawInsertMs(const QString& path, const std::vector<RawTable>& tables) {
    sqlite3* db = nullptr;
    check(db, sqlite3_open(path.toUtf8().constData(), &db));
    check(db, sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -65536;",
                           nullptr, nullptr, nullptr));
    const auto start = Clock::now();
    check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    for (const RawTable& t : tables) {
        check(db, sqlite3_exec(db, (std::string("DELETE FROM ") + t.table).c_str(), nullptr, nullptr, nullptr));
        std::string sql = std::string("INSERT INTO ") + t.table + " (";
        std::string marks;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            sql += (i ? ", " : "") + std::string(t.columns[i]);
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        sqlite3_stmt* s = nullptr;
        check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr));
        for (const auto& row : t.rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                const int p = int(i) + 1;
                std::visit(
                    [&](const auto& v) {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<V, std::nullptr_t>) sqlite3_bind_null(s, p);
                        else if constexpr (std::is_same_v<V, qint64>) sqlite3_bind_int64(s, p, v);
                        else if constexpr (std::is_same_v<V, double>) sqlite3_bind_double(s, p, v);
                        else sqlite3_bind_text(s, p, v.data(), int(v.size()), SQLITE_STATIC);
                    },
                    row[i]);
            }
            check(db, sqlite3_step(s));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    const double ms = msSince(start);
    sqlite3_close(db);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void budget(benchmark::State& state, double at10k, double at50k) {
    if (state.range(0) == 10000) state.counters["budget_ms"] = at10k;
    if (state.range(0) == 50000) state.counters["budget_ms"] = at50k;
}

// ---- benchmarks ----

void BM_FullPull(benchmark::State& state) {
    const int tasks = int(state.range(0));
    const QByteArray& bytes = answerBytes(tasks);
    TempDir dir;
    const QString path = dir.path(QStringLiteral("verdanel.db"));
    auto store = LocalStore::open(path, benchClock());
    std::vector<double> pulls;
    for (auto _ : state) {
        // Each round replaces what the previous one wrote, as a full pull over a filled store does.
        const auto start = Clock::now();
        store->applyPull(bytes, kUser);
        QCoreApplication::processEvents();  // the one notice
        pulls.push_back(msSince(start));
    }
    store->dispose();
    store.reset();

    // The floor, in the same run and on the same file (its rows, indexes and size).
    const std::vector<RawTable> tables = rawTables(bytes);
    std::vector<double> raws;
    for (int i = 0; i < std::max<int>(1, std::min<int>(int(pulls.size()), 5)); ++i)
        raws.push_back(rawInsertMs(path, tables));
    const double pull = median(pulls), raw = median(raws);
    state.counters["pull_ms"] = pull;
    state.counters["raw_ms"] = raw;
    state.counters["ratio"] = raw > 0 ? pull / raw : 0;
    state.counters["MB"] = bytes.size() / 1e6;
    budget(state, 400, 2000);
}

// One task edited, its notice delivered, then what the page reads again: the task's list, the
// smart counts and the sidebar lists.
void BM_RefreshAfterChange(benchmark::State& state) {
    const int tasks = int(state.range(0));
    SeededCopy copy(tasks);
    auto store = copy.open();
    std::vector<std::pair<QString, QString>> targets;  // task id, list id
    for (int n = 0; targets.size() < 16 && n < tasks; n += std::max(1, tasks / 16)) {
        if (const auto t = store->task(fixtureTaskId(n), kToday); t && !t->parentId)
            targets.emplace_back(t->id, t->listId);
    }
    int i = 0, rows = 0;
    for (auto _ : state) {
        const auto& [taskId, listId] = targets[size_t(i) % targets.size()];
        store->mutate(QStringLiteral("task"), taskId, QStringLiteral("upsert"),
                      QJsonObject{{QStringLiteral("title"), QStringLiteral("Cambio %1").arg(i)}}, kUser);
        QCoreApplication::processEvents();
        rows = int(store->tasksFor(ListViewRef{listId}, kUser, kToday).size());
        benchmark::DoNotOptimize(store->smartCounts(kUser, kToday));
        benchmark::DoNotOptimize(store->lists(kUser));
        ++i;
    }
    state.counters["rows"] = rows;
    budget(state, 16, 50);
}

void BM_UpcomingReminders(benchmark::State& state) {
    SeededCopy copy(int(state.range(0)));
    auto store = copy.open();
    int n = 0;
    for (auto _ : state) n = int(store->upcomingReminders().size());
    state.counters["rows"] = n;
}

void BM_OpenDatabase(benchmark::State& state) {
    SeededCopy copy(int(state.range(0)));
    copy.open()->dispose();  // the first open of the copy migrates nothing more after this
    for (auto _ : state) {
        auto store = copy.open();
        store->dispose();
    }
}

// Opening when the file is checked first ("PRAGMA quick_check"): after a run that did not close it
// or after the engine reported it damaged. The counter gives the check alone.
void BM_OpenDatabaseWithCheck(benchmark::State& state) {
    SeededCopy copy(int(state.range(0)));
    copy.open()->dispose();
    const QString marker = sql::Database::checkMarkerPath(copy.path);
    double checkMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile(marker).open(QIODevice::WriteOnly);
        state.ResumeTiming();
        auto store = copy.open();
        state.PauseTiming();
        const auto start = Clock::now();
        store->database().quickCheck();
        checkMs = msSince(start);
        store->dispose();
        state.ResumeTiming();
    }
    state.counters["check_ms"] = checkMs;
}

// The first screen (50 rows) of the "all" view: what the task page needs before it can paint.
void BM_AllViewFirstWindow(benchmark::State& state) {
    SeededCopy copy(int(state.range(0)));
    auto store = copy.open();
    int rows = 0;
    int ids = 0;
    for (auto _ : state) {
        // The view's order first, then the rows of its first screen.
        const QStringList order = store->taskIdsFor(SmartViewRef{SmartView::all}, kUser, kToday);
        const QList<Task> window = store->tasksByIds(order.mid(0, 50), kToday);
        ids = int(order.size());
        rows = int(window.size());
    }
    state.counters["ids"] = ids;
    state.counters["rows"] = rows;
    budget(state, 16, 16);
}

// The first screen of the views whose order needs more than an index: a saved filter every task
// passes (the empty definition) and a search every task matches ("tarea" is in every title).
void windowOf(benchmark::State& state, const ViewRef& view, const QString& search) {
    SeededCopy copy(int(state.range(0)));
    auto store = copy.open();
    store->database().exec(QStringLiteral("INSERT OR REPLACE INTO filters (id, name, definition) VALUES ('f', 'Todo', '{}')"));
    int rows = 0;
    int ids = 0;
    store->taskIdsFor(view, kUser, kToday, search);  // a store's first search is timed on its own below
    for (auto _ : state) {
        const QStringList order = store->taskIdsFor(view, kUser, kToday, search);
        const QList<Task> window = store->tasksByIds(order.mid(0, 50), kToday);
        ids = int(order.size());
        rows = int(window.size());
    }
    state.counters["ids"] = ids;
    state.counters["rows"] = rows;
    budget(state, 16, 16);
}
void BM_FilterViewFirstWindow(benchmark::State& state) { windowOf(state, FilterViewRef{QStringLiteral("f")}, {}); }
void BM_SearchViewFirstWindow(benchmark::State& state) { windowOf(state, SearchViewRef{}, QStringLiteral("tarea")); }

// A search's first window right after one task was written: its title or its completion (the
// index reads that row again) or its due date (which moves it: the order is walked again); and
// the first search of an open store (it reads every task).
void searchAfterWriting(benchmark::State& state, const QString& sql) {
    SeededCopy copy(int(state.range(0)));
    auto store = copy.open();
    store->taskIdsFor(SearchViewRef{}, kUser, kToday, QStringLiteral("tarea"));
    const QString id = store->taskIdsFor(SmartViewRef{SmartView::all}, kUser, kToday).value(0);
    int n = 0;
    int ids = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store->database().exec(sql, QStringLiteral("Tarea editada %1").arg(++n), n % 2 == 1, id);
        state.ResumeTiming();
        const QStringList order = store->taskIdsFor(SearchViewRef{}, kUser, kToday, QStringLiteral("tarea"));
        benchmark::DoNotOptimize(store->tasksByIds(order.mid(0, 50), kToday));
        ids = int(order.size());
    }
    state.counters["ids"] = ids;
    budget(state, 16, 16);
}
void BM_SearchViewFirstWindowAfterTitleChange(benchmark::State& state) {
    searchAfterWriting(state, QStringLiteral("UPDATE tasks SET title = ?1 WHERE id = ?3"));
}
void BM_SearchViewFirstWindowAfterCompletion(benchmark::State& state) {
    searchAfterWriting(state, QStringLiteral("UPDATE tasks SET completed_at = CASE WHEN ?2 THEN"
                                             " '2025-03-01T10:00:00.000Z' END WHERE id = ?3 AND ?1 IS NOT NULL"));
}
void BM_SearchViewFirstWindowAfterDueDateChange(benchmark::State& state) {
    searchAfterWriting(state, QStringLiteral("UPDATE tasks SET due_date = CASE WHEN ?2 THEN '2025-03-20' END"
                                             " WHERE id = ?3 AND ?1 IS NOT NULL"));
}
void BM_SearchViewFirstSearch(benchmark::State& state) {
    SeededCopy copy(int(state.range(0)));
    int ids = 0;
    double heldMB = 0;  // what the store holds for searches once the answer is gone, SQLite's cache aside
    for (auto _ : state) {
        state.PauseTiming();
        auto store = copy.open();
        const double heapBefore = double(mallinfo2().uordblks) - double(sqlite3_memory_used());
        state.ResumeTiming();
        {
            const QStringList order = store->taskIdsFor(SearchViewRef{}, kUser, kToday, QStringLiteral("tarea"));
            benchmark::DoNotOptimize(store->tasksByIds(order.mid(0, 50), kToday));
            ids = int(order.size());
        }
        state.PauseTiming();
        heldMB = (double(mallinfo2().uordblks) - double(sqlite3_memory_used()) - heapBefore) / (1 << 20);
        store->dispose();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["ids"] = ids;
    state.counters["held_MB"] = heldMB;
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 50000, 200000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FullPull)->Apply(sizes)->MinTime(1.0);
BENCHMARK(BM_RefreshAfterChange)->Apply(sizes);
BENCHMARK(BM_UpcomingReminders)->Apply(sizes);
BENCHMARK(BM_OpenDatabase)->Apply(sizes);
BENCHMARK(BM_OpenDatabaseWithCheck)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllViewFirstWindow)->Apply(sizes);
BENCHMARK(BM_FilterViewFirstWindow)->Apply(sizes);
BENCHMARK(BM_SearchViewFirstWindow)->Apply(sizes);
BENCHMARK(BM_SearchViewFirstWindowAfterTitleChange)->Apply(sizes);
BENCHMARK(BM_SearchViewFirstWindowAfterCompletion)->Apply(sizes);
BENCHMARK(BM_SearchViewFirstWindowAfterDueDateChange)->Apply(sizes);
BENCHMARK(BM_SearchViewFirstSearch)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
