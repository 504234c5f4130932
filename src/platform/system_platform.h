#pragma once

#include "records/clock.h"
#include "platform/color_scheme.h"
#include "platform/deep_link_platform.h"
#include "platform/desktop.h"
#include "platform/file_dialogs.h"
#include "platform/notification_facility.h"
#include "platform/secret_store.h"

#include <memory>

namespace verdanel {

// The forms of this operating system, for the entry point to hand to the services.

// Secure storage; `appDataDir` holds the fallback or protected file ("secretos.json").
std::unique_ptr<SecretStore> createSecretStore(const QString& appDataDir);
std::unique_ptr<NotificationFacility> createNotificationFacility(const Clock& clock = Clock::real());
std::unique_ptr<SchemeRegistrar> createSchemeRegistrar();
// Starting the program at `executablePath` with the user's desktop session.
std::unique_ptr<Autostart> createAutostart(const QString& executablePath);
std::unique_ptr<FileLauncher> createFileLauncher();
// The desktop's light or dark preference, watched for changes where the desktop says them.
std::unique_ptr<ColorSchemeSource> createColorScheme();

}  // namespace verdanel
