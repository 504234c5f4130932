/*
 * Draws icons as text from icon fonts, with a fainter second layer beneath those duotone glyphs
 * that have one. Widgets and QIcons share one drawing routine, TolvaIcons::paint: TolvaIcon calls
 * it from its paint event, and the icon engine calls it for menus and actions. Each caller first
 * settles size and colour, from its own value or from a default, and the routine then maps the
 * colour to the present theme, finds the second layer in a table built on first use, and draws
 * from back to front.
 */
#include "ui/kit/tolva_icons.h"

#include "ui/kit/theme.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <cmath>

namespace verdanel {

namespace {

// Main glyphs of the duotone font that have a second layer. The layer is the code point
// just below, except for the three listed in kLayerExceptions.
constexpr char32_t kLayered[] = {
    0xE003, 0xE007, 0xE011, 0xE077, 0xE0A7, 0xE0B7, 0xE0CF, 0xE0E7, 0xE109, 0xE10B, 0xE10D, 0xE10F,
    0xE153, 0xE157, 0xE169, 0xE185, 0xE18B, 0xE18D, 0xE18F, 0xE19B, 0xE1A1, 0xE1AD, 0xE1B7, 0xE1CB,
    0xE1E1, 0xE20D, 0xE211, 0xE221, 0xE225, 0xE231, 0xE263, 0xE267, 0xE26B, 0xE271, 0xE281, 0xE2A1,
    0xE2C3, 0xE2CB, 0xE2D7, 0xE2DD, 0xE2DF, 0xE2F3, 0xE2F5, 0xE2F9, 0xE2FB, 0xE30D, 0xE30F, 0xE32D,
    0xE331, 0xE34D, 0xE39B, 0xE3B5, 0xE3D3, 0xE3D7, 0xE3DB, 0xE3DF, 0xE3F9, 0xE40B, 0xE40D, 0xE429,
    0xE42B, 0xE435, 0xE437, 0xE445, 0xE45F, 0xE465, 0xE467, 0xE46B, 0xE471, 0xE473, 0xE477, 0xE479,
    0xE47D, 0xE48B, 0xE4A7, 0xE4AB, 0xE4C3, 0xE4CF, 0xE4D1, 0xE4D7, 0xE4E3, 0xE547, 0xE561, 0xE58F,
    0xE5A3, 0xE5A7, 0xE5B7, 0xE5DF, 0xE5E9, 0xE5EB, 0xE625, 0xE629, 0xE635, 0xE63F, 0xE649, 0xE67F,
    0xE6A3, 0xE6A7, 0xE6CD, 0xE6DB, 0xE6DD, 0xE701, 0xE703, 0xE713, 0xE715, 0xE717, 0xE731, 0xE763,
    0xE78B, 0xE7A5, 0xE7B3, 0xE7B5, 0xE80F, 0xE861, 0xEAA7, 0xEADD, 0xEAF1, 0xEAFB, 0xEBA5, 0xEBAF,
    0xEC25, 0xEC55, 0xEC5F, 0xECAF, 0xED5D, 0xEE07,
};

// Each main glyph here is also in kLayered, so these pairs replace entries of the map and add
// none.
constexpr std::pair<char32_t, char32_t> kLayerExceptions[] = {
    {0xE3F9, 0xE3F6}, {0xE40B, 0xE408}, {0xE40D, 0xE40A}};

const QHash<char32_t, char32_t>& layerMap() {
    static const QHash<char32_t, char32_t> map = [] {
        QHash<char32_t, char32_t> m;
        for (char32_t c : kLayered) m.insert(c, c - 1);
        // Must follow the general loop, since insert() overwrites: 0xE3F9 first maps to 0xE3F8 and
        // then to 0xE3F6.
        for (auto [main, layer] : kLayerExceptions) m.insert(main, layer);
        return m;
    }();
    return map;
}

QString glyphText(char32_t cp) { return QString::fromUcs4(&cp, 1); }

// Leaves its font and pen set on the painter; TolvaIcons::paint brackets the calls with save and
// restore.
void drawGlyph(QPainter& p, const QRectF& rect, const QFont& font, char32_t cp, const QColor& color) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, glyphText(cp));
}

// Keeps the glyph and the optional colour rather than a finished picture, so a default colour is
// looked up in the application palette at each paint.
class TolvaIconEngine : public QIconEngine {
public:
    TolvaIconEngine(IconGlyph glyph, std::optional<QColor> color) : m_glyph(glyph), m_color(color) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor c = m_color.value_or(QPalette().color(QPalette::WindowText));
        // Disabled overrides even an explicit colour, whereas Selected changes only an icon that
        // was given none.
        if (mode == QIcon::Disabled) c = QPalette().color(QPalette::Disabled, QPalette::WindowText);
        else if (!m_color && mode == QIcon::Selected) c = QPalette().color(QPalette::HighlightedText);
        p->save();
        // The shorter side sets the size, so a 24 by 16 rectangle gets a 16 px glyph, centred.
        TolvaIcons::paint(*p, rect, m_glyph, std::min(rect.width(), rect.height()), c);
        p->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new pixmap has undefined contents, so it is cleared before the glyph is drawn over it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new TolvaIconEngine(m_glyph, m_color); }
    QString key() const override { return QStringLiteral("verdanel-glyph"); }

private:
    IconGlyph m_glyph;
    std::optional<QColor> m_color;
};

}  // namespace

// The font is checked first because the table holds duotone code points, and the same number in
// another font is a different glyph. For example, 0xE10F gives 0xE10E.
std::optional<IconGlyph> TolvaIcons::secondaryOf(const IconGlyph& icon) {
    if (icon.font != IconFont::duotone) return std::nullopt;
    const auto it = layerMap().constFind(icon.codePoint);
    if (it == layerMap().cend()) return std::nullopt;
    return IconGlyph{it.value(), IconFont::duotone};
}

QList<char32_t> TolvaIcons::layeredGlyphs() { return QList<char32_t>(std::begin(kLayered), std::end(kLayered)); }

QString TolvaIcons::family(IconFont font) {
    switch (font) {
    case IconFont::duotone: return kDuotoneFamily;
    case IconFont::fill: return kFillFamily;
    case IconFont::material: return kMaterialFamily;
    }
    // Reached only by a value outside the enumerators.
    return kDuotoneFamily;
}

QFont TolvaIcons::font(IconFont f, double pixelSize) {
    QFont font(family(f));
    // QFont takes whole pixel sizes above zero, so 18.4 becomes 18 and 0.3 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The order of drawing is the stacking order: second layer, shadows, main glyph. Shadow colours
// are used as given; only the glyph's colour goes through followTheme().
void TolvaIcons::paint(QPainter& p, const QRectF& rect, const IconGlyph& icon, double size, const QColor& given,
                       const QList<TolvaShadow>& shadows) {
    // A colour kept from an earlier theme is drawn in the present one.
    const QColor color = followTheme(given);
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = font(icon.font, size);
    // The box is centred on the rectangle and may exceed it: size 24 in a 40 by 40 rectangle at
    // the origin spans 8 to 32 both ways. It keeps the unrounded size, unlike the font.
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    if (const auto second = secondaryOf(icon); second && color.isValid()) {
        QColor faint = color;
        // Scales the colour's own opacity, so a half-transparent colour gives 0.125 here, not
        // 0.25.
        faint.setAlphaF(color.alphaF() * 0.25);
        drawGlyph(p, box, f, second->codePoint, faint);
    }
    for (const TolvaShadow& s : shadows) drawGlyph(p, box.translated(s.offset), f, icon.codePoint, s.color);
    drawGlyph(p, box, f, icon.codePoint, color);
    p.restore();
}

// The QIcon takes ownership of the engine.
QIcon TolvaIcons::icon(const IconGlyph& glyph, std::optional<QColor> color) {
    return QIcon(new TolvaIconEngine(glyph, color));
}

// The fixed size policy makes layouts hold the widget at its sizeHint().
TolvaIcon::TolvaIcon(std::optional<IconGlyph> icon, std::optional<double> size, std::optional<QColor> color,
                     const QString& semanticLabel, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The second layer is decoration: only the main layer's label is announced.
    setAccessibleName(semanticLabel);
}

// A repaint is enough, as the size hint does not depend on the glyph.
void TolvaIcon::setIcon(std::optional<IconGlyph> icon) {
    m_icon = icon;
    update();
}

void TolvaIcon::setColor(std::optional<QColor> color) {
    // The same colour again changes nothing: a parent that sets it as it paints would otherwise
    // paint again (under the icon) in every turn of the event loop.
    if (color == m_color) return;
    m_color = color;
    update();
}

void TolvaIcon::setIconSize(std::optional<double> size) {
    m_size = size;
    // The size hint follows the size, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

void TolvaIcon::setShadows(const QList<TolvaShadow>& shadows) {
    m_shadows = shadows;
    update();
}

// Looks for the icon's own size, then the nearest ancestor with the property set, then 24. The
// search starts at the parent, so the property set on the icon itself has no effect. Nothing is
// cached.
double TolvaIcon::effectiveSize() const {
    if (m_size) return *m_size;
    // A container may set a default size for the icons inside it.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        const QVariant v = w->property(kIconSizeProperty);
        if (v.isValid()) return v.toDouble();
    }
    return 24.0;
}

// The widget's palette answers for its current state, so an icon without a colour takes the
// disabled ink when disabled; an explicit colour stays.
QColor TolvaIcon::effectiveColor() const { return m_color.value_or(palette().color(QPalette::WindowText)); }

QSize TolvaIcon::sizeHint() const {
    // Rounds up so that a fractional size still fits: 18.5 asks for 19 px.
    const int s = int(std::ceil(effectiveSize()));
    return {s, s};
}

void TolvaIcon::paintEvent(QPaintEvent*) {
    // Without a glyph nothing is drawn, but the widget keeps its place in the layout.
    if (!m_icon) return;
    QPainter p(this);
    TolvaIcons::paint(p, rect(), *m_icon, effectiveSize(), effectiveColor(), m_shadows);
}

}  // namespace verdanel
