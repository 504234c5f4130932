// AppController: what hangs on a task without changing its row. Reminders (at a time, relative to
// the due date, and the automatic one a new due date may bring), comments and the task's place in
// today's My Day, with their readers. Notifications are scheduled from the stored reminders by the
// reaction to store changes, not here.
#include "state/app_controller.h"

#include "core/dates.h"
#include "core/fractional_index.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "records/ids.h"
#include "state/mutations.h"

namespace verdanel {

using namespace mutation;

namespace {

std::optional<QString> dueText(const Task& task) {
    return task.dueDate ? std::optional<QString>(isoDate(*task.dueDate)) : std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// readers

QList<Reminder> AppController::reminders(const QString& taskId) {
    return _store ? _store->remindersFor(taskId) : QList<Reminder>{};
}

QList<Comment> AppController::comments(const QString& taskId) {
    return _store ? _store->comments(taskId) : QList<Comment>{};
}

QList<Activity> AppController::activity(int limit, const std::optional<QString>& listId,
                                        const std::optional<QString>& taskId) {
    return _store ? _store->activity(limit, listId, taskId) : QList<Activity>{};
}

QList<MyDaySuggestionGroup> AppController::myDaySuggestionGroups() {
    if (!_user) return {};
    if (!_store) return {};
    // Only open tasks with a date or the important mark can be suggested: read those, not the
    // whole "all" view with every done task.
    return myDaySuggestions(_withoutPendingDeletes(_store->myDayCandidates(_todayIso())), _userId(),
                            dates::Now(_clock));
}

int AppController::myDaySuggestionCount() {
    if (!_user || !_store) return 0;
    int count = 0;
    for (const MyDaySuggestionGroup& group : myDaySuggestions(
             _withoutPendingDeletes(_store->myDayCandidateMarks(_todayIso())), _userId(), dates::Now(_clock)))
        count += int(group.tasks.size());
    return count;
}

// ---------------------------------------------------------------------------------------------
// reminders

void AppController::_ensureNotificationPermission() {
    if (!_notifications) return;
    // A second question when the first answer is not a grant; the answer is not used further.
    if (!_notifications->requestPermissions()) _notifications->requestPermissions();
}

void AppController::addReminder(const QString& taskId, const QDateTime& at) {
    if (!at.isValid()) return;
    _mutate(kReminder, uuid7(), kUpsert, {{QStringLiteral("task_id"), taskId}, {QStringLiteral("remind_at"), isoUtc(at)}});
    _ensureNotificationPermission();
}

void AppController::addRelativeReminder(const Task& task, int offsetMinutes) {
    const std::optional<QDateTime> at = dates::relativeReminderAt(dueText(task), task.dueTime, offsetMinutes);
    if (!at) return;
    _mutate(kReminder, uuid7(), kUpsert,
            {{QStringLiteral("task_id"), task.id},
             {QStringLiteral("remind_at"), isoUtc(*at)},
             {QStringLiteral("offset_minutes"), offsetMinutes}});
    _ensureNotificationPermission();
}

void AppController::_autoRemind(const QString& taskId) {
    if (!_store) return;
    const std::optional<int> offset = autoReminderOffset();
    if (!offset) return;
    const std::optional<Task> task = _store->task(taskId, _todayIso());
    if (!task || !task->dueDate || task->isCompleted()) return;
    if (!_store->remindersFor(taskId).isEmpty()) return;
    const std::optional<QDateTime> at = dates::relativeReminderAt(dueText(*task), task->dueTime, *offset);
    if (!at || *at <= _clock.nowUtc()) return;
    addRelativeReminder(*task, *offset);
}

void AppController::deleteReminder(const QString& reminderId) {
    _mutate(kReminder, reminderId, kDelete);
}

// ---------------------------------------------------------------------------------------------
// comments

void AppController::addComment(const QString& taskId, const QString& text) {
    const QString body = text.trimmed();
    if (body.isEmpty()) return;
    _mutate(kComment, uuid7(), kUpsert, {{QStringLiteral("task_id"), taskId}, {QStringLiteral("body"), body}});
}

void AppController::deleteComment(const QString& commentId) {
    _mutate(kComment, commentId, kDelete);
}

// ---------------------------------------------------------------------------------------------
// My Day

void AppController::addToMyDay(const QString& taskId) try {
    if (!_store) return;
    const QString today = _todayIso();
    _mutate(kMyDay, taskId, kUpsert,
            {{QStringLiteral("day"), today},
             {QStringLiteral("position"), keyBetween(std::nullopt, _validKey(_store->firstMyDayPosition(today)))}});
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

void AppController::removeFromMyDay(const QString& taskId) {
    _mutate(kMyDay, taskId, kDelete);
}

}  // namespace verdanel
