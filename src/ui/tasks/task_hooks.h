#pragma once

#include <QPoint>
#include <QString>
#include <functional>

#include "records/task.h"

class QWidget;

namespace verdanel {

// The two menus the rows open, reached through these seams so the rows build without the menu
// code and tests can watch what is asked for.
struct TaskHooks {
    // The label menu at a global position, with the pill's callbacks.
    std::function<void(QWidget* context, const QString& label, const QPoint& globalPos, std::function<void()> onTap,
                       std::function<void()> onRemove)>
        labelMenu;
    // The task context menu at a global position; `onOpen` serves its open entry, `onAddSubtask`
    // its add-step entry.
    std::function<void(QWidget* context, const Task& task, const QPoint& globalPos, std::function<void()> onOpen,
                       std::function<void()> onAddSubtask)>
        taskMenu;
};

TaskHooks& taskHooks();

}  // namespace verdanel
