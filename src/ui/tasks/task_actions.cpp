#include "ui/tasks/task_actions.h"

#include "data/local_store.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/snackbar_host.h"

#include <QHash>
#include <QPointer>

namespace verdanel {

namespace {

// The delete's and the archive's undo snackbars last 5 seconds; the completion's keeps the
// host's default.
constexpr int kUndoMs = 5000;

constexpr IconGlyph kArchive{0xEC55};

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

QList<Task> editableTasks(AppController* controller, const QList<Task>& tasks) {
    QList<Task> out;
    if (!controller || !controller->store() || !controller->user()) return out;
    const QString userId = controller->user()->id;
    // One read per list: a selection is often many tasks of a few lists. Read for a handler: a
    // failure is told once and nothing counts as editable.
    QHash<QString, bool> canEdit;
    const bool read = controller->guardReads([&] {
        for (const Task& t : tasks) {
            auto it = canEdit.find(t.listId);
            if (it == canEdit.end()) {
                const std::optional<TaskList> list = controller->store()->list(t.listId, userId);
                it = canEdit.insert(t.listId, list && list->canEdit());
            }
            if (*it) out << t;
        }
    });
    return read ? out : QList<Task>();
}

void clearDoneConfirmed(QWidget* context, const QList<Task>& tasks, std::function<void(bool)> done) {
    auto* controller = AppScope::read<AppController>(context);
    QStringList ids;
    for (const Task& t : editableTasks(controller, tasks))
        if (t.isCompleted()) ids << t.id;
    if (ids.isEmpty()) {
        if (done) done(false);
        return;
    }
    controller->archiveTasks(ids, true);
    if (SnackbarHost* host = context ? SnackbarHost::of(context) : nullptr) {
        QPointer<AppController> c(controller);
        SnackbarRequest request;
        request.text = ids.size() == 1
                           ? QStringLiteral("Tarea hecha archivada: sigue en el Histórico")
                           : QStringLiteral("%1 tareas hechas archivadas: siguen en el Histórico").arg(ids.size());
        request.actionLabel = QStringLiteral("Deshacer");
        request.durationMs = kUndoMs;
        // Exactly the ids of this press: done tasks that appeared since stay where they are.
        request.onAction = [c, ids] {
            if (c) c->archiveTasks(ids, false);
        };
        host->show(std::move(request));
    }
    if (done) done(true);
}

ClearDoneButton::ClearDoneButton(QList<Task> doneTasks, QWidget* parent)
    : TaskFlatButton(QStringLiteral("Limpiar"),
                     Look{Form::row, kArchive, 16, 8, 12, 600, &TolvaTokens::inkFaint, &TolvaTokens::inkFaint,
                          &TolvaTokens::inkFaint, QMarginsF(8, 0, 8, 0), QSizeF(0, 30), 10},
                     parent),
      m_doneTasks(std::move(doneTasks)) {
    setObjectName(keys::clearDone());
    setToolTip(plainToolTip(QStringLiteral("Archivar las hechas (siguen en el Histórico)")));
    connect(this, &QAbstractButton::clicked, this, [this] { clearDoneConfirmed(this, this->doneTasks()); });
}

}  // namespace verdanel
