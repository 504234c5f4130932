#include "state/garden_readers.h"

#include "state/app_controller.h"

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

}  // namespace verdanel
