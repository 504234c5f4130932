#pragma once

#include "data/records/account.h"
#include "data/records/activity.h"

#include <QString>

namespace verdanel {

class LocalStore;
class NotificationService;

// Whether an activity entry concerns the user: an assignment to the user, someone joining a list
// the user owns, or a change to a task the user created, is assigned or (for comments) commented on.
bool activityConcernsUser(LocalStore& store, const Activity& entry, const QString& userId, const QString& todayIso);

// Turns the activity of others since the last check into notices, at most five per check.
// The meta row "activity_seen" keeps the highest activity revision already considered; the first
// check (no row, or a row above every stored revision) only records it. "activity_notify" chooses
// the entries: "mine" (the default, those that concern the user), "all" or "off".
void announceNewActivity(LocalStore& store, NotificationService& notifications, const CurrentUser& user,
                         const QString& todayIso);

}  // namespace verdanel
