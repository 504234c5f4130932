// The home screen with a real controller signed in to the test server; its pages are fakes
// put in the slot table.
#include "data/local_store.h"
#include "records/ids.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/demo_account.h"
#include "support/fake_animation_clock.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/habits/habit_editor.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/fade_snapshot.h"
#include "ui/kit/keys.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/home_slots.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// A field that clears itself on Esc, as a search field does: it takes Esc for itself.
class ClearingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Counts the Esc presses that reach keyPressEvent, so a test can tell that the field handled
    // the key itself.
    int escapes = 0;

protected:
    // Qt first offers a key to the focused widget as a ShortcutOverride. Accepting it there makes
    // Qt skip its shortcut matching and deliver an ordinary key press, so keyPressEvent below gets
    // Esc even if some shortcut is bound to it.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
    // Returning without the base class leaves the event accepted, so Esc stops here. QLineEdit
    // would ignore the key and it would travel on to the parent widgets.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            ++escapes;
            clear();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

class HomeScreenTest : public ::testing::Test {
protected:
    // Everything is set up in the constructor, where gtest's ASSERT macros cannot be used because
    // they return. A failed step is therefore reported by EXPECT and the setup goes on, so the
    // first failure in the log is the one to read.
    HomeScreenTest() {
        EXPECT_TRUE(server.listen());
        // The account has to exist on the server before the login below, which signs in as its
        // user.
        seedDemoAccount(server, QDate::currentDate());
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")));
        ControllerServices services;
        services.store = store.get();
        controller = std::make_unique<AppController>(services);
        EXPECT_FALSE(awaitTask(controller->start()).error);
        EXPECT_FALSE(awaitTask(controller->connect(server.url())).error);
        EXPECT_FALSE(awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword)).error);
        // The end of the login does not yet mean the tasks are in the local store, so wait for
        // them. Two are needed because the pane tests open tasks[0] and then tasks[1].
        EXPECT_TRUE(waitUntil([&] { return store->plainTasks().size() >= 2; }));

        // Fake pages: each names its view; the task page holds a text field.
        HomeSlots& s = homeSlots();
        // This function captures the fixture and sits in a table that outlives it, which is why
        // the destructor empties the table. Adding the leading widget to the layout also makes the
        // page its parent, so both go together.
        s.taskListPage = [this](const TaskPageArgs& a, QWidget* parent) {
            auto* page = new QWidget(parent);
            page->setObjectName(QStringLiteral("fake-") + viewKey(a.ref));
            auto* layout = new QVBoxLayout(page);
            if (a.leading) layout->addWidget(a.leading);
            auto* field = new ClearingField(page);
            field->setObjectName(QStringLiteral("fake-field"));
            layout->addWidget(field);
            lastTaskArgs = a;
            return page;
        };
        // Makes a slot function for a section page. The name is captured by value, so the function
        // stays valid after this constructor ends.
        auto section = [](const QString& name) {
            return [name](const SectionPageArgs& a, QWidget* parent) {
                auto* page = new QWidget(parent);
                page->setObjectName(QStringLiteral("fake-") + name);
                if (a.leading) a.leading->setParent(page);
                return page;
            };
        };
        s.habitsPage = section("habits");
        s.gardenView = section("garden");
        // The progress page goes by the name "history", as its view does, so tests look for
        // "fake-history".
        s.progressPage = section("history");
        // The pinned and the floating panel get different object names, so a test can tell which
        // of the two is on screen.
        s.navigationPanel = [](const NavigationPanelArgs& a, QWidget* parent) {
            auto* panel = new QLabel(a.floating ? "flotante" : "fijo", parent);
            panel->setObjectName(a.floating ? "fake-panel-floating" : "fake-panel");
            return panel;
        };
        // The name records both the task and how it was opened: "fake-pane-" plus the id beside
        // the list, "fake-pushed-" plus the id as a page of its own. The close callback is
        // ignored, so a pane closes here only through the shell.
        s.taskDetailPage = [](const QString& id, bool pane, std::function<void()>, QWidget* parent) {
            auto* page = new QLabel(id, parent);
            page->setObjectName(QString::fromLatin1(pane ? "fake-pane-" : "fake-pushed-") + id);
            return page;
        };

        host = std::make_unique<QWidget>();
        // HomeScreen is given nothing but its parent, so the scope that carries the controller is
        // attached to the host first. The host owns the scope.
        new AppScope(controller.get(), host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // At 1200 px a task opens in the side pane; the pane test narrows the host to 1000 px to
        // get a pushed page instead.
        host->resize(1200, 780);
        screen = new HomeScreen(host.get());
        layout->addWidget(screen);
        host->show();
        // Keyboard focus needs an active window, and key() sends its presses to the focused
        // widget.
        host->activateWindow();
        flushEvents();
    }
    // The order matters. The widgets go first, while the controller they use is alive; then the
    // global slot table is emptied, since its functions capture this fixture. The controller is
    // disposed of before the store it was given, and pending events run while that store is still
    // open.
    ~HomeScreenTest() override {
        host.reset();
        homeSlots() = HomeSlots{};
        controller->dispose();
        controller.reset();
        flushEvents();
        store->dispose();
    }

    // Gives an empty name when there is no page, so a comparison fails instead of crashing the
    // test.
    QString pageName() const { return screen->page() ? screen->page()->objectName() : QString(); }
    // Sends the key where a user's press would go, the focused widget, and falls back to the
    // screen when nothing has focus. Tests that mean the shell itself call screen->setFocus()
    // first.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
        QTest::keyClick(target, Qt::Key(k), mods);
        flushEvents();
    }
    // Empty when the store holds no task; the caller asserts on that before using the id.
    QString someTaskId() {
        const auto tasks = store->plainTasks();
        return tasks.isEmpty() ? QString() : tasks.first().id;
    }

    // Members are destroyed in reverse order, so the directory holding the database file goes
    // last, after the store that has the file open.
    TempDir dir;
    TestServer server;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<QWidget> host;
    // Owned by host, so it dangles once the destructor has reset host.
    HomeScreen* screen = nullptr;
    TaskPageArgs lastTaskArgs;
};

}  // namespace

TEST_F(HomeScreenTest, StartsOnMyDayWithThePinnedSidebar) {
    EXPECT_EQ(pageName(), QStringLiteral("fake-smart:myDay"));
    EXPECT_TRUE(findVisibleByKey<QWidget>("fake-panel"));
    // The full width of the pinned sidebar. The menu button is absent meanwhile, as it is the way
    // to a sidebar that is not pinned.
    EXPECT_EQ(findByKey<QWidget>(screen, keys::homeSidebar())->width(), 272);
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::showMenu()));
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::serverOutdated()));
}

TEST_F(HomeScreenTest, ShortcutsActFromThePageButNotOverAFieldThatTakesTheKey) {
    // The request counter is shared by the whole process and may not start at zero, so the test
    // compares against this starting value.
    const int before = QuickAddRequests::instance().count();
    screen->setFocus();
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(QuickAddRequests::instance().count(), before + 1);
    // Meta+N counts as the same request as Ctrl+N.
    key(Qt::Key_N, Qt::MetaModifier);
    EXPECT_EQ(QuickAddRequests::instance().count(), before + 2);

    // The digits follow the order My day, habits, garden, history. Ctrl+1 is pressed last so that
    // the change back to My day is visible.
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(pageName(), QStringLiteral("fake-habits"));
    key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(pageName(), QStringLiteral("fake-garden"));
    key(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(pageName(), QStringLiteral("fake-history"));
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(pageName(), QStringLiteral("fake-smart:myDay"));

    // Focus in a text field: the shell still gets Ctrl+N, but Esc stays with the field.
    const QString task = someTaskId();
    ASSERT_FALSE(task.isEmpty());
    screen->openTask(task);
    flushEvents();
    // ClearingField has no Q_OBJECT macro, so qobject_cast could not tell it from a plain
    // QLineEdit; dynamic_cast can.
    auto* field = dynamic_cast<ClearingField*>(findVisibleByKey<QLineEdit>("fake-field"));
    ASSERT_TRUE(field);
    field->setFocus();
    field->setText("hola");
    key(Qt::Key_Escape);
    EXPECT_EQ(field->escapes, 1);
    EXPECT_TRUE(field->text().isEmpty());
    // The open task is the second half of the proof: had Esc reached the shell as well, the pane
    // would have closed.
    EXPECT_EQ(screen->model().openTaskId(), std::optional<QString>(task)) << "the field took Esc";
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(QuickAddRequests::instance().count(), before + 3);

    // Ctrl+backslash unpins: the page shows the menu button.
    key(Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_FALSE(controller->sidebarPinned());
    EXPECT_TRUE(findVisibleByKey<QWidget>(keys::showMenu()));
    key(Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_TRUE(controller->sidebarPinned());
}

TEST_F(HomeScreenTest, ThePaneOpensSwitchesAndCloses) {
    const auto tasks = store->plainTasks();
    ASSERT_GE(tasks.size(), 2);
    screen->openTask(tasks[0].id);
    flushEvents();
    EXPECT_TRUE(findVisibleByKey<QWidget>("fake-pane-" + tasks[0].id));
    // The open pane is 404 px wide. Its container stays in place when closed, with a width of 0,
    // so the test measures the width instead of looking for a missing widget.
    EXPECT_EQ(findByKey<QWidget>(screen, keys::homePane())->width(), 404);
    screen->openTask(tasks[1].id);
    flushEvents();
    EXPECT_TRUE(findVisibleByKey<QWidget>("fake-pane-" + tasks[1].id));
    EXPECT_FALSE(findVisibleByKey<QWidget>("fake-pane-" + tasks[0].id));
    // Moves the focus off any text field, so that the next Esc reaches the shell and closes the
    // pane.
    screen->setFocus();
    key(Qt::Key_Escape);
    EXPECT_FALSE(screen->model().openTaskId());
    EXPECT_EQ(findByKey<QWidget>(screen, keys::homePane())->width(), 0);
    EXPECT_FALSE(findVisibleByKey<QWidget>("fake-pane-" + tasks[1].id));

    // Narrow: a pushed page instead of the pane.
    host->resize(1000, 780);
    flushEvents();
    screen->openTask(tasks[0].id);
    flushEvents();
    // openTaskId describes the pane only, so it stays empty while the same task stands on a pushed
    // page.
    EXPECT_FALSE(screen->model().openTaskId());
    EXPECT_TRUE(findVisibleByKey<QWidget>("fake-pushed-" + tasks[0].id));
}

TEST_F(HomeScreenTest, ThePaneFadesItsFirstTaskInAndCrossFadesTheNext) {
    // Animations now move only when the test advances this clock, which makes the opacities read
    // between the steps exact.
    FakeAnimationClock clock;
    const auto tasks = store->plainTasks();
    ASSERT_GE(tasks.size(), 2);
    // A widget without an opacity effect counts as fully opaque, so the check holds whether a
    // finished fade leaves its effect at 1.0 or removes it.
    auto opacity = [](QWidget* w) {
        auto* effect = w ? qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()) : nullptr;
        return effect ? effect->opacity() : 1.0;
    };
    screen->openTask(tasks[0].id);
    flushEvents();
    QWidget* first = findByKey<QWidget>(screen, "fake-pane-" + tasks[0].id);
    ASSERT_TRUE(first);
    EXPECT_EQ(opacity(first), 0.0);
    // 90 ms falls inside the fade-in, hence strictly between 0 and 1; settle() then runs it to its
    // end.
    clock.advance(90);
    EXPECT_GT(opacity(first), 0.0);
    EXPECT_LT(opacity(first), 1.0);
    clock.settle();
    EXPECT_EQ(opacity(first), 1.0);
    EXPECT_EQ(findByKey<QWidget>(screen, keys::homePane())->width(), 404);

    // Another task: its page shows at once under the picture of the first, which fades out.
    screen->openTask(tasks[1].id);
    flushEvents();
    QWidget* second = findByKey<QWidget>(screen, "fake-pane-" + tasks[1].id);
    ASSERT_TRUE(second);
    // Only the first task fades in. A later one is opaque from the start, and the movement comes
    // from the snapshot above it.
    EXPECT_EQ(opacity(second), 1.0);
    auto* leaving = findByKey<FadeSnapshot>(screen, keys::homePaneLeaving());
    ASSERT_TRUE(leaving);
    EXPECT_EQ(leaving->opacity(), 1.0);
    clock.advance(60);
    EXPECT_GT(leaving->opacity(), 0.0);
    EXPECT_LT(leaving->opacity(), 1.0);
    // A refresh half way lets the fade go on.
    controller->toggleImportant(tasks[0]);
    flushEvents();
    // 60 + 60 = 120 ms ends the fade and the snapshot is gone. Had the refresh restarted it, the
    // snapshot would still be there, since 60 ms alone left it half faded.
    clock.advance(60);
    flushEvents();
    EXPECT_FALSE(findByKey<FadeSnapshot>(screen, keys::homePaneLeaving()));
    // Looked up again instead of using second, so the check does not depend on whether the refresh
    // kept that widget.
    auto* title = findVisibleByKey<QLabel>("fake-pane-" + tasks[1].id);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), tasks[1].id);
    EXPECT_EQ(opacity(title), 1.0);
}

TEST_F(HomeScreenTest, TheFloatingPanelPeeksFromTheHoverStrip) {
    controller->setSidebarPinned(false);
    flushEvents();
    auto* strip = findByKey<QWidget>(screen, keys::hoverStrip());
    ASSERT_TRUE(strip && strip->isVisible());
    // A made-up Enter event stands in for the mouse, so the result does not depend on where the
    // real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(strip, &enter);
    // The peek need not begin within the event itself, so the test waits for the model to report
    // it.
    EXPECT_TRUE(waitUntil([&] { return screen->model().peek(); }));
    flushEvents();
    EXPECT_TRUE(findVisibleByKey<QWidget>("fake-panel-floating"));
    EXPECT_EQ(findByKey<QWidget>(screen, keys::floatingMenu())->x(), 8);
    screen->setFocus();
    key(Qt::Key_Escape);
    EXPECT_FALSE(screen->model().peek());
}

TEST_F(HomeScreenTest, CreateOffersFiveKindsAndANewListIsSelected) {
    // Answers at once with a name and an icon instead of showing a dialog, so a click on "list"
    // goes straight to creating the list. The "&" checks that the name is kept as typed.
    homeSlots().showListComposer = [](QWidget*, std::function<void(std::optional<NewListResult>)> done) {
        done(NewListResult{QStringLiteral("Ideas & cosas"), QStringLiteral("💡")});
    };
    screen->newMore();
    flushEvents();
    for (const char* kind : {"project", "habit", "list", "area", "filter"})
        EXPECT_TRUE(findVisibleByKey<QWidget>(keys::withId(u"crear", QString::fromLatin1(kind)))) << kind;
    click(findVisibleByKey<QWidget>(keys::withId(u"crear", u"list")));
    flushEvents();
    ASSERT_TRUE(screen->model().view().is<ListViewRef>());
    EXPECT_EQ(controller->listById(screen->model().view().listId())->name, QStringLiteral("Ideas & cosas"));
    EXPECT_EQ(pageName(), "fake-" + viewKey(screen->model().view()));
}

TEST_F(HomeScreenTest, NewListOpensTheListComposerAndItsNameCreatesTheList) {
    // The second line empties the habits page's table again, so the composer opened below cannot
    // depend on anything in it.
    fillHabitEditorSlots();
    habitsPageSlots() = {};
    screen->create(QStringLiteral("list"));
    flushEvents();
    ASSERT_TRUE(findVisibleByKey<QWidget>(keys::areaComposer()));
    EXPECT_TRUE(findVisibleByKey<QLineEdit>(keys::areaComposerName())->placeholderText().contains(u"Compra"));
    click(findVisibleByKey<QWidget>(keys::areaComposerSubmit()));  // a blank name does nothing
    ASSERT_TRUE(findVisibleByKey<QWidget>(keys::areaComposer()));
    // The outer spaces are trimmed when the list is created; the inner ones and the "&" stay.
    typeText(findVisibleByKey<QWidget>(keys::areaComposerName()), QStringLiteral("  Lecturas & notas  "));
    click(findVisibleByKey<QWidget>(keys::areaComposerSubmit()));
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::areaComposer()));
    ASSERT_TRUE(screen->model().view().is<ListViewRef>());
    const std::optional<TaskList> list = controller->listById(screen->model().view().listId());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->name, QStringLiteral("Lecturas & notas"));
    // The composer's keys speak of an area, so the stored kind is what proves that a list was
    // created.
    EXPECT_EQ(list->kind, QStringLiteral("list"));
}

// A full disk: the list cannot be saved, so the composer stays open with what was typed and the user
// is told why once; with room again the same "Crear" creates the list.
TEST_F(HomeScreenTest, TheListComposerKeepsWhatWasTypedWhenTheDiskIsFull) {
    fillHabitEditorSlots();
    habitsPageSlots() = {};
    const QString name = QStringLiteral("Lecturas & <b>notas</b> de 2025 📚");
    // The file's page limit set to what it holds and its room filled with lists nobody belongs to,
    // named alike, until one more no longer fits.
    sql::Database& db = store->database();
    // If the file holds 40 pages, the limit becomes 40: rows still fit into free room, but the
    // first one needing a new page fails. SQLite keeps this limit per connection, so it must be
    // set on the store's own.
    db.execScript(QStringLiteral("PRAGMA max_page_count = ") +
                  QString::number(db.scalar(QStringLiteral("PRAGMA page_count"))->toInteger()));
    bool full = false;
    // The bound only keeps the loop from running forever if the limit does not take hold; the
    // assertion after it catches that case.
    for (int i = 0; i < 100000 && !full; ++i) {
        try {
            // The same name as the test's list makes these rows about as large as the one to be
            // saved, so the room left over is too small for it too. Each row needs its own id.
            db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id) VALUES (?, ?, 'relleno')"), uuid7(), name);
        } catch (const sql::SqlError& e) {
            // Any other storage error ends the test here, as it would not stand for a full disk.
            ASSERT_EQ(e.fault(), sql::StorageFault::noSpace);
            full = true;
        }
    }
    ASSERT_TRUE(full);

    // Attached after the filling, so it counts only what the controller says about the attempts to
    // save.
    QSignalSpy said(controller.get(), &AppController::messages);
    screen->create(QStringLiteral("list"));
    flushEvents();
    typeText(findVisibleByKey<QWidget>(keys::areaComposerName()), name);
    click(findVisibleByKey<QWidget>(keys::areaComposerSubmit()));
    flushEvents();
    ASSERT_TRUE(findVisibleByKey<QWidget>(keys::areaComposer()));
    EXPECT_EQ(findVisibleByKey<QLineEdit>(keys::areaComposerName())->text(), name);
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("No se guardó el cambio: no queda espacio en el disco."));
    EXPECT_FALSE(screen->model().view().is<ListViewRef>());

    // Lifts the limit, so the second click on the same open composer can save without anything
    // being typed again.
    db.execScript(QStringLiteral("PRAGMA max_page_count = 1000000"));
    click(findVisibleByKey<QWidget>(keys::areaComposerSubmit()));
    flushEvents();
    EXPECT_FALSE(findVisibleByKey<QWidget>(keys::areaComposer()));
    ASSERT_TRUE(screen->model().view().is<ListViewRef>());
    EXPECT_EQ(controller->listById(screen->model().view().listId())->name, name);
    // Still the one message from the failed attempt: the successful one adds none.
    EXPECT_EQ(said.size(), 1);
}
