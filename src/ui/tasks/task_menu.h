#pragma once

#include <QDate>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "records/task.h"
#include "ui/kit/menus.h"

namespace verdanel {

// The task's right-click menu and the actions on one or many tasks it shares with the list
// page, the selection bar and the task detail.

// The three dates the menu offers, as calendar days (a day is not always 24 hours long).
struct TaskMenuDates {
    QDate today;
    QDate tomorrow;
    QDate nextMonday;  // on a Monday, the Monday a week later
};
TaskMenuDates taskMenuDates(const QDate& today);

// The entries of a task's menu. A task the user may not change (a viewer's, or one whose list
// is not in the store) gets only "Abrir" and "Copiar el título".
QList<MenuEntry> taskMenuEntries(const Task& task, bool editable, const TaskMenuDates& dates, bool canAddSubtask,
                                 const QColor& danger);

// Opens the task's menu at `globalPos` and carries out the choice through the controller;
// nothing happens when the menu is dismissed or `context` is gone by then.
void showTaskContextMenu(QWidget* context, const Task& task, const QPoint& globalPos, std::function<void()> onOpen,
                         std::function<void()> onAddSubtask = {});

// Asks for a target list ("Mover a", or "Mover <n> tareas a") among the lists the user may
// edit and moves there every task not already in it. `done` gets true when a list was chosen
// (even if nothing had to move), false when the dialog was dismissed.
void moveTasksTo(QWidget* context, const QList<Task>& tasks, std::function<void(bool)> done = {});

// moveTasksTo for one task ("Mover a", with a check on its own list); `done` as there.
void moveTaskTo(QWidget* context, const Task& task, std::function<void(bool)> done = {});

// Deletes the editable tasks of `tasks` after a confirmation. A single open recurring task
// asks instead whether to skip this occurrence or delete the series. `done` gets true only
// when tasks were deleted.
void deleteTasksConfirmed(QWidget* context, const QList<Task>& tasks, std::function<void(bool)> done = {});

}  // namespace verdanel
