// Progress statistics, heatmap and achievements over one year of data: 30 habits with their
// logs, 10,000 completed tasks, projects and rewards.
#include "core/achievements.h"
#include "core/habit_calendar.h"
#include "core/progress.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

using namespace verdanel;

namespace {

// Builds a year of habits, logs, tasks, projects and rewards in memory and times the pure rule
// functions over it: progress statistics, the heatmap and achievements. The data is built once, on
// the first call to data(), and is then shared read-only by the benchmarks, which prepare their
// period outside the timed loop. Since local times are converted to UTC during the build, main
// must set the time zone before any benchmark runs. The random draws come from one seeded
// generator, so adding, removing or reordering a draw changes all the data after it.
struct YearData {
    QDateTime now = QDateTime(QDate(2025, 12, 31), QTime(20, 0));
    QList<Habit> habits;
    QList<HabitLog> logs;
    QList<Task> tasks;
    QList<TaskList> projects;
    QList<Reward> rewards;

    YearData() {
        QRandomGenerator rng(42);  // fixed seed: the same data on every run
        const QDate first(2025, 1, 1);
        for (int i = 0; i < 30; ++i) {
            Habit h;
            h.id = QStringLiteral("habit-%1").arg(i);
            h.position = i;
            h.createdAt = first.startOfDay().toUTC();
            h.initialStartedAt = h.createdAt;
            h.startedAt = h.createdAt;
            // Of the 30 habits, 0 to 19 keep the default period, and five of them (0, 4, 8, 12,
            // 16) are limited to days 1 to 5. Habits 20 to 24 are weekly, 25 and 26 monthly, and
            // 27 to 29 negative.
            if (i < 20) {
                if (i % 4 == 0) h.daysOfWeek = {1, 2, 3, 4, 5};
            } else if (i < 25) {
                h.period = QStringLiteral("weekly");
            } else if (i < 27) {
                h.period = QStringLiteral("monthly");
            } else {
                h.kind = QStringLiteral("negative");
            }
            habits.append(h);
            for (QDate d = first; d <= now.date(); d = d.addDays(1)) {
                // A habit gets at most one log per period: weekly ones on Mondays, monthly ones on
                // the first, the others daily. For 2025 that is 52, 12 and 365 candidate days; the
                // first Monday is 6 January, so the days before it give a weekly habit no log.
                const bool periodStart = !h.isWeekly() && !h.isMonthly() ? true
                                         : h.isWeekly()                    ? d.dayOfWeek() == 1
                                                                           : d.day() == 1;
                if (!periodStart) continue;
                // Drawn before the kind of habit is checked, so a negative habit uses up one
                // number per day even when it gets no log.
                const quint32 roll = rng.bounded(100);
                HabitLog log;
                log.habitId = h.id;
                // Negative habits are keyed by the plain date, the others by the key of the period
                // that contains it.
                log.periodKey = h.isNegative() ? isoDate(d) : habitPeriodKey(h, d);
                log.updatedAt = QDateTime(d, QTime(9, 0)).toUTC();
                if (h.isNegative()) {
                    // Only rolls 0 to 2 leave a log, a relapse on about 3% of days, or some 11 a
                    // year for each negative habit. Days without a relapse have no log at all.
                    if (roll >= 3) continue;
                    log.status = QStringLiteral("failed");
                    log.relapsedAt = log.updatedAt;
                } else {
                    // Rolls 0 to 74 are done, 75 to 84 skipped and 85 to 99 pending, so about 75%,
                    // 10% and 15%.
                    log.status = roll < 75 ? QStringLiteral("done") : roll < 85 ? QStringLiteral("skipped")
                                                                                : QStringLiteral("pending");
                }
                logs.append(log);
            }
        }
        for (int i = 0; i < 10000; ++i) {
            Task t;
            t.id = QStringLiteral("task-%1").arg(i);
            // The upper bound is exclusive, so offsets run from 0 to 364, which is 1 January to 31
            // December.
            const QDate day = first.addDays(rng.bounded(365));
            t.completedAt = QDateTime(day, QTime(rng.bounded(24), rng.bounded(60))).toUTC();
            if (i % 10 == 0) t.parentId = QStringLiteral("task-0");
            tasks.append(t);
        }
        for (int i = 0; i < 20; ++i) {
            TaskList p;
            p.id = QStringLiteral("project-%1").arg(i);
            p.kind = QStringLiteral("project");
            p.status = i % 2 ? QStringLiteral("harvested") : QStringLiteral("growing");
            p.harvestedAt = QDateTime(first.addDays(i * 17), QTime(10, 0)).toUTC();
            // Starts are 11 days apart and harvest dates 17, so no project starts after its
            // harvest date: project 3 starts on 3 February and has 21 February as its harvest
            // date.
            p.startDate = first.addDays(i * 11);
            projects.append(p);
        }
        // Rewards fall on every second day, the last on 26 October (offset 298). Every third is
        // "orden", giving 50 of them and 100 "tarea". The braces fill the fields by position, so
        // they depend on the order in which Reward declares them.
        for (int i = 0; i < 150; ++i)
            rewards.append({QStringLiteral("reward-%1").arg(i), i % 3 ? QStringLiteral("tarea") : QStringLiteral("orden"),
                            1 + i % 5, first.addDays(i * 2)});
    }
};

const YearData& data() {
    // A local static rather than a global, so the build waits until main has set the zone.
    static const YearData d;
    return d;
}

void setCounters(benchmark::State& state) {
    state.counters["habits"] = static_cast<double>(data().habits.size());
    state.counters["logs"] = static_cast<double>(data().logs.size());
    state.counters["tasks"] = static_cast<double>(data().tasks.size());
}

void BM_ProgressStatsYear(benchmark::State& state) {
    const YearData& d = data();
    const auto year = ProgressPeriod::containing(PeriodKind::year, d.now.date());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            computeProgressStats(d.tasks, d.logs, d.habits, std::nullopt, d.now, year, d.projects, d.rewards));
    }
    setCounters(state);
}
BENCHMARK(BM_ProgressStatsYear)->Unit(benchmark::kMillisecond);

// What the progress page does for a running month: the month and the same days of the one before.
void BM_ProgressStatsMonthAndBefore(benchmark::State& state) {
    const YearData& d = data();
    const auto month = ProgressPeriod::containing(PeriodKind::month, d.now.date());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            computeProgressStats(d.tasks, d.logs, d.habits, std::nullopt, d.now, month, d.projects, d.rewards));
        // Same clock, but the period moved back by one and the lived days of the running month
        // passed where the first call passes nullopt. Both calls count towards one iteration, so
        // the time reported is their sum.
        benchmark::DoNotOptimize(computeProgressStats(d.tasks, d.logs, d.habits, month.livedDays(d.now), d.now,
                                                      month.shift(-1), d.projects, d.rewards));
    }
    setCounters(state);
}
BENCHMARK(BM_ProgressStatsMonthAndBefore)->Unit(benchmark::kMillisecond);

void BM_HeatmapYear(benchmark::State& state) {
    const YearData& d = data();
    const auto year = ProgressPeriod::containing(PeriodKind::year, d.now.date());
    for (auto _ : state) benchmark::DoNotOptimize(buildHeatmap(d.tasks, d.logs, year));
    setCounters(state);
}
BENCHMARK(BM_HeatmapYear)->Unit(benchmark::kMillisecond);

void BM_Achievements(benchmark::State& state) {
    const YearData& d = data();
    for (auto _ : state) {
        // The two empty arguments mean that their share of the work is not measured here.
        benchmark::DoNotOptimize(computeAchievements(d.tasks, {}, d.logs, d.habits, QStringLiteral("user"),
                                                     d.projects, d.rewards, {}, d.now));
    }
    setCounters(state);
}
BENCHMARK(BM_Achievements)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Game days and local dates depend on the zone; measure in the one the tests use.
    setenv("TZ", "Europe/Madrid", 1);
    // Makes the C library read the new TZ value now, before any local time is converted.
    tzset();
    benchmark::Initialize(&argc, argv);
    // An unknown flag ends the program before any data is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
