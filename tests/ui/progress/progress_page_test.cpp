// The progress page with a signed-in controller in a shown window: its header by width, the tab
// switch, the navigator and strip, and the summary tab's filter across tabs and periods.
#include "state/task_ops_fixture.h"

#include "support/ui_driver.h"
#include "core/habit_calendar.h"
#include "ui/kit/density.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/navigator_window.h"
#include "ui/progress/period_navigator.h"
#include "ui/progress/progress_charts.h"
#include "ui/progress/progress_page.h"
#include "ui/progress/progress_stats_tab.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>

#include <numeric>

using namespace verdanel;
using namespace verdanel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class ProgressPageTest : public TaskOpsTest {
protected:
    void SetUp() override {
        TaskOpsTest::SetUp();
        clock.setLocal(QDate(2026, 3, 11), QTime(10, 0));  // a Wednesday
    }
    void TearDown() override {
        window.reset();
        flushEvents();
    }

    ProgressPage* open(QSize size, QWidget* leading = nullptr) {
        NavigatorWindow shown = openNavigatorWindow(ctl, size, [&] {
            page = new ProgressPage([](const QString&) {}, [this](const ViewRef& v) { this->opened.append(v); }, leading);
            return page;
        });
        window = std::move(shown.window);
        flushEvents();
        return page;
    }
    QWidget* key(const QString& k) { return findByKey(window.get(), k); }
    QString name() { return static_cast<QLabel*>(key(keys::periodName()))->text(); }
    // The item of a switch with that label.
    DioramaSwitchItem* item(const QString& switchKey, const QString& label) {
        auto* sw = findByKey<DioramaSwitch>(window.get(), switchKey);
        if (!sw) return nullptr;
        for (DioramaSwitchItem* i : sw->itemWidgets())
            if (i->item().label == label) return i;
        return nullptr;
    }
    ProgressStatsTab* stats() { return qobject_cast<ProgressStatsTab*>(page->tabWidget()); }
    ProgressPeriod thisWeek() { return ProgressPeriod::current(PeriodKind::week, clock); }

    std::unique_ptr<QWidget> window;
    ProgressPage* page = nullptr;
    QList<ViewRef> opened;
};

}  // namespace

TEST_F(ProgressPageTest, FirstBuildShowsThisWeekAndTheNavigatorMoves) {
    open({1200, 780});
    EXPECT_EQ(page->objectName(), u"history"_s);
    ASSERT_TRUE(stats());
    EXPECT_EQ(stats()->objectName(), keys::progressSummary());
    EXPECT_EQ(page->period(), thisWeek());
    EXPECT_EQ(name(), u"Esta semana"_s);
    EXPECT_FALSE(key(keys::periodNext())->isEnabled());
    EXPECT_FALSE(key(keys::periodToday())->isVisible());
    // An empty store: every card at 0, unchanged.
    EXPECT_EQ(static_cast<QLabel*>(key(keys::kpiValue(u"tareas")))->text(), u"0"_s);
    EXPECT_EQ(findByKey<ElidedLine>(window.get(), keys::kpiChange(u"tareas"))->text(), u"= igual vs anterior"_s);
    EXPECT_FALSE(key(keys::kpi(u"orden")));
    EXPECT_FALSE(key(keys::progressHeatmap())->isVisible());

    click(key(keys::periodPrevious()));
    flushEvents();
    EXPECT_EQ(page->period(), thisWeek().shift(-1));
    EXPECT_EQ(name(), u"La semana pasada"_s);
    EXPECT_EQ(key(keys::periodName())->toolTip(), u"2 mar – 8 mar 2026"_s);
    EXPECT_TRUE(key(keys::periodNext())->isEnabled());
    EXPECT_TRUE(key(keys::periodToday())->isVisible());
    EXPECT_EQ(stats()->period(), page->period());

    // The strip selects a period: a column by click, another by Enter; "Hoy" comes back.
    click(key(keys::periodStripColumn(9)));
    flushEvents();
    EXPECT_EQ(page->period(), thisWeek().shift(-2));
    QWidget* col = key(keys::periodStripColumn(11));
    col->setFocus();
    QTest::keyClick(col, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(page->period(), thisWeek());
    click(key(keys::periodPrevious()));
    click(key(keys::periodToday()));
    flushEvents();
    EXPECT_EQ(page->period(), thisWeek());

    // The scale: from last week to its month; a year strip still ends this year.
    click(key(keys::periodPrevious()));
    click(key(keys::periodYear()));
    flushEvents();
    EXPECT_EQ(page->period(), ProgressPeriod::containing(PeriodKind::year, QDate(2026, 1, 1)));
    click(key(keys::periodStripColumn(1)));
    flushEvents();
    EXPECT_EQ(page->period(), ProgressPeriod::containing(PeriodKind::year, QDate(2023, 1, 1)));
    EXPECT_EQ(page->navigator()->strip()->model().columns.last().label, u"2026"_s);
    EXPECT_TRUE(key(keys::progressHeatmap())->isVisible());
    EXPECT_TRUE(key(keys::kpi(u"orden")));
}

TEST_F(ProgressPageTest, LeavingTheSummaryResetsItsFilterAndKeepsThePeriod) {
    open({1200, 780});
    click(key(keys::periodMonth()));
    flushEvents();
    click(item(keys::progressHeatFilter(), u"Tareas"_s));
    flushEvents();
    ASSERT_EQ(stats()->filter(), HeatFilter::tasks);
    // The marks carry their tooltips: a future day of the month still has one, with zeros.
    QWidget* heat = key(keys::progressHeatmap());
    EXPECT_FALSE(regionRect(heat, u"celda-2026-03-12"_s).isEmpty());
    EXPECT_TRUE(regionRect(heat, u"celda-2026-02-28"_s).isEmpty());
    QString tip;
    QMetaObject::invokeMethod(heat, "regionTip", Qt::DirectConnection, Q_RETURN_ARG(QString, tip),
                              Q_ARG(QString, u"celda-2026-03-12"_s));
    EXPECT_EQ(tip, u"jueves 12 de marzo: 0 tareas · 0 hábitos"_s);
    EXPECT_FALSE(regionRect(findByKey<QWidget>(window.get(), u"progreso-barras-grafico"_s), u"barra-30"_s).isEmpty());
    // A new period refreshes the tab in place: the filter stays.
    click(key(keys::periodPrevious()));
    flushEvents();
    const ProgressPeriod chosen = page->period();
    EXPECT_EQ(chosen, ProgressPeriod::containing(PeriodKind::month, QDate(2026, 2, 1)));
    EXPECT_EQ(stats()->filter(), HeatFilter::tasks);

    click(item(keys::progressTabs(), u"Logros"_s));
    flushEvents();
    EXPECT_EQ(page->tab(), ProgressTab::logros);
    EXPECT_FALSE(stats());
    EXPECT_FALSE(page->navigator()->isVisible());
    click(item(keys::progressTabs(), u"Resumen"_s));
    flushEvents();
    ASSERT_TRUE(stats());
    EXPECT_EQ(page->period(), chosen);
    EXPECT_EQ(stats()->period(), chosen);
    EXPECT_EQ(stats()->filter(), HeatFilter::all);
    EXPECT_EQ(name(), u"Febrero"_s);
    EXPECT_TRUE(page->navigator()->isVisible());
}

TEST_F(ProgressPageTest, APageBuiltForTheOtherShellStartsFromTheTabAndPeriodItCarries) {
    open({400, 800});
    click(key(keys::periodMonth()));
    click(key(keys::periodPrevious()));
    page->setTab(ProgressTab::habitos);
    flushEvents();
    const QVariant carried = page->property(kCarriedState);
    // What the page built for the wide shell gets from the narrow one; anything else there (a map
    // of nonsense, nothing) starts at this week's summary as a page opened afresh does.
    const QList<std::tuple<QVariant, ProgressTab, ProgressPeriod>> cases{
        {carried, ProgressTab::habitos, ProgressPeriod::containing(PeriodKind::month, QDate(2026, 2, 1))},
        {QVariantMap{{u"tab"_s, 9}, {u"kind"_s, -1}, {u"start"_s, u"ayer"_s}}, ProgressTab::resumen, thisWeek()},
        {QVariant(), ProgressTab::resumen, thisWeek()}};
    for (const auto& [from, tab, period] : cases) {
        SectionPageArgs args;
        args.carried = from;
        ProgressPage built(args, window.get());
        EXPECT_EQ(built.tab(), tab);
        EXPECT_EQ(built.period(), period);
    }
}

TEST_F(ProgressPageTest, HeaderByWindowWidthAndLeadingInset) {
    open({1200, 780});
    auto* tabs = findByKey<DioramaSwitch>(window.get(), keys::progressTabs());
    QWidget* title = key(keys::progressTitle());
    ASSERT_TRUE(tabs);
    EXPECT_FALSE(tabs->isExpanded());
    EXPECT_TRUE(tabs->itemWidgets().first()->item().icon.has_value());
    EXPECT_EQ(tabs->mapTo(page, QPoint()).y() + tabs->height() / 2,
              title->mapTo(page, QPoint()).y() + title->height() / 2);
    EXPECT_EQ(title->mapTo(page, QPoint()).x() - (page->width() - qMin(page->width(), 880)) / 2, 24);

    window->resize(600, 780);
    flushEvents();
    tabs = findByKey<DioramaSwitch>(window.get(), keys::progressTabs());
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->isExpanded());
    EXPECT_FALSE(tabs->itemWidgets().first()->item().icon.has_value());
    EXPECT_GT(tabs->mapTo(page, QPoint()).y(), title->mapTo(page, QPoint()).y() + title->height() - 1);
    EXPECT_EQ(tabs->width(), page->width() - 32);
    EXPECT_EQ(title->mapTo(page, QPoint()).x(), 16);
    window.reset();

    auto* leading = new QWidget;
    leading->setFixedSize(32, 32);
    open({1200, 780}, leading);
    EXPECT_EQ(leading->mapTo(page, QPoint()).x() - (page->width() - qMin(page->width(), 880)) / 2, 8);
    window->resize(600, 780);
    flushEvents();
    EXPECT_EQ(leading->mapTo(page, QPoint()).x(), 8);
}

// The page in a window whose density follows its width, the window telling it after its children
// have their new size, as the application's window does.
TEST_F(ProgressPageTest, AHeaderResizedAcrossTheDensityLineMeasuresAsOneBuiltAtThatWidth) {
    constexpr int kCompactFrom = 840;
    const auto build = [&](QSize size) {
        window = std::make_unique<QWidget>();
        new AppScope(ctl, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(size);
        followWidthDensity(window.get(), kCompactFrom);
        auto* nav = new Navigator(nullptr, window.get());
        layout->addWidget(nav);
        page = new ProgressPage([](const QString&) {}, [](const ViewRef&) {});
        nav->setRoot(page);
        window->show();
        flushEvents();
    };
    const auto resize = [&](QSize size) {
        window->resize(size);
        flushEvents();
        followWidthDensity(window.get(), kCompactFrom);
        flushEvents();
    };
    // Where the tab starts: the header's height.
    const auto tabTop = [&] { return page->tabWidget()->mapTo(page, QPoint()).y(); };
    const QSize wide(1200, 780), narrow(400, 800);
    build(wide);
    const int wideTop = tabTop();
    build(narrow);
    const int narrowTop = tabTop();
    ASSERT_NE(wideTop, narrowTop);

    resize(wide);
    EXPECT_EQ(tabTop(), wideTop) << "widened";
    resize(narrow);
    EXPECT_EQ(tabTop(), narrowTop) << "narrowed again";
    build(wide);
    resize(narrow);
    EXPECT_EQ(tabTop(), narrowTop) << "narrowed";
}

TEST_F(ProgressPageTest, IslandButtonFollowsTheIslandsName) {
    open({1200, 780});
    ctl->setIslandName(u"Isla <b>Bonita</b>"_s);
    flushEvents();
    // The name is plain text: its markup shows as typed.
    EXPECT_EQ(key(keys::progressIsland())->toolTip(), plainToolTip(u"Ir a Isla <b>Bonita</b>"_s));
    click(key(keys::progressIsland()));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().is<GardenViewRef>());
}

// The strip keeps its counts while periods of one scale are chosen and reads them again after a
// change notice: a task completed or reopened elsewhere shows in its week's column and in the
// summary.
TEST_F(ProgressPageTest, StripAndSummaryFollowChangesToCompletedTasks) {
    seedTask(u"a"_s, inbox, {{"title", "Pan & <b>leche</b>"}});
    seedTask(u"b"_s, inbox, {{"completed_at", isoUtc(QDateTime(QDate(2026, 3, 2), QTime(12, 0)))}});
    open({1200, 780});
    const auto count = [&](int column) { return page->navigator()->strip()->model().columns[column].count; };
    const auto tasks = [&] { return static_cast<QLabel*>(key(keys::kpiValue(u"tareas")))->text(); };
    EXPECT_EQ(count(11), 0);
    EXPECT_EQ(count(10), 1);

    ctl->setCompleted(task(u"a"_s), true);
    flushEvents();
    EXPECT_EQ(count(11), 1);
    EXPECT_EQ(tasks(), u"1"_s);

    click(key(keys::periodPrevious()));
    flushEvents();
    EXPECT_EQ(tasks(), u"1"_s);  // last week's one
    EXPECT_EQ(count(11), 1);
    EXPECT_TRUE(page->navigator()->strip()->model().columns[10].selected);

    ctl->setCompleted(task(u"b"_s), false);
    flushEvents();
    EXPECT_EQ(count(10), 0);
    EXPECT_EQ(tasks(), u"0"_s);
}

// The strip and the summary count completions by day from their stored times without a date-time
// per row: the same days as reading each completion and taking its game day, across both changes
// of the clock (Europe/Madrid), the four o'clock edge, the year's edges and a time stored with an
// offset; subtasks and tasks waiting to be deleted count in neither.
TEST_F(ProgressPageTest, CountsByDayAreThoseOfEachCompletionsGameDay) {
    QList<QDateTime> instants;
    for (const QDate& day : {QDate(2025, 3, 29), QDate(2025, 3, 30), QDate(2025, 10, 25), QDate(2025, 10, 26)}) {
        const QDateTime midnight(day, QTime(0, 0), Qt::UTC);
        for (int minutes = 0; minutes < 24 * 60; minutes += 37) instants.append(midnight.addSecs(minutes * 60LL));
    }
    for (const QTime& t : {QTime(3, 59, 59, 999), QTime(4, 0)}) {
        instants.append(QDateTime(QDate(2025, 3, 10), t));  // a Monday, local time
        instants.append(QDateTime(QDate(2025, 1, 1), t));
        instants.append(QDateTime(QDate(2026, 1, 1), t));
    }
    int n = 0;
    for (const QDateTime& at : std::as_const(instants))
        seedTask(u"t%1"_s.arg(n++), inbox, {{"completed_at", isoUtc(at)}});
    seedTask(u"offset"_s, inbox, {{"completed_at", "2025-06-16T03:30:00+02:00"}});  // Monday 03:30 local
    instants.append(QDateTime(QDate(2025, 6, 16), QTime(3, 30)));
    seedTask(u"sub"_s, inbox, {{"parent_id", "t0"}, {"completed_at", isoUtc(instants[1])}});
    seedTask(u"gone"_s, inbox, {{"completed_at", isoUtc(instants[2])}});
    ctl->deleteTaskLater(u"gone"_s);

    const QDate from(2025, 1, 1), until(2026, 1, 1);
    QHash<QDate, int> plain;
    for (const QDateTime& at : std::as_const(instants))
        if (const QDate day = habitGameDay(at); day >= from && day < until) ++plain[day];
    ASSERT_EQ(plain.value(QDate(2025, 3, 9)), 1);  // Monday 03:59 is still Sunday
    ASSERT_EQ(plain.value(QDate(2024, 12, 31)), 0);
    ASSERT_EQ(plain.value(QDate(2025, 6, 15)), 1);

    const CompletionDays fast = ctl->completionDays(from, until);
    const DoneByDay strip = PeriodNavigator::readDone(*ctl, {from, until});
    for (QDate d = from.addDays(-3); d < until.addDays(3); d = d.addDays(1)) {
        SCOPED_TRACE(isoDate(d).toStdString());
        EXPECT_EQ(fast.on(d), plain.value(d));
        EXPECT_EQ(strip.value(d), plain.value(d));
    }
    const ProgressPeriod year = ProgressPeriod::containing(PeriodKind::year, from);
    const SummaryModel m = SummaryModel::build(ProgressStatsTab::read(*ctl, year), year, HeatFilter::all, clock);
    QList<int> byMonth(12, 0);
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) byMonth[it.key().month() - 1] += it.value();
    EXPECT_EQ(m.stats.taskBuckets, byMonth);
    EXPECT_EQ(m.stats.tasksDone, std::accumulate(byMonth.cbegin(), byMonth.cend(), 0));
    for (const QList<HeatCell>& week : m.heatmap.weeks)
        for (const HeatCell& cell : week)
            if (cell.inPeriod)
                EXPECT_EQ(cell.level, (HeatmapCell{{}, plain.value(cell.day), 0}.level()))
                    << isoDate(cell.day).toStdString();
}
