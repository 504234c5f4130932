#pragma once

#include <QObject>

namespace verdanel {

// Whether the desktop asks applications for a dark look, and when it changes its mind. The
// application's "system" theme mode follows it.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool prefersDark() const = 0;

signals:
    // The desktop's preference changed (read prefersDark for the new one).
    void changed();
};

// A preference set by hand; `setDark` says changed only when it differs.
class FakeColorScheme final : public ColorSchemeSource {
    Q_OBJECT
public:
    using ColorSchemeSource::ColorSchemeSource;
    bool prefersDark() const override { return m_dark; }
    void setDark(bool dark) {
        if (dark == m_dark) return;
        m_dark = dark;
        emit changed();
    }

private:
    bool m_dark = false;
};

}  // namespace verdanel
