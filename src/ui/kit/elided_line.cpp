/*
 * Measures and paints a single unwrapped line; set() stores the text and style and asks for layout
 * and repaint only when the text, font or colour differs.
 */
#include "ui/kit/elided_line.h"

#include <QPainter>
#include <cmath>

namespace verdanel {

ElidedLine::ElidedLine(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

void ElidedLine::set(const QString& text, const TextStyle& style) {
    if (text == m_text && style.font == m_style.font && style.color == m_style.color) return;
    m_text = text;
    m_style = style;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ElidedLine::sizeHint() const {
    // A space stands in for empty text, so the line keeps its height.
    const QSizeF s = measureText(m_text.isEmpty() ? QStringLiteral(" ") : m_text, m_style, -1,
                                 TextOptions{Qt::AlignLeft, 1, false});
    return {int(std::ceil(s.width())) + 1, int(std::ceil(s.height()))};
}

// Zero width lets a layout squeeze the line below its text's width.
QSize ElidedLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ElidedLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawText(p, QRectF(rect()), m_text, m_style, TextOptions{Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

}  // namespace verdanel
