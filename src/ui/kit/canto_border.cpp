/*
 * Paints rounded outlines and the band under a raised shape, and blends such borders for
 * animations. Both border types draw their outline through strokeSide, which keeps it inside the
 * rectangle; the band is painted first and lies outside. Neither fills the shape, which is left to
 * the caller.
 */
#include "ui/kit/canto_border.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/design_tokens.h"

namespace verdanel {

namespace {

// The radius is limited to half the shorter side: 10 in a 40 x 12 rectangle becomes 6.
QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath p;
    const double rr = std::min(radius, std::min(r.width(), r.height()) / 2);
    p.addRoundedRect(r, rr, rr);
    return p;
}

void strokeSide(QPainter& p, const QRectF& rect, double radius, const BorderSide& side) {
    if (side.isNone()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(side.color, side.width));
    // A pen straddles its path, so the path moves in by half the width: width 2 and radius 10 draw
    // at inset 1 with radius 9, and the outer edge keeps radius 10.
    const double h = side.width / 2;
    p.drawPath(rounded(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
    p.restore();
}

}  // namespace

void RoundedRectBorder::paint(QPainter& p, const QRectF& rect) const { strokeSide(p, rect, radius, side); }

QPainterPath CantoBorder::bandPath(const QRectF& rect) const {
    if (!hasBand()) return {};
    // For a shape 40 high and depth 3, the moved copy reaches 43 and what remains is the strip
    // below 40, curved at the corners.
    return rounded(rect.translated(0, depth), radius).subtracted(rounded(rect, radius));
}

void CantoBorder::paint(QPainter& p, const QRectF& rect) const {
    if (hasBand()) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(bandPath(rect), edgeColor);
        p.restore();
    }
    strokeSide(p, rect, radius, side);
}

CantoBorder CantoBorder::scale(double t) const {
    CantoBorder b = *this;
    b.depth = depth * t;
    b.radius = radius * t;
    b.side.width = side.width * t;
    return b;
}

CantoBorder CantoBorder::copyWith(std::optional<BorderSide> s) const {
    CantoBorder b = *this;
    if (s) b.side = *s;
    return b;
}

BorderSide lerpSide(const BorderSide& a, const BorderSide& b, double t) {
    // An invalid colour counts as transparent, so an outline missing on one side fades in or out.
    const QColor ca = a.color.isValid() ? a.color : QColor(0, 0, 0, 0);
    const QColor cb = b.color.isValid() ? b.color : QColor(0, 0, 0, 0);
    return {a.width + (b.width - a.width) * t, lerpColor(ca, cb, t)};
}

CantoBorder CantoBorder::lerp(const CantoBorder& a, const CantoBorder& b, double t) {
    CantoBorder r;
    const QColor ea = a.edgeColor.isValid() ? a.edgeColor : QColor(0, 0, 0, 0);
    const QColor eb = b.edgeColor.isValid() ? b.edgeColor : QColor(0, 0, 0, 0);
    r.edgeColor = lerpColor(ea, eb, t);
    r.depth = a.depth + (b.depth - a.depth) * t;
    r.radius = a.radius + (b.radius - a.radius) * t;
    r.side = lerpSide(a.side, b.side, t);
    return r;
}

RoundedRectBorder CantoBorder::lerpTo(const RoundedRectBorder& b, double t) const {
    return {radius + (b.radius - radius) * t, lerpSide(side, b.side, t)};
}

size_t qHash(const CantoBorder& b, size_t seed) {
    // Equal borders hash alike, as QHash needs; colours that differ only beyond 8 bits may
    // collide.
    return qHashMulti(seed, b.radius, b.side.width, b.side.color.rgba(), b.edgeColor.rgba(), b.depth);
}

}  // namespace verdanel
