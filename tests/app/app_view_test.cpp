// The application view: window, root switch between the phases, themes and lifecycle.
#include "app/view/verdanel_app.h"
#include "data/local_store.h"
#include "platform/color_scheme.h"
#include "platform/notification_facility.h"
#include "services/notification_service.h"
#include "support/await_task.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/wait.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/snackbar_host.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/shell_pop_layer.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Each test gets its own test server, a store in a temporary folder and a controller over that
// store, while the window comes only when the test calls show(). Tests that need a session call
// show(), then the controller's start(), then signIn(), and act through the controller, the server
// or the window itself. Results are read back from what these share: the root's current page, the
// theme manager and the window's child widgets. Reduced motion is on by default, so a test about
// fades must switch it off first.
class AppViewTest : public ::testing::Test {
protected:
    AppViewTest() {
        TolvaMotion::setOverride(true);
        theme.install();
        EXPECT_TRUE(server.listen());
        store = LocalStore::open(dir.path(QStringLiteral("verdanel.db")));
        ControllerServices services;
        services.store = store.get();
        controller = std::make_unique<AppController>(services);
    }
    ~AppViewTest() override {
        // A test may have switched motion back on, and this static setting outlives the fixture.
        // It is restored before the window goes.
        TolvaMotion::setOverride(true);
        // Order matters: the window holds a raw pointer to the controller, and the controller one
        // to the store. Events still queued by either are run before the store is disposed of, so
        // none of them meets a closed database.
        view.reset();
        controller.reset();
        flushEvents();
        store->dispose();
    }

    // The window is not built in the constructor, so a test can choose the motion setting or
    // question the controller beforehand. The reference stays good until the fixture is torn down.
    VerdanelApp& show() {
        view = std::make_unique<VerdanelApp>(controller.get(), &theme);
        view->show();
        return *view;
    }
    // Gives an empty string while there is no current page, so a wait on a page name simply keeps
    // waiting instead of reading through null.
    QString page() const {
        QWidget* p = view->root()->currentPage();
        return p ? p->objectName() : QString();
    }
    // The server address has to be connected before the login. A failed ASSERT leaves only this
    // helper, not the test that called it, so later checks in that test still run.
    void signIn() {
        ASSERT_FALSE(awaitTask(controller->connect(server.url())).error);
        ASSERT_FALSE(awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword)).error);
    }

    // Members are destroyed in reverse order, so the folder with the database file outlasts the
    // store, and the store outlasts the controller and the window.
    TempDir dir;
    TestServer server;
    ThemeManager theme;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<VerdanelApp> view;
};

}  // namespace

TEST_F(AppViewTest, WindowStartsOnTheLoadingPageWithItsTitleSizeAndPlace) {
    VerdanelApp& v = show();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Verdanel"));
    EXPECT_EQ(v.size(), QSize(1200, 780));
    EXPECT_EQ(v.pos(), QPoint(10, 10));
    EXPECT_FALSE(v.windowIcon().isNull());
    EXPECT_FALSE(v.quitWhenClosed());
    // The controller has not been started yet; the loading page stands until start() has settled
    // the phase.
    EXPECT_EQ(page(), QStringLiteral("loading"));

    // The limit is inclusive: 840 is the smallest width with compact density, and 839 already gets
    // the standard, taller controls.
    v.resize(840, 600);
    EXPECT_TRUE(v.compactDensity());
    v.resize(839, 600);
    EXPECT_FALSE(v.compactDensity());
}

// The application lives as long as its window: closing it ends the event loop with 0 even while
// another top-level window is open; without quitWhenClosed the loop goes on.
TEST_F(AppViewTest, ClosingTheWindowEndsTheEventLoopWithZero) {
    VerdanelApp& v = show();
    QWidget other;
    other.show();
    // The exit code tells who ended the loop: 7 is the timer giving up after 300 ms, 0 is the
    // window. The close is posted with a zero timer because it must happen inside the running
    // loop; a quit asked for before exec() would have no effect. The timer is local, so it cannot
    // fire into the next run.
    auto runLoop = [&] {
        QTimer wentOn;
        wentOn.setSingleShot(true);
        QObject::connect(&wentOn, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        wentOn.start(300);
        QTimer::singleShot(0, &v, [&] { v.close(); });
        return QApplication::exec();
    };
    // The other window also keeps Qt's own quit on the last closed window out of the result, so
    // both codes depend on quitWhenClosed alone.
    EXPECT_EQ(runLoop(), 7);
    EXPECT_FALSE(v.isVisible());

    v.show();
    v.setQuitWhenClosed(true);
    EXPECT_EQ(runLoop(), 0);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(other.isVisible());
}

// Every change of phase cross-fades: both pages are there while it runs, the old one goes after it.
TEST_F(AppViewTest, PhaseChangesCrossFadeToThePageOfThePhase) {
    TolvaMotion::setOverride(false);
    VerdanelApp& v = show();
    ASSERT_FALSE(awaitTask(controller->start()).error);
    // The new page is current as soon as the fade begins, so page() already says "connect" while
    // the loading page is still a child of the root.
    ASSERT_TRUE(waitUntil([&] { return page() == QStringLiteral("connect"); }));
    EXPECT_TRUE(v.root()->isFading());
    EXPECT_TRUE(v.root()->findChild<QWidget*>(QStringLiteral("loading")));
    ASSERT_TRUE(waitUntil([&] { return !v.root()->isFading(); }, 2000));
    // The end of the fade and the removal of the old page are separate steps; pending events are
    // run so that a deferred deletion is done before the child is looked up.
    flushEvents();
    EXPECT_FALSE(v.root()->findChild<QWidget*>(QStringLiteral("loading")));

    signIn();
    ASSERT_TRUE(waitUntil([&] { return page() == QStringLiteral("home"); }));
    ASSERT_TRUE(waitUntil([&] { return !v.root()->isFading(); }, 2000));
    flushEvents();
    EXPECT_FALSE(v.root()->findChild<QWidget*>(QStringLiteral("connect")));

    // Under reduced motion the page is replaced at once.
    TolvaMotion::setOverride(true);
    ASSERT_FALSE(awaitTask(controller->logout()).error);
    ASSERT_TRUE(waitUntil([&] { return page() == QStringLiteral("connect"); }));
    EXPECT_FALSE(v.root()->isFading());
}

TEST_F(AppViewTest, LightThemeFollowsTheSeasonOfTheUsersHemisphereAndTheModeFollowsTheSetting) {
    struct Case {
        QDate day;
        Season season;
    };
    // Nobody signed in: Madrid's hemisphere.
    for (const Case& tc : {Case{QDate(2025, 1, 15), Season::winter}, Case{QDate(2025, 7, 15), Season::summer}})
        EXPECT_EQ(appSeason(*controller, tc.day), tc.season);

    show();
    ASSERT_FALSE(awaitTask(controller->start()).error);
    // The theme goes by the real date, so the expected season is computed rather than written
    // down.
    EXPECT_EQ(theme.season(), seasonOf(QDate::currentDate()));

    // A user in Chile: January is summer, and the theme takes today's southern season.
    const QJsonObject reply{{"token", server.issueToken(server.anaId())},
                            {"user", QJsonObject{{"id", server.anaId()}, {"display_name", "Ana"},
                                                 {"timezone", "America/Santiago"}}}};
    // Replaces the login's answer with a successful one whose user has a southern time zone. It
    // must be queued before signIn() posts the login. The token is one the server issued itself,
    // so the session works with it afterwards.
    server.addFault({ServerFault::Kind::Fail, "POST", QStringLiteral("/auth/login"), 1, 200,
                     QJsonDocument(reply).toJson(QJsonDocument::Compact)});
    signIn();
    EXPECT_EQ(appSeason(*controller, QDate(2025, 1, 15)), Season::summer);
    // For example, on a day in January seasonOf gives winter, and the theme must show summer.
    EXPECT_EQ(theme.season(), oppositeSeason(seasonOf(QDate::currentDate())));

    EXPECT_EQ(theme.brightness(), Brightness::light);
    controller->setThemeMode(ThemeMode::dark);
    EXPECT_EQ(theme.brightness(), Brightness::dark);
    controller->setThemeMode(ThemeMode::system);
    EXPECT_EQ(theme.brightness(), Brightness::light);
}

TEST_F(AppViewTest, OnlySuspensionPausesTheSyncEngine) {
    VerdanelApp& v = show();
    ASSERT_FALSE(awaitTask(controller->start()).error);
    signIn();
    // The same engine pointer is kept through all the state changes, so the test expects it to be
    // stopped and started again, not replaced.
    SyncEngine* engine = controller->syncEngine();
    ASSERT_TRUE(engine);
    for (Qt::ApplicationState ignored : {Qt::ApplicationInactive, Qt::ApplicationHidden}) {
        v.onApplicationState(ignored);
        EXPECT_TRUE(engine->isStarted());
    }
    v.onApplicationState(Qt::ApplicationSuspended);
    EXPECT_FALSE(engine->isStarted());
    v.onApplicationState(Qt::ApplicationActive);
    EXPECT_TRUE(engine->isStarted());
}

// Messages become snackbars, one at a time: a second one replaces the first.
TEST_F(AppViewTest, MessagesShowAsOneSnackbarAtATime) {
    VerdanelApp& v = show();
    ASSERT_FALSE(awaitTask(controller->start()).error);
    ASSERT_FALSE(awaitTask(controller->connect(server.url())).error);
    ASSERT_FALSE(awaitTask(controller->login(QStringLiteral("ana@verdanel.test"), TestServer::kPassword)).error);
    // The first sync is awaited so that the rejection set up next falls on the task pushed below.
    ASSERT_TRUE(waitUntil([&] { return controller->syncEngine()->lastSync().has_value(); }));

    server.rejectNext(1, QStringLiteral("Primero"));
    store->mutate("task", "t1", "upsert", {{"list_id", server.inboxId(server.anaId())}, {"title", "a"}}, server.anaId());
    ASSERT_TRUE(waitUntil([&] { return SnackbarHost::of(&v)->current() != nullptr; }));
    EXPECT_TRUE(SnackbarHost::of(&v)->current()->text().contains(QStringLiteral("Primero")));

    server.expireToken(controller->api()->token());
    store->mutate("task", "t2", "upsert", {{"list_id", server.inboxId(server.anaId())}, {"title", "b"}}, server.anaId());
    // A snackbar being present is not enough here, as the first may still be showing; the wait is
    // for the exact text of the second.
    ASSERT_TRUE(waitUntil([&] {
        Snackbar* s = SnackbarHost::of(&v)->current();
        return s && s->text() == QStringLiteral("Tu sesión ha caducado. Vuelve a iniciar sesión.");
    }));
    flushEvents();
    // Counts over all snackbars in the window, not just the host's current one, so a replaced
    // snackbar left on screen would make it 2.
    int visible = 0;
    for (Snackbar* s : v.findChildren<Snackbar*>())
        if (s->isVisible()) ++visible;
    EXPECT_EQ(visible, 1);
}

TEST_F(AppViewTest, TheRewardOverlayWrapsThePageStackAndFollowsTheControllersGains) {
    VerdanelApp& v = show();
    ASSERT_TRUE(v.shellPop());
    EXPECT_EQ(v.shellPop()->child(), static_cast<QWidget*>(v.navigator()));
    EXPECT_TRUE(homeSlots().commandPalette) << "the running application opens the palette";

    // The signal is emitted directly, without a sync: an amount of 2 with the reason "orden" must
    // read "+2 · semana en orden".
    emit controller->shellGains(ShellGain{2, QStringLiteral("orden")});
    flushEvents();
    EXPECT_EQ(v.shellPop()->toast().text, QStringLiteral("+2 · semana en orden"));
    QWidget* toast = v.findChild<QWidget*>(keys::shellPop());
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(v.shellPop()->flyingShells().isEmpty()) << "reduced motion: the toast alone";
}

TEST_F(AppViewTest, SystemModeFollowsTheDesktopsColourSchemeAsItChanges) {
    FakeColorScheme scheme;
    VerdanelApp& v = show();
    v.setColorScheme(&scheme);
    controller->setThemeMode(ThemeMode::system);
    EXPECT_EQ(theme.brightness(), Brightness::light);
    // The mode is not set again here, so the new brightness can only come from the scheme's own
    // change.
    scheme.setDark(true);
    EXPECT_EQ(theme.brightness(), Brightness::dark);
    scheme.setDark(false);
    EXPECT_EQ(theme.brightness(), Brightness::light);

    // A fixed mode ignores the desktop.
    controller->setThemeMode(ThemeMode::light);
    scheme.setDark(true);
    EXPECT_EQ(theme.brightness(), Brightness::light);
    // The desktop turned dark while the mode was fixed. Returning to system mode must read its
    // present state, since no further change will announce it.
    controller->setThemeMode(ThemeMode::system);
    EXPECT_EQ(theme.brightness(), Brightness::dark);
}

TEST_F(AppViewTest, ThemeChangesFadeOverTwoHundredMilliseconds) {
    VerdanelApp& v = show();
    flushEvents();
    // Reduced motion: the new theme at once.
    controller->setThemeMode(ThemeMode::dark);
    EXPECT_FALSE(v.isThemeFading());

    TolvaMotion::setOverride(false);
    controller->setThemeMode(ThemeMode::light);
    // The theme itself switches at once; only the picture fades, through a snapshot widget that
    // covers the whole window.
    EXPECT_EQ(theme.brightness(), Brightness::light);
    EXPECT_TRUE(v.isThemeFading());
    auto* fade = v.findChild<FadeSnapshot*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->geometry(), v.rect());
    // Setting the same mode again starts nothing new.
    controller->setThemeMode(ThemeMode::light);
    EXPECT_TRUE(waitUntil([&] { return !v.isThemeFading(); }, 2000));
    flushEvents();
    EXPECT_EQ(v.findChild<FadeSnapshot*>(), nullptr);
}

TEST_F(AppViewTest, ANotificationTapBringsTheWindowToTheFront) {
    FakeNotificationFacility facility;
    NotificationService notifications(facility);
    VerdanelApp& v = show();
    v.setNotifications(&notifications);
    QWidget other;
    other.resize(300, 200);
    other.show();
    // Another window is made active first and ours is minimised, so its return to the front can
    // only be due to the tap.
    QApplication::setActiveWindow(&other);
    other.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &other; }));
    v.showMinimized();
    flushEvents();

    emit facility.activated({R"({"task":"t1","reminder":"r1"})", QString()});
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &v; }));
    EXPECT_FALSE(v.isMinimized());
    EXPECT_TRUE(v.isVisible());
}

// A row built away from the window (as a refresh builds one before it is placed) measures its
// button compact; placed in a narrow window, the row lays the button out at the window's density.
TEST_F(AppViewTest, AControlBuiltAwayFromANarrowWindowTakesItsDensityWhenPlaced) {
    VerdanelApp& v = show();
    v.resize(400, 700);
    flushEvents();
    auto* holder = new QWidget(&v);
    auto* column = new QVBoxLayout(holder);
    holder->setGeometry(0, 0, 300, 300);
    holder->show();

    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* button = new KitButton(ButtonVariant::tonal, QStringLiteral("+1"), row);
    line->addWidget(button, 0, Qt::AlignVCenter);
    row->adjustSize();  // measured here, away from any window: compact
    const int compact = button->height();
    // Placing the row makes the button a descendant of the 400 wide window, which is below the 840
    // limit, so its earlier compact measure no longer holds.
    column->addWidget(row);
    row->show();
    flushEvents();
    EXPECT_EQ(button->height(), compact + 8);
    // The height laid out must also match the button's present hint, which rules out a size left
    // over from the measuring above.
    EXPECT_EQ(button->height(), button->sizeHint().height());
}

// A page built while the window hands its new width down to its children (as the home screen
// builds the narrow shell's tab on its own resize, before the window's resize handler runs) measures
// its controls at the density of that width, both ways.
TEST_F(AppViewTest, AControlBuiltWhileTheWindowCrossesItsWidthTakesTheNewDensity) {
    VerdanelApp& v = show();
    v.resize(1200, 780);
    flushEvents();
    const int compact = KitButton(ButtonVariant::filled, QStringLiteral("Guardar")).sizeHint().height();

    struct BuildOnResize : QObject {
        QList<int> heights;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // The filter runs before the navigator handles its own resize, which is the moment
            // under test. Returning false lets the event go on as usual.
            if (event->type() == QEvent::Resize) {
                auto* button = new KitButton(ButtonVariant::filled, QStringLiteral("Guardar"), static_cast<QWidget*>(watched));
                heights << button->sizeHint().height();
                button->deleteLater();
            }
            return false;
        }
    } builder;
    v.navigator()->installEventFilter(&builder);
    // From 1200 to 400 crosses below the limit and from 400 to 1000 crosses back, so one height is
    // recorded for each: compact + 8, then compact.
    v.resize(400, 800);
    v.resize(1000, 800);
    // Removed before the events are flushed, so a late resize cannot add a third height.
    v.navigator()->removeEventFilter(&builder);
    flushEvents();
    EXPECT_EQ(builder.heights, (QList<int>{compact + 8, compact}));
}

TEST_F(AppViewTest, ANarrowWindowGivesItsControlsStandardDensity) {
    VerdanelApp& v = show();
    // One button lives through both resizes, so it must measure itself anew each time rather than
    // keep the density it was built with.
    auto* button = new KitButton(ButtonVariant::filled, QStringLiteral("Guardar"), &v);
    const int compact = button->sizeHint().height();
    v.resize(839, 600);
    flushEvents();
    EXPECT_EQ(button->sizeHint().height(), compact + 8);
    v.resize(1000, 600);
    flushEvents();
    EXPECT_EQ(button->sizeHint().height(), compact);
}
