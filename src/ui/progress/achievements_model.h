#pragma once

#include "core/achievements.h"
#include "records/view_ref.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// What the "Logros" tab shows, computed without widgets from the local records.
namespace verdanel {

enum class AchFilter { all, unlocked, pending };

struct AchievementCardModel {
    AchievementDef def;
    bool achieved = false;  // unlocked by the server, or the local count at its target
    QString chip;           // "HECHO" or "current/target"
    QString doneLine;       // when achieved: "Conseguido el 3 mar 2026" or "Conseguido"
    double ratio = 0;       // the bar of a pending one
    bool showReward = true;
    QString rewardTip;  // "Te dio 5 conchas" or "Da 5 conchas"
};

struct AchievementSectionModel {
    AchievementCategory category = AchievementCategory::habitos;
    QString title;  // the category's label, upper-cased
    QList<AchievementCardModel> cards;
};

// The records the tab reads on every build.
struct AchievementsInputs {
    QList<Task> completed;  // the controller's history
    std::optional<int> completedCount;  // counted already (countedCompletions): `completed` unread
    QList<GardenItem> gardenItems;
    QList<HabitLog> logs;
    std::optional<QHash<QString, QList<HabitLog>>> logsByHabit;  // grouped already: `logs` unread
    QList<Habit> habits;  // archived ones included
    QString userId;
    QList<TaskList> projects;
    QList<Reward> rewards;
    QList<Achievement> stored;  // the unlocked rows the server sent
    bool shellsOff = false;
};

struct AchievementsModel {
    int achieved = 0;
    int total = 0;
    QString title;       // the showcase title, as written ("Recién llegado")
    double ratio = 0;    // achieved / total, 0 without definitions
    QList<AchievementSectionModel> sections;  // in category order, empty ones left out

    static AchievementsModel build(const AchievementsInputs& in, AchFilter filter, dates::Now now = {});
    static AchievementsModel fromProgress(const QList<AchievementProgress>& progress, AchFilter filter,
                                          bool shellsOff);
    static QString showcaseTitle(int achieved, int total);
    // Cards side by side: 2 from 600 wide, else 1.
    static int columns(int width) { return width >= 600 ? 2 : 1; }
    // Where a card's tap leads: the island for island and project goals, the habits for habit
    // goals, nowhere for order and tasks.
    static std::optional<ViewRef> tapTarget(AchievementCategory category);
};

}  // namespace verdanel
