// The progress page's pure models: period names, the navigator's buttons, the strip's counts, the
// summary's cards and the three charts' cells.
#include "core/habit_fixtures.h"
#include "ui/progress/progress_models.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

using K = PeriodKind;

// Wednesday 11 March 2026, noon.
const QDateTime kNow = local(2026, 3, 11);

// Any day picks the week that holds it; the callers here pass its Monday, so the arguments also
// read as the week's first day.
ProgressPeriod week(int y, int m, int d) { return ProgressPeriod::containing(K::week, QDate(y, m, d)); }
ProgressPeriod month(int y, int m) { return ProgressPeriod::containing(K::month, QDate(y, m, 1)); }
ProgressPeriod year(int y) { return ProgressPeriod::containing(K::year, QDate(y, 1, 1)); }

// The counter is static, so ids go on rising across the tests of one run and two tasks never share
// one. The moment is stored in UTC, which leaves the code under test to turn it back into local
// time before it takes the day.
Task doneAt(const QDateTime& at) {
    static int n = 0;
    Task t;
    t.id = u"t"_s + QString::number(++n);
    t.completedAt = at.toUTC();
    return t;
}

// Noon lies far from the 04:00 edge where the game day changes, so each task counts on the date
// written in the list.
QList<Task> doneOn(std::initializer_list<QDate> days) {
    QList<Task> out;
    for (const QDate& d : days) out.append(doneAt(QDateTime(d, QTime(12, 0))));
    return out;
}

}  // namespace

TEST(PeriodNames, LabelsAndSpans) {
    struct Case {
        ProgressPeriod period;
        QDateTime now;
        QString label;
    };
    // The current and previous weeks get relative names; older ones get their two end dates. A
    // year is added when the week's last day falls outside the year of now: 29 Dec 2025 to 4 Jan
    // 2026 shows none in March 2026 and "de 2026" in March 2027. Months and years have a relative
    // name for the current one alone.
    const Case cases[] = {
        {week(2026, 3, 9), kNow, u"Esta semana"_s},
        {week(2026, 3, 2), kNow, u"La semana pasada"_s},
        {week(2026, 2, 23), kNow, u"23 feb – 1 mar"_s},
        {week(2025, 12, 29), kNow, u"29 dic – 4 ene"_s},
        {week(2025, 12, 29), local(2027, 3, 10), u"29 dic – 4 ene de 2026"_s},
        {week(2025, 12, 22), kNow, u"22 dic – 28 dic de 2025"_s},
        {month(2026, 3), kNow, u"Este mes"_s},
        {month(2026, 2), kNow, u"Febrero"_s},
        {month(2025, 3), kNow, u"Marzo de 2025"_s},
        {year(2026), kNow, u"Este año"_s},
        {year(2025), kNow, u"2025"_s},
        // Before 04:00 on a Monday the week before is still this week.
        {week(2026, 3, 2), local(2026, 3, 9, 3, 59), u"Esta semana"_s},
        {week(2026, 3, 9), local(2026, 3, 9, 4, 0), u"Esta semana"_s},
    };
    for (const Case& c : cases) EXPECT_EQ(periodLabel(c.period, c.now), c.label) << c.label.toStdString();

    // The span names the year even where the label leaves it out, and for a week it is the year of
    // the last day: 29 Dec 2025 to 4 Jan 2026 reads 2026.
    EXPECT_EQ(periodSpan(week(2026, 3, 2), kNow), u"2 mar – 8 mar 2026"_s);
    EXPECT_EQ(periodSpan(week(2025, 12, 29), kNow), u"29 dic – 4 ene 2026"_s);
    EXPECT_EQ(periodSpan(month(2026, 3), kNow), u"Marzo de 2026"_s);
    EXPECT_EQ(periodSpan(year(2024), kNow), u"2024"_s);
}

TEST(PeriodNavigator, NextTodayAndRescaling) {
    const ProgressPeriod current = ProgressPeriod::current(K::week, kNow);
    const PeriodNavigatorModel onCurrent = PeriodNavigatorModel::of(current, kNow);
    EXPECT_FALSE(onCurrent.hasNext);
    EXPECT_FALSE(onCurrent.showToday);
    const PeriodNavigatorModel back = PeriodNavigatorModel::of(current.shift(-1), kNow);
    EXPECT_TRUE(back.hasNext);
    EXPECT_TRUE(back.showToday);
    EXPECT_EQ(back.name, u"La semana pasada"_s);
    EXPECT_EQ(back.span, u"2 mar – 8 mar 2026"_s);

    // A past period keeps its start in view; the current one lands on today's period.
    EXPECT_EQ(PeriodNavigatorModel::rescaled(month(2025, 3), K::week, kNow), week(2025, 2, 24));
    // The week above is the one holding the month's first day: 1 March 2025 is a Saturday, so its
    // week starts on Monday 24 February. Going to a year keeps that same start.
    EXPECT_EQ(PeriodNavigatorModel::rescaled(month(2025, 3), K::year, kNow), year(2025));
    EXPECT_EQ(PeriodNavigatorModel::rescaled(current, K::month, kNow), month(2026, 3));
    // 2026 holds today, so the result is today's week and not the one around 1 January, which
    // starts on 29 December 2025.
    EXPECT_EQ(PeriodNavigatorModel::rescaled(year(2026), K::week, kNow), current);
}

TEST(PeriodStrip, CountsByGameDayAndDailyLogsOnly) {
    const Habit daily = habitStarted(QDate(2026, 1, 1));
    const QList<Task> tasks = {
        doneAt(local(2026, 3, 9, 2, 0)),  // Monday 02:00: still Sunday, last week
        doneAt(local(2025, 1, 5)),        // before the first bar
    };
    // Two of these five count, the done log of the 10th and that of the 12th. The skipped one is
    // no completion, and the week key and the impossible date give no day to count on.
    const QList<HabitLog> logs = {
        dayLog(daily, QDate(2026, 3, 10), u"done"_s),
        dayLog(daily, QDate(2026, 3, 10), u"skipped"_s),
        logFor(u"weekly"_s, u"2026-W11"_s, u"done"_s),
        logFor(daily.id, u"2026-02-30"_s, u"done"_s),  // not a date
        logFor(daily.id, u"2026-03-12"_s, u"done"_s),  // ahead of today, still this week
    };
    // Twelve weeks ending with the current one: 11 weeks before 9 March 2026 is 22 December 2025.
    const PeriodStripModel m = PeriodStripModel::build(week(2026, 3, 9), tasks, logs, kNow);
    ASSERT_EQ(m.columns.size(), 12);
    EXPECT_EQ(m.columns.first().period, week(2025, 12, 22));
    EXPECT_EQ(m.columns.last().period, week(2026, 3, 9));
    // Column 10 gets its one from the task done on Monday at 02:00, which belongs to Sunday 8
    // March. Column 11 gets its two from the logs.
    EXPECT_EQ(m.columns[10].count, 1);
    EXPECT_EQ(m.columns[11].count, 2);
    EXPECT_EQ(m.max, 2);
    EXPECT_EQ(m.columns[10].tooltip, u"La semana pasada · 1 hecho"_s);
    EXPECT_EQ(m.columns[11].tooltip, u"Esta semana · 2 hechos"_s);
    EXPECT_DOUBLE_EQ(m.columns[11].fraction, 1.0);
    // A column with something in it starts at 0.15 and shares the other 0.85 by count over max: 1
    // of 2 gives 0.575 and 2 of 2 gives 1. An empty column is a stub of 0.06.
    EXPECT_DOUBLE_EQ(m.columns[10].fraction, 0.15 + 0.85 / 2);
    EXPECT_DOUBLE_EQ(m.columns[0].fraction, 0.06);
    EXPECT_EQ(m.columns[11].label, u"9"_s);
    EXPECT_TRUE(m.columns[11].selected);
    EXPECT_EQ(std::count_if(m.columns.begin(), m.columns.end(), [](const StripColumn& c) { return c.selected; }), 1);
}

TEST(PeriodStrip, EmptyStoreMonthsAndChosenYear) {
    // The strip ends at the current month whatever month is chosen, so it runs from April 2025 to
    // March 2026 and the chosen one has no column to mark.
    const PeriodStripModel months = PeriodStripModel::build(month(2025, 3), {}, {}, kNow);
    ASSERT_EQ(months.columns.size(), 12);
    // The maximum stays at 1 with nothing counted, so a count can still be divided by it.
    EXPECT_EQ(months.max, 1);
    for (const StripColumn& c : months.columns) {
        EXPECT_DOUBLE_EQ(c.fraction, 0.06);
        EXPECT_FALSE(c.selected);  // March 2025 lies before the strip
    }
    EXPECT_EQ(months.columns.first().label, u"A"_s);  // April 2025
    EXPECT_EQ(months.columns.last().label, u"M"_s);
    EXPECT_EQ(months.columns.last().tooltip, u"Este mes · 0 hechos"_s);

    // Years get five columns, 2022 to 2026, which puts the chosen 2024 at index 2.
    const PeriodStripModel years = PeriodStripModel::build(year(2024), {}, {}, kNow);
    ASSERT_EQ(years.columns.size(), 5);
    EXPECT_EQ(years.columns.last().label, u"2026"_s);
    EXPECT_TRUE(years.columns[2].selected);
    EXPECT_EQ(years.columns[2].label, u"2024"_s);
}

TEST(SummaryModel, EmptyStoreCards) {
    struct Case {
        ProgressPeriod period;
        bool shellsOff;
        QStringList ids;
    };
    // Two rules decide the cards: "orden" is there for months and years but not for weeks, and
    // "conchas" goes when shells are off. The lists are compared whole, so the order of the cards
    // counts too.
    const Case cases[] = {
        {week(2026, 3, 9), false, {u"tareas"_s, u"habitos"_s, u"cosechas"_s, u"conchas"_s}},
        {week(2026, 3, 9), true, {u"tareas"_s, u"habitos"_s, u"cosechas"_s}},
        {month(2026, 3), false, {u"tareas"_s, u"habitos"_s, u"cosechas"_s, u"orden"_s, u"conchas"_s}},
        {year(2025), true, {u"tareas"_s, u"habitos"_s, u"cosechas"_s, u"orden"_s}},
    };
    for (const Case& c : cases) {
        SummaryInputs in;
        in.shellsOff = c.shellsOff;
        const SummaryModel m = SummaryModel::build(in, c.period, HeatFilter::all, kNow);
        QStringList ids;
        for (const KpiCardModel& k : m.cards) {
            ids << k.id;
            EXPECT_EQ(k.value, 0);
            EXPECT_EQ(k.change, u"= igual vs anterior"_s);
            EXPECT_EQ(k.changeInk, Ink::faint);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(m.cards[1].caption, u"registros"_s);
        EXPECT_TRUE(m.habits.isEmpty());
        EXPECT_EQ(m.showHeatmap, c.period.kind() != K::week);
    }
}

TEST(SummaryModel, ChangeAgainstThePeriodBefore) {
    // Last week (finished): 5 tasks against 3 in the whole week before.
    SummaryInputs in;
    // The first five dates fall in the week of 2 March. The last three fall in the week of 23
    // February, whose Sunday is 1 March.
    QList<QDateTime> done = completionInstants(doneOn({{2026, 3, 2}, {2026, 3, 3}, {2026, 3, 4}, {2026, 3, 7},
                                                       {2026, 3, 8}, {2026, 2, 23}, {2026, 2, 26}, {2026, 3, 1}}));
    in.completed = CompletionDays::of(done);
    SummaryModel m = SummaryModel::build(in, week(2026, 3, 2), HeatFilter::all, kNow);
    EXPECT_EQ(m.cards[0].change, u"▲ 2 vs anterior"_s);
    EXPECT_EQ(m.cards[0].changeInk, Ink::accent);
    EXPECT_EQ(m.cards[0].changeTip, u"3 en la semana anterior"_s);

    // The week before it, against an empty one.
    m = SummaryModel::build(in, week(2026, 2, 23), HeatFilter::all, kNow);
    // The change is a plain difference, not a percentage, so a period before with nothing in it
    // needs no special case: 3 against 0 is a rise of 3.
    EXPECT_EQ(m.cards[0].value, 3);
    EXPECT_EQ(m.cards[0].change, u"▲ 3 vs anterior"_s);

    // On Wednesday of the current week, last week counts only Monday to Wednesday (3 tasks).
    done.append(completionInstants(doneOn({{2026, 3, 9}})));
    in.completed = CompletionDays::of(done);
    m = SummaryModel::build(in, week(2026, 3, 9), HeatFilter::all, kNow);
    // Last week has 5 tasks in all, but those of the 7th and 8th come after its Wednesday and are
    // left out. The change is then 1 - 3 = -2, shown as a down arrow and the bare 2.
    EXPECT_EQ(m.before.tasksDone, 3);
    EXPECT_EQ(m.cards[0].change, u"▼ 2 vs anterior"_s);
    EXPECT_EQ(m.cards[0].changeInk, Ink::muted);
    EXPECT_EQ(m.cards[0].changeTip, u"3 en la semana anterior"_s);
    // February holds the tasks of the 23rd and 26th, and January none. The tip still states that
    // zero, and its wording follows the scale.
    EXPECT_EQ(SummaryModel::build(in, month(2026, 2), HeatFilter::all, kNow).cards[0].changeTip,
              u"0 en el mes anterior"_s);
}

TEST(SummaryModel, HabitRowsAndKpiColumns) {
    Habit reading = habitStarted(QDate(2026, 1, 1));
    Habit later = habitStarted(QDate(2026, 3, 10));
    later.id = u"later"_s;
    later.name = u"Correr"_s;
    Habit archived = habitStarted(QDate(2026, 1, 1));
    archived.id = u"old"_s;
    archived.archivedAt = QDateTime(QDate(2026, 2, 1), QTime(12, 0));
    SummaryInputs in;
    // For the week of 2 to 8 March the first habit is running, the second starts two days after it
    // ends, and the third was archived a month before. The archived one gets no row.
    in.habits = {reading, later, archived};
    const SummaryModel m = SummaryModel::build(in, week(2026, 3, 2), HeatFilter::all, kNow);
    ASSERT_EQ(m.habits.size(), 2);
    // A habit that ran in the week with nothing done shows 0 %, while one that had not started
    // shows a dash, since it has no share to give.
    EXPECT_EQ(m.habits[0].percent, u"0 %"_s);
    EXPECT_EQ(m.habits[0].value, 0);
    EXPECT_EQ(m.habits[1].percent, u"—"_s);
    EXPECT_TRUE(m.habits[0].streaks.startsWith(u"Racha actual 0 · Mejor "_s));

    // Halves round up: 12.5 gives 13 and 0.5 gives 1. No value at all gives the dash, which keeps
    // it apart from zero.
    EXPECT_EQ(percentText(0.125), u"13 %"_s);
    EXPECT_EQ(percentText(0.005), u"1 %"_s);
    EXPECT_EQ(percentText(std::nullopt), u"—"_s);
    // Five cards stand in one row from a width of 660, and one pixel less drops them to two
    // columns.
    EXPECT_EQ(SummaryModel::kpiColumns(5, 660), 5);
    EXPECT_EQ(SummaryModel::kpiColumns(5, 659), 2);
    EXPECT_EQ(SummaryModel::kpiColumns(3, 900), 3);
}

TEST(SummaryCharts, Bars) {
    // A week with activity numbers its bars; a month never does; a year does.
    QList<int> t(7, 0), h(7, 0);
    t[0] = 1;
    h[0] = 100;
    BarsChartModel w = BarsChartModel::build(week(2026, 3, 9), t, h, kNow);
    EXPECT_EQ(w.title, u"POR DÍA"_s);
    EXPECT_EQ(w.columns[0].total, u"101"_s);
    EXPECT_EQ(w.columns[1].total, std::nullopt);
    // The full height is 96, shared by count: 100 of 101 habits take 96 × 100 / 101 = 95.05. The
    // single task would get under 1, so it is raised to 4 to stay visible, and the two parts
    // together go a little over 96.
    EXPECT_DOUBLE_EQ(w.columns[0].taskHeight, 4);
    EXPECT_NEAR(w.columns[0].habitHeight, 95.05, 0.01);
    EXPECT_TRUE(w.columns[1].empty());
    EXPECT_TRUE(w.columns[2].today);
    EXPECT_EQ(w.columns[0].label, u"L"_s);
    // Wednesday is X, which keeps it apart from the M of Tuesday.
    EXPECT_EQ(w.columns[2].label, u"X"_s);
    EXPECT_EQ(w.columns[0].tip, u"Lunes 9 de marzo: 1 tareas · 100 hábitos"_s);
    EXPECT_DOUBLE_EQ(w.inset, 4);

    // Each day has activity here, so the missing totals below come from the scale and not from
    // empty columns.
    QList<int> m31(31, 1);
    const BarsChartModel march = BarsChartModel::build(month(2026, 3), m31, m31, kNow);
    QStringList labels;
    for (const BarColumn& c : march.columns) {
        EXPECT_EQ(c.total, std::nullopt);
        if (!c.label.isEmpty()) labels << c.label;
    }
    // The first day, the multiples of five and the last day carry a label, even where the last two
    // stand side by side, as 30 and 31 do. February ends at 28 by the same rule.
    EXPECT_EQ(labels, (QStringList{u"1"_s, u"5"_s, u"10"_s, u"15"_s, u"20"_s, u"25"_s, u"30"_s, u"31"_s}));
    EXPECT_DOUBLE_EQ(march.inset, 1);
    QList<int> f28(28, 0);
    labels.clear();
    // The loop binds a data member of the temporary model, which keeps that model alive until the
    // loop ends. A getter returning a reference would not do so.
    for (const BarColumn& c : BarsChartModel::build(month(2026, 2), f28, f28, kNow).columns)
        if (!c.label.isEmpty()) labels << c.label;
    EXPECT_EQ(labels, (QStringList{u"1"_s, u"5"_s, u"10"_s, u"15"_s, u"20"_s, u"25"_s, u"28"_s}));

    QList<int> y(12, 0);
    y[2] = 3;
    const BarsChartModel past = BarsChartModel::build(year(2025), y, QList<int>(12, 0), kNow);
    EXPECT_EQ(past.title, u"POR MES"_s);
    EXPECT_EQ(past.columns[2].total, u"3"_s);
    EXPECT_EQ(past.columns[2].tip, u"Marzo: 3 tareas · 0 hábitos"_s);
    for (const BarColumn& c : past.columns) EXPECT_FALSE(c.today);  // today lies outside 2025
}

TEST(SummaryCharts, HeatmapAndWeekday) {
    const ProgressPeriod march = month(2026, 3);
    QList<Task> tasks = doneOn({{2026, 3, 2}});
    const Habit daily = habitStarted(QDate(2026, 1, 1));
    QList<HabitLog> logs;
    // Nine habit ids log the same day, so with the task 2 March holds ten completions.
    for (int i = 0; i < 9; ++i) logs.append(logFor(daily.id + QString::number(i), u"2026-03-02"_s, u"done"_s));
    const QList<QList<HeatmapCell>> weeks = buildHeatmap(tasks, logs, march);

    const HeatmapModel all = HeatmapModel::build(weeks, march, {true, true}, kNow);
    const HeatmapModel onlyTasks = HeatmapModel::build(weeks, march, {true, false}, kNow);
    // Week rows: 23 Feb … 29 Mar and 30 Mar – 5 Apr.
    ASSERT_EQ(all.weeks.size(), 6);
    // 1 March 2026 is a Sunday, so the first row has six days of February before it. Days outside
    // the period lose number and tip as well as colour.
    const HeatCell neighbour = all.weeks[0][0];  // 23 February
    EXPECT_TRUE(neighbour.blank);
    EXPECT_EQ(neighbour.number, std::nullopt);
    EXPECT_TRUE(neighbour.tip.isEmpty());
    const HeatCell monday = all.weeks[1][0];  // 2 March
    EXPECT_EQ(monday.level, 4);
    EXPECT_EQ(monday.numberInk, Ink::onAccent);
    // The filter changes the level and the ink that goes with it, 1 completion instead of 10, but
    // the tip goes on giving both counts.
    EXPECT_EQ(onlyTasks.weeks[1][0].level, 1);
    EXPECT_EQ(onlyTasks.weeks[1][0].numberInk, Ink::muted);
    EXPECT_EQ(onlyTasks.weeks[1][0].tip, u"lunes 2 de marzo: 1 tareas · 9 hábitos"_s);
    // A day still to come is blank like a neighbour's, but it belongs to the month and so keeps
    // its number and tip.
    const HeatCell future = all.weeks[2][3];  // 12 March
    EXPECT_TRUE(future.blank);
    EXPECT_EQ(future.number, u"12"_s);
    EXPECT_EQ(future.numberInk, Ink::faint);
    EXPECT_EQ(future.tip, u"jueves 12 de marzo: 0 tareas · 0 hábitos"_s);
    EXPECT_TRUE(all.weeks[2][2].today);
    EXPECT_EQ(all.weeks[2][2].fill, Ink::panel);
    EXPECT_DOUBLE_EQ(all.radius, 6);

    const HeatmapModel y = HeatmapModel::build(buildHeatmap({}, {}, year(2025)), year(2025), {}, kNow);
    EXPECT_TRUE(y.weeks.size() == 53 || y.weeks.size() == 54);
    // Row 10 starts on Monday 10 March 2025, well inside the year: year cells carry no number even
    // for days of the period.
    EXPECT_EQ(y.weeks[10][0].number, std::nullopt);
    EXPECT_DOUBLE_EQ(y.radius, 2);

    // With nothing counted all seven days tie at zero, yet none is highlighted; each keeps a stub
    // of height 4.
    const WeekdayChartModel none = WeekdayChartModel::build({});
    for (const WeekdayColumn& c : none.columns) {
        EXPECT_DOUBLE_EQ(c.height, 4);
        EXPECT_EQ(c.number, std::nullopt);
        EXPECT_FALSE(c.highlighted);
    }
    // Each day that reaches the maximum is highlighted, not just the first, and takes the full
    // height of 56.
    const WeekdayChartModel ties = WeekdayChartModel::build({3, 1, 3, 0, 0, 0, 0});
    EXPECT_TRUE(ties.columns[0].highlighted);
    EXPECT_TRUE(ties.columns[2].highlighted);
    EXPECT_FALSE(ties.columns[1].highlighted);
    EXPECT_DOUBLE_EQ(ties.columns[0].height, 56);
    EXPECT_EQ(ties.columns[6].label, u"D"_s);
}

// The tab reads only the completions inside the window of SummaryModel::countedDays, counted by
// game day over those days alone: every figure, bar and heat cell is what the whole history
// gives, for each scale and for periods current, past and whose weeks cross a year.
TEST(SummaryModel, CountedDaysHoldEverythingTheSummaryCounts) {
    QList<Task> all;
    // A step of 317 minutes shares no factor with the 1440 of a day, so the times drift through
    // the whole day and fall on both sides of 04:00. The list runs past kNow, so it also holds
    // completions still to come.
    for (QDateTime at = local(2023, 6, 1, 0, 30); at < local(2026, 3, 12); at = at.addSecs(5 * 3600 + 17 * 60))
        all.append(doneAt(at));
    const ProgressPeriod periods[] = {week(2026, 3, 9), week(2025, 12, 29), week(2025, 3, 31), month(2026, 3),
                                      month(2026, 1), month(2025, 3),    year(2026),        year(2025)};
    for (const ProgressPeriod& p : periods) {
        SCOPED_TRACE(periodSpan(p, kNow).toStdString());
        // The window comes as game days and is turned into instants. Both ends work the same way:
        // the first is in, the last is out.
        const auto [first, until] = SummaryModel::countedDays(p);
        const auto [since, before] = completionWindow(first, until);
        SummaryInputs whole, span;
        whole.completed = CompletionDays::of(completionInstants(all));
        span.completed = CompletionDays(first, until);
        GameDayReader gameDay;
        qsizetype read = 0;
        for (const Task& t : all) {
            if (*t.completedAt < since || *t.completedAt >= before) continue;
            span.completed.add(gameDay(t.completedAt->toMSecsSinceEpoch()));
            ++read;
        }
        // If the window let the whole history through, both summaries would be built from the same
        // completions and their agreement would prove nothing.
        ASSERT_LT(read, all.size());
        const SummaryModel a = SummaryModel::build(whole, p, HeatFilter::all, kNow);
        const SummaryModel b = SummaryModel::build(span, p, HeatFilter::all, kNow);
        // Two empty summaries would agree as well, so the period must hold tasks.
        ASSERT_GT(a.stats.tasksDone, 0);
        ASSERT_EQ(a.cards.size(), b.cards.size());
        for (int i = 0; i < a.cards.size(); ++i) {
            EXPECT_EQ(a.cards[i].value, b.cards[i].value);
            // The change also needs the period before, so this fails if the window starts too late
            // to cover it, even when the value above agrees.
            EXPECT_EQ(a.cards[i].change, b.cards[i].change);
        }
        EXPECT_EQ(a.stats.taskBuckets, b.stats.taskBuckets);
        EXPECT_EQ(a.stats.weekday, b.stats.weekday);
        ASSERT_EQ(a.heatmap.weeks.size(), b.heatmap.weeks.size());
        for (int w = 0; w < a.heatmap.weeks.size(); ++w)
            for (int d = 0; d < 7; ++d) {
                EXPECT_EQ(a.heatmap.weeks[w][d].level, b.heatmap.weeks[w][d].level);
                // Different counts can share a level, so the tip is compared too: for days of the
                // period it spells out the exact number.
                EXPECT_EQ(a.heatmap.weeks[w][d].tip, b.heatmap.weeks[w][d].tip);
            }
    }
}
