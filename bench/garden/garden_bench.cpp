// The garden page's rules on every refresh: the island snapshot (as gardenIsland builds it), its
// scene extras, the bottles, the tidy week, the week's shells and the plants, over 10,000 tasks,
// 200 projects, 1000 rewards and 60 garden items. BM_GardenRules runs the rules over records in
// memory; BM_GardenRefresh reads those records from a seeded store first, as the page does;
// BM_GardenScreen reads them and builds the garden screen's whole model. All report the
// page-refresh budget (16 ms) beside their time.
#include "data/local_store.h"
#include "garden/model/garden_screen.h"
#include "garden/model/obras.h"
#include "garden/model/projection.h"
#include "garden/model/scene_extras.h"
#include "records/clock.h"
#include "support/temp_dir.h"

#include "bench_main.h"

#include <QHash>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <memory>

using namespace verdanel;

namespace {

// Fills one temporary SQLite-backed store with a fixed garden, then times the garden's reads,
// rules and screen model against it. The benchmarks share that store through `seeded()`, which
// builds it on first use, and each takes its reference before its timed loop, so seeding stays out
// of the measurements. In the rules and refresh runs, records pass from the store through
// `gardenTasks`, which narrows the tasks, into `refresh`, which folds the results into one
// integer. The screen run hands the same kinds of records to `buildGardenScreen` instead. The
// loops only read, so the benchmarks can run in any order.
const QString kUser = QStringLiteral("u1");
// The store's clock, the seeded offsets and the rules all take this instant, so due dates, weeks
// and finished works do not drift with the day the benchmark is run.
const QDateTime kNow(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC);  // a Wednesday
constexpr int kTasks = 10000;
constexpr int kProjects = 200;
constexpr int kLists = 50;
constexpr int kRewards = 1000;

QString at(const QDateTime& t) { return isoUtc(t); }

// One seeded store, made once for the whole run.
struct Seeded {
    Seeded() {
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        auto& db = store->database();
        QRandomGenerator rng(35);  // fixed seed: the same data on every run
        static const char* const statuses[] = {"seed", "growing", "growing", "dormant", "harvested"};
        // One transaction spans every insert below, up to the COMMIT, so SQLite does not commit
        // each of the more than 11,000 rows on its own.
        db.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < kLists + kProjects; ++i) {
            // The first 50 ids are plain lists and the next 200 are projects: l49 is a list with a
            // null status, l50 the first project, with status "seed" (50 % 5 = 0). Since "growing"
            // appears twice, the projects split into 40 seed, 80 growing, 40 dormant and 40
            // harvested.
            const bool project = i >= kLists;
            const QString id = QStringLiteral("l%1").arg(i);
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, is_inbox, kind, status, created_at)"
                                   " VALUES (?, ?, 'u1', ?, ?, ?, '2025-01-01T00:00:00.000Z')"),
                    id, QStringLiteral("Lista %1").arg(i), i == 0 ? 1 : 0,
                    project ? QStringLiteral("project") : QStringLiteral("list"),
                    project ? std::optional<QString>(QString::fromLatin1(statuses[i % 5])) : std::nullopt);
            db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, 'u1', 'owner', ?)"),
                    id, QStringLiteral("a%1").arg(i, 4, 10, QChar('0')));
        }
        for (int i = 0; i < kTasks; ++i) {
            // A subtask hangs from the task just before it: t7 (7 % 4 = 3) has parent t6. The
            // parent's index leaves remainder 2, so it is never a subtask itself, and its row is
            // already inserted.
            const bool sub = i % 4 == 3;
            // Four in ten tasks are completed. Due dates go to i % 5 == 1, which means last digits
            // 1 (completed) and 6 (open), so half of the 2,000 dated tasks are still open. Their
            // dates run from 20 days before today to 19 days after.
            const bool done = i % 10 < 4;
            const QDateTime created = kNow.addSecs(-qint64(rng.bounded(90 * 86400)));
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, parent_id, title, due_date, assignee_id, position,"
                                   " completed_at, completed_by, created_by, created_at, postponed)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    QStringLiteral("t%1").arg(i), QStringLiteral("l%1").arg(i % (kLists + kProjects)),
                    sub ? std::optional<QString>(QStringLiteral("t%1").arg(i - 1)) : std::nullopt,
                    QStringLiteral("Tarea %1").arg(i),
                    i % 5 == 1 ? std::optional<QString>(isoDate(kNow.date().addDays(int(rng.bounded(40)) - 20)))
                               : std::nullopt,
                    i % 9 == 0 ? std::optional<QString>(QStringLiteral("u2")) : std::nullopt,
                    QStringLiteral("a%1").arg(i, 6, 10, QChar('0')),
                    done ? std::optional<QString>(at(kNow.addSecs(-qint64(rng.bounded(14 * 86400))))) : std::nullopt,
                    done ? std::optional<QString>(kUser) : std::nullopt, kUser, at(created), int(rng.bounded(4)));
        }
        static const char* const reasons[] = {"hacer", "rutina", "habito", "desatascar", "orden", "logro", "hacer"};
        // "hacer" fills two of the seven slots, so it gets about two sevenths of the rewards. Day,
        // week and time all derive from the same `when`, which keeps the three columns consistent.
        for (int i = 0; i < kRewards; ++i) {
            const QDateTime when = kNow.addSecs(-qint64(rng.bounded(120 * 86400)));
            db.exec(QStringLiteral("INSERT INTO rewards (id, reason, subject, amount, day, week, at)"
                                   " VALUES (?, ?, '', ?, ?, ?, ?)"),
                    QStringLiteral("r%1").arg(i), QString::fromLatin1(reasons[i % 7]), 1 + int(rng.bounded(5)),
                    isoDate(when.date()), isoDate(gameMonday(when)), at(when));
        }
        // Shared by both item loops below: it gives each item its id, its spot (0 to 6, cycling)
        // and its age, and it caps the total.
        int n = 0;
        // Captures `n` by reference and advances it after the insert, so callers that use `n` in
        // their data see the number of the item about to be written. Item 0 is dated 100 days back
        // and each later one a day nearer to now.
        auto putItem = [&](const QString& kind, int level, const QString& data) {
            db.exec(QStringLiteral("INSERT INTO garden_items (id, kind, level, spot, spent, data, created_at)"
                                   " VALUES (?, ?, ?, ?, 10, ?, ?)"),
                    QStringLiteral("g%1").arg(n), kind, level, n % 7, data, at(kNow.addSecs(-86400 * (100 - n))));
            ++n;
        };
        // Works go in at level 1, except "casa", which gets a row for each of its catalogue
        // levels. The "faro" started an hour ago and is ready in 20 hours, so the island has a
        // work still in progress.
        for (const Obra& obra : obraCatalogue())
            if (obra.level == 1 || obra.kind == QLatin1String("casa"))
                putItem(obra.kind, obra.level,
                        obra.kind == QLatin1String("faro")
                            ? QStringLiteral("{\"started_at\":\"%1\",\"ready_at\":\"%2\"}")
                                  .arg(at(kNow.addSecs(-3600)), at(kNow.addSecs(20 * 3600)))
                            : QStringLiteral("{}"));
        // Expeditions fill the places the works left, up to 60 items. Return times follow the item
        // number: number 50 came back 8 days ago, 58 returns exactly now and 59 is still away
        // until tomorrow.
        for (int season = 0; season < 4; ++season)
            for (const QString& adorno : seasonAdornos(Season(season)))
                if (n < 60)
                    putItem(QStringLiteral("expedicion"), 1,
                            QStringLiteral("{\"item\":\"%1\",\"returns_at\":\"%2\"}")
                                .arg(adorno, at(kNow.addDays(n - 58))));
        db.execScript(QStringLiteral("COMMIT"));
    }
    // Members are destroyed in reverse order, so the store closes before the clock goes and before
    // the temporary directory that holds its database. Keep the store declared last.
    test::TempDir dir;
    FakeClock clock{kNow};
    std::unique_ptr<LocalStore> store;
};

// The benchmark library may call a benchmark function several times while it settles the iteration
// count. The local static keeps those calls from seeding again.
Seeded& seeded() {
    static Seeded s;
    return s;
}

// What the page computes from its records on one refresh.
int refresh(const QList<GardenItem>& items, const QList<TaskList>& lists, const QList<Reward>& rewards,
            const QList<Task>& tasks) {
    // One pass over the lists gives both the projects for the plant rules and the kind of every
    // list, which `botellas` looks up by list id.
    QList<TaskList> projects;
    QHash<QString, QString> listKinds;
    listKinds.reserve(lists.size());
    for (const TaskList& list : lists) {
        listKinds.insert(list.id, list.kind);
        if (list.isProject()) projects.append(list);
    }
    // The rules get local time, so day and week limits follow the machine's time zone, while the
    // ambience is given its zone by name.
    const QDateTime now = kNow.toLocalTime();
    const QList<GardenPlant> plants = gardenPlants(projects, false, now);
    const QSet<QString> discovered = discoveredSpecies(projects, false);
    const QString summary = gardenSummary(projects);
    const Isla isla = Isla::of(items, lists, kUser, rewards, now);
    const QList<Task> bottles = botellas(tasks, kUser, listKinds, now);
    const DioramaExtras extras = gardenExtras(isla, GardenAmbience::now(QStringLiteral("Europe/Madrid"), now),
                                              int(bottles.size()), true);
    const SemanaEnOrden week = SemanaEnOrden::of(tasks, kUser, now);
    const ConchasSemana shells = ConchasSemana::of(rewards, now);
    int offered = 0;
    for (const Obra& obra : obraCatalogue()) offered += isla.estado(obra) == ObraEstado::disponible;
    // Every result feeds the sum, so the compiler cannot drop a rule whose output would otherwise
    // go unused. The number itself has no meaning.
    return int(plants.size() + discovered.size() + summary.size() + bottles.size() + extras.andamios.size() +
               week.line().size() + shells.tasks) + offered;
}

// The page's read of the tasks its bottles and tidy week look at, as state's gardenTasks makes it.
QList<Task> gardenTasks(LocalStore& store, const QList<TaskList>& lists) {
    // The bounds must come from the same local instant that `refresh` uses. Otherwise the store
    // would select tasks for a different period than the rules examine.
    const GardenTaskBounds bounds = gardenTaskBounds(kNow.toLocalTime());
    GardenTaskScope scope;
    scope.userId = kUser;
    for (const TaskList& list : lists)
        if (list.kind == QLatin1String("list")) scope.plainListIds.append(list.id);
    scope.createdBefore = bounds.createdBefore;
    scope.dueBefore = bounds.dueBefore;
    scope.completedSince = bounds.completedSince;
    return store.gardenTasks(scope);
}

void BM_GardenRules(benchmark::State& state) {
    LocalStore& store = *seeded().store;
    const QList<GardenItem> items = store.gardenItems();
    const QList<TaskList> lists = store.lists(kUser);
    const QList<Reward> rewards = store.rewards();
    const QList<Task> tasks = gardenTasks(store, lists);
    int out = 0;
    // The records were read once above, so this loop times the rules alone.
    for (auto _ : state) benchmark::DoNotOptimize(out = refresh(items, lists, rewards, tasks));
    // Counts the tasks the narrowed read returned, not the 10,000 seeded.
    state.counters["tasks"] = double(tasks.size());
    state.counters["projects"] = kProjects;
    state.counters["rewards"] = double(rewards.size());
    // Only printed beside the time; going over it does not fail the run.
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_GardenRules)->Unit(benchmark::kMillisecond);

void BM_GardenRefresh(benchmark::State& state) {
    LocalStore& store = *seeded().store;
    int out = 0;
    for (auto _ : state) {
        // Read first and on its own because both `refresh` and `gardenTasks` need it, so each
        // iteration pays for a single read of the lists.
        const QList<TaskList> lists = store.lists(kUser);
        benchmark::DoNotOptimize(out = refresh(store.gardenItems(), lists, store.rewards(), gardenTasks(store, lists)));
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_GardenRefresh)->Unit(benchmark::kMillisecond);

// The garden screen's whole refresh: the store reads, then its model (plants, the filter over the
// projects with its sections, the bottles, the island's snapshot and extras, the layout), with a
// filter of two stages grouped by area and a second model for the same records without filter.
void BM_GardenScreen(benchmark::State& state) {
    LocalStore& store = *seeded().store;
    GardenFilter filtered;
    // These two stages cover 120 of the 200 seeded projects, 80 growing and 40 dormant, so the
    // filter has real work both keeping and rejecting.
    filtered.statuses = {ProjectStatus::growing, ProjectStatus::dormant};
    filtered.group = GardenGroup::area;
    filtered.sort = GardenSort::species;
    int out = 0;
    for (auto _ : state) {
        GardenScreenInputs in;
        // Must be filled before the island and the tasks, which are both built from `in.lists`.
        in.lists = store.lists(kUser);
        in.ambience = GardenAmbience::now(QStringLiteral("Europe/Madrid"), kNow.toLocalTime());
        in.isla = Isla::of(store.gardenItems(), in.lists, kUser, store.rewards(), kNow.toLocalTime());
        in.gardenTasks = gardenTasks(store, in.lists);
        in.userId = kUser;
        in.now = kNow;
        in.width = 1200;
        in.height = 780;
        in.filter = filtered;
        const GardenScreenModel m = buildGardenScreen(in);
        benchmark::DoNotOptimize(out = int(m.visible.size() + m.sections.size() + m.bottles.size()));
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_GardenScreen)->Unit(benchmark::kMillisecond);

// Each store read of a refresh alone: 0 garden items, 1 lists, 2 rewards, 3 the garden's tasks,
// and 4 every plain task (what the page read before the narrower read, for comparison).
void BM_GardenReads(benchmark::State& state) {
    LocalStore& store = *seeded().store;
    // Read outside the loop so that case 3 times the task query without the list read it depends
    // on.
    const QList<TaskList> lists = store.lists(kUser);
    qsizetype n = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: n = store.gardenItems().size(); break;
        case 1: n = store.lists(kUser).size(); break;
        case 2: n = store.rewards().size(); break;
        case 3: n = gardenTasks(store, lists).size(); break;
        default: n = store.plainTasks().size(); break;
        }
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows"] = double(n);
}
// Registers five separate runs, with arguments 0 to 4; the last one reaches the `default` branch.
BENCHMARK(BM_GardenReads)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
