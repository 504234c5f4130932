#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// A bare icon button of the task page: one glyph at `iconSize` in a colour taken from the theme's
// tokens when painted (so it follows light and dark), centred in its box, with a soft round (or
// rounded, `radius` >= 0) highlight under the pointer. A disabled button draws its glyph in
// `inkFaint` and shows no highlight.
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    using Ink = std::function<QColor(const TolvaTokens&)>;
    GlyphButton(const IconGlyph& icon, double iconSize, Ink ink, QSize box, QWidget* parent = nullptr);
    // A square `box` with a rounded highlight, its glyph in `inkMuted` until `setGlyph` colours it.
    GlyphButton(const IconGlyph& icon, double iconSize, int box, QWidget* parent = nullptr);
    // A fixed colour wins over the theme's ink; none goes back to it.
    void setGlyph(const IconGlyph& icon, std::optional<QColor> color);
    IconGlyph glyph() const { return m_icon; }
    void setRadius(double radius) { m_radius = radius; }
    void setTip(const QString& tip);
    QSize sizeHint() const override { return m_box; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    IconGlyph m_icon;
    double m_iconSize;
    Ink m_ink;
    std::optional<QColor> m_color;
    QSize m_box;
    double m_radius = -1;  // < 0: a circle
};

}  // namespace verdanel
