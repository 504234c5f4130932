#pragma once

#include <QColor>
#include <QRectF>
#include <optional>

class QPainter;
class QPainterPath;

namespace verdanel {

// An outline side: width and colour. A width of 0 draws nothing.
struct BorderSide {
    double width = 0;
    QColor color;
    bool isNone() const { return width <= 0 || !color.isValid() || color.alpha() == 0; }
    bool operator==(const BorderSide&) const = default;
};

// A plain rounded rectangle with an optional outline.
struct RoundedRectBorder {
    double radius = 0;
    BorderSide side;
    bool operator==(const RoundedRectBorder&) const = default;
    void paint(QPainter& p, const QRectF& rect) const;
};

// A rounded rectangle with a solid band of `edgeColor`, `depth` px tall, drawn under the
// shape: the part of the shape moved down by `depth` that lies outside the unmoved shape.
// The band lies below `rect`, outside the control's box.
struct CantoBorder {
    double radius = 10;
    BorderSide side;
    QColor edgeColor;
    double depth = 3;

    bool hasBand() const { return depth > 0 && edgeColor.isValid() && edgeColor.alpha() > 0; }
    QPainterPath bandPath(const QRectF& rect) const;
    void paint(QPainter& p, const QRectF& rect) const;

    CantoBorder scale(double t) const;
    CantoBorder copyWith(std::optional<BorderSide> side) const;
    static CantoBorder lerp(const CantoBorder& a, const CantoBorder& b, double t);
    // Towards a plain rounded rectangle the band is lost.
    RoundedRectBorder lerpTo(const RoundedRectBorder& b, double t) const;
    RoundedRectBorder asRoundedRect() const { return {radius, side}; }

    bool operator==(const CantoBorder&) const = default;
};

size_t qHash(const CantoBorder& b, size_t seed = 0);

BorderSide lerpSide(const BorderSide& a, const BorderSide& b, double t);

}  // namespace verdanel
