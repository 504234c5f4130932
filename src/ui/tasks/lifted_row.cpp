/*
 * Renders a row into a pixmap once, on construction, and from then on paints only that picture on
 * a rounded card. The widget is kMargin larger than the row on every side, so row positions and
 * widget positions differ by that margin.
 */
#include "ui/tasks/lifted_row.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/shadows.h"

namespace verdanel {

namespace {

constexpr double kRadius = 10;
constexpr int kLiftMs = 200;

}  // namespace

LiftedRow::LiftedRow(QWidget* row, QWidget* parent) : QWidget(parent) {
    setObjectName(keys::liftedRow());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const qreal dpr = row->devicePixelRatioF();
    // Device pixels: a 300 x 40 row at ratio 2 needs 600 x 80.
    m_picture = QPixmap(row->size() * dpr);
    m_picture.setDevicePixelRatio(dpr);
    m_picture.fill(Qt::transparent);
    // Without the window background flag the card colour shows through behind the row's content.
    row->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect box(row->mapTo(parent, QPoint(0, 0)), row->size());
    setGeometry(box.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
    m_lift.animateTo(1.0, kLiftMs);
}

// A row top of 100 puts the widget at 84.
void LiftedRow::moveRowTo(int top) { move(x(), top - kMargin); }

void LiftedRow::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double e = elevation();
    if (e > 0) {
        const QColor shade = t.raised.isEmpty() ? t.edge : t.raised.last().color;
        paintShadows(p, box, kRadius, {TolvaShadow{QPointF(0, e / 2), e, shade}});
    }
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, t.card);
    p.setClipPath(shape);
    p.drawPixmap(box.topLeft(), m_picture);
}

}  // namespace verdanel
