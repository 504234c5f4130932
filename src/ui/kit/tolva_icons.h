#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "ui/kit/design_tokens.h"

class QPainter;

namespace verdanel {

enum class IconFont { duotone, fill, material };

// Family names of the icon fonts.
inline const QString kDuotoneFamily = QStringLiteral("Phosphor-Duotone");
inline const QString kFillFamily = QStringLiteral("Phosphor-Fill");
inline const QString kMaterialFamily = QStringLiteral("Material Icons");

// An icon: its font and code point. A bare code point means the duotone font.
struct IconGlyph {
    char32_t codePoint = 0;
    IconFont font = IconFont::duotone;
    bool operator==(const IconGlyph&) const = default;
};

namespace glyph {
constexpr IconGlyph kClose{0xE4F7};
constexpr IconGlyph kBack{0xE059};  // arrow left
constexpr IconGlyph kCamera{0xE10F};
constexpr IconGlyph kCameraRotate{0xE7A5};
}  // namespace glyph

struct TolvaIcons {
    // The second (lighter) layer of a duotone glyph; none for other fonts or unmapped glyphs.
    static std::optional<IconGlyph> secondaryOf(const IconGlyph& icon);
    // The main glyphs that have a second layer (126 code points).
    static QList<char32_t> layeredGlyphs();

    static QString family(IconFont font);
    // The icon font at `pixelSize`, with font merging off: a missing glyph draws nothing
    // instead of borrowing from another font.
    static QFont font(IconFont font, double pixelSize);

    // Draws the glyph centred in `rect` at `size`, its second layer underneath at a quarter of
    // the colour's opacity.
    // `shadows` (blur-free offsets of the glyph) sit under the main layer only. A colour kept from
    // an earlier theme is drawn in the present one (followTheme).
    static void paint(QPainter& p, const QRectF& rect, const IconGlyph& icon, double size, const QColor& color,
                      const QList<TolvaShadow>& shadows = {});
    // A QIcon for menus and actions; with no colour it follows the mode's palette text colour.
    static QIcon icon(const IconGlyph& glyph, std::optional<QColor> color = std::nullopt);
};

// A widget property (double) giving the default size of the TolvaIcons inside it.
inline constexpr const char* kIconSizeProperty = "tolvaIconSize";

// The icon element of every screen: one glyph, its second duotone layer beneath when it has
// one. Without a colour it takes the ambient one (the palette's WindowText); without a size,
// the nearest ancestor's kIconSizeProperty, else 24.
class TolvaIcon : public QWidget {
    Q_OBJECT
public:
    explicit TolvaIcon(std::optional<IconGlyph> icon = std::nullopt, std::optional<double> size = std::nullopt,
                       std::optional<QColor> color = std::nullopt, const QString& semanticLabel = {},
                       QWidget* parent = nullptr);

    void setIcon(std::optional<IconGlyph> icon);
    void setColor(std::optional<QColor> color);
    void setIconSize(std::optional<double> size);
    void setShadows(const QList<TolvaShadow>& shadows);

    std::optional<IconGlyph> icon() const { return m_icon; }
    double effectiveSize() const;
    QColor effectiveColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<IconGlyph> m_icon;
    std::optional<double> m_size;
    std::optional<QColor> m_color;
    QList<TolvaShadow> m_shadows;
};

}  // namespace verdanel
