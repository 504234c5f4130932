// The navigation state of the signed-in shell, driven with a fake store and fake timers.
#include "ui/shell/home_model.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

#include "state/app_controller.h"
#include "support/fake_time.h"

using namespace verdanel;
using test::FakeTime;

namespace {

// Stands in for everything the model asks of its surroundings: the callbacks read these fields and
// record the requests. Tests change a field and then act on the model, which sees the new value at
// its next call. The callbacks capture this, so a Fixture must not be copied or moved. The model
// is declared last so that it is destroyed first, while the fields and fake timers still exist.
struct Fixture {
    FakeTime time;
    int width = 1200;
    std::optional<bool> pinnedRow;  // none: no row
    // The kind decides what selecting does: the group and vision entries open their settings,
    // while list and project are shown as views.
    QMap<QString, QString> lists{{"l1", "list"}, {"p1", "project"}, {"a1", "group"}, {"v1", "vision"}};
    QSet<QString> filters{"f1"};
    QSet<QString> tasks{"t1", "t2"};
    QStringList settingsOpened, pushed;
    QList<ViewRef> mobile;
    int changes = 0;
    std::unique_ptr<HomeModel> model;

    Fixture() {
        HomeEnv env;
        env.width = [this] { return width; };
        // No row reads as pinned, but the optional itself stays empty, so a test can tell an
        // untouched setting from one the model has written.
        env.sidebarPinned = [this] { return pinnedRow.value_or(true); };
        env.setSidebarPinned = [this](bool p) { pinnedRow = p; };
        // The return type is spelled out because the two returns, nullopt and a QString, would not
        // deduce to one type.
        env.listKind = [this](const QString& id) -> std::optional<QString> {
            if (!lists.contains(id)) return std::nullopt;
            return lists.value(id);
        };
        env.filterExists = [this](const QString& id) { return filters.contains(id); };
        env.taskExists = [this](const QString& id) { return tasks.contains(id); };
        env.openListSettings = [this](const QString& id) { settingsOpened << id; };
        env.openMobileView = [this](const ViewRef& r) { mobile << r; };
        env.pushTaskDetail = [this](const QString& id) { pushed << id; };
        env.changed = [this] { ++changes; };
        // The model's timers come from the fake clock, so they move only when a test calls advance
        // and the millisecond limits can be checked exactly.
        model = std::make_unique<HomeModel>(env, time.factory());
    }
    HomeModel& m() { return *model; }
};

}  // namespace

TEST(HomeModel, StartsOnMyDayWithNothingOpen) {
    Fixture f;
    EXPECT_EQ(f.m().view(), ViewRef(SmartViewRef{}));
    EXPECT_EQ(f.m().lastListView(), ViewRef(SmartViewRef{}));
    EXPECT_FALSE(f.m().openTaskId());
    EXPECT_FALSE(f.m().backTo());
    EXPECT_TRUE(f.m().pinned()) << "a missing pinned row counts as pinned";
    // Changed behind the model's back: pinned() must ask for the row again and not keep its first
    // answer.
    f.pinnedRow = false;
    EXPECT_FALSE(f.m().pinned());
}

TEST(HomeModel, PeekOpensAfter120msAndSurvivesAShortAbsence) {
    Fixture f;
    f.pinnedRow = false;
    f.m().hoverMenu(true);
    // One millisecond short of the limit; the next step of 1 reaches 120 and opens the peek.
    f.time.advance(119);
    EXPECT_FALSE(f.m().peek());
    f.time.advance(1);
    EXPECT_TRUE(f.m().peek());
    EXPECT_TRUE(f.m().floatingOpen());

    // Leaving and coming back within 240 ms keeps it open.
    f.m().hoverMenu(false);
    // One short of the 240 ms allowed for being away. Coming back must cancel the pending close,
    // which the long advance afterwards proves.
    f.time.advance(239);
    EXPECT_TRUE(f.m().peek());
    f.m().hoverMenu(true);
    f.time.advance(1000);
    EXPECT_TRUE(f.m().peek());

    // Away for 240 ms closes it, and the card lets go of the panel then.
    f.m().hoverMenu(false);
    // Leaving does not release the panel at once: it is held until the close timer runs out,
    // together with the peek.
    EXPECT_TRUE(f.m().floatingHoldsPanel());
    f.time.advance(240);
    EXPECT_FALSE(f.m().peek());
    EXPECT_FALSE(f.m().floatingHoldsPanel());
}

TEST(HomeModel, HoverDoesNothingWhilePinnedAndLeavingBefore120msOpensNothing) {
    Fixture f;
    // The sidebar is still pinned here, as no row has been set, so hovering must not even start
    // the opening timer.
    f.m().hoverMenu(true);
    f.time.advance(500);
    EXPECT_FALSE(f.m().peek());

    f.pinnedRow = false;
    f.m().hoverMenu(true);
    f.time.advance(100);
    // Leaving after 100 of the 120 ms has to cancel the opening timer; otherwise the peek would
    // open with the pointer already gone.
    f.m().hoverMenu(false);
    f.time.advance(1000);
    EXPECT_FALSE(f.m().peek());
}

TEST(HomeModel, TogglePinnedWhilePeekingPinsAndClosesThePanel) {
    Fixture f;
    f.pinnedRow = false;
    f.m().hoverMenu(true);
    f.time.advance(120);
    ASSERT_TRUE(f.m().floatingOpen());
    f.m().togglePinned();
    EXPECT_EQ(f.pinnedRow, std::optional<bool>(true));
    EXPECT_FALSE(f.m().peek());
    // The toggle must leave no close timer behind that could act on a panel opened later.
    EXPECT_FALSE(f.m().hoverClosePending());
    f.m().togglePinned();
    EXPECT_EQ(f.pinnedRow, std::optional<bool>(false));
}

TEST(HomeModel, GardenThenProjectGivesABackControlAndShortcutsReturn) {
    Fixture f;
    f.m().select(GardenViewRef{});
    // The second argument is the view the back control leads to; a select without it clears that
    // target, as the return to the garden shows.
    f.m().select(ListViewRef{"p1"}, ViewRef(GardenViewRef{}));
    EXPECT_EQ(f.m().view(), ViewRef(ListViewRef{"p1"}));
    // The label for the garden is the name passed in by the caller. For the history view, at the
    // end of this test, the argument is ignored and a fixed word is used.
    EXPECT_EQ(f.m().backLabel("Isla Brisa"), std::optional<QString>("Isla Brisa"));

    f.m().select(*f.m().backTo());
    EXPECT_EQ(f.m().view(), ViewRef(GardenViewRef{}));
    EXPECT_FALSE(f.m().backTo());
    EXPECT_FALSE(f.m().backLabel("Isla Brisa"));

    // The first shortcut returns to the last list view, here p1, and not to the starting view; the
    // visit to the garden did not replace it.
    f.m().selectShortcut(1);
    EXPECT_EQ(f.m().view(), ViewRef(ListViewRef{"p1"}));
    f.m().selectShortcut(3);
    EXPECT_EQ(f.m().view(), ViewRef(GardenViewRef{}));
    f.m().selectShortcut(2);
    EXPECT_EQ(f.m().view(), ViewRef(HabitsViewRef{}));
    f.m().selectShortcut(4);
    EXPECT_EQ(f.m().view(), ViewRef(HistoryViewRef{}));
    EXPECT_EQ(f.m().lastListView(), ViewRef(ListViewRef{"p1"})) << "section views are not list views";

    f.m().select(ListViewRef{"l1"}, ViewRef(HistoryViewRef{}));
    EXPECT_EQ(f.m().backLabel("Isla"), std::optional<QString>("Evolución"));
}

TEST(HomeModel, AreasOpenTheirSettingsInsteadOfAPage) {
    Fixture f;
    f.m().select(ListViewRef{"l1"});
    f.m().select(ListViewRef{"a1"});
    f.m().select(ListViewRef{"v1"});
    // Both areas were passed on in order, and the view stays on l1, so going to an area must leave
    // the current selection alone.
    EXPECT_EQ(f.settingsOpened, QStringList({"a1", "v1"}));
    EXPECT_EQ(f.m().view(), ViewRef(ListViewRef{"l1"}));
    // An unknown list is not an area: it is selected and falls back at the next build.
    f.m().select(ListViewRef{"gone"});
    EXPECT_EQ(f.m().view(), ViewRef(ListViewRef{"gone"}));
}

TEST(HomeModel, OpeningATaskDependsOnTheWidth) {
    Fixture f;
    // Too narrow for the pane: the task is pushed as its own page, and the model does not record
    // it as open.
    f.width = 1000;
    f.m().openTask("t1");
    EXPECT_EQ(f.pushed, QStringList{"t1"});
    EXPECT_FALSE(f.m().openTaskId());

    f.width = 1200;
    f.m().select(ListViewRef{"l1"});
    f.m().openTask("t1");
    EXPECT_TRUE(f.m().paneOpen());
    f.m().openTask("t2");
    EXPECT_EQ(f.m().openTaskId(), std::optional<QString>("t2"));

    // Narrowing closes the pane without losing the view or the task; widening shows it again.
    f.width = 1000;
    // A new width takes effect for the pane only when the next build is prepared; changing the
    // number alone notifies nobody.
    f.m().prepareBuild();
    EXPECT_FALSE(f.m().paneOpen());
    EXPECT_FALSE(f.m().paneHasContent());
    EXPECT_EQ(f.m().view(), ViewRef(ListViewRef{"l1"}));
    f.width = 1200;
    f.m().prepareBuild();
    EXPECT_TRUE(f.m().paneOpen());
    // The open task was remembered while the pane was hidden, so t2 returns without being opened
    // again.
    EXPECT_EQ(f.m().paneTaskId(), std::optional<QString>("t2"));

    // Below the desktop width a view opens as a pushed page.
    f.width = 700;
    // At 700 the view is handed to the mobile callback and the model's own view stays on l1. At
    // 1000 only tasks are pushed, so tasks and views switch at different widths.
    f.m().select(GardenViewRef{}, ViewRef(HistoryViewRef{}));
    EXPECT_EQ(f.mobile, QList<ViewRef>{ViewRef(GardenViewRef{})});
    EXPECT_EQ(f.m().view(), ViewRef(ListViewRef{"l1"}));
}

TEST(HomeModel, ClosingThePaneKeepsItsTaskUntilTheAnimationEnds) {
    Fixture f;
    f.m().openTask("t1");
    f.m().closeTask();
    f.m().prepareBuild();
    EXPECT_FALSE(f.m().paneOpen());
    // The task is closed, yet the pane keeps its content so that it does not go blank while
    // sliding shut; only the end of the animation drops it.
    EXPECT_EQ(f.m().paneTaskId(), std::optional<QString>("t1"));
    f.m().paneAnimationEnded();
    EXPECT_FALSE(f.m().paneTaskId());
}

TEST(HomeModel, EscClosesThePeekFirstThenThePane) {
    Fixture f;
    f.pinnedRow = false;
    f.m().openTask("t1");
    f.m().hoverMenu(true);
    f.time.advance(120);
    // Both the peek and the pane are open here. One press may close only one of them, and the pane
    // has to wait for the second.
    f.m().escape();
    EXPECT_FALSE(f.m().peek());
    EXPECT_TRUE(f.m().paneOpen());
    f.m().escape();
    EXPECT_FALSE(f.m().paneOpen());
}

TEST(HomeModel, NavigationRequestsApplyInOrder) {
    Fixture f;
    NavigationRequest r;
    r.tab = "tasks";
    r.view = ViewRef(ListViewRef{"l1"});
    r.taskId = "t1";
    // The view has to be applied before the task: selecting a view closes the pane, so the other
    // order would lose t1 straight away.
    f.m().apply(r);
    EXPECT_EQ(f.m().view(), ViewRef(ListViewRef{"l1"}));
    EXPECT_EQ(f.m().openTaskId(), std::optional<QString>("t1"));

    NavigationRequest h;
    h.habitId = "h1";
    h.tab = "habits";
    f.m().apply(h);
    EXPECT_EQ(f.m().view(), ViewRef(HabitsViewRef{}));
    EXPECT_EQ(f.m().focusHabitId(), std::optional<QString>("h1"));
    EXPECT_FALSE(f.m().openTaskId()) << "selecting a view closes the pane";

    for (const auto& [tab, view] : {std::pair{"island", ViewRef(GardenViewRef{})},
                                    std::pair{"progress", ViewRef(HistoryViewRef{})}}) {
        NavigationRequest t;
        t.tab = tab;
        f.m().apply(t);
        EXPECT_EQ(f.m().view(), view) << tab;
    }
    NavigationRequest other;
    other.tab = "nada";
    // An unknown tab changes nothing, so the view is still the one set by the last turn of the
    // loop above.
    f.m().apply(other);
    EXPECT_EQ(f.m().view(), ViewRef(HistoryViewRef{}));
    EXPECT_EQ(f.m().focusHabitId(), std::optional<QString>("h1")) << "kept until the next habit request";
}

TEST(HomeModel, VanishedListFilterOrTaskFallBackAtTheNextBuild) {
    Fixture f;
    f.m().select(ListViewRef{"l1"}, ViewRef(GardenViewRef{}));
    f.m().openTask("t1");
    f.lists.remove("l1");
    f.tasks.remove("t1");
    // Removing the data alone has no effect on the model; the missing list and task are noticed
    // here, when a build is prepared.
    f.m().prepareBuild();
    EXPECT_EQ(f.m().view(), ViewRef(SmartViewRef{}));
    EXPECT_EQ(f.m().lastListView(), ViewRef(ListViewRef{"l1"})) << "left as it was";
    EXPECT_TRUE(f.m().backTo());
    EXPECT_FALSE(f.m().openTaskId());
    // Unlike an ordinary close, a vanished task leaves the pane at once, without waiting for the
    // animation, as there is nothing left to show.
    EXPECT_FALSE(f.m().paneTaskId());

    f.m().select(FilterViewRef{"f1"});
    f.filters.clear();
    f.m().prepareBuild();
    EXPECT_EQ(f.m().view(), ViewRef(SmartViewRef{}));
}

TEST(HomeModel, TimersDieWithTheModel) {
    Fixture f;
    f.pinnedRow = false;
    f.m().hoverMenu(true);
    // Destroys the model while its 120 ms opening timer is pending. The timer must be removed with
    // it, or its callback would run on a destroyed object.
    f.model.reset();
    EXPECT_TRUE(f.time.timers.empty());
    f.time.advance(500);  // nothing left to fire into a dead model
}

// Checks the two banners as a pure function of the server information and the dismissed flag: the
// first value wanted is the old-protocol warning, the second the update notice.
TEST(HomeBanners, Table) {
    auto server = [](int protocol, std::optional<AppReleaseInfo> release) {
        ServerInfo s;
        s.protocol = protocol;
        s.appRelease = release;
        return s;
    };
    auto release = [](int build, std::optional<QString> url) { return AppReleaseInfo{"2.1.0", build, url}; };
    const QString url = "https://descargas.ejemplo.com/verdanel.exe";
    const UpdateNotice notice{"2.1.0", url};
    struct Row {
        const char* name;
        std::optional<ServerInfo> server;
        bool dismissed;
        HomeBanners want;
    };
    // The limits lie between neighbouring rows: protocols 4 and 5 raise the warning and 6 does
    // not; build 9 gives a notice and 8 does not. An empty address and a missing one are different
    // optionals, but neither gives a notice. Dismissing hides the notice and leaves the protocol
    // warning standing.
    const Row rows[] = {
        {"no server information", std::nullopt, false, {}},
        {"old protocol and a new build", server(5, release(9, url)), false, {true, notice}},
        {"protocol 6, build 8", server(6, release(8, url)), false, {}},
        {"empty address", server(6, release(9, QString())), false, {}},
        {"no address", server(6, release(9, std::nullopt)), false, {}},
        {"dismissed", server(4, release(12, url)), true, {true, std::nullopt}},
        {"current", server(6, std::nullopt), false, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(homeBanners(row.server, row.dismissed), row.want) << row.name;
}

TEST(HomeBanners, OnlyWebAddressesAreOpened) {
    EXPECT_EQ(updateAddress("https://ejemplo.com/a.exe"), std::optional<QString>("https://ejemplo.com/a.exe"));
    EXPECT_TRUE(updateAddress("http://ejemplo.com/a"));
    // Other schemes, plain text and the empty string give no address, and neither does https with
    // no host after it, so a matching scheme alone is not enough.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "no es una dirección", "", "https://"})
        EXPECT_FALSE(updateAddress(bad)) << bad;
}
