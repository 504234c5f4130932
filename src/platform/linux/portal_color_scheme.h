#pragma once

#include <QDBusVariant>
#include <QVariant>

#include "platform/color_scheme.h"

namespace verdanel {

// The desktop portal's "org.freedesktop.appearance" "color-scheme" (0 no preference, 1 dark,
// 2 light), read once at start and followed through the portal's SettingChanged signal. No
// portal or no session bus reads as light.
class PortalColorScheme final : public ColorSchemeSource {
    Q_OBJECT
public:
    explicit PortalColorScheme(QObject* parent = nullptr);
    bool prefersDark() const override { return m_dark; }

    // The portal's value (possibly wrapped in variants) as "prefers dark".
    static bool isDark(QVariant value);

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(bool dark);
    bool m_dark = false;
};

}  // namespace verdanel
