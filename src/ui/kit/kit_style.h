#pragma once

#include <QProxyStyle>

namespace verdanel {

// Marks `surface` as rounded or see-through (dialogs, sheets, panels, a page dialog's holder,
// cards): the scroll areas inside it repaint what they scroll. Qt moves the pixels of an opaque
// scrolled widget instead, and inside such a surface those pixels include what the surface's
// rounded shape leaves of the things under it, so copies of its corners and edges would stay
// behind at every step. KitStyle keeps every scrolled widget inside one see-through, painting
// the background it filled itself.
void markRoundedSurface(QWidget* surface);
bool isInsideRoundedSurface(const QWidget* widget);

// Fusion with the kit's looks for the stock widgets the screens still use: push buttons
// (outlined, or filled when default), line edits, menus, tooltips and scroll bars.
// Colours come from the installed ThemeManager's tokens.
class KitStyle : public QProxyStyle {
    Q_OBJECT
public:
    KitStyle();

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                       const QWidget* w = nullptr) const override;
    void drawControl(ControlElement ce, const QStyleOption* opt, QPainter* p,
                     const QWidget* w = nullptr) const override;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w = nullptr) const override;
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w = nullptr) const override;
    QRect subElementRect(SubElement se, const QStyleOption* opt, const QWidget* w = nullptr) const override;
    QSize sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& size,
                           const QWidget* w = nullptr) const override;
    int pixelMetric(PixelMetric pm, const QStyleOption* opt = nullptr, const QWidget* w = nullptr) const override;
    int styleHint(StyleHint sh, const QStyleOption* opt = nullptr, const QWidget* w = nullptr,
                  QStyleHintReturn* ret = nullptr) const override;
    void polish(QWidget* w) override;
    void unpolish(QWidget* w) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace verdanel
