// The habits grid's model: paging of its window, its columns across daylight-saving changes, the
// day cells of daily habits and habits to quit (activity, fill, joined runs, skip marks,
// tooltips), the spans of weekly and monthly habits, the pulse, and the order after a drag.
#include <gtest/gtest.h>

#include "core/habit_fixtures.h"
#include "records/clock.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habits_grid_model.h"
#include "ui/habits/habits_model.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"

using namespace verdanel;
using verdanel::testing::dayLog;
using verdanel::testing::logFor;

namespace {

// The grids end on this day at offset 0. Its week starts on Monday 21 July, which decides where
// the runs and weekly spans below are cut.
const QDate kWednesday(2025, 7, 23);

// Multiplies the alpha the colour already has instead of replacing it: 0.5 faded by 0.7 gives
// 0.35.
QColor faded(QColor c, double alpha) {
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

// The theme is built once and kept, so the returned reference stays valid. The grids are computed
// with these same tokens, which lets tests compare colours exactly.
const TolvaTokens& tokens() {
    static const Theme theme = buildTheme(Brightness::light, Season::summer);
    return theme.tokens;
}

// The default start lies well before the days most tests show, so a cell is inactive for its start
// date only where a test passes a later one.
Habit habit(const QString& id, const QString& name, const QDate& start = QDate(2025, 1, 1),
            const QString& period = QStringLiteral("daily")) {
    Habit h = verdanel::testing::habitStarted(start, period);
    h.id = id;
    h.name = name;
    return h;
}

struct Fixture {
    FakeClock clock{QDateTime(kWednesday, QTime(10, 0))};
    HabitsData data;
    HabitsPageState state;

    // Logs are stored under the habit's id, so a second habit with the same id would replace the
    // first one's logs. They have to be made for that id too.
    void add(const Habit& h, QList<HabitLog> logs = {}) {
        data.habits.append(h);
        data.logs[h.id] = logs;
    }
    // Log indexes and model are computed anew from the current data, state and clock. A test
    // changes one of these and calls again; models returned earlier do not change.
    HabitsGridModel grid(bool wide = true) {
        QHash<QString, HabitLogIndex> index;
        for (const Habit& h : data.habits) index[h.id] = indexHabitLogs(data.logs.value(h.id));
        return HabitsGridModel::compute(data.habits, data, index, state, wide, tokens(), false, dates::Now(clock));
    }
    // The reference points into the given model and is valid as long as that model lives. With a
    // temporary grid it may be used only within the same expression.
    const HabitsGridCell& cell(const HabitsGridModel& m, const QString& id, const QDate& day) {
        for (const HabitsGridRow& r : m.rows)
            if (r.habit.id == id)
                for (const HabitsGridCell& c : r.cells)
                    if (c.date == day) return c;
        // A missing cell is reported as a failure, and the empty static one lets the caller's
        // remaining checks run without a dangling reference.
        static const HabitsGridCell none;
        ADD_FAILURE() << "no cell " << id.toStdString() << " " << day.toString(Qt::ISODate).toStdString();
        return none;
    }
};

}  // namespace

TEST(HabitsGridModel, PagingClampsTheWindowAndShowsTodayAwayFromZero) {
    struct Case {
        int offset;
        int afterNext;
        bool nextEnabled;
        bool todayButton;
    };
    // Offsets count days back from today, so -7 is a week ahead and the furthest that next goes;
    // there the button is disabled. From 3700 a plain step would give 3693, but the result is held
    // to 3650.
    const QList<Case> cases{{0, -7, true, false}, {7, 0, true, true}, {-7, -7, false, true}, {3700, 3650, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(gridNextWeek(c.offset), c.afterNext) << c.offset;
        Fixture f;
        f.add(habit("a", "Leer"));
        f.state.gridOffsetDays = c.offset;
        const HabitsGridModel m = f.grid();
        EXPECT_EQ(m.nextEnabled, c.nextEnabled) << c.offset;
        EXPECT_EQ(m.todayButton, c.todayButton) << c.offset;
        // The columns follow the stored offset even at 3700, beyond the limit that next applies.
        // An offset of 7 makes 16 July the last column.
        EXPECT_EQ(m.columns.last(), kWednesday.addDays(-c.offset)) << c.offset;
    }
    EXPECT_EQ(gridPreviousWeek(3700), 3707) << "going back has no limit";
}

TEST(HabitsGridModel, NarrowWindowsShowSevenColumnsWhateverTheSpan) {
    Fixture f;
    f.add(habit("a", "Leer"));
    EXPECT_EQ(f.grid(true).columns.size(), 14);
    EXPECT_EQ(f.grid(false).columns.size(), 7);
    EXPECT_EQ(f.grid(false).nameWidth, kGridNameWidthNarrow);
    EXPECT_FALSE(f.grid(false).spanSwitch);
    // The saved span is 14 at first and matters on wide windows; the narrow grid above had seven
    // columns in spite of it.
    f.state.gridSpanDays = 7;
    EXPECT_EQ(f.grid(true).columns.size(), 7);
}

TEST(HabitsGridModel, ColumnsStayConsecutiveAcrossDaylightSavingChanges) {
    // The last Sundays of March and October, when clocks change in much of Europe. Those days last
    // 23 and 25 hours, so columns counted in steps of 24 hours could repeat or skip a date.
    for (const QDate& change : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        // The window ends six days after the change and starts seven before it, so there are
        // ordinary days on both sides.
        const QList<QDate> columns = gridColumns(change.addDays(6), 0, 14);
        ASSERT_EQ(columns.size(), 14);
        EXPECT_TRUE(columns.contains(change));
        for (int i = 1; i < columns.size(); ++i) {
            EXPECT_EQ(columns.at(i - 1).daysTo(columns.at(i)), 1) << columns.at(i).toString(Qt::ISODate).toStdString();
            // The modulo turns Sunday, 7, into Monday, 1, and moves the other days on by one.
            EXPECT_EQ(weekdayLetter(columns.at(i).dayOfWeek()),
                      weekdayLetter(columns.at(i - 1).dayOfWeek() % 7 + 1));
        }
    }
}

TEST(HabitsGridModel, RangeLabelsAndColumnBackgrounds) {
    // The month is written once when both ends share it, and on both ends when they do not.
    EXPECT_EQ(rangeLabel(gridColumns(QDate(2025, 7, 14), 0, 14)), QStringLiteral("1 – 14 jul"));
    EXPECT_EQ(rangeLabel(gridColumns(QDate(2025, 8, 3), 0, 7)), QStringLiteral("28 jul – 3 ago"));
    const TolvaTokens& t = tokens();
    // Today has its own tint and later days a stronger panel tint than past weekends. An invalid
    // colour stands for no background at all.
    EXPECT_EQ(columnBg(t, kWednesday, kWednesday), faded(t.todaySoft, 0.7));
    EXPECT_EQ(columnBg(t, kWednesday.addDays(1), kWednesday), faded(t.panel, 0.45));
    EXPECT_EQ(columnBg(t, QDate(2025, 7, 19), kWednesday), faded(t.panel, 0.25)) << "a Saturday";
    EXPECT_FALSE(columnBg(t, QDate(2025, 7, 21), kWednesday).isValid()) << "a Monday";
}

TEST(HabitsGridModel, WeeklySpansFromAThursdayAndMonthlySpansAcrossAMonthEnd) {
    Fixture f;
    // Weekly logs are keyed by ISO week. Wednesday's own week is done, the week before has a count
    // of 2 but is still pending, and the week of 7 July has no log.
    f.add(habit("sem", "Llamar a mamá", QDate(2025, 1, 1), "weekly"),
          {logFor("sem", habitIsoWeekKey(kWednesday), "done", 1), logFor("sem", "2025-W29", "pending", 2)});
    Habit monthly = habit("mes", "Revisar cuentas", QDate(2025, 1, 1), "monthly");
    monthly.target = 4;
    f.add(monthly, {logFor("mes", "2025-07", "pending", 2)});
    f.state.gridOffsetDays = 0;  // 10 July (a Thursday) to 23 July
    const HabitsGridModel m = f.grid();
    ASSERT_EQ(m.columns.first(), QDate(2025, 7, 10));
    const QList<HabitsGridSpan>& weeks = m.rows.at(0).spans;
    // The window cuts the outer weeks: 10 to 13 July is four days, 14 to 20 seven, and 21 to 23
    // three, together the fourteen columns.
    ASSERT_EQ(weeks.size(), 3);
    EXPECT_EQ(weeks.at(0).days, 4);
    EXPECT_EQ(weeks.at(1).days, 7);
    EXPECT_EQ(weeks.at(2).days, 3);
    EXPECT_EQ(weeks.at(0).content, GridContent::label);
    // The label names the week's Monday, 7 July, although the window starts on the 10th.
    EXPECT_EQ(weeks.at(0).label, QStringLiteral("Sem. 7 jul"));
    EXPECT_EQ(weeks.at(1).label, QStringLiteral("Sem. pasada"));
    // The count is not capped at the target of 1, and reaching it gives no done mark while the log
    // is pending.
    EXPECT_EQ(weeks.at(1).countText, QStringLiteral("2/1"));
    EXPECT_EQ(weeks.at(1).fill, tokens().accentSoft);
    EXPECT_EQ(weeks.at(2).label, QStringLiteral("Esta sem."));
    EXPECT_EQ(weeks.at(2).content, GridContent::check) << "the last span has only the check";
    EXPECT_EQ(weeks.at(2).fill, habitStreakFill(tokens(), 4, false));
    // The span is keyed by its first day, Monday 21 July, not by today.
    EXPECT_EQ(weeks.at(2).key, keys::gridCell(u"sem", QDate(2025, 7, 21)));
    EXPECT_EQ(weeks.at(0).tooltip, QStringLiteral("Llamar a mamá · Sem. 7 jul · 0/1"));
    EXPECT_EQ(weeks.at(2).tooltip, QStringLiteral("Llamar a mamá · Esta sem. · Hecho"));

    f.state.gridOffsetDays = -7;  // 17 to 30 July: one month only
    EXPECT_EQ(f.grid().rows.at(1).spans.size(), 1);
    f.clock.setLocal(QDate(2025, 8, 5), QTime(10, 0));
    f.state.gridOffsetDays = 0;  // 23 July to 5 August
    // Copied, because the model from this call is a temporary; the weeks above can be a reference
    // since m outlives them. August has no log yet and gets the pale panel fill.
    const QList<HabitsGridSpan> months = f.grid().rows.at(1).spans;
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months.at(0).label, QStringLiteral("Jul"));
    EXPECT_EQ(months.at(1).label, QStringLiteral("Ago"));
    EXPECT_EQ(months.at(0).text, QStringLiteral("2/4"));
    EXPECT_EQ(months.at(1).fill, faded(tokens().panel, 0.45));
}

TEST(HabitsGridModel, DayCellsBeforeTheStartOrInTheFutureTakeNoTaps) {
    Fixture f;
    Habit weekdays = habit("lv", "Ir al gimnasio", QDate(2025, 7, 16));
    weekdays.daysOfWeek = {1, 2, 3, 4, 5};
    f.add(weekdays);
    Habit quit = habit("quit", "Dejar de fumar", QDate(2025, 7, 16));
    quit.kind = "negative";
    f.add(quit, {dayLog(quit, QDate(2025, 7, 18), "failed")});
    // One window holds days before both starts, a weekend, today and three days to come. Both
    // habits start on Wednesday the 16th.
    f.state.gridOffsetDays = -3;  // 13 to 26 July
    const HabitsGridModel m = f.grid();
    const TolvaTokens& t = tokens();

    const HabitsGridCell& before = f.cell(m, "lv", QDate(2025, 7, 15));
    EXPECT_FALSE(before.active);
    EXPECT_EQ(before.fill, faded(t.panel, 0.25));
    EXPECT_EQ(before.tooltip, QStringLiteral("Mar 15 jul · Ir al gimnasio · Pendiente"));
    // An unscheduled day has the same pale fill as one before the start, yet it is active. The
    // fill therefore does not tell whether a cell takes taps.
    const HabitsGridCell& saturday = f.cell(m, "lv", QDate(2025, 7, 19));
    EXPECT_TRUE(saturday.active);
    EXPECT_EQ(saturday.fill, faded(t.panel, 0.25)) << "not scheduled";
    EXPECT_EQ(saturday.tooltip, QStringLiteral("Sáb 19 jul · Ir al gimnasio · No programado"));
    const HabitsGridCell& due = f.cell(m, "lv", QDate(2025, 7, 22));
    EXPECT_TRUE(due.active);
    EXPECT_FALSE(due.fill.isValid()) << "a weekday's column has no background";
    const HabitsGridCell& future = f.cell(m, "lv", QDate(2025, 7, 24));
    EXPECT_FALSE(future.active);
    EXPECT_EQ(future.state, QStringLiteral("future"));
    EXPECT_EQ(future.tooltip, QStringLiteral("Jue 24 jul · Ir al gimnasio · Próximo"));
    EXPECT_TRUE(f.cell(m, "lv", QDate(2025, 7, 21)).weekStart);
    f.state.gridOffsetDays = -4;  // from Monday 14 July
    // Offset -4 makes Monday the 14th the first column, where a week border would have no earlier
    // day to separate.
    EXPECT_FALSE(f.cell(f.grid(), "lv", QDate(2025, 7, 14)).weekStart) << "the first column has no week border";

    const HabitsGridCell& quitBefore = f.cell(m, "quit", QDate(2025, 7, 14));
    EXPECT_FALSE(quitBefore.active);
    EXPECT_EQ(quitBefore.content, GridContent::none);
    EXPECT_EQ(quitBefore.tooltip, QStringLiteral("Lun 14 jul · Dejar de fumar"));
    const HabitsGridCell& relapse = f.cell(m, "quit", QDate(2025, 7, 18));
    EXPECT_EQ(relapse.content, GridContent::failed);
    EXPECT_EQ(relapse.fill, t.dangerSoft);
    EXPECT_EQ(relapse.tooltip, QStringLiteral("Vie 18 jul · Dejar de fumar · Recaída"));
    // For a habit to quit, a past day without a log counts as a success and shows the check.
    // Before the start the tooltip has no status at all.
    EXPECT_EQ(f.cell(m, "quit", QDate(2025, 7, 17)).tooltip, QStringLiteral("Jue 17 jul · Dejar de fumar · Día limpio"));
    EXPECT_EQ(f.cell(m, "quit", QDate(2025, 7, 17)).content, GridContent::check);
    EXPECT_EQ(f.cell(m, "quit", QDate(2025, 7, 25)).tooltip, QStringLiteral("Vie 25 jul · Dejar de fumar · futuro"));
}

TEST(HabitsGridModel, DoneRunsJoinWithinAWeekAndASkipCarriesTheRunsFill) {
    Fixture f;
    const Habit h = habit("h", "Leer 📚");
    // Five done days cross a weekend, then a skip, an empty Thursday, a done Friday with a note, a
    // pending Monday with a count of 2 and a failed Tuesday. Each later check relies on this
    // order.
    QList<HabitLog> logs;
    for (int d = 11; d <= 15; ++d) logs.append(dayLog(h, QDate(2025, 7, d), "done"));  // Friday 11 to Tuesday 15
    logs.append(dayLog(h, QDate(2025, 7, 16), "skipped"));
    HabitLog noted = dayLog(h, QDate(2025, 7, 18), "done");
    noted.note = QStringLiteral("<b>hola");
    logs.append(noted);
    logs.append(dayLog(h, QDate(2025, 7, 21), "pending", 2));
    logs.append(dayLog(h, QDate(2025, 7, 22), "failed"));
    f.add(h, logs);
    const HabitsGridModel m = f.grid();
    const TolvaTokens& t = tokens();
    // The faint line between two joined cells, in place of the normal border that the Sunday
    // keeps.
    const QColor innerBorder = faded(t.card, 0.12);
    for (int d : {11, 12}) EXPECT_TRUE(f.cell(m, "h", QDate(2025, 7, d)).joined) << d;
    const HabitsGridCell& sunday = f.cell(m, "h", QDate(2025, 7, 13));
    // The split is only visual: the run goes on counting over it, so Monday and Tuesday are days 4
    // and 5.
    EXPECT_FALSE(sunday.joined) << "Sunday and Monday are split by the week";
    EXPECT_EQ(f.cell(m, "h", QDate(2025, 7, 12)).rightBorder, innerBorder);
    EXPECT_EQ(sunday.rightBorder, faded(t.border, 0.7));
    EXPECT_TRUE(f.cell(m, "h", QDate(2025, 7, 14)).joined);
    EXPECT_FALSE(f.cell(m, "h", QDate(2025, 7, 15)).joined) << "the next day is skipped";
    // The run counts the done days up to this one, 11 to 13 July, and not the length it reaches
    // later.
    EXPECT_EQ(sunday.run, 3);
    EXPECT_EQ(sunday.fill, habitStreakFill(t, 3, false));
    EXPECT_EQ(sunday.tooltip, QStringLiteral("Dom 13 jul · Leer 📚 · Hecho · racha de 3 días"));

    const HabitsGridCell& skip = f.cell(m, "h", QDate(2025, 7, 16));
    EXPECT_EQ(skip.content, GridContent::skip);
    // The mark takes the colour of the run it preserves, the five days from the 11th to the 15th,
    // faded to 0.7.
    EXPECT_EQ(skip.contentColor, faded(habitStreakFill(t, 5, false), 0.7));
    EXPECT_EQ(skip.tooltip, QStringLiteral("Mié 16 jul · Leer 📚 · Saltado (racha intacta)"));
    // The note appears as typed, with its unclosed tag, and no streak is mentioned.
    EXPECT_EQ(f.cell(m, "h", QDate(2025, 7, 18)).tooltip, QStringLiteral("Vie 18 jul · Leer 📚 · Hecho · «<b>hola»"));
    const HabitsGridCell& partial = f.cell(m, "h", QDate(2025, 7, 21));
    EXPECT_EQ(partial.content, GridContent::partial);
    // The bar stops short of the full cell, while the tooltip still gives the real count, 2/1.
    EXPECT_DOUBLE_EQ(partial.barRatio, 0.92) << "2 of 1, clamped";
    EXPECT_EQ(partial.tooltip, QStringLiteral("Lun 21 jul · Leer 📚 · 2/1 veces"));
    const HabitsGridCell& failed = f.cell(m, "h", QDate(2025, 7, 22));
    EXPECT_EQ(failed.fill, t.dangerSoft);
    EXPECT_EQ(failed.tooltip, QStringLiteral("Mar 22 jul · Leer 📚 · Fallado"));
}

TEST(HabitsGridModel, PulseStreaksAndTheEmptyGrid) {
    Fixture f;
    const Habit a = habit("a", "Leer");
    const Habit b = habit("b", "Correr");
    Habit c = habit("c", "Meditar");
    // Scheduled on Mondays, so this habit counts in Monday's total and not in Tuesday's: one of
    // three done against two of two.
    c.daysOfWeek = {1};
    f.add(a, {dayLog(a, QDate(2025, 7, 21), "done"), dayLog(a, QDate(2025, 7, 22), "done")});
    f.add(b, {dayLog(b, QDate(2025, 7, 22), "done")});
    f.add(c);
    f.state.gridOffsetDays = -1;
    HabitsGridModel m = f.grid();
    ASSERT_EQ(m.pulse.size(), 14);
    // With offset -1 the window runs from 11 to 24 July, so index 11 is the 22nd, index 10 the
    // 21st and index 13 tomorrow.
    const HabitsGridPulse& tuesday = m.pulse.at(11);
    ASSERT_EQ(tuesday.date, QDate(2025, 7, 22));
    EXPECT_EQ(tuesday.tooltip, QStringLiteral("mar 22 jul: 2 de 2 (100 %)"));
    EXPECT_EQ(m.pulse.at(10).tooltip, QStringLiteral("lun 21 jul: 1 de 3 (33 %)"));
    EXPECT_EQ(m.pulse.at(13).tooltip, QStringLiteral("jue 24 jul · futuro"));
    EXPECT_TRUE(m.pulse.at(13).future);
    // Today has no log yet, and that does not break the streak of the 21st and 22nd. A habit
    // without a streak shows a dash, not a zero.
    EXPECT_EQ(m.rows.at(0).streakText, QStringLiteral("2"));
    EXPECT_EQ(m.rows.at(2).streakText, QStringLiteral("—"));

    f.data.habits.clear();
    m = f.grid();
    EXPECT_EQ(m.emptyText, QStringLiteral("Ningún hábito con estos filtros"));
    EXPECT_TRUE(m.pulse.isEmpty()) << "no pulse card without rows";
    // The day lies before the habit's start on 1 January 2025, so the total is zero. It gets its
    // own text, since a percentage of nothing has no value.
    const QList<HabitsGridPulse> before = gridPulse({a}, {}, {QDate(2024, 12, 1)}, kWednesday);
    EXPECT_EQ(before.at(0).tooltip, QStringLiteral("dom 1 dic: sin hábitos")) << "no habit started yet";
}

TEST(HabitsGridModel, DragIsOfferedOnWideWindowsWithTheManualSortAndMovesWithinTheVisibleHabits) {
    Fixture f;
    f.add(habit("a", "Leer"));
    EXPECT_TRUE(f.grid(true).dragEnabled);
    EXPECT_FALSE(f.grid(false).dragEnabled);
    // The first two checks ran with the initial sort mode; sorting by name would override a
    // dragged order, so dragging is off even on a wide window.
    f.data.sortMode = "name";
    EXPECT_FALSE(f.grid(true).dragEnabled);
    const QList<Habit> visible{habit("a", "A"), habit("b", "B"), habit("c", "C")};
    EXPECT_EQ(gridReorder(visible, 2, 0), (QStringList{"c", "a", "b"}));
    // The target is the index in the finished list: moving a from 0 to 2 puts it last, after b and
    // c have closed the gap.
    EXPECT_EQ(gridReorder(visible, 0, 2), (QStringList{"b", "c", "a"}));
}
