// Importing a CSV file of 10,000 tasks (20 lists, every fifth task with two subtasks, dates, times,
// labels, notes with accents and markup): the text decoded and read into imported lists, and the
// whole import written into the store with its outbox rows in one transaction. Peak memory is the
// process's peak resident size after the run. Budget: 2 s for the whole import.
#include "bench_main.h"
#include "signed_in_bench.h"

#include "core/csv_import.h"
#include "ui/settings/data_transfer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
