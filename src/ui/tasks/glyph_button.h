#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// A bare icon button of the task page: one glyph at `iconSize` in a colour taken from the theme's
// tokens when painted (so it follows light and dark), centred in its box, with a soft round (or
// rounded, `radius` >= 0) highlight under the pointer.
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    using Ink = std::function<QColor(const TolvaTokens&)>;
    GlyphButton(const IconGlyph& icon, double iconSize, Ink ink, QSize box, QWidget* parent = nullptr);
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
    QSize m_box;
    double m_radius = -1;  // < 0: a circle
};

}  // namespace verdanel
