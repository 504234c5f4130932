// The navigation panel with a real controller signed in to the test server: rows, picking,
// menus through their hooks, and drops driven through the drag controller.
#include "data/local_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/demo_account.h"
#include "support/fake_animation_clock.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/shell/garden_nav_card.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/nav_panel.h"
#include "ui/shell/nav_widgets.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Each test gets its own server, database, controller and panel. Menu and bulk-action hooks are
// replaced by recorders, so a test reads what would have been shown and then calls the stored
// callback in place of a user's choice.
class NavPanelTest : public ::testing::Test {
protected:
    // The server is filled before the login, so the first sync delivers the demo data together
    // with the two extra lists. The hooks are in place before the panel is built.
    NavPanelTest() {
        // EXPECT is used throughout because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(server.listen());
        const QString ana = seedDemoAccount(server, QDate::currentDate());
        // A list Ana only edits, and one more of her own.
        shared = QUuid::createUuid().toString(QUuid::WithoutBraces);
        server.injectChange(ana, "list", shared, "upsert", {{"name", "Compartida"}, {"kind", "list"}, {"position", "a4"}});
        // The membership record is what makes Ana an editor of this list. The list "Lecturas"
        // below gets no such record and behaves as her own.
        server.injectChange(ana, "membership", shared, "upsert", {{"role", "editor"}});
        own = QUuid::createUuid().toString(QUuid::WithoutBraces);
        server.injectChange(ana, "list", own, "upsert", {{"name", "Lecturas"}, {"kind", "list"}, {"position", "a5"}});

        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")));
        ControllerServices services;
        // The controller works on a raw pointer, so the store has to outlive it; the destructor
        // keeps to that order.
        services.store = store.get();
        controller = std::make_unique<AppController>(services);
        EXPECT_FALSE(awaitTask(controller->start()).error);
        EXPECT_FALSE(awaitTask(controller->connect(server.url())).error);
        EXPECT_FALSE(awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword)).error);
        // Login returning is not enough: the lists arrive with the sync, so the fixture waits
        // until both can be found.
        EXPECT_TRUE(waitUntil([&] { return controller->listById(own).has_value() && controller->listById(shared); }));
        // Stopped once the data is here, so that a later sync cannot change lists or tasks while a
        // test is comparing them.
        controller->syncEngine()->stop();

        // Records each entry as text, a dash for a divider and a tick before a checked label, and
        // keeps the callback. Calling menuChoice("area") then acts as choosing the entry with that
        // id, without a popup that would wait for input.
        navMenuHooks().showMenu = [this](QWidget*, QPoint, const QList<NavMenuEntry>& entries,
                                         std::function<void(const QString&)> chosen) {
            menuShown.clear();
            for (const NavMenuEntry& e : entries)
                menuShown << (e.divider ? QStringLiteral("—") : (e.checked ? QStringLiteral("✓") : QString()) + e.label);
            menuChoice = chosen;
        };
        // Keeps the names of the lists the bulk menu was asked for, and the callback that tells
        // the panel the action has finished.
        homeSlots().showSpacesBulkActions = [this](QWidget*, const QList<TaskList>& lists, QPoint,
                                                  std::function<void()> done) {
            bulkTargets.clear();
            for (const TaskList& l : lists) bulkTargets << l.name;
            bulkDone = done;
        };
        build(QStringLiteral("type"));
    }
    // The widgets go first because they use the controller. The hooks capture this fixture, so
    // they are reset before it is gone and cannot reach into the next test. The controller is
    // disposed of and destroyed before its store, with pending events run in between.
    ~NavPanelTest() override {
        host.reset();
        homeSlots() = HomeSlots{};
        navMenuHooks() = NavMenuHooks{};
        controller->dispose();
        controller.reset();
        flushEvents();
        store->dispose();
    }

    // Replaces the whole panel. Any row or header pointer taken before a call is dangling after it
    // and has to be looked up again.
    void build(const QString& mode, ViewRef current = SmartViewRef{SmartView::myDay}) {
        host.reset();
        controller->setSidebarGroupMode(mode);
        host = std::make_unique<QWidget>();
        // NavPanel gets no controller in its arguments, so the scope is attached to the host
        // before the panel is created beneath it.
        new AppScope(controller.get(), host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        NavigationPanelArgs args;
        args.current = current;
        // Views are recorded as their keys, such as "smart:planned" or "list:" plus the id, so a
        // test can compare the order of what was opened with plain strings.
        args.onSelect = [this](const ViewRef& r) { opened << viewKey(r); };
        args.onCreate = [this](const QString& kind) { created << kind; };
        args.onPalette = [this] { ++palettes; };
        panel = new NavPanel(args, host.get());
        layout->addWidget(panel);
        host->resize(272, 1400);
        host->show();
        QApplication::setActiveWindow(host.get());
        // The layout has to be finished before a test starts, since clicks and drops take their
        // points from the real geometry of the widgets.
        flushEvents();
    }

    // Returns the first list with this name, so names used here must be unique. Areas are lists
    // too and are found the same way, as with "Casa". An unknown name gives an empty id.
    QString listId(const QString& name) {
        for (const TaskList& l : controller->lists())
            if (l.name == name) return l.id;
        return {};
    }
    // Gives null when no such row exists, which the tests use to check for absence.
    NavItem* row(const QString& key) { return findByKey<NavItem>(panel, key); }
    NavItem* listRow(const QString& name) { return row(QStringLiteral("lista-") + listId(name)); }
    // Finds the id by title in the store and then asks the controller for that task. The result is
    // a copy taken at that moment: after a change a test has to call this again.
    std::optional<Task> taskTitled(const QString& title) {
        for (const Task& t : store->plainTasks())
            if (t.title == title) return controller->task(t.id);
        return std::nullopt;
    }
    // Clicks the centre and runs the pending events, so the panel has reacted when this returns.
    // The widget must exist, as its rectangle is read without a check.
    void clickRow(QWidget* w, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(w, Qt::LeftButton, mods, w->rect().center());
        flushEvents();
    }

    // Drops `payload` on `target` at its upper or lower half, through the drag controller.
    void dropOn(const QVariant& payload, QWidget* target, bool lowerHalf = false) {
        // ASSERT leaves this helper alone, not the calling test, which goes on to its own checks.
        ASSERT_TRUE(target);
        auto& drag = DragController::instance();
        // The drag is started directly with the panel as its source, so no mouse press on a row is
        // needed and any payload can be tried, even one changed by the test.
        drag.start(panel, DragStart{payload, nullptr}, QPointF(1, 1));
        // A quarter or three quarters of the height keeps clear of the middle, where before and
        // after meet. On a target 40 pixels high that is 10 or 30.
        const QPoint local(target->width() / 2, lowerHalf ? target->height() * 3 / 4 : target->height() / 4);
        const QPointF at = target->mapTo(target->window(), local);
        drag.moveTo(at);
        drag.moveTo(at);
        drag.dropAt(at);
        flushEvents();
    }
    // Asks which widget would take the payload, without starting a drag or changing data. An
    // ancestor counts as a yes too, since the widget that handles the drop may be the one around
    // the row.
    bool accepts(const QVariant& payload, QWidget* target) {
        const QPointF at = target->mapTo(target->window(), target->rect().center());
        QWidget* t = DragController::targetAt(target->window(), at, payload);
        return t && (t == target || t->isAncestorOf(target));
    }

    // Members are destroyed from the last to the first, so the directory outlives the store whose
    // database file it holds, and the server outlives the controller connected to it.
    TempDir dir;
    TestServer server;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QWidget> host;
    // Owned by host and replaced on each build, so it must not be deleted here.
    NavPanel* panel = nullptr;
    QString shared, own;
    QStringList opened, created, menuShown, bulkTargets;
    // Empty until a menu has been shown; calling it before that throws std::bad_function_call.
    std::function<void(const QString&)> menuChoice;
    std::function<void()> bulkDone;
    int palettes = 0;
};

}  // namespace

TEST_F(NavPanelTest, ShowsTheTypeSectionsWithCountsAndOpensViews) {
    ASSERT_TRUE(findByKey<QWidget>(panel, "seccion-smart"));
    EXPECT_TRUE(findByKey<QWidget>(panel, "tipo-projects"));
    EXPECT_TRUE(findByKey<QWidget>(panel, "tipo-lists"));
    ASSERT_TRUE(row("menu-mi-dia"));
    EXPECT_EQ(row("menu-mi-dia")->state().count, 1);
    // Selected because build passes My Day as the current view unless told otherwise.
    EXPECT_TRUE(row("menu-mi-dia")->state().selected);
    EXPECT_EQ(row("menu-habitos")->state().count, 1);
    EXPECT_FALSE(row("menu-asignadas")) << "no list is shared";
    // In type mode the section does not tell the area, so the row carries it as a badge.
    EXPECT_EQ(listRow("Compra")->state().badge, "Casa");
    clickRow(row("menu-planeado"));
    clickRow(row("menu-habitos"));
    clickRow(findByKey<QWidget>(panel, "menu-historico"));
    clickRow(findByKey<QWidget>(panel, "menu-jardin"));
    // The rows and the two cards report through the same onSelect, in the order of the clicks.
    EXPECT_EQ(opened, (QStringList{"smart:planned", "habits", "history", "garden"}));
    clickRow(findByKey<QWidget>(panel, "buscar"));
    EXPECT_EQ(palettes, 1);

    // The group menu checks the mode and stores a choice.
    clickRow(findByKey<QWidget>(panel, "menu-agrupar"));
    // The tick is added by the recording hook from the entry's checked flag and is not part of the
    // label.
    EXPECT_EQ(menuShown, (QStringList{"✓Por tipo", "Por área", "Por título (A–Z)"}));
    // No build call follows: the panel has to notice the new mode itself and replace its sections.
    menuChoice("area");
    flushEvents();
    EXPECT_EQ(controller->sidebarGroupMode(), "area");
    EXPECT_TRUE(findByKey<QWidget>(panel, "seccion-noarea"));
    EXPECT_TRUE(findByKey<QWidget>(panel, "seccion-" + listId("Casa")));
}

// Needs no panel or server, because navMenuItems only converts entries. The three entries cover a
// checked one, a plain one and one with an icon, to show that the check and the icon travel in
// separate fields.
TEST(NavMenuItems, TheModeInForceCarriesTheKitsCheckMarkNotAnIcon) {
    NavMenuEntry on{QStringLiteral("type"), QStringLiteral("Por tipo")};
    on.checked = true;
    const NavMenuEntry off{QStringLiteral("area"), QStringLiteral("Por área")};
    const NavMenuEntry icon{QStringLiteral("list"), QStringLiteral("Nueva lista"), IconGlyph{0xE2F3}};
    const QList<MenuEntry> items = navMenuItems({on, off, icon});
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0].row.checked);
    EXPECT_EQ(items[0].row.icon, IconGlyph{}) << "no glyph stands in for the check";
    EXPECT_FALSE(items[1].row.checked);
    EXPECT_EQ(items[2].row.icon.codePoint, char32_t(0xE2F3));
    EXPECT_FALSE(items[2].row.checked);
}

// The selection bar takes the place of the profile row from two picked rows on; with one, the
// profile row stays.
TEST_F(NavPanelTest, PickingRowsShowsTheSelectionBarAndEscClearsIt) {
    // The current view is My Day, not a list, so no open list joins the pick and the size is
    // exactly 1. This click also sets the anchor for the Shift click below.
    clickRow(listRow("Compra"), Qt::ControlModifier);
    EXPECT_EQ(panel->pick().picked.size(), 1);
    EXPECT_TRUE(findVisibleByKey<QWidget>("menu-perfil")) << "one picked row keeps the profile row";
    EXPECT_FALSE(findVisibleByKey<QWidget>("seleccion-espacios"));
    clickRow(listRow("Lecturas"), Qt::ShiftModifier);
    // The range takes in whatever rows lie between the two lists, so only a lower bound is
    // checked.
    EXPECT_GE(panel->pick().picked.size(), 2);
    EXPECT_TRUE(findVisibleByKey<QWidget>("seleccion-espacios"));
    EXPECT_TRUE(opened.isEmpty()) << "picking opens nothing";

    // Esc waits while a dialog is open above the panel.
    promptText(panel, "Algo", [](std::optional<QString>) {});
    flushEvents();
    // The key goes to the widget that has the focus, as a real key press would, and to the panel
    // if none has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_Escape);
    flushEvents();
    EXPECT_GE(panel->pick().picked.size(), 2);
    // ...and while a menu is open: Esc closes the menu first.
    navMenuHooks().showMenu = {};
    // With the hook emptied the panel opens a real popup, which is what the popup checks below
    // need.
    panel->openGroupMenu(panel->mapToGlobal(QPoint(20, 20)));
    flushEvents();
    ASSERT_TRUE(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    flushEvents();
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_GE(panel->pick().picked.size(), 2);
    // With nothing open above the panel any more, Esc clears the pick and the profile row comes
    // back.
    panel->setFocus();
    QTest::keyClick(panel, Qt::Key_Escape);
    flushEvents();
    EXPECT_TRUE(panel->pick().picked.isEmpty());
    EXPECT_TRUE(findVisibleByKey<QWidget>("menu-perfil"));

    // A plain click opens the list.
    clickRow(listRow("Trabajo"));
    EXPECT_EQ(opened.last(), "list:" + listId("Trabajo"));
}

// Each drop is checked three ways: the stored task, the text of the snackbar, and whether the same
// target would still take the task afterwards.
TEST_F(NavPanelTest, TasksDroppedOnSmartItemsAndLists) {
    const auto meeting = taskTitled("Tomates y albahaca");
    ASSERT_TRUE(meeting);
    dropOn(QVariant::fromValue(*meeting), row("menu-planeado"));
    // Read again after the drop, since the copy in meeting does not change with the stored task.
    auto after = taskTitled("Tomates y albahaca");
    EXPECT_EQ(after->dueDate, controller->clock().today());
    EXPECT_EQ(snackbarText(keys::snackbar()), "Programada para hoy");
    EXPECT_FALSE(accepts(QVariant::fromValue(*after), row("menu-planeado"))) << "it has a due date now";

    // A task with a time but no date keeps its time when planned.
    Task timed = *taskTitled("Montar las jardineras");
    // The time is set on the dragged copy alone, not in the store. That the stored task ends with
    // 09:30 shows that the drop writes the time of the payload along with the date.
    timed.dueTime = QStringLiteral("09:30");
    dropOn(QVariant::fromValue(timed), row("menu-planeado"));
    EXPECT_EQ(taskTitled("Montar las jardineras")->dueDate, controller->clock().today());
    EXPECT_EQ(taskTitled("Montar las jardineras")->dueTime, std::optional<QString>("09:30"));

    dropOn(QVariant::fromValue(*after), row("menu-importante"));
    EXPECT_TRUE(taskTitled("Tomates y albahaca")->isImportant);
    EXPECT_EQ(snackbarText(keys::snackbar()), "Marcada como importante");
    // These two refuse whatever state the task is in, because neither stands for something a drop
    // could set.
    EXPECT_FALSE(accepts(QVariant::fromValue(*after), row("menu-todas")));
    EXPECT_FALSE(accepts(QVariant::fromValue(*after), row("menu-habitos")));

    // Onto a list: not onto its own list at the top level; a subtask of that list is taken.
    const Task t = *taskTitled("Tomates y albahaca");
    EXPECT_FALSE(accepts(QVariant::fromValue(t), listRow("Compra")));
    // The copy differs in its parent alone. The list accepts it because the drop would lift it to
    // the top level, which is a change even within the same list.
    Task sub = t;
    sub.parentId = QStringLiteral("otra");
    EXPECT_TRUE(accepts(QVariant::fromValue(sub), listRow("Compra")));
    dropOn(QVariant::fromValue(t), listRow("Trabajo"));
    EXPECT_EQ(taskTitled("Tomates y albahaca")->listId, listId("Trabajo"));
    EXPECT_EQ(snackbarText(keys::snackbar()), "Movida a «Trabajo»");
}

// A drop is made between visible rows, but the stored order includes the hidden ones. The test
// moves items past a hidden view and checks that its key is not lost.
TEST_F(NavPanelTest, TopItemsReorderWithHiddenViewsKeepingTheirPlace) {
    controller->setViewHidden("planned", true);
    flushEvents();
    // The lower half means after the row. The inbox has a row key built from its list id, where
    // the other top items have a fixed "menu-" key.
    dropOn(QVariant::fromValue(NavTopDrag{"habits"}), row("lista-" + controller->inbox()->id), true);
    QStringList order = controller->sidebarTopOrder();
    EXPECT_EQ(order.indexOf("habits"), order.indexOf("inbox") + 1);
    EXPECT_TRUE(order.contains("planned"));
    dropOn(QVariant::fromValue(NavTopDrag{"myDay"}), row("menu-todas"), true);
    order = controller->sidebarTopOrder();
    // With "habits" and "myDay" both moved down, the hidden "planned" leads the stored order,
    // still directly before "important".
    EXPECT_EQ(order.mid(0, 2), (QStringList{"planned", "important"}));
    EXPECT_EQ(order.indexOf("myDay"), order.indexOf("all") + 1);
    // An item is not accepted on its own row, where the drop would change nothing.
    EXPECT_FALSE(accepts(QVariant::fromValue(NavTopDrag{"myDay"}), row("menu-mi-dia")));
}

TEST_F(NavPanelTest, ListsDroppedInAreaModeChangeAreaForOwnersOnly) {
    build(QStringLiteral("area"));
    const QString casa = listId("Casa");
    // Beside a row of the area: into the area and placed there.
    const TaskList lecturas = *controller->listById(own);
    // "Compra" belongs to Casa, so the upper half of its row gives both an area and a place: the
    // list joins Casa and lands before it.
    dropOn(QVariant::fromValue(lecturas), listRow("Compra"), false);
    EXPECT_EQ(controller->listById(own)->groupId, std::optional<QString>(casa));
    EXPECT_EQ(snackbarText(keys::snackbar()), "«Lecturas» → Casa");

    // Someone else's list: the owner-only notice and nothing moves.
    const TaskList sharedList = *controller->listById(shared);
    // Kept to show that the refusal is complete: the list must not be reordered when its area
    // cannot change.
    const QString positionBefore = sharedList.position;
    dropOn(QVariant::fromValue(sharedList), findByKey<QWidget>(panel, "cabecera-" + casa));
    EXPECT_EQ(snackbarText(keys::snackbar()), "Solo quien es dueño de «Compartida» puede cambiarla de área");
    EXPECT_EQ(controller->listById(shared)->groupId, std::nullopt);
    EXPECT_EQ(controller->listById(shared)->position, positionBefore);

    // Out of the area through "Sin área".
    dropOn(QVariant::fromValue(*controller->listById(own)), findByKey<QWidget>(panel, "cabecera-noarea"));
    EXPECT_EQ(controller->listById(own)->groupId, std::nullopt);
    EXPECT_EQ(snackbarText(keys::snackbar()), "«Lecturas» sin área");
    EXPECT_EQ(controller->lists().last().id, own) << "the list also goes last";

    // In type mode the same drop only moves it.
    build(QStringLiteral("type"));
    // The same drop as the first one in this test, but in type mode a neighbour's area means
    // nothing, so the list stays without one. The list is read again because the earlier copies
    // hold outdated areas.
    dropOn(QVariant::fromValue(*controller->listById(own)), listRow("Compra"), false);
    EXPECT_EQ(controller->listById(own)->groupId, std::nullopt);
}

TEST_F(NavPanelTest, PickedListsDroppedOnAnAreaMoveOnlyOwnOnes) {
    build(QStringLiteral("area"));
    const QString casa = listId("Casa");
    // Ctrl adds one row at a time, and with My Day open no other list slips in, so the pick is
    // exactly these three.
    clickRow(listRow("Trabajo"), Qt::ControlModifier);
    clickRow(listRow("Compartida"), Qt::ControlModifier);
    clickRow(listRow("Lecturas"), Qt::ControlModifier);
    ASSERT_EQ(panel->pick().picked.size(), 3);
    EXPECT_FALSE(accepts(QVariant::fromValue(*controller->listById(own)), listRow("Trabajo")))
        << "picked lists onto a picked row";
    // The dragged list is one of the picked ones, so the drop acts on all three: "Trabajo" and
    // "Lecturas" move, and "Compartida" is counted as not owned.
    dropOn(QVariant::fromValue(*controller->listById(own)), findByKey<QWidget>(panel, "cabecera-" + casa));
    EXPECT_EQ(snackbarText(keys::snackbar()), "2 → Casa · 1 no son tuyos");
    EXPECT_EQ(controller->listById(own)->groupId, std::optional<QString>(casa));
    EXPECT_EQ(controller->listById(listId("Trabajo"))->groupId, std::optional<QString>(casa));
    EXPECT_EQ(controller->listById(shared)->groupId, std::nullopt);
    flushEvents();
    // A drop of several lists ends the pick, which saves the user from acting on them again by
    // mistake.
    EXPECT_TRUE(panel->pick().picked.isEmpty());
}

// This uses real mouse events instead of dropOn, because the panel's dragging state depends on the
// drag starting from a list row.
TEST_F(NavPanelTest, AnEmptyAreaShowsOnlyWhileAListRowIsDragged) {
    const QString empty = controller->createArea(QStringLiteral("Vacaciones"), std::nullopt);
    build(QStringLiteral("area"));
    EXPECT_FALSE(findByKey<QWidget>(panel, "seccion-" + empty));
    NavItem* source = listRow("Trabajo");
    QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    // Moves 20 pixels each way, far enough from the press to count as a drag and not as a click.
    QTest::mouseMove(source, QPoint(60, 30));
    flushEvents();
    ASSERT_TRUE(DragController::instance().isActive());
    EXPECT_TRUE(panel->draggingList());
    EXPECT_TRUE(findVisibleByKey<QWidget>("seccion-" + empty));
    // Ends the drag without a drop. The drag controller is one shared instance, so a drag left
    // active would carry over into the next test.
    DragController::instance().cancel();
    flushEvents();
    EXPECT_FALSE(panel->draggingList());
    EXPECT_FALSE(findByKey<QWidget>(panel, "seccion-" + empty));
}

TEST_F(NavPanelTest, MenusOfListsCreationAndBulk) {
    // Climbs from the section of lists to the column that holds the sections, since the creation
    // menu belongs to the column and not to a row.
    auto* column = findByKey<QWidget>(panel, "tipo-lists")->parentWidget()->parentWidget();
    QTest::mouseClick(column, Qt::RightButton, Qt::NoModifier, QPoint(10, column->height() - 4));
    flushEvents();
    EXPECT_EQ(menuShown, (QStringList{"Nuevo proyecto", "Nueva lista", "Nueva área", "—", "Nueva lista inteligente"}));
    // The chosen id is handed on unchanged to onCreate.
    menuChoice("filter");
    EXPECT_EQ(created, QStringList{"filter"});

    clickRow(listRow("Trabajo"), Qt::ControlModifier);
    clickRow(listRow("Lecturas"), Qt::ControlModifier);
    // A right click on a picked row asks for the bulk menu with all picked lists instead of the
    // menu of that one row.
    QTest::mouseClick(listRow("Lecturas"), Qt::RightButton);
    flushEvents();
    EXPECT_EQ(bulkTargets, (QStringList{"Trabajo", "Lecturas"}));
    // The pick is cleared when the action reports that it is done, so the lists stay picked while
    // its menu is open.
    bulkDone();
    flushEvents();
    EXPECT_TRUE(panel->pick().picked.isEmpty());
}

TEST_F(NavPanelTest, ClearingTheIslandNameBringsBackTheDefault) {
    controller->setIslandName(QStringLiteral("Mi atolón"));
    flushEvents();
    // The same card pointer is used to the end, so the new name has to show on the existing card
    // and not on a rebuilt one.
    auto* card = findByKey<GardenNavCard>(panel, "menu-jardin");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->islandName(), "Mi atolón");
    QTest::mouseClick(card, Qt::RightButton);
    flushEvents();
    EXPECT_EQ(menuShown, QStringList{"Renombrar isla"});
    menuChoice("rename");
    flushEvents();
    // The dialog has no pointer of its own here, so its field is found as the visible line edit
    // somewhere under the host.
    QLineEdit* field = nullptr;
    for (QLineEdit* e : host->findChildren<QLineEdit*>())
        if (e->isVisible()) field = e;
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "Mi atolón");
    // An empty name removes the custom one instead of storing an empty text, and the card falls
    // back to the name made from the user's.
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(controller->customIslandName(), std::nullopt);
    EXPECT_EQ(card->islandName(), "Isla de Ana");
}

TEST_F(NavPanelTest, AHeldRowOpensItsMenuAndAnEarlyReleaseOpensTheRow) {
    // Replaces the hook for this test; the fixture's destructor resets it with the others.
    homeSlots().showSpaceActions = [this](QWidget*, const TaskList& list, QPoint, std::function<void(const ViewRef&)>) {
        menuShown = {QStringLiteral("acciones de ") + list.name};
    };
    NavItem* lecturas = listRow("Lecturas");
    ASSERT_TRUE(lecturas);
    QTest::mouseClick(lecturas, Qt::RightButton);
    flushEvents();
    // The right-click menu serves as the reference, so the hold is checked against it and not
    // against a fixed text.
    const QStringList rightClickMenu = menuShown;
    ASSERT_FALSE(rightClickMenu.isEmpty());
    menuShown.clear();
    // Taken from the platform's settings, so the waits below fit wherever the test runs.
    const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval();

    // Held past the hold time: the same menu, and the release opens nothing.
    opened.clear();
    QTest::mousePress(lecturas, Qt::LeftButton, Qt::NoModifier, lecturas->rect().center());
    // The extra 150 ms leave room for a late timer: a hold time of 800 would mean waiting 950.
    processFor(hold + 150);
    EXPECT_EQ(menuShown, rightClickMenu);
    QTest::mouseRelease(lecturas, Qt::LeftButton, Qt::NoModifier, lecturas->rect().center());
    flushEvents();
    EXPECT_TRUE(opened.isEmpty());

    // Released early: a tap, no menu.
    menuShown.clear();
    QTest::mousePress(lecturas, Qt::LeftButton, Qt::NoModifier, lecturas->rect().center());
    processFor(hold / 3);
    QTest::mouseRelease(lecturas, Qt::LeftButton, Qt::NoModifier, lecturas->rect().center());
    // Waits one more full hold time after the release, so that a timer left running would have
    // opened the menu by now.
    processFor(hold);
    EXPECT_TRUE(menuShown.isEmpty());
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(NavPanelTest, RowsAndCardsChangeTheirColoursOverTime) {
    // From here time moves only through advance, so the colours between start and end can be
    // checked exactly. Without this clock the panel's changes are immediate, as under reduced
    // motion.
    FakeAnimationClock clock;
    const TolvaTokens t = TolvaTokens::of(panel);
    NavItem* trabajo = listRow("Trabajo");
    auto* history = findByKey<PillarCard>(panel, keys::navHistory());
    auto* garden = findByKey<GardenNavCard>(panel, keys::navGarden());
    ASSERT_TRUE(trabajo && history && garden);
    EXPECT_EQ(toolTipDelay(history), 240);
    // The first painting fixes the starting colours. A change has to come after it to be animated,
    // so leaving out these grabs would take away what the transitions start from.
    for (QWidget* w : {static_cast<QWidget*>(trabajo), static_cast<QWidget*>(history), static_cast<QWidget*>(garden)})
        w->grab();  // the first look, taken at once
    const QColor rowFrom = trabajo->fill(), cardFrom = history->fill(), borderFrom = garden->border();
    EXPECT_EQ(cardFrom, t.card);

    // The state is copied, changed in one field and set as a whole, so the label, badge and count
    // stay as they were.
    NavItem::State s = trabajo->state();
    s.selected = true;
    trabajo->setState(s);
    history->setSelected(true);
    garden->setSelected(true);
    // Painted again with the new targets but no time passed, so the old colours must still be
    // there.
    for (QWidget* w : {static_cast<QWidget*>(trabajo), static_cast<QWidget*>(history), static_cast<QWidget*>(garden)})
        w->grab();
    EXPECT_EQ(trabajo->fill(), rowFrom);
    EXPECT_EQ(history->fill(), cardFrom);
    EXPECT_EQ(garden->border(), borderFrom);
    clock.advance(90);  // half way: none is there yet
    EXPECT_NE(trabajo->fill(), t.selection);
    EXPECT_NE(trabajo->fill(), rowFrom);
    EXPECT_NE(history->fill(), t.selection);
    EXPECT_NE(garden->border(), t.accent);
    clock.advance(90);  // the cards take 180 ms, the row 200
    EXPECT_EQ(history->fill(), t.selection);
    EXPECT_EQ(garden->border(), t.accent);
    // The 200th millisecond since the change, counted as 90 + 90 + 20.
    clock.advance(20);
    EXPECT_EQ(trabajo->fill(), t.selection);
}

TEST_F(NavPanelTest, TheIslandCardReachesANewHeightOver180Ms) {
    auto* garden = findByKey<GardenNavCard>(panel, keys::navGarden());
    ASSERT_TRUE(garden);
    EXPECT_EQ(garden->height(), 168);
    {
        FakeAnimationClock clock;
        // cardHeight gives the target and height the current size, so during the change the two
        // differ: 208 against 168.
        garden->setCardHeight(208);
        EXPECT_EQ(garden->cardHeight(), 208);  // the end state at once
        EXPECT_EQ(garden->height(), 168);
        clock.advance(90);
        const int half = garden->height();
        EXPECT_GT(half, 168);
        EXPECT_LT(half, 208);
        // Back mid-way: it turns from where it stands, no jump to either end.
        garden->setCardHeight(168);
        EXPECT_EQ(garden->height(), half);
        // The return starts a full 180 ms of its own from the middle height, so after 90 ms the
        // card is still between that height and 168.
        clock.advance(90);
        EXPECT_LT(garden->height(), half);
        EXPECT_GT(garden->height(), 168);
        clock.advance(90);
        EXPECT_EQ(garden->height(), 168);
    }
    // Reduced motion: the new height at once.
    garden->setCardHeight(200);
    EXPECT_EQ(garden->height(), 200);
}

// The header above a group: its highlight, the chevron's fade and turn, the "more" button's fade
// and the ink under a pressed button move through the transition; its first look is at once,
// and under reduced motion every change is.
TEST(AreaSectionHeaderMotion, HighlightActionsAndPressesMoveOverTime) {
    QWidget window;
    window.resize(320, 40);
    auto* header = new AreaSectionHeader(&window);
    header->setTitle(QStringLiteral("Casa & <b>huerto</b>"));
    header->setEmoji(QStringLiteral("🏡"));
    header->setOnToggle([] {});
    // Set before the window is shown, so this counts as the first look and the chevron must not be
    // seen turning.
    header->setCollapsed(true);
    int menus = 0;
    header->setOnMenu([&menus](QPoint) { ++menus; });
    header->setGeometry(0, 0, 320, 22);
    window.show();
    flushEvents();
    QEvent away(QEvent::Leave);  // wherever the pointer was left
    QApplication::sendEvent(header, &away);
    // Folded before it showed: the chevron already turned and shown, the "more" button not.
    EXPECT_EQ(header->chevronTurn(), -90.0);
    EXPECT_EQ(header->chevronOpacity(), 1.0);
    EXPECT_EQ(header->menuOpacity(), 0.0);
    EXPECT_EQ(header->highlightShown(), 0.0);
    // A pixel of the untouched header, at half its height of 22. The later grabs read the same
    // point, so a difference comes from the highlight.
    const QColor bare = header->grab().toImage().pixelColor(12, 11);

    FakeAnimationClock clock;
    // The pointer comes in: the "more" button fades in over 120 ms.
    QEnterEvent enter(QPointF(100, 11), QPointF(100, 11), header->mapToGlobal(QPointF(100, 11)));
    QApplication::sendEvent(header, &enter);
    // No time has passed since the pointer came in, so the fade stands at its start.
    EXPECT_EQ(header->menuOpacity(), 0.0);
    clock.advance(60);
    EXPECT_GT(header->menuOpacity(), 0.0);
    EXPECT_LT(header->menuOpacity(), 1.0);
    clock.advance(60);
    EXPECT_EQ(header->menuOpacity(), 1.0);

    // Unfolded: the chevron turns back over 180 ms.
    header->setCollapsed(false);
    // Half of the 180 ms, so the turn is somewhere between -90 and 0 degrees.
    clock.advance(90);
    EXPECT_LT(header->chevronTurn(), 0.0);
    EXPECT_GT(header->chevronTurn(), -90.0);
    clock.advance(90);
    EXPECT_EQ(header->chevronTurn(), 0.0);

    // A dragged space over it: the tint comes over 120 ms, as painted.
    const TolvaTokens t = TolvaTokens::of(header);
    header->setHighlight(true);
    clock.advance(60);
    const QColor half = header->grab().toImage().pixelColor(12, 11);
    EXPECT_NE(half, bare);
    EXPECT_GT(header->highlightShown(), 0.0);
    EXPECT_LT(header->highlightShown(), 1.0);
    clock.advance(60);
    // Reading the painted pixel as well as highlightShown shows that the value really reaches the
    // drawing.
    const QColor full = header->grab().toImage().pixelColor(12, 11);
    EXPECT_NE(full, half);
    EXPECT_EQ(header->highlightShown(), 1.0);
    header->setHighlight(false);
    // Runs the fade-out to its end, so the ink checks below start from a header at rest.
    clock.settle();

    // A press on the "more" button: its ink comes over 120 ms and goes on the release, which
    // opens the menu.
    const QPoint more = header->menuRect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(more), header->mapToGlobal(QPointF(more)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    clock.settle();
    // The ink has two strengths: 0.05 with the pointer over the button and 0.10 while it is
    // pressed.
    EXPECT_DOUBLE_EQ(header->menuInk(), 0.05);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, more);
    clock.advance(60);
    EXPECT_GT(header->menuInk(), 0.05);
    EXPECT_LT(header->menuInk(), 0.10);
    clock.advance(60);
    EXPECT_DOUBLE_EQ(header->menuInk(), 0.10);
    // The press belongs to the button under the pointer, so the chevron shows no ink of its own.
    EXPECT_EQ(header->chevronInk(), 0.0);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, more);
    EXPECT_EQ(menus, 1);
    clock.settle();
    // Back to the hover strength and not to zero, because the pointer is still over the button.
    EXPECT_DOUBLE_EQ(header->menuInk(), 0.05);

    // The pointer leaves: the chevron of an unfolded group and the button fade out together.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(header, &leave);
    clock.advance(60);
    EXPECT_GT(header->chevronOpacity(), 0.0);
    EXPECT_LT(header->chevronOpacity(), 1.0);
    EXPECT_GT(header->menuOpacity(), 0.0);
    clock.advance(60);
    // An unfolded group hides its chevron once the pointer is gone; a folded one keeps it, as the
    // start of this test shows.
    EXPECT_EQ(header->chevronOpacity(), 0.0);
    EXPECT_EQ(header->menuOpacity(), 0.0);
    EXPECT_EQ(header->menuInk(), 0.0);
}

// There is no fake clock here, so the final values must be there right after the setters, with no
// waiting and no events run.
TEST(AreaSectionHeaderMotion, ReducedMotionChangesAtOnce) {
    QWidget window;
    window.resize(320, 40);
    auto* header = new AreaSectionHeader(&window);
    header->setTitle(QStringLiteral("Casa"));
    header->setOnToggle([] {});
    // Shown unfolded first, so that folding it afterwards is a real change and not part of the
    // first look.
    header->setCollapsed(false);
    header->setGeometry(0, 0, 320, 22);
    window.show();
    flushEvents();
    header->setCollapsed(true);
    header->setHighlight(true);
    EXPECT_EQ(header->chevronTurn(), -90.0);
    EXPECT_EQ(header->chevronOpacity(), 1.0);
    EXPECT_EQ(header->highlightShown(), 1.0);
}

// Tab reaches the rows in the order they show, and Enter or Space on a row opens its view as a
// click does; Enter on a group header folds it.
TEST_F(NavPanelTest, TheKeyboardReachesAndOpensTheRows) {
    QWidget* planned = row("menu-planeado");
    QWidget* important = row("menu-importante");
    ASSERT_TRUE(planned && important);
    planned->setFocus(Qt::TabFocusReason);
    QStringList after;
    // Other widgets may take the focus between the two rows, so the loop goes on until it arrives.
    // The limit of 40 keeps a row that cannot be reached from hanging the test.
    for (int i = 0; i < 40 && QApplication::focusWidget() != important; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        flushEvents();
    }
    ASSERT_EQ(QApplication::focusWidget(), important);
    // Both points are mapped to the host, because positions inside different parents could not be
    // compared.
    EXPECT_GT(important->mapTo(host.get(), QPoint()).y(), planned->mapTo(host.get(), QPoint()).y());
    QTest::keyClick(important, Qt::Key_Return);
    flushEvents();
    planned->setFocus(Qt::TabFocusReason);
    QTest::keyClick(planned, Qt::Key_Space);
    flushEvents();
    EXPECT_EQ(opened, (QStringList{"smart:important", "smart:planned"}));

    // Keeps the key and not the row, because folding may delete the row. The check at the end
    // looks it up again and accepts either a missing or a hidden one.
    const QString list = listRow("Compra")->objectName();
    auto* header = findByKey<AreaSectionHeader>(panel, "cabecera-lists");
    ASSERT_TRUE(header);
    header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header, Qt::Key_Return);
    flushEvents();
    EXPECT_FALSE(row(list) && row(list)->isVisible()) << "the group folded";
}
