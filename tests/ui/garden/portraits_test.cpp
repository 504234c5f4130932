// The cached portraits of single trees and works.
#include "garden/scene/portraits.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::diorama;

namespace {

TreeSpecies oak() { return speciesByKey(QStringLiteral("roble")); }

// The portrait caches live for the whole run, and other tests (or an earlier round of this one)
// paint the common looks: a cache's growth is counted on a look nothing has painted yet.
int freshLooks = 0;

// An oak under a key of its own, new on each call.
TreeSpecies freshOak() {
    TreeSpecies s = oak();
    s.key = QStringLiteral("roble-%1").arg(++freshLooks);
    return s;
}

TEST(Portraits, TreeBoxKeyAndCache) {
    EXPECT_EQ(TreeSprite{.size = 64}.viewSize(), QSizeF(64, 72));
    const QSizeF small = TreeSprite{.size = 53.76}.viewSize();
    EXPECT_DOUBLE_EQ(small.width(), 53.76);
    EXPECT_DOUBLE_EQ(small.height(), 60.48);
    const TreeSprite a{oak(), 3, false, 64, Season::summer, true};
    EXPECT_EQ(a.key(), "roble|3|false|summer|true");
    const QImage* image = &a.image();
    EXPECT_EQ(image->size(), QSize(80, 90));
    EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
    // Another place, another size, the same look: one image.
    TreeSprite b = a;
    b.size = 120;
    EXPECT_EQ(&b.image(), image);
    EXPECT_FALSE(b.painter().shouldRepaint(a.painter()));
    // Only the season changes: a new look, a new picture.
    b.season = Season::winter;
    EXPECT_NE(&b.image(), image);
    EXPECT_TRUE(b.painter().shouldRepaint(a.painter()));

    // A look is painted once, whatever its size; another season is another picture.
    const TreeSprite fresh{freshOak(), 3, false, 64, Season::summer, true};
    const int before = TreeSprite::cached();
    const QImage* freshImage = &fresh.image();
    TreeSprite bigger = fresh;
    bigger.size = 120;
    EXPECT_EQ(&bigger.image(), freshImage);
    EXPECT_EQ(TreeSprite::cached(), before + 1);
    bigger.season = Season::winter;
    EXPECT_NE(&bigger.image(), freshImage);
    EXPECT_EQ(TreeSprite::cached(), before + 2);
}

TEST(Portraits, WorkFitByWholeFactors) {
    struct Case {
        QSize painted;
        double width, height;
        bool animal;
        double factor;
    };
    for (const Case& c : std::vector<Case>{
             {{40, 30}, 176, 109, false, 2},   // fit 3.63, cap 2.93
             {{12, 9}, 176, 109, true, 5},     // fit 12.11, cap 5.87
             {{120, 100}, 60, 50, false, 0.5}, // too small: a fraction, not floored
             {{40, 30}, 40, 25, false, 2.0 * 40 / 120},  // the cap holds below 1 as well
         })
        EXPECT_DOUBLE_EQ(ObraSprite::fit(c.painted, c.width, c.height, c.animal), c.factor) << c.painted.width();
}

TEST(Portraits, WorkEntriesCroppedAndCachedOnce) {
    const ObraSprite house{QStringLiteral("casa"), 2, 176, 109, Season::spring};
    EXPECT_EQ(house.key(), "casa|2|spring");
    const ObraSprite::Entry& entry = house.entry();
    EXPECT_EQ(entry.image.size(), QSize(120, 100));  // the whole art is kept
    const QRect r = entry.painted;
    ASSERT_TRUE(QRect(0, 0, 120, 100).contains(r));
    EXPECT_LT(r.width(), 120);
    // The painted part's edges each hold a pixel; outside it everything is clear.
    auto alphaAt = [&](int x, int y) { return qAlpha(entry.image.pixel(x, y)); };
    bool left = false, top = false;
    for (int y = r.top(); y <= r.bottom(); ++y) left = left || alphaAt(r.left(), y) > 0;
    for (int x = r.left(); x <= r.right(); ++x) top = top || alphaAt(x, r.top()) > 0;
    EXPECT_TRUE(left && top);
    for (int x = 0; x < 120; ++x) EXPECT_EQ(alphaAt(x, std::max(0, r.top() - 1)) > 0, r.top() == 0 && alphaAt(x, 0) > 0);
    const ObraSprite smaller{QStringLiteral("casa"), 2, 60, 40, Season::spring};
    EXPECT_EQ(&smaller.entry(), &entry);
    // A look not painted yet in this run is painted once, whatever its box.
    const ObraSprite fresh{QStringLiteral("casa-%1").arg(++freshLooks), 2, 176, 109, Season::spring};
    const int before = ObraSprite::cached();
    const ObraSprite::Entry& freshEntry = fresh.entry();
    const ObraSprite freshSmaller{fresh.kind, 2, 60, 40, Season::spring};
    EXPECT_EQ(&freshSmaller.entry(), &freshEntry);
    EXPECT_EQ(ObraSprite::cached(), before + 1);
    // Centred, enlarged by its factor.
    const QRectF box = house.spriteRect();
    EXPECT_DOUBLE_EQ(box.width(), r.width() * house.factor());
    EXPECT_DOUBLE_EQ(box.center().x(), 88);
    EXPECT_DOUBLE_EQ(box.center().y(), 54.5);
    // Nothing painted: the whole clear art.
    const ObraSprite unknown{QStringLiteral("nada"), 1, 120, 100, Season::spring};
    EXPECT_EQ(unknown.entry().painted, QRect(0, 0, 120, 100));
    // The painter shows only the painted part.
    EXPECT_EQ(house.painter().source, std::optional<QRect>(r));
    EXPECT_TRUE(house.painter().shouldRepaint(_SpritePainter{&entry.image, QRect(0, 0, 1, 1)}));
}

}  // namespace

namespace {

TEST(Portraits, ViewTakesThePortraitsBox) {
    SpriteView view;
    view.setTree(TreeSprite{speciesByKey(QStringLiteral("roble")), 2, false, 64, Season::spring, false});
    EXPECT_EQ(view.size(), QSize(64, 72));
    view.setObra(ObraSprite{QStringLiteral("gato"), 1, 176, 109, Season::spring});
    EXPECT_EQ(view.size(), QSize(176, 109));
    // Drawn: the painted part shows in the middle of the box, the corners stay clear.
    QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    view.render(&shot, {}, {}, QWidget::RenderFlags());
    EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
    bool painted = false;
    for (int x = 0; x < 176; ++x) painted = painted || qAlpha(shot.pixel(x, 54)) > 0;
    EXPECT_TRUE(painted);
}

}  // namespace
