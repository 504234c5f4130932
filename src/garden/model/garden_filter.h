#pragma once

#include "core/seasons.h"
#include "records/project_status.h"
#include "records/task_list.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The garden's project filter: which projects the panel lists (and which trees stay bright), in
// which order and in which sections.
namespace verdanel {

enum class GardenSort { status, progress, planted, target, species, name };
enum class GardenGroup { none, area, status, species };

inline constexpr GardenSort kGardenSorts[] = {GardenSort::status,  GardenSort::progress, GardenSort::planted,
                                              GardenSort::target,  GardenSort::species,  GardenSort::name};
inline constexpr GardenGroup kGardenGroups[] = {GardenGroup::none, GardenGroup::area, GardenGroup::status,
                                                GardenGroup::species};

// "Estado", "Progreso", "Fecha de plantación", "Fecha objetivo", "Especie", "Nombre".
QString gardenSortLabel(GardenSort sort);
// "Sin agrupar", "Por área", "Por estado", "Por especie".
QString gardenGroupLabel(GardenGroup group);

// A set that keeps the order its values were added in (the panel's chips follow it).
template <class T>
using OrderedSet = QList<T>;

// One section of the panel: a title (none for the single untitled section) and its projects.
struct GardenSection {
    std::optional<QString> title;
    QList<TaskList> projects;
};

// An immutable value: every change makes a new filter.
struct GardenFilter {
    OrderedSet<ProjectStatus> statuses;  // empty keeps every stage
    OrderedSet<QString> species;         // species keys
    OrderedSet<QString> areas;           // area ids; the empty id stands for "no area"
    OrderedSet<Season> seasons;          // seasons of planting
    GardenSort sort = GardenSort::status;
    GardenGroup group = GardenGroup::none;

    int count() const { return int(statuses.size() + species.size() + areas.size() + seasons.size()); }
    bool active() const { return count() > 0; }
    // The same order and grouping without any condition.
    GardenFilter cleared() const;

    bool matches(const TaskList& project, bool south) const;
    // The matching projects in display order.
    QList<TaskList> apply(const QList<TaskList>& projects, bool south) const;
    // `visible` (the result of apply) divided by `group`; `areas` the user's areas in their order.
    QList<GardenSection> sections(const QList<TaskList>& visible, const QList<TaskList>& areas, bool south) const;
};

// A copy of `set` without `value` when it holds it, else with `value` added at the end.
template <class T>
OrderedSet<T> toggled(OrderedSet<T> set, const T& value) {
    if (!set.removeOne(value)) set.append(value);
    return set;
}

// 0 growing, 1 seed, 2 dormant, 3 harvested: the order of sorting and of stage sections.
int gardenStageOrder(ProjectStatus stage);

}  // namespace verdanel
