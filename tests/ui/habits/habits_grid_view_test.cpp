// The habits page's grid, week timeline and day summary in a shown page: taps on day cells and
// spans, paging and the span switch, the empty grid, reordering by the handle, tooltips as plain
// text, the timeline's opening scroll and its buttons, and the summary's ring and texts.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/habits/habit_day_summary.h"
#include "ui/habits/habit_week_timeline.h"
#include "ui/habits/habits_grid_view.h"
#include "ui/habits/habits_list_view.h"
#include "ui/habits/habits_page.h"
#include "ui/habits/habits_page_slots.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/drag_controller.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"
#include "ui/navigator_window.h"

#include <QApplication>
#include <QCursor>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolTip>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Relative days count from here: addDays(-1) is Monday the 14th, the first day of the current ISO
// week, and addDays(3) is Friday the 18th, still to come.
const QDate kToday(2025, 7, 15);  // a Tuesday

// The tests drive a real page in a shown window. Habits are created through the controller, open()
// builds the window around a page, and results are read back from the controller or the page's
// state. Cells, names and handles are regions inside a row rather than widgets, so they are
// reached through clickRegion and regionRect on the row.
class HabitsGridViewTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        // The fixed clock makes today and the ISO week the same on whatever day the tests run. Its
        // hour, 10:00, is later than the 9:00 at which the habits here start.
        clock.setLocal(kToday, QTime(10, 0));
        // The slots are shared by the whole process, so they are filled for each test and emptied
        // in TearDown. The page starts in the list and is switched to the grid, so it needs both
        // sets.
        fillHabitsListSlots(habitsPageSlots());
        fillHabitsGridSlots(habitsPageSlots());
    }
    void TearDown() override {
        // The controller is a single instance that outlives the window; a drag left over when an
        // assertion stops a test early would reach the next test.
        DragController::instance().cancel();
        // Menus are top-level widgets, so they are looked for among the application's windows and
        // not under this test's window.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top)) menu->close();
        // The page goes before the slots it was built with are emptied.
        window.reset();
        // A test may put its own function in a slot, and that function may hold references to the
        // test's local variables. Emptying the slots keeps a later test from calling it.
        habitsPageSlots() = {};
        flushEvents();
    }

    // Creates the window and returns its page. With grid false the page stays in the mode it
    // starts in, which the timeline and list tests use.
    HabitsPage* open(QSize size, bool grid = true) {
        // The pointer waits outside every window: a hover to the spot where an earlier test left it
        // would be no move at all.
        QCursor::setPos(QPoint(-1000, -1000));
        flushEvents();
        // The builder stores the page pointer while it hands the page over, because only the
        // window is kept from the result. The page lives as long as that window.
        window = openNavigatorWindow(ctl, size, [&] { return page = new HabitsPage(SectionPageArgs{}); }).window;
        if (grid) page->setViewMode(HabitsViewMode::grid);
        flushEvents();
        return page;
    }
    // Creates a habit as the app does and returns the stored record, with the id and position the
    // controller gave it. The default start, 1 July, is the first day of the timeline when today
    // is the 15th.
    Habit add(const QString& name, const QString& kind = QStringLiteral("positive"), const QDate& start = QDate(2025, 7, 1)) {
        AppController::NewHabit o;
        o.kind = kind;
        o.startedAt = QDateTime(start, QTime(9, 0));
        const QString id = ctl->createHabit(name, o);
        clearOutbox();
        flushEvents();
        return habitById(id);
    }
    // Gives a copy of the habit as it is now, so a test that expects a change must ask again. An
    // unknown id gives a default Habit, which is why the drag test also checks that the name is
    // not empty.
    Habit habitById(const QString& id) {
        for (const Habit& h : ctl->allHabits())
            if (h.id == id) return h;
        return {};
    }
    // Writes the log of a daily habit directly, without going through the grid. An empty note is
    // passed as no note at all, and the value is always 0.
    void logOn(const Habit& h, const QDate& day, const QString& status, const QString& note = {}) {
        ctl->setHabitLog(h, isoDate(day), {status, 0, std::nullopt, note.isEmpty() ? std::nullopt : std::optional(note),
                                           std::nullopt});
        clearOutbox();
        flushEvents();
    }
    // Keeps a day without a log, "none", apart from a log that was marked and taken back,
    // "pending". It looks up by date, so it does not find the log of a weekly habit, which is
    // stored under its week.
    QString statusOn(const Habit& h, const QDate& day) {
        const auto log = ctl->habitLogFor(h.id, isoDate(day));
        return log ? log->status : QStringLiteral("none");
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    // A missing widget and a hidden one both give false, as does a widget inside a hidden parent.
    bool shows(const QString& k) {
        QWidget* w = key(k);
        return w && w->isVisible();
    }
    // Tests ask for the row again after a change instead of trusting a pointer from before the
    // refresh.
    _GridRow* row(const Habit& h) { return findByKey<_GridRow>(window.get(), keys::gridRow(h.id)); }
    _HabitWeekTimeline* timeline() { return window->findChild<_HabitWeekTimeline*>(); }
    // Sends the context menu event itself, since mouse events sent by a test do not produce one.
    // The position is in the widget's own coordinates and tells the row which region was hit.
    void secondaryClick(QWidget* w, QPoint at) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &e);
        flushEvents();
    }
    void alt(Qt::Key k) {
        // Without a focused widget the press goes to the page. A key press that the focused widget
        // ignores travels up through its parents, so the page can still receive it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : page;
        QKeyEvent press(QEvent::KeyPress, k, Qt::AltModifier);
        QApplication::sendEvent(target, &press);
        flushEvents();
    }

    std::unique_ptr<QWidget> window;
    // Not owned: it is set by open() and points to nothing valid once the window is reset.
    HabitsPage* page = nullptr;
};

}  // namespace

TEST_F(HabitsGridViewTest, ActiveDayCellsMarkTheDayAndOthersIgnoreTaps) {
    // The start on the 10th leaves the 9th as a column of the grid that lies before the habit
    // began.
    const Habit read = add(QStringLiteral("Leer & escribir"), QStringLiteral("positive"), QDate(2025, 7, 10));
    const Habit quit = add(QStringLiteral("Dejar de fumar"), QStringLiteral("negative"), QDate(2025, 7, 10));
    open({1200, 800});
    ASSERT_TRUE(shows(keys::habitsGrid()));
    EXPECT_TRUE(shows(keys::habitsPulse()));
    _GridRow* r = row(read);
    ASSERT_TRUE(r);
    // The result only tells that the cell's region was there to click. Whether the tap did
    // something is read from the log, since cells that ignore taps return true here as well.
    EXPECT_TRUE(clickRegion(r, keys::gridCell(read.id, kToday.addDays(-1))));
    EXPECT_EQ(statusOn(read, kToday.addDays(-1)), QStringLiteral("done"));
    r = row(read);
    EXPECT_TRUE(clickRegion(r, keys::gridCell(read.id, kToday.addDays(-1))));
    EXPECT_EQ(statusOn(read, kToday.addDays(-1)), QStringLiteral("pending")) << "a second tap takes it back";
    r = row(read);
    EXPECT_TRUE(clickRegion(r, keys::gridCell(read.id, QDate(2025, 7, 9))));
    EXPECT_EQ(statusOn(read, QDate(2025, 7, 9)), QStringLiteral("none")) << "before the start";
    secondaryClick(r, regionRect(r, keys::gridCell(read.id, QDate(2025, 7, 9))).center());
    EXPECT_TRUE(openMenuTexts().isEmpty()) << "no menu before the start";
    // The same click on an active day does open a menu, which shows that the empty result above
    // came from the day and not from the way the click was sent.
    secondaryClick(r, regionRect(r, keys::gridCell(read.id, kToday)).center());
    EXPECT_FALSE(openMenuTexts().isEmpty());
    dismissMenus();

    // The habit to quit: a tap on a clean day opens the relapse dialog; a recorded relapse is taken back.
    logOn(quit, kToday.addDays(-2), QStringLiteral("failed"));
    EXPECT_TRUE(clickRegion(row(quit), keys::gridCell(quit.id, kToday.addDays(-2))));
    // The log stays and turns to pending; it is not deleted, or the status would read "none".
    EXPECT_EQ(statusOn(quit, kToday.addDays(-2)), QStringLiteral("pending"));

    // A week ahead: future cells take no taps.
    click(key(keys::gridNext()));
    // The offset counts days back from today, so going forward from 0 gives -7 and going back
    // gives 7.
    EXPECT_EQ(page->state().gridOffsetDays, -7);
    // One week ahead is the furthest the grid goes.
    EXPECT_FALSE(key(keys::gridNext())->isEnabled());
    EXPECT_TRUE(clickRegion(row(read), keys::gridCell(read.id, kToday.addDays(3))));
    EXPECT_EQ(statusOn(read, kToday.addDays(3)), QStringLiteral("none"));
}

TEST_F(HabitsGridViewTest, PagingTheSpanSwitchAndNarrowWindows) {
    const Habit read = add(QStringLiteral("Leer"));
    open({1200, 800});
    auto* view = window->findChild<HabitsGridView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model().columns.size(), 14);
    EXPECT_FALSE(shows(keys::gridToday()));
    click(key(keys::gridPrevious()));
    // A page step is 7 days although 14 are shown, so two neighbouring pages share a week.
    EXPECT_EQ(page->state().gridOffsetDays, 7);
    EXPECT_TRUE(shows(keys::gridToday()));
    // Selecting another day first lets the button's two effects be seen: it resets the offset and
    // it also selects today.
    page->_selectTimelineDay(QDate(2025, 7, 2));
    click(key(keys::gridToday()));
    EXPECT_EQ(page->state().gridOffsetDays, 0);
    EXPECT_EQ(page->state().selectedDay, kToday);
    EXPECT_FALSE(shows(keys::gridToday()));
    click(key(keys::gridSpan(7)));
    EXPECT_EQ(page->state().gridSpanDays, 7);
    EXPECT_EQ(view->model().columns.size(), 7);
    // The span is put back to 14 before the window shrinks, so the 7 columns that follow can only
    // come from the width.
    click(key(keys::gridSpan(14)));
    window->resize(600, 800);
    flushEvents();
    EXPECT_EQ(view->model().columns.size(), 7) << "narrow windows show a week";
    EXPECT_FALSE(shows(keys::gridSpan(14)));
    window->resize(1200, 800);
    flushEvents();
    // The narrow window did not overwrite the chosen span: the 14 columns return without another
    // click.
    EXPECT_EQ(view->model().columns.size(), 14);
    EXPECT_TRUE(row(read));
}

// The only habit is positive and the filter asks for negative ones, so nothing is left to show
// although a habit exists.
TEST_F(HabitsGridViewTest, FiltersHidingEveryHabitLeaveTheEmptyGridWithoutPulse) {
    add(QStringLiteral("Leer"));
    open({1200, 800});
    page->onFilter(QStringLiteral("kind:negative"));
    flushEvents();
    EXPECT_TRUE(shows(keys::habitsGrid()));
    EXPECT_TRUE(shows(keys::habitsGridEmpty()));
    EXPECT_FALSE(shows(keys::habitsPulse()));
    EXPECT_TRUE(timeline() && timeline()->isVisible()) << "the timeline stays while a filter is active";
}

TEST_F(HabitsGridViewTest, DraggingTheThirdVisibleHabitToTheTopRenumbersTheVisibleOnes) {
    const Habit a = add(QStringLiteral("Leer"));
    const Habit b = add(QStringLiteral("Correr"));
    // Created between Correr and Meditar, so the hidden habit sits inside the stretch the drag
    // moves across. Meditar is fourth in creation order but third among the visible rows.
    const Habit quit = add(QStringLiteral("Dejar de fumar"), QStringLiteral("negative"));
    const Habit c = add(QStringLiteral("Meditar"));
    // Read before the drag, to compare with the value stored after it.
    const double hiddenPosition = habitById(quit.id).position;
    open({1200, 800});
    page->onFilter(QStringLiteral("kind:positive"));
    flushEvents();
    _GridRow* third = row(c);
    ASSERT_TRUE(third);
    const QRect handle = regionRect(third, keys::gridHandle(c.id));
    ASSERT_FALSE(handle.isEmpty());
    QTest::mousePress(third, Qt::LeftButton, Qt::NoModifier, handle.center());
    // The press alone is no drag yet; moving 30 pixels with the button down starts it, and the
    // assertion below checks this before anything is dropped.
    QTest::mouseMove(third, handle.center() + QPoint(0, -30));
    flushEvents();
    ASSERT_TRUE(DragController::instance().isActive());
    QWidget* top = row(a);
    // A quarter of the way down is in the upper half of the first row, so the drop falls before
    // that row and not after it. The point is in window coordinates, which the drag controller is
    // given here.
    const QPointF at = top->mapTo(top->window(), QPoint(top->width() / 2, top->height() / 4));
    DragController::instance().moveTo(at);
    DragController::instance().moveTo(at);
    DragController::instance().dropAt(at);
    flushEvents();
    // The visible habits are numbered in steps of 1000 in their new order: Meditar 1000, Leer
    // 2000, Correr 3000.
    EXPECT_EQ(habitById(c.id).position, 1000);
    EXPECT_EQ(habitById(a.id).position, 2000);
    EXPECT_EQ(habitById(b.id).position, 3000);
    EXPECT_EQ(habitById(quit.id).position, hiddenPosition) << "hidden habits keep their place";
    EXPECT_FALSE(habitById(c.id).name.isEmpty());

    // A press outside the handle drags nothing.
    QTest::mousePress(row(a), Qt::LeftButton, Qt::NoModifier, QPoint(600, 20));
    // This move covers 40 pixels, more than the 30 that started the drag above, so only the place
    // of the press can explain that none starts.
    QTest::mouseMove(row(a), QPoint(600, 60));
    flushEvents();
    EXPECT_FALSE(DragController::instance().isActive());
    QTest::mouseRelease(row(a), Qt::LeftButton, Qt::NoModifier, QPoint(600, 60));
    flushEvents();
}

// The handle needs both the manual sort and a wide window. Each is taken away in turn, and a
// region that is not there is seen as an empty rectangle.
TEST_F(HabitsGridViewTest, NoHandleWhenNarrowOrWithAnotherSort) {
    const Habit a = add(QStringLiteral("Leer"));
    open({1200, 800});
    EXPECT_FALSE(regionRect(row(a), keys::gridHandle(a.id)).isEmpty());
    ctl->setHabitSortMode(QStringLiteral("name"));
    flushEvents();
    EXPECT_TRUE(regionRect(row(a), keys::gridHandle(a.id)).isEmpty());
    // Manual sorting is restored first, so that the width is the only reason left for the missing
    // handle.
    ctl->setHabitSortMode(QStringLiteral("manual"));
    window->resize(600, 800);
    flushEvents();
    EXPECT_TRUE(regionRect(row(a), keys::gridHandle(a.id)).isEmpty());
}

TEST_F(HabitsGridViewTest, AltDInGridModeMarksTodayForTheHoveredRow) {
    const Habit a = add(QStringLiteral("Leer"));
    const Habit b = add(QStringLiteral("Correr"));
    open({1200, 800});
    // Another day is selected on purpose: in the grid the shortcut must mark today, not the 12th
    // chosen in the timeline.
    page->_selectTimelineDay(kToday.addDays(-3));
    hover(row(b), QPoint(600, 20));
    EXPECT_EQ(page->state().hoveredHabitId, std::optional<QString>(b.id));
    // With the focus on the page, the key press sent by alt() reaches it. The habit is taken from
    // the hovered row, not from the focus.
    page->setFocus();
    alt(Qt::Key_D);
    EXPECT_EQ(statusOn(b, kToday), QStringLiteral("done"));
    EXPECT_EQ(statusOn(b, kToday.addDays(-3)), QStringLiteral("none"));
    EXPECT_EQ(statusOn(a, kToday), QStringLiteral("none"));
}

TEST_F(HabitsGridViewTest, CellTooltipsShowNamesAndNotesAsPlainText) {
    // The name holds markup and the note an unclosed tag. Qt guesses whether a tooltip is rich
    // text, so such texts would lose their tags if they were handed over as they are.
    const Habit a = add(QStringLiteral("Leer <i>más</i>"));
    logOn(a, kToday.addDays(-1), QStringLiteral("done"), QStringLiteral("<b>hola"));
    open({1200, 800});
    _GridRow* r = row(a);
    const QPoint at = regionRect(r, keys::gridCell(a.id, kToday.addDays(-1))).center();
    // The text at a point is still raw: day, name, state and the note in guillemets.
    EXPECT_EQ(r->toolTipAt(at), QStringLiteral("Lun 14 jul · Leer <i>más</i> · Hecho · «<b>hola»"));
    QHelpEvent help(QEvent::ToolTip, at, r->mapToGlobal(at));
    QApplication::sendEvent(r, &help);
    // What Qt is given to show is the same text passed through plainToolTip, so the tags appear as
    // typed.
    EXPECT_EQ(QToolTip::text(), plainToolTip(QStringLiteral("Lun 14 jul · Leer <i>más</i> · Hecho · «<b>hola»")));
    // The tooltip belongs to the application and not to the row, so it is taken down here.
    QToolTip::hideText();
}

TEST_F(HabitsGridViewTest, TimelineOpensOnTheFifthDayBeforeTodayAndPagesWithinItsEnds) {
    add(QStringLiteral("Leer"));
    open({860, 800}, false);  // the strip is wider than its room
    _HabitWeekTimeline* t = timeline();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->offset(), kTimelineOpeningOffset);
    const QList<QDate> days = t->strip()->days();
    // Dividing the offset by the cell width gives the index of the first cell in view. Today has
    // index 14, so the fifth day before it has index 9.
    EXPECT_EQ(days.at(t->offset() / kTimelineCellWidth), kToday.addDays(-5));
    click(key(keys::timelinePrevious()));
    EXPECT_EQ(t->offset(), kTimelineOpeningOffset - 7 * kTimelineCellWidth);
    click(key(keys::timelinePrevious()));
    // The first press went from cell 9 to cell 2; another seven would end at -5, so the offset
    // stops at 0, and a further press leaves it there.
    EXPECT_EQ(t->offset(), 0);
    click(key(keys::timelinePrevious()));
    EXPECT_EQ(t->offset(), 0);
    QWidget* viewport = t->scroller()->viewport();
    // A delta of -120 is one notch of an ordinary wheel turned towards the user. It is vertical,
    // yet the strip has to move sideways by it.
    QWheelEvent down(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(t->offset(), kTimelineCellWidth) << "a wheel notch moves one day";
    // Back to the start, so that the cell tapped next, index 2, lies in view and the later offset
    // has a known value to be compared with.
    t->scroller()->horizontalScrollBar()->setValue(0);

    // A tap on a cell selects its day; "Hoy" returns to today without scrolling.
    EXPECT_FALSE(shows(keys::timelineToday()));
    EXPECT_TRUE(clickRegion(t->strip(), keys::timelineDay(kToday.addDays(-12))));
    EXPECT_EQ(page->state().selectedDay, kToday.addDays(-12));
    EXPECT_TRUE(shows(keys::timelineToday()));
    click(key(keys::timelineToday()));
    EXPECT_EQ(page->state().selectedDay, kToday);
    EXPECT_EQ(t->offset(), 0);
    EXPECT_FALSE(shows(keys::timelineToday()));
}

TEST_F(HabitsGridViewTest, TimelineBarsCountTheDaysDueHabits) {
    const Habit a = add(QStringLiteral("Leer"));
    const Habit b = add(QStringLiteral("Correr"));
    const Habit c = add(QStringLiteral("Meditar"));
    // Two of the three habits are done yesterday and all three the day before, which gives one
    // partly filled bar and one full bar.
    for (const Habit& h : {a, b}) logOn(h, kToday.addDays(-1), QStringLiteral("done"));
    for (const Habit& h : {a, b, c}) logOn(h, kToday.addDays(-2), QStringLiteral("done"));
    open({1200, 800}, false);
    _TimelineStrip* strip = timeline()->strip();
    const TolvaTokens& t = activeTheme().tokens;
    // The strip's index 14 is today, so 13 is yesterday and 12 the day before. Two done out of
    // three due give a ratio of 2/3 and the warning colour.
    const TimelineBar twoOfThree = timelineBar(t, strip->pulseOf(13), false, false);
    EXPECT_EQ(twoOfThree.color, t.warn);
    EXPECT_NEAR(twoOfThree.ratio, 2.0 / 3, 1e-9);
    const TimelineBar all = timelineBar(t, strip->pulseOf(12), false, false);
    EXPECT_EQ(all.color, t.accent);
    EXPECT_EQ(all.ratio, 1.0);
    EXPECT_EQ(strip->pulseOf(15), HabitPulse{}) << "a future day has no pulse";
    // With the last flag set no bar is shown, even for a pulse that is complete.
    EXPECT_FALSE(timelineBar(t, HabitPulse{1, 1}, false, true).shown);
    // Index 0 is 1 July, the day the three habits start, so all are due and none has a log. That
    // still draws a bar, unlike a day with nothing due.
    EXPECT_EQ(timelineBar(t, strip->pulseOf(0), false, false).color, t.border) << "none of three done";
    EXPECT_FALSE(timelineBar(t, HabitPulse{0, 0}, false, false).shown) << "nothing due";
    // With the first flag set the bar takes the onAccent colour, whatever its ratio: one of two
    // would otherwise not look complete.
    EXPECT_EQ(timelineBar(t, HabitPulse{1, 2}, true, false).color, t.onAccent);
}

// The same button has two jobs and its accessible name tells which one applies: it offers the
// calendar while today is selected and the way back to today otherwise. The widget is kept while
// its name changes.
TEST_F(HabitsGridViewTest, NarrowTimelineHasOneButtonBackToTodayOrTheCalendar) {
    add(QStringLiteral("Leer"));
    open({600, 800}, false);
    ASSERT_TRUE(timeline());
    EXPECT_FALSE(shows(keys::timelinePrevious()));
    QWidget* day = key(keys::habitsDayButton());
    ASSERT_TRUE(day && day->isVisible());
    EXPECT_EQ(day->accessibleName(), QStringLiteral("Elegir fecha"));
    page->_selectTimelineDay(kToday.addDays(-2));
    EXPECT_EQ(day->accessibleName(), QStringLiteral("Volver a hoy"));
    click(day);
    EXPECT_EQ(page->state().selectedDay, kToday);
}

TEST(TimelineLook, CellColoursByState) {
    // A theme built here, not the active one, so the expected colours do not depend on what other
    // tests left set.
    const TolvaTokens t = buildTheme(Brightness::dark, Season::summer).tokens;
    QColor fadedPanel = t.panel;
    fadedPanel.setAlphaF(0.45);
    EXPECT_EQ(timelineCellLook(t, true, false, false), (TimelineCellLook{t.accent, t.accent, t.onAccent, t.onAccent, 1}));
    EXPECT_EQ(timelineCellLook(t, true, false, true).fill, t.selection);
    EXPECT_EQ(timelineCellLook(t, false, true, false), (TimelineCellLook{t.todaySoft, t.today, t.today, t.today, 1.5}));
    // A selected cell keeps its thin border of 1 even when it is today; the 1.5 border is for a
    // today that is not selected.
    EXPECT_EQ(timelineCellLook(t, true, true, false).borderWidth, 1) << "today selected";
    EXPECT_EQ(timelineCellLook(t, false, false, false).fill, t.card);
    EXPECT_EQ(timelineCellLook(t, false, false, true).fill, fadedPanel);
    EXPECT_EQ(_days(QDate(2026, 3, 30)).size(), kTimelineDays);
    EXPECT_EQ(_days(QDate(2026, 3, 30)).at(14), QDate(2026, 3, 30));
    // Fourteen days before Monday 30 March is Monday 16 March. European clocks skip an hour on the
    // 29th, so steps of 24 hours could miss a date where calendar days do not.
    EXPECT_EQ(_days(QDate(2026, 3, 30)).first(), QDate(2026, 3, 16)) << "across the spring change";
    // Today a Monday: the first cell is a Monday too, and only the later Mondays get a separator.
    const QList<QDate> days = _days(QDate(2026, 3, 30));
    QList<int> separated;
    for (int i = 0; i < days.size(); ++i)
        if (timelineWeekSeparator(i, days.at(i))) separated.append(i);
    // The indexes are 23 March, 30 March and 6 April. Index 0 is left out because there is no
    // earlier week to its left to be set apart.
    EXPECT_EQ(separated, (QList<int>{7, 14, 21}));
}

TEST(DaySummary, TitlesRingAndPercentByDoneAndDue) {
    struct Case {
        int done, due;
        bool today;
        QString title, line, percent;
        bool complete;
        double progress;
    };
    // Nothing due counts as 100 percent with a full ring, but not as complete, so the title does
    // not claim that all is done. The singular "hecho" follows the number due, not the number
    // done: 0 of 1 is singular, 1 of 8 plural.
    const QList<Case> cases{
        {0, 0, true, "0 de 0 hechos hoy", "Quedan 0.", "100", false, 1.0},
        {1, 1, true, "Todo hecho hoy", "Día completo: 1 de 1.", "100", true, 1.0},
        {0, 1, true, "0 de 1 hecho hoy", "Quedan 1.", "0", false, 0.0},
        {2, 3, false, "2 de 3 hechos este día", "Quedan 1.", "67", false, 2.0 / 3},
        {3, 3, false, "Todo hecho este día", "Día completo: 3 de 3.", "100", true, 1.0},
        {1, 8, true, "1 de 8 hechos hoy", "Quedan 7.", "13", false, 0.125},  // 12.5 rounds away from zero
    };
    for (const Case& c : cases) {
        const DaySummaryText s = DaySummaryText::of(c.done, c.due, c.today, std::nullopt);
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.line, c.line) << c.title.toStdString();
        EXPECT_EQ(s.percent, c.percent) << c.title.toStdString();
        EXPECT_EQ(s.complete, c.complete) << c.title.toStdString();
        EXPECT_DOUBLE_EQ(s.progress, c.progress) << c.title.toStdString();
    }
    // A given hint replaces the line that would otherwise tell how many remain, here two.
    EXPECT_EQ(DaySummaryText::of(1, 3, true, QStringLiteral("Ahora: Leer")).line, QStringLiteral("Ahora: Leer"));

    const TolvaTokens& t = activeTheme().tokens;
    const HabitsDayHighlight best{QStringLiteral("Leer"), QStringLiteral("12")};
    // Wide, with a best streak but no longest clean time, so just one caption is expected below.
    _DaySummary none(0, 0, true, true, std::nullopt, best, std::nullopt);
    EXPECT_EQ(none.objectName(), keys::habitsProgress());
    EXPECT_EQ(none.ring().color, t.borderStrong) << "a full ring in borderStrong";
    EXPECT_EQ(none.ring().progress, 1.0);
    EXPECT_EQ(none.statCaptions(), QStringList{QStringLiteral("Racha: Leer")});
    // With this policy a layout may not make the card taller than its size hint.
    EXPECT_EQ(none.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    // Both highlights are given, so the missing captions can only come from the card being narrow.
    _DaySummary narrow(1, 2, true, false, std::nullopt, best, best);
    EXPECT_EQ(narrow.ring().color, t.accent);
    EXPECT_EQ(narrow.ring().stroke, 4);
    EXPECT_TRUE(narrow.statCaptions().isEmpty()) << "stats only on wide windows";
    // The painter is copied as a value. An equal copy asks for no repaint; moving its progress
    // from 0.5 to 0.75 does.
    _RingPainter same = narrow.ring();
    EXPECT_FALSE(same.shouldRepaint(narrow.ring()));
    same.progress = 0.75;
    EXPECT_TRUE(same.shouldRepaint(narrow.ring()));
}

TEST_F(HabitsGridViewTest, TheListShowsTheDaySummaryAtItsNaturalHeight) {
    const Habit a = add(QStringLiteral("Leer"));
    add(QStringLiteral("Correr"));
    logOn(a, kToday, QStringLiteral("done"));
    open({1200, 900}, false);
    auto* summary = findByKey<_DaySummary>(window.get(), keys::habitsProgress());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->text().title, QStringLiteral("1 de 2 hechos hoy"));
    // Two rows leave most of a 900 pixel window empty, and a card that stretched would exceed this
    // limit of 82 pixels.
    EXPECT_LE(summary->height(), 48 + 32 + 2) << "the card does not grow into the empty height";
}

TEST_F(HabitsGridViewTest, NamesOpenTheDetailSpansCountAndAHeldCellOpensItsMenu) {
    const Habit read = add(QStringLiteral("Leer"));
    // Built by hand because add() sets neither a period nor a target. The start on 1 June lies
    // before all the weeks the grid shows.
    AppController::NewHabit weekly;
    weekly.period = QStringLiteral("weekly");
    weekly.target = 3;
    weekly.startedAt = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
    const Habit calls = habitById(ctl->createHabit(QStringLiteral("Llamar a mamá"), weekly));
    QStringList detailsOpened;
    // Replaces the detail panel before the page is opened and records the ids it is asked for. The
    // widget it returns belongs to the given parent.
    habitsPageSlots().habitDetailPanel = [&](const QString& id, const QDate&, std::function<void()>, QWidget* parent) {
        detailsOpened << id;
        return new QWidget(parent);
    };
    open({1200, 800});
    EXPECT_TRUE(clickRegion(row(read), keys::gridName(read.id)));
    EXPECT_EQ(detailsOpened, QStringList{read.id});
    EXPECT_EQ(page->state().selectedHabitId, std::optional<QString>(read.id));

    // A secondary click on the name offers today's actions.
    _GridRow* r = row(read);
    secondaryClick(r, regionRect(r, keys::gridName(read.id)).center());
    EXPECT_FALSE(openMenuTexts().isEmpty());
    dismissMenus();

    // A span's tap counts one more for its week (from its first day); the current week is the last span.
    _GridRow* spans = row(calls);
    ASSERT_TRUE(spans);
    // Fourteen days that do not begin on a Monday touch three ISO weeks, here those that start on
    // 30 June, 7 July and 14 July.
    ASSERT_EQ(spans->row().spans.size(), 3);
    const QDate monday(2025, 7, 14);
    EXPECT_TRUE(clickRegion(spans, keys::gridCell(calls.id, monday)));
    // The tap named the span by its Monday, but the log is stored under the ISO week, so it is
    // looked up with the week key of today.
    const auto week = ctl->habitLogFor(calls.id, habitIsoWeekKey(kToday));
    ASSERT_TRUE(week);
    // The target is 3, so one tap counts 1 and leaves the week unfinished.
    EXPECT_EQ(week->value, 1);

    // Holding an active cell opens its menu instead of marking it.
    r = row(read);
    const QPoint at = regionRect(r, keys::gridCell(read.id, kToday)).center();
    // The button stays down while waitUntil lets events run, which gives the hold time to pass.
    // The release comes only after the menu has opened, and it must not count as a tap.
    QTest::mousePress(r, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(waitUntil([] { return !openMenuTexts().isEmpty(); }));
    QTest::mouseRelease(r, Qt::LeftButton, Qt::NoModifier, at);
    flushEvents();
    EXPECT_EQ(statusOn(read, kToday), QStringLiteral("none"));
    dismissMenus();
}
