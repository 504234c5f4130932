/*
 * Decides which recorded activity deserves a notice and hands it to the notification service.
 * announceNewActivity() compares the stored revision mark with the newest one, moves the mark,
 * then filters the entries by the chosen mode and words each notice with the names found in the
 * store. The mark is what keeps an entry from being announced again at the next check.
 */
#include "services/activity_notices.h"

#include "data/local_store.h"
#include "services/notification_service.h"

#include <algorithm>

namespace verdanel {

namespace {

const QString kSeenKey = QStringLiteral("activity_seen");
constexpr int kNoticesPerCheck = 5;

// A missing mark and one that is not a number both come back absent, which the caller treats as a
// first check.
std::optional<qint64> seenRevision(LocalStore& store) {
    const std::optional<QString> text = store.meta(kSeenKey);
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Returns absent instead of a fallback word, because callers need different ones: "alguien" within
// a sentence, "Alguien" for its actor.
std::optional<QString> profileName(LocalStore& store, const QString& userId) {
    if (userId.isEmpty()) return std::nullopt;
    const std::optional<Profile> profile = store.profile(userId);
    if (!profile) return std::nullopt;
    return profile->displayName;
}

}  // namespace

QString activityNoticeMode(LocalStore& store) {
    return store.meta(kActivityNoticeModeKey).value_or(QStringLiteral("mine"));
}

QString activityPersonName(LocalStore& store, const QString& userId, const QString& selfId) {
    if (!userId.isEmpty() && userId == selfId) return QStringLiteral("ti");
    return profileName(store, userId).value_or(QStringLiteral("alguien"));
}

bool activityConcernsUser(LocalStore& store, const Activity& entry, const QString& userId, const QString& todayIso) {
    // Decided by the assignee alone, so the task's creator is not concerned when it is assigned to
    // somebody else.
    if (entry.kind == QLatin1String("task_assigned"))
        return entry.data.value(QStringLiteral("assignee_id")).toString() == userId;
    if (entry.kind == QLatin1String("member_joined")) {
        const std::optional<TaskList> list = store.listWithoutCounts(entry.listId, userId);
        // A list that the store does not find for this user counts as not owned.
        return list && list->isOwner();
    }
    if (!entry.taskId) return false;
    const std::optional<Task> task = store.task(*entry.taskId, todayIso);
    if (!task) return false;
    if (task->createdBy == userId || task->assigneeId == userId) return true;
    // Comments are read only for a new comment, and only once the creator and assignee tests have
    // failed.
    if (entry.kind != QLatin1String("comment_added")) return false;
    const QList<Comment> comments = store.comments(task->id);
    return std::any_of(comments.begin(), comments.end(), [&](const Comment& c) { return c.userId == userId; });
}

void announceNewActivity(LocalStore& store, NotificationService& notifications, const CurrentUser& user,
                         const QString& todayIso) {
    const std::optional<qint64> seen = seenRevision(store);
    const qint64 latest = store.maxActivityRev();
    // A mark above the newest revision would silence everything until the revisions caught up.
    // With a mark of 120 and a newest revision of 80, 80 is recorded and nothing is announced.
    if (!seen || latest < *seen) {
        store.setMeta(kSeenKey, QString::number(latest));
        return;
    }
    if (latest == *seen) return;
    const QList<Activity> entries = store.activitySince(*seen, user.id);
    // Recorded before anything is shown: entries past the first five are never announced.
    store.setMeta(kSeenKey, QString::number(latest));
    const QString mode = activityNoticeMode(store);
    // Comes after the mark has moved, so switching notices on again does not release what arrived
    // while they were off.
    if (mode == QLatin1String("off")) return;

    const auto nameOf = [&](const QString& id) { return activityPersonName(store, id, user.id); };
    const QList<TaskList> lists = store.lists(user.id);
    // The limit counts entries examined, not notices shown: entries skipped in "mine" mode use up
    // places too.
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), kNoticesPerCheck); ++i) {
        const Activity& entry = entries.at(i);
        if (mode == QLatin1String("mine") && !activityConcernsUser(store, entry, user.id, todayIso)) continue;
        const QString actor = entry.actorId == user.id ? user.displayName
                                                       : profileName(store, entry.actorId).value_or(QStringLiteral("Alguien"));
        const auto list = std::find_if(lists.begin(), lists.end(), [&](const TaskList& l) { return l.id == entry.listId; });
        // An entry whose list is not among the user's lists is titled with the application's name.
        const QString title = list != lists.end() ? list->labelWithEmoji() : QStringLiteral("Verdanel");
        notifications.showActivity(entry.describe(actor, nameOf), entry.id, entry.taskId, title);
    }
}

}  // namespace verdanel
