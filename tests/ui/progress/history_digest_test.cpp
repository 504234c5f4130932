// The history tab's pure parts: the digest of a period (entries by game day, groups and their
// counters, habit counts, shells), its headers and day lines, the summary card's figures and
// habit rows, and the copy as text.
#include "core/habit_fixtures.h"
#include "ui/progress/history_digest.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::testing;
using namespace Qt::Literals::StringLiterals;

namespace {

using K = PeriodKind;

// Any day of the week will do; the period runs from its Monday.
ProgressPeriod week(int y, int m, int d) { return ProgressPeriod::containing(K::week, QDate(y, m, d)); }
ProgressPeriod month(int y, int m) { return ProgressPeriod::containing(K::month, QDate(y, m, 1)); }
ProgressPeriod year(int y) { return ProgressPeriod::containing(K::year, QDate(y, 1, 1)); }

// The title doubles as the id, so titles within one test must differ. The local time is stored in
// UTC, which makes the digest convert it back before choosing a day.
Task doneTask(const QString& title, const QDateTime& at, const QString& listId = u"casa"_s) {
    Task t;
    t.id = title;
    t.title = title;
    t.listId = listId;
    t.completedAt = at.toUTC();
    return t;
}

// The done count is fixed at 1, which gives the "1 tarea hecha" of the subtitles. Without a start
// date no duration can be told.
TaskList harvested(const QString& name, const QDateTime& at, std::optional<QDate> start = std::nullopt) {
    TaskList p;
    p.id = u"p-"_s + name;
    p.name = name;
    p.kind = u"project"_s;
    p.status = u"harvested"_s;
    p.harvestedAt = at.toUTC();
    p.startDate = start;
    p.doneCount = 1;
    return p;
}

// The kind is also the id, so a test can hold one item of each kind.
GardenItem work(const QString& kind, int level, const QDateTime& created) {
    GardenItem g;
    g.id = kind;
    g.kind = kind;
    g.level = level;
    g.createdAt = created.toUTC();
    return g;
}

// Works on a copy, so a habit can be derived from another and keep its remaining fields, such as
// the archive date.
Habit named(Habit h, const QString& id, const QString& name) {
    h.id = id;
    h.name = name;
    return h;
}

// The log is keyed by the calendar date of the moment, with no four-hour shift, so times after
// 04:00 keep the key and the game day in agreement.
HabitLog relapse(const Habit& h, const QDateTime& at) {
    HabitLog l = dayLog(h, at.date(), u"failed"_s);
    l.relapsedAt = at.toUTC();
    return l;
}

// The day is given directly and not derived from a time, so it is already the game day and may
// also be null.
Reward shells(const QDate& day, int amount, const QString& reason = u"tarea"_s) {
    Reward r;
    r.day = day;
    r.amount = amount;
    r.reason = reason;
    return r;
}

HabitLogsByHabit byHabit(const QList<HabitLog>& logs) {
    HabitLogsByHabit out;
    for (const HabitLog& l : logs) out[l.habitId].append(l);
    return out;
}

// Keeps the digest's own order, so comparing the result also checks that days run from newest to
// oldest.
QStringList dayKeys(const HistoryDigest& d) {
    QStringList out;
    for (const HistoryDay& day : d.days()) out << isoDate(day.date);
    return out;
}

}  // namespace

TEST(HistoryDigest, GathersByGameDayKindAndSearch) {
    const QDateTime now = local(2025, 3, 12);  // a Wednesday
    const Habit reading = named(habitStarted(QDate(2025, 1, 1)), u"leer"_s, u"Leer"_s);
    const Habit smoking = named(negativeHabit(local(2025, 1, 1), local(2025, 1, 1)), u"fumar"_s, u"Tabaco"_s);
    HistoryInputs in;
    in.habits = {reading, smoking};
    in.tasks = {doneTask(u"Pan & <b>leche</b>"_s, local(2025, 3, 10, 2, 30)),  // Monday 02:30: Sunday's
                doneTask(u"Llamar"_s, local(2025, 3, 11, 9))};
    in.projects = {harvested(u"Huerto"_s, local(2025, 3, 11, 10))};
    in.logs = byHabit({dayLog(reading, QDate(2025, 3, 12), u"done"_s), relapse(smoking, local(2025, 3, 10, 20))});
    in.rewards = {shells(QDate(2025, 3, 12), 3), shells(QDate(2025, 3, 9), 5)};

    HistoryDigest d = HistoryDigest::build(in, week(2025, 3, 10), HistoryKind::all, {}, now);
    // Wednesday has just a habit, Tuesday a task and a harvest, Monday just a relapse: any of
    // these is enough to list a day. Days with nothing are left out.
    EXPECT_EQ(dayKeys(d), (QStringList{u"2025-03-12"_s, u"2025-03-11"_s, u"2025-03-10"_s}));
    EXPECT_EQ(d.totalTasks, 1);
    EXPECT_EQ(d.totalHitos, 1);
    // In a week each group is one day, so index 1 is Tuesday. Entries inside a day also run from
    // newest to oldest.
    EXPECT_EQ(d.groups[1].days[0].entries[0].type, HistoryEntry::Type::harvest);  // 10:00 before 09:00
    const HistoryDay monday = d.groups[2].days[0];
    EXPECT_EQ(monday.relapses, QStringList{u"Tabaco"_s});
    // A lone relapse: its segment alone, no title in a week.
    const HistoryDayLine line = historyDayLine(monday, week(2025, 3, 10), now);
    EXPECT_TRUE(line.title.isEmpty());
    EXPECT_TRUE(line.habits.isEmpty());
    EXPECT_EQ(line.relapses, u"1 recaída"_s);
    EXPECT_EQ(line.tooltip, u"Recaídas: Tabaco"_s);
    EXPECT_EQ(d.groups[0].shells, 3);
    EXPECT_EQ(d.totalShells, 3);  // the Sunday before lies outside
    EXPECT_EQ(historyGroupHeader(d.groups[0], week(2025, 3, 10), now).counts, u"0 tareas · 1 hábito"_s);

    // The week before holds Monday's 02:30 task.
    d = HistoryDigest::build(in, week(2025, 3, 3), HistoryKind::all, {}, now);
    EXPECT_EQ(dayKeys(d), QStringList{u"2025-03-09"_s});
    EXPECT_EQ(d.groups[0].days[0].entries[0].task.title, u"Pan & <b>leche</b>"_s);
    // The reward of Sunday the 9th belongs to this week, matching the task finished at 02:30 on
    // Monday.
    EXPECT_EQ(d.groups[0].shells, 5);

    // "Tareas": no habit days, no milestones; the habit counts stay.
    d = HistoryDigest::build(in, week(2025, 3, 10), HistoryKind::tasks, {}, now);
    // Monday and Wednesday held habit logs alone, so they vanish with this filter. The counts by
    // habit below ignore the filter.
    EXPECT_EQ(dayKeys(d), QStringList{u"2025-03-11"_s});
    EXPECT_EQ(d.totalHitos, 0);
    EXPECT_EQ(d.doneCounts.value(u"leer"_s), 1);
    EXPECT_EQ(d.relapseCounts.value(u"fumar"_s), 1);

    // A search: no habit lines; only spaces is no search.
    d = HistoryDigest::build(in, week(2025, 3, 10), HistoryKind::all, u"  LLAM "_s, now);
    // The text is trimmed and compared without regard to case, so it finds "Llamar" but not the
    // harvest "Huerto" of the same day.
    EXPECT_EQ(dayKeys(d), QStringList{u"2025-03-11"_s});
    EXPECT_EQ(d.totalTasks, 1);
    EXPECT_EQ(d.totalHitos, 0);
    EXPECT_EQ(d.doneCounts.value(u"leer"_s), 1);
    EXPECT_EQ(HistoryDigest::build(in, week(2025, 3, 10), HistoryKind::all, u"   "_s, now).days().size(), 3);
    EXPECT_EQ(HistoryDigest::query(u"   "_s), QString());
}

TEST(HistoryDigest, MilestonesWorksHarvestsAndAchievements) {
    const QDateTime now = local(2025, 3, 12);
    HistoryInputs in;
    // The cabin bought in February and raised to level 3 in March: listed once, in February.
    in.gardenItems = {work(u"casa"_s, 3, local(2025, 2, 20, 18)), work(u"expedicion"_s, 1, local(2025, 2, 21)),
                      work(u"faro"_s, 0, local(2025, 2, 22))};
    in.projects = {harvested(u"Huerto"_s, local(2025, 2, 10, 2), QDate(2025, 2, 9)),  // 02:00: still the 9th
                   harvested(u"Sin fecha"_s, local(2025, 2, 11))};
    Achievement first{u"habito_primero"_s, local(2025, 2, 12).toUTC()};
    Achievement unknown{u"no_existe"_s, local(2025, 2, 12).toUTC()};
    // A known achievement with no time: it cannot be placed on a day, so it is left out.
    Achievement unread{u"habito_primero"_s, QDateTime()};
    in.achievements = {first, unknown, unread};

    const HistoryDigest feb = HistoryDigest::build(in, month(2025, 2), HistoryKind::hitos, {}, now);
    // The four are one work, one achievement and two harvests. The "expedicion" and level 0 "faro"
    // items add nothing, nor do the unknown and the undated achievement.
    ASSERT_EQ(feb.totalHitos, 4);
    const QList<HistoryDay> days = feb.days();
    // The item is placed by its creation date but shows its present level, so a later upgrade
    // changes this old line's text.
    EXPECT_EQ(historyHitoTexts(days[0].entries[0]).title, u"Construiste: Casa (Nivel 3)"_s);
    EXPECT_EQ(historyHitoTexts(days[0].entries[0]).subtitle, u"Una obra nueva en tu isla"_s);
    EXPECT_EQ(historyHitoTexts(days[1].entries[0]).title, u"Logro: Primer paso"_s);
    EXPECT_EQ(historyHitoTexts(days[1].entries[0]).subtitle, u"Cumplir un hábito por primera vez"_s);
    EXPECT_EQ(historyHitoTexts(days[2].entries[0]).subtitle, u"1 tarea hecha"_s);
    EXPECT_EQ(historyHitoTexts(days[3].entries[0]).title, u"Cosechaste «Huerto»"_s);
    // Both ends count and the harvest uses the game day: begun on the 9th and harvested at 02:00
    // on the 10th is one day. By calendar dates it would be two.
    EXPECT_EQ(historyHitoTexts(days[3].entries[0]).subtitle, u"1 tarea hecha · en 1 día"_s);
    EXPECT_EQ(days[3].date, QDate(2025, 2, 9));
    EXPECT_EQ(HistoryDigest::build(in, month(2025, 3), HistoryKind::all, {}, now).totalHitos, 0);
}

TEST(HistoryDigest, GroupKeysTitlesAndFolding) {
    const QDateTime now = local(2025, 3, 12);  // the game week of Monday 10 March
    HistoryInputs in;
    in.tasks = {doneTask(u"a"_s, local(2025, 3, 1)), doneTask(u"b"_s, local(2025, 3, 2)),
                doneTask(u"c"_s, local(2025, 3, 5)), doneTask(u"d"_s, local(2025, 3, 11))};
    const HistoryDigest march = HistoryDigest::build(in, month(2025, 3), HistoryKind::all, {}, now);
    // A month is grouped by weeks, newest first: those of 10 March, 3 March and 24 February.
    ASSERT_EQ(march.groups.size(), 3);
    EXPECT_EQ(march.groups[2].key, QDate(2025, 2, 24));  // a Monday of the month before
    EXPECT_EQ(march.groups[2].tasks, 2);
    const HistoryGroupHeader old = historyGroupHeader(march.groups[2], month(2025, 3), now);
    EXPECT_EQ(old.title, u"Semana del 24 feb"_s);
    // The span shows the whole week even where it leaves the month, while the count of 2 comes
    // from Saturday 1 and Sunday 2 March.
    EXPECT_EQ(old.span, u"24 feb – 2 mar"_s);
    EXPECT_EQ(old.counts, u"2 tareas"_s);
    EXPECT_EQ(historyGroupHeader(march.groups[1], month(2025, 3), now).title, u"La semana pasada"_s);
    EXPECT_EQ(historyGroupHeader(march.groups[0], month(2025, 3), now).title, u"Esta semana"_s);
    EXPECT_EQ(historyDayLine(march.groups[0].days[0], month(2025, 3), now).title, u"Ayer · Martes 11 de marzo"_s);

    in.tasks.append(doneTask(u"e"_s, local(2025, 1, 7)));
    const HistoryDigest y = HistoryDigest::build(in, year(2025), HistoryKind::all, {}, now);
    // A year is grouped by months, so the four March tasks share one group and January gets its
    // own.
    ASSERT_EQ(y.groups.size(), 2);
    EXPECT_EQ(historyGroupHeader(y.groups[1], year(2025), now).title, u"Enero"_s);
    EXPECT_EQ(historyGroupHeader(y.groups[0], year(2025), now).counts, u"4 tareas"_s);
    // Holds the groups switched away from their default, not the folded ones. In a year the first
    // group starts open and the second folded; in a month they start open. The same membership
    // therefore opens January but folds a week of March.
    QSet<QDate> toggled;
    EXPECT_FALSE(historyGroupFolded(year(2025), 0, y.groups[0].key, toggled));
    EXPECT_TRUE(historyGroupFolded(year(2025), 1, y.groups[1].key, toggled));
    toggled.insert(y.groups[1].key);
    EXPECT_FALSE(historyGroupFolded(year(2025), 1, y.groups[1].key, toggled));
    toggled.insert(march.groups[1].key);
    EXPECT_TRUE(historyGroupFolded(month(2025, 3), 1, march.groups[1].key, toggled));
    EXPECT_FALSE(historyGroupFolded(month(2025, 3), 2, march.groups[2].key, toggled));

    EXPECT_EQ(dayTitle(QDate(2025, 3, 12), now), u"Hoy · Miércoles 12 de marzo"_s);
    // The year is written out because it differs from the current one.
    EXPECT_EQ(dayTitle(QDate(2024, 12, 31), now), u"Martes 31 de diciembre de 2024"_s);
    // The game day changes at 04:00, so at 03:00 on the 12th "today" is still the 11th.
    EXPECT_EQ(dayTitle(QDate(2025, 3, 11), local(2025, 3, 12, 3)), u"Hoy · Martes 11 de marzo"_s);  // 03:00
}

TEST(HistorySummary, FiguresAndHabitRows) {
    const Habit daily = named(habitStarted(QDate(2025, 1, 1)), u"d"_s, u"Leer"_s);
    const Habit weekly = named(habitStarted(QDate(2025, 1, 1), u"weekly"_s), u"w"_s, u"Nadar"_s);
    const Habit monthly = named(habitStarted(QDate(2025, 1, 1), u"monthly"_s), u"m"_s, u"Podar"_s);
    Habit quitting = named(negativeHabit(local(2025, 1, 1), local(2025, 1, 1)), u"q"_s, u"Tabaco"_s);
    Habit archived = named(habitStarted(QDate(2025, 1, 1)), u"old"_s, u"Viejo"_s);
    archived.archivedAt = local(2025, 2, 1);
    // Copied after the archive date was set, so both are archived and differ by their counts
    // alone.
    Habit archivedDone = named(archived, u"old2"_s, u"Correr"_s);
    archivedDone.icon = u"🏃"_s;
    const QList<Habit> habits = {daily, weekly, monthly, quitting, archived, archivedDone};

    // Filled by hand, so the summary is tested on known counts without building a digest from
    // logs.
    HistoryDigest d;
    d.periodWord = u"la semana"_s;
    d.doneCounts = {{u"d"_s, 3}, {u"old2"_s, 5}};
    d.totalShells = 1;
    d.weeksInOrder = 1;
    // Sunday evening: 7 lived days.
    HistorySummary s = HistorySummary::build(d, habits, week(2025, 3, 3), local(2025, 3, 9, 20));
    EXPECT_EQ(s.copyTip, u"Copiar la semana como texto"_s);
    // Tasks, habits, shells and weeks in order. With no relapse counted, the relapse figure is
    // absent rather than zero.
    ASSERT_EQ(s.figures.size(), 4);
    EXPECT_EQ(s.figures[0].key, u"historico-esta-semana"_s);
    EXPECT_EQ(s.figures[0].label, u"tareas"_s);
    EXPECT_EQ(s.figures[1].label, u"hábitos cumplidos"_s);
    // 3 for the daily habit plus 5 for the archived one: archived habits still add to the total.
    EXPECT_EQ(s.figures[1].value, 8);
    EXPECT_EQ(s.figures[2].key, u"historico-conchas-2025-03-03"_s);
    EXPECT_EQ(s.figures[2].label, u"conchas"_s);
    EXPECT_EQ(s.figures[2].value, 1);
    EXPECT_EQ(s.figures[3].key, u"historico-orden-2025-03-03"_s);
    EXPECT_EQ(s.figures[3].label, u"semana en orden"_s);
    ASSERT_EQ(s.blocks.size(), 2);
    const QList<HistoryHabitRow>& rows = s.blocks[0].rows;
    ASSERT_EQ(rows.size(), 4);  // the archived one without counts is left out
    // Higher counts come first, 5 before 3, and the two zeros keep the order of the list.
    EXPECT_EQ(rows[0].habit.id, u"old2"_s);
    EXPECT_EQ(rows[0].symbol, u"🏃"_s);
    EXPECT_EQ(rows[1].text, u"3 de 7"_s);
    EXPECT_EQ(rows[1].ink, Ink::muted);
    EXPECT_EQ(rows[1].symbol, u"✅"_s);
    EXPECT_EQ(rows[2].text, u"0 de 1"_s);  // weekly
    EXPECT_EQ(rows[3].text, u"0 de 1"_s);  // monthly
    EXPECT_EQ(s.blocks[1].title, u"Hábitos que dejas"_s);
    EXPECT_EQ(s.blocks[1].rows[0].text, u"Sin recaídas"_s);
    EXPECT_EQ(s.blocks[1].rows[0].ink, Ink::accent);
    EXPECT_EQ(s.blocks[1].rows[0].symbol, u"🚫"_s);

    // Expected counts by lived days; a period not begun has none and no bar.
    struct Case {
        ProgressPeriod period;
        QDateTime now;
        int weekly, monthly;
    };
    // The expected numbers are the lived days divided by 7 or 30, rounded up. 30 days give 5 and
    // 1, the 31st raises the monthly one to 2, and the 365 days of 2025 give 53 and 13.
    const Case cases[] = {
        {week(2025, 3, 10), local(2025, 3, 10), 1, 1},
        {month(2025, 3), local(2025, 3, 30), 5, 1},
        {month(2025, 3), local(2025, 3, 31), 5, 2},
        {year(2025), local(2026, 1, 5), 53, 13},
    };
    for (const Case& c : cases) {
        s = HistorySummary::build(d, habits, c.period, c.now);
        EXPECT_EQ(s.blocks[0].rows[2].expected, c.weekly) << c.now.toString().toStdString();
        EXPECT_EQ(s.blocks[0].rows[3].expected, c.monthly) << c.now.toString().toStdString();
    }
    // This week begins on the 17th, five days after now, so no day has been lived. The row shows
    // the bare count because there is nothing to measure it against.
    s = HistorySummary::build(d, habits, week(2025, 3, 17), local(2025, 3, 12));
    EXPECT_EQ(s.blocks[0].rows[1].text, u"3"_s);
    EXPECT_FALSE(s.blocks[0].rows[1].bar.has_value());
    d.doneCounts[u"d"_s] = 7;
    d.relapseCounts[u"q"_s] = 1;
    s = HistorySummary::build(d, habits, week(2025, 3, 3), local(2025, 3, 9, 20));
    // With 7 done the daily habit overtakes the archived one's 5 and moves to the first row;
    // reaching the expected number turns its ink from muted to accent.
    EXPECT_EQ(s.blocks[0].rows[0].text, u"7 de 7"_s);
    EXPECT_EQ(s.blocks[0].rows[0].ink, Ink::accent);
    EXPECT_EQ(s.blocks[1].rows[0].text, u"1 recaída"_s);
    // The relapse figure slips in before the shells, which move from index 2 to 3. Code that finds
    // a figure by position has to allow for this.
    EXPECT_EQ(s.figures[2].label, u"recaída"_s);
}

TEST(HistoryCopy, TheWeekAsTextAndItsEdges) {
    const QDateTime now = local(2025, 3, 5, 18);  // Wednesday 5 March 2025
    const Habit reading = named(habitStarted(QDate(2025, 1, 1)), u"leer"_s, u"Leer"_s);
    const Habit walking = named(habitStarted(QDate(2025, 1, 1)), u"caminar"_s, u"Caminar"_s);
    const Habit smoking = named(negativeHabit(local(2025, 1, 1), local(2025, 1, 1)), u"fumar"_s, u"Tabaco"_s);
    HistoryInputs in;
    in.habits = {reading, walking, smoking};
    in.tasks = {doneTask(u"Llamar al fontanero"_s, local(2025, 3, 5, 11), u"casa"_s),
                doneTask(u"Enviar la factura"_s, local(2025, 3, 4, 17), u"trabajo"_s),
                doneTask(u"Revisar el presupuesto"_s, local(2025, 3, 4, 9), u"trabajo"_s)};
    // Maps a list's id to the text shown in brackets after its tasks, emoji included.
    in.listLabels = {{u"casa"_s, u"🏠 Casa"_s}, {u"trabajo"_s, u"Trabajo"_s}};
    in.achievements = {Achievement{u"habito_primero"_s, local(2025, 3, 5, 8).toUTC()}};
    in.gardenItems = {work(u"casa"_s, 2, local(2025, 3, 4, 19))};
    in.logs = byHabit({dayLog(walking, QDate(2025, 3, 4), u"done"_s), relapse(smoking, local(2025, 3, 4, 22)),
               dayLog(reading, QDate(2025, 3, 5), u"done"_s)});
    const ProgressPeriod w = week(2025, 3, 3);
    // Pins the text down to the blank lines. Within a day the entries run from the latest to the
    // earliest, so the work of 19:00 precedes the task of 17:00, and the habits and then the
    // relapses close the day.
    EXPECT_EQ(historyCopyText(HistoryDigest::build(in, w, HistoryKind::all, {}, now), w, now),
              u"Esta semana (3 mar – 9 mar 2025)\n"
              u"3 tareas · 2 hábitos cumplidos · 1 recaídas\n"
              u"\n"
              u"Hoy · Miércoles 5 de marzo\n"
              u"- [x] Llamar al fontanero (🏠 Casa)\n"
              u"- 🏆 Logro: Primer paso\n"
              u"- Hábitos: Leer\n"
              u"\n"
              u"Ayer · Martes 4 de marzo\n"
              u"- 🔨 Construiste: Casa (Nivel 2)\n"
              u"- [x] Enviar la factura (Trabajo)\n"
              u"- [x] Revisar el presupuesto (Trabajo)\n"
              u"- Hábitos: Caminar\n"
              u"- Recaídas: Tabaco"_s);

    // "Hitos": the count line still counts habits; no task, habit or relapse lines.
    EXPECT_EQ(historyCopyText(HistoryDigest::build(in, w, HistoryKind::hitos, {}, now), w, now),
              u"Esta semana (3 mar – 9 mar 2025)\n"
              u"0 tareas · 2 hábitos cumplidos · 1 recaídas\n"
              u"\n"
              u"Hoy · Miércoles 5 de marzo\n"
              u"- 🏆 Logro: Primer paso\n"
              u"\n"
              u"Ayer · Martes 4 de marzo\n"
              u"- 🔨 Construiste: Casa (Nivel 2)"_s);

    // A day with habits only; an empty period's two lines.
    HistoryInputs habitsOnly;
    habitsOnly.habits = {reading};
    habitsOnly.logs = byHabit({dayLog(reading, QDate(2025, 3, 3), u"done"_s)});
    // Without relapses the count line has no third part, and a day other than today or yesterday
    // gets no relative word.
    EXPECT_EQ(historyCopyText(HistoryDigest::build(habitsOnly, w, HistoryKind::all, {}, now), w, now),
              u"Esta semana (3 mar – 9 mar 2025)\n0 tareas · 1 hábitos cumplidos\n\nLunes 3 de marzo\n- Hábitos: Leer"_s);
    const ProgressPeriod before = w.shift(-1);
    // With no days the text ends after the count line, with no blank line or line break behind it.
    EXPECT_EQ(historyCopyText(HistoryDigest::build({}, before, HistoryKind::all, {}, now), before, now),
              u"La semana pasada (24 feb – 2 mar 2025)\n0 tareas · 0 hábitos cumplidos"_s);
}

TEST(HistoryDigest, UnreadableStampsAndMissingHabitsAreLeftOut) {
    const QDateTime now = local(2025, 3, 12);
    const Habit reading = named(habitStarted(QDate(2025, 1, 1)), u"leer"_s, u"Leer"_s);
    HistoryInputs in;
    in.habits = {reading};
    Task unread = doneTask(u"x"_s, now);
    unread.completedAt = QDateTime();
    // Its list has no label in the inputs, so the label is put together from the emoji and name
    // the task itself carries.
    Task noList = doneTask(u"y"_s, local(2025, 3, 11), u"gone"_s);
    noList.listEmoji = u"📦"_s;
    noList.listName = u"Mudanza"_s;
    in.tasks = {unread, noList};
    in.gardenItems = {work(u"faro"_s, 1, QDateTime())};
    // A week key names no day, so the day comes from the moment the log was updated. Week 11 is
    // the one starting on 10 March.
    HabitLog weeklyLog = logFor(u"leer"_s, u"2025-W11"_s, u"done"_s);
    weeklyLog.updatedAt = local(2025, 3, 11, 1).toUTC();  // its local date, no four-hour shift
    // The first log belongs to no habit in the inputs, and the second names a date that does not
    // exist. Neither may produce a day or a count.
    in.logs = byHabit({logFor(u"borrado"_s, u"2025-03-11"_s, u"done"_s), logFor(u"leer"_s, u"2025-02-30"_s, u"done"_s),
               weeklyLog});
    in.rewards = {shells(QDate(), 4)};
    const HistoryDigest d = HistoryDigest::build(in, week(2025, 3, 10), HistoryKind::all, {}, now);
    // This also proves the date of the weekly log: a four-hour shift would move 01:00 on the 11th
    // to the 10th and give a second day beside the task's.
    ASSERT_EQ(d.days().size(), 1);
    EXPECT_EQ(d.days()[0].entries.size(), 1);
    EXPECT_EQ(d.days()[0].entries[0].listLabel, u"📦 Mudanza"_s);
    EXPECT_EQ(d.days()[0].habits, QStringList{u"Leer"_s});
    EXPECT_EQ(d.doneCounts.value(u"leer"_s), 1);
    // The reward has a null day, so it falls in no period and its 4 shells are not added.
    EXPECT_EQ(d.totalShells, 0);
}
