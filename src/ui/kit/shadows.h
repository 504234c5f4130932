#pragma once

#include <QGraphicsEffect>
#include <QList>
#include <QRectF>

#include "ui/kit/design_tokens.h"

class QPainter;

namespace verdanel {

// A rounded box filled with `fill` and outlined by a one-pixel `line` along the inside of `rect`
// (the line sits on pixel centres, so it stays sharp).
void paintOutlinedBox(QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& line);

// Paints a shadow list under a rounded rectangle: blur-free shadows as solid offset shapes,
// blurred ones as a gaussian-like falloff of the shape.
void paintShadows(QPainter& p, const QRectF& rect, double radius, const QList<TolvaShadow>& shadows);

// How far a shadow list reaches outside the shape (left, top, right, bottom).
QMarginsF shadowExtent(const QList<TolvaShadow>& shadows);

// A widget effect that draws a shadow list under the widget's rounded shape, outside its box.
class ShadowListEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    ShadowListEffect(QList<TolvaShadow> shadows, double radius, QObject* parent = nullptr);
    QRectF boundingRectFor(const QRectF& rect) const override;
    const QList<TolvaShadow>& shadows() const { return m_shadows; }

protected:
    void draw(QPainter* painter) override;

private:
    QList<TolvaShadow> m_shadows;
    double m_radius;
};

}  // namespace verdanel
