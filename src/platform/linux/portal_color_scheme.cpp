/*
 * Follows the desktop's dark or light preference over the session bus. The constructor subscribes
 * to changes and then reads the current value once; both ways in decode it with isDark, and later
 * changes pass through apply, which emits `changed` only when the answer flips.
 */
#include "platform/linux/portal_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace verdanel {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
}  // namespace

PortalColorScheme::PortalColorScheme(QObject* parent) : ColorSchemeSource(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // Subscribing comes before the read, so a change made between the two is not missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    msg << kGroup << kKey;
    // Blocks for at most 500 ms; an error or a timeout leaves m_dark at false.
    const QDBusMessage reply = bus.call(msg, QDBus::Block, 500);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_dark = isDark(reply.arguments().first());
}

bool PortalColorScheme::isDark(QVariant value) {
    // Read wraps the value in one or two variants; SettingChanged in one.
    while (value.userType() == qMetaTypeId<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // A value that is not a number counts as light, like 0 and 2.
    return ok && scheme == 1;
}

void PortalColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kGroup || key != kKey) return;
    apply(isDark(value.variant()));
}

void PortalColorScheme::apply(bool dark) {
    if (dark == m_dark) return;
    m_dark = dark;
    emit changed();
}

}  // namespace verdanel
