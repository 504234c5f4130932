/*
 * Turns a project's status and progress into a growth stage, and that stage into the labels and
 * captions shown for its tree. One threshold table serves both directions: read from the top it
 * gives the stage reached, read from the bottom the next threshold to reach. The functions keep no
 * state between calls, so a result reflects just the projects, hemisphere and moment passed in.
 */
#include "garden/model/projection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// Highest first: the first threshold at or below the progress gives the stage.
constexpr std::array<std::pair<double, PlantStage>, 5> kThresholds = {{
    {0.8, PlantStage::tree},
    {0.55, PlantStage::young},
    {0.35, PlantStage::sapling},
    {0.15, PlantStage::seedling},
    {0.0, PlantStage::sprout},
}};

}  // namespace

PlantStage GardenPlant::stageOf(const TaskList& project) {
    switch (project.stage()) {
    case ProjectStatus::seed:
        return PlantStage::seed;
    case ProjectStatus::harvested:
        return PlantStage::harvested;
    case ProjectStatus::growing:
    case ProjectStatus::dormant:
        break;
    }
    const double progress = project.progress();
    if (progress >= 1.0) return PlantStage::complete;
    for (const auto& [threshold, stage] : kThresholds)
        if (threshold <= progress) return stage;
    // The last row starts at 0.0, so only a negative or NaN progress gets this far.
    return PlantStage::sprout;
}

// The comparison is strict because stageOf counts a threshold as reached when progress equals it:
// at exactly 0.35 the next one is 0.55. From 0.8 up to just below 1.0 the table has nothing
// higher, and the answer is 1.0, where the complete stage begins.
std::optional<double> GardenPlant::nextThreshold(const TaskList& project) {
    const double progress = project.progress();
    if (progress >= 1.0) return std::nullopt;
    // Ascending, so the first above the progress is the smallest.
    for (auto it = kThresholds.rbegin(); it != kThresholds.rend(); ++it)
        if (it->first > progress) return it->first;
    return 1.0;
}

int GardenPlant::level() const {
    switch (stage) {
    case PlantStage::seed:
    case PlantStage::sprout:
        return 0;
    case PlantStage::seedling:
        return 1;
    case PlantStage::sapling:
        return 2;
    case PlantStage::young:
        return 3;
    case PlantStage::tree:
        return 4;
    case PlantStage::complete:
    case PlantStage::harvested:
        return 5;
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // stage is added without a level.
    return 0;
}

int GardenPlant::portraitLevel() const { return stage == PlantStage::seed ? -1 : level(); }

QString GardenPlant::stageLabel() const {
    QString label;
    switch (stage) {
    case PlantStage::seed: label = u"Semilla"_s; break;
    case PlantStage::sprout: label = u"Brote"_s; break;
    case PlantStage::seedling: label = u"Plantón"_s; break;
    case PlantStage::sapling: label = u"Arbolito"_s; break;
    case PlantStage::young: label = u"Árbol joven"_s; break;
    case PlantStage::tree: label = u"Árbol"_s; break;
    case PlantStage::complete: label = u"En plenitud"_s; break;
    case PlantStage::harvested: label = u"Cosechado"_s; break;
    }
    if (dormant) label += u" · en reposo"_s;
    return label;
}

QString GardenPlant::speciesLabel() const {
    // A seed shows no species yet, dormant or not.
    if (stage == PlantStage::seed) return u"Semilla"_s;
    const QString& n = species.name;
    QString label;
    switch (stage) {
    case PlantStage::seed: break;
    case PlantStage::sprout: label = u"Brote de "_s + n.toLower(); break;
    case PlantStage::seedling: label = u"Plantón de "_s + n.toLower(); break;
    case PlantStage::sapling: label = u"Arbolito de "_s + n.toLower(); break;
    case PlantStage::young: label = n + u" joven"_s; break;
    case PlantStage::tree: label = n; break;
    case PlantStage::complete:
    case PlantStage::harvested: label = n + u" en plenitud"_s; break;
    }
    if (dormant) label += u", en reposo"_s;
    return label;
}

GardenPlant gardenPlantOf(const TaskList& project, bool south, dates::Now now) {
    GardenPlant plant;
    plant.id = project.id;
    plant.name = project.name;
    plant.stage = GardenPlant::stageOf(project);
    plant.species = speciesFor(project, south);
    plant.dormant = project.stage() == ProjectStatus::dormant;
    plant.thirsty = project.isThirsty(now.local());
    return plant;
}

QList<GardenPlant> gardenPlants(const QList<TaskList>& projects, bool south, dates::Now now) {
    const QDateTime at = now.local();  // one moment for every plant
    QList<GardenPlant> plants;
    plants.reserve(projects.size());
    for (const TaskList& project : projects) plants.append(gardenPlantOf(project, south, at));
    return plants;
}

// The set keeps one key per species, so two projects that share a species count once.
QSet<QString> discoveredSpecies(const QList<TaskList>& projects, bool south) {
    QSet<QString> keys;
    for (const TaskList& project : projects) keys.insert(speciesFor(project, south).key);
    return keys;
}

// Groups with a count of zero are left out, so the text has no stray separators. An empty list
// leaves no parts at all and gets the fallback sentence. Only the seed and harvested words change
// with the number.
QString gardenSummary(const QList<TaskList>& projects) {
    int growing = 0, seeds = 0, dormant = 0, harvested = 0;
    for (const TaskList& project : projects) {
        switch (project.stage()) {
        case ProjectStatus::growing: ++growing; break;
        case ProjectStatus::seed: ++seeds; break;
        case ProjectStatus::dormant: ++dormant; break;
        case ProjectStatus::harvested: ++harvested; break;
        }
    }
    QStringList parts;
    if (growing > 0) parts << QString::number(growing) + u" creciendo"_s;
    if (seeds > 0) parts << QString::number(seeds) + (seeds == 1 ? u" semilla"_s : u" semillas"_s);
    if (dormant > 0) parts << QString::number(dormant) + u" en reposo"_s;
    if (harvested > 0) parts << QString::number(harvested) + (harvested == 1 ? u" cosechado"_s : u" cosechados"_s);
    return parts.isEmpty() ? u"Aún no has plantado nada"_s : parts.join(u" · "_s);
}

// Fills just the fields that speciesLabel reads: stage, species and dormant. If that label comes
// to depend on another field, it has to be set here too.
QString gardenStageCaption(const TaskList& project, bool south) {
    GardenPlant plant;
    plant.stage = GardenPlant::stageOf(project);
    plant.species = speciesFor(project, south);
    plant.dormant = project.stage() == ProjectStatus::dormant;

    QString next;
    switch (project.stage()) {
    case ProjectStatus::seed:
        next = u"empieza a crecer al pasar a «Creciendo»"_s;
        break;
    case ProjectStatus::growing:
        // The condition tests whether a threshold exists, not its value. Rounding gives a whole
        // percentage, 0.55 becoming 55, even if the product falls slightly beside it.
        if (const std::optional<double> threshold = GardenPlant::nextThreshold(project))
            next = u"siguiente etapa al "_s + QString::number(std::lround(*threshold * 100)) + u" %"_s;
        else
            next = u"listo para cosechar"_s;
        break;
    case ProjectStatus::dormant:
        next = u"en reposo: se marchita hasta que lo retomes"_s;
        break;
    case ProjectStatus::harvested:
        next = u"cosechado"_s;
        break;
    }
    return plant.speciesLabel() + u" · "_s + next;
}

// One pass keeps a pointer to the best task so far and copies that task at the end. A later task
// replaces it only when it comes strictly before, so a full tie goes to the one listed first.
std::optional<Task> gardenNextTask(const QList<Task>& tasks) {
    const Task* best = nullptr;
    // True when a comes before b.
    const auto before = [](const Task& a, const Task& b) {
        if (a.dueDate && b.dueDate && *a.dueDate != *b.dueDate) return *a.dueDate < *b.dueDate;
        // Reached with equal dates, or with a date missing on at least one side. A dated task
        // beats an undated one even if only the undated one is important; importance decides only
        // between equal dates or two undated tasks.
        if (a.dueDate.has_value() != b.dueDate.has_value()) return a.dueDate.has_value();
        if (a.isImportant != b.isImportant) return a.isImportant;
        return a.position < b.position;
    };
    for (const Task& task : tasks) {
        if (task.isCompleted() || task.isSubtask()) continue;
        if (!best || before(task, *best)) best = &task;
    }
    return best ? std::optional<Task>(*best) : std::nullopt;
}

}  // namespace verdanel
