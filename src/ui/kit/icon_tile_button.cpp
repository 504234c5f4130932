/*
 * Paints a square button from what its setters store; each setter asks for a repaint, and painting
 * reads the active theme afresh, so a glyph colour left unset follows the theme.
 */
#include "ui/kit/icon_tile_button.h"
#include "ui/kit/keyboard_focus.h"

#include <QPainter>

#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"

namespace verdanel {

IconTileButton::IconTileButton(int side, QWidget* parent) : QAbstractButton(parent), m_side(side) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
}

void IconTileButton::setEmoji(const QString& emoji, int size) {
    m_emoji = emoji;
    m_emojiSize = size;
    update();
}

void IconTileButton::setGlyph(IconGlyph glyph, int size, std::optional<QColor> color) {
    m_glyph = glyph;
    m_glyphSize = size;
    m_color = color;
    update();
}

void IconTileButton::paintEvent(QPaintEvent*) {
    const Theme& th = activeTheme();
    const TolvaTokens& t = th.tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 px outline fills whole pixels: a side of 40 gives edges at 0.5 and
    // 39.5, stroked over 0–1 and 39–40.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(KeyboardFocus::shows(this) ? t.focus : m_controlOutline ? t.control : t.border, 1));
    p.setBrush(underMouse() ? t.panelHigh : t.panel);
    p.drawRoundedRect(face, 10, 10);
    // An emoji covers the glyph without clearing it, so an empty one brings the glyph back; with
    // neither, the tile stays blank.
    if (!m_emoji.isEmpty()) {
        GlyphChoice choice;
        choice.kind = GlyphKind::emoji;
        choice.emoji = m_emoji;
        paintGlyph(p, QRectF(rect()), choice, m_emojiSize, t, th.brightness);
    } else if (m_glyph.codePoint) {
        TolvaIcons::paint(p, QRectF(rect()), m_glyph, m_glyphSize, m_color.value_or(t.inkMuted));
    }
}

}  // namespace verdanel
