/*
 * Turns local records into progress toward a fixed table of goals. One computeAchievements
 * overload takes raw tasks and logs, counts the completions, groups the logs by habit and hands
 * over to the other, which does the work. That one reduces habits, projects, rewards and garden
 * items to a few counters, ties each counter to goal codes and walks the table to build one result
 * per goal. Unlock state comes from the achievements passed in and not from the counters, so a
 * goal can show its full count and still be locked.
 */
#include "core/achievements.h"

#include "core/habit_stats.h"
#include "core/seasons.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

using C = AchievementCategory;
using A = AchievementArt;

// The steps of the island's catalogue: a kind and the level its highest work must reach.
const std::array<std::pair<const char*, int>, 12> kCatalogueSteps{{
    {"casa", 2}, {"muelle", 2}, {"huerto", 1}, {"colmenas", 1}, {"casa", 3}, {"farolillos", 1},
    {"velero", 1}, {"muelle", 3}, {"molino", 1}, {"casa", 4}, {"faro", 1}, {"terraza", 1},
}};

// When a project was planted: the time in its v7 id, else its start date.
std::optional<QDateTime> plantingTime(const TaskList& project) {
    // A time read from the id wins over the start date, so changing the start date of such a
    // project does not move its planting to another season.
    if (auto stamped = uuidV7Time(project.id)) return stamped;
    // A date carries no time of day, so local midnight or the first valid moment of that day is
    // used. The validity check keeps an invalid date from counting as a planting time.
    if (project.startDate && project.startDate->isValid()) return project.startDate->startOfDay();
    return std::nullopt;
}

}  // namespace

QString achievementCategoryLabel(AchievementCategory category) {
    switch (category) {
    case C::habitos: return u"Hábitos"_s;
    case C::proyectos: return u"Proyectos y especies"_s;
    case C::orden: return u"Orden y tareas"_s;
    case C::isla: return u"Isla"_s;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. The
    // switch has no default, so a compiler can warn when a new category lacks its label.
    return {};
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Fields follow the order of AchievementDef: "habito_30" has target 30, reward 15 and tier
// 2. A new row also needs its code in the metrics map of computeAchievements, or its progress
// stays at 0.
const QList<AchievementDef>& achievementDefs() {
    static const QList<AchievementDef> table{
        {u"habito_primero"_s, C::habitos, u"Primer paso"_s, u"Cumplir un hábito por primera vez"_s, 1, 3, A::brote, 1},
        {u"habito_7"_s, C::habitos, u"Constancia semanal"_s, u"7 días seguidos en un hábito"_s, 7, 5, A::llama, 1},
        {u"habito_30"_s, C::habitos, u"Un mes de hábito"_s, u"30 días seguidos en un hábito"_s, 30, 15, A::llama, 2},
        {u"habito_100"_s, C::habitos, u"Cien días"_s, u"100 días seguidos en un hábito"_s, 100, 40, A::llama, 3},
        {u"negativo_7"_s, C::habitos, u"Una semana limpio"_s, u"7 días sin recaer en un hábito que dejas"_s, 7, 5,
         A::escudo, 1},
        {u"negativo_30"_s, C::habitos, u"Treinta días limpio"_s, u"30 días sin recaer en un hábito que dejas"_s, 30,
         15, A::escudo, 2},
        {u"negativo_90"_s, C::habitos, u"Tres meses limpio"_s, u"90 días sin recaer en un hábito que dejas"_s, 90, 30,
         A::escudo, 3},
        {u"plantar_1"_s, C::proyectos, u"Primera semilla"_s, u"Plantar tu primer proyecto"_s, 1, 3, A::semilla, 1},
        {u"cosecha_1"_s, C::proyectos, u"Primera cosecha"_s, u"Cosechar tu primer proyecto"_s, 1, 5, A::cesta, 1},
        {u"cosecha_5"_s, C::proyectos, u"Bosque vivo"_s, u"Cosechar 5 proyectos"_s, 5, 15, A::cesta, 2},
        {u"cosecha_10"_s, C::proyectos, u"Arboleda"_s, u"Cosechar 10 proyectos"_s, 10, 25, A::cesta, 3},
        {u"estaciones_4"_s, C::proyectos, u"Las cuatro estaciones"_s, u"Plantar proyectos en las 4 estaciones"_s, 4,
         15, A::estaciones, 2},
        {u"especies_7"_s, C::proyectos, u"Botánico"_s, u"Plantar al menos 7 proyectos en tu isla"_s, 7, 10,
         A::maceta, 2},
        {u"tareas_10"_s, C::orden, u"En marcha"_s, u"Completar 10 tareas"_s, 10, 3, A::lista, 1},
        {u"tareas_50"_s, C::orden, u"Primeras cincuenta"_s, u"Completar 50 tareas"_s, 50, 5, A::lista, 1},
        {u"tareas_250"_s, C::orden, u"A buen ritmo"_s, u"Completar 250 tareas"_s, 250, 15, A::lista, 2},
        {u"tareas_1000"_s, C::orden, u"Mil hechas"_s, u"Completar 1000 tareas"_s, 1000, 40, A::lista, 3},
        {u"orden_1"_s, C::orden, u"Semana en orden"_s, u"Ganar tu primera semana en orden"_s, 1, 5, A::sello, 1},
        {u"orden_4"_s, C::orden, u"Mes en orden"_s, u"Ganar 4 semanas en orden"_s, 4, 10, A::sello, 2},
        {u"orden_12"_s, C::orden, u"Trimestre en orden"_s, u"Ganar 12 semanas en orden"_s, 12, 25, A::sello, 3},
        {u"botellas_1"_s, C::orden, u"Mensaje en una botella"_s, u"Desatascar tu primera botella"_s, 1, 3,
         A::botella, 1},
        {u"botellas_10"_s, C::orden, u"Playa despejada"_s, u"Desatascar 10 botellas"_s, 10, 10, A::botella, 2},
        {u"primera_obra"_s, C::isla, u"Primeros cimientos"_s, u"Construir tu primera obra en la isla"_s, 1, 5,
         A::martillo, 1},
        {u"casa_4"_s, C::isla, u"Casa completa"_s, u"Subir la casa al nivel 4"_s, 4, 10, A::casa, 2},
        {u"primera_expedicion"_s, C::isla, u"Rumbo al horizonte"_s, u"Lanzar tu primera expedición en velero"_s, 1, 5,
         A::velero, 1},
        {u"expediciones_4"_s, C::isla, u"Cuatro mares"_s, u"Lanzar 4 expediciones"_s, 4, 15, A::velero, 2},
        {u"isla_completa"_s, C::isla, u"Isla terminada"_s, u"Completar las 12 obras del catálogo"_s, 12, 25, A::isla,
         3},
    };
    return table;
}

// Exact, case-sensitive match by linear search. The result is a copy, so the caller may keep or
// change it without touching the table.
std::optional<AchievementDef> achievementDefByCode(const QString& code) {
    for (const AchievementDef& def : achievementDefs())
        if (def.code == code) return def;
    return std::nullopt;
}

double AchievementProgress::ratio() const {
    // An unlocked goal is full even when the local records show less: 3 of 7 gives 1.0 when
    // unlocked and about 0.43 when locked. Testing the target here also keeps a zero out of the
    // division below.
    if (unlocked || current >= def.target || def.target <= 0) return 1.0;
    // The casts matter, since integer division would give 0 for any unfinished goal. At this point
    // current is below the target, so the clamp acts only on a negative count.
    return std::clamp(double(current) / double(def.target), 0.0, 1.0);
}

QList<AchievementProgress> computeAchievements(const QList<Task>& completedTasks, const QList<GardenItem>& gardenItems,
                                               const QList<HabitLog>& habitLogs, const QList<Habit>& habits,
                                               const QString& userId, const QList<TaskList>& projects,
                                               const QList<Reward>& rewards, const QList<Achievement>& unlocked,
                                               dates::Now now) {
    QHash<QString, QList<HabitLog>> logsByHabit;
    // Logs keep their relative order within each habit. Those of a habit absent from the habits
    // list are grouped too, but nothing reads them later.
    for (const HabitLog& log : habitLogs) logsByHabit[log.habitId].append(log);
    // The int as first argument selects the other overload.
    return computeAchievements(countedCompletions(completedTasks, userId), gardenItems, logsByHabit, habits, userId,
                               projects, rewards, unlocked, now);
}

// Whether a task is completed is not tested here: the caller must pass completed ones. With one
// task completed by the user, one with no name and one by somebody else, the result is 2.
int countedCompletions(const QList<Task>& completedTasks, const QString& userId) {
    int tasks = 0;
    for (const Task& task : completedTasks) {
        // Subtasks are left out, so splitting a task into pieces does not raise the count.
        if (task.parentId) continue;
        if (!task.completedBy || *task.completedBy == userId) ++tasks;
    }
    return tasks;
}

QList<AchievementProgress> computeAchievements(int completions, const QList<GardenItem>& gardenItems,
                                               const QHash<QString, QList<HabitLog>>& logsByHabit,
                                               const QList<Habit>& habits, const QString& userId,
                                               const QList<TaskList>& projects, const QList<Reward>& rewards,
                                               const QList<Achievement>& unlocked, dates::Now now) {
    // Keyed by code for the final loop. If a code comes twice, the later entry replaces the
    // earlier one.
    QHash<QString, QDateTime> unlocks;
    for (const Achievement& a : unlocked) unlocks.insert(a.code, a.unlockedAt);

    // Habits: the best daily run of a positive habit and the longest clean run of one to quit.
    bool firstHabit = false;
    // Both are maxima over habits, not sums: runs of 5 and 9 days in two habits give 9.
    int bestDaily = 0;
    int bestNegative = 0;
    for (const Habit& habit : habits) {
        // A habit without logs gets an empty list and still goes through the streak calculation.
        const QList<HabitLog> logs = logsByHabit.value(habit.id);
        if (habit.isNegative()) {
            bestNegative = std::max(bestNegative, habitBestStreak(habit, logs, now));
            // Skipping the rest keeps habits to quit out of firstHabit and bestDaily.
            continue;
        }
        if (std::any_of(logs.begin(), logs.end(), [](const HabitLog& l) { return l.isDone(); })) firstHabit = true;
        // The goals fed by bestDaily are stated in days, so weekly and monthly habits are left
        // out, although they do count for firstHabit above.
        if (!habit.isWeekly() && !habit.isMonthly()) bestDaily = std::max(bestDaily, habitBestStreak(habit, logs, now));
    }

    // Own projects: plantings, harvests, seasons and species.
    int planted = 0;
    int harvests = 0;
    // Sets, so projects planted in the same season, or sharing a species key, count once.
    QSet<int> seasons;
    QSet<QString> species;
    for (const TaskList& project : projects) {
        // Projects owned by someone else add nothing to any of the four counters.
        if (project.ownerId != userId) continue;
        ++planted;
        // A harvested project stays counted as planted too.
        if (project.stage() == ProjectStatus::harvested) ++harvests;
        const auto plantedAt = plantingTime(project);
        // Without a known planting time the project adds no season, but still counts as planted
        // and still gets a species key.
        if (plantedAt) seasons.insert(static_cast<int>(seasonOf(plantedAt->date())));
        species.insert(speciesKeyFor(project.id, plantedAt));
    }

    const int tasks = completions;

    int weeksInOrder = 0;
    int bottles = 0;
    // Counts reward records by reason, whatever their amount. Other reasons are ignored.
    for (const Reward& reward : rewards) {
        if (reward.reason == u"orden"_s) ++weeksInOrder;
        else if (reward.reason == u"desatascar"_s) ++bottles;
    }

    // Island: works and expeditions.
    int expeditions = 0;
    // Starts at 1 because the house is there from the start, so "casa_4" shows 1 of 4 even with no
    // house item.
    int houseLevel = 1;
    bool firstWork = false;
    QHash<QString, int> highest;
    for (const GardenItem& item : gardenItems) {
        // Expeditions sit among the garden items but are not works. Leaving here keeps them from
        // setting firstWork or entering the levels.
        if (item.kind == u"expedicion"_s) {
            ++expeditions;
            continue;
        }
        if (item.kind == u"casa"_s) houseLevel = std::max(houseLevel, item.level);
        // The house and the pier are there from the start: they count once raised.
        if (item.level > 1 || (item.kind != u"casa"_s && item.kind != u"muelle"_s)) firstWork = true;
        // Several items of one kind collapse to their highest level: piers at levels 1 and 3 leave
        // 3.
        const auto it = highest.find(item.kind);
        if (it == highest.end()) highest.insert(item.kind, item.level);
        else *it = std::max(*it, item.level);
    }
    int catalogue = 0;
    // Each step is tested on its own, so one item can meet several. A house at level 3 meets the
    // steps for levels 2 and 3 but not 4, adding 2. All 12 steps together reach the target of
    // "isla_completa".
    for (const auto& [kind, level] : kCatalogueSteps) {
        const auto it = highest.constFind(QString::fromLatin1(kind));
        if (it != highest.constEnd() && *it >= level) ++catalogue;
    }

    // Keys must match the codes of achievementDefs() exactly. Goals of one family share a counter
    // and differ by target: a best run of 35 days completes "habito_7" and "habito_30" and leaves
    // "habito_100" at 35.
    const QHash<QString, int> metrics{
        {u"habito_primero"_s, firstHabit ? 1 : 0},
        {u"habito_7"_s, bestDaily},
        {u"habito_30"_s, bestDaily},
        {u"habito_100"_s, bestDaily},
        {u"negativo_7"_s, bestNegative},
        {u"negativo_30"_s, bestNegative},
        {u"negativo_90"_s, bestNegative},
        {u"plantar_1"_s, planted},
        {u"especies_7"_s, static_cast<int>(species.size())},
        {u"cosecha_1"_s, harvests},
        {u"cosecha_5"_s, harvests},
        {u"cosecha_10"_s, harvests},
        {u"estaciones_4"_s, static_cast<int>(seasons.size())},
        {u"tareas_10"_s, tasks},
        {u"tareas_50"_s, tasks},
        {u"tareas_250"_s, tasks},
        {u"tareas_1000"_s, tasks},
        {u"orden_1"_s, weeksInOrder},
        {u"orden_4"_s, weeksInOrder},
        {u"orden_12"_s, weeksInOrder},
        {u"botellas_1"_s, bottles},
        {u"botellas_10"_s, bottles},
        {u"primera_obra"_s, firstWork ? 1 : 0},
        {u"casa_4"_s, houseLevel},
        {u"primera_expedicion"_s, expeditions},
        {u"expediciones_4"_s, expeditions},
        {u"isla_completa"_s, catalogue},
    };

    QList<AchievementProgress> out;
    out.reserve(achievementDefs().size());
    for (const AchievementDef& def : achievementDefs()) {
        // A code without a metric reads as 0. The cap turns 35 days into 7 for a target of 7.
        AchievementProgress p{def, std::min(def.target, metrics.value(def.code, 0)), std::nullopt, false};
        const auto it = unlocks.constFind(def.code);
        // Being present in the map is what marks the goal as unlocked. The time is copied as it
        // is, even if invalid, and current is not raised to the target.
        if (it != unlocks.constEnd()) {
            p.unlocked = true;
            p.unlockedAt = *it;
        }
        out.append(p);
    }
    return out;
}

}  // namespace verdanel
