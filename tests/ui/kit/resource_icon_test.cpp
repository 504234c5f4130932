/*
 * Checks the tone function, the resource pictures and the registry of counters that pictures can
 * aim at. Pictures are painted into plain images and compared by their opaque box or pixel for
 * pixel, also against what the widget shows after a theme switch. The registry and its pulse
 * counter are static and shared by the process, so their test measures from the values it finds
 * and unregisters what it added.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "../harness.h"
#include "support/ui_driver.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/theme.h"

using namespace verdanel;
using test::flushEvents;

namespace {

QImage render(Resource r, int size, const TolvaTokens& tokens) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the transparent fill lets inkBox tell drawn from
    // undrawn.
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintResource(p, QRectF(0, 0, size, size), r, tokens);
    return img;
}

// Where a picture is drawn (its opaque box), as fractions of its side.
QRectF inkBox(const QImage& img) {
    // The box starts inside out, so the first opaque pixel sets all four sides. An alpha of 128 or
    // less is skipped, which leaves faint antialiased edges out of the box.
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128) {
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            }
    const double s = img.width();
    // The last column and row belong to the box, hence the + 1. An image with nothing opaque gives
    // a negative width and height.
    return QRectF(l / s, t / s, (r - l + 1) / s, (b - t + 1) / s);
}

}  // namespace

TEST(ResourceTone, ReplacesLightnessAndSaturationKeepingHueAndAlpha) {
    const QColor c = QColor::fromHslF(0.1f, 0.5f, 0.5f, 0.8f);
    // Without a third argument the saturation stays as it was.
    const QColor a = resourceTone(c, 0.86);
    EXPECT_NEAR(a.hslHueF(), 0.1, 0.01);
    EXPECT_NEAR(a.hslSaturationF(), 0.5, 0.01);
    EXPECT_NEAR(a.lightnessF(), 0.86, 0.01);
    EXPECT_NEAR(a.alphaF(), 0.8, 0.01);
    // Lightness 1.7 ends at 1 and saturation -0.3 at 0. Hue is not checked here, since a colour
    // without saturation has none.
    const QColor b = resourceTone(c, 1.7, -0.3);  // clamped
    EXPECT_NEAR(b.lightnessF(), 1.0, 0.01);
    EXPECT_NEAR(b.hslSaturationF(), 0.0, 0.01);
}

TEST(ResourceIcon, OnePictureAtEveryScaleInTheThemesColours) {
    for (Resource r : {Resource::shell, Resource::harvest, Resource::week}) {
        const QRectF small = inkBox(render(r, 20, TolvaTokens::light()));
        const QRectF big = inkBox(render(r, 200, TolvaTokens::light()));
        // At 20 pixels a side, 0.06 is 1.2 pixels and 0.1 is 2: room for rounding to whole pixels
        // at the small size.
        EXPECT_NEAR(small.left(), big.left(), 0.06);
        EXPECT_NEAR(small.top(), big.top(), 0.06);
        EXPECT_NEAR(small.width(), big.width(), 0.1);
        EXPECT_NEAR(small.height(), big.height(), 0.1);
        EXPECT_NE(render(r, 48, TolvaTokens::light()), render(r, 48, TolvaTokens::dark()));
    }
    // A box wider than high is scaled by its width.
    QImage wide(48, 24, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&wide);
        paintResource(p, QRectF(0, 0, 48, 24), Resource::week, TolvaTokens::light());
    }
    // The picture keeps its shape and starts at the top, so the 24 rows present equal the upper
    // half of the 48-pixel square; the rest falls off the image.
    EXPECT_EQ(wide.copy(0, 0, 48, 24), render(Resource::week, 48, TolvaTokens::light()).copy(0, 0, 48, 24));

    // The widget follows the theme: in dark it draws the dark tokens' colours.
    ThemeManager& tm = test::testTheme();
    // Made while the theme is light, so the dark image below can come only from following the
    // switch.
    ResourceIcon icon(Resource::harvest, 48);
    tm.set(Brightness::dark, Season::summer);
    flushEvents();
    // QImage comparison also requires equal formats, and grab() does not promise the one render()
    // uses.
    const QImage shownDark = icon.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shownDark, render(Resource::harvest, 48, tm.tokens()));
    EXPECT_EQ(tm.tokens().accent, TolvaTokens::dark().accent);
    tm.set(Brightness::light, Season::summer);
}

TEST(ResourceAnchorRegistry, NewestLaidOutCounterWinsInsideTheWindow) {
    QWidget window;
    window.resize(400, 300);
    auto* older = new QWidget(&window);
    older->setGeometry(10, 20, 40, 30);
    auto* newer = new QWidget(&window);
    newer->setGeometry(200, 100, 20, 20);
    auto* offscreen = new QWidget(&window);
    offscreen->setGeometry(-100, -60, 20, 20);
    window.show();
    flushEvents();
    EXPECT_FALSE(ResourceAnchorRegistry::shellTargetCenter(&window).has_value());

    // Other counters may already be registered in this process, so the counts are taken relative
    // to this one.
    const int before = ResourceAnchorRegistry::shellTargetCount();
    ResourceAnchorRegistry::registerShellTarget(older);
    // A second registration of the same widget adds no entry.
    ResourceAnchorRegistry::registerShellTarget(older);
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCount(), before + 1);
    ResourceAnchorRegistry::unregisterShellTarget(&window);  // never registered: nothing changes
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCount(), before + 1);
    // The centre in window coordinates: 10 + 40 / 2 = 30 and 20 + 30 / 2 = 35.
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCenter(&window), QPointF(30, 35));

    ResourceAnchorRegistry::registerShellTarget(newer);
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCenter(&window), QPointF(210, 110));
    newer->hide();  // not laid out: the older one again
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCenter(&window), QPointF(30, 35));
    newer->show();
    delete newer;  // gone: the older one again, and its entry drops out
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCenter(&window), QPointF(30, 35));
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCount(), before + 1);

    // Although it is the newest, its centre (-90, -50) lies outside the window, so the search goes
    // on to the older one.
    ResourceAnchorRegistry::registerShellTarget(offscreen);  // above and left of the window
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCenter(&window), QPointF(30, 35));
    ResourceAnchorRegistry::unregisterShellTarget(older);
    // The offscreen counter is still registered here, but it does not qualify, so there is no
    // target.
    EXPECT_FALSE(ResourceAnchorRegistry::shellTargetCenter(&window).has_value());
    QWidget otherWindow;
    EXPECT_FALSE(ResourceAnchorRegistry::shellTargetCenter(&otherWindow).has_value());
    ResourceAnchorRegistry::unregisterShellTarget(offscreen);
    EXPECT_EQ(ResourceAnchorRegistry::shellTargetCount(), before);

    QSignalSpy pulses(&ResourceAnchorRegistry::instance(), &ResourceAnchorRegistry::shellPulseChanged);
    const int pulse = ResourceAnchorRegistry::shellPulse();
    ResourceAnchorRegistry::pulseShell();
    ResourceAnchorRegistry::pulseShell();
    EXPECT_EQ(ResourceAnchorRegistry::shellPulse(), pulse + 2);
    ASSERT_EQ(pulses.size(), 2);
    // The signal carries the new counter value, not a step: the second one reports the starting
    // value plus 2.
    EXPECT_EQ(pulses[1][0].toInt(), pulse + 2);
}
