// The island on scaled displays: at 125 %, 150 %, 175 % and 200 % every device pixel of the
// island's view is painted by the island itself (the sidebar's card, the garden wide and as the
// narrow shell's tab), so nothing a frame before left there shows through as a line.
//
// A display's scale is the platform's, fixed when the application starts: the test runs itself
// once per scale (QT_SCALE_FACTOR) and each run paints the three islands over a device image
// filled with a colour the island never uses, counting what is left of it.
#include "state/task_ops_fixture.h"

#include "garden/scene/diorama_garden.h"
#include "ui/garden/garden_view.h"
#include "ui/navigator_window.h"
#include "ui/shell/garden_nav_card.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cmath>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const char* const kScaleVariable = "VERDANEL_ISLAND_SCALE";
constexpr QRgb kUnused = 0xFFFF00FF;  // no light of the island's palette is pure magenta

class IslandDevicePixelsTest : public TaskOpsTest {
protected:
    void TearDown() override {
        window.reset();
        GardenView::filter() = GardenFilter{};
        flushEvents();
        TaskOpsTest::TearDown();
    }

    // The device pixels of `island`'s view that its painting leaves as they were, painted at a
    // few places of the device (an offset whose scaled position falls between device pixels too).
    // A masked island (the card's rounded one) counts only the pixels well inside its mask.
    QStringList uncovered(DioramaGarden* island, const QString& what) {
        QStringList faults;
        const double dpr = island->devicePixelRatioF();
        for (const int offset : {0, 1, 3}) {
            const QSize device(int(std::ceil((island->width() + offset) * dpr)),
                               int(std::ceil((island->height() + offset) * dpr)));
            QImage image(device, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(kUnused);
            island->render(&image, QPoint(offset, offset), QRegion(), QWidget::DrawChildren);
            const QRegion mask = island->mask().isEmpty() ? QRegion(island->rect()) : island->mask();
            // The view's device pixels: those whose centres lie inside it, away from the mask's edge.
            const QRectF view(QPointF(offset, offset) * dpr, QSizeF(island->size()) * dpr);
            int left = 0;
            QPoint first(-1, -1);
            for (int y = 0; y < image.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const QPointF centre(x + 0.5, y + 0.5);
                    if (!view.adjusted(0.5, 0.5, -0.5, -0.5).contains(centre)) continue;
                    const QPointF logical = centre / dpr - QPointF(offset, offset);
                    bool inside = true;
                    for (const QPoint d : {QPoint(-2, -2), QPoint(2, -2), QPoint(-2, 2), QPoint(2, 2)})
                        inside = inside && mask.contains((logical + QPointF(d) / 2).toPoint());
                    if (!inside || row[x] != kUnused) continue;
                    if (left++ == 0) first = QPoint(x, y);
                }
            }
            if (left > 0)
                faults << QStringLiteral("%1 a %2 (desplazada %3): %4 píxeles sin pintar, el primero en %5,%6")
                              .arg(what)
                              .arg(dpr)
                              .arg(offset)
                              .arg(left)
                              .arg(first.x())
                              .arg(first.y());
        }
        return faults;
    }

    std::unique_ptr<QWidget> window;
};

// The garden's island as the garden page shows it in a window of `size` (wide: beside the projects'
// panel; narrow: the island tab over its sheet).
DioramaGarden* gardenIsland(IslandDevicePixelsTest& test, AppController* ctl, QSize size,
                            std::unique_ptr<QWidget>& window) {
    (void)test;
    GardenView* view = nullptr;
    SectionPageArgs args;
    NavigatorWindow w = openNavigatorWindow(ctl, size, [&] { return view = new GardenView(args); });
    window = std::move(w.window);
    flushEvents();
    processFor(50);
    return view && view->island() ? view->island()->diorama() : nullptr;
}

}  // namespace

TEST_F(IslandDevicePixelsTest, EveryDevicePixelOfTheIslandIsPaintedAtEachScale) {
    const QByteArray scale = qgetenv(kScaleVariable);
    if (scale.isEmpty()) {
        // The parent run: once per scale, in a process of its own.
        for (const char* factor : {"1.25", "1.5", "1.75", "2"}) {
            SCOPED_TRACE(factor);
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(factor));
            env.insert(QString::fromLatin1(kScaleVariable), QString::fromLatin1(factor));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=IslandDevicePixelsTest.EveryDevicePixelOfTheIslandIsPaintedAtEachScale")});
            ASSERT_TRUE(child.waitForFinished(100000));
            const QString output = QString::fromUtf8(child.readAll());
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        }
        return;
    }
    const double dpr = scale.toDouble();
    ctl->createProject(QStringLiteral("Acuarela & <b>óleo</b> 🎨"), std::nullopt);
    ctl->createProject(QStringLiteral("Huerto #casa"), std::nullopt);
    flushEvents();
    QStringList faults;

    for (const QSize size : {QSize(1200, 780), QSize(400, 800)}) {
        DioramaGarden* island = gardenIsland(*this, ctl, size, window);
        ASSERT_TRUE(island);
        ASSERT_DOUBLE_EQ(island->devicePixelRatioF(), dpr);
        ASSERT_FALSE(island->frame().empty());
        faults << uncovered(island, QStringLiteral("el jardín a %1 de ancho").arg(size.width()));
        window.reset();
        flushEvents();
    }

    for (const int width : {232, 257}) {
        NavigatorWindow w = openNavigatorWindow(ctl, {width + 40, 320}, [] { return new GardenNavCard(168); });
        window = std::move(w.window);
        flushEvents();
        auto* card = window->findChild<GardenNavCard*>();
        ASSERT_TRUE(card && card->island());
        ASSERT_FALSE(card->island()->frame().empty());
        faults << uncovered(card->island(), QStringLiteral("la tarjeta de la isla a %1 de ancho").arg(card->width()));
        window.reset();
        flushEvents();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
