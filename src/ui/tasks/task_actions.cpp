#include "ui/tasks/task_actions.h"

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/snackbar_host.h"

#include <QPointer>

namespace verdanel {

namespace {

// The delete's undo snackbar lasts 5 seconds; the completion's keeps the host's default.
constexpr int kUndoMs = 5000;

}  // namespace

void completeTaskWithUndo(QWidget* context, const Task& task, bool completed) {
    auto* controller = AppScope::read<AppController>(context);
    if (!controller) return;
    controller->setCompleted(task, completed);
    if (!completed || task.recurrence) return;
    SnackbarHost* host = SnackbarHost::of(context);
    if (!host) return;
    QPointer<AppController> c(controller);
    const QString id = task.id;
    SnackbarRequest request;
    request.text = QStringLiteral("Hecha: ") + task.title;
    request.actionLabel = QStringLiteral("Deshacer");
    request.onAction = [c, id] {
        if (!c) return;
        // The task as it is now: reopened or deleted meanwhile, there is nothing to undo.
        const std::optional<Task> now = c->task(id);
        if (now && now->isCompleted()) c->setCompleted(*now, false);
    };
    host->show(std::move(request));
}

void deleteTaskWithUndo(QWidget* context, const Task& task) {
    auto* controller = AppScope::read<AppController>(context);
    if (!controller) return;
    const std::optional<TaskList> list = controller->listById(task.listId);
    if (!list || !list->canEdit()) return;
    SnackbarHost* host = SnackbarHost::of(context);
    if (!host) return;  // no window to offer the undo in: nothing is hidden
    controller->deleteTaskLater(task.id);
    QPointer<AppController> c(controller);
    const QString id = task.id;
    SnackbarRequest request;
    request.key = keys::taskDeletedSnackbar(id);
    request.text = QStringLiteral("«") + task.title + QStringLiteral("» eliminada");
    request.actionLabel = QStringLiteral("Deshacer");
    request.durationMs = kUndoMs;
    request.onAction = [c, id] {
        if (c) c->undoDelete(id);
    };
    // Showing replaces an earlier delete's snackbar, whose closing commits that delete.
    request.onClosed = [c, id](SnackbarCloseReason reason) {
        if (!c) return;
        if (reason == SnackbarCloseReason::action) c->undoDelete(id);
        else c->commitDelete(id);
    };
    host->show(std::move(request));
}

}  // namespace verdanel
