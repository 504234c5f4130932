// The Gantt view inside the task list page, with a real controller signed in to the test server:
// drags through the painted regions, the undated tray's drops, read-only rows, the bar sheet,
// the add row, and how often it refreshes and repaints.
#include "data/local_store.h"
#include "records/clock.h"
#include "state/app_controller.h"
#include "support/await_task.h"
#include "support/fake_animation_clock.h"
#include "support/pull_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/signed_in_page_test.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/gantt_parts.h"
#include "ui/views/gantt_view.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Collects the areas a widget paints.
class PaintSpy : public QObject {
public:
    // The spy only listens: Qt drops the filter by itself when either object dies, so a spy on the
    // stack needs no clean-up. Regions add up from its construction on, so build it after the
    // paints that should not count.
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    // Returning false lets each event go on to the widget, which then paints as usual. The region
    // is the part the event asked to repaint, in the widget's own coordinates.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Fixture for the tests below: a signed-in controller with one project, a fixed clock, and a
// window in which `open` builds the page. The helpers speak in days counted from the clock's
// today, and input goes to the chart by region key, so a test needs no pixel positions of its own.
class GanttViewTest : public SignedInPageTest {
protected:
    // `clock` is a member, so it exists by the time this body hands its address to `signIn`. The
    // Gantt slot is filled before any page is made.
    GanttViewTest() {
        signIn(&clock);
        project = controller->createProject(QStringLiteral("Huerto"), std::nullopt);
        fillGanttViewSlot(taskListSlots());

        openWindow(QSize(1200, 780));
    }
    // The scale is shared by all views of the process, so a test that picked `week` would pass it
    // on to the next one. The window closes here, while the clock and the other members are still
    // alive.
    ~GanttViewTest() override {
        GanttView::scale() = GanttScale::fit;
        closeWindow();
    }

    // Takes offsets from today, start first; nullopt leaves that end without a date. With today at
    // 3 March, 2 and 4 give 5 to 7 March. `setTaskDates` wants the due date first, the other way
    // round from this helper.
    QString add(const QString& title, std::optional<int> start, std::optional<int> due, const QString& list = {}) {
        const std::optional<QString> id = controller->addTask(ListViewRef{list.isEmpty() ? project : list}, title);
        EXPECT_TRUE(id.has_value());
        const QDate today = clock.today();
        controller->setTaskDates(*id, due ? std::optional<QDate>(today.addDays(*due)) : std::nullopt,
                                 start ? std::optional<QDate>(today.addDays(*start)) : std::nullopt);
        return *id;
    }
    // Shows `ref` in Gantt mode on a new page and returns its view. The mode is stored before the
    // page is built, and events are flushed before the view is looked up. `opened` is not cleared,
    // so ids gather over several calls.
    GanttView* open(const ViewRef& ref) {
        controller->setViewMode(ref, QStringLiteral("gantt"));
        TaskPageArgs args;
        args.ref = ref;
        args.onOpenTask = [this](const QString& id) { opened << id; };
        args.onOpenView = [](const ViewRef&) {};
        // Takes the previous page's view and chart with it: pointers fetched before a second
        // `open` are dead afterwards. On the first call `page` is null and this does nothing.
        delete page;
        page = new TaskListPage(args, root);
        root->layout()->addWidget(page);
        page->show();
        flushEvents();
        view = page->findChild<GanttView*>();
        EXPECT_NE(view, nullptr);
        return view;
    }
    QWidget* chart() { return findByKey(view, keys::ganttChart()); }
    // The centre of a default QRect is (0, 0), as -1 / 2 truncates to 0. That null point is what
    // the assertion in `dragBy` catches when a region has no rectangle.
    QPoint centre(const QString& key) { return regionRect(chart(), key).center(); }
    // Delivers the event straight to `w`, synchronously and with no hit testing. `buttons` is the
    // state after the event, as in Qt: left for a press or a dragging move, none for a release. A
    // move carries no button of its own.
    void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Presses at `from`, moves by `dx` in a few steps and releases (unless told not to).
    void dragBy(const QString& key, double dx, bool release = true) {
        // The start point is read once, before the press, and every later position is counted from
        // it, so a bar that follows the pointer cannot shift the path. With dx = 61.6 the moves
        // land at 15, 31, 46 and 62 px. A failed assertion leaves only this helper; the calling
        // test goes on.
        QWidget* c = chart();
        const QPoint from = centre(key);
        ASSERT_FALSE(from.isNull()) << key.toStdString();
        send(c, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(c, QEvent::MouseMove, from + QPoint(int(std::lround(dx * i / 4)), 0), Qt::LeftButton);
        if (release) send(c, QEvent::MouseButtonRelease, from + QPoint(int(std::lround(dx)), 0), Qt::NoButton);
        flushEvents();
    }
    // Reads the task anew on each call, so call it again after a change. The id must exist, as the
    // optional is not checked.
    Task task(const QString& id) { return *controller->task(id); }
    QDate day(int n) const { return clock.today().addDays(n); }
    // A list of another user, shared with Ana in `role`.
    QString sharedList(const QString& id, const QString& role) {
        // Writes the rows with SQL instead of through the controller, since the list must belong
        // to somebody else. Ana's access is her row in `members`, and that row carries the role.
        // Tests call this before they build a view.
        auto& db = store->database();
        db.exec(QStringLiteral("INSERT INTO lists (id, name, owner_id, created_at) VALUES (?, 'Ajena', 'otro', "
                               "'2025-01-01T00:00:00.000Z')"),
                id);
        db.exec(QStringLiteral("INSERT INTO members (list_id, user_id, role, position) VALUES (?, ?, ?, 'V')"), id, ana,
                role);
        return id;
    }

    // A fixed moment, so offsets and painted columns do not depend on the day the tests run.
    FakeClock clock{QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC)};
    QString project;
    TaskListPage* page = nullptr;
    GanttView* view = nullptr;
    QStringList opened;
};

TEST_F(GanttViewTest, DragsWriteTheRightCall) {
    GanttView::scale() = GanttScale::week;  // 44 px a day
    const QString moved = add(QStringLiteral("Sembrar"), 2, 4);
    const QString grip = add(QStringLiteral("Abonar"), 10, 12);
    const QString still = add(QStringLiteral("Regar"), 5, 6);
    const QString due = add(QStringLiteral("Podar"), std::nullopt, 3);
    controller->setDue(due, day(3), QStringLiteral("10:00"));
    open(ListViewRef{project});
    // The distances below are multiples of 44, so another day width would make every later check
    // meaningless; hence an assertion that stops the test.
    ASSERT_EQ(view->geometry().dayWidth, 44);

    // 1.4 day widths to the right: one day later, both ends.
    dragBy(keys::ganttBar(moved), 1.4 * 44);
    // 61.6 px over 44 px a day is 1.4, which rounds to one day: 2..4 becomes 3..5.
    EXPECT_EQ(task(moved).startDate, day(3));
    EXPECT_EQ(task(moved).dueDate, day(5));

    // The end grip 4 days to the left: 10..12 becomes 8..10.
    dragBy(keys::ganttEndGrip(grip), -4 * 44);
    // Four days off the due date alone gives 8, which lies before the start at 10. The ends trade
    // places, so the range stays in order.
    EXPECT_EQ(task(grip).startDate, day(8));
    EXPECT_EQ(task(grip).dueDate, day(10));

    // A release at 0 days writes nothing (and opens nothing).
    const int pending = store->pendingCount();
    // About 18 px, or 0.4 of a day, rounds to 0 days. It is still a drag and not a tap, so the
    // release must not open the task either.
    dragBy(keys::ganttBar(still), 0.4 * 44);
    EXPECT_EQ(store->pendingCount(), pending);
    EXPECT_TRUE(opened.isEmpty());

    // A due-only milestone keeps its time and gains no start.
    dragBy(keys::ganttMilestone(due), -2 * 44);
    EXPECT_EQ(task(due).dueDate, day(1));
    EXPECT_EQ(task(due).dueTime, QStringLiteral("10:00"));
    EXPECT_FALSE(task(due).startDate.has_value());

    // A tap opens the task.
    click(chart(), Qt::LeftButton, centre(keys::ganttBar(still)));
    // Comparing with the whole list also shows that none of the drags above opened a task.
    EXPECT_EQ(opened, QStringList{still});
}

TEST_F(GanttViewTest, ACancelledDragResetsAndWritesNothing) {
    GanttView::scale() = GanttScale::week;
    const QString id = add(QStringLiteral("Sembrar"), 2, 4);
    open(ListViewRef{project});
    const int pending = store->pendingCount();
    // Kept for the events sent by hand below: after each cancel the bar is back at this place.
    const QPoint from = centre(keys::ganttBar(id));

    // Esc mid-drag.
    dragBy(keys::ganttBar(id), 3 * 44, false);
    EXPECT_EQ(view->drag().startDays, 3);
    EXPECT_FALSE(regionRect(chart(), keys::ganttDragBadge()).isEmpty());
    QTest::keyClick(chart(), Qt::Key_Escape);
    EXPECT_FALSE(view->drag().taskId.has_value());
    // The button still comes up after Esc. The release is three days away from the press, so it
    // would write new dates if the drag were still alive.
    send(chart(), QEvent::MouseButtonRelease, from + QPoint(3 * 44, 0), Qt::NoButton);

    // A move without the button (the grab went elsewhere), and the window deactivated.
    dragBy(keys::ganttBar(id), 2 * 44, false);
    send(chart(), QEvent::MouseMove, from + QPoint(2 * 44, 0), Qt::NoButton);
    EXPECT_FALSE(view->drag().taskId.has_value());
    dragBy(keys::ganttBar(id), 2 * 44, false);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent by hand in place of a real change of focus, to the window and to the view, while the
    // button still counts as held.
    QApplication::sendEvent(window.get(), &deactivate);
    QApplication::sendEvent(view, &deactivate);
    EXPECT_FALSE(view->drag().taskId.has_value());
    send(chart(), QEvent::MouseButtonRelease, from + QPoint(2 * 44, 0), Qt::NoButton);
    flushEvents();

    // One check for all three cancelled drags: the count was taken after the task was added, so
    // any write since then would show.
    EXPECT_EQ(store->pendingCount(), pending);
    EXPECT_EQ(task(id).startDate, day(2));
}

TEST_F(GanttViewTest, AChipDroppedOnTheFifthDayColumnStartsThere) {
    add(QStringLiteral("Sembrar"), 2, 4);
    const QString undated = add(QStringLiteral("Comprar semillas"), std::nullopt, std::nullopt);
    open(ListViewRef{project});
    QWidget* chip = findByKey(view, keys::ganttChip(undated));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(findByKey(view, keys::ganttTray())->isVisible());

    // A copy, taken before the drop: the task gets dates then, and the expected days must be
    // counted from the origin that was showing while the chip was dragged.
    const GanttGeometry g = view->geometry();
    QWidget* w = window.get();
    // Turns an x along the whole chart into a window position by taking off the horizontal scroll.
    // 4.5 day widths is the middle of the column with index 4, the fifth one.
    auto windowPos = [&](double chartX) {
        return QPointF(chart()->mapTo(w, QPoint(int(chartX - view->chartScroll()), 20)));
    };
    DragStart s;
    s.payload = QVariant::fromValue(task(undated));
    DragController& drag = DragController::instance();

    // Over the chart and out again: no marker, no date.
    drag.start(chip, s, windowPos(4.5 * g.dayWidth));
    EXPECT_EQ(view->dropDay(), 4);
    drag.moveTo(QPointF(chip->mapTo(w, QPoint(2, 2))));
    // The chip lies outside the chart, so moving back over it clears the marker, and the drop
    // there must leave the task undated.
    EXPECT_FALSE(view->dropDay().has_value());
    drag.dropAt(QPointF(chip->mapTo(w, QPoint(2, 2))));
    EXPECT_FALSE(task(undated).startDate.has_value());

    // Dropped on the 5th column: start origin + 4, due origin + 6.
    drag.start(chip, s, windowPos(4.5 * g.dayWidth));
    drag.dropAt(windowPos(4.5 * g.dayWidth));
    flushEvents();
    EXPECT_EQ(task(undated).startDate, g.origin.addDays(4));
    EXPECT_EQ(task(undated).dueDate, g.origin.addDays(6));
    // The chip may be destroyed or only hidden, and both count as gone. It was the only undated
    // task, so the tray disappears with it.
    QWidget* left = findByKey(view, keys::ganttChip(undated));  // left the tray
    EXPECT_TRUE(!left || !left->isVisible());
    EXPECT_FALSE(findByKey(view, keys::ganttTray())->isVisible());
}

TEST_F(GanttViewTest, ReadOnlyRowsNeitherDragNorCompleteAndTheirChipsOpen) {
    const QString foreign = sharedList(QStringLiteral("ajena"), QStringLiteral("viewer"));
    store->database().exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, start_date, due_date, position, "
                                          "created_by, created_at) VALUES ('ro-bar', ?, 'Ajena', ?, ?, 'a', 'otro', "
                                          "'2025-01-01T00:00:00.000Z')"),
                           foreign, isoDate(day(1)), isoDate(day(4)));
    const QString own = add(QStringLiteral("Propia"), 1, 3);
    // The planned view shows tasks with a due date of every list; the area's Gantt shows both.
    open(SmartViewRef{SmartView::planned});
    // Without this row the checks that follow would pass for the wrong reason, as a task that is
    // not shown has no grips and cannot be dragged.
    ASSERT_GE(view->model().rowOf(QStringLiteral("ro-bar")), 0);
    EXPECT_TRUE(regionRect(chart(), keys::ganttStartGrip(u"ro-bar")).isEmpty());
    // The counterpart: an editable bar in the same chart does have its grip, so the missing one
    // comes from the role and not from the scale or the bar's size.
    EXPECT_FALSE(regionRect(chart(), keys::ganttStartGrip(own)).isEmpty());

    const int pending = store->pendingCount();
    dragBy(keys::ganttBar(u"ro-bar"), 3 * view->geometry().dayWidth);
    EXPECT_EQ(store->pendingCount(), pending);
    EXPECT_EQ(task(QStringLiteral("ro-bar")).dueDate, day(4));
    click(findByKey(view, keys::ganttLabels()), Qt::LeftButton,
          regionRect(findByKey(view, keys::ganttLabels()), keys::ganttRowCheck(u"ro-bar")).center());
    // The click on the row's check must leave the task open, and the unchanged count below shows
    // that nothing was queued to be sent either.
    EXPECT_FALSE(task(QStringLiteral("ro-bar")).isCompleted());
    EXPECT_EQ(store->pendingCount(), pending);
}

TEST_F(GanttViewTest, AnUndatedChipOfAReadOnlyListOpensInsteadOfStarting) {
    const QString foreign = sharedList(QStringLiteral("ajena"), QStringLiteral("viewer"));
    store->database().exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, position, created_by, created_at) "
                                          "VALUES ('ro', ?, 'Ajena', 'a', 'otro', '2025-01-01T00:00:00.000Z')"),
                           foreign);
    const QString mine = add(QStringLiteral("Mía"), std::nullopt, std::nullopt);
    // A view of no single list (a search, say) holding both.
    auto* standalone = new GanttView(root);
    root->layout()->addWidget(standalone);
    // The view gets its tasks directly, with no page around it, so `open` is not used and `view`
    // stays null in this test.
    GanttViewInputs in;
    in.tasks = {task(QStringLiteral("ro")), task(mine)};
    in.onOpenTask = [this](const QString& id) { opened << id; };
    standalone->setInputs(in);
    standalone->show();
    flushEvents();
    click(findByKey(standalone, keys::ganttChip(u"ro")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("ro")});
    EXPECT_FALSE(task(QStringLiteral("ro")).startDate.has_value());
    click(findByKey(standalone, keys::ganttChip(mine)));
    // A tap on an editable chip gives three days, today to today + 2, the same length as a drop on
    // the chart.
    EXPECT_EQ(task(mine).startDate, clock.today());
    EXPECT_EQ(task(mine).dueDate, day(2));
    delete standalone;
}

TEST_F(GanttViewTest, APullOf200ChangesRefreshesTheViewAtMostTwice) {
    add(QStringLiteral("Sembrar"), 2, 4);
    open(ListViewRef{project});
    // Taken after opening, so the refreshes of the first showing are left out.
    const int before = view->refreshCount();
    PullBuilder pull;
    pull.rev(100000);
    // The dates repeat every 30 tasks and each start is two days before its due date: i = 31 gives
    // due day 1 and start day -1.
    for (int i = 0; i < 200; ++i)
        pull.add(QStringLiteral("tasks"),
                 with(taskRow(QStringLiteral("pull-%1").arg(i), project, QStringLiteral("Tarea %1").arg(i)),
                      {{"due_date", isoDate(day(i % 30))}, {"start_date", isoDate(day(i % 30 - 2))}}));
    ASSERT_TRUE(store->applyPull(pull.build(), ana));
    flushEvents();
    EXPECT_LE(view->refreshCount() - before, 2);
    // The lower bound matters as much: a view that missed the pull would pass the upper one with 0
    // refreshes.
    EXPECT_GE(view->refreshCount() - before, 1);
    // The 200 pulled tasks and the one added first; all have dates, so none lands in the tray.
    EXPECT_EQ(view->model().scheduled.size(), 201);
}

TEST_F(GanttViewTest, HoveringRepaintsAtMostTwoRows) {
    for (int i = 0; i < 8; ++i) add(QStringLiteral("Tarea %1").arg(i), i, i + 2);
    open(ListViewRef{project});
    QWidget* c = chart();
    // A reference into the view's model, not a copy: it holds only while nothing makes the view
    // rebuild its rows.
    const QList<GanttRow>& rows = view->model().rows;
    ASSERT_GE(rows.size(), 8);
    // Row 1 may be a group heading, which has no task; row 2 is taken then. The test moves from
    // this row to the next.
    const int r1 = view->model().rowOf(rows[1].group ? rows[2].task.id : rows[1].task.id);
    // `rowTop` counts from the top of all rows, so the vertical scroll comes off to get a
    // rectangle in the chart widget, as wide as the widget.
    auto rowBox = [&](int i) { return QRect(0, view->rowTop(i) - view->rowsScroll(), c->width(), rows[i].height()); };
    // The first hover comes before the spy exists, with time to repaint, so the spy sees just the
    // step from one row to the next.
    hover(c, rowBox(r1).center());
    processFor(50);
    PaintSpy spy(c);
    hover(c, rowBox(r1 + 1).center());
    processFor(50);
    EXPECT_EQ(view->hoveredTaskId(), rows[r1 + 1].task.id);
    // Counts the rows that were painted over their full area; a row touched only in part does not
    // count. One or two may be: the row left and the row entered.
    int whole = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (spy.painted.intersected(rowBox(i)) == QRegion(rowBox(i))) ++whole;  // the whole row again
    EXPECT_GE(whole, 1);
    EXPECT_LE(whole, 2);
}

TEST_F(GanttViewTest, TheBarSheetStepsReReadsAndClosesByItsHandle) {
    // Narrowed before the page opens, so the model is not `wide`; there a tap on a bar brings up
    // the sheet instead of opening the task.
    window->resize(600, 780);
    flushEvents();
    const QString id = add(QStringLiteral("Sembrar"), 2, 4);
    open(ListViewRef{project});
    ASSERT_FALSE(view->model().wide);
    click(chart(), Qt::LeftButton, centre(keys::ganttBar(id)));
    QWidget* sheet = findVisibleByKey(keys::ganttSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(opened.isEmpty());
    click(findByKey(sheet, keys::ganttSheetDuration() + QStringLiteral("-mas")));
    EXPECT_EQ(task(id).dueDate, day(5));
    click(findByKey(sheet, keys::ganttSheetMove() + QStringLiteral("-menos")));
    EXPECT_EQ(task(id).startDate, day(1));
    // Shows that the sheet read the task again after the first step: 2..5 moves to 1..4, whereas
    // the dates it opened with, 2..4, would have given 1..3.
    EXPECT_EQ(task(id).dueDate, day(4));
    flushEvents();

    // Deleted meanwhile: the sheet keeps showing it and writes nothing.
    controller->deleteTask(id);
    flushEvents();
    // Taken after the deletion, so whatever the deletion itself queued is not counted against the
    // sheet's button.
    const int pending = store->pendingCount();
    click(findByKey(sheet, keys::ganttSheetMove() + QStringLiteral("-mas")));
    EXPECT_EQ(store->pendingCount(), pending);

    // Dragging the handle down closes the sheet.
    QWidget* handle = findVisibleByKey(keys::sheetHandle());
    ASSERT_NE(handle, nullptr);
    send(handle, QEvent::MouseButtonPress, QPoint(10, 5), Qt::LeftButton);
    // 55 px downwards, sent as a move before the release, so the handle sees a drag and not a tap.
    send(handle, QEvent::MouseMove, QPoint(10, 60), Qt::LeftButton);
    send(handle, QEvent::MouseButtonRelease, QPoint(10, 60), Qt::NoButton);
    processFor(50);
    EXPECT_EQ(findVisibleByKey(keys::ganttSheet()), nullptr);
}

TEST_F(GanttViewTest, TheAddRowAddsTasksStartingTodayAndStaysOpen) {
    open(ListViewRef{project});
    ASSERT_TRUE(findByKey(view, keys::ganttEmpty())->isVisible());
    click(findByKey(view, keys::ganttAdd()));
    auto* field = findByKey<QLineEdit>(view, keys::ganttAddField());
    ASSERT_NE(field, nullptr);
    typeText(field, QStringLiteral("Preparar la tierra"));
    QTest::keyClick(field, Qt::Key_Return);
    flushEvents();
    const QList<Task> tasks = controller->tasksFor(ListViewRef{project});
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].startDate, clock.today());
    EXPECT_EQ(tasks[0].dueDate, day(2));
    // Looked up again because adding the task may have rebuilt the row, which would leave the old
    // pointer dangling.
    field = findByKey<QLineEdit>(view, keys::ganttAddField());
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->isVisible());
}

TEST_F(GanttViewTest, FarDatesMakeALongChartButNoHugeWidgetOrPaint) {
    const QString id = *controller->addTask(ListViewRef{project}, QStringLiteral("Para siempre"));
    // Due date first, then start: the bar covers about 3.65 million days. At 44 px a day that is
    // some 160 million px, far past the 16,777,215 px Qt allows a widget.
    controller->setTaskDates(id, QDate(9999, 12, 31), QDate(1, 1, 1));
    for (GanttScale scale : {GanttScale::fit, GanttScale::week}) {
        GanttView::scale() = scale;
        open(ListViewRef{project});
        SCOPED_TRACE(ganttScaleName(scale).toStdString());
        EXPECT_GT(view->geometry().chartWidth, 1e7);
        // The chart widget stays about as wide as the window; the length lives in the scroll bar's
        // range, and the position is an offset used in painting.
        EXPECT_LT(chart()->width(), 2000);
        const QScrollBar* bar = view->horizontalBar();
        EXPECT_GT(bar->maximum(), 1'000'000);
        EXPECT_GE(bar->value(), 0);
        EXPECT_LE(bar->value(), bar->maximum());
        EXPECT_FALSE(regionRect(chart(), keys::ganttBar(id)).isEmpty());  // the bar's part in sight
        view->horizontalBar()->setValue(bar->maximum());
        EXPECT_EQ(view->header()->offset(), bar->maximum());
        // Grabbing makes the chart really paint with the largest offset.
        EXPECT_FALSE(grab(chart()).isNull());  // painted in sight only, at the far end too
    }
}

}  // namespace

TEST_F(GanttViewTest, APageNarrowedByThePaneKeepsItsToolbarWholeOnTwoLines) {
    add(QStringLiteral("Sembrar tomates y pimientos en el bancal grande"), 0, 6);
    open(ListViewRef{project});
    auto* summary = findByKey(view, keys::ganttSummary());
    auto* today = findByKey(view, keys::ganttToday());
    ASSERT_TRUE(summary && today);
    // The whole window's room: one line, the label column at its wide width.
    const auto middle = [&](QWidget* w) { return w->mapTo(view, w->rect().center()).y(); };
    // Middles within 4 px of each other mean one line, even if the two widgets differ in height.
    EXPECT_NEAR(middle(summary), middle(today), 4);
    EXPECT_EQ(view->model().labelWidth, 260);

    // A task's pane takes the side of the same wide window: the page keeps 520.
    page->setFixedWidth(520);
    flushEvents();
    // The summary's middle is below the lower edge of the today button, so it has moved to a
    // second line.
    EXPECT_GT(middle(summary), today->mapTo(view, QPoint(0, today->height())).y());
    // The column's width follows the page's 520 px, while whether it shows at all follows the
    // window, which is still 1200 px wide.
    EXPECT_EQ(view->model().labelWidth, 150);
    EXPECT_TRUE(view->model().showLabels);  // a wide window always shows the column: no button for it
    EXPECT_FALSE(findVisibleByKey(keys::ganttLabelsButton()));
    for (QWidget* w : {summary, today})
        EXPECT_LE(w->mapTo(view, QPoint(w->width(), 0)).x(), view->width()) << w->objectName().toStdString();

    // `setFixedWidth` set both limits, so both must be lifted before the layout can widen the page
    // again.
    page->setMinimumWidth(0);
    page->setMaximumWidth(QWIDGETSIZE_MAX);
    flushEvents();
    EXPECT_EQ(view->model().labelWidth, 260);
}

TEST_F(GanttViewTest, ExpandersAndBarDecorationsTurnIn120MsAndAHeldBarShowsItsTooltip) {
    // Made before the page, and moved only by `advance`, so the animation can be checked halfway
    // without depending on real time.
    FakeAnimationClock motion;
    const QString id = add(QStringLiteral("Preparar bancales"), 0, 3);
    // The subtask gives the row something to expand.
    ASSERT_TRUE(controller->addSubtask(task(id), QStringLiteral("Cavar")).has_value());
    open(ListViewRef{project});
    auto* labels = view->findChild<GanttLabels*>();
    auto* c = static_cast<GanttChart*>(chart());
    ASSERT_TRUE(labels);
    EXPECT_EQ(toolTipDelay(c), 240);  // a bar's tooltip waits 240 ms
    // Painted once at rest, to have the starting values: no turn and no lift.
    labels->grab();
    c->grab();
    EXPECT_EQ(labels->expanderTurn(id), 0);
    EXPECT_EQ(c->barLift(id), 0);

    ASSERT_TRUE(clickRegion(labels, keys::ganttExpander(id)));
    ASSERT_TRUE(view->isExpanded(id));
    hover(c, centre(keys::ganttBar(id)));
    labels->grab();
    c->grab();
    motion.advance(60);
    // At 60 of 120 ms the values only have to lie strictly between start and end, which leaves the
    // easing curve open.
    EXPECT_GT(labels->expanderTurn(id), 0);
    EXPECT_LT(labels->expanderTurn(id), 90);
    EXPECT_GT(c->barLift(id), 0);
    EXPECT_LT(c->barLift(id), 1);
    motion.advance(60);
    EXPECT_EQ(labels->expanderTurn(id), 90);
    EXPECT_EQ(c->barLift(id), 1);

    // A held press on a wide window shows the bar's tooltip and opens nothing.
    const QPoint at = centre(keys::ganttBar(id));
    send(c, QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Keeps the button down for the platform's press-and-hold time plus 150 ms of slack.
    processFor(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 150);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Preparar bancales"))) << QToolTip::text().toStdString();
    send(c, QEvent::MouseButtonRelease, at, Qt::NoButton);
    flushEvents();
    // A release after a hold must not count as a tap as well.
    EXPECT_TRUE(opened.isEmpty());
    QToolTip::hideText();
    // An early release opens the task.
    send(c, QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(c, QEvent::MouseButtonRelease, at, Qt::NoButton);
    flushEvents();
    EXPECT_EQ(opened, QStringList{id});
}
