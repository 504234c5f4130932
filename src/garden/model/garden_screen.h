#pragma once

#include "core/daylight.h"
#include "garden/model/garden_filter.h"
#include "garden/model/obras.h"
#include "garden/model/projection.h"
#include "garden/model/scene_extras.h"
#include "records/task.h"
#include "records/task_list.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QSet>
#include <QString>
#include <optional>

// What the garden screen shows, computed afresh from the controller's records on every refresh:
// which projects the panel lists, which trees are dimmed, where each layer stands and what the
// island is handed. No widgets here.
namespace verdanel {

// Everything the island scene is handed besides its size: the trees, the season, the light, the
// works and animals, the framing, the dimmed and selected trees and the selected tree's label.
struct GardenSceneInputs {
    QList<GardenPlant> plants;
    GardenAmbience ambience;
    DaylightSetting daylight;
    DioramaExtras extras;
    QMargins insets;  // where the island is fitted inside the scene
    QStringList hidden;  // in the projects' order: the order is part of the island's scene key
    std::optional<QString> selectedId;
    std::optional<QString> label;  // shown above the selected tree
    bool still = false;
    bool motionAlways = false;
};

// What one refresh reads, already taken from the controller.
struct GardenScreenInputs {
    QList<TaskList> lists;  // every list of the user (projects and areas among them), store order
    bool south = false;
    GardenAmbience ambience;
    DaylightSetting daylight;
    bool motionAlways = false;
    bool shellsOn = true;
    Isla isla = Isla({}, {}, {}, {});
    QList<Task> gardenTasks;  // the tasks the bottles look at
    QString userId;
    QDateTime now;  // UTC
    GardenFilter filter;
    std::optional<QString> selectedId;
    std::optional<QString> hoverId;
    int width = 0;
    int height = 0;
    int topInset = 0;
    bool hasLeading = false;
};

// A rectangle given by its distances to the page's edges; -1 leaves that edge free.
struct GardenPlace {
    int left = -1, top = -1, right = -1, bottom = -1, width = -1;
};

struct GardenScreenModel {
    bool wide = false;
    bool hasProjects = false;
    QList<TaskList> projects;  // every project, store order
    QList<TaskList> areas;
    QHash<QString, TaskList> areasById;
    QList<TaskList> visible;  // filtered and ordered
    QList<GardenSection> sections;
    int discovered = 0;
    std::optional<TaskList> selected;
    bool shellsOn = true;
    QDateTime now;  // UTC: the moment the cards' date words are read at
    QList<Task> bottles;
    QString summary;  // the header's: all projects wide, growing and harvested narrow

    int headerTop = 0;
    GardenPlace header;
    std::optional<GardenPlace> card;       // the selected project's card
    std::optional<GardenPlace> sidePanel;  // wide with projects
    bool sheet = false;                    // narrow with projects: the draggable sheet
    std::optional<GardenPlace> empty;      // without projects: the invitation to plant
    GardenSceneInputs scene;

    // The area a project's card shows: its area when the user sees it.
    std::optional<TaskList> areaOf(const TaskList& project) const;
    std::optional<TaskList> projectById(const QString& id) const;
};

inline constexpr int kGardenWide = 760;
inline constexpr double kGardenSheetRest = 0.38;
inline constexpr double kGardenSheetMin = 0.14;
inline constexpr double kGardenSheetMax = 0.92;

GardenScreenModel buildGardenScreen(const GardenScreenInputs& in);

// A tap on a tree: the first selects it, a second on the selected tree opens it.
struct GardenTap {
    std::optional<QString> select;
    std::optional<QString> open;
};
GardenTap gardenTapPlant(const std::optional<QString>& selectedId, const QString& id);

// The name tag of the thing under the pointer on the island: "botella", "obra:<kind>",
// "animal:<kind>" or a project id; none when the key names nothing. A work under construction
// tells its remaining time from `now` (UTC; the island's own moment when none).
std::optional<QString> gardenHoverLabel(const QString& key, const GardenScreenModel& model, const Isla& isla,
                                        const std::optional<QDateTime>& now = std::nullopt);

// The task of the bottle at `index`; none for a bottle that has gone since it was drawn.
std::optional<Task> gardenBottleTask(const GardenScreenModel& model, int index);

// The header's summary on a narrow page: only growing and harvested projects.
QString gardenNarrowSummary(const QList<TaskList>& projects);

}  // namespace verdanel
