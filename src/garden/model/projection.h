#pragma once

#include "core/dates.h"
#include "garden/model/tree_species.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Projects seen as the trees of the island: stage, species and the texts that describe them.
namespace verdanel {

// Growth stages in index order.
enum class PlantStage { seed, sprout, seedling, sapling, young, tree, complete, harvested };

// One project as a tree, built fresh on every refresh.
struct GardenPlant {
    QString id;
    QString name;  // as stored, not the display name
    PlantStage stage = PlantStage::seed;
    TreeSpecies species;
    bool dormant = false;
    bool thirsty = false;  // a growing project left alone for more than 14 days

    // The stage of a project's status and progress; a dormant project keeps the stage of its progress.
    static PlantStage stageOf(const TaskList& project);
    // The next progress threshold (0..1) the project grows at; none once its progress is complete.
    static std::optional<double> nextThreshold(const TaskList& project);

    // 0..5: seed and sprout 0, seedling 1 ... tree 4, complete and harvested 5.
    int level() const;
    // The level of the portrait: -1 (a seed instead of a tree) for a seed, else level().
    int portraitLevel() const;
    // "Árbol joven", with " · en reposo" when dormant.
    QString stageLabel() const;
    // "Arbolito de roble", "Roble joven, en reposo", "Semilla".
    QString speciesLabel() const;
};

// The plant of one project; `now` decides whether it is thirsty.
GardenPlant gardenPlantOf(const TaskList& project, bool south, dates::Now now = {});
// One plant per project, in the given order.
QList<GardenPlant> gardenPlants(const QList<TaskList>& projects, bool south, dates::Now now = {});
// The species keys of the projects, whatever their status.
QSet<QString> discoveredSpecies(const QList<TaskList>& projects, bool south);
// "2 creciendo · 1 semilla · 3 cosechados", or "Aún no has plantado nada".
QString gardenSummary(const QList<TaskList>& projects);
// The species label, " · " and what comes next by the project's status.
QString gardenStageCaption(const TaskList& project, bool south);
// The open top-level task to suggest next: by due date, then dated first, then important first,
// then by ordering key.
std::optional<Task> gardenNextTask(const QList<Task>& tasks);

}  // namespace verdanel
