#pragma once

// What a drag may leave behind in a view of tasks: a row or card still standing for a task
// (visible, or only hidden by a parent that shows again), a row still holding a press, the
// lifted copy on the effects layer. The views' tests check it after their drags.

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include "ui/kit/drag_controller.h"
#include "ui/kit/effects_layer.h"
#include "ui/kit/keys.h"
#include "ui/tasks/task_tile.h"

namespace verdanel::test {

// The visible tiles under `root` keyed for the task `id`.
inline QList<TaskTile*> visibleTiles(QWidget* root, const QString& id) {
    QList<TaskTile*> out;
    for (TaskTile* t : root->findChildren<TaskTile*>(keys::taskRow(id)))
        if (t->isVisible()) out << t;
    return out;
}

// Each task of `shown` has exactly one tile with its key standing under `root` (not hidden
// itself), and it is visible and shows that task; no other tile stands (one hidden only through
// a parent shows again with it); no tile holds a press; and no drag or lifted copy is left.
inline ::testing::AssertionResult nothingLeftBehind(QWidget* root, const QStringList& shown) {
    if (DragController::instance().isActive()) return ::testing::AssertionFailure() << "a drag is still going";
    QHash<QString, int> standing;
    for (TaskTile* t : root->findChildren<TaskTile*>()) {
        const std::string id = t->task().id.toStdString();
        if (t->pressActive()) return ::testing::AssertionFailure() << "the tile of " << id << " holds a press";
        if (t->isHidden()) continue;
        if (t->objectName() != keys::taskRow(t->task().id))
            return ::testing::AssertionFailure() << t->objectName().toStdString() << " shows " << id;
        if (!shown.contains(t->task().id)) return ::testing::AssertionFailure() << "a tile of " << id << " stands";
        if (!t->isVisible()) return ::testing::AssertionFailure() << "the tile of " << id << " waits under a hidden parent";
        ++standing[t->task().id];
    }
    for (const QString& id : shown)
        if (standing.value(id) != 1)
            return ::testing::AssertionFailure() << id.toStdString() << " has " << standing.value(id) << " tiles";
    if (QWidget* layer = EffectsLayer::find(root->window()))
        for (QWidget* w : layer->findChildren<QWidget*>())
            if (w->isVisible() && (w->objectName() == keys::boardCardFeedback() || w->objectName() == keys::taskDragFeedback()))
                return ::testing::AssertionFailure() << "a lifted copy stays: " << w->objectName().toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace verdanel::test
