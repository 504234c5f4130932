#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

#include "records/task_list.h"
#include "records/view_ref.h"
#include "ui/spaces/space_actions_model.h"

class QWidget;

namespace verdanel {

// The menus and pickers of spaces (lists, projects and areas). They keep no state: each reads
// the spaces afresh from the controller of `context`, and after every menu or dialog it checks
// that `context` is still there and reads the space again, writing nothing for a space that
// was deleted or that the user may no longer change meanwhile. A null point shows a menu as a
// dialog titled with the space's name (the narrow shell); otherwise it pops up there.

using OpenView = std::function<void(const ViewRef&)>;

// Spaces' flows built elsewhere. `plantProject` asks for a new project in an area and opens it
// (the garden fills it). Tests fill slots with fakes and reset the table afterwards.
struct SpaceSlots {
    std::function<void(QWidget* context, OpenView onOpen, const QString& areaId)> plantProject;
};
SpaceSlots& spaceSlots();

// Presents `entries` and answers the chosen value, or nothing when dismissed.
void _showSpaceMenu(QWidget* context, const QString& title, const QList<SpaceMenuEntry>& entries, QPoint at,
                    std::function<void(std::optional<QString>)> done);

// The menu of one list or project (an area's menu for an area).
void showSpaceActions(QWidget* context, const TaskList& list, OpenView onOpen, QPoint at, bool showOpen = true);
void showAreaActions(QWidget* context, const TaskList& area, OpenView onOpen, QPoint at);
// The menu of a selection of spaces; `done` runs once the chosen action has finished (or the
// menu was dismissed).
void showSpacesBulkActions(QWidget* context, const QList<TaskList>& lists, QPoint at, std::function<void()> done = {});

// Puts spaces into an area, takes them out of one, or into a new one; `done` runs when the
// picker (and a composer it opened) has closed.
void pickSpacesArea(QWidget* context, const QList<TaskList>& lists, std::function<void()> done = {});
void pickSpaceArea(QWidget* context, const TaskList& list, std::function<void()> done = {});

// Renames a project, or edits the name and emoji of a list or area.
void editSpaceNameAndIcon(QWidget* context, const TaskList& list);
// Merges a plain list into another one, then opens that one.
void mergeListFlow(QWidget* context, const TaskList& source, OpenView onOpen);
// "edit", "delete" and "leave" of both menus.
void _commonAction(QWidget* context, const TaskList& list, const QString& value);

// Fills home's space menu and area picker slots when they are empty.
void fillSpaceSlots();

}  // namespace verdanel
