#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "records/task.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/drag_controller.h"

class QPainter;

namespace verdanel {

class AppController;

// Dragging task rows and their inline steps on wide windows. The payload is the dragged `Task`
// as it was when the drag began (the type the navigation panel's targets take as well); a row
// or step takes drops of its siblings, before it on its upper half and after it on its lower.

// Whether a drop zone of `zoneTask` takes `dragged` at all: not itself, not one of its own
// steps, only where the caller reorders (`canReorder`) and only among siblings (same parent,
// or both top-level).
bool taskZoneAccepts(const Task& dragged, const Task& zoneTask, bool canReorder);

// Where `dragged` would land at `pos` over the zone of `zoneTask` laid out at `box` (same
// coordinates): before it above the middle, after it from the middle on (and for a ratio that is
// not a number); none when the zone does not take it or has no laid-out box yet.
std::optional<DropSide> taskDropZoneFor(const Task& dragged, const Task& zoneTask, bool canReorder,
                                        const QRectF& box, QPointF pos);

// The box of the line showing a drop at `side` of a row or step at `child`: 7 high, inset 8
// at both ends, its top 1.5 above the child's top (before) or its bottom 1.5 below the child's
// bottom (after).
QRectF taskDropLineRect(const QRectF& child, DropSide side);
// The line in that box: a 7 px ring with a 2 px `accent` outline at its left, then a 2.5 px
// `accent` bar filling the rest.
void paintTaskDropLine(QPainter& p, const QRectF& line, const TolvaTokens& tokens);

// The card that follows the pointer while a task is dragged (key "arrastre-tarea"): the check
// mark (a task) or the step glyph (a step) in `accent` and the title on one line, at most 260
// wide.
QWidget* taskDragFeedback(const QString& title, bool subtask);

// Places a dropped task before or after `target` through the controller, with both read again
// first: a task deleted meanwhile, one whose list the user may no longer edit, or a pair that
// are no longer siblings is left where it is. True when something moved.
bool placeDroppedTask(AppController* controller, const Task& dragged, const Task& target, bool after);

// The drop line over a row or step: a mouse-transparent strip laid on the row's parent (so it
// may reach past the row's edges), drawn while a drag hovers there.
class TaskDropLine : public QWidget {
    Q_OBJECT
public:
    explicit TaskDropLine(QWidget* parent);
    // `line` in the parent's coordinates.
    void place(const QRectF& line);
    QRectF line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF m_line;  // in the parent's coordinates
};

}  // namespace verdanel
