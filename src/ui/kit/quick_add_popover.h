#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>

#include "ui/kit/overlay_host.h"

class QWidget;

namespace verdanel {

inline constexpr int kQuickAddPopoverWidth = 312;

// The popover's top-left inside an area of `area` size, for an anchor in the same coordinates:
// just below and slightly left of the anchor, 12 from the left and top edges, pushed back inside
// the right and bottom edges (170 is kept for its height). A too narrow area keeps it at 12.
QPoint quickAddPopoverPosition(QPoint anchor, QSize area);

// A small card for entering several titles in a row at `globalAnchor`: each non-blank Enter
// hands the trimmed title to `onAdd` and empties the field for the next one; a blank Enter, the
// close button, Esc or a click outside close it. `done` runs once when it has closed.
Route* showQuickAddPopover(QWidget* context, QPoint globalAnchor, std::function<void(const QString&)> onAdd,
                           const QString& title, const QString& hint = QStringLiteral("Título de la tarea"),
                           std::function<void()> done = {});

}  // namespace verdanel
