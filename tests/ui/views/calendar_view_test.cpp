// The calendar mode of the task list page, with a signed-in controller on a fixed clock
// (Tuesday 10 March 2026, 09:00): keys, navigation, the day menu, chips, drops and refreshes.
#include "state/task_ops_fixture.h"

#include "data/local_store.h"
#include "support/fake_animation_clock.h"
#include "support/pull_fixtures.h"
#include "support/ui_driver.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/keys.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/calendar_view.h"
#include "ui/views/calendar_widgets.h"
#include "ui/views/view_leftovers.h"

#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Drives a real task list page in a shown window with synthetic mouse and key events, then reads
// back the calendar's state, its model and the operations queued in the outbox. The fixture seeds
// one list with four tasks and sets it to calendar mode; a test then calls open(), which builds
// the page and returns its calendar view. Cells are looked up by key inside that page, so open()
// has to come before cell() or the drag helpers. The helpers flush pending events because the page
// catches up with a change in later turns of the event loop. The expected dates and titles follow
// from this fixed day.
const QDate kToday(2026, 3, 10);

class CalendarViewTest : public TaskOpsTest {
protected:
    // The order matters: the clock is set and the calendar slot filled before a page exists, and
    // the list is seeded before its view mode is set. The page itself is left to open(), so a test
    // can first choose the window's width.
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(kToday, QTime(9, 0));
        // Events sent by a test may move the real pointer, so its position is kept here and put
        // back by TearDown().
        cursorAtStart = QCursor::pos();
        fillCalendarViewSlot(taskListSlots());
        seedList("L");
        // Tasks a and b share the 12th but only a has a time. That lets the tests check the order
        // of chips within a day, and that a drop keeps the time.
        seedTask("a", "L", {{"due_date", "2026-03-12"}, {"due_time", "10:30"}});
        seedTask("b", "L", {{"due_date", "2026-03-12"}});
        seedTask("c", "L", {{"due_date", "2026-03-20"}});
        // Without a due date this task is left out of the month's count and starts in the agenda,
        // from where the last test drags it onto a day.
        seedTask("sin", "L");
        ctl->setViewMode(ListViewRef{"L"}, QStringLiteral("calendar"));
        // Drops whatever the setup queued, so that ops() and onlyOp() in a test see only what that
        // test caused.
        clearOutbox();
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The field and the button stand for two kinds of focus holder: a press in the calendar
        // leaves the focus with a text field but takes it from another control.
        outside = new QLineEdit;
        outside->setObjectName("fuera");
        layout->addWidget(outside);
        button = new QPushButton("boton");
        layout->addWidget(button);
        window->resize(1300, 860);
        window->show();
        // Qt reports a focus widget only in the active window. Without this the focus checks, and
        // the target chosen by key(), would depend on the desktop.
        QApplication::setActiveWindow(window.get());
        flushEvents();
    }
    // The drag controller is a single shared instance, so a test that stopped halfway through a
    // drag must not pass it on to the next. The page goes before the slots are reset and before
    // the window, its parent. Deleting it first also takes it out of the window's children, so it
    // is destroyed once.
    void TearDown() override {
        if (DragController::instance().isActive()) DragController::instance().cancel();
        dismissMenus();
        delete page;
        taskListSlots() = {};
        window.reset();
        QCursor::setPos(cursorAtStart);
        flushEvents();
    }
    // Builds the page with the calendar slot already filled and flushes so that the view exists
    // when it is looked up. A missing view is only a non-fatal failure here, which is why the
    // tests assert on the result before using it.
    CalendarView* open() {
        TaskPageArgs args;
        args.ref = ListViewRef{"L"};
        // Records the ids instead of opening a pane, so a test can tell exactly which task a chip
        // asked for.
        args.onOpenTask = [this](const QString& id) { opened << id; };
        args.onOpenView = [](const ViewRef&) {};
        page = new TaskListPage(args, window.get());
        window->layout()->addWidget(page);
        page->show();
        flushEvents();
        auto* v = findByKey<CalendarView>(page, keys::calView());
        EXPECT_NE(v, nullptr);
        return v;
    }
    // The key may be that of a month day or of a week column. Callers look a cell up again after a
    // change that can rebuild the grid, rather than trust an older pointer.
    CalendarDayCell* cell(const QString& key) {
        auto* c = findByKey<CalendarDayCell>(page, key);
        EXPECT_NE(c, nullptr) << key.toStdString();
        return c;
    }
    QPoint inWindow(QWidget* w, QPoint p) { return w->mapTo(window.get(), p); }
    // Sends the events straight to the focused widget, or to the window when nothing has the
    // focus. Building them by hand allows the auto-repeat flag to be set and keeps the text empty,
    // so a shortcut is judged by its key code alone.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, bool autoRepeat = false) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent press(QEvent::KeyPress, k, mods, QString(), autoRepeat);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, QString(), autoRepeat);
        QApplication::sendEvent(target, &release);
        flushEvents();
    }
    // Reads the text as a property, so the widget's class need not be known. A hidden or absent
    // title gives an empty string, which fails the comparison instead of crashing the test.
    QString title() {
        QWidget* w = findVisibleByKey(keys::calTitle());
        return w ? w->property("text").toString() : QString();
    }
    // Presses on a chip and moves past the drag distance.
    bool startDrag(CalendarDayCell* c, const QString& chip) {
        // The rectangle comes from the cell, since a chip is a region of it and not a widget. The
        // result says whether a drag began; when it did not, the left button is still down and the
        // caller has to release it, as the read-only test does.
        const QPoint at = regionRect(c, chip).center();
        QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(c, at + QPoint(24, 0));
        flushEvents();
        return DragController::instance().isActive();
    }
    // During a drag the events go to the window, so the point is mapped to window coordinates. The
    // move comes first to make the cell the current target before the release. Aiming 6 px above
    // the bottom edge keeps the point inside the cell.
    void dropOn(CalendarDayCell* c) {
        const QPoint at = inWindow(c, QPoint(c->width() / 2, c->height() - 6));
        QTest::mouseMove(window.get(), at);
        flushEvents();
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at);
        flushEvents();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* outside = nullptr;
    QPushButton* button = nullptr;
    // The window's layout makes the page a child of the window. A QPointer turns null if the page
    // is destroyed earlier, which keeps the delete in TearDown() harmless.
    QPointer<TaskListPage> page;
    QStringList opened;
    QPoint cursorAtStart;
};

}  // namespace

// Follows one calendar through three focus holders, then through the shortcuts. The steps build on
// each other: the day left by one key is the starting point of the next.
TEST_F(CalendarViewTest, KeysActOnlyWithTheFocusInsideOnPressAndWithAnyModifier) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(title(), "Marzo 2026");
    EXPECT_EQ(v->day(), kToday);

    // A text field outside holds the focus: a press inside leaves it there and keys stay out.
    outside->setFocus();
    flushEvents();
    QTest::mouseClick(cell(keys::calDay(QDate(2026, 3, 17))), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), outside);
    // The focus is still in the text field, so this S goes there and must not switch the calendar
    // to week mode.
    key(Qt::Key_S);
    EXPECT_FALSE(v->weekMode());
    EXPECT_EQ(outside->text(), "");  // sent as a bare key event: no text typed

    // Another control holds it: a press inside gives the calendar the keyboard.
    button->setFocus();
    flushEvents();
    // The button has the focus and the calendar has not been given it yet, so Right must not move
    // the month.
    key(Qt::Key_Right);
    EXPECT_EQ(v->month(), QDate(2026, 3, 1));
    QTest::mouseClick(cell(keys::calDay(QDate(2026, 3, 17))), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), v);
    EXPECT_EQ(v->day(), QDate(2026, 3, 17));

    // A month step keeps the day number, here from 17 March to 17 April.
    key(Qt::Key_Right);
    EXPECT_EQ(v->month(), QDate(2026, 4, 1));
    EXPECT_EQ(v->day(), QDate(2026, 4, 17));
    key(Qt::Key_Right, Qt::NoModifier, true);  // held down: steps once only
    EXPECT_EQ(v->month(), QDate(2026, 4, 1));
    // Ctrl+S has to act like a plain S. 17 April 2026 is a Friday, so its week runs from Monday 13
    // to Sunday 19.
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(v->weekMode());
    EXPECT_EQ(title(), "13–19 de abril 2026");
    // In week mode the same arrow moves by seven days, from 17 to 10 April, instead of by a month.
    key(Qt::Key_Left);
    EXPECT_EQ(v->day(), QDate(2026, 4, 10));
    // T changes the day but not the mode, so the week of 10 March is shown until M is pressed.
    key(Qt::Key_T);
    EXPECT_EQ(v->day(), kToday);
    EXPECT_TRUE(v->weekMode());
    key(Qt::Key_M);
    EXPECT_FALSE(v->weekMode());
    EXPECT_EQ(title(), "Marzo 2026");

    // The agenda's key contains the selected day, so finding it under today's key also shows that
    // T moved the agenda.
    auto* agenda = findByKey<QScrollArea>(page, keys::agendaList(kToday));
    ASSERT_NE(agenda, nullptr);
    EXPECT_TRUE(agenda->isVisible());
    key(Qt::Key_A);
    EXPECT_FALSE(agenda->isVisible());
    EXPECT_FALSE(CalendarView::showAgenda());
    // The second press also restores the setting. It is read through a static function, not from
    // this view, so leaving it off could reach views opened later.
    key(Qt::Key_A);
    EXPECT_TRUE(agenda->isVisible());
}

// 1 March 2026 is a Sunday, so the grid of March runs from Monday 23 February to Sunday 5 April,
// six weeks. The last cell therefore belongs to April and is the grey day used here.
TEST_F(CalendarViewTest, AGreyDayMovesTheGridAndItsWeekKeepsTheMonth) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    // Tasks a, b and c are due in March; the undated one is not counted.
    EXPECT_EQ(findByKey<QWidget>(page, keys::calCount())->property("text").toString(), "3 pendientes este mes");
    // 5 April closes the grid of March.
    CalendarDayCell* grey = cell(keys::calDay(QDate(2026, 4, 5)));
    QTest::mouseClick(grey, Qt::LeftButton, Qt::NoModifier, QPoint(grey->width() / 2, grey->height() - 8));
    flushEvents();
    EXPECT_EQ(v->month(), QDate(2026, 4, 1));
    EXPECT_EQ(v->day(), QDate(2026, 4, 5));
    EXPECT_EQ(title(), "Abril 2026");
    EXPECT_NE(findByKey<QScrollArea>(page, keys::agendaList(QDate(2026, 4, 5))), nullptr);

    // Steps back from 5 April to 5 March, which makes 5 April a grey day again. Its cell is then
    // looked up anew, since the grid has moved twice.
    v->step(-1);
    EXPECT_EQ(v->day(), QDate(2026, 3, 5));
    grey = cell(keys::calDay(QDate(2026, 4, 5)));
    // A right click must open the menu without selecting the day, or the month would move to April
    // as it did with the left click.
    QTest::mouseClick(grey, Qt::RightButton, Qt::NoModifier, QPoint(grey->width() / 2, grey->height() - 8));
    EXPECT_EQ(openMenuValues(), QStringList({"add", "agenda", "week"}));
    ASSERT_TRUE(pickMenuValue("week"));
    EXPECT_TRUE(v->weekMode());
    // The week of 5 April starts on 30 March. Although the chosen day is in April, the month stays
    // at March, and that is what the return to month mode below relies on.
    EXPECT_EQ(v->month(), QDate(2026, 3, 1));
    EXPECT_EQ(title(), "30 de marzo – 5 de abril de 2026");

    // In week mode the menu has no "Ver su semana".
    CalendarDayCell* column = cell(keys::calWeekColumn(QDate(2026, 4, 1)));
    // 1 April is the Wednesday of the week shown. The click lands near the foot of the column, on
    // the day rather than on a task.
    QTest::mouseClick(column, Qt::RightButton, Qt::NoModifier, QPoint(10, column->height() - 10));
    EXPECT_EQ(openMenuValues(), QStringList({"add", "agenda"}));
    dismissMenus();

    click(findByKey<QWidget>(page, keys::calMonthMode()));
    EXPECT_FALSE(v->weekMode());
    EXPECT_EQ(title(), "Marzo 2026");
}

TEST_F(CalendarViewTest, ChipsOpenTasksAndADropMovesTheDayKeepingTheTime) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    CalendarDayCell* twelfth = cell(keys::calDay(QDate(2026, 3, 12)));
    // The chip with a time comes before the one without. Only the first two regions are compared,
    // because a cell can list other regions after its chips.
    EXPECT_EQ(twelfth->regionKeys().mid(0, 2), QStringList({keys::calChip(u"a"), keys::calChip(u"b")}));
    // A press and release on the chip without a move in between opens the task; the same chip is
    // dragged further down.
    ASSERT_TRUE(clickRegion(twelfth, keys::calChip(u"a")));
    EXPECT_EQ(opened, QStringList({"a"}));

    // Onto its own day: refused, no highlight, nothing sent.
    ASSERT_TRUE(startDrag(twelfth, keys::calChip(u"b")));
    // The highlight is checked while the button is still down, since dropOn() also releases it and
    // ends the drag.
    QTest::mouseMove(window.get(), inWindow(twelfth, QPoint(twelfth->width() / 2, twelfth->height() - 6)));
    flushEvents();
    EXPECT_FALSE(twelfth->dropHighlight());
    dropOn(twelfth);
    EXPECT_TRUE(ops().isEmpty());

    // Onto another day: highlighted, then moved with its time.
    CalendarDayCell* friday = cell(keys::calDay(QDate(2026, 3, 13)));
    ASSERT_TRUE(startDrag(twelfth, keys::calChip(u"a")));
    QTest::mouseMove(window.get(), inWindow(friday, QPoint(friday->width() / 2, friday->height() - 6)));
    flushEvents();
    EXPECT_TRUE(friday->dropHighlight());
    dropOn(friday);
    // Exactly one operation is expected. It carries the time along with the new date, so the move
    // cannot leave the task at 13 March without its 10:30.
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.id, "a");
    EXPECT_EQ(op.fields.value("due_date"), QJsonValue("2026-03-13"));
    EXPECT_EQ(op.fields.value("due_time"), QJsonValue("10:30"));
    flushEvents();
    EXPECT_TRUE(cell(keys::calDay(QDate(2026, 3, 13)))->regionKeys().contains(keys::calChip(u"a")));
    // Still four tasks, the undated one included: the drop moved a task and added no copy.
    EXPECT_EQ(v->model().tasks.size(), 4);
}

TEST_F(CalendarViewTest, DropsReadTheTaskAndItsListAgain) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    // These are copies taken before the changes below, like the task a drag picked up at its
    // start. They keep the old state, so a refusal has to come from reading the store again.
    const Task c = task("c"), b = task("b");
    EXPECT_TRUE(v->acceptsDrop(c, QDate(2026, 3, 21)));
    EXPECT_FALSE(v->acceptsDrop(c, QDate(2026, 3, 20)));
    // Deleted during the drag: refused.
    ctl->deleteTask("c");
    // Removes the queued delete, so that the empty outbox checked below speaks for the two refused
    // drops alone.
    clearOutbox();
    EXPECT_FALSE(v->dropOnDay(c, QDate(2026, 3, 21)));
    // The list turned read-only during the drag: refused, and no add offers remain after the refresh.
    store->database().exec("UPDATE members SET role = 'viewer' WHERE list_id = 'L'");
    // The role was changed directly in the database and the page has not refreshed yet. The view
    // still offers what an editable list allows, so the drop itself must look at the role.
    EXPECT_FALSE(v->dropOnDay(b, QDate(2026, 3, 21)));
    EXPECT_TRUE(ops().isEmpty());

    ctl->setViewMode(ListViewRef{"L"}, QStringLiteral("calendar"));  // any notice refreshes the page
    flushEvents();
    EXPECT_FALSE(v->acceptsDrop(b, QDate(2026, 3, 21)));
    // An empty callback is how the view knows that there is nothing to offer for adding, which
    // also takes "add" out of the menu below.
    EXPECT_FALSE(v->onAddOnDay);
    CalendarDayCell* twelfth = cell(keys::calDay(QDate(2026, 3, 12)));
    EXPECT_FALSE(startDrag(twelfth, keys::calChip(u"b")));
    // Ends the press that startDrag() left down when no drag began; otherwise the right click
    // would arrive with the left button still held.
    QTest::mouseRelease(twelfth, Qt::LeftButton);
    QTest::mouseClick(twelfth, Qt::RightButton, Qt::NoModifier, QPoint(10, twelfth->height() - 6));
    EXPECT_EQ(openMenuValues(), QStringList({"agenda", "week"}));
    dismissMenus();
}

// Replaces the page's add callback with one that records its arguments, so both ways of adding can
// be compared without opening an input.
TEST_F(CalendarViewTest, HoverAndDoubleClickAddOnTheDay) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    QList<QDate> added;
    QList<std::optional<QPoint>> anchors;
    v->onAddOnDay = [&](const QDate& d, std::optional<QPoint> anchor) {
        added << d;
        anchors << anchor;
    };
    CalendarDayCell* c = cell(keys::calDay(QDate(2026, 3, 18)));
    // The add region has no area until the pointer is over the cell, so the move below must come
    // before the click on it.
    EXPECT_TRUE(regionRect(c, keys::calMonthAdd(QDate(2026, 3, 18))).isEmpty());
    QTest::mouseMove(c, QPoint(20, c->height() - 10));
    flushEvents();
    ASSERT_TRUE(c->hovered());
    ASSERT_TRUE(clickRegion(c, keys::calMonthAdd(QDate(2026, 3, 18))));
    QTest::mouseDClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(20, c->height() - 10));
    EXPECT_EQ(added, QList<QDate>({QDate(2026, 3, 18), QDate(2026, 3, 18)}));
    ASSERT_EQ(anchors.size(), 2);
    // The double click passes its own position in global coordinates, so the input can open where
    // the user pointed.
    EXPECT_EQ(anchors[1], c->mapToGlobal(QPoint(20, c->height() - 10)));
}

TEST_F(CalendarViewTest, APullOf200ChangesRefreshesTheCalendarAtMostTwice) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    const int before = v->refreshCount();
    PullBuilder pull;
    // The remainder spreads the 200 rows over 1 to 28 March, seven or eight a day, so the pull
    // touches many cells and not just one.
    for (int i = 0; i < 200; ++i)
        pull.add("tasks", with(taskRow(QStringLiteral("p%1").arg(i), "L", QStringLiteral("Tirada %1").arg(i)),
                               {{"due_date", QDate(2026, 3, 1).addDays(i % 28).toString(Qt::ISODate)}}));
    ASSERT_TRUE(store->applyPull(pull.rev(server.revision() + 1).build(), ana()));
    flushEvents();
    // The limit is on refreshes, not on rows: one refresh per row would give 200. The count is
    // taken relative to the one after opening.
    EXPECT_LE(v->refreshCount() - before, 2);
    EXPECT_EQ(v->model().tasks.size(), 204);
}

TEST_F(CalendarViewTest, TheNarrowPageStepsOnFastFlingsAndSelectsByTap) {
    // The limit of 250 is exclusive on both sides, and the sign is reversed: a fast negative fling
    // steps forward, a fast positive one back.
    EXPECT_EQ(CalendarMobileGrid::flingStep(-251), 1);
    EXPECT_EQ(CalendarMobileGrid::flingStep(-250), 0);
    EXPECT_EQ(CalendarMobileGrid::flingStep(250), 0);
    EXPECT_EQ(CalendarMobileGrid::flingStep(400), -1);
    // Resized before open(), so the page is narrow from its first layout.
    window->resize(700, 860);
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    auto* grid = findByKey<CalendarMobileGrid>(page, keys::calMobileGrid());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    ASSERT_TRUE(clickRegion(grid, keys::calDay(QDate(2026, 3, 25))));
    EXPECT_EQ(v->day(), QDate(2026, 3, 25));
    // Keys do not reach the narrow calendar.
    v->setFocus();
    // The view has been given the focus explicitly, so an unchanged month means the key was
    // ignored and not that it went elsewhere.
    key(Qt::Key_Right);
    EXPECT_EQ(v->month(), QDate(2026, 3, 1));
}

// Beside an open task pane a wide window leaves the calendar about 480 wide: it shows the narrow
// grid over its agenda rather than seven crushed columns, and the board again when room returns.
TEST_F(CalendarViewTest, ANarrowViewInAWideWindowShowsTheNarrowGrid) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    // The narrow grid is found while the board is showing: both exist together and only their
    // visibility changes. That is why this pointer can be used after both switches.
    auto* grid = findByKey<CalendarMobileGrid>(page, keys::calMobileGrid());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(v->wideLayout());
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(cell(keys::calDay(QDate(2026, 3, 20)))->isVisible());

    // Caps the page and leaves the window alone. The page model still calls itself wide, so the
    // view must choose its layout from its own width.
    page->setMaximumWidth(476);
    flushEvents();
    EXPECT_TRUE(page->model().wide);
    EXPECT_FALSE(v->wideLayout());
    EXPECT_TRUE(grid->isVisible());
    ASSERT_TRUE(clickRegion(grid, keys::calDay(QDate(2026, 3, 25))));
    EXPECT_EQ(v->day(), QDate(2026, 3, 25));

    page->setMaximumWidth(QWIDGETSIZE_MAX);
    flushEvents();
    EXPECT_TRUE(v->wideLayout());
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(cell(keys::calDay(QDate(2026, 3, 20)))->isVisible());
}

// A change of form lays out the model the view has, unless the minute moved on since: a task
// due at 10:30 turns overdue in the narrow grid's agenda when the view narrows at 10:31.
TEST_F(CalendarViewTest, AChangeOfFormKeepsTheModelUntilTheMinuteChanges) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    v->select(QDate(2026, 3, 12));
    ASSERT_EQ(v->model().nowTime, QStringLiteral("09:00"));
    // The width changes within the same minute, so the time stays at 09:00 and the selected day
    // must survive the switch.
    page->setMaximumWidth(476);
    flushEvents();
    ASSERT_FALSE(v->wideLayout());
    EXPECT_EQ(v->model().nowTime, QStringLiteral("09:00"));
    EXPECT_EQ(v->model().day, QDate(2026, 3, 12));

    // Moving the clock alone refreshes nothing; the change of width that follows is what makes the
    // view notice the new minute.
    clock.setLocal(QDate(2026, 3, 12), QTime(10, 31));
    page->setMaximumWidth(QWIDGETSIZE_MAX);
    flushEvents();
    ASSERT_TRUE(v->wideLayout());
    EXPECT_EQ(v->model().today, QDate(2026, 3, 12));
    EXPECT_EQ(v->model().nowTime, QStringLiteral("10:31"));
    // The model lists a day's tasks as indexes, and the same index is used for the task and for
    // its tone.
    const QList<int>& twelfth = v->model().tasksOn(QDate(2026, 3, 12));
    ASSERT_FALSE(twelfth.isEmpty());
    const int a = twelfth.first();
    ASSERT_EQ(v->model().tasks[a].id, QStringLiteral("a"));
    EXPECT_EQ(v->model().tones[a].strong, &TolvaTokens::danger);
}

// The fake clock moves animations by hand, so the fade can be stopped at 60 ms, between its two
// colours, without waiting in real time.
TEST_F(CalendarViewTest, ACellsLookChangesIn120Ms) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    FakeAnimationClock motion;
    CalendarDayCell* c = cell(keys::calDay(QDate(2026, 3, 18)));
    c->grab();
    const QColor from = c->fill();
    QTest::mouseMove(c, QPoint(20, c->height() - 10));
    flushEvents();
    ASSERT_TRUE(c->hovered());
    // grab() paints the cell at once. With no time passed since the hover, the fill must still be
    // the old colour rather than jump to the new one.
    c->grab();
    EXPECT_EQ(c->fill(), from);
    motion.advance(60);
    EXPECT_NE(c->fill(), from);
    EXPECT_NE(c->fill(), TolvaTokens::of(c).panelHigh);
    motion.advance(60);
    EXPECT_EQ(c->fill(), TolvaTokens::of(c).panelHigh);
}

TEST_F(CalendarViewTest, TheNarrowGridsSelectedDayMovesIn120Ms) {
    window->resize(700, 860);
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    auto* grid = findByKey<CalendarMobileGrid>(page, keys::calMobileGrid());
    ASSERT_NE(grid, nullptr);
    const QDate before = v->day(), after(2026, 3, 25);
    ASSERT_NE(before, after);
    const QColor selection = TolvaTokens::of(grid).selection;
    // The fills fade, so the tests compare opacity. Counting an invalid colour as 0 lets a day
    // without a fill be compared with one that is fading out.
    const auto alpha = [grid](const QDate& d) {
        const QColor c = grid->shownFill(d);
        return c.isValid() ? c.alpha() : 0;  // invalid: no fill
    };
    {
        // The braces limit the life of the fake clock. The last part of the test runs after it is
        // gone and expects the final look without intermediate steps.
        FakeAnimationClock motion;
        grid->grab();
        EXPECT_EQ(grid->shownFill(before), selection);
        ASSERT_TRUE(clickRegion(grid, keys::calDay(after)));
        flushEvents();
        ASSERT_EQ(v->day(), after);  // the state at once; only the look moves
        grid->grab();
        motion.advance(60);
        EXPECT_GT(alpha(after), 0);
        EXPECT_NE(grid->shownFill(after), selection);
        EXPECT_LT(alpha(before), selection.alpha());
        EXPECT_GT(alpha(before), 0);
        motion.advance(60);
        EXPECT_EQ(grid->shownFill(after), selection);
        EXPECT_EQ(alpha(before), 0);
    }
    // Reduced motion: the new day's look at once.
    ASSERT_TRUE(clickRegion(grid, keys::calDay(before)));
    flushEvents();
    grid->grab();
    EXPECT_EQ(grid->shownFill(before), selection);
    EXPECT_EQ(alpha(after), 0);
}

// Drags of a chip and of an agenda row leave nothing behind: each task keeps one chip on the
// board and one row in the agenda, none holds a press, no lifted copy stays.
TEST_F(CalendarViewTest, DragsLeaveNoChipOrRowBehind) {
    CalendarView* v = open();
    ASSERT_NE(v, nullptr);
    const QStringList ids{"a", "b", "c", "sin"};
    // Counts the visible cells that hold the chip. Hidden cells are skipped, as the week columns
    // may exist beside the month grid.
    const auto chipsOf = [&](const QString& id) {
        int n = 0;
        for (CalendarDayCell* c : page->findChildren<CalendarDayCell*>())
            if (c->isVisible() && c->regionKeys().contains(keys::calChip(id))) ++n;
        return n;
    };
    // Checks the starting state with the same test used after the drags, so a later failure can be
    // put down to the drag.
    ASSERT_TRUE(nothingLeftBehind(page, ids));
    ASSERT_EQ(chipsOf("a"), 1);

    // A chip to another day.
    CalendarDayCell* twelfth = cell(keys::calDay(QDate(2026, 3, 12)));
    ASSERT_TRUE(startDrag(twelfth, keys::calChip(u"a")));
    dropOn(cell(keys::calDay(QDate(2026, 3, 13))));
    // Runs the event loop a little longer, so that work the drop left for later turns is done
    // before leftovers are counted.
    processFor(20);
    EXPECT_EQ(task("a").dueDate, QDate(2026, 3, 13));
    EXPECT_TRUE(nothingLeftBehind(page, ids));

    // The agenda's row of the task without a date onto a day.
    const QList<TaskTile*> rows = visibleTiles(page, "sin");
    ASSERT_EQ(rows.size(), 1);
    const QPoint from = rows[0]->mapTo(window.get(), QPoint(rows[0]->width() / 3, rows[0]->height() / 2));
    // QTest delivers a press to exactly the widget it is given. The child under the point is
    // looked up so that the press arrives where a real one would.
    QWidget* under = window->childAt(from);
    ASSERT_NE(under, nullptr);
    QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window.get(), from));
    QTest::mouseMove(under, under->mapFrom(window.get(), from + QPoint(24, 0)));
    flushEvents();
    // Fatal on purpose: without an active drag the drop below would only move and release the
    // mouse, and nothing would be tested.
    ASSERT_TRUE(DragController::instance().isActive());
    dropOn(cell(keys::calDay(QDate(2026, 3, 16))));
    processFor(20);
    EXPECT_EQ(task("sin").dueDate, QDate(2026, 3, 16));
    EXPECT_TRUE(nothingLeftBehind(page, ids));
    // The formerly undated task is included: now that it has a day it must have a chip like the
    // others.
    for (const QString& id : ids) EXPECT_EQ(chipsOf(id), 1) << id.toStdString();
}
