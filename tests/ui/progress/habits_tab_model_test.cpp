// The habits tab's pure model: the view chosen, the four figures, the consistency map's colours
// and geometry, the day outcomes, the weekly rhythm, the split by moment, the habit and area
// table and the relapse card.
#include "core/day_moments.h"
#include "core/habit_fixtures.h"
#include "ui/progress/habits_tab_model.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

// Friday 13 March 2026, noon.
const QDateTime kNow = local(2026, 3, 13);
// A Friday, so the current week has five lived days, Monday 9 to Friday 13 March. Counts in the
// current-week tests depend on this weekday.
const QDate kToday(2026, 3, 13);
const ProgressPeriod kThisWeek = ProgressPeriod::containing(PeriodKind::week, kToday);
// Monday 2 to Sunday 8 March, wholly in the past. Tests that need seven scored days build this
// week, so today does not cut it short.
const ProgressPeriod kLastWeek = kThisWeek.shift(-1);

// The start in January 2025 lies before the periods built here, so it never trims the due days.
// Days run from 1 for Monday to 7 for Sunday. The id also goes into the name, which lets a test
// compare names.
Habit daily(const QString& id, QList<int> days = {1, 2, 3, 4, 5, 6, 7}) {
    Habit h = habitStarted(QDate(2025, 1, 1), u"daily"_s, std::move(days));
    h.id = id;
    h.name = u"Hábito "_s + id;
    return h;
}

// Only the period word changes. Logs for such a habit need a key of that period, such as an ISO
// week for "weekly", rather than a date.
Habit ofPeriod(const QString& id, const QString& period) {
    Habit h = daily(id);
    h.period = period;
    return h;
}

// The half past midnight stamp must still count as the start date itself: a habit started on 5
// March is expected to have four due days in the week ending on the 8th, not five.
Habit quitting(const QString& id, const QDate& started) {
    Habit h = negativeHabit(QDateTime(started, QTime(0, 30)), QDateTime(started, QTime(0, 30)));
    h.id = id;
    h.name = u"Dejar "_s + id;
    return h;
}

// Collects the inputs and builds models from them. Habits are copied in, so a habit's fields must
// be set before add, and logs find their habit through the id alone. Build leaves the inputs
// untouched, so one fixture can be changed and built again.
struct Fixture {
    HabitsTabInputs in;
    void add(const Habit& h) { in.habits.append(h); }
    void log(const Habit& h, const QString& key, const QString& status) {
        in.logsByHabit[h.id].append(logFor(h.id, key, status));
    }
    void day(const Habit& h, const QDate& d, const QString& status = u"done"_s) { log(h, isoDate(d), status); }
    // The defaults are the common case: the positive view, one row per habit, a wide window and
    // noon on Friday 13 March. Tests override just the argument they are about.
    HabitsTabModel build(const ProgressPeriod& period, const QString& kind = u"positive"_s,
                         const QString& mode = u"habits"_s, bool wide = true, const QDateTime& now = kNow) const {
        return HabitsTabModel::build(in, period, kind, mode, wide, now);
    }
};

// Returns a reference into the model, so the model must outlive it. An unknown key yields an empty
// figure, which makes the caller's comparison fail rather than reading past the list.
const HabitKpi& kpi(const HabitsTabModel& m, const QString& key) {
    for (const HabitKpi& k : m.kpis)
        if (k.key == key) return k;
    static const HabitKpi none;
    return none;
}

}  // namespace

TEST(HabitsTabModel, ViewFollowsTheKindsThatExist) {
    Fixture f;
    EXPECT_EQ(f.build(kThisWeek).view, HabitsTabView::empty);

    f.add(quitting(u"q"_s, QDate(2026, 1, 1)));
    HabitsTabModel m = f.build(kThisWeek);  // "positive" chosen, but only habits to quit exist
    EXPECT_EQ(m.view, HabitsTabView::negative);
    EXPECT_FALSE(m.showKindSwitch);
    EXPECT_FALSE(m.showNoNegatives);

    f.add(daily(u"a"_s));
    // With both kinds present the request is followed, and the switch appears because there is now
    // something to switch between.
    m = f.build(kThisWeek, u"negative"_s);
    EXPECT_EQ(m.view, HabitsTabView::negative);
    EXPECT_TRUE(m.showKindSwitch);
    EXPECT_EQ(f.build(kThisWeek).view, HabitsTabView::positive);

    // "Dejar" still chosen once the last habit to quit is gone: the positive view and the line.
    f.in.habits.removeFirst();
    m = f.build(kThisWeek, u"negative"_s);
    EXPECT_EQ(m.view, HabitsTabView::positive);
    EXPECT_FALSE(m.showKindSwitch);
    EXPECT_TRUE(m.showNoNegatives);
    // Same inputs with "positive" requested: the line about having no habits to quit answers a
    // request for them, so it stays hidden here.
    EXPECT_FALSE(f.build(kThisWeek).showNoNegatives);
}

// Today counts even when nothing is done yet. In the first case the daily scores are 1, 1, 1, 1
// and 0, whose mean is 0.8; leaving Friday out would give 100 %. Last week scores 3 of 4 each day,
// 0.75, hence +5 points.
TEST(HabitsTabModel, ComplianceAndTrendAgainstThePeriodBefore) {
    struct Case {
        int habits;
        // A negative number is a marker: every habit is logged as skipped on every day of last
        // week, which leaves nothing due.
        int before;              // done of `habits` every day of last week
        // Needs exactly five entries, since the fifth is today and a sixth would log a day that
        // has not come.
        QList<int> now;          // done on Monday .. Friday of this week
        QString value, note;
        int trend;
    };
    const Case cases[] = {
        // 0.8 against 0.75.
        {4, 3, {4, 4, 4, 4, 0}, u"80 %"_s, u"+5 pts"_s, 5},
        // 0.5 against 0.625: −12.5 rounds away from zero.
        {8, 5, {4, 4, 4, 4, 4}, u"50 %"_s, u"\u221213 pts"_s, -13},
        {2, 1, {1, 1, 1, 1, 1}, u"50 %"_s, u"igual que antes"_s, 0},
        // Nothing due before (everything skipped): no trend.
        {2, -1, {2, 2, 2, 2, 2}, u"100 %"_s, u"en el periodo"_s, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        QList<Habit> hs;
        for (int i = 0; i < c.habits; ++i) hs.append(daily(QString::number(i)));
        for (const Habit& h : hs) f.add(h);
        // The first `before` habits are logged as done and the others get no log at all. An
        // unlogged day is still due, so 5 of 8 gives 0.625, while a skipped one leaves the count.
        for (int d = 0; d < 7; ++d)
            for (int i = 0; i < c.habits; ++i)
                if (c.before < 0) f.day(hs[i], kLastWeek.start().addDays(d), u"skipped"_s);
                else if (i < c.before) f.day(hs[i], kLastWeek.start().addDays(d));
        for (int d = 0; d < c.now.size(); ++d)
            for (int i = 0; i < c.now[d]; ++i) f.day(hs[i], kThisWeek.start().addDays(d));
        const HabitsTabModel m = f.build(kThisWeek);
        const HabitKpi& k = kpi(m, u"cumplimiento"_s);
        EXPECT_EQ(k.value, c.value) << c.note.toStdString();
        EXPECT_EQ(k.note, c.note);
        EXPECT_EQ(k.trend, c.trend) << c.note.toStdString();
        EXPECT_EQ(m.scores.size(), 5);  // the current week stops at today
    }
}

// A weekly habit has no due day, so the day-based figures have nothing to average and show a dash
// instead of 0 %. The table counts periods, so there the same habit reaches 1 of 1.
TEST(HabitsTabModel, WeeklyHabitsAloneScoreNoDays) {
    Fixture f;
    const Habit w = ofPeriod(u"w"_s, u"weekly"_s);
    f.add(w);
    // The key is that of the ISO week holding today, 9 to 15 March, the one period this week
    // contains.
    f.log(w, habitIsoWeekKey(kToday), u"done"_s);
    const HabitsTabModel m = f.build(kThisWeek);
    EXPECT_EQ(kpi(m, u"cumplimiento"_s).value, u"—"_s);
    EXPECT_EQ(kpi(m, u"cumplimiento"_s).note, u"en el periodo"_s);
    EXPECT_EQ(kpi(m, u"completos"_s).value, u"0"_s);
    EXPECT_EQ(kpi(m, u"completos"_s).note, u"sin días aún"_s);
    EXPECT_EQ(m.outcomes.sentence, u"Aún no hay días en este periodo."_s);
    // It still counts in the table.
    ASSERT_EQ(m.habitRows.size(), 1);
    EXPECT_EQ(m.habitRows[0].detail, u"1 de 1 · Cada semana"_s);
    EXPECT_EQ(m.habitRows[0].rate, u"100 %"_s);
}

TEST(HabitsTabModel, StreakLeadersCompareNumbersWhateverTheUnit) {
    // Done every period before the current one, `n` of them.
    auto run = [](Fixture& f, const Habit& h, int n) {
        // Starts at 1, leaving the current period without a log. The streaks are still expected to
        // equal n, so an open period does not break one.
        for (int i = 1; i <= n; ++i) {
            // Steps back one whole period at a time, so the n keys are distinct and consecutive.
            // The 13th exists in every month, so going back by months never has to clamp the day.
            const QDate d = h.isWeekly() ? kToday.addDays(-7 * i) : h.isMonthly() ? kToday.addMonths(-i) : kToday.addDays(-i);
            f.log(h, habitPeriodKey(h, d), u"done"_s);
        }
    };
    {
        Fixture f;
        const Habit d = daily(u"d"_s), w = ofPeriod(u"w"_s, u"weekly"_s);
        f.add(d);
        f.add(w);
        run(f, d, 4);
        run(f, w, 5);
        const HabitsTabModel m = f.build(kThisWeek);
        EXPECT_EQ(kpi(m, u"racha"_s).value, u"5 sem"_s);
        EXPECT_EQ(kpi(m, u"racha"_s).note, w.name);
    }
    {
        Fixture f;
        const Habit a = daily(u"a"_s), b = daily(u"b"_s), mo = ofPeriod(u"m"_s, u"monthly"_s);
        // The monthly habit goes first so that list order cannot explain why it loses to the daily
        // ones.
        f.add(mo);
        f.add(a);
        f.add(b);
        run(f, mo, 2);
        run(f, a, 12);
        run(f, b, 12);  // a tie: the earlier habit stays
        HabitsTabModel m = f.build(kThisWeek);
        // 12 days beat 2 months although two months span more days: the bare numbers are compared
        // and the unit is added for display.
        EXPECT_EQ(kpi(m, u"racha"_s).value, u"12 d"_s);
        EXPECT_EQ(kpi(m, u"racha"_s).note, a.name);
        EXPECT_EQ(kpi(m, u"mejor"_s).value, u"12 d"_s);
        // The logs of the two daily habits stay in the inputs, but without their habits they no
        // longer count, and the monthly streak leads.
        f.in.habits = {mo};
        m = f.build(kThisWeek);
        EXPECT_EQ(kpi(m, u"racha"_s).value, u"2 m"_s);
    }
    {
        Fixture f;
        f.add(daily(u"a"_s));
        const HabitsTabModel m = f.build(kThisWeek);
        EXPECT_EQ(kpi(m, u"racha"_s).value, u"—"_s);
        EXPECT_EQ(kpi(m, u"racha"_s).note, u"ninguna en marcha"_s);
        EXPECT_EQ(kpi(m, u"mejor"_s).value, u"—"_s);
        EXPECT_EQ(kpi(m, u"mejor"_s).note, u"aún por llegar"_s);
    }
}

TEST(HabitsTabModel, ScoreColours) {
    struct Case {
        int done, due;
        InkFill fill;
    };
    // The cases sit on both sides of each step. 1 of 3 is still the faintest accent while 0.34 is
    // the next; 2 of 3 stays at 0.45 while 0.67 moves to 0.70; full strength needs everything
    // done. Nothing done and nothing due share the panel colour.
    const Case cases[] = {
        {0, 0, {Ink::panel, 1}},     {0, 3, {Ink::panel, 1}},      {1, 3, {Ink::accent, 0.25}},
        {1, 2, {Ink::accent, 0.45}}, {2, 3, {Ink::accent, 0.45}},  {67, 100, {Ink::accent, 0.70}},
        {3, 4, {Ink::accent, 0.70}}, {3, 3, {Ink::accent, 1}},     {34, 100, {Ink::accent, 0.45}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(habitScoreFill({kToday, c.done, c.due}), c.fill) << c.done << " de " << c.due;
    EXPECT_EQ(habitMapTip({QDate(2026, 3, 11), 2, 3}), u"mié 11 mar: 2 de 3"_s);
    EXPECT_EQ(habitMapTip({QDate(2026, 3, 12), 0, 0}), u"jue 12 mar: 0 de 0"_s);
}

TEST(HabitsTabModel, MapKeepsTheLatestWeeksThatFit) {
    // Seen on Wednesday 11 March: 372 days, the last column Monday to Wednesday.
    const QDateTime wednesday = local(2026, 3, 11);
    Fixture f;
    f.add(daily(u"a"_s));
    const HabitsTabModel m = f.build(kThisWeek, u"positive"_s, u"habits"_s, true, wednesday);
    // 371 days before 11 March 2026 is Wednesday 5 March 2025. Two blank places in front and four
    // behind round the 372 days up to 54 columns of seven, one more than the widest map shows.
    ASSERT_EQ(m.heat.size(), 372);
    EXPECT_EQ(m.heat.last().day, QDate(2026, 3, 11));

    struct Case {
        double width;
        int columns;
        double cell;
        bool labels;
    };
    // The expected values fit one column per 10 units of width, held between 8 and 53, and a cell
    // of width / columns − 2, held between 3 and 14. For 70 that is 8 columns and 8.75 − 2 = 6.75;
    // for 30 the cell would be 1.75 and is raised to 3.
    const Case cases[] = {{400, 40, 8, true}, {200, 20, 8, true}, {70, 8, 6.75, false}, {30, 8, 3, false},
                          {2000, 53, 14, true}};
    for (const Case& c : cases) {
        const HabitMapLayout map = HabitMapLayout::of(m.heat, c.width, QDate(2026, 3, 11));
        EXPECT_EQ(map.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(map.cell, c.cell) << c.width;
        // Places run column by column, Monday to Sunday, so column c starts at c * 7. The later
        // lookups rely on this size, which is why it is asserted.
        ASSERT_EQ(map.places.size(), c.columns * 7);
        EXPECT_EQ(map.monthLabels.size(), c.columns);
        // There is one label per column, mostly empty strings, so joining them tells whether any
        // text is shown. The 8-column maps do hold the first Mondays of February and March, yet
        // they carry no label.
        EXPECT_EQ(!map.monthLabels.join(QString()).isEmpty(), c.labels) << c.width;
        // Newest column: Monday to Wednesday, then four blank places.
        const qsizetype last = map.places.size() - 7;
        EXPECT_EQ(map.places[last]->day, QDate(2026, 3, 9));
        EXPECT_EQ(map.places[last + 2]->day, QDate(2026, 3, 11));
        for (int i = 3; i < 7; ++i) EXPECT_FALSE(map.places[last + i].has_value());
        // Every column starts on a Monday: the week holding the blank places in front is dropped.
        EXPECT_EQ(map.places.first()->day.dayOfWeek(), 1);
    }

    // Labels stand over the week of the month's first Monday ("sept" as written).
    const HabitMapLayout map = HabitMapLayout::of(m.heat, 530, QDate(2026, 3, 11));
    // 530 units give exactly the full 53 columns. The oldest is Monday 10 March 2025, past the
    // 7th, so it carries no label.
    ASSERT_EQ(map.columns, 53);
    for (int c = 0; c < map.columns; ++c) {
        const QDate monday = map.places[c * 7]->day;
        // A Monday dated 1 to 7 is the first Monday of its month, so this picks one column per
        // month.
        EXPECT_EQ(map.monthLabels[c], monday.day() <= 7 ? dates::monthAbbr(monday.month()) : QString());
        if (monday == QDate(2025, 9, 1)) {
            EXPECT_EQ(map.monthLabels[c], u"sept"_s);
        }
    }
    EXPECT_EQ(map.monthLabels.count(u"sept"_s), 1);

    // Few days: the blank places in front stay, and the first column is labelled by its first day.
    const QList<HabitDayScore> few = {{QDate(2026, 3, 4), 1, 1}, {QDate(2026, 3, 5), 0, 1}};
    // 4 March 2026 is a Wednesday, so Monday and Tuesday are blank and the first score lands at
    // index 2. A single week must not be dropped for its blanks, or the map would be empty.
    const HabitMapLayout small = HabitMapLayout::of(few, 400, QDate(2026, 3, 5));
    EXPECT_EQ(small.columns, 1);
    EXPECT_FALSE(small.places[0].has_value());
    EXPECT_EQ(small.places[2]->day, QDate(2026, 3, 4));
    EXPECT_EQ(small.monthLabels, QStringList{u"mar"_s});
}

TEST(HabitsTabModel, DayOutcomeSentences) {
    // Fills the summary by hand, so the sentences are tested apart from the scoring. The average
    // is given independently and need not match the day counts.
    auto summary = [](std::optional<double> avg, int full, int partial, int empty) {
        HabitScoreSummary s;
        s.average = avg;
        s.perfect = full;
        s.partial = partial;
        s.none = empty;
        return s;
    };
    // The second argument is the average of the period before: 0.82 against 0.9 gives −8 points.
    // The days counted are 6 + 3 + 1 = 10.
    DayOutcomes o = DayOutcomes::of(summary(0.82, 6, 3, 1), 0.9);
    EXPECT_EQ(o.sentence, u"6 de 10 días con todo hecho · media 82 % (\u22128)"_s);
    EXPECT_EQ(o.segments, (QList<OutcomeSegment>{{6, Ink::accent}, {3, Ink::warn}, {1, Ink::panel}}));
    // Without a period before there is no bracket, one day takes the singular, and outcomes with a
    // count of zero get no segment.
    o = DayOutcomes::of(summary(0.0, 0, 0, 1), std::nullopt);
    EXPECT_EQ(o.sentence, u"0 de 1 día con todo hecho · media 0 %"_s);
    EXPECT_EQ(o.segments, (QList<OutcomeSegment>{{1, Ink::panel}}));
    EXPECT_EQ(DayOutcomes::of(summary(0.5, 1, 1, 0), 0.25).sentence, u"1 de 2 días con todo hecho · media 50 % (+25)"_s);
    // An equal average drops the bracket instead of showing a zero.
    EXPECT_EQ(DayOutcomes::of(summary(0.5, 1, 1, 0), 0.5).sentence, u"1 de 2 días con todo hecho · media 50 %"_s);
    // When every day is full the fixed sentence replaces counts, average and change, even though
    // the change would be +80.
    o = DayOutcomes::of(summary(1.0, 10, 0, 0), 0.2);
    EXPECT_EQ(o.sentence, u"Todos los días, completos."_s);
    EXPECT_EQ(o.segments, (QList<OutcomeSegment>{{10, Ink::accent}}));
    o = DayOutcomes::of(summary(std::nullopt, 0, 0, 0), std::nullopt);
    EXPECT_EQ(o.sentence, u"Aún no hay días en este periodo."_s);
    // With no days one panel segment remains, so the bar does not vanish.
    EXPECT_EQ(o.segments.size(), 1);
    EXPECT_EQ(o.segments[0].ink, Ink::panel);
}

TEST(HabitsTabModel, RhythmBarsByWeekday) {
    // Seen on Wednesday: Monday half done, Tuesday nothing, Thursday to Sunday not lived yet.
    const QList<HabitDayScore> scores = {{QDate(2026, 3, 9), 1, 2}, {QDate(2026, 3, 10), 0, 3}, {QDate(2026, 3, 11), 3, 3}};
    const QList<RhythmBar> bars = RhythmBar::of(scores);
    ASSERT_EQ(bars.size(), 7);
    EXPECT_EQ(bars[0].number, u"50"_s);
    // Full height is 84, so one of two gives 42. A score of zero would have no height and is
    // raised to 2.
    EXPECT_DOUBLE_EQ(bars[0].height, 42);
    EXPECT_EQ(bars[0].ink, Ink::accent);
    EXPECT_EQ(bars[1].number, u"0"_s);
    EXPECT_DOUBLE_EQ(bars[1].height, 2);
    EXPECT_EQ(bars[1].ink, Ink::accent);
    EXPECT_DOUBLE_EQ(bars[2].height, 84);
    // Days not yet lived have the same height of 2 as a lived zero; the empty number and the panel
    // colour tell them apart.
    for (int i = 3; i < 7; ++i) {
        EXPECT_TRUE(bars[i].number.isEmpty());
        EXPECT_DOUBLE_EQ(bars[i].height, 2);
        EXPECT_EQ(bars[i].ink, Ink::panel);
    }
    QStringList letters;
    for (const RhythmBar& b : bars) letters << b.letter;
    EXPECT_EQ(letters.join(QString()), u"LMXJVSD"_s);
}

TEST(HabitsTabModel, MomentRowsCountEachHabitOnce) {
    Fixture f;
    f.in.moments = builtInHabitMoments();  // Mañana, Tarde, Noche
    const QString morning = QString::fromLatin1(kMorningMomentId), afternoon = QString::fromLatin1(kAfternoonMomentId);
    Habit a = daily(u"a"_s);
    // The habit belongs to two moments but is counted in one row. The order of the moments
    // decides, not the order of the habit's own list, so Mañana gets it.
    a.moments = {afternoon, morning};  // Mañana comes first in the moments' order
    Habit gone = daily(u"b"_s);
    // An id that no moment has: the habit falls into the "any" row instead of disappearing.
    gone.moments = {u"borrado"_s};
    Habit night = daily(u"c"_s);
    night.moments = {QString::fromLatin1(kNightMomentId)};
    f.add(a);
    f.add(gone);
    f.add(night);
    // Five days done, Saturday skipped and Sunday unlogged leave 5 of 6 due, which rounds to 83 %.
    for (int d = 0; d < 5; ++d) f.day(a, kLastWeek.start().addDays(d));
    f.day(a, kLastWeek.start().addDays(5), u"skipped"_s);
    for (int d = 0; d < 7; ++d) f.day(night, kLastWeek.start().addDays(d), u"skipped"_s);
    const HabitsTabModel m = f.build(kLastWeek);
    ASSERT_EQ(m.moments.size(), 2);  // Tarde had nothing due, Noche everything skipped
    EXPECT_EQ(m.moments[0].name, u"Mañana"_s);
    EXPECT_EQ(m.moments[0].figure, u"5 · 83 %"_s);
    EXPECT_EQ(m.moments[0].index, 0);
    EXPECT_EQ(m.moments[1].id, u"any"_s);
    EXPECT_EQ(m.moments[1].name, u"A cualquier hora"_s);
    // Seven days were due and none done. A row needs something due, not something done, so this
    // one stays.
    EXPECT_EQ(m.moments[1].figure, u"0 · 0 %"_s);
    EXPECT_FALSE(m.moments[1].moment.has_value());
    // The scale is the largest done count among the rows, against which the bars are measured.
    EXPECT_EQ(m.momentScale, 5);

    // Width is the share of the scale: 2 of 10 over 300 gives 60. For 1 of 500 that would be 0.6,
    // so a minimum of 4 applies, itself capped by the space available when that is just 3.
    EXPECT_DOUBLE_EQ(HabitsTabModel::momentBarWidth(2, 10, 300), 60);
    EXPECT_DOUBLE_EQ(HabitsTabModel::momentBarWidth(10, 10, 300), 300);
    EXPECT_DOUBLE_EQ(HabitsTabModel::momentBarWidth(1, 500, 300), 4);
    EXPECT_DOUBLE_EQ(HabitsTabModel::momentBarWidth(0, 500, 300), 300);  // the panel-coloured bar
    EXPECT_DOUBLE_EQ(HabitsTabModel::momentBarWidth(1, 500, 3), 3);
}

TEST(HabitsTabModel, HabitRowsByRate) {
    Fixture f;
    // Due Monday to Saturday. Four days done, Friday skipped and Saturday unlogged make 4 of 5, 80
    // %; Sunday is not scheduled and does not count.
    const Habit four = daily(u"cuatro"_s, {1, 2, 3, 4, 5, 6});
    const Habit allSkipped = daily(u"saltado"_s);
    const Habit zero = daily(u"cero"_s);
    const Habit full1 = daily(u"lleno1"_s), full2 = daily(u"lleno2"_s);
    Habit later = daily(u"nuevo"_s);
    // Created today, after last week ended, so nothing was due then. All three stamps move
    // together so none of them still places the start in 2025.
    later.startedAt = later.initialStartedAt = later.createdAt = QDateTime(kToday, QTime(9, 0));
    for (const Habit& h : {four, allSkipped, zero, full1, later, full2}) f.add(h);
    for (int d = 0; d < 4; ++d) f.day(four, kLastWeek.start().addDays(d));
    f.day(four, kLastWeek.start().addDays(4), u"skipped"_s);
    for (int d = 0; d < 7; ++d) {
        f.day(allSkipped, kLastWeek.start().addDays(d), u"skipped"_s);
        f.day(full1, kLastWeek.start().addDays(d));
        f.day(full2, kLastWeek.start().addDays(d));
    }
    const HabitsTabModel m = f.build(kLastWeek);
    QStringList order, rates, details;
    for (const HabitTableRow& r : m.habitRows) {
        order << r.habit.id;
        rates << r.rate;
        details << r.detail;
    }
    // Rates fall, and habits with no rate come after 0 %. Ties keep the list order: "saltado"
    // stands before "nuevo", which sorting by name would reverse.
    EXPECT_EQ(order, (QStringList{u"lleno1"_s, u"lleno2"_s, u"cuatro"_s, u"cero"_s, u"saltado"_s, u"nuevo"_s}));
    EXPECT_EQ(rates, (QStringList{u"100 %"_s, u"100 %"_s, u"80 %"_s, u"0 %"_s, u"—"_s, u"—"_s}));
    EXPECT_EQ(details[2], u"4 de 5 · L · M · X · J · V · S"_s);
    EXPECT_EQ(details[4], u"0 de 0 · Cada día"_s);
    EXPECT_EQ(details[5], u"0 de 0 · Cada día"_s);
    EXPECT_EQ(m.tableTitle, u"CADA HÁBITO"_s);

    // A weekly habit over a past month touching five ISO weeks, done in two.
    Fixture w;
    const Habit weekly = ofPeriod(u"w"_s, u"weekly"_s);
    w.add(weekly);
    w.log(weekly, u"2026-W06"_s, u"done"_s);
    w.log(weekly, u"2026-W08"_s, u"done"_s);
    const HabitsTabModel feb = w.build(ProgressPeriod::containing(PeriodKind::month, QDate(2026, 2, 1)));
    // 1 February 2026 is a Sunday and closes week 5; weeks 6 to 9 follow. A week counts when it
    // touches the month, so 28 days hold five and 2 of 5 is 40 %.
    ASSERT_EQ(feb.habitRows.size(), 1);
    EXPECT_EQ(feb.habitRows[0].detail, u"2 de 5 · Cada semana"_s);
    EXPECT_EQ(feb.habitRows[0].rate, u"40 %"_s);
}

TEST(HabitsTabModel, StripOfTheLast28DaysWhenWide) {
    Fixture f;
    Habit h = daily(u"a"_s, {1, 2, 3, 4, 5});
    f.add(h);
    f.day(h, QDate(2026, 3, 2));
    f.day(h, QDate(2026, 3, 3), u"failed"_s);
    f.day(h, QDate(2026, 3, 4), u"skipped"_s);
    // Still pending but with a count of 1, which is what makes the day partial rather than
    // untouched.
    f.in.logsByHabit[h.id].append(logFor(h.id, u"2026-03-05"_s, u"pending"_s, 1));
    HabitsTabModel m = f.build(kLastWeek);
    ASSERT_EQ(m.stripDays.size(), 28);
    EXPECT_EQ(m.stripDays.first(), QDate(2026, 2, 9));
    EXPECT_EQ(m.stripDays.last(), QDate(2026, 3, 8));  // the past week's Sunday
    // Refers into m, so it must not be read once m is built again below. Index 21 is 9 February
    // plus 21 days, 2 March.
    const QList<InkFill>& strip = m.habitRows[0].strip;
    ASSERT_EQ(strip.size(), 28);
    EXPECT_EQ(strip[21], (InkFill{Ink::accent, 1}));       // Monday 2 March
    EXPECT_EQ(strip[22], (InkFill{Ink::danger, 0.45}));    // failed
    EXPECT_EQ(strip[23], (InkFill{Ink::panel, 1}));        // skipped
    EXPECT_EQ(strip[24], (InkFill{Ink::accentSoft, 1}));   // partial
    EXPECT_EQ(strip[25], (InkFill{Ink::panel, 1}));        // pending
    EXPECT_EQ(strip[26], (InkFill{Ink::none, 1}));         // Saturday: not scheduled

    // The current month on its 13th day ends today; narrow windows and areas have no strip.
    m = f.build(ProgressPeriod::containing(PeriodKind::month, kToday));
    EXPECT_EQ(m.stripDays.last(), kToday);
    EXPECT_FALSE(f.build(kLastWeek, u"positive"_s, u"habits"_s, false).showStrip);
    EXPECT_TRUE(f.build(kLastWeek, u"positive"_s, u"habits"_s, false).habitRows[0].strip.isEmpty());
    EXPECT_FALSE(f.build(kLastWeek, u"positive"_s, u"areas"_s, true).showStrip);
}

TEST(HabitsTabModel, AreaRows) {
    Fixture f;
    TaskList casa, salud, vacia;
    casa.id = u"casa"_s;
    casa.name = u"Casa & <b>jardín</b>"_s;
    casa.kind = u"group"_s;
    casa.emoji = u"🏡"_s;
    salud.id = u"salud"_s;
    salud.name = u"Salud"_s;
    salud.kind = u"vision"_s;
    vacia.id = u"vacia"_s;
    vacia.name = u"Vacía"_s;
    vacia.kind = u"group"_s;
    // The listed order differs from the expected rows, and two of the three areas own no habit.
    f.in.areas = {vacia, salud, casa};
    Habit a = daily(u"a"_s), b = daily(u"b"_s), c = daily(u"c"_s), d = daily(u"d"_s);
    a.areaId = u"casa"_s;
    b.areaId = u"casa"_s;
    // An area that is not in the list. This habit joins the one with no area at all in the "Sin
    // área" row.
    c.areaId = u"borrada"_s;
    for (const Habit& h : {a, b, c, d}) f.add(h);
    for (int i = 0; i < 7; ++i) f.day(a, kLastWeek.start().addDays(i));
    f.day(b, kLastWeek.start(), u"skipped"_s);
    f.day(b, kLastWeek.start().addDays(1));
    const HabitsTabModel m = f.build(kLastWeek, u"positive"_s, u"areas"_s);
    EXPECT_EQ(m.tableTitle, u"CADA ÁREA"_s);
    ASSERT_EQ(m.areaRows.size(), 2);  // no row for an area without habits
    EXPECT_EQ(m.areaRows[0].id, u"casa"_s);
    EXPECT_EQ(m.areaRows[0].name, u"🏡 Casa & <b>jardín</b>"_s);
    // One habit gives 7 of 7. The other has Monday skipped and Tuesday done, so 1 of 6, and
    // together 8 of 13. The counts are pooled, not the two rates averaged.
    EXPECT_EQ(m.areaRows[0].detail, u"2 hábitos · 8 de 13"_s);
    EXPECT_EQ(m.areaRows[0].rate, u"62 %"_s);  // 61.5 up
    // The bar uses the exact share, not the rounded 62 %.
    EXPECT_DOUBLE_EQ(m.areaRows[0].fill, 8.0 / 13);
    EXPECT_FALSE(m.areaRows[1].id.has_value());
    EXPECT_EQ(m.areaRows[1].name, u"Sin área"_s);
    EXPECT_EQ(m.areaRows[1].detail, u"2 hábitos · 0 de 14"_s);
    EXPECT_TRUE(m.habitRows.isEmpty());
}

TEST(HabitsTabModel, RelapseTotalsAndRows) {
    Fixture f;
    const Habit two = quitting(u"dos"_s, QDate(2026, 1, 1));
    const Habit one = quitting(u"una"_s, QDate(2026, 1, 1));
    const Habit late = quitting(u"tarde"_s, QDate(2026, 3, 5));  // from Thursday of last week
    for (const Habit& h : {two, one, late}) f.add(h);
    f.day(two, QDate(2026, 3, 3), u"failed"_s);
    f.day(two, QDate(2026, 3, 6), u"failed"_s);
    f.day(one, QDate(2026, 3, 4), u"failed"_s);
    const HabitsTabModel m = f.build(kLastWeek, u"negative"_s);
    ASSERT_EQ(m.view, HabitsTabView::negative);
    ASSERT_EQ(m.relapses.size(), 3);
    // For a habit to quit, a day without a log counts as clean: seven days less two failed ones
    // leave five, and 5 of 7 is 71 %.
    EXPECT_EQ(m.relapses[0].counts.done, 5);
    EXPECT_EQ(m.relapses[0].share, u"71 %"_s);
    EXPECT_TRUE(m.relapses[0].detail.startsWith(u"2 recaídas · racha "_s));
    EXPECT_TRUE(m.relapses[1].detail.startsWith(u"1 recaída · racha "_s));
    EXPECT_EQ(m.relapses[2].counts.due, 4);
    EXPECT_EQ(m.relapses[2].share, u"100 %"_s);
    EXPECT_EQ(m.totals.clean, 5 + 6 + 4);
    EXPECT_EQ(m.totals.relapses, 3);
    // The totals take the longest streak among the rows, whereas clean days and relapses are
    // summed.
    int current = 0, best = 0;
    for (const RelapseRow& r : m.relapses) {
        current = std::max(current, r.current);
        best = std::max(best, r.best);
        EXPECT_EQ(r.detail.endsWith(u" (máx. "_s + QString::number(r.best) + u")"_s), true);
    }
    EXPECT_EQ(m.totals.current, current);
    EXPECT_EQ(m.totals.best, best);
    EXPECT_GE(best, 8);  // "tarde" has been clean since 5 March
}

TEST(HabitsTabModel, AWeekEndingOnTheClockChangeScoresSevenDays) {
    // Europe/Madrid moves its clocks on Sunday 29 March 2026.
    Fixture f;
    const Habit h = daily(u"a"_s);
    f.add(h);
    for (int d = 23; d <= 29; ++d) f.day(h, QDate(2026, 3, d));
    const ProgressPeriod week = ProgressPeriod::containing(PeriodKind::week, QDate(2026, 3, 29));
    // Built from 2 April, so the week is past and ends on its own Sunday. That day has 23 hours,
    // so counting days from elapsed time in 24-hour steps would fall short of seven.
    const HabitsTabModel m = f.build(week, u"positive"_s, u"habits"_s, true, local(2026, 4, 2));
    EXPECT_EQ(m.last, QDate(2026, 3, 29));
    EXPECT_EQ(m.scores.size(), 7);
    EXPECT_EQ(m.summary.perfect, 7);
    EXPECT_EQ(m.habitRows[0].detail, u"7 de 7 · Cada día"_s);
}

TEST(HabitsTabModel, SharesRoundInIntegers) {
    // 29 of 200 is 14.5 and must round up, but in floating point 0.145 * 100 comes out just below
    // 14.5 and would give 14. A total of zero has no share, which differs from a share of 0.
    EXPECT_EQ(sharePercent(29, 200), 15);
    EXPECT_EQ(sharePercent(5, 6), 83);
    EXPECT_EQ(sharePercent(1, 8), 13);
    EXPECT_EQ(sharePercent(0, 3), 0);
    EXPECT_EQ(sharePercent(3, 0), std::nullopt);
}
