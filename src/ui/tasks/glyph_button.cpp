/*
 * Draws an icon button whose colours are chosen at each paint, so a repaint after a theme change
 * is enough to recolour it. Pointer and focus state are asked for while painting instead of being
 * stored.
 */
#include "ui/tasks/glyph_button.h"
#include "ui/kit/keyboard_focus.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/kit/dialogs.h"

namespace verdanel {

GlyphButton::GlyphButton(const IconGlyph& icon, double iconSize, Ink ink, QSize box, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize), m_ink(std::move(ink)), m_box(box) {
    setFixedSize(box);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Passes an empty ink function, so the glyph takes the muted ink unless setGlyph gives a colour.
GlyphButton::GlyphButton(const IconGlyph& icon, double iconSize, int box, QWidget* parent)
    : GlyphButton(icon, iconSize, {}, QSize(box, box), parent) {
    m_radius = 8;
}

// Leaving out the colour clears an earlier one.
void GlyphButton::setGlyph(const IconGlyph& icon, std::optional<QColor> color) {
    if (icon == m_icon && color == m_color) return;
    m_icon = icon;
    m_color = color;
    update();
}

void GlyphButton::setTip(const QString& tip) {
    setToolTip(plainToolTip(tip));
    setAccessibleName(tip);
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvaTokens t = TolvaTokens::of(this);
    if (isEnabled() && (underMouse() || KeyboardFocus::shows(this))) {
        QPainterPath path;
        if (m_radius < 0) {
            // The circle is 16 wider than the glyph but stays within the box: a glyph of 20 in a
            // 32 box gets 32, not 36.
            const double d = std::min({double(width()), double(height()), m_iconSize + 16});
            path.addEllipse(QRectF(rect()).center(), d / 2, d / 2);
        } else {
            path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        }
        p.fillPath(path, KeyboardFocus::shows(this) ? t.accentSoft : t.panelHigh);
    }
    // An explicit colour wins, then the ink function, tested first because calling an empty one
    // throws.
    const QColor ink = m_color ? *m_color : m_ink ? m_ink(t) : t.inkMuted;
    TolvaIcons::paint(p, QRectF(rect()), m_icon, m_iconSize, isEnabled() ? ink : t.inkFaint);
}

void GlyphButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    update();
}

void GlyphButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    update();
}

}  // namespace verdanel
