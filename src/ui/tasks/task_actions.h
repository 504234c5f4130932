#pragma once

#include <QList>
#include <functional>

#include "records/task.h"
#include "ui/tasks/task_buttons.h"

class QWidget;

namespace verdanel {

class AppController;

// Actions of one row that carry an undo snackbar. Each takes the widget it is called from (for
// the controller of its scope and the snackbar host of its window).

// Completes or reopens the task. Completing a task without a repeat rule shows
// "Hecha: <title>" with "Deshacer", which reopens the task as it then is, if it is still done.
void completeTaskWithUndo(QWidget* context, const Task& task, bool completed);

// Hides the task at once and deletes it when its undo snackbar closes for any reason other than
// its "Deshacer" (which brings it back). Only for tasks of lists the user may edit.
void deleteTaskWithUndo(QWidget* context, const Task& task);

// The tasks of `tasks`, in order, whose list the signed-in user may change (owner or editor),
// read from the store for that user; a task whose list is not stored is left out.
QList<Task> editableTasks(AppController* controller, const QList<Task>& tasks);

// Archives the done tasks of `tasks` that the user may change, with no question asked: an undo
// snackbar ("Deshacer" brings back exactly those tasks) stands in for the confirmation. `done`
// gets true when something was archived, false (and nothing shows) otherwise.
void clearDoneConfirmed(QWidget* context, const QList<Task>& tasks, std::function<void(bool)> done = {});

// The "Limpiar" button of a done section (key "limpiar-hechas"): archives the section's done
// tasks through clearDoneConfirmed. Its callers show it only when one of them may be changed.
class ClearDoneButton : public TaskFlatButton {
    Q_OBJECT
public:
    explicit ClearDoneButton(QList<Task> doneTasks = {}, QWidget* parent = nullptr);
    void setDoneTasks(QList<Task> doneTasks) {
        m_doneTasks = std::move(doneTasks);
        m_source = nullptr;
    }
    // The tasks read from `source` when asked for (a page that only counts them).
    void setDoneTasksSource(std::function<QList<Task>()> source) { m_source = std::move(source); }
    const QList<Task>& doneTasks() const {
        if (m_source) m_doneTasks = m_source();
        return m_doneTasks;
    }

private:
    mutable QList<Task> m_doneTasks;
    std::function<QList<Task>()> m_source;
};

}  // namespace verdanel
