// The habits tab inside the progress page, with a signed-in controller in a shown window: the kind
// switch and its views, the kind and table mode across periods and tabs, the strip by width, and
// names as plain text.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "ui/harness.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"
#include "ui/navigator_window.h"
#include "ui/progress/habits_tab_cards.h"
#include "ui/progress/period_navigator.h"
#include "ui/progress/progress_habits_tab.h"
#include "ui/progress/progress_page.h"

#include <QScrollBar>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Starts from an account with no habits, which tests fill through habit() before or after open().
// The tab is reached by clicking the page's switch, so that path is exercised too, and requests
// for another view land in opened. Controller changes and resizes need flushEvents() before the
// tab is read.
class ProgressHabitsTabTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2026, 3, 11), QTime(10, 0));  // a Wednesday
        // Habits that came with the account are removed, so that the empty card can appear and
        // habits().first() is the one a test made.
        for (const Habit& h : ctl->allHabits()) ctl->deleteHabit(h.id);
        fillProgressHabitsSlot(progressPageSlots());
    }
    void TearDown() override {
        window.reset();
        flushEvents();
        // Emptied only after the window is gone, so that no page made here is left with an empty
        // slot.
        progressPageSlots().habitsTab = nullptr;
    }

    QString habit(const QString& name, const QString& kind = u"positive"_s) {
        AppController::NewHabit o;
        o.kind = kind;
        // Nine weeks and two days before the fixed day, so the current week and month lie wholly
        // after the start.
        o.startedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
        return ctl->createHabit(name, o);
    }
    void open(QSize size) {
        NavigatorWindow shown = openNavigatorWindow(ctl, size, [&] {
            page = new ProgressPage([](const QString&) {}, [this](const ViewRef& v) { opened.append(v); });
            return page;
        });
        window = std::move(shown.window);
        flushEvents();
        chooseTab(u"Hábitos"_s);
    }
    void chooseTab(const QString& label) {
        click(item(keys::progressTabs(), label));
        flushEvents();
    }
    ProgressHabitsTab* tab() { return qobject_cast<ProgressHabitsTab*>(page->tabWidget()); }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    // False both for a widget that does not exist and for one that is hidden, so the tests do not
    // depend on which of the two the tab uses.
    bool shown(const QString& k) {
        QWidget* w = key(k);
        return w && w->isVisible();
    }
    // Null when the switch or the label is missing; the comparison is exact, accents included.
    DioramaSwitchItem* item(const QString& switchKey, const QString& label) {
        auto* sw = findByKey<DioramaSwitch>(window.get(), switchKey);
        if (!sw) return nullptr;
        for (DioramaSwitchItem* i : sw->itemWidgets())
            if (i->item().label == label) return i;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    ProgressPage* page = nullptr;
    QList<ViewRef> opened;
};

}  // namespace

TEST_F(ProgressHabitsTabTest, EmptyCardOpensTheHabitTracker) {
    open({1200, 800});
    ASSERT_TRUE(tab());
    EXPECT_EQ(tab()->objectName(), u"evolucion-habitos"_s);
    EXPECT_TRUE(shown(keys::habitsTabEmpty()));
    EXPECT_FALSE(shown(keys::habitsTabFigures()));
    // The period navigator stays even though there is nothing to show for any period.
    EXPECT_TRUE(page->navigator()->isVisible());
    click(key(keys::habitsTabOpenHabits()));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().is<HabitsViewRef>());
}

TEST_F(ProgressHabitsTabTest, OnlyHabitsToQuitShowNoSwitchAndTheRelapseCard) {
    habit(u"Fumar"_s, u"negative"_s);
    open({1200, 800});
    EXPECT_TRUE(shown(keys::habitsTabRelapses()));
    EXPECT_FALSE(shown(keys::habitsTabKind()));
    EXPECT_FALSE(shown(keys::habitsTabFigures()));
    // This line is for an account without habits to quit, so it must not appear beside the relapse
    // card.
    EXPECT_FALSE(shown(keys::habitsTabNoNegatives()));

    // A habit to build arrives: the switch shows, on "Cultivar", with its icons on a wide window.
    habit(u"Leer"_s);
    // The tab is already open, so the new habit reaches it by a refresh. The view moves from the
    // relapses to the positive figures without a click.
    flushEvents();
    ASSERT_TRUE(shown(keys::habitsTabKind()));
    EXPECT_TRUE(shown(keys::habitsTabFigures()));
    EXPECT_FALSE(shown(keys::habitsTabRelapses()));
    auto* kind = findByKey<DioramaSwitch>(window.get(), keys::habitsTabKind());
    EXPECT_EQ(kind->value(), u"positive"_s);
    EXPECT_FALSE(kind->isExpanded());
    EXPECT_TRUE(kind->itemWidgets().first()->item().icon.has_value());
    EXPECT_TRUE(key(keys::habitsTabBuild()));
}

TEST_F(ProgressHabitsTabTest, ArchivingTheLastHabitToQuitWithDejarChosen) {
    habit(u"Leer"_s);
    const QString quit = habit(u"Fumar"_s, u"negative"_s);
    open({1200, 800});
    click(key(keys::habitsTabQuit()));
    EXPECT_EQ(tab()->kind(), u"negative"_s);
    EXPECT_TRUE(shown(keys::habitsTabRelapses()));
    EXPECT_FALSE(shown(keys::habitsTabFigures()));

    // Archiving leaves the chosen kind without habits. The tab has to fall back to the positive
    // view and drop the switch, which no longer has two kinds to offer.
    ctl->archiveHabit(quit, true);
    flushEvents();
    EXPECT_TRUE(shown(keys::habitsTabFigures()));
    EXPECT_TRUE(shown(keys::habitsTabTable()));
    EXPECT_FALSE(shown(keys::habitsTabRelapses()));
    EXPECT_FALSE(shown(keys::habitsTabKind()));
    ASSERT_TRUE(shown(keys::habitsTabNoNegatives()));
    // The line stands below the positive view.
    EXPECT_GT(key(keys::habitsTabNoNegatives())->y(), key(keys::habitsTabTable())->mapTo(tab()->widget(), QPoint()).y());
}

TEST_F(ProgressHabitsTabTest, PeriodChangeKeepsKindAndModeAnotherTabResetsThem) {
    habit(u"Leer"_s);
    habit(u"Fumar"_s, u"negative"_s);
    open({1200, 800});
    // Kept to tell a refresh from a rebuild: a new period must leave this very widget in place,
    // while leaving the tab may not.
    ProgressHabitsTab* first = tab();
    click(key(keys::habitsTabTableAreas()));
    EXPECT_EQ(tab()->tableMode(), u"areas"_s);
    EXPECT_TRUE(shown(keys::habitsTabArea(QString())));
    // The strip belongs to the habit rows, so its caption goes when the table is grouped by area.
    EXPECT_FALSE(shown(keys::habitsTabStripCaption()));
    click(key(keys::habitsTabQuit()));

    click(key(keys::periodPrevious()));
    ASSERT_EQ(tab(), first);  // refreshed in place
    EXPECT_EQ(tab()->period(), page->period());
    EXPECT_EQ(tab()->kind(), u"negative"_s);
    EXPECT_EQ(tab()->tableMode(), u"areas"_s);
    EXPECT_TRUE(shown(keys::habitsTabRelapses()));
    // The table is not on view while "Dejar" is chosen, so going back to "Cultivar" shows that the
    // area mode was really kept.
    click(key(keys::habitsTabBuild()));
    EXPECT_TRUE(shown(keys::habitsTabArea(QString())));

    // Leaves the tab on values other than the defaults, "Dejar" and areas, so that the defaults
    // found on return prove a reset.
    click(key(keys::habitsTabQuit()));
    chooseTab(u"Logros"_s);
    chooseTab(u"Hábitos"_s);
    ASSERT_TRUE(tab());
    EXPECT_EQ(tab()->kind(), u"positive"_s);
    EXPECT_EQ(tab()->tableMode(), u"habits"_s);
    EXPECT_EQ(findByKey<DioramaSwitch>(window.get(), keys::habitsTabKind())->value(), u"positive"_s);
    EXPECT_TRUE(shown(keys::habitsTabFigures()));
}

TEST_F(ProgressHabitsTabTest, StripOnlyFrom840AndCardsSideBySideFrom620) {
    const QString id = habit(u"Leer <b>mucho</b> & bien"_s);
    const Habit h = ctl->habits().first();
    // Starts at 1, so today has no log: the twenty done days run from 19 February to 10 March.
    for (int d = 1; d <= 20; ++d) ctl->setHabitLog(h, habitPeriodKey(h, QDate(2026, 3, 11).addDays(-d)), {u"done"_s, {}, {}, {}, {}});
    open({1200, 800});
    auto* row = findByKey<HabitTableRowView>(window.get(), keys::habitsTabHabit(id));
    ASSERT_TRUE(row);
    EXPECT_TRUE(shown(keys::habitsTabStripCaption()));
    // The strip has a fixed length at this width: 28 entries although only 20 days were logged.
    EXPECT_EQ(row->model().strip.size(), 28);
    // The name is plain text in its tooltip.
    EXPECT_EQ(row->toolTip(), plainToolTip(u"Leer <b>mucho</b> & bien"_s));
    QWidget* outcomes = key(keys::habitsTabOutcomes());
    QWidget* rhythm = key(keys::habitsTabRhythm());
    // Equal tops and equal widths together mean that the two cards share one row in halves.
    EXPECT_EQ(outcomes->y(), rhythm->y());
    EXPECT_EQ(outcomes->width(), rhythm->width());
    // Four figures in one row.
    EXPECT_EQ(key(keys::habitsTabKpi(u"cumplimiento"))->y(), key(keys::habitsTabKpi(u"mejor"))->y());

    // The map's cell of today carries its tooltip, and the map shows its newest end.
    QWidget* cells = key(keys::habitsTabMapCells());
    EXPECT_FALSE(regionRect(cells, u"celda-2026-03-11"_s).isEmpty());
    QString tip;
    // Called by name, so a renamed or non-invokable method fails only at run time, with tip left
    // empty. The direct connection fills tip before the next line reads it.
    QMetaObject::invokeMethod(cells, "regionTip", Qt::DirectConnection, Q_RETURN_ARG(QString, tip),
                              Q_ARG(QString, u"celda-2026-03-10"_s));
    // Tuesday 10 March: one habit due and one done.
    EXPECT_EQ(tip, u"mar 10 mar: 1 de 1"_s);

    // Below 840 but with room for 620, so the strip goes while the two cards stay side by side.
    window->resize(700, 800);
    flushEvents();
    EXPECT_FALSE(shown(keys::habitsTabStripCaption()));
    // Looked up again because the new width may have rebuilt the rows; the two card pointers are
    // reused and must survive.
    row = findByKey<HabitTableRowView>(window.get(), keys::habitsTabHabit(id));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->model().strip.isEmpty());
    EXPECT_EQ(outcomes->y(), rhythm->y());  // the row is still 620 wide or more

    window->resize(560, 800);
    flushEvents();
    // Under 620 the cards stack: the second must start at or below the first one's bottom edge.
    EXPECT_GT(rhythm->y(), outcomes->y() + outcomes->height() - 1);
    EXPECT_NE(key(keys::habitsTabKpi(u"cumplimiento"))->y(), key(keys::habitsTabKpi(u"mejor"))->y());
    auto* kind = findByKey<DioramaSwitch>(window.get(), keys::habitsTabKind());
    // Passes with the switch absent or hidden; with no habit to quit there is nothing to switch
    // between at any width.
    EXPECT_FALSE(kind && kind->isVisible());

}

// The page first laid out before its scroll bar showed, so the map learns its narrower width only
// once laid out: the page's length is the one it holds from the first picture, and a later refresh
// (here a switch of theme) leaves a page scrolled to its end where it was.
TEST_F(ProgressHabitsTabTest, ThePageIsAsLongAsItsCardsFromTheFirstLayout) {
    struct Light {
        ~Light() { testTheme(); }
    } restore;
    habit(u"Meditar 10 minutos & respirar"_s);
    const Habit h = ctl->habits().first();
    // A year of logs up to today, 366 days, where d divisible by 3 is skipped: today is skipped
    // and the two days before it are done.
    for (int d = 0; d <= 365; ++d)
        ctl->setHabitLog(h, habitPeriodKey(h, QDate(2026, 3, 11).addDays(-d)), {d % 3 ? u"done"_s : u"skipped"_s, {}, {}, {}, {}});
    open({1200, 700});
    ASSERT_TRUE(tab());
    QScrollBar* bar = tab()->verticalScrollBar();
    // Without something to scroll, the checks on the end of the page would hold for no reason.
    ASSERT_GT(bar->maximum(), 0);
    QWidget* content = tab()->widget();
    // The height must be the one the layout needs at the width left beside the scroll bar; a
    // height kept from the wider first layout would not match.
    EXPECT_EQ(content->height(), content->layout()->totalHeightForWidth(tab()->viewport()->width()));
    bar->setValue(bar->maximum());
    const int end = bar->value();
    testTheme().setBrightness(Brightness::dark);
    flushEvents();
    // Both are compared: an unchanged position alone would not show that the page had grown or
    // shrunk beneath it.
    EXPECT_EQ(bar->maximum(), end);
    EXPECT_EQ(bar->value(), end);
}

// Read to its end, the tab stays at its end when the window narrows and the cards grow longer,
// and widens back; scrolled away from there, a new width keeps where it is.
TEST_F(ProgressHabitsTabTest, ATabReadToItsEndStaysThereAcrossWidths) {
    for (const QString& name : {u"Meditar 10 minutos & respirar"_s, u"Leer <b>mucho</b> 📚 #casa"_s}) {
        habit(name);
        // Relies on the newest habit coming last in the list; in another order the logs would go
        // to the wrong habit.
        const Habit h = ctl->habits().last();
        for (int d = 0; d <= 365; ++d)
            ctl->setHabitLog(h, habitPeriodKey(h, QDate(2026, 3, 11).addDays(-d)), {d % 3 ? u"done"_s : u"skipped"_s, {}, {}, {}, {}});
    }
    open({1200, 700});
    ASSERT_TRUE(tab());
    QScrollBar* bar = tab()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int wideEnd = bar->maximum();
    // Narrow first, where the page gets longer and an unchanged position would fall short of the
    // end, then wide again, where it gets shorter.
    for (int width : {400, 1200}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        flushEvents();
        if (width == 400) EXPECT_GT(bar->maximum(), wideEnd);
        // Compared with the maximum of the moment, not with wideEnd, since the end moves with the
        // width.
        EXPECT_EQ(bar->value(), bar->maximum());
    }
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    window->resize(400, 700);
    flushEvents();
    // The position is kept in pixels, not as a share of the length. The page at 400 is longer than
    // at 1200, so the old value still fits its range.
    EXPECT_EQ(bar->value(), middle);
}

TEST(HabitMapView, ANarrowMapScrollsAndOpensAtItsNewestEnd) {
    // Oldest first, 372 days ending on 11 March 2026: 53 weeks and a day, far more than a map 30
    // wide can show.
    QList<HabitDayScore> heat;
    for (int d = 371; d >= 0; --d) heat.append({QDate(2026, 3, 11).addDays(-d), 1, 2});
    HabitMapView map;
    map.setScores(heat, QDate(2026, 3, 11));
    // The height follows from the width, so both are set together before the map is shown.
    map.resize(30, map.heightForWidth(30));
    map.show();
    flushEvents();
    // The chart stops shrinking at 8 columns with cells of 3 and stays wider than its view, which
    // is what gives the bar below a range.
    EXPECT_EQ(map.chart()->layoutModel().columns, 8);
    EXPECT_DOUBLE_EQ(map.chart()->layoutModel().cell, 3);
    ASSERT_GT(map.horizontalScrollBar()->maximum(), 0);
    // The newest days are at the right end, so the map has to open fully scrolled instead of at 0.
    EXPECT_EQ(map.horizontalScrollBar()->value(), map.horizontalScrollBar()->maximum());
    EXPECT_FALSE(regionRect(map.chart(), u"celda-2026-03-11"_s).isEmpty());
}
