#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "records/saved_filter.h"

namespace verdanel {

// The menus of the navigation entries, shared by the sidebar and the lists hub.

// A saved filter's menu: open (only with `onOpen`), edit its name and conditions, duplicate it,
// delete it after a confirmation.
void showSmartListMenu(QWidget* context, const SavedFilter& filter, const QPoint& globalPos,
                       std::function<void()> onOpen = {});

// The menu of a navigation entry named by `key`: open it, and for the five smart views
// ("myDay", "planned", "important", "assigned", "all") hide it from the menu, with an undo.
void showSmartViewMenu(QWidget* context, const QString& key, const QPoint& globalPos, std::function<void()> onOpen);

}  // namespace verdanel
