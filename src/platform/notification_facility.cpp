/*
 * Stands in for the desktop in tests: outcomes are set beforehand in public fields and calls are
 * read back from them. `scheduled` is the present state, while the lists and the counter are a
 * history that cancelling does not shrink.
 */
#include "platform/notification_facility.h"

#include <stdexcept>

namespace verdanel {

QCoro::Task<bool> FakeNotificationFacility::init() {
    co_return available;
}

std::optional<NotificationActivation> FakeNotificationFacility::takeLaunchActivation() {
    return std::exchange(launchActivation, std::nullopt);
}

QStringList FakeNotificationFacility::pendingIds() const {
    return scheduled.keys();
}

void FakeNotificationFacility::schedule(const QString& id, const QDateTime& at,
                                        const NotificationContent& content) {
    // Thrown before anything is recorded, so a failing id leaves no trace.
    if (failingIds.contains(id)) throw std::runtime_error("fallo de prueba");
    scheduleCalls << id;
    // Scheduling an id twice keeps the later entry here but adds two to scheduleCalls.
    scheduled.insert(id, {at, content});
}

void FakeNotificationFacility::show(const QString& id, const NotificationContent& content) {
    if (failingIds.contains(id)) throw std::runtime_error("fallo de prueba");
    shown.append({id, content});
}

void FakeNotificationFacility::cancel(const QString& id) {
    cancelled << id;
    scheduled.remove(id);
}

void FakeNotificationFacility::cancelAll() {
    ++cancelAllCalls;
    scheduled.clear();
}

}  // namespace verdanel
