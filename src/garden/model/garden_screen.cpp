/*
 * Builds the garden screen's model from one snapshot of inputs and answers taps, hovers and bottle
 * lookups against it. buildGardenScreen splits the lists into projects and areas, filters the
 * projects, gathers the bottles, and only then places the layers and fills the scene, since the
 * margins depend on whether there are projects and the extras on the bottle count. The lookups
 * copy records out of the model, so their results don't depend on its lifetime.
 */
#include "garden/model/garden_screen.h"

namespace verdanel {

std::optional<TaskList> GardenScreenModel::areaOf(const TaskList& project) const {
    if (!project.groupId) return std::nullopt;
    const auto it = areasById.constFind(*project.groupId);
    if (it == areasById.constEnd()) return std::nullopt;
    return *it;
}

std::optional<TaskList> GardenScreenModel::projectById(const QString& id) const {
    for (const TaskList& p : projects)
        if (p.id == id) return p;
    return std::nullopt;
}

QString gardenNarrowSummary(const QList<TaskList>& projects) {
    QList<TaskList> shown;
    for (const TaskList& p : projects)
        if (p.stage() == ProjectStatus::growing || p.stage() == ProjectStatus::harvested) shown.append(p);
    return gardenSummary(shown);
}

GardenScreenModel buildGardenScreen(const GardenScreenInputs& in) {
    GardenScreenModel m;
    for (const TaskList& list : in.lists) {
        if (list.isProject()) m.projects.append(list);
        if (list.isArea()) {
            m.areas.append(list);
            m.areasById.insert(list.id, list);
        }
    }
    // Plants come from every project, not only the visible ones: trees the filter leaves out stay
    // on the island and are listed in hidden instead. Without conditions hidden stays empty.
    const QList<GardenPlant> plants = gardenPlants(m.projects, in.south, dates::Now{in.now});
    m.visible = in.filter.apply(m.projects, in.south);
    m.sections = in.filter.sections(m.visible, m.areas, in.south);
    QStringList hidden;
    if (in.filter.active()) {
        QSet<QString> kept;
        for (const TaskList& p : m.visible) kept.insert(p.id);
        for (const TaskList& p : m.projects)
            if (!kept.contains(p.id)) hidden.append(p.id);
    }
    m.discovered = int(discoveredSpecies(m.projects, in.south).size());
    m.hasProjects = !m.projects.isEmpty();
    // Looked up among every project, so the selected card stays when the filter hides its project.
    // An id that matches nothing leaves selected empty.
    if (in.selectedId) m.selected = m.projectById(*in.selectedId);
    m.shellsOn = in.shellsOn;
    m.now = in.now;
    // With shells off bottles stays empty, so gardenExtras below receives a count of 0.
    if (in.shellsOn) {
        QHash<QString, QString> kinds;
        for (const TaskList& list : in.lists) kinds.insert(list.id, list.kind);
        m.bottles = botellas(in.gardenTasks, in.userId, kinds, dates::Now{in.now});
    }
    const DioramaExtras extras = gardenExtras(in.isla, in.ambience, int(m.bottles.size()), in.shellsOn);

    // Layout by the available width.
    m.wide = in.width >= kGardenWide;
    const int T = in.topInset, H = in.height;
    m.headerTop = T + (m.wide ? 28 : 10);
    QMargins insets;
    insets.setLeft(m.wide ? 24 : 4);
    insets.setTop(m.headerTop + (m.wide ? 92 : 100));
    // The side panel takes 360 plus its margin of 16, 376 in all; 408 leaves 32 more between it
    // and the island.
    insets.setRight(m.wide ? (m.hasProjects ? 408 : 24) : 4);
    // At rest the sheet covers 0.38 of the height: a page 800 high keeps 304 free below the
    // island.
    insets.setBottom(m.wide ? 48 : (m.hasProjects ? int(kGardenSheetRest * H) : 140));

    m.header.top = m.headerTop;
    m.header.left = in.hasLeading ? 8 : (m.wide ? 24 : 20);
    m.header.right = m.wide ? (m.hasProjects ? 408 : 24) : 8;
    m.summary = m.wide ? gardenSummary(m.projects) : gardenNarrowSummary(m.projects);

    if (m.selected) {
        if (m.wide)
            m.card = GardenPlace{.left = 24, .bottom = 52, .width = 380};
        else
            m.card = GardenPlace{.left = 12, .top = m.headerTop + 100, .right = 12};
    }
    if (m.hasProjects) {
        if (m.wide)
            m.sidePanel = GardenPlace{.top = T + 16, .right = 16, .bottom = 16, .width = 360};
        else
            m.sheet = true;
    } else {
        m.empty = GardenPlace{.left = 24, .right = 24, .bottom = m.wide ? 48 : 32};
    }

    // The island's inputs.
    m.scene.plants = plants;
    m.scene.ambience = in.ambience;
    m.scene.daylight = in.daylight;
    m.scene.extras = extras;
    m.scene.insets = insets;
    m.scene.hidden = hidden;
    // Selection wins over hover; the tree under the pointer is marked and named only while nothing
    // is selected.
    m.scene.selectedId = in.selectedId ? in.selectedId : in.hoverId;
    if (m.scene.selectedId)
        if (const std::optional<TaskList> p = m.projectById(*m.scene.selectedId)) m.scene.label = p->displayName();
    m.scene.still = false;
    m.scene.motionAlways = in.motionAlways;
    return m;
}

GardenTap gardenTapPlant(const std::optional<QString>& selectedId, const QString& id) {
    // An empty selectedId never equals an id, not even an empty one, so the first tap selects.
    if (selectedId == id) return {std::nullopt, id};
    return {id, std::nullopt};
}

std::optional<QString> gardenHoverLabel(const QString& key, const GardenScreenModel& model, const Isla& isla,
                                        const std::optional<QDateTime>& now) {
    if (key == QLatin1String("botella")) return QStringLiteral("Botella: una tarea atascada");
    if (key.startsWith(QLatin1String("obra:"))) {
        const QString kind = key.mid(5);
        if (const std::optional<QDateTime> ready = isla.readyAt(kind)) {
            const qint64 ms = now.value_or(isla.now()).msecsTo(*ready);
            // Once the ready moment has passed the difference is negative and the name is shown
            // alone.
            if (ms >= 0)
                return obraName(kind) + QStringLiteral(" · faltan ") + formatBuildRemaining(std::chrono::milliseconds(ms));
        }
        return obraName(kind);
    }
    if (key.startsWith(QLatin1String("animal:"))) return obraName(key.mid(7));
    if (const std::optional<TaskList> p = model.projectById(key)) return p->displayName();
    return std::nullopt;
}

std::optional<Task> gardenBottleTask(const GardenScreenModel& model, int index) {
    // Both ends are checked because QList's operator[] requires a valid index.
    if (index < 0 || index >= model.bottles.size()) return std::nullopt;
    return model.bottles[index];
}

}  // namespace verdanel
