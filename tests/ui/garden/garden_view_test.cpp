// The garden page with a signed-in controller in a shown window: the panel and its filter, the
// project cards, the island's taps and planting a project.
#include "garden_page_fixture.h"

#include "support/ui_driver.h"
#include "ui/garden/garden_view.h"
#include "ui/garden/project_card.h"
#include "ui/garden/project_composer.h"
#include "ui/garden/projects_panel.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/icon_tile_button.h"
#include "ui/kit/keys.h"
#include "ui/navigator_window.h"
#include "ui/shell/home_slots.h"
#include "ui/spaces/area_composer.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

class GardenViewTest : public GardenPageTest {
protected:
    void SetUp() override {
        GardenPageTest::SetUp();
        // The slot only records which list asked for its menu and where. No menu opens, so a test
        // can go on clicking the page after a right click.
        homeSlots().showSpaceActions = [this](QWidget*, const TaskList& list, QPoint at,
                                              std::function<void(const ViewRef&)>) { menus.append({list.id, at}); };
    }

    QString project(const QString& name, ProjectStatus status = ProjectStatus::growing,
                    std::optional<QString> area = std::nullopt) {
        const QString id = ctl->createProject(name, area);
        // A new project is already growing, so the status is written only when another one is
        // wanted.
        if (status != ProjectStatus::growing) ctl->setProjectStatus(id, status);
        flushEvents();
        return id;
    }
    bool shows(const QString& k) {
        QWidget* w = findVisibleByKey(k);
        return w != nullptr;
    }
    // The label is dereferenced unchecked, so this needs an open page that has its panel, which an
    // empty garden does not show.
    QString countText() { return findByKey<QLabel>(window.get(), keys::gardenPanelCount())->text(); }

    QList<std::pair<QString, QPoint>> menus;
};

bool isListRef(const ViewRef& ref, const QString& id) {
    // The kind of view is checked first: as<ListViewRef>() is dereferenced only when the ref is
    // one.
    return ref.is<ListViewRef>() && ref.as<ListViewRef>()->listId == id;
}

}  // namespace

TEST_F(GardenViewTest, WideAndNarrowLayoutsAndTheEmptyGarden) {
    // Whatever projects the task fixture starts with are deleted, since a single one left would
    // keep the page out of its empty state.
    for (const TaskList& p : ctl->projects()) ctl->deleteList(p.id);
    flushEvents();
    open({1000, 700});
    EXPECT_TRUE(shows(keys::gardenEmpty()));
    EXPECT_FALSE(key(keys::gardenPanel()));

    // Created while the page is open: the empty state has to give way to the panel and the card by
    // a refresh, without a new page.
    const QString id = project(QStringLiteral("Huerto"));
    EXPECT_FALSE(key(keys::gardenEmpty()));
    EXPECT_TRUE(shows(keys::projectCard(id)));
    EXPECT_FALSE(key(keys::gardenSheet()));  // the side panel

    // The same page is narrowed instead of opened anew, so the side panel has to turn into the
    // sheet in place, with the project's card still in it.
    window->resize(759, 700);
    flushEvents();
    EXPECT_FALSE(view->model().wide);
    EXPECT_TRUE(shows(keys::gardenSheet()));
    EXPECT_DOUBLE_EQ(view->sheetFraction(), 0.38);
    EXPECT_TRUE(shows(keys::projectCard(id)));

    // Dragged by its handle, the sheet stays within 14 % and 92 % and snaps when let go.
    QWidget* handle = view->panel()->handle();
    ASSERT_TRUE(handle);
    // Taken once, before the drag. The handle moves along with the sheet, so later positions are
    // counted from this fixed start; mapping the handle again on each move would add the sheet's
    // own movement to the pointer's.
    const QPointF start = handle->mapToGlobal(QPointF(10, 5));
    const auto send = [&](QEvent::Type type, double dy) {
        const QPointF local(10, 5);
        const QPointF global = start + QPointF(0, dy);
        // In a release event the button that went up is no longer among those held, hence NoButton
        // there and LeftButton for the press and the moves.
        QMouseEvent e(type, local, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, 0);
    // Up by the window's whole height: 0.38 + 700/700 would be 1.38, so the upper limit of 0.92
    // has to hold it.
    send(QEvent::MouseMove, -700);
    EXPECT_DOUBLE_EQ(view->sheetFraction(), 0.92);
    // The distance counts from the press, not from the previous move or the limit it ran into:
    // 0.38 + 140/700 = 0.58.
    send(QEvent::MouseMove, -0.2 * 700);
    EXPECT_NEAR(view->sheetFraction(), 0.58, 0.001);
    // Let go at the same 0.58, the sheet does not stay there but goes back to 0.38.
    send(QEvent::MouseButtonRelease, -0.2 * 700);
    EXPECT_DOUBLE_EQ(view->sheetFraction(), 0.38);
}

TEST_F(GardenViewTest, TreeTapsSelectThenOpenAndTheCardCloses) {
    const QString a = project(QStringLiteral("A")), b = project(QStringLiteral("B"));
    open({1000, 700});
    view->tapPlant(a);
    EXPECT_EQ(view->selectedId(), a);
    EXPECT_TRUE(shows(keys::plantCard()));
    // A tap on another tree only moves the selection. A tap opens the project when its tree is the
    // selected one already, which is why `opened` is still empty here and holds one ref after the
    // next tap.
    view->tapPlant(b);
    EXPECT_EQ(view->selectedId(), b);
    EXPECT_TRUE(opened.isEmpty());
    view->tapPlant(b);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(isListRef(opened[0], b));
    // Closing the card also clears the selection, so the next tap on that tree would select it
    // again and not open it.
    click(key(keys::gardenCardClose()));
    EXPECT_FALSE(view->selectedId());
    EXPECT_FALSE(shows(keys::plantCard()));
}

TEST_F(GardenViewTest, APageBuiltForTheOtherShellStartsWithTheTreeChosenOnThisOne) {
    const QString a = project(QStringLiteral("Huerto <b>urbano</b> 🌱"));
    open({400, 800});
    // Without a chosen tree the page publishes nothing to carry over: the property is not merely
    // empty, it is not set. After a tap it holds the project's id as a plain string.
    EXPECT_FALSE(view->property(kCarriedState).isValid());
    view->tapPlant(a);
    const QVariant carried = view->property(kCarriedState);
    EXPECT_EQ(carried, QVariant(a));
    SectionPageArgs args;
    args.carried = carried;
    // Lives in the test's body with the window as its parent. It is destroyed at the end of the
    // body, before TearDown resets the window, and so leaves the parent's children before the
    // parent deletes them.
    GardenView wide(args, window.get());
    EXPECT_EQ(wide.selectedId(), a);
    // The carried id also has to lead to a project in the model. With none selected the comparison
    // is made with an empty string, so the test fails there without reading an empty value.
    EXPECT_EQ(wide.model().selected ? wide.model().selected->id : QString(), a);
}

TEST_F(GardenViewTest, CardsOpenHarvestAndAskForTheMenu) {
    const QString id = project(QStringLiteral("Terminado"));
    // The project's only task is completed, and its card then offers the harvest.
    seedTask(QStringLiteral("t1"), id, {{"completed_at", "2025-07-01T10:00:00.000Z"}});
    flushEvents();
    open({1000, 700});
    auto* card = findByKey<ProjectCard>(window.get(), keys::projectCard(id));
    ASSERT_TRUE(card);
    QWidget* harvest = findByKey(card, keys::projectCardHarvest());
    ASSERT_TRUE(harvest);
    // The right click comes first and must open nothing: after the left click below `opened` holds
    // exactly one ref.
    click(card, Qt::RightButton, QPoint(20, 20));
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].first, id);
    // The menu's place is in screen coordinates, so the click's point is mapped from the card
    // before comparing.
    EXPECT_EQ(menus[0].second, card->mapToGlobal(QPoint(20, 20)));
    click(card, Qt::LeftButton, QPoint(20, 20));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(isListRef(opened[0], id));

    click(harvest);
    flushEvents();
    EXPECT_EQ(ctl->listById(id)->stage(), ProjectStatus::harvested);
    // Looked up again, because the refresh after the harvest may have replaced the card that the
    // old pointer names.
    card = findByKey<ProjectCard>(window.get(), keys::projectCard(id));
    EXPECT_TRUE(findByKey(card, keys::stageChip()));
    EXPECT_FALSE(findByKey(card, keys::projectCardBar()));
}

TEST_F(GardenViewTest, ProjectCardsReadTheirDatesAtTheGardensTime) {
    const QString id = project(QStringLiteral("Mudanza"));
    // Tomorrow is counted from the fixture's clock, the one the card has to read too. With the
    // machine's date the word shown would depend on the day the test runs.
    ctl->updateListMeta(id, QJsonObject{{"target_date", isoDate(clock.today().addDays(1))}});
    flushEvents();
    open({1000, 700});
    auto* card = findByKey<ProjectCard>(window.get(), keys::projectCard(id));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->content().detail, QStringLiteral("Mañana"));
    // A day later by the controller's clock, at the next refresh.
    clock.advanceDays(1);
    // The rename has nothing to do with the project. It is a change that makes the page refresh,
    // and with the clock one day on the same target date now reads as today.
    ctl->setIslandName(QStringLiteral("Otra"));
    flushEvents();
    EXPECT_EQ(findByKey<ProjectCard>(window.get(), keys::projectCard(id))->content().detail, QStringLiteral("Hoy"));
}

TEST_F(GardenViewTest, NamesShowAsWritten) {
    const QString id = project(QStringLiteral("<b>Casa</b> & jardín"));
    open({1000, 700});
    auto* card = findByKey<ProjectCard>(window.get(), keys::projectCard(id));
    ASSERT_TRUE(card);
    // Qt can take angle brackets for rich text and an ampersand for a shortcut mark. The name has
    // both, and has to come back unchanged from the card and from the label in the scene.
    EXPECT_EQ(findByKey<ElidedLine>(card, keys::projectCardName())->text(), QStringLiteral("<b>Casa</b> & jardín"));
    view->tapPlant(id);
    EXPECT_EQ(view->model().scene.label, QStringLiteral("<b>Casa</b> & jardín"));
}

TEST_F(GardenViewTest, KpiButtonOnlyWhileHovered) {
    const QString id = project(QStringLiteral("Macetas"));
    ctl->setProjectKpi(id, QStringLiteral("macetas"), 3, 8);
    flushEvents();
    open({1000, 700});
    auto* card = findByKey<ProjectCard>(window.get(), keys::projectCard(id));
    ASSERT_TRUE(card);
    EXPECT_FALSE(findByKey(card, keys::projectCardKpi()));
    // The enter event is sent straight to the card, so the test does not depend on where the real
    // pointer is. It is handled before sendEvent returns, and the button is looked up right after
    // it, without a flush.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), card->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(card, &enter);
    QWidget* kpi = findByKey(card, keys::projectCardKpi());
    ASSERT_TRUE(kpi);
    EXPECT_EQ(view->model().scene.selectedId, id);  // the hovered card outlines its tree
    click(kpi);
    flushEvents();
    // One click adds one to the count given above: 3 of 8 becomes 4.
    EXPECT_EQ(ctl->listById(id)->kpiCurrent, 4);
}

TEST_F(GardenViewTest, FilterEditorAppliesEachEditAndTheFilterOutlivesThePage) {
    const QString grow = project(QStringLiteral("Crece"));
    project(QStringLiteral("Reposa"), ProjectStatus::dormant);
    project(QStringLiteral("Semilla"), ProjectStatus::seed);
    open({1000, 700});
    // Read from the controller and not written as 3, since the task fixture may bring projects of
    // its own.
    const int total = int(ctl->projects().size());
    EXPECT_EQ(countText(), QString::number(total));
    click(key(keys::gardenFilterTool()));
    QWidget* chip = findVisibleByKey(keys::gardenFilterChoice(u"estado", u"growing"));
    ASSERT_TRUE(chip);
    click(chip);
    // Applied at once behind the open editor.
    EXPECT_EQ(GardenView::filter().statuses, QList<ProjectStatus>{ProjectStatus::growing});
    // With only growing chosen, at least the dormant and the seed project are hidden; projects
    // from the fixture may add to the two.
    EXPECT_TRUE(view->model().scene.hidden.size() >= 2);
    // A second status joins the first instead of replacing it. The count then has the form
    // "visible de total", and the badge shows 2, one for each status chosen.
    click(findVisibleByKey(keys::gardenFilterChoice(u"estado", u"dormant")));
    EXPECT_EQ(countText(), QStringLiteral("%1 de %2").arg(view->model().visible.size()).arg(total));
    EXPECT_EQ(findByKey<GardenTool>(window.get(), keys::gardenFilterTool())->badge(), 2);
    click(findVisibleByKey(keys::gardenFilterDone()));
    EXPECT_FALSE(findVisibleByKey(keys::gardenFilterEditor()));

    // A new page keeps the filter; removing the chips brings the plain count back.
    window.reset();
    flushEvents();
    open({1000, 700});
    EXPECT_EQ(GardenView::filter().count(), 2);
    EXPECT_TRUE(shows(keys::projectCard(grow)));
    click(key(keys::gardenClearFilters()));
    EXPECT_EQ(countText(), QString::number(total));
    EXPECT_FALSE(findByKey<GardenTool>(window.get(), keys::gardenFilterTool())->highlighted());
}

TEST_F(GardenViewTest, PlantingAProjectCreatesAndOpensIt) {
    open({1000, 700});
    const int before = int(ctl->projects().size());
    plantProject(view, [this](const ViewRef& ref) { opened.append(ref); });
    flushEvents();
    auto* name = findVisibleByKey<QLineEdit>(keys::projectComposerName());
    ASSERT_TRUE(name);
    // Spaces alone count as a blank name, so the dialog stays open and no project is made. The
    // exact count of one more project further down would catch one made here.
    typeText(name, QStringLiteral("   "));
    click(findVisibleByKey(keys::projectComposerSubmit()));
    EXPECT_TRUE(findVisibleByKey(keys::projectComposer()));  // blank: nothing happens
    name->clear();
    // The spaces around the name are dropped before it is stored: the search below compares with
    // the bare "Huerto nuevo" and would miss an untrimmed name.
    typeText(name, QStringLiteral("  Huerto nuevo "));
    click(findVisibleByKey(keys::projectComposerSubmit()));
    flushEvents();
    ASSERT_EQ(ctl->projects().size(), before + 1);
    // The new project is found by its name, so the test relies on no order in projects().
    std::optional<TaskList> made;
    for (const TaskList& p : ctl->projects())
        if (p.name == QStringLiteral("Huerto nuevo")) made = p;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->stage(), ProjectStatus::growing);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(isListRef(opened[0], made->id));
}

TEST_F(GardenViewTest, PlantingCreatesNothingOnceItsCallerIsGone) {
    open({1000, 700});
    const int before = int(ctl->projects().size());
    // A child of its own for the caller, so that it can be deleted while the page, the window and
    // the open dialog stay.
    auto* caller = new QWidget(view);
    caller->show();
    plantProject(caller, [this](const ViewRef& ref) { opened.append(ref); });
    flushEvents();
    auto* name = findVisibleByKey<QLineEdit>(keys::projectComposerName());
    ASSERT_TRUE(name);
    typeText(name, QStringLiteral("Huerto"));
    QWidget* submit = findVisibleByKey(keys::projectComposerSubmit());
    // The dialog has to outlive its caller, as its button is clicked after this. Submitting a
    // valid name must then neither create a project nor call back.
    delete caller;
    click(submit);
    flushEvents();
    EXPECT_EQ(ctl->projects().size(), before);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(GardenViewTest, ComposerSelectsANewAreaAndKeepsTheChoiceWhenCancelled) {
    open({1000, 700});
    const QString casa = ctl->createArea(QStringLiteral("Casa"), std::nullopt);
    flushEvents();
    std::optional<ProjectDraft> draft;
    // An empty draft alone cannot tell a dialog still open from one closed without a result, so
    // the answer itself is noted apart.
    bool answered = false;
    showProjectComposerDialog(view, casa, [&](std::optional<ProjectDraft> d) {
        answered = true;
        draft = d;
    });
    flushEvents();
    auto* area = findVisibleByKey<QAbstractButton>(keys::projectComposerArea());
    ASSERT_TRUE(area);
    EXPECT_EQ(area->text(), QStringLiteral("Casa"));

    // "Nueva área…", then cancelled: the choice stays.
    click(area);
    // The entry for a new area is picked by its menu value, "+", and not by the text it shows.
    ASSERT_TRUE(pickMenuValue(QStringLiteral("+")));
    flushEvents();
    click(findVisibleByKey(keys::areaComposerCancel()));
    flushEvents();
    EXPECT_EQ(area->text(), QStringLiteral("Casa"));

    // "Nueva área…" named: the new area is chosen.
    click(area);
    ASSERT_TRUE(pickMenuValue(QStringLiteral("+")));
    flushEvents();
    // Naming the area is enough to choose it: the button shows "Taller" with no second pick from
    // the menu.
    typeText(findVisibleByKey(keys::areaComposerName()), QStringLiteral("Taller"));
    click(findVisibleByKey(keys::areaComposerSubmit()));
    flushEvents();
    EXPECT_EQ(area->text(), QStringLiteral("Taller"));
    typeText(findVisibleByKey(keys::projectComposerName()), QStringLiteral("Banco"));
    click(findVisibleByKey(keys::projectComposerSubmit()));
    flushEvents();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(draft);
    ASSERT_TRUE(draft->areaId);
    // The dialog hands back just a draft of the project, but the area it names already exists in
    // the controller, which can look it up by the draft's id.
    EXPECT_EQ(ctl->listById(*draft->areaId)->name, QStringLiteral("Taller"));
}

TEST_F(GardenViewTest, AreaComposerIgnoresBlankNamesAndAnEmptyEmojiGivesTheIconBack) {
    open({1000, 700});
    std::optional<NewListResult> result;
    bool answered = false;
    AreaComposerOptions options;
    options.initialName = QStringLiteral("Casa");
    // The dialog starts with an emoji, so that taking it away is a real change.
    options.initialEmoji = QStringLiteral("🏡");
    showAreaComposerDialog(
        view,
        [&](std::optional<NewListResult> r) {
            answered = true;
            result = r;
        },
        options);
    flushEvents();
    auto* name = findVisibleByKey<QLineEdit>(keys::areaComposerName());
    ASSERT_TRUE(name);
    name->clear();
    typeText(name, QStringLiteral("   "));
    click(findVisibleByKey(keys::areaComposerSubmit()));
    EXPECT_FALSE(answered);  // "Guardar" on a blank name keeps the dialog open

    auto* tile = findVisibleByKey<IconTileButton>(keys::areaComposerIcon());
    ASSERT_TRUE(tile);
    click(tile);
    QWidget* none = findVisibleByKey(keys::emojiNone());
    ASSERT_TRUE(none);
    click(none);
    flushEvents();
    // The tile loses the emoji at once, before anything is saved.
    EXPECT_TRUE(tile->emoji().isEmpty());
    // The three spaces typed before are still in the field, yet the result's name is "Hogar"
    // without them.
    typeText(name, QStringLiteral("Hogar"));
    click(findVisibleByKey(keys::areaComposerSubmit()));
    flushEvents();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, QStringLiteral("Hogar"));
    // No emoji is reported as an absent value, not as an empty text.
    EXPECT_FALSE(result->emoji);
}
