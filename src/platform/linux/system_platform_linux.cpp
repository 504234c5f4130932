/*
 * Chooses the Linux class behind each platform interface, so callers see only the abstract type
 * and own the result. Nothing is cached: each call builds a new object.
 */
#include "platform/system_platform.h"

#include "platform/linux/desktop_file_launcher.h"
#include "platform/linux/freedesktop_notifications.h"
#include "platform/linux/keychain_secret_store.h"
#include "platform/linux/portal_color_scheme.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/linux/xdg_scheme_registrar.h"

namespace verdanel {

std::unique_ptr<SecretStore> createSecretStore(const QString& appDataDir) {
    // The service name and the file path locate secrets already stored, so changing either one
    // leaves existing values unfound.
    return std::make_unique<KeychainSecretStore>(QStringLiteral("Verdanel"),
                                                 appDataDir + QStringLiteral("/secretos.json"));
}

std::unique_ptr<NotificationFacility> createNotificationFacility(const Clock& clock) {
    return std::make_unique<FreedesktopNotifications>(clock);
}

std::unique_ptr<SchemeRegistrar> createSchemeRegistrar() {
    return std::make_unique<XdgSchemeRegistrar>();
}

std::unique_ptr<Autostart> createAutostart(const QString& executablePath) {
    return std::make_unique<XdgAutostart>(executablePath);
}

std::unique_ptr<FileLauncher> createFileLauncher() {
    return std::make_unique<DesktopFileLauncher>();
}

std::unique_ptr<ColorSchemeSource> createColorScheme() {
    // The constructor reads the portal synchronously, so this call can wait up to 500 ms.
    return std::make_unique<PortalColorScheme>();
}

}  // namespace verdanel
