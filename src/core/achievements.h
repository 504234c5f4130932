#pragma once

#include "core/dates.h"
#include "records/garden_records.h"
#include "records/habit.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Achievements ("Logros"): 27 fixed goals. The server alone unlocks them and grants their shells;
// here lives the table and the local view of how far the user is toward each.
namespace verdanel {

// The achievements screen groups by category in this order.
enum class AchievementCategory { habitos, proyectos, orden, isla };
// "Hábitos", "Proyectos y especies", "Orden y tareas", "Isla".
QString achievementCategoryLabel(AchievementCategory category);

// The badge picture of an achievement.
enum class AchievementArt {
    brote, llama, escudo, semilla, cesta, estaciones, maceta, lista, sello, botella, martillo, casa, velero, isla
};

struct AchievementDef {
    QString code;  // the server's key
    AchievementCategory category;
    QString title;
    QString description;
    int target;  // the metric value at which the goal is met
    int reward;  // shells the server grants on unlock
    AchievementArt art;
    int tier;  // 1..3
};

// The 27 definitions in the order of the achievements screen.
const QList<AchievementDef>& achievementDefs();

// The definition with that code; absent for a code outside the table.
std::optional<AchievementDef> achievementDefByCode(const QString& code);

struct AchievementProgress {
    AchievementDef def;
    int current = 0;  // the metric, capped at the target
    // The stored unlock time (invalid when the stored text did not parse); absent when locked.
    std::optional<QDateTime> unlockedAt;
    bool unlocked = false;

    // 1 when unlocked or at the target, else current / target.
    double ratio() const;
};

// One entry per definition, in table order, from the local records: the completed tasks, the
// garden items, all habit logs, all habits (archived ones included), the signed-in user's id,
// the user's projects, the rewards and the unlocked achievements the server sent.
QList<AchievementProgress> computeAchievements(const QList<Task>& completedTasks, const QList<GardenItem>& gardenItems,
                                               const QList<HabitLog>& habitLogs, const QList<Habit>& habits,
                                               const QString& userId, const QList<TaskList>& projects,
                                               const QList<Reward>& rewards, const QList<Achievement>& unlocked,
                                               dates::Now now = {});
// The completed tasks the achievements count: the top-level ones completed by `userId` or by no
// one named.
int countedCompletions(const QList<Task>& completedTasks, const QString& userId);
// The same from the completions already counted and the logs already grouped by habit.
QList<AchievementProgress> computeAchievements(int completions, const QList<GardenItem>& gardenItems,
                                               const QHash<QString, QList<HabitLog>>& logsByHabit,
                                               const QList<Habit>& habits, const QString& userId,
                                               const QList<TaskList>& projects, const QList<Reward>& rewards,
                                               const QList<Achievement>& unlocked, dates::Now now = {});

}  // namespace verdanel
