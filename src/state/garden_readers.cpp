/*
 * Derives what the garden shows from the controller's current state: hemisphere and ambience from
 * the user's time zone, the island from garden items, lists and rewards, and the tasks from a
 * query to the local store. Nothing is cached between calls. Both task readers build their query
 * with the same scope function, so they agree on lists and time bounds; the bottle reader adds a
 * limit and a test for each task.
 */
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
    // Tested here as well as in the overload, so the lists are not read when nobody is signed in.
    if (!controller.user()) return Isla({}, {}, {}, controller.clock().nowUtc());
    return gardenIsland(controller, controller.lists());
}

Isla gardenIsland(AppController& controller, const QList<TaskList>& lists) {
    const std::optional<CurrentUser>& user = controller.user();
    if (!user) return Isla({}, {}, {}, controller.clock().nowUtc());
    return Isla::of(controller.gardenItems(), lists, user->id, controller.rewards(), controller.clock());
}

namespace {

GardenTaskScope gardenTaskScope(const QString& userId, const QList<TaskList>& lists, dates::Now now) {
    const GardenTaskBounds bounds = gardenTaskBounds(now);
    GardenTaskScope scope;
    scope.userId = userId;
    for (const TaskList& list : lists)
        if (list.kind == QLatin1String("list")) scope.plainListIds.append(list.id);
    scope.createdBefore = bounds.createdBefore;
    scope.dueBefore = bounds.dueBefore;
    scope.completedSince = bounds.completedSince;
    return scope;
}

}  // namespace

QList<Task> gardenTasks(AppController& controller, const QList<TaskList>& lists) {
    const std::optional<CurrentUser>& user = controller.user();
    LocalStore* store = controller.store();
    if (!user || !store) return {};
    return store->gardenTasks(gardenTaskScope(user->id, lists, controller.clock()));
}

QList<Task> gardenBottleTasks(AppController& controller, const QList<TaskList>& lists, const QDateTime& now) {
    const std::optional<CurrentUser>& user = controller.user();
    LocalStore* store = controller.store();
    if (!user || !store) return {};
    // The bottles' own test at the instant `botellas` takes.
    QHash<QString, QString> kinds;
    // Keyed by list id, so the test finds a list's kind without searching `lists` again for each
    // task.
    for (const TaskList& list : lists) kinds.insert(list.id, list.kind);
    const QDateTime at = dates::Now{now}.local().toUTC();
    const QString userId = user->id;
    // The test borrows `userId`, `kinds` and `at` by reference, so it must not be kept beyond this
    // call.
    return store->gardenBottleTasks(gardenTaskScope(userId, lists, dates::Now{now}), kBottlesKept,
                                    [&](const Task& t) { return esBotellaAt(t, userId, kinds, at); });
}

}  // namespace verdanel
