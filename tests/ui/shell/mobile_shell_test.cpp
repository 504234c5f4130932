// The narrow shell of the home screen with a signed-in controller: its tabs across resizes, the
// system's back, and the views the lists hub and the tabs open. Pages other than the hub are fakes
// in the slot table; the window's page stack is a real navigator.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/lists_hub.h"
#include "ui/shell/mobile_shell.h"
#include "ui/shell/nav_widgets.h"
#include "ui/tasks/task_list_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

class MobileShellTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        seedList(QStringLiteral("huerto"));
        seedList(QStringLiteral("casa"), {{"kind", "group"}});
        HomeSlots& s = homeSlots();
        s.mobileShell = [](const MobileShellArgs& a, QWidget* parent) -> QWidget* { return new MobileShell(a, parent); };
        s.taskListPage = [this](const TaskPageArgs& a, QWidget* parent) -> QWidget* {
            auto* page = new QLabel(viewKey(a.ref), parent);
            page->setObjectName(QStringLiteral("fake-") + viewKey(a.ref));
            taskArgs << a;
            return page;
        };
        s.gardenView = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* {
            auto* page = new QWidget(parent);
            page->setObjectName(QStringLiteral("fake-garden"));
            auto* search = new QPushButton(QStringLiteral("Buscar"), page);
            search->setObjectName(QStringLiteral("fake-garden-search"));
            const auto onSearch = a.onSearch;
            QObject::connect(search, &QPushButton::clicked, page, [onSearch] { if (onSearch) onSearch(); });
            return page;
        };
        s.progressPage = [](const SectionPageArgs&, QWidget* parent) -> QWidget* {
            auto* page = new QWidget(parent);
            page->setObjectName(QStringLiteral("fake-history"));
            return page;
        };
        s.navigationPanel = [](const NavigationPanelArgs&, QWidget* parent) -> QWidget* {
            return new QLabel(QStringLiteral("panel"), parent);
        };
        s.listSettingsPage = [this](const QString& listId, QWidget* parent) -> QWidget* {
            settingsFor << listId;
            auto* page = new QLabel(listId, parent);
            page->setObjectName(QStringLiteral("fake-settings"));
            return page;
        };
        s.showAreaActions = [](QWidget*, const TaskList& area, QPoint, std::function<void(const ViewRef&)> open) {
            // The menu's first action opens the area.
            open(ListViewRef{area.id});
        };

        host = std::make_unique<QWidget>();
        new AppScope(ctl, host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(nullptr, host.get());
        screen = new HomeScreen(nav);
        nav->setRoot(screen);
        layout->addWidget(nav);
        host->resize(400, 800);
        host->show();
        QApplication::setActiveWindow(host.get());
        flushEvents();
    }
    void TearDown() override {
        host.reset();
        homeSlots() = HomeSlots{};
        flushEvents();
    }

    MobileShell* shell() const { return qobject_cast<MobileShell*>(screen->mobileShell()); }
    void resize(int w) {
        host->resize(w, 800);
        flushEvents();
    }
    void altLeft() {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : host.get();
        QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
        flushEvents();
    }
    QWidget* visible(const QString& key) { return findVisibleByKey(key); }

    std::unique_ptr<QWidget> host;
    Navigator* nav = nullptr;
    HomeScreen* screen = nullptr;
    QList<TaskPageArgs> taskArgs;
    QStringList settingsFor;
};

}  // namespace

TEST_F(MobileShellTest, ResizingAcrossTheDesktopWidthKeepsTheTabAndTheList) {
    resize(900);
    screen->select(ListViewRef{QStringLiteral("huerto")});
    flushEvents();
    ASSERT_NE(screen->page(), nullptr);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-list:huerto"));
    EXPECT_EQ(shell(), nullptr);

    resize(700);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->tab(), 0);
    EXPECT_NE(visible(keys::listsHub()), nullptr);
    EXPECT_NE(visible(keys::mobileTabs()), nullptr);
    click(findByKey(host.get(), keys::mobileTabGarden()));
    EXPECT_EQ(shell()->tab(), 1);
    EXPECT_NE(visible(keys::mobileGarden()), nullptr);
    EXPECT_EQ(visible(keys::listsHub()), nullptr);

    resize(900);
    EXPECT_EQ(shell(), nullptr);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-list:huerto"));
    EXPECT_TRUE(screen->page()->isVisible());

    resize(700);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->tab(), 1);
    EXPECT_NE(visible(keys::mobileGarden()), nullptr);
}

TEST_F(MobileShellTest, WideningReturnsAPushedListToTheWideShellWhereTheSidebarMovesOn) {
    screen->select(ListViewRef{QStringLiteral("huerto")});
    flushEvents();
    ASSERT_EQ(nav->depth(), 1);
    openNotBuilt(screen, QStringLiteral("Foto de perfil"));
    flushEvents();
    ASSERT_EQ(nav->depth(), 2);

    resize(900);
    EXPECT_EQ(nav->depth(), 0) << "nothing stays pushed over the wide shell";
    ASSERT_NE(screen->page(), nullptr);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-list:huerto"));
    screen->select(SmartViewRef{SmartView::planned});
    flushEvents();
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-smart:planned"));
    EXPECT_TRUE(screen->page()->isVisible());
}

TEST_F(MobileShellTest, ThePageNotBuiltYetHasItsWayBack) {
    openNotBuilt(screen, QStringLiteral("Foto de perfil"));
    flushEvents();
    ASSERT_EQ(nav->depth(), 1);
    click(visible(keys::notBuiltBack()));
    flushEvents();
    EXPECT_EQ(nav->depth(), 0);
    // As a dialog of a wide window, the same control closes it.
    resize(900);
    openNotBuilt(screen, QStringLiteral("Foto de perfil"));
    flushEvents();
    ASSERT_NE(visible(keys::notBuilt()), nullptr);
    click(visible(keys::notBuiltBack()));
    flushEvents();
    EXPECT_EQ(visible(keys::notBuilt()), nullptr);
}

TEST_F(MobileShellTest, BackOnTheIslandOrProgressTabGivesTheTasksTabAndNothingMoreOnIt) {
    click(findByKey(host.get(), keys::mobileTabGarden()));
    ASSERT_EQ(shell()->tab(), 1);
    altLeft();
    EXPECT_EQ(shell()->tab(), 0);
    EXPECT_NE(visible(keys::listsHub()), nullptr);

    // At the root of the tasks tab back does nothing: the window stays, the tab too.
    altLeft();
    EXPECT_EQ(shell()->tab(), 0);
    EXPECT_TRUE(host->isVisible());

    click(findByKey(host.get(), keys::mobileTabHistory()));
    ASSERT_EQ(shell()->tab(), 2);
    EXPECT_NE(visible(keys::mobileHistory()), nullptr);
    click(visible(keys::mobileHistory()), Qt::BackButton);
    EXPECT_EQ(shell()->tab(), 0);
}

TEST_F(MobileShellTest, TheIslandOpenedFromAPushedListPopsItAndItsSearchIsEmpty) {
    click(findVisibleByKey(keys::hubSpace(u"huerto")));
    ASSERT_EQ(nav->depth(), 1);
    ASSERT_EQ(taskArgs.size(), 1);
    EXPECT_EQ(taskArgs[0].ref, ViewRef(ListViewRef{QStringLiteral("huerto")}));
    EXPECT_FALSE(taskArgs[0].leading);
    EXPECT_FALSE(taskArgs[0].onBack);

    taskArgs[0].onOpenView(GardenViewRef{});
    flushEvents();
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(shell()->tab(), 1);

    click(findVisibleByKey(QStringLiteral("fake-garden-search")));
    ASSERT_EQ(nav->depth(), 1);
    const auto* search = taskArgs.last().ref.as<SearchViewRef>();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->query.isEmpty());

    // A view opened from the pushed page (progress) pops it the same way.
    taskArgs.last().onOpenView(HistoryViewRef{});
    flushEvents();
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(shell()->tab(), 2);
}

TEST_F(MobileShellTest, AnAreaOfTheHubOpensItsSettingsNotATaskPage) {
    auto* header = findVisibleByKey<AreaSectionHeader>(keys::hubArea(u"casa"));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->hasMenuButton());
    click(header, Qt::LeftButton, header->menuRect().center());
    EXPECT_EQ(settingsFor, QStringList{"casa"});
    EXPECT_TRUE(taskArgs.isEmpty());
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(MobileShellTest, QuickCaptureOnlyWithAnInboxOpensItWithTheSheet) {
    homeSlots().taskListPage = [](const TaskPageArgs& a, QWidget* parent) -> QWidget* { return new TaskListPage(a, parent); };
    QWidget* capture = visible(keys::hubQuickCapture());
    ASSERT_NE(capture, nullptr);
    click(capture);
    flushEvents();
    ASSERT_EQ(nav->depth(), 1);
    auto* page = qobject_cast<TaskListPage*>(nav->currentPage()->findChild<TaskListPage*>());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ref(), ViewRef(ListViewRef{inbox}));
    EXPECT_NE(visible(keys::mobileComposer()), nullptr);
    EXPECT_EQ(OverlayHost::of(host.get())->depth(), 1);

    OverlayHost::of(host.get())->top()->close();
    nav->pop();
    flushEvents();
    // Without an inbox there is nothing to capture into: no floating button.
    store->mutate(QStringLiteral("list"), inbox, QStringLiteral("delete"), {}, ana());
    flushEvents();
    ASSERT_TRUE(waitUntil([&] { return !ctl->inbox().has_value(); }));
    flushEvents();
    EXPECT_NE(visible(keys::listsHub()), nullptr);
    EXPECT_EQ(visible(keys::hubQuickCapture()), nullptr);
}
