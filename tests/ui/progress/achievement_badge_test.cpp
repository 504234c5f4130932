// The achievement badge: its pictures, their colours and scale, and the tile it paints locked,
// unlocked per tier and in both themes.
#include <gtest/gtest.h>

#include "ui/kit/glyphs.h"
#include "ui/kit/resource_icon.h"
#include "ui/progress/achievement_badge.h"

#include <QImage>
#include <QPainter>
#include <QSet>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The picture test walks this list, so an art missing here goes unchecked.
const QList<AchievementArt> kArts = {
    AchievementArt::brote,   AchievementArt::llama,    AchievementArt::escudo, AchievementArt::semilla,
    AchievementArt::cesta,   AchievementArt::estaciones, AchievementArt::maceta, AchievementArt::lista,
    AchievementArt::sello,   AchievementArt::botella,  AchievementArt::martillo, AchievementArt::casa,
    AchievementArt::velero,  AchievementArt::isla};

// Only the art and the tier vary; the code, texts, category and numbers stay fixed.
AchievementDef defOf(AchievementArt art, int tier) {
    return {u"prueba"_s, AchievementCategory::habitos, u"Prueba"_s, u"Una prueba"_s, 1, 1, art, tier};
}

// The tile is painted at the origin of an image of its own size, so tile and image coordinates
// agree. The painter ends before the conversion, which copies the finished pixels.
QImage render(const AchievementDef& def, bool unlocked, int size, const TolvaTokens& tokens) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintAchievementBadge(p, QPointF(0, 0), size, def, unlocked, tokens);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The device pixel at the middle of the picture's pixel (column, row) on a tile of `size`.
QPoint picturePixel(int size, int column, int row) {
    // Size 52 gives scale 3, so the 36-pixel picture starts at x0 = 1 + (50 - 36) / 2 = 8 and y0 =
    // 1 + (49 - 36) / 2 = 7, integer division dropping the odd pixel. Picture pixel (2, 1) is then
    // read at (15, 11): half a scale is added to land in the middle of its block rather than on
    // its first pixel.
    const int scale = achievementBadgeScale(size);
    const int x0 = 1 + (size - 2 - 12 * scale) / 2, y0 = 1 + (size - 3 - 12 * scale) / 2;
    return {x0 + column * scale + scale / 2, y0 + row * scale + scale / 2};
}

// `over` seen through `top` at `opacity`.
QColor blend(const QColor& top, const QColor& under, double opacity) { return lerpColor(under, top, opacity); }

// Alpha is not compared. A tolerance of 0 asks for the exact colour; the blended colours get 1 or
// 2 for rounding.
void expectNear(const QColor& got, const QColor& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.red(), want.red(), tolerance) << what;
    EXPECT_NEAR(got.green(), want.green(), tolerance) << what;
    EXPECT_NEAR(got.blue(), want.blue(), tolerance) << what;
}

}  // namespace

// The letters drawn and the letters coloured must be the same set: a drawn letter without a colour
// fails, and so does a colour no row uses. The dot stands for a transparent pixel and needs no
// colour.
TEST(AchievementBadge, EveryPictureIsTwelveByTwelveInItsOwnCharacters) {
    const TolvaTokens& t = TolvaTokens::light();
    for (AchievementArt art : kArts) {
        const PixelBitmap& b = achievementBitmap(art);
        ASSERT_EQ(b.height(), 12) << int(art);
        const PixelPalette colours = achievementColors(art, t);
        QSet<QChar> used;
        for (const QString& row : b.rows) {
            EXPECT_EQ(row.size(), 12) << int(art);
            for (QChar c : row)
                if (c != u'.') used.insert(c);
        }
        for (QChar c : used) EXPECT_TRUE(colours.contains(c)) << int(art) << " lacks " << c.toLatin1();
        // Every colour of the map is drawn somewhere.
        for (auto it = colours.cbegin(); it != colours.cend(); ++it)
            EXPECT_TRUE(used.contains(it.key())) << int(art) << " never draws " << it.key().toLatin1();
    }
}

TEST(AchievementBadge, ScaleFollowsTheSizeWithinOneToEight) {
    // These pairs fit (size - 12) / 12 rounded down and held between 1 and 8: 35 stays at 1, 36 is
    // the first to give 2, 100 gives 7, and 200 would give 15 but stops at 8.
    const QList<std::pair<double, int>> cases = {{0, 1}, {35, 1}, {36, 2}, {40, 2}, {52, 3}, {100, 7}, {200, 8}};
    for (auto [size, scale] : cases) EXPECT_EQ(achievementBadgeScale(size), scale) << size;
}

TEST(AchievementBadge, TonesAndTiersComeFromTheTokens) {
    const TolvaTokens& t = TolvaTokens::light();
    const PixelPalette brote = achievementColors(AchievementArt::brote, t);
    EXPECT_EQ(brote.value(u'g'), t.accent);
    EXPECT_EQ(brote.value(u'o'), resourceTone(t.warn, 0.25, 0.4));
    EXPECT_NEAR(brote.value(u'h').lightnessF(), 0.62, 0.01);
    EXPECT_EQ(tierColor(3, t), t.warn);
    // Silver is a pale, nearly grey info; bronze keeps the danger hue.
    EXPECT_NEAR(tierColor(2, t).hslSaturationF(), 0.12, 0.01);
    EXPECT_NEAR(tierColor(2, t).lightnessF(), 0.62, 0.01);
    EXPECT_NEAR(tierColor(1, t).hslHueF(), t.danger.hslHueF(), 0.01);
    EXPECT_NEAR(tierColor(1, t).lightnessF(), 0.5, 0.01);
    // Tier 0 falls back to the bronze of tier 1.
    EXPECT_EQ(tierColor(0, t), tierColor(1, t));
    // Red weighs 0.2126 in Rec. 709 luminance, and 0.2126 × 255 rounds to 54; the alpha of 100
    // passes through unchanged.
    const QColor grey = luminanceGrey(QColor(255, 0, 0, 100));
    EXPECT_EQ(QList<int>({grey.red(), grey.green(), grey.blue(), grey.alpha()}), QList<int>({54, 54, 54, 100}));
}

// The definition is of tier 3, so a locked badge that still followed its tier would show a gold
// frame here instead of the neutral one.
TEST(AchievementBadge, LockedIsAGreyPictureAtSeventyPercentOnThePanel) {
    const TolvaTokens& t = TolvaTokens::light();
    const int size = 52;
    const QImage img = render(defOf(AchievementArt::brote, 3), false, size, t);
    // The neutral frame (left edge) and the panel where the picture is transparent.
    expectNear(img.pixelColor(0, size / 2), t.borderStrong, 0, "frame");
    expectNear(img.pixelColor(picturePixel(size, 0, 0)), t.panel, 0, "inner fill");
    // A leaf pixel ("g", the accent) greyed and faded over the panel.
    const QColor leaf = img.pixelColor(picturePixel(size, 2, 1));
    expectNear(leaf, blend(luminanceGrey(t.accent), t.panel, 0.7), 2, "greyed leaf");
    EXPECT_NE(leaf, t.accent);
}

TEST(AchievementBadge, UnlockedTiersFrameInBronzeSilverAndGold) {
    for (const TolvaTokens* t : {&TolvaTokens::light(), &TolvaTokens::dark()}) {
        for (int tier : {1, 2, 3}) {
            const int size = 40;
            const QImage img = render(defOf(AchievementArt::brote, tier), true, size, *t);
            const QColor frame = tierColor(tier, *t);
            expectNear(img.pixelColor(0, size / 2), frame, 0, "frame");
            // The fill is the frame's colour at 12% over the card, so it changes with the tier as
            // well as with the theme.
            expectNear(img.pixelColor(picturePixel(size, 0, 0)), blend(frame, t->card, 0.12), 1, "tinted fill");
            // The picture in the theme's own colours.
            expectNear(img.pixelColor(picturePixel(size, 2, 1)), t->accent, 0, "leaf");
        }
    }
    // Were both accents equal, the leaf check above could not tell a badge painted in the wrong
    // theme.
    EXPECT_NE(TolvaTokens::light().accent, TolvaTokens::dark().accent);
}

TEST(AchievementBadge, WidgetIsSizeBySizeAndFollowsItsState) {
    AchievementBadge badge(defOf(AchievementArt::isla, 2), false, 52);
    EXPECT_EQ(badge.size(), QSize(52, 52));
    // The same widget goes from locked to unlocked in place, without being built again.
    badge.set(defOf(AchievementArt::isla, 2), true);
    EXPECT_TRUE(badge.isUnlocked());
}
