/*
 * Tests the bundled fonts, the map from an icon's glyph to its fainter second layer, the icons
 * drawn from both, and the logo. A grabbed icon is compared pixel for pixel with the picture
 * composite() paints by hand. composite() takes its font from TolvaIcons too, so a wrong family or
 * an absent glyph is left to the BundledFonts tests, which ask the fonts themselves. The map is
 * checked by its size and by sample pairs, the menu icon and the logo by a few telling pixels.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <set>

#include "support/ui_driver.h"
#include "ui/kit/fonts.h"
#include "ui/kit/logo.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

using namespace verdanel;

namespace {

// Pads to four hex digits, so 0x41 reads U+0041 and 0xE011 reads U+E011 in a failure message.
QString cpName(char32_t cp) { return QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper(); }

QImage renderIcon(TolvaIcon& icon) {
    // The icons under test are 24 px, so a 32 px widget leaves 4 px on each side, as the box in
    // composite() does.
    icon.resize(32, 32);
    return test::grab(&icon);
}

// The expected picture of a glyph with an optional lighter layer, drawn by hand.
QImage composite(IconGlyph main, std::optional<char32_t> layer, const QColor& color) {
    // Comparing QImages takes in size and format as well as pixels, so both must match what
    // test::grab returns.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels; unfilled, the comparison would depend on leftover
    // memory.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setFont(TolvaIcons::font(main.font, 24));
    const QRectF box(4, 4, 24, 24);
    if (layer) {
        QColor faint = color;
        faint.setAlphaF(0.25);
        p.setPen(faint);
        // The length of 1 is needed because a lone code point has no terminating zero after it.
        p.drawText(box, Qt::AlignCenter, QString::fromUcs4(&*layer, 1));
    }
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, QString::fromUcs4(&main.codePoint, 1));
    return img;
}

}  // namespace

TEST(BundledFonts, TextFontsAreRegistered) {
    EXPECT_TRUE(bundledFontFailures().isEmpty()) << bundledFontFailures().join(", ").toStdString();
    const QStringList families = registerBundledFonts();
    for (const QString& f : {kFigtreeFamily, kPixelFamily, kDuotoneFamily, kFillFamily})
        EXPECT_TRUE(families.contains(f)) << f.toStdString();
    QFont bold(kFigtreeFamily);
    bold.setWeight(QFont::Bold);
    // QFontInfo describes the font Qt really matched, so a family that failed to load shows up
    // here as its substitute.
    EXPECT_EQ(QFontInfo(bold).family(), kFigtreeFamily);
    EXPECT_EQ(QFontInfo(bold).weight(), int(QFont::Bold));
    EXPECT_EQ(QFontInfo(QFont(kPixelFamily)).family(), kPixelFamily);
}

TEST(BundledFonts, EveryGlyphTheScreensUseExistsWithoutMerging) {
    const QFont duotone = TolvaIcons::font(IconFont::duotone, 24);
    // With merging on, Qt could borrow a missing glyph from another font and hide the gap from the
    // metrics check below.
    ASSERT_TRUE(duotone.styleStrategy() & QFont::NoFontMerging);
    ASSERT_EQ(QFontInfo(duotone).family(), kDuotoneFamily);
    const QRawFont raw = QRawFont::fromFont(duotone);
    ASSERT_TRUE(raw.isValid());
    ASSERT_EQ(raw.familyName(), kDuotoneFamily);
    const QFontMetrics fm(duotone);

    QList<char32_t> needed = TolvaIcons::layeredGlyphs();
    // Loops over the result of a second call because needed itself grows in the body. The 126
    // keys, their 126 layers and the close glyph make 253.
    for (char32_t cp : TolvaIcons::layeredGlyphs()) needed << TolvaIcons::secondaryOf({cp})->codePoint;
    needed << glyph::kClose.codePoint;
    EXPECT_EQ(needed.size(), 126 * 2 + 1);
    for (char32_t cp : needed) {
        EXPECT_TRUE(raw.supportsCharacter(cp)) << cpName(cp).toStdString();
        EXPECT_TRUE(fm.inFontUcs4(cp)) << cpName(cp).toStdString();
    }
    // Sanity: a code point outside the font is reported missing, so the checks above can fail.
    EXPECT_FALSE(raw.supportsCharacter(char32_t(0xF8FF)));
    EXPECT_FALSE(raw.supportsCharacter(char32_t('A')));

    const QRawFont fill = QRawFont::fromFont(TolvaIcons::font(IconFont::fill, 24));
    ASSERT_EQ(fill.familyName(), kFillFamily);
    EXPECT_TRUE(fill.supportsCharacter(char32_t(0xE010)));
}

TEST(TolvaIcons, SecondLayerMap) {
    const QList<char32_t> keys = TolvaIcons::layeredGlyphs();
    EXPECT_EQ(keys.size(), 126);
    // A set drops repeats, so an equal size means no key is listed twice.
    EXPECT_EQ(std::set<char32_t>(keys.begin(), keys.end()).size(), 126u);

    const std::pair<char32_t, char32_t> mapped[] = {
        {0xE003, 0xE002}, {0xE011, 0xE010}, {0xEE07, 0xEE06},
        {0xE3F9, 0xE3F6}, {0xE40B, 0xE408}, {0xE40D, 0xE40A},  // the three exceptions
    };
    for (auto [main, layer] : mapped) {
        const auto second = TolvaIcons::secondaryOf({main});
        ASSERT_TRUE(second.has_value()) << cpName(main).toStdString();
        EXPECT_EQ(second->codePoint, layer) << cpName(main).toStdString();
        EXPECT_EQ(second->font, IconFont::duotone);
    }
    // Usually the layer sits one code point below its key, as 0xE010 does under 0xE011. The three
    // exceptions sit three below (0xE3F9 - 3 = 0xE3F6), which leaves 126 - 3 = 123; a changed or
    // added exception shifts this count.
    int belowByOne = 0;
    for (char32_t k : keys) belowByOne += TolvaIcons::secondaryOf({k})->codePoint == k - 1;
    EXPECT_EQ(belowByOne, 123);

    EXPECT_FALSE(TolvaIcons::secondaryOf(glyph::kClose).has_value());
    EXPECT_FALSE(TolvaIcons::secondaryOf({0xE002}).has_value());  // a layer is not itself a key
    // Other fonts draw one layer even for a code point that is a key of the map.
    EXPECT_FALSE(TolvaIcons::secondaryOf({0xE011, IconFont::fill}).has_value());
    EXPECT_FALSE(TolvaIcons::secondaryOf({0xE011, IconFont::material}).has_value());
}

TEST(TolvaIcon, DrawsTheLayerUnderneathAtAQuarterOpacity) {
    const QColor accent(0xFF2F6B3F);
    TolvaIcon layered({{0xE011}}, 24, accent, QStringLiteral("Etiqueta"));
    EXPECT_EQ(renderIcon(layered), composite({0xE011}, char32_t(0xE010), accent));
    // Guards the line above: if the faint layer painted nothing, both expected pictures would be
    // the same and the match would prove little.
    EXPECT_NE(renderIcon(layered), composite({0xE011}, std::nullopt, accent));

    TolvaIcon exception({{0xE3F9}}, 24, accent);
    EXPECT_EQ(renderIcon(exception), composite({0xE3F9}, char32_t(0xE3F6), accent));

    TolvaIcon single({glyph::kClose}, 24, accent);
    EXPECT_EQ(renderIcon(single), composite(glyph::kClose, std::nullopt, accent));

    // Without a colour both layers take the ambient one.
    TolvaIcon ambient({{0xE011}}, 24);
    // The ambient colour is the palette's WindowText. It is set after construction, so the icon
    // has to follow a later palette change.
    QPalette pal = ambient.palette();
    pal.setColor(QPalette::WindowText, QColor(Qt::blue));
    ambient.setPalette(pal);
    EXPECT_EQ(ambient.effectiveColor(), QColor(Qt::blue));
    EXPECT_EQ(renderIcon(ambient), composite({0xE011}, char32_t(0xE010), QColor(Qt::blue)));

    // One accessible element with the main layer's label.
    EXPECT_EQ(layered.accessibleName(), QStringLiteral("Etiqueta"));
    // Both layers are painted by the icon itself; a child widget per layer could appear to
    // assistive tools as a second element.
    EXPECT_TRUE(layered.children().isEmpty());
}

TEST(TolvaIcon, IconEngineServesMenusAndActions) {
    const QIcon icon = TolvaIcons::icon({0xE011}, QColor(Qt::red));
    const QImage img = icon.pixmap(24, 24).toImage();
    ASSERT_EQ(img.size(), QSize(24, 24));
    // Counts fully opaque pure red alone, which leaves out the quarter-opacity layer and the
    // antialiased edges.
    int opaqueRed = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const QColor c = img.pixelColor(x, y);
            opaqueRed += c.alpha() == 255 && c.red() == 255 && c.green() == 0;
        }
    EXPECT_GT(opaqueRed, 10);
}

TEST(TolvaLogo, DrawsTheBundledPictureInItsBox) {
    TolvaLogo logo(72);
    EXPECT_TRUE(logo.isLoaded());
    EXPECT_EQ(logo.size(), QSize(72, 72));
    EXPECT_EQ(logo.accessibleName(), QStringLiteral("Verdanel"));
    const QImage img = test::grab(&logo);
    // (36, 36) is the centre of the 72 px box and (0, 71) its bottom left corner.
    EXPECT_EQ(img.pixelColor(36, 36).alpha(), 255);
    EXPECT_EQ(img.pixelColor(0, 71).alpha(), 0);  // rounded corner stays clear

    TolvaLogo small(18);
    EXPECT_EQ(test::grab(&small).size(), QSize(18, 18));
}
