/*
 * Narrows, orders and groups the garden's projects for display. apply keeps the projects that pass
 * matches and sorts them by the chosen comparison, and sections then splits such a list under
 * titles without reordering it, so apply has to run first for sorted groups. Species depend on the
 * hemisphere, so the same south value must go to both calls. The labels and the status ranking
 * serve the sort and group choices.
 */
#include "garden/model/garden_filter.h"

#include "garden/model/tree_species.h"

#include <algorithm>

namespace verdanel {

QString gardenSortLabel(GardenSort sort) {
    switch (sort) {
    case GardenSort::status: return QStringLiteral("Estado");
    case GardenSort::progress: return QStringLiteral("Progreso");
    case GardenSort::planted: return QStringLiteral("Fecha de plantación");
    case GardenSort::target: return QStringLiteral("Fecha objetivo");
    case GardenSort::species: return QStringLiteral("Especie");
    case GardenSort::name: return QStringLiteral("Nombre");
    }
    return {};
}

QString gardenGroupLabel(GardenGroup group) {
    switch (group) {
    case GardenGroup::none: return QStringLiteral("Sin agrupar");
    case GardenGroup::area: return QStringLiteral("Por área");
    case GardenGroup::status: return QStringLiteral("Por estado");
    case GardenGroup::species: return QStringLiteral("Por especie");
    }
    return {};
}

int gardenStageOrder(ProjectStatus stage) {
    switch (stage) {
    case ProjectStatus::growing: return 0;
    case ProjectStatus::seed: return 1;
    case ProjectStatus::dormant: return 2;
    case ProjectStatus::harvested: return 3;
    }
    // A value outside the four statuses ranks with the seeds.
    return 1;
}

// Starts from a fresh filter and carries over only the order and the grouping, so clearing the
// criteria does not rearrange the view.
GardenFilter GardenFilter::cleared() const {
    GardenFilter out;
    out.sort = sort;
    out.group = group;
    return out;
}

// An empty set places no limit. The sets narrow one another, while the values within a set are
// alternatives: two statuses and one area keep projects of either status in that area.
bool GardenFilter::matches(const TaskList& project, bool south) const {
    if (!statuses.isEmpty() && !statuses.contains(project.stage())) return false;
    if (!species.isEmpty() && !species.contains(speciesFor(project, south).key)) return false;
    // A project without an area is looked up as the empty string, so it passes only if the set
    // contains that.
    if (!areas.isEmpty() && !areas.contains(project.groupId.value_or(QString()))) return false;
    if (!seasons.isEmpty()) {
        const std::optional<QDateTime> planted = plantedOn(project);
        // Without a planting date there is no season to test, so the project drops out as soon as
        // any season is chosen.
        if (!planted) return false;
        // The local calendar day decides, which can differ from the stored one near midnight.
        if (!seasons.contains(seasonOf(planted->toLocalTime().date(), {.south = south}))) return false;
    }
    return true;
}

namespace {

// Code-unit order, never the locale's: "Álamo" after "Sauce llorón".
int compareUnits(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); }

// Undated projects count as planted at local midnight on 1 January 1970, which puts them after
// every later planting in the newest-first order.
qint64 plantedKey(const TaskList& project) {
    static const qint64 epoch = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    const std::optional<QDateTime> planted = plantedOn(project);
    return planted ? planted->toMSecsSinceEpoch() : epoch;
}

// The chosen comparison alone: negative when a comes first.
int compareBy(GardenSort sort, const TaskList& a, const TaskList& b, bool south) {
    switch (sort) {
    case GardenSort::status: {
        const int sa = gardenStageOrder(a.stage()), sb = gardenStageOrder(b.stage());
        if (sa != sb) return sa < sb ? -1 : 1;
        // Progress separates growing projects only, furthest along first; equal ones in other
        // statuses fall through to the name.
        if (a.stage() == ProjectStatus::growing) {
            const double pa = a.progress(), pb = b.progress();
            if (pa != pb) return pa > pb ? -1 : 1;
        }
        return 0;
    }
    case GardenSort::progress: {
        const double pa = a.progress(), pb = b.progress();
        return pa == pb ? 0 : (pa > pb ? -1 : 1);
    }
    case GardenSort::planted: {
        const qint64 ka = plantedKey(a), kb = plantedKey(b);
        return ka == kb ? 0 : (ka > kb ? -1 : 1);
    }
    case GardenSort::target:
        // Projects without a target date go last, and two of them tie so that the name decides.
        if (!a.targetDate && !b.targetDate) return 0;
        if (!a.targetDate) return 1;
        if (!b.targetDate) return -1;
        // ISO text puts year, month and day in fixed widths, so comparing it as text follows the
        // calendar: 2025-03-09 comes before 2025-11-01.
        return compareUnits(a.targetDate->toString(Qt::ISODate), b.targetDate->toString(Qt::ISODate));
    case GardenSort::species: return compareUnits(speciesFor(a, south).name, speciesFor(b, south).name);
    // Always a tie, which leaves the whole order to the name comparison in apply.
    case GardenSort::name: return 0;
    }
    return 0;
}

}  // namespace

QList<TaskList> GardenFilter::apply(const QList<TaskList>& projects, bool south) const {
    QList<TaskList> out;
    for (const TaskList& p : projects)
        if (matches(p, south)) out.append(p);
    // Ties go to the lowercased name, and projects equal even there keep their incoming order
    // because the sort is stable.
    std::stable_sort(out.begin(), out.end(), [&](const TaskList& a, const TaskList& b) {
        const int c = compareBy(sort, a, b, south);
        if (c != 0) return c < 0;
        return compareUnits(a.name.toLower(), b.name.toLower()) < 0;
    });
    return out;
}

QList<GardenSection> GardenFilter::sections(const QList<TaskList>& visible, const QList<TaskList>& areas,
                                            bool south) const {
    QList<GardenSection> out;
    switch (group) {
    case GardenGroup::none:
        // The one case that gives a section even for an empty list; it has no title.
        out.append({std::nullopt, visible});
        break;
    case GardenGroup::area: {
        // Serves as a set of the listed area ids; the stored 0 carries no meaning.
        QHash<QString, int> known;
        for (const TaskList& area : areas) known.insert(area.id, 0);
        for (const TaskList& area : areas) {
            GardenSection s{area.name, {}};
            for (const TaskList& p : visible)
                if (p.groupId == area.id) s.projects.append(p);
            if (!s.projects.isEmpty()) out.append(s);
        }
        // Gathers projects with no area and those whose area is not in the list, so neither kind
        // vanishes from the view. It comes last.
        GardenSection none{QStringLiteral("Sin área"), {}};
        for (const TaskList& p : visible)
            if (!p.groupId || !known.contains(*p.groupId)) none.projects.append(p);
        if (!none.projects.isEmpty()) out.append(none);
        break;
    }
    case GardenGroup::status:
        // Same order as gardenStageOrder; the two must change together.
        for (ProjectStatus stage : {ProjectStatus::growing, ProjectStatus::seed, ProjectStatus::dormant,
                                    ProjectStatus::harvested}) {
            GardenSection s{projectStatusLabel(stage), {}};
            for (const TaskList& p : visible)
                if (p.stage() == stage) s.projects.append(p);
            if (!s.projects.isEmpty()) out.append(s);
        }
        break;
    case GardenGroup::species: {
        // Holds addresses of what speciesFor returns, so those objects must outlive this case.
        // Kinds are matched by key, not by address.
        QList<const TreeSpecies*> kinds;
        for (const TaskList& p : visible) {
            const TreeSpecies* sp = &speciesFor(p, south);
            if (std::none_of(kinds.begin(), kinds.end(), [&](const TreeSpecies* k) { return k->key == sp->key; }))
                kinds.append(sp);
        }
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const TreeSpecies* a, const TreeSpecies* b) { return compareUnits(a->name, b->name) < 0; });
        for (const TreeSpecies* kind : kinds) {
            GardenSection s{kind->name, {}};
            for (const TaskList& p : visible)
                if (speciesFor(p, south).key == kind->key) s.projects.append(p);
            // Needs no empty check, since every kind was taken from a visible project.
            out.append(s);
        }
        break;
    }
    }
    return out;
}

}  // namespace verdanel
