// The habit detail's model: header and metrics, the period card and its steps, the clean-time
// card, the month grid with its runs and counts, the notes, the history and the about rows.
#include <gtest/gtest.h>

#include "core/day_moments.h"
#include "core/habit_calendar.h"
#include "core/habit_fixtures.h"
#include "ui/habits/habit_detail_model.h"

using namespace verdanel;
using namespace verdanel::testing;

namespace {

// Counts as now throughout the file, in local time. Passing it in as dates::Now fixes today, so
// that streaks, day counts and the current month do not depend on the day the tests run.
const QDateTime kNow(QDate(2026, 3, 20), QTime(10, 0));  // a Friday
const QString kMorning = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Areas stay empty here, so a test that needs one fills HabitDetailData itself. Without a month
// the model picks one on its own; with the default day that is March 2026, which the month counts
// below rely on.
HabitDetailModel compute(const Habit& h, const QList<HabitLog>& logs, const QDate& day = kNow.date(),
                         std::optional<QDate> month = std::nullopt, const QDateTime& now = kNow) {
    HabitDetailData data;
    data.habit = h;
    data.logs = logs;
    data.moments = builtInHabitMoments();
    return HabitDetailModel::compute(data, day, month, dates::Now(now));
}

Habit counted(int target, QList<HabitChecklistItem> steps = {}) {
    Habit h = habitStarted(QDate(2025, 1, 1));
    h.name = QStringLiteral("Beber agua & <b>té</b>");
    h.target = target;
    h.unit = QStringLiteral("vasos");
    h.checklist = std::move(steps);
    return h;
}

// An empty cell is one with an invalid date; it becomes an empty string, so that positions in the
// list are still positions in the grid.
QStringList cellTexts(const HabitDetailMonth& m) {
    QStringList out;
    for (const HabitDetailCell& c : m.cells) out << (c.date.isValid() ? c.text : QString());
    return out;
}

}  // namespace

TEST(HabitDetailModel, HeaderPeriodAndMetricsByHabit) {
    // An archived counted habit without a log for the day.
    Habit archived = counted(5, {{"a", "Llenar la jarra"}, {"b", "Un vaso por comida"}});
    archived.archivedAt = kNow.addDays(-1).toUTC();
    // The second id matches none of the built-in moments, and the subtitle passes over it and
    // names the morning alone.
    archived.moments = {kMorning, QStringLiteral("gone-moment")};
    archived.reminderTime = QStringLiteral("08:30");
    HabitDetailModel m = compute(archived, {});
    ASSERT_TRUE(m.found);
    EXPECT_EQ(m.archiveLabel, "Recuperar");
    EXPECT_EQ(m.subtitle, "Cada día · Mañana · Recordatorio 08:30");
    EXPECT_EQ(m.periodTitle, "Viernes 20 de marzo");
    EXPECT_EQ(m.amountText, "0 / 5 vasos");
    EXPECT_EQ(m.amountInk, DetailInk::warn);
    EXPECT_FALSE(m.doneSelected || m.skippedSelected || m.failedSelected);
    EXPECT_TRUE(m.amountRow);
    EXPECT_FALSE(m.minusEnabled);
    EXPECT_EQ(m.plusLabel, "1 vasos");
    EXPECT_EQ(m.stepsTitle, "PASOS · 0/2");
    // The outer parentheses are for the preprocessor, which would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(m.steps, (QList<HabitDetailStep>{{"a", "Llenar la jarra", false}, {"b", "Un vaso por comida", false}}));
    EXPECT_FALSE(m.hero.has_value());

    // Active, done for the day with one step ticked, two days in a row.
    Habit active = counted(5, {{"a", "Llenar la jarra"}, {"b", "Un vaso por comida"}});
    HabitLog today = dayLog(active, kNow.date(), "done", 5);
    today.checkedItems = {"b"};
    m = compute(active, {today, dayLog(active, kNow.date().addDays(-1), "done", 5)});
    EXPECT_EQ(m.archiveLabel, "Archivar");
    EXPECT_EQ(m.amountText, "5 / 5 vasos");
    EXPECT_EQ(m.amountInk, DetailInk::accent);
    EXPECT_TRUE(m.doneSelected);
    EXPECT_TRUE(m.minusEnabled);
    EXPECT_EQ(m.stepsTitle, "PASOS · 1/2");
    EXPECT_TRUE(m.steps.at(1).ticked);
    // Today and yesterday are both done, which makes a streak of 2. A running streak is drawn in
    // the accent, while the streak of 0 further down keeps the plain ink.
    EXPECT_EQ(m.metrics.at(0), (HabitDetailMetric{"RACHA", "2", DetailInk::accent}));
    // A step removed after it was ticked does not count.
    today.checkedItems = {"b", "removed"};
    EXPECT_EQ(compute(active, {today}).stepsTitle, "PASOS · 1/2");

    // Target 1: no amount text, no amount row; a streak of 0 in ink.
    m = compute(counted(1), {dayLog(counted(1), kNow.date(), "skipped")});
    EXPECT_TRUE(m.amountText.isEmpty());
    EXPECT_FALSE(m.amountRow);
    EXPECT_TRUE(m.skippedSelected);
    EXPECT_EQ(m.metrics.at(0).ink, DetailInk::ink);

    // Weekly and monthly titles on 12 March 2026.
    Habit weekly = habitStarted(QDate(2025, 1, 1), "weekly");
    // The title shows the week in its ISO form. ISO weeks start on Monday, and week 1 of 2026
    // begins on 29 December 2025; 12 March is 73 days later, so 10 whole weeks have passed and it
    // lies in week 11.
    EXPECT_EQ(compute(weekly, {}, QDate(2026, 3, 12)).periodTitle, "Semana 2026-W11");
    EXPECT_EQ(compute(habitStarted(QDate(2025, 1, 1), "monthly"), {}, QDate(2026, 3, 12)).periodTitle, "Mes 2026-03");
    EXPECT_EQ(compute(weekly, {}, QDate(2026, 3, 12)).periodLabel, "Semana 11 de 2026");

    // Nothing counts yet: consistency "—".
    Habit future = habitStarted(kNow.date().addDays(3));
    m = compute(future, {});
    EXPECT_EQ(m.metrics.at(2), (HabitDetailMetric{"30 DÍAS", "—", DetailInk::ink}));
    // Consistency rounds to the nearest whole percent: 20 of 30 days is 67 %.
    Habit daily = habitStarted(QDate(2025, 1, 1));
    QList<HabitLog> logs;
    // The marks run from 10 March back to 19 February. 20 / 30 is 66.67 %, which cutting off the
    // decimals would turn into 66.
    for (int d = 0; d < 20; ++d) logs << dayLog(daily, kNow.date().addDays(-d - 10), "done");
    EXPECT_EQ(compute(daily, logs).metrics.at(2).value, "67 %");
}

TEST(HabitDetailModel, AHabitToQuitShowsDaysTheHeroAndNoSteps) {
    // The first date is the habit's first start, the second the start of the present clean run.
    // The extra hour puts the run clearly past ten whole days.
    Habit quit = negativeHabit(local(2026, 1, 1, 9), kNow.addDays(-10).addSecs(-3600));
    quit.checklist = {{"s", "Salir a caminar"}};
    quit.moments = {kMorning};
    // Today's failed mark is what makes the relapse undoable. It does not shorten the count: the
    // 10 days come from the start of the run.
    const HabitDetailModel m = compute(quit, {logFor(quit.id, isoDate(kNow.date()), "failed")});
    EXPECT_EQ(m.metrics.at(0).value, "10 d");
    EXPECT_EQ(m.metrics.at(1).value.right(2), " d");
    ASSERT_TRUE(m.hero.has_value());
    EXPECT_EQ(m.hero->days, 10);
    EXPECT_EQ(m.hero->milestone, "a 4 d de 14");
    // The next goal after 10 days is 14, so 4 are left and the progress stands at 10 / 14, about
    // 0.71.
    EXPECT_DOUBLE_EQ(m.hero->progress, 10.0 / 14);
    EXPECT_TRUE(m.hero->canUndoRelapse);
    EXPECT_TRUE(m.steps.isEmpty());
    EXPECT_TRUE(m.periodTitle.isEmpty());
    EXPECT_EQ(m.descriptionHint, "Añade por qué quieres dejarlo…");

    Habit old = negativeHabit(kNow.addDays(-1000), kNow.addDays(-1000));
    const HabitDetailModel longRun = compute(old, {});
    // At exactly 1000 days the goal shown is the one ahead, 1100, with the full 100 days left.
    EXPECT_EQ(longRun.hero->next, 1100);
    EXPECT_EQ(longRun.hero->milestone, "a 100 d de 1100");
    EXPECT_FALSE(longRun.hero->canUndoRelapse);
}

TEST(HabitDetailModel, MonthGridLeadsWithEmptiesAndJoinsRunsWithinAWeek) {
    Habit h = habitStarted(QDate(2025, 1, 1));
    // February 2026 starts on a Sunday: six empties, 28 days, one empty.
    HabitDetailMonth feb = habitDetailMonth(h, {}, QDate(2026, 2, 1), dates::Now(kNow));
    // Weeks start on Monday and the grid is filled up to whole rows: 6 + 28 + 1 = 35 cells, five
    // weeks. The 1st therefore sits at index 6 and the 28th at 6 + 27 = 33.
    ASSERT_EQ(feb.cells.size(), 35);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(feb.cells.at(i).date.isValid());
    EXPECT_EQ(feb.cells.at(6).date, QDate(2026, 2, 1));
    EXPECT_EQ(feb.cells.at(33).date, QDate(2026, 2, 28));
    EXPECT_FALSE(feb.cells.at(34).date.isValid());
    EXPECT_EQ(feb.title, "Febrero 2026");
    EXPECT_TRUE(feb.nextEnabled);
    // June 2026 starts on a Monday: no empty cell before the 1st.
    EXPECT_EQ(habitDetailMonth(h, {}, QDate(2026, 6, 1), dates::Now(kNow)).cells.first().date, QDate(2026, 6, 1));

    // Done Friday 6 to Monday 9 March; Wednesday 11 done alone between pending days; a skip, a
    // failure and half an amount.
    h.target = 3;
    // With the target of 3, the pending log with the value 1 on the 4th counts as partly done.
    QList<HabitLog> logs;
    for (int d : {6, 7, 8, 9, 11}) logs << dayLog(h, QDate(2026, 3, d), "done", 3);
    logs << dayLog(h, QDate(2026, 3, 2), "skipped") << dayLog(h, QDate(2026, 3, 3), "failed")
         << dayLog(h, QDate(2026, 3, 4), "pending", 1);
    const HabitDetailMonth march = habitDetailMonth(h, logs, QDate(2026, 3, 1), dates::Now(kNow));
    // Looks a cell up by date, as its index depends on the month's leading empties. A day that is
    // not found gives a default cell, whose date is invalid.
    auto cell = [&](int day) {
        for (const HabitDetailCell& c : march.cells)
            if (c.date == QDate(2026, 3, day)) return c;
        return HabitDetailCell{};
    };
    struct Join {
        int day;
        bool left, right;
    };
    // A side joins when the neighbouring day is also done and lies in the same row. The 8th is a
    // Sunday and the 9th a Monday, so the run breaks between them although both are done; the 9th
    // has no join to the right because the 10th has no mark.
    for (const Join& j : {Join{6, false, true}, Join{7, true, true}, Join{8, true, false}, Join{9, false, false},
                          Join{11, false, false}}) {
        SCOPED_TRACE(j.day);
        EXPECT_EQ(cell(j.day).state, HabitDayState::done);
        EXPECT_EQ(cell(j.day).joinLeft, j.left);
        EXPECT_EQ(cell(j.day).joinRight, j.right);
        EXPECT_EQ(cell(j.day).fill, DetailInk::accent);
        EXPECT_EQ(cell(j.day).textInk, DetailInk::onAccent);
    }
    EXPECT_EQ(cell(2).text, "→");
    EXPECT_EQ(cell(3).text, "×");
    EXPECT_EQ(cell(3).textInk, DetailInk::danger);
    // 1 of 3 gets the soft warning fill; a past day with no log, such as the 5th, stays on the
    // panel colour and keeps its number.
    EXPECT_EQ(cell(4).fill, DetailInk::warnSoft);
    EXPECT_EQ(cell(5).fill, DetailInk::panel);
    EXPECT_EQ(cell(5).text, "5");
    EXPECT_TRUE(cell(20).today);
    EXPECT_TRUE(cell(20).interactive);
    // After today: no state, no reaction; the current month's next button is disabled.
    EXPECT_EQ(cell(21).state, HabitDayState::none);
    EXPECT_FALSE(cell(21).interactive);
    EXPECT_EQ(cell(21).textInk, DetailInk::inkFaint);
    // The shown month is the one that holds today, so stepping on would reach nothing but days
    // that do not react yet.
    EXPECT_FALSE(march.nextEnabled);

    // Before the start date: no state, no reaction.
    Habit late = habitStarted(QDate(2026, 3, 10));
    const HabitDetailMonth started = habitDetailMonth(late, {}, QDate(2026, 3, 1), dates::Now(kNow));
    const QStringList texts = cellTexts(started);
    // 1 March 2026 is a Sunday, hence six empties. Days before the start keep their number
    // although they do not react.
    ASSERT_EQ(texts.mid(0, 10), (QStringList{"", "", "", "", "", "", "1", "2", "3", "4"}));
    for (const HabitDetailCell& c : started.cells) {
        if (!c.date.isValid()) continue;
        EXPECT_EQ(c.interactive, c.date >= QDate(2026, 3, 10) && c.date <= kNow.date()) << c.date.toString().toStdString();
        if (c.date < QDate(2026, 3, 10)) {
            EXPECT_EQ(c.state, HabitDayState::none);
        }
    }
}

TEST(HabitDetailModel, MonthCountsCompareWithTheMonthBefore) {
    Habit h = habitStarted(QDate(2025, 1, 1));
    QList<HabitLog> logs;
    // February: 12 done, 1 failed, 4 skipped. March (up to the 20th): 9 done, 3 failed.
    for (int d = 1; d <= 12; ++d) logs << dayLog(h, QDate(2026, 2, d), "done");
    logs << dayLog(h, QDate(2026, 2, 13), "failed");
    for (int d = 14; d <= 17; ++d) logs << dayLog(h, QDate(2026, 2, d), "skipped");
    for (int d = 1; d <= 9; ++d) logs << dayLog(h, QDate(2026, 3, d), "done");
    for (int d = 10; d <= 12; ++d) logs << dayLog(h, QDate(2026, 3, d), "failed");
    const QList<HabitDetailCount> counts = compute(h, logs).month.counts;
    ASSERT_EQ(counts.size(), 4);
    struct Expect {
        QString label, value, delta;
        DetailInk ink, deltaInk;
    };
    // MES: 9 of 20 = 45 % against 12 of 24 = 50 %.
    const QList<Expect> want{{"HECHOS", "9", "−3", DetailInk::accent, DetailInk::danger},
                             {"FALLADOS", "3", "+2", DetailInk::danger, DetailInk::danger},
                             {"SALTADOS", "0", "−4", DetailInk::inkMuted, DetailInk::inkFaint},
                             {"MES", "45 %", "−5 %", DetailInk::accent, DetailInk::danger}};
    // The rate divides by the due days up to today less the skipped ones. February has 28 - 4 =
    // 24. March has 20, of which the 13th to the 20th have no log and still count. The change in
    // MES is the difference of the two rates, 45 - 50 = -5.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].label.toStdString());
        EXPECT_EQ(counts[i].label, want[i].label);
        EXPECT_EQ(counts[i].value, want[i].value);
        EXPECT_EQ(counts[i].deltaText(), want[i].delta);
        EXPECT_EQ(counts[i].ink, want[i].ink);
        // The delta's colour tells whether the change is welcome, not which way it goes: fewer
        // done and more failed are both danger, and the drop in skips stays faint.
        EXPECT_EQ(counts[i].deltaInk(), want[i].deltaInk);
    }

    // A habit to quit: relapses falling from 2 to 0 is good news; none shows in inkMuted.
    Habit quit = negativeHabit(local(2025, 6, 1, 9), local(2026, 2, 20, 9));
    const QList<HabitLog> relapses{logFor(quit.id, "2026-02-10", "failed"), logFor(quit.id, "2026-02-19", "failed")};
    const QList<HabitDetailCount> q = compute(quit, relapses).month.counts;
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0].label, "DÍAS LIMPIOS");
    EXPECT_EQ(q[1].label, "RECAÍDAS");
    EXPECT_EQ(q[1].value, "0");
    EXPECT_EQ(q[1].ink, DetailInk::inkMuted);
    EXPECT_EQ(q[1].deltaText(), "−2");
    EXPECT_EQ(q[1].deltaInk(), DetailInk::accent);

    // Every due day skipped: no rate, "—" and no delta.
    Habit skipper = habitStarted(QDate(2026, 3, 18));
    QList<HabitLog> skips;
    // The habit starts on the 18th, so its due days up to today are these three. Taking the
    // skipped ones out leaves nothing to divide by.
    for (int d = 18; d <= 20; ++d) skips << dayLog(skipper, QDate(2026, 3, d), "skipped");
    const HabitDetailCount rate = compute(skipper, skips).month.counts.at(3);
    EXPECT_EQ(rate.value, "—");
    EXPECT_TRUE(rate.deltaText().isEmpty());
}

TEST(HabitDetailModel, HistoryListsMarkedPeriodsNewestFirst) {
    Habit h = counted(5);
    HabitLog relapse = dayLog(h, QDate(2026, 3, 18), "failed");
    // The moment is converted to UTC for the log and shown in local time, so 22:15 has to come
    // back whatever time zone the test runs in.
    relapse.relapsedAt = QDateTime(QDate(2026, 3, 18), QTime(22, 15)).toUTC();
    relapse.note = QStringLiteral("Cena con <i>amigos</i> & vino");
    // The logs are handed over out of order, so the sorting is the function's own work. The
    // pending log with the value 0 marks nothing and drops out: five logs give four lines.
    const QList<HabitDetailHistoryLine> lines =
        habitDetailHistory(h, {dayLog(h, QDate(2026, 3, 17), "pending", 2), dayLog(h, QDate(2026, 3, 16), "pending", 0),
                               relapse, dayLog(h, QDate(2026, 3, 19), "done", 5),
                               dayLog(h, QDate(2026, 3, 15), "skipped")});
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].periodKey, "2026-03-19");
    EXPECT_EQ(lines[0].detail, "Hecho · 5/5");
    EXPECT_EQ(lines[1].detail, "Fallado · 0/5 · 22:15");
    EXPECT_EQ(lines[1].note, relapse.note);
    EXPECT_EQ(lines[2].detail, "A medias · 2/5");
    EXPECT_EQ(lines[2].ink, DetailInk::warn);
    EXPECT_EQ(lines[3].detail, "Saltado · 0/5");
    EXPECT_EQ(lines[3].ink, DetailInk::inkMuted);

    Habit quit = negativeHabit(local(2025, 1, 1), local(2026, 3, 19));
    relapse.habitId = quit.id;
    // The same log under a habit to quit reads as a relapse and carries no amount.
    EXPECT_EQ(habitDetailHistory(quit, {relapse}).at(0).detail, "Recaída · 22:15");

    QList<HabitLog> many;
    for (int d = 0; d < 120; ++d) many << dayLog(h, QDate(2025, 6, 1).addDays(d), "done", 5);
    const QList<HabitDetailHistoryLine> shown = habitDetailHistory(h, many);
    // From day 119 down to day 30 is 90 lines: the limit cuts off the oldest 30 of the 120 logs
    // and keeps the newest.
    ASSERT_EQ(shown.size(), kHabitDetailHistoryMax);
    EXPECT_EQ(shown.first().periodKey, isoDate(QDate(2025, 6, 1).addDays(119)));
    EXPECT_EQ(shown.last().periodKey, isoDate(QDate(2025, 6, 1).addDays(30)));
}

TEST(HabitDetailModel, OtherNotesLeaveOutTheShownPeriodAndBlankNotes) {
    Habit h = counted(1);
    auto noted = [&](int day, const QString& note) {
        HabitLog l = dayLog(h, QDate(2026, 3, day), "done");
        l.note = note;
        return l;
    };
    // The shown period is the 20th, the default day, so its note "hoy" is not one of the others.
    // Blanks matter just for telling an empty note: " a medias " is kept with its spaces.
    const HabitDetailModel m = compute(h, {noted(10, " a medias "), noted(20, "hoy"), noted(12, "   "),
                                           noted(15, "<b>no</b> & sí")});
    ASSERT_EQ(m.otherNotes.size(), 2);
    EXPECT_EQ(m.otherNotes[0].periodKey, "2026-03-15");
    EXPECT_EQ(m.otherNotes[0].note, "<b>no</b> & sí");
    EXPECT_EQ(m.otherNotes[1].note, " a medias ");
    EXPECT_EQ(m.periodLabel, habitPeriodLabel("2026-03-20"));
}

TEST(HabitDetailModel, AboutRowsByKind) {
    Habit h = counted(8, {{"a", "Llenar la jarra"}, {"b", "Un vaso por comida"}});
    h.reminderTime = QStringLiteral("09:00");
    h.areaId = QStringLiteral("area-1");
    h.endStreak = 30;
    HabitDetailData data;
    data.habit = h;
    data.moments = builtInHabitMoments();
    TaskList area;
    area.id = QStringLiteral("area-1");
    area.name = QStringLiteral("Salud & casa");
    area.kind = QStringLiteral("group");
    area.emoji = QStringLiteral("🍎");
    data.areas = {area};
    HabitDetailModel m = HabitDetailModel::compute(data, kNow.date(), std::nullopt, dates::Now(kNow));
    // The rows have a fixed order, and an unset moment still gets a row, worded as any hour. The
    // end row takes its text from habitEndLabel, here for a habit with an end streak of 30.
    EXPECT_EQ(m.about, (QList<HabitDetailAboutRow>{{"Repetición", "Cada día"},
                                                   {"Meta", "8 vasos"},
                                                   {"Momento del día", "A cualquier hora"},
                                                   {"Recordatorio", "09:00"},
                                                   {"Área", "🍎 Salud & casa"},
                                                   {"Pasos", "Llenar la jarra · Un vaso por comida"},
                                                   {"Empezó", "1 de enero de 2025"},
                                                   {"Creado", "1 de enero de 2025"},
                                                   {"Cuándo termina", habitEndLabel(h)}}));
    EXPECT_EQ(m.descriptionHint, "Añade por qué lo haces…");

    // A habit to quit: its first start, no goal, moments or end; unparsable creation reads "—";
    // an area that is gone shows no row.
    Habit quit = negativeHabit(local(2024, 5, 3, 9), local(2026, 3, 1, 9));
    quit.createdAt = QDateTime();
    quit.areaId = QStringLiteral("gone");
    // The area list still holds area-1; it is the habit's own area id that finds no match.
    data.habit = quit;
    m = HabitDetailModel::compute(data, kNow.date(), std::nullopt, dates::Now(kNow));
    EXPECT_EQ(m.about, (QList<HabitDetailAboutRow>{
                           {"Repetición", "Para dejar"}, {"Empezó", "3 de mayo de 2024"}, {"Creado", "—"}}));
}

TEST(HabitDetailModel, AMissingHabitIsNotFound) {
    EXPECT_FALSE(HabitDetailModel::compute(HabitDetailData{}, kNow.date(), std::nullopt, dates::Now(kNow)).found);
}
