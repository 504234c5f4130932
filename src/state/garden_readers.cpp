#include "state/garden_readers.h"

#include "state/app_controller.h"
#include "data/local_store.h"

namespace verdanel {

namespace {

QString userZone(const AppController& controller) {
    const std::optional<CurrentUser>& user = controller.user();
    if (!user || user->timezone.isEmpty()) return QStringLiteral("Europe/Madrid");
    return user->timezone;
}

}  // namespace

bool gardenSouth(AppController& controller) { return isSouthernHemisphere(userZone(controller)); }

GardenAmbience gardenAmbience(AppController& controller) {
    return GardenAmbience::now(userZone(controller), controller.clock());
}

Isla gardenIsland(AppController& controller) {
    if (!controller.user()) return Isla({}, {}, {}, controller.clock().nowUtc());
    return gardenIsland(controller, controller.lists());
}

Isla gardenIsland(AppController& controller, const QList<TaskList>& lists) {
    const std::optional<CurrentUser>& user = controller.user();
    if (!user) return Isla({}, {}, {}, controller.clock().nowUtc());
    return Isla::of(controller.gardenItems(), lists, user->id, controller.rewards(), controller.clock());
}

QList<Task> gardenTasks(AppController& controller, const QList<TaskList>& lists) {
    const std::optional<CurrentUser>& user = controller.user();
    LocalStore* store = controller.store();
    if (!user || !store) return {};
    const GardenTaskBounds bounds = gardenTaskBounds(controller.clock());
    GardenTaskScope scope;
    scope.userId = user->id;
    for (const TaskList& list : lists)
        if (list.kind == QLatin1String("list")) scope.plainListIds.append(list.id);
    scope.createdBefore = bounds.createdBefore;
    scope.dueBefore = bounds.dueBefore;
    scope.completedSince = bounds.completedSince;
    return store->gardenTasks(scope);
}

}  // namespace verdanel
