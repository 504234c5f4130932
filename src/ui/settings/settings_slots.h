#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/desktop.h"

namespace verdanel {

// The pages and flows the settings page opens but that are built elsewhere. An empty slot opens
// the plain "not built yet" page. Tests fill slots with fakes and reset the table afterwards.
struct SettingsSlots {
    std::function<void(QWidget* context)> sessionsPage;
    std::function<void(QWidget* context)> calendarFeed;
    std::function<void(QWidget* context)> importChooser;
    std::function<void(QWidget* context)> exportFlow;
    std::function<void(QWidget* context)> apiTokensPage;
    std::function<void(QWidget* context)> webhooksPage;
    std::function<void(QWidget* context)> agentsPage;
    // Starting with the desktop session; no row without it.
    std::shared_ptr<Autostart> autostart;
};

SettingsSlots& settingsSlots();

}  // namespace verdanel
