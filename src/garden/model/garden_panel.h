#pragma once

#include "core/dates.h"
#include "garden/model/garden_filter.h"
#include "garden/model/tree_species.h"
#include "records/task_list.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The texts and choices of the garden's projects panel, its filter editor and its project cards.
namespace verdanel {

// One removable chip of the panel: its label and the filter without that value.
struct GardenFilterChip {
    QString label;
    GardenFilter without;
};
// In order: statuses, species, areas, seasons, each in the order it was chosen. An area the user
// no longer sees reads "Área".
QList<GardenFilterChip> gardenFilterChips(const GardenFilter& filter, const QHash<QString, TaskList>& areasById);

// "7" without conditions, "3 de 7" with some.
QString gardenPanelCount(const GardenFilter& filter, int visible, int total);
// "Agrupar" / "Agrupados por área"; "Ordenar: fecha de plantación".
QString gardenGroupTooltip(GardenGroup group);
QString gardenSortTooltip(GardenSort sort);

// What the filter editor offers: the species of every project by name, the areas holding a
// project in their order, and whether "Sin área" applies.
struct GardenFilterChoices {
    QList<TreeSpecies> species;
    QList<TaskList> areas;
    bool hasNoArea = false;
};
GardenFilterChoices gardenFilterChoices(const QList<TaskList>& projects, const QList<TaskList>& areas, bool south);

// The right end of a project card.
enum class ProjectCardTrailing { harvest, kpi, stageChip, percent };

struct ProjectCardContent {
    ProjectStatus stage = ProjectStatus::seed;
    bool complete = false;
    int percent = 0;  // progress x 100, halves away from zero
    QString detail;   // area · KPI or task count · due label
    bool bar = false;  // growing and dormant projects
    double barValue = 0;
    ProjectCardTrailing trailing = ProjectCardTrailing::percent;
    bool muted = false;  // a harvested project's name
    friend bool operator==(const ProjectCardContent&, const ProjectCardContent&) = default;
};

ProjectCardContent projectCardContent(const TaskList& project, const std::optional<TaskList>& area, bool hovered,
                                      dates::Now now = {});

}  // namespace verdanel
