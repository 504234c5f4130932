#include "platform/system_platform.h"

#include "platform/linux/freedesktop_notifications.h"
#include "platform/linux/keychain_secret_store.h"
#include "platform/linux/xdg_scheme_registrar.h"

namespace verdanel {

std::unique_ptr<SecretStore> createSecretStore(const QString& appDataDir) {
    return std::make_unique<KeychainSecretStore>(QStringLiteral("Verdanel"),
                                                 appDataDir + QStringLiteral("/secretos.json"));
}

std::unique_ptr<NotificationFacility> createNotificationFacility(const Clock& clock) {
    return std::make_unique<FreedesktopNotifications>(clock);
}

std::unique_ptr<SchemeRegistrar> createSchemeRegistrar() {
    return std::make_unique<XdgSchemeRegistrar>();
}

}  // namespace verdanel
