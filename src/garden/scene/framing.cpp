/*
 * Fits the island into the view and turns pinch, wheel and double-tap input into zoom levels and
 * pan offsets. Frame::of derives scale and origin afresh from the view, level and pan, so ZoomPan
 * stores no scale. Gestures go through _zoomBy and panBy, which clamp the pan; a pinch needs
 * scaleStart first, because its target counts from the level saved there.
 */
#include "garden/scene/framing.h"

#include "garden/island/conventions.h"

#include <algorithm>
#include <cmath>

namespace verdanel::diorama {

using island::roundHalfAway;

Frame Frame::of(QSizeF size, const island::DioramaLayout& layout, const QMarginsF& insets, int zoom, QPointF pan,
                double dpr) {
    const double d = dpr > 0 ? dpr : 1;
    const double left = insets.left(), top = insets.top();
    const double w = size.width() - insets.left() - insets.right();
    const double h = size.height() - insets.top() - insets.bottom();
    if (!(w > 0) || !(h > 0)) return {};
    double s = std::min(w * d / (2 * layout.rx + 85), h * d / (2 * layout.ry + 112.5));
    if (!(s > 0)) return {};
    // Here s is in device pixels per art pixel. A fit of 4.7 becomes 4 and each level adds 2,
    // giving 4, 6, 8, 10; a fit below 1 stays fractional at every level.
    if (s >= 1) {
        s = std::floor(s);
        s += zoom * std::max(roundHalfAway(s / 2), 1.0);
    }
    const QPointF focus(layout.cx + 0.04 * layout.rx, layout.cy + 0.24 * layout.ry);
    const QPointF o = QPointF(left + w / 2, top + h / 2) + pan - focus * (s / d);
    return {s / d, QPointF(roundHalfAway(o.x() * d) / d, roundHalfAway(o.y() * d) / d)};
}

QPointF ZoomPan::_clampPan(QPointF offset, const FrameContext& c) const {
    const double t = Frame::of(c.size, *c.layout, c.insets, zoom, {}, c.dpr).scale;
    const double lx = std::max(40.0, (c.layout->width * t - c.size.width()) / 2 + 60);
    const double ly = std::max(40.0, (c.layout->height * t - c.size.height()) / 2 + 60);
    return {std::clamp(offset.x(), -lx, lx), std::clamp(offset.y(), -ly, ly)};
}

bool ZoomPan::_zoomBy(int step, QPointF focal, const FrameContext& c) {
    const Frame f = frame(c);
    if (f.empty()) return false;
    const int z = std::clamp(zoom + step, 0, 3);
    if (z == zoom) return false;
    const QPointF a = f.toArt(focal);
    // The old pan at the new level shows how far the art point drifts; pan shifts the origin one
    // to one, so adding the drift back cancels it, up to the clamp.
    const QPointF p = Frame::of(c.size, *c.layout, c.insets, z, pan, c.dpr).toScreen(a);
    // Must precede _clampPan, which reads zoom for its range.
    zoom = z;
    pan = _clampPan(pan + (focal - p), c);
    return true;
}

bool ZoomPan::panBy(QPointF delta, const FrameContext& c) {
    if (frame(c).empty()) return false;
    const QPointF next = _clampPan(pan + delta, c);
    if (next == pan) return false;
    pan = next;
    return true;
}

bool ZoomPan::scaleUpdate(double cumulativeScale, int pointers, QPointF focal, QPointF focalDelta, const FrameContext& c) {
    bool changed = false;
    if (pointers >= 2) {
        const int target = zoomAtScaleStart + pinchSteps(cumulativeScale);
        if (target != zoom) changed = _zoomBy(target - zoom, focal, c);
    }
    // panBy comes first so that a zoom step cannot short-circuit the movement.
    return panBy(focalDelta, c) || changed;
}

bool ZoomPan::doubleTap(QPointF focal, const FrameContext& c) { return _zoomBy(zoom < 2 ? 1 : -zoom, focal, c); }

int pinchSteps(double cumulativeScale) {
    if (!(cumulativeScale > 0)) return 0;
    // Steps are 1.5 per doubling: 1.5 times gives 0.88, so 1; 4 times gives 3.
    return int(roundHalfAway(std::log(cumulativeScale) / 0.6931471805599453 * 1.5));
}

int WheelSteps::add(QPoint angleDelta) {
    const int delta = angleDelta.y() != 0 ? angleDelta.y() : -std::abs(angleDelta.x());
    // A change of direction forgets what was left of the other way.
    if ((delta > 0 && m_rest < 0) || (delta < 0 && m_rest > 0)) m_rest = 0;
    m_rest += delta;
    // Division truncates toward zero, so the rest keeps its sign: three deltas of 50 give one step
    // and leave 30.
    const int steps = m_rest / 120;
    m_rest -= steps * 120;
    return steps;
}

}  // namespace verdanel::diorama
