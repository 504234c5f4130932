// The narrow shell of the home screen with a signed-in controller: its tabs and views across
// resizes, the system's back, and the views the lists hub and the tabs open. Pages other than the
// hub and the habits page are fakes in the slot table; the window's page stack is a real navigator.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/garden/garden_view.h"
#include "ui/habits/habits_grid_view.h"
#include "ui/habits/habits_list_view.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/habits/habits_toolbar.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/progress/progress_page.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/lists_hub.h"
#include "ui/shell/mobile_shell.h"
#include "ui/shell/nav_widgets.h"
#include "ui/tasks/task_detail.h"
#include "ui/tasks/task_list_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
        habitsPageSlots() = {};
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
    // The real task detail, as the detail page and as the pane's page that moves between them.
    static void useTaskDetailPages(HomeSlots& s) {
        s.taskDetailPage = [](const QString& id, bool pane, std::function<void()> onClose, QWidget* parent) -> QWidget* {
            return new TaskDetailPage(id, pane, std::move(onClose), {}, parent);
        };
        s.placeTaskDetail = [](QWidget* page, bool pane, std::function<void()> onClose) {
            auto* detail = qobject_cast<TaskDetailPage*>(page);
            if (detail) detail->setPane(pane, std::move(onClose), {});
            return detail != nullptr;
        };
    }
    // The habits page on the wide window with `id`'s detail open beside the list (its panel).
    void openHabitBeside(const QString& id, QPointer<HabitsPage>& page, QPointer<QWidget>& panel) {
        flushEvents();
        resize(1200);
        screen->select(HabitsViewRef{});
        flushEvents();
        page = qobject_cast<HabitsPage*>(screen->page());
        if (!page) return;
        page->_openDetail(id);
        flushEvents();
        panel = visible(QStringLiteral("fake-habit-") + id);
    }

    std::unique_ptr<QWidget> host;
    Navigator* nav = nullptr;
    HomeScreen* screen = nullptr;
    QList<TaskPageArgs> taskArgs;
    QStringList settingsFor;
};

}  // namespace

TEST_F(MobileShellTest, ResizingAcrossTheDesktopWidthKeepsTheViewAndTheTab) {
    resize(900);
    screen->select(ListViewRef{QStringLiteral("huerto")});
    flushEvents();
    ASSERT_NE(screen->page(), nullptr);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-list:huerto"));
    EXPECT_EQ(shell(), nullptr);

    // Narrowed on a list: the list's page over the tasks tab; back gives the hub.
    resize(700);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->tab(), 0);
    ASSERT_EQ(nav->depth(), 1);
    EXPECT_NE(visible(QStringLiteral("fake-") + viewKey(ListViewRef{QStringLiteral("huerto")})), nullptr);
    nav->pop();
    flushEvents();
    EXPECT_NE(visible(keys::listsHub()), nullptr);
    EXPECT_NE(visible(keys::mobileTabs()), nullptr);
    click(findByKey(host.get(), keys::mobileTabGarden()));
    EXPECT_EQ(shell()->tab(), 1);
    EXPECT_NE(visible(keys::mobileGarden()), nullptr);
    EXPECT_EQ(visible(keys::listsHub()), nullptr);

    // Widened on the island: the wide shell's island; narrowed again, the island's tab.
    resize(900);
    EXPECT_EQ(shell(), nullptr);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-garden"));
    EXPECT_TRUE(screen->page()->isVisible());
    resize(700);
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(shell()->tab(), 1);
    EXPECT_NE(visible(keys::mobileGarden()), nullptr);
    EXPECT_EQ(nav->depth(), 0);

    // Progress the same way, both ways.
    resize(900);
    screen->select(HistoryViewRef{});
    flushEvents();
    resize(700);
    EXPECT_EQ(shell()->tab(), 2);
    EXPECT_NE(visible(keys::mobileHistory()), nullptr);
    resize(900);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-history"));

    // The lists hub has no wide page: the wide shell shows what it showed last.
    resize(700);
    click(findByKey(host.get(), keys::mobileTabLists()));
    ASSERT_EQ(shell()->tab(), 0);
    resize(900);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-history"));
}

// Narrowed on a list, the pushed page is the wide shell's page itself (with its scroll, folds and
// selection), and it comes back to the wide shell when the window widens; what it opens while
// narrow is pushed over it.
TEST_F(MobileShellTest, AListsPageGoesOnAsThePushedPageAndComesBack) {
    resize(1200);
    screen->select(ListViewRef{QStringLiteral("huerto")});
    flushEvents();
    QPointer<QWidget> page = screen->page();
    ASSERT_TRUE(page);
    const qsizetype built = taskArgs.size();

    resize(400);
    ASSERT_EQ(nav->depth(), 1);
    ASSERT_TRUE(page);
    EXPECT_EQ(visible(QStringLiteral("fake-list:huerto")), page.data());
    EXPECT_EQ(taskArgs.size(), built);  // nothing built anew
    taskArgs.last().onOpenView(ListViewRef{QStringLiteral("casa")});
    flushEvents();
    EXPECT_EQ(nav->depth(), 2);
    nav->pop();
    flushEvents();

    resize(1200);
    ASSERT_TRUE(page);
    EXPECT_EQ(screen->page(), page.data());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(nav->depth(), 0);
}

// Narrowed on the island or on progress, the narrow shell's tab is the wide shell's page itself,
// with what it showed (each tab's page was built anew, back at its start: no tree chosen, the
// summary of this week); what it opens then goes the narrow way, pushed over the shell.
TEST_F(MobileShellTest, TheIslandAndProgressPagesGoOnAsTheNarrowShellsTabs) {
    homeSlots().gardenView = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* {
        return new GardenView(a, parent);
    };
    homeSlots().progressPage = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* {
        return new ProgressPage(a, parent);
    };
    const QString project = ctl->createProject(QStringLiteral("Huerto & <b>terraza</b> 🌱 #casa"), std::nullopt);
    flushEvents();
    resize(1200);
    screen->select(GardenViewRef{});
    flushEvents();
    QPointer<GardenView> garden = qobject_cast<GardenView*>(screen->page());
    ASSERT_TRUE(garden);
    garden->tapPlant(project);
    flushEvents();
    ASSERT_EQ(garden->selectedId(), project);

    resize(400);
    ASSERT_NE(shell(), nullptr);
    ASSERT_EQ(shell()->tab(), 1);
    ASSERT_TRUE(garden);
    EXPECT_TRUE(shell()->content()->isAncestorOf(garden));
    EXPECT_TRUE(garden->isVisible());
    EXPECT_EQ(garden->selectedId(), project);
    EXPECT_EQ(garden->size(), shell()->content()->size());
    garden->tapPlant(project);  // the second tap opens the project
    flushEvents();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_NE(visible(QStringLiteral("fake-list:") + project), nullptr);
    nav->pop();
    flushEvents();

    resize(1200);
    screen->select(HistoryViewRef{});
    flushEvents();
    QPointer<ProgressPage> progress = qobject_cast<ProgressPage*>(screen->page());
    ASSERT_TRUE(progress);
    const ProgressPeriod year = ProgressPeriod::current(PeriodKind::year, dates::Now(ctl->clock()));
    progress->setPeriod(year);
    progress->setTab(ProgressTab::logros);
    flushEvents();
    ASSERT_TRUE(progress->isWide());

    resize(400);
    ASSERT_EQ(shell()->tab(), 2);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(shell()->content()->isAncestorOf(progress));
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(progress->isWide());
    EXPECT_EQ(progress->tab(), ProgressTab::logros);
    EXPECT_EQ(progress->period(), year);
}

// Narrowed with a view open, the narrow shell is built hidden under that view's page: back from
// it, the hub and the tab bar fill the window at its present size (they were left in a small box
// at the top left, taps outside it lost).
TEST_F(MobileShellTest, BackFromAViewKeptWhileNarrowingShowsTheShellAtTheWholeSize) {
    host->resize(1400, 900);
    flushEvents();
    screen->select(ListViewRef{QStringLiteral("huerto")});
    flushEvents();
    ASSERT_EQ(shell(), nullptr);
    host->resize(420, 860);
    flushEvents();
    ASSERT_NE(shell(), nullptr);
    ASSERT_EQ(nav->depth(), 1);
    ASSERT_TRUE(nav->maybePop());
    flushEvents();
    ASSERT_NE(visible(keys::listsHub()), nullptr);
    EXPECT_EQ(screen->geometry(), nav->rect());
    EXPECT_EQ(QRect(shell()->mapTo(host.get(), QPoint(0, 0)), shell()->size()), host->rect());
    QWidget* tabs = visible(keys::mobileTabs());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->width(), 420);
    EXPECT_EQ(tabs->mapTo(host.get(), QPoint(0, tabs->height())).y(), 860);
}

TEST_F(MobileShellTest, TheHabitsPageKeepsItsStateAcrossTheDesktopWidth) {
    fillHabitsListSlots(habitsPageSlots());
    fillHabitsGridSlots(habitsPageSlots());
    homeSlots().habitsPage = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* { return new HabitsPage(a, parent); };
    const QString area = ctl->createArea(QStringLiteral("Casa & jardín"), std::nullopt);
    AppController::NewHabit o;
    o.areaId = area;
    ctl->createHabit(QStringLiteral("Regar las plantas 🌱"), o);
    ctl->createHabit(QStringLiteral("Leer"));
    flushEvents();
    resize(1200);
    screen->select(HabitsViewRef{});
    flushEvents();
    QPointer<HabitsPage> page = qobject_cast<HabitsPage*>(screen->page());
    ASSERT_TRUE(page);
    const QDate day = page->state().selectedDay.addDays(-3);
    page->_selectTimelineDay(day);
    page->setViewMode(HabitsViewMode::grid);
    page->onFilter(QStringLiteral("area:") + area);
    ASSERT_EQ(page->model().visible.size(), 1);

    // Narrowed: the same page, pushed above the tasks tab, with its day, mode and filter; the
    // options dot lights and "Quitar filtros" clears the filter.
    resize(400);
    ASSERT_TRUE(page);
    EXPECT_EQ(findVisibleByKey(keys::habitsPage()), page.data());
    EXPECT_NE(visible(keys::mobileHabits()), nullptr);
    EXPECT_EQ(shell()->tab(), 0);
    EXPECT_FALSE(page->model().wide);
    EXPECT_EQ(page->state().selectedDay, day);
    EXPECT_EQ(page->state().viewMode, HabitsViewMode::grid);
    EXPECT_EQ(page->state().filters.area, area);
    EXPECT_EQ(visible(keys::showMenu()), nullptr);
    // Its day strip, now at the bottom, opens on the current week as a narrow page does.
    QWidget* strip = visible(keys::habitsTimeline());
    ASSERT_TRUE(strip && strip->parentWidget());
    auto* days = qobject_cast<QScrollArea*>(strip->parentWidget()->parentWidget());
    ASSERT_TRUE(days);
    const QRect cell = regionRect(strip, keys::timelineDay(page->model().today))
                           .translated(strip->mapTo(days->viewport(), QPoint()));
    EXPECT_TRUE(days->viewport()->rect().contains(cell)) << "today's cell shows whole";
    auto* options = findVisibleByKey<HabitsOptionsButton>(keys::habitsMobileOptions());
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->hasDot());
    click(options);
    flushEvents();
    ASSERT_NE(visible(keys::habitsSheetClear()), nullptr);
    click(visible(keys::habitsSheetClear()));
    flushEvents();
    EXPECT_FALSE(page->state().filters.area.has_value());
    EXPECT_FALSE(options->hasDot());
    OverlayHost::of(host.get())->top()->close();
    flushEvents();

    // Widened back: the same page in the wide shell, still on its day and in the grid.
    page->onFilter(QStringLiteral("kind:positive"));
    resize(1200);
    ASSERT_TRUE(page);
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(screen->page(), page.data());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->model().wide);
    EXPECT_EQ(page->state().selectedDay, day);
    EXPECT_EQ(page->state().viewMode, HabitsViewMode::grid);
    EXPECT_EQ(page->state().filters.kind, QStringLiteral("positive"));

    // Back from the narrow page leaves it: widened, the wide shell opens the habits page anew.
    resize(400);
    ASSERT_EQ(nav->depth(), 1);
    nav->pop();
    flushEvents();
    EXPECT_FALSE(page);
    resize(1200);
    auto* fresh = qobject_cast<HabitsPage*>(screen->page());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->state().viewMode, HabitsViewMode::list);
}

// A list with a task open beside it, crossing the desktop width both ways: the list's page and
// the task's detail move to the narrow shell's page stack (the detail above the list, as a task
// opened there is pushed) and back beside each other, the same widgets with what was typed in them.
TEST_F(MobileShellTest, TheListAndTheTaskBesideItMoveBetweenTheShellsWithWhatWasTyped) {
    HomeSlots& s = homeSlots();
    s.taskListPage = [](const TaskPageArgs& a, QWidget* parent) -> QWidget* {
        auto* page = new QLineEdit(parent);
        page->setObjectName(QStringLiteral("fake-") + viewKey(a.ref));
        return page;
    };
    useTaskDetailPages(s);
    seedTask(QStringLiteral("t1"), QStringLiteral("huerto"), {{"title", QStringLiteral("Regar #casa & <b>tomates</b> 🍅")}});
    resize(1200);
    screen->select(ListViewRef{QStringLiteral("huerto")});
    flushEvents();
    QPointer<QLineEdit> list = qobject_cast<QLineEdit*>(screen->page());
    ASSERT_TRUE(list);
    list->setText(QStringLiteral("Comprar abono"));
    screen->openTask(QStringLiteral("t1"));
    flushEvents();
    QPointer<TaskDetailPage> detail = findVisibleByKey<TaskDetailPage>(keys::taskDetail());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->pane());
    auto* title = findByKey<QTextEdit>(detail, keys::detailTitle());
    ASSERT_TRUE(title);
    title->setFocus();
    title->moveCursor(QTextCursor::End);
    QTest::keyClicks(title, QStringLiteral(" ya"));
    const QString typed = QStringLiteral("Regar #casa & <b>tomates</b> 🍅 ya");
    ASSERT_EQ(title->toPlainText(), typed);

    resize(400);
    ASSERT_TRUE(detail && list);
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_TRUE(nav->currentPage()->isAncestorOf(detail));
    EXPECT_FALSE(detail->pane());
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(title->toPlainText(), typed);
    EXPECT_FALSE(screen->model().openTaskId().has_value());
    // Back from the detail: the same list page, and the typed title saved.
    ASSERT_TRUE(nav->maybePop());
    flushEvents();
    EXPECT_FALSE(detail);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->text(), QStringLiteral("Comprar abono"));
    EXPECT_EQ(ctl->task(QStringLiteral("t1"))->title, typed);

    // Opened narrow, widened: the list is the wide page and the detail stands beside it.
    screen->openTask(QStringLiteral("t1"));
    flushEvents();
    detail = findVisibleByKey<TaskDetailPage>(keys::taskDetail());
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->pane());
    resize(1200);
    ASSERT_TRUE(detail && list);
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(screen->page(), list.data());
    EXPECT_EQ(list->text(), QStringLiteral("Comprar abono"));
    EXPECT_TRUE(detail->pane());
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(screen->model().openTaskId(), QStringLiteral("t1"));
    // Its close button closes the pane now, as the pane's own page does.
    click(findByKey(detail, keys::detailClose()));
    flushEvents();
    EXPECT_FALSE(screen->model().openTaskId().has_value());
    EXPECT_EQ(nav->depth(), 0);
}

// A dialog the detail beside the list opened (its time, its repeat rule): narrowed, the list and
// the detail go on as pushed pages with the dialog still over them and the keyboard still in it,
// as a narrow window shows that dialog over the detail.
TEST_F(MobileShellTest, ADialogOverTheTaskBesideTheListStaysOverItsDetailPushedNarrow) {
    HomeSlots& s = homeSlots();
    useTaskDetailPages(s);
    seedTask(QStringLiteral("t1"), QStringLiteral("huerto"), {{"title", QStringLiteral("Regar #casa & <b>tomates</b> 🍅")}});
    resize(1200);
    const ViewRef huerto = ListViewRef{QStringLiteral("huerto")};
    screen->select(huerto);
    screen->openTask(QStringLiteral("t1"));
    flushEvents();
    QPointer<TaskDetailPage> detail = findVisibleByKey<TaskDetailPage>(keys::taskDetail());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->pane());
    OverlayHost* overlays = OverlayHost::of(host.get());
    QPointer<QLineEdit> field = new QLineEdit;
    OverlayOptions options;
    options.initialFocus = field;
    QPointer<Route> dialog = overlays->push(field, options, {});
    flushEvents();
    field->insert(QStringLiteral("18:30 & <b>"));
    ASSERT_EQ(QApplication::focusWidget(), field.data());

    resize(400);
    ASSERT_TRUE(detail && field && dialog);
    ASSERT_EQ(nav->depth(), 2) << "the list and the detail above it, not the lists hub alone";
    EXPECT_TRUE(nav->currentPage()->isAncestorOf(detail));
    EXPECT_FALSE(detail->pane());
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(overlays->depth(), 1);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field.data()) << "the pages pushed under the dialog leave it the keyboard";
    EXPECT_EQ(field->text(), QStringLiteral("18:30 & <b>"));

    // The dialog closed, back from the detail: the list, at the whole size.
    dialog->close();
    flushEvents();
    ASSERT_TRUE(nav->maybePop());
    flushEvents();
    EXPECT_NE(visible(QStringLiteral("fake-") + viewKey(huerto)), nullptr);
    ASSERT_TRUE(nav->maybePop());
    flushEvents();
    ASSERT_NE(visible(keys::listsHub()), nullptr);
    EXPECT_EQ(screen->geometry(), nav->rect());
}

// A habit's detail beside the habits list, narrowed past the width it needs: the same detail goes
// on as the page pushed above the list (as a habit opened there gets), and widened it comes back.
TEST_F(MobileShellTest, AHabitsDetailMovesBetweenBesideTheListAndItsPageAcrossTheWidths) {
    fillHabitsListSlots(habitsPageSlots());
    homeSlots().habitsPage = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* { return new HabitsPage(a, parent); };
    habitsPageSlots().habitDetailPanel = [](const QString& id, const QDate&, std::function<void()> onClose,
                                            QWidget* parent) -> QWidget* {
        auto* panel = new QWidget(parent);
        panel->setObjectName(QStringLiteral("fake-habit-") + id);
        auto* v = new QVBoxLayout(panel);
        v->addWidget(new QLineEdit(panel));
        auto* close = new QPushButton(QStringLiteral("Cerrar"), panel);
        close->setObjectName(QStringLiteral("fake-habit-close"));
        QObject::connect(close, &QPushButton::clicked, panel, [onClose] { onClose(); });
        v->addWidget(close);
        return panel;
    };
    const QString id = ctl->createHabit(QStringLiteral("Leer «Cien años» & <b>más</b>"));
    QPointer<HabitsPage> page;
    QPointer<QWidget> panel;
    openHabitBeside(id, page, panel);
    ASSERT_TRUE(page && panel);
    panel->findChild<QLineEdit*>()->setText(QStringLiteral("nota"));

    resize(400);
    ASSERT_TRUE(panel && page);
    ASSERT_EQ(nav->depth(), 2);
    EXPECT_TRUE(nav->currentPage()->isAncestorOf(panel));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLineEdit*>()->text(), QStringLiteral("nota"));
    EXPECT_FALSE(page->state().selectedHabitId.has_value());

    // Widened: the same detail beside the list again, the habit selected.
    resize(1200);
    ASSERT_TRUE(panel && page);
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(screen->page(), page.data());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(page->isAncestorOf(panel));
    EXPECT_EQ(page->state().selectedHabitId, id);
    EXPECT_EQ(panel->findChild<QLineEdit*>()->text(), QStringLiteral("nota"));

    // Narrowed again, its close pops its page; one opened narrow comes beside the list too.
    resize(400);
    ASSERT_TRUE(panel);
    ASSERT_EQ(nav->depth(), 2);
    click(findByKey(panel, QStringLiteral("fake-habit-close")));
    flushEvents();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(findVisibleByKey(keys::habitsPage()), page.data());
    page->_openDetail(id);
    flushEvents();
    ASSERT_EQ(nav->depth(), 2);
    panel = visible(QStringLiteral("fake-habit-") + id);
    ASSERT_TRUE(panel);
    resize(1200);
    ASSERT_TRUE(panel);
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_TRUE(page->isAncestorOf(panel));
    EXPECT_EQ(page->state().selectedHabitId, id);
    // Beside the list, its close clears the selection.
    click(findByKey(panel, QStringLiteral("fake-habit-close")));
    flushEvents();
    EXPECT_FALSE(page->state().selectedHabitId.has_value());
}

// Content whose height follows its width (a detail's cards and rows laid out at another width):
// 10 px taller for each pixel more of width.
class WiderIsTaller : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return std::max(0, 10 * w - 1000); }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
};

// A habit's detail read to its end beside the list shows its end on its page too, where it is
// wider and longer, and back beside the list.
TEST_F(MobileShellTest, AHabitsDetailReadToItsEndStaysAtItsEndAcrossTheWidths) {
    fillHabitsListSlots(habitsPageSlots());
    homeSlots().habitsPage = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* { return new HabitsPage(a, parent); };
    habitsPageSlots().habitDetailPanel = [](const QString& id, const QDate&, std::function<void()>,
                                            QWidget* parent) -> QWidget* {
        auto* panel = new QWidget(parent);
        panel->setObjectName(QStringLiteral("fake-habit-") + id);
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        auto* content = new WiderIsTaller;
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        content->setSizePolicy(policy);
        scroll->setWidget(content);
        v->addWidget(scroll);
        return panel;
    };
    const QString id = ctl->createHabit(QStringLiteral("Dejar el café «solo» & <b>azúcar</b> ☕"));
    QPointer<HabitsPage> page;
    QPointer<QWidget> panel;
    openHabitBeside(id, page, panel);
    ASSERT_TRUE(page && panel);
    QScrollBar* bar = panel->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int wideEnd = bar->maximum();

    resize(400);
    ASSERT_TRUE(panel);
    ASSERT_EQ(nav->depth(), 2);
    ASSERT_TRUE(nav->currentPage()->isAncestorOf(panel));
    // Its page laid out at the narrow width.
    processFor(200);
    ASSERT_GT(bar->maximum(), wideEnd) << "longer on its page";
    EXPECT_EQ(bar->value(), bar->maximum());

    resize(1200);
    ASSERT_TRUE(panel && page);
    ASSERT_TRUE(page->isAncestorOf(panel));
    processFor(200);
    EXPECT_EQ(bar->maximum(), wideEnd);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The home screen lays out the wide shell's parts after every change the controller announces; a
// habits page carried into the narrow shell is none of them and keeps the narrow window's width.
TEST_F(MobileShellTest, AHabitsPageCarriedIntoTheNarrowShellKeepsItsWidthAcrossRefreshes) {
    fillHabitsListSlots(habitsPageSlots());
    homeSlots().habitsPage = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* { return new HabitsPage(a, parent); };
    ctl->createHabit(QStringLiteral("Beber agua 💧"));
    ctl->setSidebarPinned(true);  // the wide page's place starts right of the sidebar
    flushEvents();
    resize(1200);
    screen->select(HabitsViewRef{});
    flushEvents();
    QPointer<HabitsPage> page = qobject_cast<HabitsPage*>(screen->page());
    ASSERT_TRUE(page);
    resize(400);
    ASSERT_EQ(findVisibleByKey(keys::habitsPage()), page.data());
    QWidget* box = visible(keys::mobileHabits());
    ASSERT_TRUE(box);
    EXPECT_EQ(page->width(), box->width());

    ctl->createHabit(QStringLiteral("Leer & <b>escribir</b>"));  // a notice: every screen refreshes
    flushEvents();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->geometry(), box->rect());
    EXPECT_EQ(page->width(), 400);
}

TEST_F(MobileShellTest, AHabitsPageOpenedNarrowComesAlongWhenTheWindowWidens) {
    homeSlots().habitsPage = [](const SectionPageArgs& a, QWidget* parent) -> QWidget* { return new HabitsPage(a, parent); };
    ctl->setSidebarPinned(false);
    ctl->createHabit(QStringLiteral("Meditar 🧘"));
    flushEvents();
    screen->openMobileView(HabitsViewRef{});
    flushEvents();
    QPointer<HabitsPage> page = findVisibleByKey<HabitsPage>(keys::habitsPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(visible(keys::showMenu()), nullptr);
    page->setViewMode(HabitsViewMode::grid);
    resize(1200);
    ASSERT_TRUE(page);
    EXPECT_EQ(screen->page(), page.data());
    EXPECT_EQ(page->state().viewMode, HabitsViewMode::grid);
    // The sidebar is unpinned: the page's header holds the menu button now.
    QWidget* menu = visible(keys::showMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(page->isAncestorOf(menu));
    resize(600);
    EXPECT_EQ(visible(keys::showMenu()), nullptr);
    EXPECT_EQ(findVisibleByKey(keys::habitsPage()), page.data());
}

TEST_F(MobileShellTest, TheIslandAndProgressTabsGiveTheWideShellsPageWhatTheyShowed) {
    // The fake pages tell their own state as the real ones do (the chosen tree; the tab and
    // period), and keep what they were built with.
    QList<std::pair<QString, QVariant>> built;
    const auto fake = [&built](const QString& name) {
        return [&built, name](const SectionPageArgs& a, QWidget* parent) -> QWidget* {
            auto* page = new QWidget(parent);
            page->setObjectName(QStringLiteral("fake-") + name);
            page->setProperty(kCarriedState, QStringLiteral("%1-%2").arg(name).arg(built.size()));
            built.append({name, a.carried});
            return page;
        };
    };
    homeSlots().gardenView = fake(QStringLiteral("garden"));
    homeSlots().progressPage = fake(QStringLiteral("history"));
    const struct {
        int tab;
        QString name;
    } cases[] = {{1, QStringLiteral("garden")}, {2, QStringLiteral("history")}};
    for (const auto& c : cases) {
        resize(400);
        screen->selectMobileTab(c.tab);
        flushEvents();
        ASSERT_FALSE(built.isEmpty());
        ASSERT_EQ(built.last().first, c.name);
        const QString narrow = c.name + QStringLiteral("-") + QString::number(built.size() - 1);
        resize(1200);
        ASSERT_EQ(built.last().first, c.name);
        EXPECT_EQ(built.last().second, QVariant(narrow)) << qPrintable(c.name);
        ASSERT_NE(screen->page(), nullptr);
        EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-") + c.name);
    }
    // Widened from the tasks tab, the wide shell shows its last view again, carrying nothing.
    resize(400);
    screen->selectMobileTab(0);
    flushEvents();
    const qsizetype before = built.size();
    resize(1200);
    ASSERT_NE(screen->page(), nullptr);
    EXPECT_EQ(screen->page()->objectName(), QStringLiteral("fake-history"));
    for (qsizetype i = before; i < built.size(); ++i) EXPECT_FALSE(built[i].second.isValid());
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

// The settings open as a dialog over the wide shell become the page pushed over the lists when the
// window narrows (the view shown under them waits for the wide shell), with what was typed in
// them, and the dialog over the view again when it widens.
TEST_F(MobileShellTest, SettingsOpenWhileTheWindowCrossesOverKeepTheirFormOfThatWidth) {
    QPointer<QLineEdit> field;
    homeSlots().settingsScreen = [&field](QWidget* context) -> QWidget* {
        auto* page = new QWidget(context);
        page->setObjectName(QStringLiteral("fake-settings-screen"));
        auto* v = new QVBoxLayout(page);
        field = new QLineEdit(page);
        v->addWidget(field);
        return page;
    };
    OverlayHost* overlays = OverlayHost::of(host.get());
    resize(1400);
    screen->select(ListViewRef{QStringLiteral("huerto")});
    flushEvents();
    screen->openSettings();
    flushEvents();
    ASSERT_TRUE(field);
    ASSERT_EQ(overlays->depth(), 1);
    field->setFocus();
    field->insert(QStringLiteral("Café & <b>#casa</b> 🌱"));

    resize(420);
    ASSERT_TRUE(field);
    EXPECT_EQ(overlays->depth(), 0);
    ASSERT_EQ(nav->depth(), 1) << "only the settings stand over the narrow shell";
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Café & <b>#casa</b> 🌱"));

    resize(1400);
    ASSERT_TRUE(field);
    EXPECT_EQ(nav->depth(), 0);
    EXPECT_EQ(overlays->depth(), 1);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Café & <b>#casa</b> 🌱"));
    EXPECT_NE(visible(QStringLiteral("fake-") + viewKey(ListViewRef{QStringLiteral("huerto")})), nullptr) << "the wide shell shows the view again";

    // Narrowed once more and gone back from: the lists hub, at the whole size.
    resize(420);
    ASSERT_EQ(nav->depth(), 1);
    ASSERT_TRUE(nav->maybePop());
    flushEvents();
    EXPECT_EQ(field, nullptr);
    ASSERT_NE(visible(keys::listsHub()), nullptr);
    EXPECT_EQ(screen->geometry(), nav->rect());
}
