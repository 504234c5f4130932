/*
 * Opens web addresses through the desktop, reads the host name and settles the reduced motion
 * preference, with a recording opener for tests.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QSysInfo>

namespace verdanel {

bool systemPrefersReducedMotion();  // per OS, in linux/ or windows/

bool DesktopUrlOpener::open(const QUrl& url) {
    const QString scheme = url.scheme();
    // The scheme is checked first, so a file: or mailto: address never reaches a desktop handler.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) return false;
    return QDesktopServices::openUrl(url);
}

bool FakeUrlOpener::open(const QUrl& url) {
    opened << url;
    if (onOpen) onOpen(url);
    return result;
}

QString hostName() {
    return QSysInfo::machineHostName().trimmed();
}

bool prefersReducedMotion() {
    const QByteArray forced = qgetenv("VERDANEL_REDUCED_MOTION");
    if (forced == "1") return true;
    if (forced == "0") return false;
    // The static is filled on the first call that gets here; the environment is read again each
    // time.
    static const bool desktop = systemPrefersReducedMotion();
    return desktop;
}

}  // namespace verdanel
