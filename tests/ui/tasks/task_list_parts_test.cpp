// The composer, display controls, banner, hint and suggestions button in their places of a real
// task list page.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/tasks/display_controls.h"
#include "ui/tasks/quick_add_composer.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_parts.h"
#include "ui/tasks/task_list_slots.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Builds a window with a controller scope and a navigator, mounts a task list page on the
// navigator's root and finds its parts by key. The slot table is reached through a function and
// outlives a single test, so it is emptied and refilled before a page is built and emptied again
// at the end. Changes go in through the page or the controller, then flushEvents lets the widgets
// catch up before they are read.
class TaskListPartsTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        taskListSlots() = {};
        fillTaskListParts();
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(nullptr, window.get());
        layout->addWidget(nav);
        root = new QWidget;
        new QVBoxLayout(root);
        nav->setRoot(root);
        window->resize(1200, 780);
        window->show();
        // Qt gives keyboard focus only inside the active window, which the composer test needs for
        // its typing.
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    void TearDown() override {
        // The window and its page go first, while the slots are still filled; the flush then runs
        // what their destruction left queued.
        window.reset();
        taskListSlots() = {};
        flushEvents();
    }
    TaskListPage* open(const ViewRef& ref) {
        TaskPageArgs args;
        args.ref = ref;
        args.onOpenTask = [this](const QString& id) { opened << id; };
        args.onOpenView = [](const ViewRef&) {};
        // Null on the first call, where delete does nothing; a later call removes the old page, so
        // root's layout holds one page at a time.
        delete page;
        page = new TaskListPage(args, root);
        root->layout()->addWidget(page);
        page->show();
        flushEvents();
        return page;
    }

    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    QWidget* root = nullptr;
    QPointer<TaskListPage> page;
    QStringList opened;
};

}  // namespace

TEST_F(TaskListPartsTest, ProjectPageShowsBannerComposerAndDisplayBar) {
    const QString project = ctl->createProject(QStringLiteral("Huerto"), std::nullopt);
    flushEvents();
    open(ListViewRef{project});
    ASSERT_NE(findVisibleByKey(keys::projectBanner()), nullptr);
    ASSERT_NE(findVisibleByKey(keys::filterTool()), nullptr);
    auto* composer = findVisibleByKey<QuickAddComposer>(keys::composer());
    ASSERT_NE(composer, nullptr);

    composer->field()->setFocus();
    composer->field()->setText(QStringLiteral("Plantar tomates mañana"));
    QTest::keyClick(composer->field(), Qt::Key_Return);
    flushEvents();
    const QList<Task> tasks = ctl->tasksFor(ListViewRef{project});
    ASSERT_EQ(tasks.size(), 1);
    // The composer reads "mañana" as tomorrow's date and takes it out of the title.
    EXPECT_EQ(tasks.first().title, QStringLiteral("Plantar tomates"));
    EXPECT_TRUE(tasks.first().dueDate.has_value());
    // With an open task the composer becomes the first row of the card, still there to type into.
    EXPECT_NE(findVisibleByKey(keys::composer()), nullptr);
    EXPECT_EQ(findVisibleByKey<QLabel>(keys::projectDetail())->text(), QStringLiteral("0 de 1 tareas"));

    // A choice of the bar is stored for the view and the bar follows it.
    ctl->setSortMode(ListViewRef{project}, QStringLiteral("title"));
    flushEvents();
    EXPECT_EQ(findVisibleByKey(keys::sortTool())->accessibleName(), QStringLiteral("Ordenadas por título"));
}

TEST_F(TaskListPartsTest, MyDayHeaderCarriesTheSuggestions) {
    seedTask(QStringLiteral("Regar"), inbox, {{"due_date", today()}});
    flushEvents();
    open(SmartViewRef{SmartView::myDay});
    QWidget* bulb = findVisibleByKey(keys::suggestionsButton());
    ASSERT_NE(bulb, nullptr);
    // The one seeded task is due today but not yet in My Day, hence the count of 1.
    EXPECT_EQ(bulb->accessibleName(), QStringLiteral("Sugerencias para hoy (1)"));
}
