// The garden screen's live island: the selected tree's name tag over the island and the island's
// plant buttons reaching the screen's taps; the island card's still island.
#include "state/task_ops_fixture.h"

#include "garden/scene/diorama_garden.h"
#include "support/ui_driver.h"
#include "ui/garden/garden_view.h"
#include "ui/kit/keys.h"
#include "ui/navigator_window.h"
#include "ui/shell/garden_nav_card.h"

#include <QMouseEvent>

using namespace verdanel;
using namespace verdanel::test;

namespace {

class GardenIslandTest : public TaskOpsTest {
protected:
    void TearDown() override {
        // The window goes first because it holds the view. The filter is static and outlives the
        // test, so it is set back to its default for the next one.
        window.reset();
        GardenView::filter() = GardenFilter{};
        flushEvents();
    }
    // The factory lambda holds args by reference and also stores the new view, so it has to run
    // before open returns. Projects a test needs on the island are created before this call.
    void open(QSize size) {
        SectionPageArgs args;
        args.onOpenView = [this](const ViewRef& ref) { opened.append(ref); };
        NavigatorWindow w = openNavigatorWindow(ctl, size, [&] { return view = new GardenView(args); });
        window = std::move(w.window);
        flushEvents();
    }

    std::unique_ptr<QWidget> window;
    // Not owned: the view belongs to the window and must not be used once that is reset.
    GardenView* view = nullptr;
    QList<ViewRef> opened;
};

}  // namespace

TEST_F(GardenIslandTest, SelectedTreeCarriesItsTagAndButtonsTapThrough) {
    // The name contains tags and an ampersand, and the label must repeat it character for
    // character.
    const QString id = ctl->createProject(QStringLiteral("Huerto <b>urbano</b> & más"), std::nullopt);
    flushEvents();
    open({1100, 720});
    DioramaGarden* island = view->island()->diorama();
    ASSERT_TRUE(island->scene());
    EXPECT_TRUE(island->findChildren<PlantTag*>(keys::gardenLabel()).isEmpty());

    // The first tap on the tree's button selects it: its tag stands above the tree.
    auto* button = island->findChild<QAbstractButton*>(keys::gardenIslandPlant(id));
    ASSERT_TRUE(button);
    button->click();
    flushEvents();
    ASSERT_EQ(view->selectedId(), id);
    auto* tag = island->findChild<PlantTag*>(keys::gardenLabel());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->text(), "Huerto <b>urbano</b> & más");
    EXPECT_TRUE(tag->isVisible());
    // The layout gives the tree's foot in art pixels, and the frame turns it into widget
    // coordinates that can be compared with the tag's geometry.
    const island::DioramaPlant* tree = island->scene()->layout().plantOf(id);
    ASSERT_TRUE(tree);
    const QPointF foot = island->frame().toScreen(QPointF(tree->x, tree->y));
    // Screen y grows downwards, so a smaller bottom means that the tag ends above the foot.
    EXPECT_LT(tag->geometry().bottom(), foot.y());
    EXPECT_NEAR(tag->geometry().center().x(), foot.x(), 2);
    // The second opens the project.
    island->findChild<QAbstractButton*>(keys::gardenIslandPlant(id))->click();
    flushEvents();
    // The list collects what both taps opened, so a size of 1 also shows that the first tap only
    // selected.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().is<ListViewRef>());
}

TEST_F(GardenIslandTest, HoveringATreeTagsItWithTheProjectsName) {
    const QString id = ctl->createProject(QStringLiteral("Mudanza <b>a Valencia</b>"), std::nullopt);
    flushEvents();
    open({1100, 720});
    DioramaGarden* island = view->island()->diorama();
    const island::DioramaPlant* tree = island->scene()->layout().plantOf(id);
    ASSERT_TRUE(tree);
    // Three art pixels above the foot puts the pointer on the tree itself.
    const QPointF at = island->frame().toScreen(QPointF(tree->x, tree->y - 3));
    QMouseEvent move(QEvent::MouseMove, at, island->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    // sendEvent delivers the event before it returns, so the hover can be read on the next line
    // without flushing.
    QApplication::sendEvent(island, &move);
    ASSERT_EQ(island->hover().key, id);
    auto* tag = island->findChild<PlantTag*>(keys::gardenHoverLabel());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->text(), "Mudanza <b>a Valencia</b>");
}

TEST_F(GardenIslandTest, AWorksLabelCountsDownUnderARestingPointer) {
    store->database().exec(QStringLiteral("INSERT INTO rewards (id, reason, subject, amount, day, week, at)"
                                          " VALUES ('r1', 'orden', '', 100, '2025-03-01', '2025-02-24',"
                                          " '2025-03-01T10:00:00.000Z')"));
    const int hours = obraBuildHours(QStringLiteral("casa"), 2);
    // The test lets one hour pass and then expects hours - 1, so the work must still be under
    // construction after that.
    ASSERT_GT(hours, 2);
    ctl->buildObra(25, hours, QStringLiteral("casa"), 2);
    flushEvents();
    open({1100, 720});
    DioramaGarden* island = view->island()->diorama();
    ASSERT_TRUE(island->scene());
    // A point of the house on screen.
    std::optional<QPointF> house;
    for (const auto& [key, s] : island->scene()->art().silhouettes) {
        if (key != QLatin1String("obra:casa")) continue;
        // The mask is stored row by row, so i % s.w is the column and i / s.w the row: with a
        // width of 10, i = 23 is column 3 of row 2. Adding 0.5 aims at the middle of the pixel.
        for (int i = 0; i < int(s.mask.size()) && !house; ++i) {
            if (!s.mask[size_t(i)]) continue;
            const QPointF at = island->frame().toScreen(QPointF(s.x + i % s.w + 0.5, s.y + i / s.w + 0.5));
            // A pixel of the house's mask may belong to something else when hit, so the search
            // goes on until the island itself answers with the house.
            const std::optional<diorama::Hit> hit = island->_hitAt(at);
            if (hit && hit->kind == diorama::Hit::obra && hit->name == QLatin1String("casa")) house = at;
        }
    }
    // The optional is dereferenced below, so the test must stop here if no point was found.
    ASSERT_TRUE(house);
    QMouseEvent move(QEvent::MouseMove, *house, island->mapToGlobal(*house), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(island, &move);
    // The tag is looked up on every call, so a replaced widget is no problem. A missing tag gives
    // an empty string, which fails the comparison instead of crashing.
    const auto label = [&] {
        auto* tag = island->findChild<PlantTag*>(keys::gardenHoverLabel());
        return tag ? tag->text() : QString();
    };
    EXPECT_EQ(label(), obraName("casa") + " · faltan " + formatBuildRemaining(std::chrono::hours(hours)));

    // An hour later, the pointer still resting there: the island's minute check reads it again.
    clock.advanceMs(3600 * 1000);
    // The check is called directly, so the test needs no real waiting. No second mouse event is
    // sent: the new text has to come from the pointer position the island already knows.
    island->checkLight();
    EXPECT_EQ(label(), obraName("casa") + " · faltan " + formatBuildRemaining(std::chrono::hours(hours - 1)));
}

TEST_F(GardenIslandTest, IslandCardShowsTheStillIsland) {
    ctl->createProject(QStringLiteral("Acuarela"), std::nullopt);
    flushEvents();
    NavigatorWindow w = openNavigatorWindow(ctl, {300, 300}, [] { return new GardenNavCard(168); });
    window = std::move(w.window);
    flushEvents();
    auto* card = window->findChild<GardenNavCard*>();
    ASSERT_TRUE(card);
    DioramaGarden* island = card->island();
    ASSERT_TRUE(island->scene());
    EXPECT_TRUE(island->inputs().still);
    EXPECT_EQ(island->inputs().plants.size(), ctl->projects().size());
    EXPECT_EQ(island->inputs().extras.bottles, 0);
    EXPECT_FALSE(island->tickerRunning());
    // With this attribute the mouse events pass the island by and reach the card, which is itself
    // the button.
    EXPECT_TRUE(island->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(island->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_FALSE(island->frame().empty());
}

TEST_F(GardenIslandTest, IslandCardsLightFollowsTheControllersClock) {
    ctl->createProject(QStringLiteral("Acuarela"), std::nullopt);
    // Midday and late evening by the controller's clock: whatever the system's hour, the still
    // island shows the light of the controller's moment.
    for (const auto& [hour, light] : {std::pair{13, island::DioramaLight::dia}, std::pair{23, island::DioramaLight::noche}}) {
        // The clock is set before the card is built, so its first light already has to come from
        // this hour.
        clock.setLocal(QDate(2025, 7, 10), QTime(hour, 0));
        flushEvents();
        NavigatorWindow w = openNavigatorWindow(ctl, {300, 300}, [] { return new GardenNavCard(168); });
        window = std::move(w.window);
        flushEvents();
        auto* card = window->findChild<GardenNavCard*>();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->island()->lightMood(), light) << hour;
        // Without this the old window would stay alive while the next one opens, as the assignment
        // above replaces it only afterwards.
        window.reset();
    }
}

TEST_F(GardenIslandTest, IslandCardCountsTheIslandUnderItsNameAndATapOnThemOpensTheGarden) {
    // The slots are shared beyond this test, so they are filled before the card is built and
    // emptied again at the end.
    fillGardenSlots(homeSlots());
    ctl->createProject(QStringLiteral("Acuarela"), std::nullopt);
    flushEvents();
    NavigatorWindow w = openNavigatorWindow(ctl, {300, 300}, [] { return new GardenNavCard(168); });
    window = std::move(w.window);
    flushEvents();
    auto* card = window->findChild<GardenNavCard*>();
    ASSERT_TRUE(card && card->scoreRow());
    for (const char* key : {"marcador-conchas", "marcador-cosechas", "marcador-semanas"})
        EXPECT_TRUE(findVisibleByKey<QWidget>(key)) << key;
    // The counters sit in the band, under the name, and leave the island above them whole.
    const QRect band = card->findChild<QWidget*>(keys::islandBand())->geometry();
    EXPECT_TRUE(band.contains(card->scoreRow()->geometry())) << band.height();
    EXPECT_LE(card->island()->geometry().bottom(), band.top());
    int taps = 0;
    QObject::connect(card, &QAbstractButton::clicked, [&] { ++taps; });
    click(findVisibleByKey<QWidget>("marcador-cosechas"));
    // The tap on a counter must arrive at the card exactly once, neither swallowed by the counter
    // nor doubled.
    EXPECT_EQ(taps, 1);

    ctl->setShellsEnabled(false);
    flushEvents();
    // Switching shells off removes their counter alone, and the one for the weeks stays visible.
    EXPECT_FALSE(findVisibleByKey<QWidget>("marcador-conchas"));
    EXPECT_TRUE(findVisibleByKey<QWidget>("marcador-semanas"));
    homeSlots() = HomeSlots{};
}

TEST_F(GardenIslandTest, IslandCardMakesRoomForASecondLineOfCounters) {
    fillGardenSlots(homeSlots());
    ctl->createProject(QStringLiteral("Acuarela"), std::nullopt);
    flushEvents();
    NavigatorWindow w = openNavigatorWindow(ctl, {210, 300}, [] { return new GardenNavCard(168); });
    window = std::move(w.window);
    flushEvents();
    auto* card = window->findChild<GardenNavCard*>();
    ASSERT_TRUE(card && card->scoreRow());
    const auto counters = [&] {
        QList<QRect> out;
        for (const char* k : {"marcador-conchas", "marcador-cosechas", "marcador-semanas"}) {
            QWidget* item = card->scoreRow()->findChild<QWidget*>(QString::fromLatin1(k));
            // The counters are children of the score row, so their corners are mapped to the card
            // to be comparable with the band. A missing counter becomes a null rectangle, and the
            // order is fixed, with the weeks at index 2.
            out << (item ? QRect(item->mapTo(card, QPoint(0, 0)), item->size()) : QRect());
        }
        return out;
    };
    // Every counter inside the band and the card, with room under the last line.
    const auto outside = [&] {
        // The result lists the rectangles that break a rule, so an empty string means that all is
        // well and a failure shows the offending positions.
        const QRect band = card->findChild<QWidget*>(keys::islandBand())->geometry();
        QStringList out;
        for (const QRect& r : counters()) {
            // QRect::bottom() is the last row inside, hence the + 1. In a card 168 high, a counter
            // with bottom 159 leaves 168 - 2 - 160 = 6, just enough.
            const bool room = card->height() - 2 - (r.bottom() + 1) >= 6;
            if (r.isNull() || !band.contains(r) || !card->rect().contains(r) || !room)
                out << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        return out.join(u' ').toStdString();
    };
    EXPECT_EQ(card->height(), 168);
    EXPECT_EQ(outside(), "");
    // Kept as the reference for the checks below: extra lines must make the card taller, not the
    // island smaller.
    const int island = card->island()->height();

    // Large counts arrive: the weeks go to a second line, 4 px under the first, and the card grows
    // by it; the island keeps its height.
    store->database().exec(QStringLiteral("INSERT INTO rewards (id, reason, subject, amount, day, week, at)"
                                          " VALUES ('r1', 'orden', '', 2000000000, '2025-03-01', '2025-02-24',"
                                          " '2025-03-01T10:00:00.000Z')"));
    ctl->createProject(QStringLiteral("Huerto <b>urbano</b> & más"), std::nullopt);  // the controller notifies
    flushEvents();
    // This makes sure the large number has reached the card. Otherwise the measurements below
    // would describe the old layout.
    ASSERT_EQ(card->scoreRow()->findChild<QWidget*>(keys::scoreShells())->accessibleName(),
              QStringLiteral("2000000000"));
    const QList<QRect> lines = counters();
    // Since bottom() is the last row inside, the gap needs the - 1: a bottom of 140 and a top of
    // 145 leave 4 rows between.
    EXPECT_EQ(lines[2].top() - lines[0].bottom() - 1, 4) << "the weeks on a line of their own";
    EXPECT_GT(card->height(), 168);
    EXPECT_EQ(card->island()->height(), island);
    EXPECT_EQ(outside(), "");

    // A wider sidebar takes them on one line again; a narrower one wraps them anew.
    window->resize(340, 300);
    flushEvents();
    EXPECT_EQ(counters()[2].top(), counters()[0].top());
    // The growth has to be undone too: back on one line, the card returns to its base height.
    EXPECT_EQ(card->height(), 168);
    EXPECT_EQ(outside(), "");
    window->resize(180, 300);
    flushEvents();
    EXPECT_GT(card->height(), 168);
    EXPECT_EQ(card->island()->height(), island);
    EXPECT_EQ(outside(), "");
    // Empties the shared slots so that the next test does not start with these counters.
    homeSlots() = HomeSlots{};
}
