// Importing a CSV file of 10,000 tasks (20 lists, every fifth task with two subtasks, dates, times,
// labels, notes with accents and markup): the text decoded and read into imported lists, and the
// whole import written into the store with its outbox rows, in steps of a few hundred tasks. Peak
// memory is the process's peak resident size after the run. Budget: 2 s for the whole import.
//
// Then the sizes that used to hurt: reading a CSV of 40,000 rows of which half name a parent, and
// an import of 20,000 tasks, all at once and in steps with the event loop turning between them,
// beside the same rows (tasks, lists, reminders, outbox) inserted raw into a fresh store of the same
// schema (one prepared statement per table, values already decoded, one transaction) and the
// ratio of the two.
#include "bench_main.h"
#include "signed_in_bench.h"

#include "core/csv_import.h"
#include "core/fractional_index.h"
#include "support/await_task.h"
#include "ui/settings/data_transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

using namespace verdanel;

namespace {

constexpr int kTasks = 10000;
constexpr int kLists = 20;

// 10,000 rows in all: 1/5 of the top-level rows carry two subtasks.
QByteArray csvOfTasks() {
    QStringList lines{QStringLiteral("Título,Lista,Notas,Fecha,Hora,Importante,Completada,Etiquetas,Tarea principal")};
    int rows = 0;
    for (int i = 0; rows < kTasks; ++i) {
        const QString title = QStringLiteral("Tarea %1 de la huerta #riego").arg(i);
        const QString list = i % kLists == 0 ? QStringLiteral("Tareas") : QStringLiteral("🌱 Lista %1").arg(i % kLists);
        const QString due = i % 3 == 0 ? QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')) : QString();
        lines << QStringLiteral("%1,%2,\"Notas con acentos, comas y <b>&</b>\",%3,%4,%5,%6,casa huerta,")
                     .arg(title, list, due, i % 7 == 0 ? QStringLiteral("09:30") : QString(),
                          i % 11 == 0 ? QStringLiteral("sí") : QStringLiteral("no"),
                          i % 13 == 0 ? QStringLiteral("2026-03-01T08:00:00.000Z") : QString());
        ++rows;
        for (int s = 0; i % 5 == 0 && s < 2 && rows < kTasks; ++s, ++rows)
            lines << QStringLiteral("Paso %1.%2,%3,,,,,,,%4").arg(i).arg(s).arg(list, title);
    }
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_CsvRead(benchmark::State& state) {
    const QByteArray bytes = csvOfTasks();
    const FakeClock clock;
    int total = 0;
    for (auto _ : state) {
        const QList<ImportedList> lists = importCsv(decodeImportText(bytes), clock);
        total = importTotal(lists);
        benchmark::DoNotOptimize(total);
    }
    state.counters["tasks"] = double(total);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_CsvRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read and written: a fresh signed-in account for every run, so each one starts from the same store.
void BM_CsvImport(benchmark::State& state) {
    const QByteArray bytes = csvOfTasks();
    int created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<bench::SignedInController>(QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
        state.ResumeTiming();
        const QList<ImportedList> lists = importCsv(decodeImportText(bytes), f->clock);
        created = f->controller->applyImport(lists);
        state.PauseTiming();
        QCoreApplication::processEvents();
        f.reset();
        state.ResumeTiming();
    }
    state.counters["created"] = double(created);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- the large sizes ----

// `parents` top-level rows in one list, then one row per parent naming it, the last parents first
// (the most a row had to look through before).
QByteArray csvWithParents(int parents) {
    QStringList lines{QStringLiteral("Título,Lista,Fecha,Etiquetas,Tarea principal")};
    for (int i = 0; i < parents; ++i)
        lines << QStringLiteral("Regar #casa %1 🌱,Jardín,2026-03-%2,huerta,").arg(i).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    for (int i = parents - 1; i >= 0; --i) lines << QStringLiteral("Paso <b>&</b> %1,Jardín,,,Regar #casa %1 🌱").arg(i);
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

void BM_CsvReadWithParents(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QByteArray bytes = csvWithParents(rows / 2);
    const FakeClock clock;
    int total = 0;
    for (auto _ : state) {
        const QList<ImportedList> lists = importCsv(decodeImportText(bytes), clock);
        total = importTotal(lists);
        benchmark::DoNotOptimize(total);
    }
    state.counters["tasks"] = double(total);
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(BM_CsvReadWithParents)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The keys of one imported list of n tasks (the k-th has (k + 4) / 5 characters).
void BM_SpreadKeys(benchmark::State& state) {
    qsizetype units = 0;
    for (auto _ : state) {
        const QStringList keys = spreadKeys(int(state.range(0)));
        units = keys.last().size();
        benchmark::DoNotOptimize(units);
    }
    state.counters["last_key_units"] = double(units);
}
BENCHMARK(BM_SpreadKeys)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20,000 tasks in `count` lists (one: a file without a list column, whose keys grow to 600 and
// more characters): every fourth top-level task with two subtasks, every tenth with a reminder,
// hashtags in the titles.
QList<ImportedList> twentyThousand(int count) {
    QList<ImportedList> lists;
    for (int l = 0; l < count; ++l) lists.append({QStringLiteral("🌱 Jardín %1").arg(l), {}, l == 0});
    int n = 0;
    for (int i = 0; n < 20000; ++i) {
        ImportedTask t;
        t.title = QStringLiteral("Regar #casa %1 <b>&</b> ñandú").arg(i);
        t.notes = i % 3 == 0 ? QStringLiteral("Notas con acentos, comas y <b>&</b>") : QString();
        if (i % 2 == 0) t.dueDate = QStringLiteral("2026-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        if (i % 5 == 0) t.labels = {QStringLiteral("huerta")};
        if (i % 10 == 0) t.reminderAt = QDateTime(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);
        ++n;
        for (int s = 0; i % 4 == 0 && s < 2 && n < 20000; ++s, ++n) {
            ImportedTask sub;
            sub.title = QStringLiteral("Paso %1.%2 #huerta").arg(i).arg(s);
            t.subtasks.append(sub);
        }
        lists[i % count].tasks.append(t);
    }
    return lists;
}

using Cell = std::variant<std::nullptr_t, qint64, double, std::string>;
struct RawTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
};

// The rows of a table as the store wrote them, read with the C interface.
RawTable readTable(sqlite3* db, const char* table, const char* where) {
    RawTable t{table, {}, {}};
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table + " WHERE " + where).c_str(), -1, &s, nullptr);
    for (int i = 0; i < sqlite3_column_count(s); ++i) t.columns.emplace_back(sqlite3_column_name(s, i));
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::vector<Cell> row;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER: row.emplace_back(qint64(sqlite3_column_int64(s, i))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(s, i)); break;
            case SQLITE_NULL: row.emplace_back(nullptr); break;
            default:
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                             size_t(sqlite3_column_bytes(s, i))));
            }
        }
        t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return t;
}

// The rows inserted into the (empty) store at `path` with one prepared statement per table, in one
// transaction, with the connection settings of the store.
double rawInsertMs(const QString& path, const std::vector<RawTable>& tables) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -65536;", nullptr, nullptr,
                 nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const RawTable& t : tables) {
        std::string sql = "INSERT INTO " + t.name + " (", marks;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            sql += (i ? ", " : "") + t.columns[i];
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) std::abort();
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
            if (sqlite3_step(s) != SQLITE_DONE) std::abort();
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

// What the import wrote (its lists, tasks, reminders and outbox rows), inserted raw into a fresh
// store file.
double rawOfImport(bench::SignedInController& f) {
    sqlite3* db = f.store->database().handle();
    const std::vector<RawTable> tables{readTable(db, "lists", "id IN (SELECT id FROM outbox WHERE entity = 'list')"),
                                       readTable(db, "tasks", "id IN (SELECT id FROM outbox WHERE entity = 'task')"),
                                       readTable(db, "reminders", "id IN (SELECT id FROM outbox WHERE entity = 'reminder')"),
                                       readTable(db, "outbox", "1")};
    test::TempDir dir;
    const QString path = dir.path(QStringLiteral("raw.db"));
    {
        auto fresh = LocalStore::open(path, f.clock);
        fresh->database().execScript(QStringLiteral("DELETE FROM lists; DELETE FROM members; DELETE FROM outbox;"));
        fresh->dispose();
    }
    return rawInsertMs(path, tables);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// 20,000 tasks at once (`steps` false) or in steps awaited with the event loop turning between them.
void importTwentyThousand(benchmark::State& state, bool steps) {
    const QList<ImportedList> lists = twentyThousand(int(state.range(0)));
    std::vector<double> imports, raws;
    double longestStep = 0;
    int created = 0, stepCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<bench::SignedInController>(QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer, step;
        timer.start();
        step.start();
        if (steps) {
            stepCount = 0;
            created = test::taskResult(f->controller->applyImportInSteps(lists,
                                                                         [&](int, int) {
                                                                             const double ms = step.nsecsElapsed() / 1e6;
                                                                             longestStep = std::max(longestStep, ms);
                                                                             step.restart();
                                                                             ++stepCount;
                                                                         }),
                                       600000);
        } else {
            created = f->controller->applyImport(lists);
        }
        imports.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        QCoreApplication::processEvents();
        raws.push_back(rawOfImport(*f));
        f.reset();
        state.ResumeTiming();
    }
    const double import = median(imports), raw = median(raws);
    state.counters["created"] = double(created);
    state.counters["import_ms"] = import;
    state.counters["raw_ms"] = raw;
    state.counters["ratio"] = raw > 0 ? import / raw : 0;
    if (steps) {
        state.counters["steps"] = double(stepCount);
        state.counters["longest_step_ms"] = longestStep;
    }
}

void BM_Import20k(benchmark::State& state) { importTwentyThousand(state, false); }
BENCHMARK(BM_Import20k)->ArgName("lists")->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Import20kInSteps(benchmark::State& state) { importTwentyThousand(state, true); }
BENCHMARK(BM_Import20kInSteps)->ArgName("lists")->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
