// The island panel over a signed-in garden, the garden's header and the selected project's card.
#include "garden_page_fixture.h"

#include "support/ui_driver.h"
#include "ui/garden/garden_header.h"
#include "ui/garden/garden_view.h"
#include "ui/garden/island_cards.h"
#include "ui/garden/island_panel.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "support/fake_animation_clock.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/overlay_host.h"
#include "ui/navigator_window.h"
#include "ui/shell/home_slots.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

class IslandPanelTest : public GardenPageTest {
protected:
    void TearDown() override {
        TolvaMotion::setOverride(std::nullopt);
        GardenPageTest::TearDown();
    }

    IslandPanel* panel(IslandTab tab, std::optional<QString> focus = std::nullopt) {
        showIslandPanel(view, tab, std::move(focus));
        flushEvents();
        return findByKey<IslandPanel>(window.get(), keys::islandPanel());
    }
    void addShells(int amount) {
        store->database().exec(QStringLiteral("INSERT INTO rewards (id, reason, subject, amount, day, week, at)"
                                              " VALUES ('r1', 'orden', '', ?, '2025-03-01', '2025-02-24',"
                                              " '2025-03-01T10:00:00.000Z')"),
                               amount);
    }
};

}  // namespace

TEST_F(IslandPanelTest, DialogFrom760SheetBelowAndShellsOffShowsOnlyTheCollection) {
    open({760, 600});
    IslandPanel* dialog = panel(IslandTab::mercado);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->inSheet());
    EXPECT_EQ(dialog->parentWidget()->height(), 536);
    EXPECT_EQ(dialog->parentWidget()->width(), 640);
    EXPECT_TRUE(key(keys::marketShells()));
    EXPECT_TRUE(key(keys::marketGroups()));
    closeRoute(dialog);
    flushEvents();

    window->resize(759, 600);
    flushEvents();
    IslandPanel* sheet = panel(IslandTab::conchas);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->inSheet());
    EXPECT_TRUE(key(keys::rulesColumn()));
    EXPECT_FALSE(key(keys::islandPanelClose()));
    closeRoute(sheet);
    flushEvents();

    ctl->setShellsEnabled(false);
    flushEvents();
    window->resize(1000, 800);
    flushEvents();
    IslandPanel* collection = panel(IslandTab::mercado);
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->tab(), IslandTab::coleccion);
    EXPECT_FALSE(key(keys::marketShells()));
    EXPECT_FALSE(key(keys::marketGroups()));
    EXPECT_TRUE(key(keys::collectionPeriod()));
    // The collection dialog is only as high as its content, within the limit.
    EXPECT_LE(collection->parentWidget()->height(), 700);
}

TEST_F(IslandPanelTest, FocusSelectsTheCardScrollsToItAndGroupsClearIt) {
    open({800, 500});
    IslandPanel* p = panel(IslandTab::mercado, QStringLiteral("caballo"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state().group, MarketGroup::animales);
    auto* card = findByKey<ObraCard>(p, keys::obraCard(u"caballo1"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isSelected());
    flushEvents();
    // Scrolled (at once under reduced motion) so that the card shows in the viewport.
    QScrollArea* scroll = p->scrollArea();
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    const QRect inViewport(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
    EXPECT_TRUE(scroll->viewport()->rect().intersects(inViewport));

    click(key(keys::marketGroup(u"todas")));
    flushEvents();
    EXPECT_EQ(p->state().group, MarketGroup::todas);
    EXPECT_FALSE(p->state().selected.has_value());
}

TEST_F(IslandPanelTest, TwoQuickPressesOfBuildWriteOneMutation) {
    addShells(100);
    open({1000, 800});
    IslandPanel* p = panel(IslandTab::mercado, QStringLiteral("casa"));
    ASSERT_TRUE(p);
    QWidget* build = key(keys::obraBuild(u"casa2"));
    ASSERT_TRUE(build);
    EXPECT_EQ(static_cast<QAbstractButton*>(build)->text(), QStringLiteral("Construir · 25"));
    EXPECT_TRUE(static_cast<KitButton*>(build)->hasLeading()) << "the shell before the label";
    // Both presses land before the panel rebuilds.
    auto* button = static_cast<QAbstractButton*>(build);
    button->click();
    button->click();
    flushEvents();
    EXPECT_EQ(ops().size(), 1);
    // Deselected after the purchase; the house now shows under construction.
    EXPECT_FALSE(p->state().selected.has_value());
    auto* card = findByKey<ObraCard>(p, keys::obraCard(u"casa2"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text().badge, ObraBadge::building);
}

TEST_F(IslandPanelTest, HeaderChipsSearchAndShellsOff) {
    ctl->createProject(QStringLiteral("Huerto"), std::nullopt);
    open({1000, 700}, true);
    auto* collection = findByKey<QAbstractButton>(window.get(), keys::gardenCollection());
    ASSERT_TRUE(collection);
    const int discovered = view->model().discovered;
    EXPECT_EQ(collection->text(), QStringLiteral("Colección %1/14").arg(discovered));
    EXPECT_FALSE(findVisibleByKey(keys::gardenSearch()));
    EXPECT_TRUE(findVisibleByKey(keys::gardenResources()));
    EXPECT_TRUE(findVisibleByKey(keys::scoreShells()));

    window->resize(420, 700);
    flushEvents();
    EXPECT_EQ(collection->text(), QStringLiteral("%1/14").arg(discovered));
    EXPECT_TRUE(findVisibleByKey(keys::gardenSearch()));

    ctl->setShellsEnabled(false);
    flushEvents();
    EXPECT_FALSE(findVisibleByKey(keys::gardenResources()));
    EXPECT_FALSE(findVisibleByKey(keys::gardenMarket()));
    EXPECT_TRUE(findVisibleByKey(keys::gardenCollection()));

    click(collection);
    flushEvents();
    auto* p = findByKey<IslandPanel>(window.get(), keys::islandPanel());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tab(), IslandTab::coleccion);
}

TEST_F(IslandPanelTest, ShellCounterPulsesOnlyWithMotion) {
    open({1000, 700});
    auto* shell = findByKey<ScoreItem>(window.get(), keys::scoreShells());
    ASSERT_TRUE(shell);
    TolvaMotion::setOverride(true);
    ResourceAnchorRegistry::pulseShell();
    EXPECT_FALSE(shell->pulsing());
    EXPECT_DOUBLE_EQ(shell->pulseScale(), 1.0);
    TolvaMotion::setOverride(false);
    ResourceAnchorRegistry::pulseShell();
    EXPECT_TRUE(shell->pulsing());
}

TEST_F(IslandPanelTest, PlantCardCompletesTheNextTaskWithUndo) {
    const QString id = ctl->createProject(QStringLiteral("Cocina"), std::nullopt);
    seedTask(QStringLiteral("t1"), id, {{"title", "Pintar <b>&</b> lijar"}});
    flushEvents();
    open({1000, 700});
    view->tapPlant(id);
    flushEvents();
    auto* card = findByKey<GardenPlantCard>(window.get(), keys::plantCard());
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->model().next.has_value());
    EXPECT_EQ(card->model().next->title, QStringLiteral("Pintar <b>&</b> lijar"));
    QWidget* check = findByKey(card, keys::plantCardComplete());
    ASSERT_TRUE(check);
    click(check);
    flushEvents();
    EXPECT_TRUE(task(QStringLiteral("t1")).isCompleted());
    click(findVisibleByKey(keys::snackbarAction()));
    flushEvents();
    EXPECT_FALSE(task(QStringLiteral("t1")).isCompleted());

}

TEST_F(IslandPanelTest, AHoveredCardRisesOver120Ms) {
    addShells(100);
    open({1000, 800});
    IslandPanel* p = panel(IslandTab::mercado);
    ASSERT_TRUE(p);
    auto* card = findByKey<ObraCard>(p, keys::obraCard(u"casa2"));
    ASSERT_TRUE(card);
    FakeAnimationClock motion;
    card->grab();  // its first look, at rest
    EXPECT_EQ(card->lift(), 0);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(card, &enter);
    card->grab();
    motion.advance(60);
    EXPECT_GT(card->lift(), 0);
    EXPECT_LT(card->lift(), 1);
    motion.advance(60);
    EXPECT_EQ(card->lift(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    card->grab();
    motion.settle();
    EXPECT_EQ(card->lift(), 0);
}
