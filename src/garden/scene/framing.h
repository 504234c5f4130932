#pragma once

#include "garden/island/diorama_layout.h"

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

// Where the island raster sits in the view: whole device pixels per art pixel, the corner on a
// device pixel edge; and the zoom and pan that move it.
namespace verdanel::diorama {

struct Frame {
    double scale = 0;  // logical pixels per art pixel; 0 when the view leaves no area
    QPointF origin;    // view position of art pixel (0, 0)

    static Frame of(QSizeF size, const island::DioramaLayout& layout, const QMarginsF& insets, int zoom, QPointF pan,
                    double dpr);
    bool empty() const { return !(scale > 0); }
    QPointF toArt(QPointF p) const { return (p - origin) / scale; }
    QPointF toScreen(QPointF a) const { return origin + a * scale; }
    friend bool operator==(const Frame&, const Frame&) = default;
};

// What framing needs besides the zoom and pan.
struct FrameContext {
    QSizeF size;
    const island::DioramaLayout* layout = nullptr;
    QMarginsF insets;
    double dpr = 1;
};

// The user's zoom level (0..3) and pan (logical pixels, not scaled by the zoom).
struct ZoomPan {
    int zoom = 0;
    QPointF pan;
    int zoomAtScaleStart = 0;

    Frame frame(const FrameContext& c) const { return Frame::of(c.size, *c.layout, c.insets, zoom, pan, c.dpr); }
    // The offset limited to the pan range of the current zoom level.
    QPointF _clampPan(QPointF offset, const FrameContext& c) const;
    // Changes the level by `step`, keeping the art point under `focal` in place; false when
    // nothing changes (a step past either end, or a view without area).
    bool _zoomBy(int step, QPointF focal, const FrameContext& c);
    // Moves the island by `delta`, clamped; false when nothing changes.
    bool panBy(QPointF delta, const FrameContext& c);
    // A scale gesture: its start, and an update with the cumulative scale, the focal point and its
    // movement since the last update. True when the zoom or the pan changed.
    void scaleStart() { zoomAtScaleStart = zoom; }
    bool scaleUpdate(double cumulativeScale, int pointers, QPointF focal, QPointF focalDelta, const FrameContext& c);
    // A double tap: one level in below level 2, else back to level 0.
    bool doubleTap(QPointF focal, const FrameContext& c);
};

// The whole zoom steps of a pinch to `cumulativeScale` times the starting spread.
int pinchSteps(double cumulativeScale);

// Turns wheel angle deltas into zoom steps: one step per 120 units (touchpads send many small
// deltas), up zooms in; a purely horizontal scroll zooms out.
class WheelSteps {
public:
    int add(QPoint angleDelta);

private:
    int m_rest = 0;
};

}  // namespace verdanel::diorama
