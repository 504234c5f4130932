// The live island view: scene reuse, the light timer, motion and the clock, the buttons for
// assistive technology, taps and the hover label. Fake ticker and clock, no sleeps.
#include "garden/diorama_fixture.h"
#include "garden/scene/diorama_garden.h"

#include "records/clock.h"
#include "support/ui_driver.h"
#include "ui/kit/keys.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::test;
using island::DioramaLight;

namespace {

// Lets a test play the passing of time: at() takes milliseconds since the current run began and
// emits them as microseconds. It emits even when stopped, so tests check `active` themselves, and
// `starts` tells a restart from a run that simply went on.
class FakeTicker : public DioramaTicker {
public:
    void start() override { active = true; ++starts; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void at(qint64 ms) { emit tick(ms * 1000); }
    bool active = false;
    int starts = 0;
};

// Equal arguments give equal inputs, which the scene-reuse tests rely on. The day runs from 8:00
// to 20:00 in minutes, so the fixture's 13:00 falls in daylight. The extras ask for two hens and a
// cat, three animals in all, and one bottle.
GardenSceneInputs garden(int plants = 3) {
    GardenSceneInputs in;
    for (int i = 0; i < plants; ++i) in.plants.append(handPlant(QStringLiteral("p%1").arg(i), PlantStage::young));
    in.ambience = {Season::summer, false};
    in.daylight.dayStart = 8 * 60;
    in.daylight.dayEnd = 20 * 60;
    in.extras.animals = {{"gallinas", 2}, {"gato", 1}};
    in.extras.bottles = 1;
    return in;
}

// Holds a view wired to a fake clock and a fake ticker, plus a record of what its callbacks
// report. `clock` is declared before `view` so that the view, which is given its address, is
// destroyed first.
class DioramaGardenTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.setLocal(QDate(2025, 7, 10), QTime(13, 0));
        view = std::make_unique<DioramaGarden>(nullptr, &clock);
        auto t = std::make_unique<FakeTicker>();
        // The raw pointer is taken before the move hands ownership to the view; it is valid only
        // as long as the view keeps this ticker.
        ticker = t.get();
        view->setTicker(std::move(t));
        // The lambda reads `reduced` at each call, so a test changes the setting by flipping the
        // field and giving the inputs again.
        view->setReducedMotion([this] { return reduced; });
        view->resize(900, 600);
    }
    // Passing false leaves onTapObra empty, which is how a test asks for a view without animal
    // buttons.
    void callbacks(bool obras = true) {
        DioramaCallbacks cb;
        cb.onTapPlant = [this](const GardenPlant& p) { taps << "plant:" + p.id; };
        cb.onTapBottle = [this](int i) { taps << QStringLiteral("bottle:%1").arg(i); };
        if (obras) cb.onTapObra = [this](const QString& k) { taps << "obra:" + k; };
        cb.onHoverLabel = [this](const QString& key) -> std::optional<QString> {
            ++labelsBuilt;
            return key == u"botella" ? QStringLiteral("Botella: una tarea atascada") : "Nombre de " + key;
        };
        view->setCallbacks(cb);
    }
    // The index counts in the layout's order, which need not be that of the inputs, so tests read
    // the plant's id back from the layout. The point lies 6 art pixels above the plant's own and
    // is converted with the current frame, so inputs must be set first and a later zoom or pan
    // makes the result stale.
    QPoint plantCentre(int i) const {
        const auto f = view->frame();
        const island::DioramaPlant& p = view->scene()->layout().plants[size_t(i)];
        return f.toScreen(QPointF(p.x, p.y - 6)).toPoint();
    }

    FakeClock clock;
    std::unique_ptr<DioramaGarden> view;
    FakeTicker* ticker = nullptr;
    bool reduced = false;
    QStringList taps;
    int labelsBuilt = 0;
};

TEST_F(DioramaGardenTest, SceneIsKeptUntilItsKeyChanges) {
    view->setInputs(garden());
    diorama::Scene* first = view->scene();
    GardenSceneInputs in = garden();
    // Selection, label and insets change what is shown around the island but are not part of the
    // scene's key; a plant's stage, changed further down, is.
    in.selectedId = "p1";
    in.label = "Proyecto p1";
    in.insets = QMargins(0, 0, 408, 0);
    view->setInputs(in);
    EXPECT_EQ(view->scene(), first);
    in.plants[1].stage = PlantStage::tree;
    view->setInputs(in);
    EXPECT_NE(view->scene(), first);
}

// An island painted before is taken again for its own key only, and is the island painting it
// anew gives.
TEST_F(DioramaGardenTest, AnIslandPaintedBeforeIsTakenAgainOnlyForItsOwnKey) {
    GardenSceneInputs other = garden();
    other.plants[1].stage = PlantStage::tree;
    const auto first = diorama::Scene::build(garden());
    const auto changed = diorama::Scene::build(other);
    // Built after a different island, so a painting taken from the wrong key would show up in the
    // comparisons.
    const auto again = diorama::Scene::build(garden());
    // Without this, the next build could take the stored painting again, and the test would
    // compare it with itself instead of with a new one.
    diorama::Scene::forgetPainted();
    const auto fresh = diorama::Scene::build(garden());
    EXPECT_EQ(again->image(DioramaLight::dia), fresh->image(DioramaLight::dia));
    EXPECT_EQ(first->image(DioramaLight::dia), fresh->image(DioramaLight::dia));
    EXPECT_NE(changed->image(DioramaLight::dia), fresh->image(DioramaLight::dia));
    EXPECT_EQ(again->layout().plants.size(), fresh->layout().plants.size());
}

TEST_F(DioramaGardenTest, ALightChangeRebuildsWithOneNewImage) {
    view->setInputs(garden());
    // Grabbing renders the view, so the image for the current light has been asked for before
    // imagesMade() is read.
    view->grab();
    diorama::Scene* scene = view->scene();
    EXPECT_EQ(view->lightMood(), DioramaLight::dia);
    EXPECT_EQ(scene->imagesMade(), 1);
    EXPECT_EQ(view->lightTimer()->interval(), 60000);
    EXPECT_TRUE(view->lightTimer()->isActive());
    clock.setLocal(QDate(2025, 7, 10), QTime(13, 30));
    // Called directly in place of waiting for the 60-second timer. At 13:30 the light is still
    // that of 13:00; 23:00 is past the 20:00 day end and needs the second image.
    view->checkLight();
    view->grab();
    EXPECT_EQ(scene->imagesMade(), 1) << "same light, nothing rebuilt";
    clock.setLocal(QDate(2025, 7, 10), QTime(23, 0));
    view->checkLight();
    view->grab();
    EXPECT_EQ(view->lightMood(), DioramaLight::noche);
    EXPECT_EQ(view->scene(), scene);
    EXPECT_EQ(scene->imagesMade(), 2);
    clock.setLocal(QDate(2025, 7, 10), QTime(13, 0));
    view->checkLight();
    view->grab();
    EXPECT_EQ(scene->imagesMade(), 2) << "the day image is reused";
}

TEST_F(DioramaGardenTest, MotionFollowsStillModeAndReducedMotion) {
    struct Case {
        bool still, reduced, always, runs;
    };
    // Columns are still, reduced, always and the expected result. The last two rows fix the
    // precedence: motionAlways overrides reduced motion, but still mode overrides motionAlways.
    const std::vector<Case> cases{
        {false, false, false, true}, {false, true, false, false}, {false, true, true, true}, {true, false, true, false}};
    for (const Case& c : cases) {
        // Set before setInputs(), the call after which the view is expected to have taken up the
        // new setting.
        reduced = c.reduced;
        GardenSceneInputs in = garden();
        in.still = c.still;
        in.motionAlways = c.always;
        view->setInputs(in);
        EXPECT_EQ(view->animating(), c.runs) << c.still << c.reduced << c.always;
        EXPECT_EQ(view->tickerRunning(), c.runs) << c.still << c.reduced << c.always;
    }
}

TEST_F(DioramaGardenTest, ClockPublishesEvery50MsAndResumesAfterAStop) {
    view->setInputs(garden());
    ASSERT_TRUE(ticker->active);
    std::vector<double> published;
    QObject::connect(view.get(), &QObject::destroyed, [] {});
    // The times straddle the 50 ms limit: 30 and 49 come too early, 50 publishes, 80 and 99 are
    // only 30 and 49 later, 100 publishes again. 151 publishes as 0.151, so the clock carries the
    // real time and is not rounded to a multiple of 50.
    for (qint64 ms : {0, 30, 49, 50, 80, 99, 100, 151}) {
        const double before = view->clock();
        ticker->at(ms);
        if (view->clock() != before) published.push_back(view->clock());
    }
    EXPECT_EQ(published, (std::vector<double>{0.05, 0.1, 0.151}));
    // Stopped and started again: the new run counts from zero, the scene goes on from 0.151.
    reduced = true;
    view->setInputs(garden());
    EXPECT_FALSE(ticker->active);
    reduced = false;
    view->setInputs(garden());
    EXPECT_EQ(ticker->starts, 2);
    ticker->at(20);
    // The limit applies to the new run as well: 20 ms is too soon to publish, so the clock still
    // shows the old value until 60 ms adds 0.06.
    EXPECT_DOUBLE_EQ(view->clock(), 0.151);
    ticker->at(60);
    EXPECT_DOUBLE_EQ(view->clock(), 0.151 + 0.06);
}

TEST_F(DioramaGardenTest, TickerRestsWhileHidden) {
    view->setInputs(garden());
    view->show();
    ticker->at(120);
    view->hide();
    EXPECT_FALSE(ticker->active);
    view->setInputs(garden());
    EXPECT_FALSE(ticker->active) << "a build while hidden does not start it";
    view->show();
    EXPECT_TRUE(ticker->active);
    ticker->at(50);
    // The 0.12 s reached before hiding is kept, and the new run adds its 0.05 s.
    EXPECT_DOUBLE_EQ(view->clock(), 0.17);
}

TEST_F(DioramaGardenTest, StillModeHasNoButtonsLabelsOrPointer) {
    // Callbacks, a selection and a label are all supplied, so the buttons, label and hits can be
    // missing only because of still mode.
    callbacks();
    GardenSceneInputs in = garden();
    in.still = true;
    in.selectedId = "p0";
    in.label = "Proyecto p0";
    view->setInputs(in);
    EXPECT_TRUE(view->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(view->findChild<QWidget*>(keys::gardenLabel()), nullptr);
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(view->tickerRunning());
    EXPECT_EQ(view->_hitAt(plantCentre(0)), std::nullopt);
}

TEST_F(DioramaGardenTest, ButtonsAnnouncePlantsAndAnimals) {
    callbacks();
    view->setInputs(garden());
    EXPECT_EQ(view->accessibleName(), "Isla del Jardín con 3 plantas");
    auto* plant = view->findChild<QAbstractButton*>(keys::gardenIslandPlant(u"p1"));
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->accessibleName(), "Proyecto p1, Árbol joven");
    // The buttons let mouse events through to the view, which does its own hit testing, yet remain
    // reachable by Tab. click() fires the button directly and so is not affected by that
    // attribute.
    EXPECT_TRUE(plant->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(plant->focusPolicy(), Qt::TabFocus);
    plant->click();
    EXPECT_EQ(taps, QStringList{"plant:p1"});
    QStringList animals;
    // Indices follow the scene's animals. Each name is collected from its button, so the count of
    // 3 shows that both hens have one of their own.
    for (int i = 0; i < int(view->scene()->art().animals.size()); ++i)
        if (auto* b = view->findChild<QAbstractButton*>(keys::gardenIslandAnimal(i))) animals << b->accessibleName();
    EXPECT_EQ(animals.size(), 3);
    EXPECT_TRUE(animals.contains("Gallinas"));
    EXPECT_TRUE(animals.contains("Gato"));
    // Without the works' callback there are no animal buttons.
    callbacks(false);
    EXPECT_EQ(view->findChild<QAbstractButton*>(keys::gardenIslandAnimal(0)), nullptr);
    GardenSceneInputs one = garden(1);
    view->setInputs(one);
    EXPECT_EQ(view->accessibleName(), "Isla del Jardín con 1 planta");
    view->setInputs(garden(0));
    EXPECT_EQ(view->accessibleName(), "Isla del Jardín con 0 plantas");
}

TEST_F(DioramaGardenTest, ASingleTapWaitsAndADoubleTapZooms) {
    callbacks();
    view->setInputs(garden());
    view->show();
    const QPoint at = plantCentre(0);
    ASSERT_TRUE(view->_hitAt(at));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(view->tapPending());
    EXPECT_TRUE(taps.isEmpty());
    // Stands in for the wait that would otherwise confirm no second click is coming.
    view->firePendingTap();
    EXPECT_EQ(taps, QStringList{"plant:" + view->scene()->layout().plants[0].plant.id});
    // Cleared so that the later check proves the double click reported no tap at all.
    taps.clear();
    // A double click: the pending tap is dropped and the island zooms in around the point.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(view->tapPending());
    EXPECT_EQ(view->zoomPan().zoom, 1);
    EXPECT_TRUE(taps.isEmpty());
    // A press moved past the drag distance pans instead of tapping.
    const QPointF pan = view->zoomPan().pan;
    QTest::mousePress(view.get(), Qt::LeftButton, {}, at);
    // Built by hand so that the move carries the held left button, which makes it a drag, and
    // reaches the view without moving the real pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)), view->mapToGlobal(QPointF(at + QPoint(30, 0))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at + QPoint(30, 0));
    EXPECT_FALSE(view->tapPending());
    EXPECT_GT(view->zoomPan().pan.x(), pan.x());
}

TEST_F(DioramaGardenTest, WheelZoomsOneLevelPer120Units) {
    callbacks();
    view->setInputs(garden());
    const QPoint at(450, 300);
    // Only the vertical angle delta is filled in; the pixel delta stays null.
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(at), view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, dy), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &e);
    };
    wheel(40);
    wheel(40);
    // Two moves of 40 add up to 80, short of 120. The third completes the step and leaves no
    // remainder, so the single -120 below goes back exactly one level.
    EXPECT_EQ(view->zoomPan().zoom, 0);
    wheel(40);
    EXPECT_EQ(view->zoomPan().zoom, 1);
    wheel(-120);
    EXPECT_EQ(view->zoomPan().zoom, 0);
}

TEST_F(DioramaGardenTest, HoverLabelFollowsThePointerAndIsBuiltOncePerKey) {
    callbacks();
    view->setInputs(garden());
    view->show();
    // No button is held, so the view sees a hover and not a drag.
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view.get(), &e);
    };
    const QPoint bottle = view->frame().toScreen(QPointF(view->scene()->layout().bottles[0])).toPoint();
    move(bottle);
    auto* box = view->findChild<QWidget*>(keys::gardenHoverBox());
    ASSERT_TRUE(box);
    auto* tag = box->findChild<PlantTag*>(keys::gardenHoverLabel());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->text(), "Botella: una tarea atascada");
    EXPECT_EQ(view->hover().key, std::nullopt);
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    // QRect::bottom() is the last row inside the box, hence the + 1 for its true lower edge, which
    // sits 18 pixels above the pointer. The left edge lies 120 pixels left of the pointer.
    EXPECT_EQ(box->geometry().bottom() + 1, bottle.y() - 18);
    EXPECT_EQ(box->geometry().x() + 120, bottle.x());
    // A small move that stays on the bottle: the same box must shift down by 1 with the pointer,
    // and the label callback must not run again.
    move(bottle + QPoint(2, 1));
    EXPECT_EQ(view->findChild<QWidget*>(keys::gardenHoverBox()), box) << "moved, not rebuilt";
    EXPECT_EQ(box->geometry().bottom() + 1, bottle.y() + 1 - 18);
    EXPECT_EQ(labelsBuilt, 1);
    // On the selected plant no hover label shows.
    GardenSceneInputs in = garden();
    // Taken from the layout because plantCentre(0) also counts there; "p0" might name a plant
    // somewhere else.
    in.selectedId = view->scene()->layout().plants[0].plant.id;
    in.label = "Seleccionado";
    view->setInputs(in);
    move(plantCentre(0));
    EXPECT_EQ(view->findChild<QWidget*>(keys::gardenHoverBox()), nullptr);
    auto* label = view->findChild<PlantTag*>(keys::gardenLabel());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Seleccionado");
    // Leaving clears the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(view->hover().hovering);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
