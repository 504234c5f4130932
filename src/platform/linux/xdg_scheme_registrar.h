#pragma once

#include "platform/deep_link_platform.h"

#include <memory>

class QObject;

namespace verdanel {

// The xdg form: a desktop entry "verdanel.desktop" in <data home>/applications that handles
// x-scheme-handler/verdanel (rewritten atomically, and only when its text changes), then
// `xdg-mime default verdanel.desktop x-scheme-handler/verdanel`, started without a shell.
class XdgSchemeRegistrar final : public SchemeRegistrar {
public:
    // `dataHome` empty: $XDG_DATA_HOME, else ~/.local/share.
    explicit XdgSchemeRegistrar(QString dataHome = {}, QString xdgMimeProgram = QStringLiteral("xdg-mime"));
    // Ends an xdg-mime still running.
    ~XdgSchemeRegistrar() override;

    void registerScheme(const QString& executablePath) override;

    QString desktopFilePath() const;
    // The whole desktop entry for a program at `executablePath`.
    static QString desktopEntry(const QString& executablePath);
    // One argument of an Exec key, quoted by the Desktop Entry rules and escaped as a string value.
    static QString execArgument(const QString& argument);

private:
    QString m_dataHome;
    QString m_xdgMime;
    std::unique_ptr<QObject> m_running;  // owns the xdg-mime processes until they finish
};

}  // namespace verdanel
