// The command palette over the home screen, with a real controller signed in to the test server;
// the pages are fakes in the slot table and the palette fills its own slot.
#include "data/local_store.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/demo_account.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "harness.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/kit/theme.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/palette_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Drives the palette with synthetic key and mouse events and checks what shows on screen and where
// the home screen ends up. The constructor brings up server, store, controller and window in that
// order, and the destructor takes the widgets down before the controller they use. Tests go
// through open(), which presses Ctrl+K and types a query, and key(), which presses one key in the
// focused widget. Results are read from the palette's model, from widgets found by key, and from
// the state of the screen and controller. The slot table and the test theme outlive a fixture, so
// the destructor puts both back.
class PaletteDialogTest : public ::testing::Test {
protected:
    // EXPECT is used because gtest's fatal ASSERT macros return from the function, which a
    // constructor doesn't allow. A failed step is recorded and the later ones still run.
    PaletteDialogTest() {
        EXPECT_TRUE(server.listen());
        seedDemoAccount(server, QDate::currentDate());
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")));
        ControllerServices services;
        // The controller gets a bare pointer while the fixture keeps ownership, so the store has
        // to outlive the controller.
        services.store = store.get();
        controller = std::make_unique<AppController>(services);
        EXPECT_FALSE(awaitTask(controller->start()).error);
        EXPECT_FALSE(awaitTask(controller->connect(server.url())).error);
        EXPECT_FALSE(awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword)).error);
        // Tests look tasks up by title in the local store, so setup waits for at least two to
        // arrive after the login.
        EXPECT_TRUE(waitUntil([&] { return store->plainTasks().size() >= 2; }));

        // Filled before the HomeScreen is constructed, so the pages it asks for while starting up
        // are already the fakes.
        HomeSlots& s = homeSlots();
        s.taskListPage = [](const TaskPageArgs& a, QWidget* parent) {
            auto* page = new QWidget(parent);
            page->setObjectName(QStringLiteral("fake-") + viewKey(a.ref));
            return page;
        };
        s.gardenView = [](const SectionPageArgs&, QWidget* parent) {
            auto* page = new QWidget(parent);
            page->setObjectName(QStringLiteral("fake-garden"));
            return page;
        };
        // The pane flag goes into the object name, which lets a test tell the two placements of
        // one task apart: id "t1" becomes fake-pane-t1 or fake-pushed-t1.
        s.taskDetailPage = [](const QString& id, bool pane, std::function<void()>, QWidget* parent) {
            auto* page = new QLabel(id, parent);
            page->setObjectName(QString::fromLatin1(pane ? "fake-pane-" : "fake-pushed-") + id);
            return page;
        };
        // The slot passes a plain QWidget; qobject_cast yields null unless that widget is a
        // HomeScreen, so the caller has to pass the screen itself.
        s.commandPalette = [](QWidget* context) { openCommandPaletteOn(qobject_cast<HomeScreen*>(context)); };

        host = std::make_unique<QWidget>();
        new AppScope(controller.get(), host.get());
        auto* layout = new QVBoxLayout(host.get());
        // Without margins the screen fills the host exactly, so the positions tested in host
        // coordinates are also those within the screen.
        layout->setContentsMargins(0, 0, 0, 0);
        host->resize(1200, 780);
        screen = new HomeScreen(host.get());
        layout->addWidget(screen);
        host->show();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // open() and key() send their events to that widget.
        host->activateWindow();
        flushEvents();
    }
    // The order matters: the widgets go first because they work on the controller, and the
    // controller goes before the store it points to. Events are flushed in between, while the
    // store is still usable.
    ~PaletteDialogTest() override {
        host.reset();
        homeSlots() = HomeSlots{};
        testTheme().setBrightness(Brightness::light);
        controller->dispose();
        controller.reset();
        flushEvents();
        store->dispose();
    }

    // findChild also returns hidden children, so the visible card is checked first; a closed
    // palette gives null even if its object still exists.
    PaletteDialog* dialog() { return findVisibleByKey<QWidget>(keys::palette()) ? host->findChild<PaletteDialog*>() : nullptr; }
    QLineEdit* field() { return findVisibleByKey<QLineEdit>(keys::paletteSearch()); }

    // Ctrl+K from the page, then the text typed into the focused field.
    void open(const QString& typed = {}) {
        // An earlier step may have left the focus elsewhere, so the shortcut starts from the
        // screen each time.
        screen->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        flushEvents();
        // A fatal assertion leaves open() but not the test that called it, so after a failure here
        // the caller's next lines still run.
        ASSERT_TRUE(dialog());
        ASSERT_EQ(QApplication::focusWidget(), field());
        if (!typed.isEmpty()) {
            QTest::keyClicks(field(), typed);
            flushEvents();
        }
    }
    void key(int k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
        flushEvents();
    }
    // Returns the first task with exactly this title. When there is none, the test is marked
    // failed and an empty Task comes back, so the caller continues with an empty id.
    Task taskTitled(const QString& title) {
        for (const Task& t : store->plainTasks())
            if (t.title == title) return t;
        ADD_FAILURE() << qPrintable(title);
        return {};
    }

    // Members are destroyed in reverse order, so the directory holding the database file outlives
    // the store.
    TempDir dir;
    TestServer server;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QWidget> host;
    // Not owned: the layout makes the screen a child of host, and it is deleted by host.reset().
    HomeScreen* screen = nullptr;
};

}  // namespace

TEST_F(PaletteDialogTest, OpensAtTheTopWithTheFieldFocusedAndClosesWithoutAResult) {
    open();
    auto* card = findVisibleByKey<QWidget>(keys::palette());
    const QPoint topLeft = card->mapTo(host.get(), QPoint(0, 0));
    EXPECT_EQ(topLeft.y(), 64);
    EXPECT_EQ(card->width(), 560);
    // The card is centred: (1200 - 560) / 2 = 320 on either side.
    EXPECT_EQ(topLeft.x(), (1200 - 560) / 2);
    EXPECT_LE(card->height(), 480);
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Buscar tareas o ir a una lista…"));

    // The first row is selected; the pointer over another row selects it.
    EXPECT_EQ(dialog()->model().selected(), 0);
    auto* third = findVisibleByKey<QWidget>(keys::paletteRow(u"smart-planned"));
    ASSERT_TRUE(third);
    QTest::mouseMove(third, third->rect().center());
    flushEvents();
    EXPECT_EQ(dialog()->model().selected(), 2);
    // Three steps up from row 2 pass rows 1 and 0, and the third wraps round to the end.
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(dialog()->model().selected(), int(dialog()->model().entries().size()) - 1) << "wraps to the last";

    key(Qt::Key_Escape);
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::palette()));
    EXPECT_EQ(screen->model().view(), ViewRef(SmartViewRef{SmartView::myDay}));

    // A click outside the card closes it too; each opening starts empty on the first row.
    open(QStringLiteral("tra"));
    QWidget* barrier = OverlayHost::of(screen)->barrierOf(OverlayHost::of(screen)->top());
    // The card covers x from 320 to 880 and y from 64 to 544 at most, so (10, 700) lies on the
    // barrier beside it.
    click(barrier, Qt::LeftButton, QPoint(10, 700));
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::palette()));
    open();
    EXPECT_TRUE(field()->text().isEmpty());
}

TEST_F(PaletteDialogTest, ClickingAListShowsItAndTheInboxIsFoundAsBandeja) {
    const QString inbox = controller->inbox()->id;
    // With the inbox renamed, a match on "bandeja" can't come from its stored name; the row has to
    // use the fixed label.
    controller->updateList(inbox, QStringLiteral("Semillas"));
    flushEvents();
    open(QStringLiteral("bandeja"));
    auto* row = findVisibleByKey<QWidget>(keys::paletteRow(QStringLiteral("lista-") + inbox));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Bandeja"));
    click(row);
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::palette()));
    EXPECT_EQ(screen->model().view(), ViewRef(ListViewRef{inbox}));
}

TEST_F(PaletteDialogTest, NoResultsShowTheTextAsTypedAndEnterStaysOpen) {
    open(QStringLiteral("Zzzq"));
    auto* label = findVisibleByKey<QLabel>(keys::paletteNoResults());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Sin resultados para «Zzzq»"));
    // Plain text keeps typed markup such as <b> literal instead of letting QLabel render it.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // With no entries, Down has nothing to move to and Return nothing to choose, so the palette
    // must stay.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_TRUE(findVisibleByKey<QWidget>(keys::palette()));
}

TEST_F(PaletteDialogTest, ATaskOpensInThePaneWhenWideAndAsAPageWhenNarrower) {
    const Task t = taskTitled(QStringLiteral("Llamar al fontanero"));
    open(QStringLiteral("fontanero"));
    EXPECT_TRUE(findVisibleByKey<QWidget>(keys::paletteRow(QStringLiteral("tarea-") + t.id)));
    key(Qt::Key_Down);  // past the task, there being one entry only, back to it
    key(Qt::Key_Return);
    // Opening a task also selects the list it belongs to, so both the view and the open task
    // change.
    EXPECT_EQ(screen->model().view(), ViewRef(ListViewRef{t.listId}));
    EXPECT_EQ(screen->model().openTaskId(), std::optional<QString>(t.id));
    EXPECT_TRUE(findVisibleByKey<QWidget>("fake-pane-" + t.id));

    // At 900 the list is selected and the detail pushed as a page.
    screen->select(SmartViewRef{SmartView::all});
    // A middle width: still the desktop shell, so Ctrl+K works, but too narrow for the detail
    // pane.
    host->resize(900, 780);
    flushEvents();
    open(QStringLiteral("fontanero"));
    key(Qt::Key_Return);
    EXPECT_EQ(screen->model().view(), ViewRef(ListViewRef{t.listId}));
    EXPECT_TRUE(findVisibleByKey<QWidget>("fake-pushed-" + t.id));
    EXPECT_FALSE(findVisibleByKey<QWidget>("fake-pane-" + t.id));
}

TEST_F(PaletteDialogTest, NewTaskFromTheGardenSwitchesToMyDayAndAsksForQuickAdd) {
    screen->select(GardenViewRef{});
    flushEvents();
    // The counter belongs to a single shared instance and may already be above zero, so the test
    // compares with this starting value.
    const int before = QuickAddRequests::instance().count();
    open(QStringLiteral("nueva tarea"));
    // Key_Enter is the keypad key and Key_Return the main one; between them the two halves of this
    // test cover both.
    key(Qt::Key_Enter);
    EXPECT_EQ(screen->model().view(), ViewRef(SmartViewRef{SmartView::myDay}));
    EXPECT_TRUE(waitUntil([&] { return QuickAddRequests::instance().count() == before + 1; }));

    // From a list it stays on the list.
    const QString inbox = controller->inbox()->id;
    screen->select(ListViewRef{inbox});
    open(QStringLiteral("nueva tarea"));
    key(Qt::Key_Return);
    EXPECT_EQ(screen->model().view(), ViewRef(ListViewRef{inbox}));
    // Still measured from the first baseline: one request from the garden and one from the list.
    EXPECT_TRUE(waitUntil([&] { return QuickAddRequests::instance().count() == before + 2; }));
}

TEST_F(PaletteDialogTest, SuggestionsSelectMyDayAndOpenThroughTheirSlot) {
    const QString chosen = taskTitled(QStringLiteral("Pagar el alquiler")).id;
    // Stands in for the suggestions dialog by choosing a task at once. The id is captured by value
    // because the lambda stays in the slot table after this test body ends.
    homeSlots().showMyDaySuggestions = [chosen](QWidget*, std::function<void(const QString&)> onOpen) {
        onOpen(chosen);
    };
    screen->select(GardenViewRef{});
    open(QStringLiteral("sugerencias"));
    key(Qt::Key_Return);
    EXPECT_EQ(screen->model().view(), ViewRef(SmartViewRef{SmartView::myDay}));
    EXPECT_TRUE(waitUntil([&] { return screen->model().openTaskId() == std::optional<QString>(chosen); }));
}

TEST_F(PaletteDialogTest, InDarkModeTheThemeActionStoresTheLightMode) {
    testTheme().setBrightness(Brightness::dark);
    controller->setThemeMode(ThemeMode::dark);
    open(QStringLiteral("tema"));
    auto* row = findVisibleByKey<QWidget>(keys::paletteRow(u"accion-tema"));
    ASSERT_TRUE(row);
    // The row names the mode it switches to, not the current one.
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Cambiar a tema claro"));
    key(Qt::Key_Return);
    EXPECT_EQ(controller->themeMode(), ThemeMode::light);

    // The test changes the brightness itself before the second round, which runs the same action
    // in the other direction.
    testTheme().setBrightness(Brightness::light);
    open(QStringLiteral("tema"));
    EXPECT_EQ(findVisibleByKey<QWidget>(keys::paletteRow(u"accion-tema"))->accessibleName(),
              QStringLiteral("Cambiar a tema oscuro"));
    key(Qt::Key_Return);
    EXPECT_EQ(controller->themeMode(), ThemeMode::dark);
}

TEST_F(PaletteDialogTest, BelowTheDesktopWidthThereIsNoPalette) {
    host->resize(800, 780);
    flushEvents();
    screen->setFocus();
    // The key goes straight to the screen because open() would fail here: it asserts that the
    // palette appears.
    QTest::keyClick(screen, Qt::Key_K, Qt::ControlModifier);
    flushEvents();
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::palette()));
}

TEST_F(PaletteDialogTest, APaletteOpenAsTheWindowNarrowsPastTheDesktopWidthCloses) {
    // The palette belongs to the desktop shell: narrowed to the mobile shell it goes, choosing
    // nothing, and the view it stood over stays; a width that keeps the desktop shell keeps it.
    open(QStringLiteral("co"));
    const ViewRef view = screen->model().view();
    host->resize(900, 780);
    flushEvents();
    EXPECT_TRUE(findVisibleByKey<QWidget>(keys::palette()));
    EXPECT_EQ(QApplication::focusWidget(), field());
    // One step of the boundary: 900 kept the palette open, 839 is already the mobile shell.
    host->resize(839, 780);
    flushEvents();
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::palette()));
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::paletteSearch()));
    EXPECT_EQ(screen->model().view(), view);
    // Widening again must not bring the closed palette back.
    host->resize(1200, 780);
    flushEvents();
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::palette()));
}

TEST_F(PaletteDialogTest, AListMadeWhileOpenShowsAtTheNextRefresh) {
    open(QStringLiteral("ideas"));
    EXPECT_TRUE(findVisibleByKey<QLabel>(keys::paletteNoResults()));
    const QString id = controller->createList(QStringLiteral("Ideas"), std::nullopt);
    // The typed text stays "ideas" and no key is pressed, so the row can appear only through a
    // refresh; hence the wait instead of a direct check.
    EXPECT_TRUE(waitUntil([&] { return findVisibleByKey<QWidget>(keys::paletteRow(QStringLiteral("lista-") + id)); }));
    EXPECT_FALSE(findVisibleByKey<QLabel>(keys::paletteNoResults()));
}
