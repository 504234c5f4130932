/*
 * Turns the garden filter, the project lists and single projects into the texts, choices and card
 * contents that the projects panel draws. The functions share no state: each works from its
 * arguments and returns a new value, so a caller has to ask again after the filter or the projects
 * change. A chip carries a ready-made filter to swap in, while the editor's choices are drawn from
 * the projects it is given and take no account of the filter.
 */
#include "garden/model/garden_panel.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace verdanel {

QList<GardenFilterChip> gardenFilterChips(const GardenFilter& filter, const QHash<QString, TaskList>& areasById) {
    QList<GardenFilterChip> out;
    for (ProjectStatus s : filter.statuses) {
        // The copy keeps sort, group and the other conditions. Because s is already in the set,
        // toggled takes it out here; a value not in the set would be added instead.
        GardenFilter f = filter;
        f.statuses = toggled(f.statuses, s);
        out.append({projectStatusLabel(s), f});
    }
    for (const QString& key : filter.species) {
        GardenFilter f = filter;
        f.species = toggled(f.species, key);
        out.append({speciesByKey(key).name, f});
    }
    for (const QString& id : filter.areas) {
        GardenFilter f = filter;
        f.areas = toggled(f.areas, id);
        QString label = QStringLiteral("Sin área");
        // The empty id must be told apart before the lookup: it means no area, while an id absent
        // from areasById is an area whose name can't be read.
        if (!id.isEmpty()) label = areasById.contains(id) ? areasById.value(id).name : QStringLiteral("Área");
        out.append({label, f});
    }
    for (Season s : filter.seasons) {
        GardenFilter f = filter;
        f.seasons = toggled(f.seasons, s);
        out.append({QStringLiteral("Plantado en ") + seasonLabel(s).toLower(), f});
    }
    return out;
}

QString gardenPanelCount(const GardenFilter& filter, int visible, int total) {
    if (filter.count() == 0) return QString::number(visible);
    return QStringLiteral("%1 de %2").arg(visible).arg(total);
}

QString gardenGroupTooltip(GardenGroup group) {
    if (group == GardenGroup::none) return QStringLiteral("Agrupar");
    return QStringLiteral("Agrupados ") + gardenGroupLabel(group).toLower();
}

QString gardenSortTooltip(GardenSort sort) { return QStringLiteral("Ordenar: ") + gardenSortLabel(sort).toLower(); }

GardenFilterChoices gardenFilterChoices(const QList<TaskList>& projects, const QList<TaskList>& areas, bool south) {
    GardenFilterChoices out;
    QSet<QString> seen, usedAreas;
    for (const TaskList& p : projects) {
        const TreeSpecies& s = speciesFor(p, south);
        if (!seen.contains(s.key)) {
            seen.insert(s.key);
            out.species.append(s);
        }
        if (p.groupId)
            usedAreas.insert(*p.groupId);
        else
            out.hasNoArea = true;
    }
    // Comparison goes by UTF-16 code units, so an accented initial comes after z. Species with
    // equal names stay in the order the projects first brought them.
    std::stable_sort(out.species.begin(), out.species.end(), [](const TreeSpecies& a, const TreeSpecies& b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    for (const TaskList& a : areas)
        if (usedAreas.contains(a.id)) out.areas.append(a);
    return out;
}

ProjectCardContent projectCardContent(const TaskList& project, const std::optional<TaskList>& area, bool hovered,
                                      dates::Now now) {
    ProjectCardContent c;
    c.stage = project.stage();
    const double progress = project.progress();
    c.complete = c.stage == ProjectStatus::growing && progress >= 1;
    // percent is not clamped while barValue is: a progress of 1.25 gives 125 here and a bar filled
    // to 1.
    c.percent = int(std::lround(progress * 100));
    c.bar = c.stage == ProjectStatus::growing || c.stage == ProjectStatus::dormant;
    c.barValue = std::clamp(progress, 0.0, 1.0);
    c.muted = c.stage == ProjectStatus::harvested;

    const bool hasKpi = project.kpiTarget && *project.kpiTarget > 0;
    // The order decides: a complete editable project offers the harvest even when hovered with a
    // KPI, and a complete one the user can't edit falls through to the percent.
    if (c.complete && project.canEdit())
        c.trailing = ProjectCardTrailing::harvest;
    else if (hovered && hasKpi && project.canEdit() && c.stage == ProjectStatus::growing)
        c.trailing = ProjectCardTrailing::kpi;
    else if (c.stage != ProjectStatus::growing)
        c.trailing = ProjectCardTrailing::stageChip;
    else
        c.trailing = ProjectCardTrailing::percent;

    QStringList parts;
    if (area) parts << area->name;
    if (hasKpi)
        parts << project.progressLabel();
    else if (project.openCount + project.doneCount > 0)
        parts << QStringLiteral("%1/%2 tareas").arg(project.doneCount).arg(project.openCount + project.doneCount);
    if (project.targetDate && c.stage != ProjectStatus::harvested)
        parts << dates::dueLabel(project.targetDate->toString(Qt::ISODate), std::nullopt, now);
    c.detail = parts.join(QStringLiteral(" · "));
    return c;
}

}  // namespace verdanel
