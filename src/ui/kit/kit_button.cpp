/*
 * Turns a button variant and its current state into one set of colours, borders and measures, then
 * sizes and paints the button from that set. The variant supplies the values, the widget lays an
 * optional caller's colour over them, and both the size hint and the painting start from the
 * result. Measuring and drawing must therefore agree on icon size, gap and padding. The look is
 * computed afresh on each request, so state changes only ask for a repaint, while changes that
 * alter the size also notify the layout.
 */
#include "ui/kit/kit_button.h"
#include "ui/kit/density.h"
#include "ui/kit/keyboard_focus.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace verdanel {

namespace {

TextStyle buttonText(int weight) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 14, weight);
    s.lineHeight = 1.2;
    return s;
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

}  // namespace

// Shared defaults come first and each case overrides what differs. What a case leaves unset counts
// as absent: text and icon set neither a background nor a canto, so they get no fill and no band
// room.
ButtonLook buttonLook(ButtonVariant variant, const TolvaTokens& t, const ControlState& st) {
    ButtonLook l;
    l.radius = 10;
    l.minimum = QSizeF(48, 36);
    l.padding = QMarginsF(16, 8, 16, 8);
    l.text = buttonText(700);
    switch (variant) {
    case ButtonVariant::filled:
    case ButtonVariant::destructive: {
        const bool destructive = variant == ButtonVariant::destructive;
        l.background = st.enabled ? (destructive ? t.danger : t.accent) : t.panel;
        l.foreground = st.enabled ? t.onAccent : t.inkFaint;
        l.hoverOverlay = withAlpha(t.onAccent, 0.08);
        l.canto = cantoShape(destructive ? destructiveEdge(t) : t.accentEdge, st);
        l.outline = focusSide(t, st);
        break;
    }
    case ButtonVariant::tonal:
        l.background = st.enabled ? t.selection : t.panel;
        l.foreground = st.enabled ? t.ink : t.inkFaint;
        l.hoverOverlay = withAlpha(t.ink, 0.06);
        l.canto = cantoShape(t.edge, st);
        l.outline = focusSide(t, st);
        break;
    case ButtonVariant::outlined:
        l.background = t.card;
        l.foreground = st.enabled ? t.ink : t.inkFaint;
        l.hoverOverlay = t.panelHigh;
        l.canto = cantoShape(t.edge, st);
        l.outline = focusSide(t, st, {1, t.borderStrong});
        break;
    case ButtonVariant::text:
        l.foreground = st.enabled ? t.accent : t.inkFaint;
        l.hoverOverlay = t.panelHigh;
        l.padding = QMarginsF(12, 8, 12, 8);
        l.text = buttonText(600);
        l.outline = focusSide(t, st);
        break;
    case ButtonVariant::icon:
        l.foreground = st.enabled ? t.inkMuted : t.inkFaint;
        l.hoverOverlay = t.panelHigh;
        l.padding = QMarginsF(8, 8, 8, 8);
        l.minimum = QSizeF(40, 40);
        l.outline = focusSide(t, st);
        break;
    }
    // Has to come after the switch, because the cases choose the foreground and may replace the
    // whole text style, as the text variant does with weight 600.
    l.text.color = l.foreground;
    return l;
}

void paintButtonPanel(QPainter& p, const QRectF& face, const ButtonLook& look, bool hovered) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (look.canto) {
        CantoBorder band = *look.canto;
        // The side is cleared on a copy because the outline is painted separately at the end,
        // above the fill and the hover overlay.
        band.side = {};
        band.paint(p, face);
    }
    QPainterPath shape;
    shape.addRoundedRect(face, look.radius, look.radius);
    if (look.background.isValid()) p.fillPath(shape, look.background);
    if (hovered && look.hoverOverlay.isValid()) p.fillPath(shape, look.hoverOverlay);
    RoundedRectBorder{look.radius, look.outline}.paint(p, face);
    p.restore();
}

KitButton::KitButton(ButtonVariant variant, const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_variant(variant) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    markFocus();
}

// Sets both flags each time, so a change of variant also switches the previous focus style off. It
// reads m_variant, which must be up to date before the call.
void KitButton::markFocus() {
    // A filled face is in the focus colour itself: a halo outside it shows the focus instead.
    const bool filled = m_variant == ButtonVariant::filled || m_variant == ButtonVariant::destructive;
    KeyboardFocus::setDrawsOwnFocus(this, !filled);
    KeyboardFocus::setFocusHalo(this, filled);
}

void KitButton::setVariant(ButtonVariant v) {
    m_variant = v;
    markFocus();
    // Padding, minimum size, text weight and band room depend on the variant, so the layout has to
    // ask for the size again.
    updateGeometry();
    update();
}

void KitButton::setGlyph(std::optional<IconGlyph> glyph) {
    m_glyph = glyph;
    updateGeometry();
    update();
}

ControlState KitButton::controlState() const {
    // m_hovered follows only enter and leave events, so a button disabled under the pointer keeps
    // it set; the enabled test stops the overlay from showing.
    return {isEnabled(), isDown(), m_hovered && isEnabled(), KeyboardFocus::shows(this)};
}

ButtonLook KitButton::look() const {
    ButtonLook l = buttonLook(m_variant, TolvaTokens::of(this), controlState());
    // A disabled button keeps the variant's faint colour. The label style needs the override too,
    // since buttonLook has already copied the foreground into it.
    if (m_foreground && isEnabled()) {
        l.foreground = *m_foreground;
        l.text = l.text.withColor(*m_foreground);
    }
    return l;
}

void KitButton::setForeground(std::optional<QColor> color) {
    if (m_foreground == color) return;
    m_foreground = color;
    update();
}

double KitButton::bandDepth() const {
    const ButtonLook l = look();
    return l.canto && l.canto->hasBand() ? l.canto->depth : 0;
}

QRectF KitButton::faceRect() const {
    QRectF r = rect();
    // The full reserve comes off whatever the band's present depth, so the face stays put: a 39 px
    // high button keeps a 36 px face.
    if (look().canto) r.setBottom(r.bottom() - kCantoReserve);
    return r;
}

void KitButton::setLeading(LeadingPainter paint, double size) {
    m_leading = std::move(paint);
    m_leadingSize = size;
    updateGeometry();
    update();
}

// A glyph takes precedence over the leading painter. Zero means no icon, and paintEvent relies on
// that to avoid calling an empty m_leading.
double KitButton::iconSize() const {
    if (m_glyph) return m_variant == ButtonVariant::icon ? 24 : 18;
    return m_leading ? m_leadingSize : 0;
}

QSize KitButton::sizeHint() const {
    const ButtonLook l = look();
    const double iconSize = this->iconSize();
    const bool icon = iconSize > 0;
    double w = l.padding.left() + l.padding.right();
    double h = l.padding.top() + l.padding.bottom();
    double contentH = 0;
    if (icon) {
        w += iconSize;
        contentH = iconSize;
    }
    if (!text().isEmpty()) {
        const QSizeF ts = measureText(text(), l.text, -1, {Qt::AlignLeft, 1, false});
        w += ts.width() + (icon ? 8 : 0);
        contentH = std::max(contentH, ts.height());
    }
    h += contentH;
    w = std::max(w, l.minimum.width());
    // Density and band room are added after the minimum is applied, so the minimum cannot absorb
    // them.
    h = std::max(h, l.minimum.height()) + densityExtraHeight(this);
    if (l.canto) h += kCantoReserve;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void KitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ButtonLook l = look();
    const QRectF face = faceRect();
    paintButtonPanel(p, face, l, controlState().hovered);

    const QRectF inner = face.marginsRemoved(l.padding);
    const double iconSize = this->iconSize();
    const bool icon = iconSize > 0;
    double contentW = 0;
    QSizeF ts;
    if (!text().isEmpty()) ts = measureText(text(), l.text, -1, {Qt::AlignLeft, 1, false});
    if (icon) contentW += iconSize;
    if (!text().isEmpty()) contentW += ts.width() + (icon ? 8 : 0);
    // Content too wide for the padded area starts at its left edge, and the label then gives up
    // width on the right only.
    double x = std::max(inner.left(), face.center().x() - contentW / 2);
    QRectF box(x, face.center().y() - iconSize / 2, iconSize, iconSize);
    if (icon && text().isEmpty()) {
        // An icon alone is centred on the face, however narrow the face is beside its padding,
        // with its middle on a pixel's middle: a one-pixel stroke through it (the plus's) fills
        // one pixel instead of two halves at half strength.
        const QPointF middle(std::floor(face.center().x()) + 0.5, std::floor(face.center().y()) + 0.5);
        box.moveCenter(middle);
    }
    if (icon) {
        if (m_glyph) {
            TolvaIcons::paint(p, box, *m_glyph, iconSize, l.foreground);
        } else {
            p.save();
            // The leading painter is not told about the disabled state, so it is faded through the
            // painter's opacity; the restore keeps that away from the label.
            if (!isEnabled()) p.setOpacity(0.5);
            m_leading(p, box);
            p.restore();
        }
        x += iconSize + 8;
    }
    if (!text().isEmpty()) {
        const QRectF tr(x, face.top(), std::min(ts.width(), inner.right() - x), face.height());
        drawText(p, tr, text(), l.text, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }
}

void KitButton::enterEvent(QEnterEvent* e) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void KitButton::leaveEvent(QEvent* e) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

bool KitButton::event(QEvent* e) {
    // These changes alter the look without passing through a setter of this class, so the repaint
    // is requested here.
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        update();
    return QAbstractButton::event(e);
}

}  // namespace verdanel
