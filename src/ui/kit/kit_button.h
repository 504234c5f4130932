#pragma once

#include <QAbstractButton>
#include <functional>
#include <optional>

#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

enum class ButtonVariant { filled, tonal, outlined, text, icon, destructive };

// How a button of one variant looks in one state.
struct ButtonLook {
    QColor background;  // invalid: none
    QColor foreground;
    QColor hoverOverlay;  // drawn over the face while hovered (invalid: none)
    std::optional<CantoBorder> canto;
    BorderSide outline;
    double radius = 10;
    QMarginsF padding;
    QSizeF minimum;
    TextStyle text;
};

ButtonLook buttonLook(ButtonVariant variant, const TolvaTokens& tokens, const ControlState& state);

// Band room kept under the face of buttons with a canto edge.
constexpr int kCantoReserve = 3;

// Paints the face of a button: its band under `face`, fill, hover and outline.
void paintButtonPanel(QPainter& p, const QRectF& face, const ButtonLook& look, bool hovered);

// A painted kit button. Its face sits above a 3 px strip that holds the canto band, so the
// band can shrink to 1 px while pressed without moving the layout.
class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitButton(ButtonVariant variant, const QString& text = {}, QWidget* parent = nullptr);

    ButtonVariant variant() const { return m_variant; }
    void setVariant(ButtonVariant v);
    void setGlyph(std::optional<IconGlyph> glyph);
    std::optional<IconGlyph> glyph() const { return m_glyph; }
    // A picture of `size` drawn where the glyph goes (a resource icon before "Construir · 25");
    // none when the button has a glyph.
    using LeadingPainter = std::function<void(QPainter&, const QRectF&)>;
    void setLeading(LeadingPainter paint, double size);
    bool hasLeading() const { return bool(m_leading); }
    // Draws the icon and the label in `color` instead of the variant's own (a destructive
    // outlined action); none gives the variant's colour back.
    void setForeground(std::optional<QColor> color);

    ControlState controlState() const;
    ButtonLook look() const;
    // Height of the band drawn under the face right now (0 when none is drawn).
    double bandDepth() const;
    QRectF faceRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* e) override;

private:
    ButtonVariant m_variant;
    double iconSize() const;
    void markFocus();

    std::optional<IconGlyph> m_glyph;
    LeadingPainter m_leading;
    double m_leadingSize = 0;
    std::optional<QColor> m_foreground;
    bool m_hovered = false;
};

}  // namespace verdanel
