/*
 * Draws a flat button from a Look, which gives the icon, label, gap, padding and colours, in one
 * of two arrangements: a cell with the icon above the label, or a row with the icon beside it.
 * sizeHint() and paintEvent() add up the same parts separately, so a change to the arrangement has
 * to be made in both. Setters and state changes only store the new value and ask for a new layout
 * or a repaint.
 */
#include "ui/tasks/task_buttons.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kit/design_tokens.h"

namespace verdanel {

namespace {

// Used both to measure the label and to draw it in a row, so the two agree on its size.
const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};

}  // namespace

TaskFlatButton::TaskFlatButton(const QString& label, const Look& look, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_label(label) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // Cells widen to share the space of their layout, while rows keep the width of their hint.
    // setLook() repeats this because the form may change.
    setSizePolicy(look.form == Form::cell ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TaskFlatButton::setLook(const Look& look) {
    m_look = look;
    setSizePolicy(look.form == Form::cell ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void TaskFlatButton::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

// Leaves the colour out, as measuring doesn't need it; paintEvent() adds it.
TextStyle TaskFlatButton::labelStyle() const {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, m_look.labelSize, m_look.labelWeight);
    return s;
}

// The gap counts only when there is both an icon and a label. A row with a 16 icon, a gap of 8, a
// label 48 wide and 8 of padding on each side is 88 wide. `minimum` applies after the padding, and
// rounding up keeps fractions from cutting the text.
QSize TaskFlatButton::sizeHint() const {
    const QSizeF text = m_label.isEmpty() ? QSizeF() : measureText(m_label, labelStyle(), -1, kOneLine);
    const bool icon = m_look.icon.has_value();
    double w = 0, h = 0;
    if (m_look.form == Form::cell) {
        w = std::max(icon ? m_look.iconSize : 0.0, text.width());
        h = (icon ? m_look.iconSize : 0) + (icon && !m_label.isEmpty() ? m_look.gap : 0) + text.height();
    } else {
        w = (icon ? m_look.iconSize : 0) + (icon && !m_label.isEmpty() ? m_look.gap : 0) + text.width();
        h = std::max(icon ? m_look.iconSize : 0.0, text.height());
    }
    w += m_look.padding.left() + m_look.padding.right();
    h += m_look.padding.top() + m_look.padding.bottom();
    return {int(std::ceil(std::max(w, m_look.minimum.width()))), int(std::ceil(std::max(h, m_look.minimum.height())))};
}

QSize TaskFlatButton::minimumSizeHint() const {
    // Lets a narrow layout squeeze a cell down to its icon's width; paintEvent() then limits the
    // label to the room left.
    if (m_look.form == Form::cell) return {int(m_look.iconSize), sizeHint().height()};
    return sizeHint();
}

void TaskFlatButton::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = rect();
    if ((m_hovered || isDown()) && isEnabled()) {
        QPainterPath shape;
        shape.addRoundedRect(face, m_look.radius, m_look.radius);
        p.fillPath(shape, t.panelHigh);
    }
    // The Look stores pointers to members of TolvaTokens, not colours, so the actual colour is
    // looked up in the current tokens at each paint.
    const QColor iconColor = isEnabled() ? t.*m_look.iconColor : t.*m_look.disabledColor;
    TextStyle style = labelStyle();
    style.color = isEnabled() ? t.*m_look.labelColor : t.*m_look.disabledColor;
    const QRectF inner = face.marginsRemoved(m_look.padding);
    const double s = m_look.iconSize;
    const bool icon = m_look.icon.has_value();
    const QSizeF text = m_label.isEmpty() ? QSizeF() : measureText(m_label, style, -1, kOneLine);
    if (m_look.form == Form::cell) {
        const double h = (icon ? s : 0) + (icon && !m_label.isEmpty() ? m_look.gap : 0) + text.height();
        // Centres icon, gap and label as one block.
        double y = inner.top() + (inner.height() - h) / 2;
        if (icon) {
            TolvaIcons::paint(p, QRectF(inner.center().x() - s / 2, y, s, s), *m_look.icon, s, iconColor);
            y += s + m_look.gap;
        }
        if (!m_label.isEmpty()) {
            const double w = std::min(text.width(), inner.width());
            drawText(p, QRectF(inner.center().x() - w / 2, y, w + 1, text.height()), m_label, style,
                     TextOptions{Qt::AlignHCenter | Qt::AlignVCenter, 1, false});
        }
        return;
    }
    const double w = (icon ? s : 0) + (icon && !m_label.isEmpty() ? m_look.gap : 0) + text.width();
    // Centred while it fits; otherwise it starts at the left padding. With 60 of room and 80 of
    // content, centring would begin 10 too far left, so the end of the label loses space instead.
    double x = std::max(inner.left(), inner.center().x() - w / 2);
    if (icon) {
        TolvaIcons::paint(p, QRectF(x, inner.center().y() - s / 2, s, s), *m_look.icon, s, iconColor);
        x += s + m_look.gap;
    }
    if (!m_label.isEmpty())
        drawText(p, QRectF(x, inner.top(), std::max(0.0, inner.right() - x) + 1, inner.height()), m_label, style,
                 kOneLine);
}

void TaskFlatButton::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TaskFlatButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void TaskFlatButton::changeEvent(QEvent* e) {
    // The colours and the hover background depend on the enabled state.
    if (e->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(e);
}

}  // namespace verdanel
