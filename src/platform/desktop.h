#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace verdanel {

// Opens a web address in the user's default browser; false when no browser could be started.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's opener; only http and https addresses are opened.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

// Records the addresses and runs `onOpen` (if set) for each; `result` is what open returns.
class FakeUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
    QList<QUrl> opened;
    std::function<void(const QUrl&)> onOpen;
    bool result = true;
};

// The computer's host name; empty when it cannot be read.
QString hostName();

// Whether the desktop asks for reduced motion. VERDANEL_REDUCED_MOTION=1 (or 0) decides first;
// otherwise the desktop's own setting, read once.
bool prefersReducedMotion();

// Starting the application when the user signs in to the desktop.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Whether the application starts with the user's session; false when that cannot be read.
    virtual bool isEnabled() const = 0;
    // True when the change was made. Turning it off when it is already off succeeds; a failure is
    // printed ("autostart: ...") and answered false.
    virtual bool setEnabled(bool enabled) = 0;
};

// Remembers the switch in memory; `failing` makes every change answer false.
class FakeAutostart final : public Autostart {
public:
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override {
        if (failing) return false;
        enabled = on;
        return true;
    }
    bool enabled = false;
    bool failing = false;
};

}  // namespace verdanel
