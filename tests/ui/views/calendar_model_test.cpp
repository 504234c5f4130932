// The calendar's model as tables on a fixed clock: navigation arithmetic, titles, the day order,
// month cells, repeat previews and the agenda's lists.
#include <gtest/gtest.h>

#include "ui/views/calendar_model.h"

using namespace verdanel;

namespace {

// The id doubles as the title, so a test of the order by title can compare ids. Without a due date
// the task is undated.
Task dated(const char* id, std::optional<QDate> due, std::optional<QString> time = std::nullopt) {
    Task t;
    t.id = t.title = QString::fromUtf8(id);
    t.listId = QStringLiteral("L");
    t.dueDate = due;
    t.dueTime = std::move(time);
    return t;
}

// Works on a copy: done(weekly) leaves the caller's weekly open.
Task done(Task t) {
    t.completedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    return t;
}

// The month is derived from the selected day, so the two cannot disagree: 17 March selects the
// month of 1 March. The clock stands at noon unless given, which matters for tasks with a time
// today.
CalendarModel modelAt(const QList<Task>& tasks, QDate today, QDate day, bool week = false, QTime time = QTime(12, 0)) {
    CalendarInputs in;
    in.tasks = tasks;
    in.now = QDateTime(today, time);
    in.month = QDate(day.year(), day.month(), 1);
    in.day = day;
    in.week = week;
    in.canEdit = [](const Task&) { return true; };
    return CalendarModel::compute(in);
}

// The model's lists hold indexes into its own tasks, so idx has to come from the same model.
QStringList ids(const CalendarModel& m, const QList<int>& idx) {
    QStringList out;
    for (int i : idx) out << m.tasks[i].id;
    return out;
}

}  // namespace

TEST(CalendarModel, MonthStepsClampTheDayAndGridsHaveFourToSixRows) {
    struct Case {
        QDate from;
        int delta;
        QDate to;
    };
    // A day the target month lacks becomes its last one: 31 January leads to the 28th, or the 29th
    // in the leap year 2028. The last case crosses the year without clamping.
    const QList<Case> cases = {
        {QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},
        {QDate(2028, 1, 31), 1, QDate(2028, 2, 29)},
        {QDate(2026, 3, 31), -1, QDate(2026, 2, 28)},
        {QDate(2026, 12, 15), 1, QDate(2027, 1, 15)},
    };
    for (const Case& c : cases) EXPECT_EQ(calendarStepMonth(c.from, c.delta), c.to) << c.from.toString().toStdString();

    EXPECT_EQ(calendarMonthRows(QDate(2027, 2, 1)), 4);  // begins on a Monday, 28 days
    EXPECT_EQ(calendarMonthRows(QDate(2026, 3, 1)), 6);  // begins on a Sunday, 31 days
    // April begins on a Wednesday: 2 days before it and 30 of its own make 32, which need five
    // weeks.
    EXPECT_EQ(calendarMonthRows(QDate(2026, 4, 1)), 5);
    const CalendarModel feb = modelAt({}, QDate(2027, 2, 10), QDate(2027, 2, 10));
    EXPECT_EQ(feb.boardDays.size(), 28);
    EXPECT_EQ(feb.boardDays.first(), QDate(2027, 2, 1));
    const CalendarModel march = modelAt({}, QDate(2026, 3, 10), QDate(2026, 3, 10));
    // 1 March is a Sunday, so the grid reaches back to Monday 23 February; six rows are 42 days
    // and end on 5 April.
    EXPECT_EQ(march.gridStart, QDate(2026, 2, 23));
    EXPECT_EQ(march.boardDays.last(), QDate(2026, 4, 5));
}

TEST(CalendarModel, TitlesWeekNamesAndHeaders) {
    EXPECT_EQ(calendarMonthTitle(QDate(2026, 3, 1)), "Marzo 2026");
    EXPECT_EQ(calendarWeekName(QDate(2026, 3, 2)), "2–8 de marzo 2026");
    EXPECT_EQ(calendarWeekName(QDate(2026, 3, 30)), "30 de marzo – 5 de abril de 2026");
    // A week across the turn of the year carries the year of its last day.
    EXPECT_EQ(calendarWeekName(QDate(2026, 12, 28)), "28 de diciembre – 3 de enero de 2027");
    // 3 January 2027 is a Sunday, the last day of its week, so the start lies six days back in the
    // old year.
    EXPECT_EQ(calendarWeekStart(QDate(2027, 1, 3)), QDate(2026, 12, 28));

    // Across the spring change (29 March 2026 in Madrid) the weekdays stay whole days.
    QStringList header;
    for (int i = 0; i < 7; ++i) header << calendarWeekdayHeader(QDate(2026, 3, 23).addDays(i));
    EXPECT_EQ(header, QStringList({"LUN", "MAR", "MIÉ", "JUE", "VIE", "SÁB", "DOM"}));
    const QDate saturday(2026, 3, 28);
    EXPECT_EQ(calendarDayTitle(saturday, saturday), "Hoy");
    EXPECT_EQ(calendarDayTitle(saturday, QDate(2026, 3, 29)), "Mañana");
    EXPECT_EQ(calendarDayTitle(saturday, QDate(2026, 3, 30)), "Lunes");
    // The same across the autumn change, on Sunday 25 October 2026: a day of 25 hours is still one
    // day back. In the next line the distance is two days, so the weekday's name is used.
    EXPECT_EQ(calendarDayTitle(QDate(2026, 10, 26), QDate(2026, 10, 25)), "Ayer");
    EXPECT_EQ(calendarDayTitle(QDate(2026, 10, 24), QDate(2026, 10, 26)), "Lunes");
}

TEST(CalendarModel, TheOpenCountLeavesOutDoneTasksAndNeighbouringMonths) {
    const QList<Task> tasks = {dated("a", QDate(2026, 3, 2)), done(dated("b", QDate(2026, 3, 3))),
                               dated("c", QDate(2026, 2, 27)),  // shown in the grid, not of March
                               dated("d", QDate(2026, 4, 2)), dated("e", QDate(2026, 3, 31))};
    const CalendarModel month = modelAt(tasks, QDate(2026, 3, 10), QDate(2026, 3, 10));
    // "a" and "e" remain: "b" is done, "c" belongs to February and "d" to April.
    EXPECT_EQ(month.openCount, 2);
    EXPECT_EQ(month.countText, "2 pendientes este mes");
    const CalendarModel week = modelAt(tasks, QDate(2026, 3, 10), QDate(2026, 3, 4), true);
    // The week of 4 March runs from the 2nd to the 8th and holds "a" and the done "b", which
    // leaves one and the singular form.
    EXPECT_EQ(week.countText, "1 pendiente esta semana");
    EXPECT_EQ(week.title, "2–8 de marzo 2026");
    const CalendarModel empty = modelAt(tasks, QDate(2026, 3, 10), QDate(2026, 3, 10).addDays(7), true);
    EXPECT_EQ(empty.countText, "Nada pendiente esta semana");
    EXPECT_EQ(modelAt({}, QDate(2026, 3, 10), QDate(2026, 3, 10)).countText, "Nada pendiente este mes");
}

TEST(CalendarModel, TheDayOrderAndTones) {
    const QDate day(2026, 3, 10);
    Task late = dated("Zeta", day, "09:00"), star = dated("zeta", day, "09:00"), lower = dated("alfa", day, "09:00"),
         untimed = dated("Alfa", day), closed = done(dated("Aaa", day, "08:00"));
    star.isImportant = true;
    const CalendarModel m = modelAt({closed, untimed, lower, late, star}, day, day, false, QTime(9, 30));
    // Open first; timed before untimed; at the same time important first, then by UTF-16 units.
    EXPECT_EQ(ids(m, m.tasksOn(day)), QStringList({"zeta", "Zeta", "alfa", "Alfa", "Aaa"}));
    // Tones run parallel to the model's tasks, so a task's index is needed to find its tone.
    const QHash<QString, int> at = [&] {
        QHash<QString, int> h;
        for (int i = 0; i < m.tasks.size(); ++i) h.insert(m.tasks[i].id, i);
        return h;
    }();
    // Being done outweighs being late: 08:00 has passed, yet the tone is the faint one.
    EXPECT_EQ(m.tones[at["Aaa"]], (CalendarTone{&TolvaTokens::inkFaint, &TolvaTokens::panel}));
    // Late outweighs important: this task is both and gets the danger tone, while the important
    // one due tomorrow gets the warning tone.
    EXPECT_EQ(m.tones[at["zeta"]], (CalendarTone{&TolvaTokens::danger, &TolvaTokens::dangerSoft}));  // 09:00 < 09:30
    EXPECT_EQ(m.tones[at["Alfa"]], (CalendarTone{&TolvaTokens::accent, &TolvaTokens::accentSoft}));
    Task future = dated("f", day.addDays(1));
    future.isImportant = true;
    EXPECT_EQ(modelAt({future}, day, day).tones[0], (CalendarTone{&TolvaTokens::warn, &TolvaTokens::warnSoft}));
    // A done task gets no dot; at most three dots.
    const CalendarModel dots = modelAt({closed, dated("1", day), dated("2", day), dated("3", day), dated("4", day)}, day, day);
    EXPECT_EQ(ids(dots, dots.dots(day)), QStringList({"1", "2", "3"}));
}

TEST(CalendarModel, MonthCellsShowWhatFitsThenMoreOrPreviews) {
    EXPECT_EQ(calendarSlots(27), 0);
    // The first 28 of the height are taken, and each slot needs a full 21 more: 91 gives 3, while
    // 90.5 leaves 62.5 and gives 2. The count stops at 12 however tall the cell is.
    EXPECT_EQ(calendarSlots(28 + 3 * 21), 3);
    EXPECT_EQ(calendarSlots(28 + 3 * 21 - 0.5), 2);
    EXPECT_EQ(calendarSlots(2000), 12);

    const QDate day(2026, 3, 9);  // a Monday
    QList<Task> five;
    for (const char* id : {"a", "b", "c", "d", "e"}) five << dated(id, day);
    // Both repeat daily from an earlier day, so each has a preview on the 9th but no chip of its
    // own there.
    Task daily = dated("w", day.addDays(-7)), other = dated("x", day.addDays(-1));
    daily.recurrence = other.recurrence = QStringLiteral("FREQ=DAILY;INTERVAL=1");
    struct Case {
        const char* name;
        int tasks;
        int room;
        int chips;
        int more;
        int ghosts;
    };
    // When the tasks do not fit, one slot goes to the "more" line: five in three slots give 2
    // chips and 3 more. Three fit exactly and need no such line. Previews only fill slots left
    // over, here two beside a single task.
    const QList<Case> cases = {
        {"5 tasks, room for 3", 5, 3, 2, 3, 0},
        {"3 tasks, room for 3", 3, 3, 3, 0, 0},
        {"1 task, room for 3", 1, 3, 1, 0, 2},
        {"2 tasks, no room", 2, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Task> tasks = five.mid(0, c.tasks);
        tasks << daily << other;
        const CalendarCellContent cell = modelAt(tasks, day, day).cell(day, c.room);
        EXPECT_EQ(cell.chips.size(), c.chips);
        EXPECT_EQ(cell.more, c.more);
        EXPECT_EQ(cell.ghosts.size(), c.ghosts);
    }
}

TEST(CalendarModel, RepeatPreviewsFollowTheRuleUpToTheEndDay) {
    const QDate monday(2026, 3, 2);
    const auto previews = [&](Task t, QDate today = QDate(2026, 3, 2)) {
        const CalendarModel m = modelAt({t}, today, today);
        QList<QDate> out;
        for (auto it = m.ghostMap.cbegin(); it != m.ghostMap.cend(); ++it) out << it.key();
        // Sorted, so that the comparison does not depend on the order in which the map yields its
        // days.
        std::sort(out.begin(), out.end());
        return out;
    };
    Task weekly = dated("w", monday);
    weekly.recurrence = QStringLiteral("FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;COUNT=3");
    // COUNT includes the task itself: 2 March is the first of three, which leaves two previews.
    EXPECT_EQ(previews(weekly), QList<QDate>({QDate(2026, 3, 9), QDate(2026, 3, 16)}));
    Task fromDone = weekly;
    // A repeat counted from completion has no known next date while the task is open.
    fromDone.recurFrom = QStringLiteral("completion");
    EXPECT_TRUE(previews(fromDone).isEmpty());
    Task broken = weekly;
    broken.recurrence = QStringLiteral("FREQ=SOMETIMES");
    // A rule that cannot be read gives no previews, and the rest of the model is still computed.
    EXPECT_TRUE(previews(broken).isEmpty());
    Task once = weekly;
    once.recurrence = QStringLiteral("FREQ=DAILY;INTERVAL=1;COUNT=1");
    // With a count of one, the task itself is the only occurrence.
    EXPECT_TRUE(previews(once).isEmpty());
    EXPECT_TRUE(previews(done(weekly)).isEmpty());
    // Unbounded: up to the 14th of the next month (the later end here).
    Task daily = dated("d", QDate(2026, 3, 20));
    daily.recurrence = QStringLiteral("FREQ=DAILY;INTERVAL=1");
    const QList<QDate> d = previews(daily);
    EXPECT_EQ(d.first(), QDate(2026, 3, 21));
    EXPECT_EQ(d.last(), QDate(2026, 4, 14));
    // Due long ago: its 63 previews all fall before the month shown.
    daily.dueDate = QDate(2025, 1, 1);
    // The previews are counted from the due date, not from today: 63 days after 1 January 2025 is
    // 5 March 2025.
    EXPECT_EQ(previews(daily).last(), QDate(2025, 3, 5));
    // The end follows the selected day and not today: a day in December gives 14 January of the
    // next year, even with today in March.
    EXPECT_EQ(modelAt({}, QDate(2026, 3, 30), QDate(2026, 12, 30), true).endDay, QDate(2027, 1, 14));
}

TEST(CalendarModel, TheAgendaListsOverdueTheDaysAheadAndUndatedTasks) {
    const QDate today(2026, 3, 10);
    // Nothing but today: only today's header comes.
    const CalendarModel bare = modelAt({}, today, today);
    EXPECT_EQ(bare.agendaDays, QList<QDate>({today}));
    EXPECT_TRUE(bare.overdue.isEmpty());

    // A step without a date stays out of the undated list, while the dated one below does bring
    // its day into the agenda.
    Task step = dated("step", std::nullopt);
    step.parentId = QStringLiteral("p");
    Task datedStep = dated("datedStep", today.addDays(3));
    datedStep.parentId = QStringLiteral("p");
    const QList<Task> tasks = {dated("old", today.addDays(-5)), dated("older", today.addDays(-9)),
                               dated("yesterday", today.addDays(-1)), done(dated("oldDone", today.addDays(-2))),
                               done(dated("tomorrowDone", today.addDays(1))), dated("undated", std::nullopt),
                               done(dated("undatedDone", std::nullopt)), step, datedStep};
    const CalendarModel m = modelAt(tasks, today, today);
    // Oldest first, and without "oldDone": a completed task is not overdue.
    EXPECT_EQ(ids(m, m.overdue), QStringList({"older", "old", "yesterday"}));
    // Today is listed although nothing is due on it. Tomorrow is there for a done task alone, so
    // completion does not take a day off the agenda.
    EXPECT_EQ(m.agendaDays, QList<QDate>({today, today.addDays(1), today.addDays(3)}));
    EXPECT_EQ(ids(m, m.noDate), QStringList({"undated"}));

    // A past day selected: only what is due before it is overdue; later days follow under their own.
    const CalendarModel past = modelAt(tasks, today, today.addDays(-6));
    EXPECT_EQ(ids(past, past.overdue), QStringList({"older"}));
    // "old" is due on the day after the selected one, so it moves from overdue to a day of its
    // own. Today is missing, as it is neither the selected day nor has a task due.
    EXPECT_EQ(past.agendaDays, QList<QDate>({today.addDays(-6), today.addDays(-5), today.addDays(-2), today.addDays(-1),
                                             today.addDays(1), today.addDays(3)}));
}
