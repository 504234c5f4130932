// What one refresh of the navigation panel reads and builds, on seeded stores of 10k and 50k
// tasks with 100 lists (20 of them areas), 50 saved filters and 10 habits: the lists with their
// counts, the smart counts, every saved filter's badge (all in one pass), the habits still due,
// the model built from them, and all of it together (the budget of sidebar counts).
#include "core/habit_calendar.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "support/temp_dir.h"
#include "ui/shell/nav_model.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <map>

using namespace verdanel;

namespace {

// The SQL in Seeded writes 'u1' as a literal for owner, member and creator, so changing kUser
// alone would leave the reads asking for a user without lists.
const QString kUser = QStringLiteral("u1");
const QString kToday = QStringLiteral("2025-03-10");
// Must name the same day as kToday: the fake clock and the habits use this one, the counts and My
// Day use the string.
const QDate kDay(2025, 3, 10);
constexpr int kLists = 100;
constexpr int kFilters = 50;

//   - lists: every fifth one is an area holding the two lists after it; one inbox; a tenth are
//     projects; every third one shared with a second member;
//   - tasks spread over the lists, a quarter subtasks, 30 % completed, 40 % with a due date,
//     10 % important, labels on a fifth; 60 in today's My Day;
//   - 50 saved filters of a few kinds (labels, due, important, lists), 10 daily habits with logs.
struct Seeded {
    // Rows go straight into the tables through the store's database, between one BEGIN and one
    // COMMIT, so the thousands of inserts don't each pay for a commit of their own.
    explicit Seeded(int tasks) {
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")), clock);
        auto& db = store->database();
        db.execScript(QStringLiteral("BEGIN"));
        for (int i = 0; i < kLists; ++i) {
            const bool area = i % 5 == 0;
            const QString kind = area ? QStringLiteral("group") : i % 10 == 3 ? QStringLiteral("project") : QStringLiteral("list");
            // group_id points back to the nearest multiple of five: l6 and l7 get l5, while l8 and
            // l9 stay outside any area. Areas are inserted before their lists because i ascends.
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, is_inbox, kind, group_id, status, created_at)"
                                   " VALUES (?, ?, 'u1', ?, ?, ?, ?, '2025-01-01T00:00:00.000Z')"),
                    QStringLiteral("l%1").arg(i), QStringLiteral("Lista %1").arg(i), i == 1 ? 1 : 0, kind,
                    !area && i % 5 <= 2 ? std::optional<QString>(QStringLiteral("l%1").arg(i - i % 5)) : std::nullopt,
                    kind == QLatin1String("project") ? std::optional<QString>(QStringLiteral("growing")) : std::nullopt);
            // The number is zero-padded so that positions sort as text in numeric order: a0009
            // comes before a0010.
            db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, 'u1', 'owner', ?)"),
                    QStringLiteral("l%1").arg(i), QStringLiteral("a%1").arg(i, 4, 10, QChar('0')));
            if (i % 3 == 0)
                db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role) VALUES (?, 'u2', 'editor')"),
                        QStringLiteral("l%1").arg(i));
        }
        for (int i = 0; i < tasks; ++i) {
            // A subtask's parent is the task just before it. Dividing by 4 puts four neighbours in
            // the same list, so both always share one: t7 is a child of t6, and 7 / 4 = 1 places
            // both in l1. The parent's remainder is 2, so it is never a subtask itself and nesting
            // stops at one level.
            const bool sub = i % 4 == 3;
            // Due days run from 1 to 28, which keeps every date valid in March and falls on both
            // sides of kToday: t30 is due on 2025-03-03, t40 on 2025-03-13.
            const bool due = i % 5 < 2;
            db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, parent_id, title, due_date, is_important, assignee_id,"
                                   " position, completed_at, created_by, created_at, labels)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'u1', '2025-01-01T00:00:00.000Z', ?)"),
                    QStringLiteral("t%1").arg(i), QStringLiteral("l%1").arg((i / 4) % kLists),
                    sub ? std::optional<QString>(QStringLiteral("t%1").arg(i - 1)) : std::nullopt,
                    QStringLiteral("Tarea %1").arg(i),
                    due ? std::optional<QString>(QStringLiteral("2025-03-%1").arg(1 + i % 28, 2, 10, QChar('0')))
                        : std::nullopt,
                    i % 10 == 1 ? 1 : 0, i % 6 == 0 ? std::optional<QString>(kUser) : std::nullopt,
                    QStringLiteral("a%1").arg(i, 6, 10, QChar('0')),
                    i % 10 < 3 ? std::optional<QString>(QStringLiteral("2025-02-01T10:00:00.000Z")) : std::nullopt,
                    i % 5 == 1 ? QStringLiteral("[\"casa\",\"compra\"]") : QStringLiteral("[]"));
            // Needs at least 60 tasks, or the step would be zero and the remainder undefined. With
            // 10000 tasks the step is 166, which picks t0, t166 and so on up to t9960.
            if (i % (tasks / 60) == 0)
                db.exec(QStringLiteral("INSERT INTO my_day (task_id, day, position) VALUES (?, ?, '')"),
                        QStringLiteral("t%1").arg(i), kToday);
        }
        // The five definitions repeat over the 50 filters, ten of each. The last one names list
        // ids, so l4 and l7 must exist among the lists above.
        static const char* const defs[] = {R"({"labels":["casa"]})", R"({"due":"week"})", R"({"important":true})",
                                           R"({"due":"overdue","important":true})", R"({"lists":["l4","l7"]})"};
        for (int i = 0; i < kFilters; ++i) {
            db.exec(QStringLiteral("INSERT INTO filters (id, name, definition) VALUES (?, ?, ?)"),
                    QStringLiteral("f%1").arg(i), QStringLiteral("Filtro %1").arg(i), QString::fromUtf8(defs[i % 5]));
            filterIds << QStringLiteral("f%1").arg(i);
        }
        db.execScript(QStringLiteral("COMMIT"));
        for (int i = 0; i < 10; ++i) {
            Habit h;
            h.id = QStringLiteral("h%1").arg(i);
            habits.append(h);
        }
    }
    // Declaration order matters: members are destroyed in reverse, so the store goes before the
    // clock it was opened with and the directory holding its file.
    test::TempDir dir;
    FakeClock clock{QDateTime(kDay, QTime(9, 0), Qt::UTC)};
    std::unique_ptr<LocalStore> store;
    QStringList filterIds;
    QList<Habit> habits;
};

// One store per size, built on first use and shared by all the benchmarks here, which therefore
// must only read it. The library may call a benchmark function several times to settle its
// iteration count, and the cache keeps that from seeding again.
Seeded& seeded(int tasks) {
    static std::map<int, std::unique_ptr<Seeded>> cache;
    auto& slot = cache[tasks];
    if (!slot) slot = std::make_unique<Seeded>(tasks);
    return *slot;
}

// habitsDueOn gets a lookup rather than the logs themselves, so each log it asks for is read from
// the store during the call and counts in the measured time.
int habitsDue(Seeded& s) {
    return habitsDueOn(s.store->habits(), kDay,
                       [&s](const QString& id, const QString& key) { return s.store->habitLogFor(id, key); });
}

NavInputs gather(Seeded& s) {
    NavInputs in;
    in.lists = s.store->lists(kUser);
    in.smartCounts = s.store->smartCounts(kUser, kToday);
    in.filterCounts = s.store->filterCounts(s.filterIds, kUser, kToday);
    in.habitsDue = habitsDue(s);
    in.groupMode = QStringLiteral("area");
    in.topOrder = {"myDay", "habits", "planned", "important", "assigned", "inbox", "all"};
    // Saved filters follow the seven fixed entries, with "f:" before the id: filter f0 becomes
    // "f:f0".
    for (const QString& id : s.filterIds) in.topOrder << QStringLiteral("f:") + id;
    in.typeOrder = {"projects", "lists"};
    return in;
}

void BM_SidebarLists(benchmark::State& state) {
    Seeded& s = seeded(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.store->lists(kUser));
}
// Without UseRealTime, the library settles the iteration count by CPU time.
BENCHMARK(BM_SidebarLists)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SidebarSmartCounts(benchmark::State& state) {
    Seeded& s = seeded(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.store->smartCounts(kUser, kToday));
}
BENCHMARK(BM_SidebarSmartCounts)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SidebarBadges(benchmark::State& state) {
    Seeded& s = seeded(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.store->filterCounts(s.filterIds, kUser, kToday));
    // The time covers the badges of all these filters together, not of one.
    state.counters["filters"] = kFilters;
}
BENCHMARK(BM_SidebarBadges)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SidebarHabits(benchmark::State& state) {
    Seeded& s = seeded(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(habitsDue(s));
}
BENCHMARK(BM_SidebarHabits)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SidebarModel(benchmark::State& state) {
    Seeded& s = seeded(int(state.range(0)));
    // Gathered once outside the loop, so only building the model is timed, from the same inputs
    // each round.
    const NavInputs in = gather(s);
    int rows = 0;
    for (auto _ : state) rows = int(buildNavModel(in).rowOrder.size());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SidebarModel)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_SidebarRefresh(benchmark::State& state) {
    Seeded& s = seeded(int(state.range(0)));
    // Here gather runs inside the loop, so every round pays for the store reads as well as the
    // model.
    for (auto _ : state) benchmark::DoNotOptimize(buildNavModel(gather(s)));
    // Only reported beside the measured time; nothing in this function compares the two.
    state.counters["budget_ms"] = state.range(0) >= 50000 ? 100 : 15;
}
BENCHMARK(BM_SidebarRefresh)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return verdanel::bench::runBenchmarks(argc, argv); }
