#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QWidget>
#include <optional>

#include "ui/kit/design_tokens.h"

class QPainter;

namespace verdanel {

// The island's currencies, in this order.
enum class Resource { shell, harvest, week };

// `colour` with its HSL lightness replaced (and its saturation too, when given), both clamped to
// [0, 1]; hue and opacity kept.
QColor resourceTone(const QColor& colour, double lightness, std::optional<double> saturation = std::nullopt);

// Paints a currency's icon in the square of side `rect.width()` at `rect`'s top-left, drawn on a
// 24-unit grid scaled by the width and coloured from `tokens`.
void paintResource(QPainter& p, const QRectF& rect, Resource resource, const TolvaTokens& tokens);

// A currency's icon in a size x size box, in the current theme's colours.
class ResourceIcon : public QWidget {
    Q_OBJECT
public:
    explicit ResourceIcon(Resource resource, double size = 24, QWidget* parent = nullptr);
    Resource resource() const { return m_resource; }
    void setResource(Resource resource);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Resource m_resource;
    double m_size;
};

// Where the shell counters on screen are, for the reward overlay: counters register themselves
// while they are in a page, the overlay asks where to fly shells to and pulses the counters when
// they land. It lives for the whole run.
class ResourceAnchorRegistry : public QObject {
    Q_OBJECT
public:
    static ResourceAnchorRegistry& instance();

    // Adds `counter` unless it is registered already (a counter deleted meanwhile drops out).
    static void registerShellTarget(QWidget* counter);
    // Removes `counter`; nothing happens when it is not registered.
    static void unregisterShellTarget(QWidget* counter);
    static int shellTargetCount();

    // The centre of the newest registered counter that is laid out in `window`, in `window`'s
    // coordinates and inside it; nothing when there is none.
    static std::optional<QPointF> shellTargetCenter(const QWidget* window);

    // Adds one to the pulse, which tells the counters that shells have landed.
    static void pulseShell();
    static int shellPulse();

signals:
    void shellPulseChanged(int pulse);

private:
    ResourceAnchorRegistry() = default;
    void prune();
    QList<QPointer<QWidget>> m_shellTargets;
    int m_shellPulse = 0;
};

}  // namespace verdanel
