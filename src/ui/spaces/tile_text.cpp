/*
 * Measures and paints a title and an optional subtitle as a block centred vertically in the
 * widget. The size hint and the painting take their styles from the same two helpers, so the
 * height asked for stays in step with the lines drawn. Colours are looked up at each call, not
 * stored; only a colour override given by the caller is kept.
 */
#include "ui/spaces/tile_text.h"

#include <QPainter>
#include <cmath>

#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

TextStyle titleStyle(const QWidget* w, double size, const std::optional<QColor>& color) {
    return activeTheme().text.bodyLarge.withSize(size).withColor(color.value_or(TolvaTokens::of(w).ink));
}

TextStyle subtitleStyle(const QWidget* w) { return activeTheme().text.bodySmall.withColor(TolvaTokens::of(w).inkMuted); }

}  // namespace

TileText::TileText(QString title, QString subtitle, std::optional<QColor> color, double titleSize, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_color(color),
      m_titleSize(titleSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TileText::set(const QString& title, const QString& subtitle, std::optional<QColor> color) {
    // Equal values return early and cost no relayout. Otherwise the geometry is updated as well as
    // the pixels, because gaining or losing the subtitle changes the height.
    if (title == m_title && subtitle == m_subtitle && color == m_color) return;
    m_title = title;
    m_subtitle = subtitle;
    m_color = color;
    updateGeometry();
    update();
}

QSize TileText::sizeHint() const {
    const TextOptions one{Qt::AlignLeft | Qt::AlignTop, 1, false};
    const double h = measureText(m_title, titleStyle(this, m_titleSize, m_color), -1, one).height() +
                     (m_subtitle.isEmpty() ? 0 : measureText(m_subtitle, subtitleStyle(this), -1, one).height());
    return {120, int(std::ceil(h))};
}

void TileText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TextOptions one{Qt::AlignLeft | Qt::AlignTop, 1, false};
    const TextStyle title = titleStyle(this, m_titleSize, m_color);
    const double h1 = measureText(m_title, title, width(), one).height();
    const double h2 = m_subtitle.isEmpty() ? 0 : measureText(m_subtitle, subtitleStyle(this), width(), one).height();
    // For a height of 40 with lines of 18 and 14, top is 4 and the subtitle starts at 22. Without
    // a subtitle h2 is 0 and the title is centred alone.
    const double top = (height() - h1 - h2) / 2;
    drawText(p, QRectF(0, top, width(), h1), m_title, title, one);
    if (h2 > 0) drawText(p, QRectF(0, top + h1, width(), h2), m_subtitle, subtitleStyle(this), one);
}

}  // namespace verdanel
