#pragma once

#include "records/account.h"
#include "records/activity.h"

#include <QString>

namespace verdanel {

class LocalStore;
class NotificationService;

// The device preference choosing which activity becomes a notice: "mine" (the default), "all" or "off".
inline const QString kActivityNoticeModeKey = QStringLiteral("activity_notify");
QString activityNoticeMode(LocalStore& store);

// How an activity sentence names a user other than its actor: "ti" for the signed-in user (`selfId`),
// else the stored profile's display name, else "alguien".
QString activityPersonName(LocalStore& store, const QString& userId, const QString& selfId);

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
