#pragma once

#include "platform/desktop.h"

namespace verdanel {

// The xdg form: a desktop entry "verdanel.desktop" in <config home>/autostart that starts the
// program at `executablePath` (no arguments) when the user signs in to the desktop.
class XdgAutostart final : public Autostart {
public:
    // `configHome` empty: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    explicit XdgAutostart(QString executablePath, QString configHome = {});

    // True when the entry is there, names a program and is not hidden or switched off.
    bool isEnabled() const override;
    // On: writes the entry atomically. Off: removes it; a missing entry is success, a removal
    // that fails is not.
    bool setEnabled(bool enabled) override;

    QString entryPath() const;
    static QString desktopEntry(const QString& executablePath);

private:
    QString m_executable;
    QString m_configHome;
};

}  // namespace verdanel
