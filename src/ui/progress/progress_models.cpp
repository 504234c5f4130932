/*
 * Turns progress periods, completed tasks and habit logs into plain display models: Spanish
 * labels, bar heights, colour roles and tooltips, with no widget involved. Two chains run through
 * it: countDone reduces completions and logs to a table of counts by day that
 * PeriodStripModel::build spreads over its columns, and SummaryModel::build computes the
 * statistics once and feeds them to the cards, the bars, the heatmap and the weekday chart. The
 * builders keep no state, so a result depends on the arguments, including the moment passed as
 * now. Period ends are exclusive throughout, which is why the last day shown is end() minus one.
 */
#include "ui/progress/progress_models.h"

#include "core/habit_calendar.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Abbreviated month names can carry a full stop in some locales, so the labels strip it after
// formatting.
QString withoutDots(QString s) { return s.remove(u'.'); }

// The calendar year of the local clock, not of the game day, so the two can differ for a while
// around New Year.
int thisYear(dates::Now now) { return now.local().date().year(); }

// Monday first: index 0 is Monday, as in the buckets of a week and in the weekday counts.
const QString kWeekInitials[7] = {u"L"_s, u"M"_s, u"X"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
const QString kMonthInitials[12] = {u"E"_s, u"F"_s, u"M"_s, u"A"_s, u"M"_s, u"J"_s,
                                    u"J"_s, u"A"_s, u"S"_s, u"O"_s, u"N"_s, u"D"_s};

QString hechos(int count) { return QString::number(count) + (count == 1 ? u" hecho"_s : u" hechos"_s); }

QString previousLabel(PeriodKind kind) {
    switch (kind) {
    case PeriodKind::week: return u"la semana anterior"_s;
    case PeriodKind::month: return u"el mes anterior"_s;
    case PeriodKind::year: return u"el año anterior"_s;
    }
    return {};
}

QString countsTip(const QString& head, int tasks, int habits) {
    return head + u": "_s + QString::number(tasks) + u" tareas · "_s + QString::number(habits) + u" hábitos"_s;
}

}  // namespace

// Names relative to now win over dates, so each case tests the current period first. A month drops
// its year only when it belongs to this calendar year.
QString periodLabel(const ProgressPeriod& period, dates::Now now) {
    const QDate start = period.start();
    switch (period.kind()) {
    case PeriodKind::year:
        return period.isCurrent(now) ? u"Este año"_s : QString::number(start.year());
    case PeriodKind::month:
        if (period.isCurrent(now)) return u"Este mes"_s;
        return dates::capitalize(
            dates::formatDate(start, start.year() == thisYear(now) ? u"MMMM"_s : u"MMMM 'de' y"_s));
    case PeriodKind::week: {
        if (period.isCurrent(now)) return u"Esta semana"_s;
        // The week before the current one is the week whose successor is current, so no dates need
        // comparing.
        if (period.shift(1).isCurrent(now)) return u"La semana pasada"_s;
        const QDate last = period.end().addDays(-1);
        QString s = withoutDots(dates::formatDate(start, u"d MMM"_s)) + u" – "_s +
                    withoutDots(dates::formatDate(last, u"d MMM"_s));
        // The year comes from the last day, not the first. The week 29 dic – 4 ene gets "de 2026"
        // while it is still 2025, and no year once 2026 has begun.
        if (last.year() != thisYear(now)) s += u" de "_s + QString::number(last.year());
        return s;
    }
    }
    return {};
}

// Unlike periodLabel this never uses relative names and always spells out the year, so it ignores
// the moment passed in.
QString periodSpan(const ProgressPeriod& period, dates::Now) {
    const QDate start = period.start();
    switch (period.kind()) {
    case PeriodKind::year: return QString::number(start.year());
    case PeriodKind::month: return dates::capitalize(dates::formatDate(start, u"MMMM 'de' y"_s));
    case PeriodKind::week:
        // The year is written once, after the last day, even when the week began in the year
        // before.
        return withoutDots(dates::formatDate(start, u"d MMM"_s) + u" – "_s +
                           dates::formatDate(period.end().addDays(-1), u"d MMM y"_s));
    }
    return {};
}

// ---- navigator

PeriodNavigatorModel PeriodNavigatorModel::of(const ProgressPeriod& shown, dates::Now now) {
    PeriodNavigatorModel m;
    m.kind = shown.kind();
    m.name = periodLabel(shown, now);
    m.span = periodSpan(shown, now);
    m.hasNext = shown.hasNext(now);
    m.showToday = !shown.isCurrent(now);
    return m;
}

// Off the current period the first day decides: the week 30 mar – 5 abr turns into March, not
// April. On the current period the game day is used instead, so switching scales there stays on
// the current one.
ProgressPeriod PeriodNavigatorModel::rescaled(const ProgressPeriod& shown, PeriodKind kind, dates::Now now) {
    const QDate around = shown.isCurrent(now) ? habitGameDay(now) : shown.start();
    return ProgressPeriod::containing(kind, around);
}

// ---- strip

int PeriodStripModel::columnCount(PeriodKind kind) { return kind == PeriodKind::year ? 5 : 12; }

// The current period is itself a column, hence the minus one: twelve weeks start 11 weeks back,
// five years start 4 years back.
ProgressPeriod PeriodStripModel::firstPeriod(PeriodKind kind, dates::Now now) {
    return ProgressPeriod::current(kind, now).shift(-(columnCount(kind) - 1));
}

// Covers the same days as the columns of build for that kind. Counts made over this range
// therefore fill the strip with no gaps.
std::pair<QDate, QDate> PeriodStripModel::countedDays(PeriodKind kind, dates::Now now) {
    return {firstPeriod(kind, now).start(), ProgressPeriod::current(kind, now).end()};
}

DoneByDay PeriodStripModel::countDone(const QList<QDateTime>& completions, const HabitLogsByHabit& logs,
                                      const QDate& from, const QDate& until) {
    return countDone(CompletionDays::of(completions), logs, from, until);
}

DoneByDay PeriodStripModel::countDone(const CompletionDays& completions, const HabitLogsByHabit& logs,
                                      const QDate& from, const QDate& until) {
    // Counted by day first, then kept as a table of the days with any.
    CompletionDays counts(from, until);
    // Walks only the overlap of the days asked for and the days the completions cover, both ends
    // exclusive.
    for (QDate d = std::max(from, completions.from()); d < std::min(until, completions.until()); d = d.addDays(1))
        counts.add(d, completions.on(d));
    for (const QList<HabitLog>& ofHabit : logs) {
        for (const HabitLog& log : ofHabit) {
            // Only daily logs have a ten-character key such as 2026-03-09. Keys of another length
            // name no single day and are skipped, as are logs not done.
            if (log.periodKey.size() != 10 || !log.isDone()) continue;
            // A key that rolls over (2026-02-30) is not a date of its own.
            if (const auto at = parseIsoDate(log.periodKey)) counts.add(*at);
        }
    }
    DoneByDay done;
    // Days with a count of zero get no entry, so the table stays sparse and a missing day means
    // nothing was done.
    for (QDate d = from; d < until; d = d.addDays(1)) {
        if (const int n = counts.on(d)) done.insert(d, n);
    }
    return done;
}

PeriodStripModel PeriodStripModel::build(const ProgressPeriod& shown, const QList<Task>& completed,
                                         const QList<HabitLog>& logs, dates::Now now) {
    QList<QDateTime> completions;
    completions.reserve(completed.size());
    for (const Task& t : completed) {
        // A task without a completion time cannot be placed on a day and is left out.
        if (t.completedAt) completions.append(*t.completedAt);
    }
    const auto [from, until] = countedDays(shown.kind(), now);
    // countDone adds up the logs of all habits and does not look at the map's keys, so the whole
    // list can go in under a single one.
    return build(shown, countDone(completions, HabitLogsByHabit{{QString(), logs}}, from, until), now);
}

// Builds the columns, adds each day's count to its column, then derives heights and texts. The
// maximum must be known before any fraction, hence the separate loops.
PeriodStripModel PeriodStripModel::build(const ProgressPeriod& shown, const DoneByDay& done, dates::Now now) {
    const PeriodKind kind = shown.kind();
    const int n = columnCount(kind);
    const ProgressPeriod current = ProgressPeriod::current(kind, now);
    PeriodStripModel m;
    for (int j = 0; j < n; ++j) {
        StripColumn c;
        // For 12 columns j = 0 shifts by -11 and j = 11 by 0, which gives oldest first and the
        // current period last.
        c.period = current.shift(-(n - 1 - j));
        m.columns.append(c);
    }
    const QDate first = m.columns.first().period.start();
    const QDate end = current.end();
    for (auto it = done.cbegin(); it != done.cend(); ++it) {
        const QDate& d = it.key();
        // The lower bound matters: the search below picks the first column ending after the day,
        // so a day before the strip would otherwise be added to the first column.
        if (!d.isValid() || d < first || d >= end) continue;
        // Periods are consecutive: the column is the first whose end lies after the day.
        const auto c = std::upper_bound(m.columns.begin(), m.columns.end(), d,
                                        [](const QDate& day, const StripColumn& col) { return day < col.period.end(); });
        if (c != m.columns.end()) c->count += it.value();
    }
    // max starts at 1, so an empty strip does not divide by zero below.
    for (const StripColumn& c : m.columns) m.max = std::max(m.max, c.count);
    for (StripColumn& c : m.columns) {
        // A column with anything in it starts at 0.15, clearly above the 0.06 stub of an empty
        // one. With max 4, a count of 1 gives 0.15 + 0.85 × 1 / 4 = 0.3625 and a count of 4 gives
        // 1.
        c.fraction = c.count > 0 ? 0.15 + 0.85 * c.count / m.max : 0.06;
        const QDate s = c.period.start();
        switch (kind) {
        case PeriodKind::week: c.label = QString::number(s.day()); break;
        case PeriodKind::month: c.label = withoutDots(dates::monthAbbr(s.month())).left(1).toUpper(); break;
        case PeriodKind::year: c.label = QString::number(s.year()); break;
        }
        c.tooltip = periodLabel(c.period, now) + u" · "_s + hechos(c.count);
        // When the shown period is older than the first column, no column is selected.
        c.selected = c.period == shown;
    }
    return m;
}

// ---- charts

BarsChartModel BarsChartModel::build(const ProgressPeriod& period, const QList<int>& tasks, const QList<int>& habits,
                                     dates::Now now) {
    BarsChartModel m;
    const bool year = period.kind() == PeriodKind::year;
    m.title = year ? u"POR MES"_s : u"POR DÍA"_s;
    // The shorter list sets the number of columns, so both can be indexed without a further check.
    const int n = std::min(tasks.size(), habits.size());
    // Weeks and years have few enough columns for wide gaps; the many days of a month get a narrow
    // inset.
    m.inset = n < 13 ? 4 : 1;
    const int today = period.bucketOf(habitGameDay(now));
    // The scale is the tallest stack of tasks plus habits, and at least 1 so that an empty period
    // does not divide by zero.
    int max = 1;
    for (int i = 0; i < n; ++i) max = std::max(max, tasks[i] + habits[i]);
    const int lastDay = period.days();
    for (int i = 0; i < n; ++i) {
        BarColumn c;
        c.tasks = tasks[i];
        c.habits = habits[i];
        c.today = i == today;
        if (n <= 12 && c.tasks + c.habits >= 1) c.total = QString::number(c.tasks + c.habits);
        if (year) {
            c.label = kMonthInitials[i % 12];
        } else if (period.kind() == PeriodKind::week) {
            c.label = kWeekInitials[i % 7];
        } else {
            const int day = i + 1;
            // A label under every day of a month would be crowded. A 31-day month shows 1, 5, 10,
            // 15, 20, 25, 30 and 31; a 28-day one ends with 25 and 28.
            if (day == 1 || day % 5 == 0 || day == lastDay) c.label = QString::number(day);
        }
        // In a year bucket i is month i + 1; otherwise it is the i-th day after the period's
        // start.
        const QString head = year ? dates::formatDate(QDate(period.start().year(), i + 1, 1), u"MMMM"_s)
                                  : dates::formatDate(period.start().addDays(i), u"EEEE d 'de' MMMM"_s);
        c.tip = countsTip(dates::capitalize(head), c.tasks, c.habits);
        // Both parts share one scale: with max 8, 3 tasks are 36 high and 1 habit is 12. A small
        // part is raised to 4 to stay visible: 1 of 40 would be only 2.4. Zero stays 0.
        c.taskHeight = c.tasks == 0 ? 0 : std::max(4.0, c.tasks * 96.0 / max);
        c.habitHeight = c.habits == 0 ? 0 : std::max(4.0, c.habits * 96.0 / max);
        m.columns.append(c);
    }
    return m;
}

// Level 0 takes the panel colour, higher levels take the accent ever more opaque, and any level
// without a case of its own is painted in full accent.
std::pair<Ink, double> HeatmapModel::levelFill(int level) {
    switch (level) {
    case 0: return {Ink::panel, 1};
    case 1: return {Ink::accent, 0.25};
    case 2: return {Ink::accent, 0.45};
    case 3: return {Ink::accent, 0.70};
    default: return {Ink::accent, 1};
    }
}

HeatmapModel HeatmapModel::build(const QList<QList<HeatmapCell>>& weeks, const ProgressPeriod& period,
                                 HeatLayers layers, dates::Now now) {
    HeatmapModel m;
    m.year = period.kind() == PeriodKind::year;
    m.radius = m.year ? 2 : 6;
    const QDate today = habitGameDay(now);
    for (const QList<HeatmapCell>& week : weeks) {
        QList<HeatCell> row;
        for (const HeatmapCell& src : week) {
            HeatCell c;
            c.day = src.day;
            c.inPeriod = period.contains(src.day);
            // Blank cells keep the default fill Ink::none, so a day still to come does not look
            // like a day with nothing done.
            c.blank = !c.inPeriod || src.day > today;
            c.today = src.day == today;
            // The layers change only the level, and so the colour. The tip below reports tasks and
            // habits whichever layer is shown.
            c.level = src.level(layers);
            if (!c.blank) std::tie(c.fill, c.fillAlpha) = levelFill(c.level);
            // Days of the period after today are blank but still get a tip and, in a month, a
            // faint number.
            if (c.inPeriod) {
                c.tip = countsTip(dates::formatDate(src.day, u"EEEE d 'de' MMMM"_s), src.tasksDone, src.habitsDone);
                if (!m.year) {
                    c.number = QString::number(src.day.day());
                    // From level 3 on the accent is at least 0.70 opaque, so the number switches
                    // to the ink meant for use on it.
                    c.numberInk = c.blank ? Ink::faint : c.level >= 3 ? Ink::onAccent : Ink::muted;
                }
            }
            row.append(c);
        }
        m.weeks.append(row);
    }
    return m;
}

WeekdayChartModel WeekdayChartModel::build(const std::array<int, 7>& counts) {
    WeekdayChartModel m;
    // At least 1, which guards the division below and leaves no column highlighted when all counts
    // are zero.
    const int max = std::max(1, *std::max_element(counts.begin(), counts.end()));
    for (int i = 0; i < 7; ++i) {
        WeekdayColumn c;
        c.count = counts[size_t(i)];
        if (c.count >= 1) c.number = QString::number(c.count);
        // The constant 4 leaves a stub for a day without anything. With max 6, a count of 3 gives
        // 3 × 52 / 6 + 4 = 30, and the maximum gives 56.
        c.height = c.count * 52.0 / max + 4;
        // Days tied for the maximum are all highlighted.
        c.highlighted = c.count > 0 && c.count == max;
        c.label = kWeekInitials[i];
        m.columns.append(c);
    }
    return m;
}

// ---- summary

QString percentText(std::optional<double> share) {
    if (!share) return u"—"_s;
    return QString::number(std::lround(*share * 100)) + u" %"_s;
}

// For March 2026 the range starts on 1 February, the start of the month before, as the Monday of 1
// March's week (23 February) is later. It ends, excluded, on 6 April, because the week of 31 March
// runs through 5 April. Narrowing it would lose counts in the comparison or in the heatmap's edge
// weeks.
std::pair<QDate, QDate> SummaryModel::countedDays(const ProgressPeriod& period) {
    const QDate first = std::min(period.shift(-1).start(), habitWeekMonday(period.start()));
    const QDate until = std::max(period.end(), habitWeekMonday(period.end().addDays(-1)).addDays(7));
    return {first, until};
}

int SummaryModel::kpiColumns(int cardCount, int innerWidth) { return innerWidth >= 660 ? cardCount : 2; }

SummaryModel SummaryModel::build(const SummaryInputs& in, const ProgressPeriod& period, HeatFilter filter,
                                 dates::Now now) {
    SummaryModel m;
    m.stats = computeProgressStatsByHabit(in.completed, in.logs, in.habits, std::nullopt, now, period, in.projects, in.rewards);
    // For the current period the number of days lived so far goes along to the count of the period
    // before; for any other period no limit is passed.
    const std::optional<int> days = period.isCurrent(now) ? std::optional<int>(period.livedDays(now)) : std::nullopt;
    m.before = computeProgressStatsByHabit(in.completed, in.logs, in.habits, days, now, period.shift(-1), in.projects,
                                    in.rewards, StatsParts::counts);

    const QString before = previousLabel(period.kind());
    // Adds one card in call order, which is the order shown. The sign of the difference picks
    // arrow and ink: 5 against 3 gives "▲ 2", 3 against 5 gives "▼ 2" with the minus removed, and
    // a tie keeps the faint ink set at the start.
    const auto card = [&](const QString& id, const QString& label, int value, int previous, const QString& caption,
                          char32_t icon) {
        KpiCardModel c{id, label, value, previous, caption, icon, {}, Ink::faint, {}};
        const int d = value - previous;
        if (d >= 1) {
            c.change = u"▲ "_s + QString::number(d);
            c.changeInk = Ink::accent;
        } else if (d < 0) {
            c.change = u"▼ "_s + QString::number(-d);
            c.changeInk = Ink::muted;
        } else {
            c.change = u"= igual"_s;
        }
        c.change += u" vs anterior"_s;
        c.changeTip = QString::number(previous) + u" en "_s + before;
        m.cards.append(c);
    };
    const ProgressStats& s = m.stats;
    const ProgressStats& b = m.before;
    card(u"tareas"_s, u"TAREAS"_s, s.tasksDone, b.tasksDone, u"hechas"_s, 60125);
    // Without an average consistency the caption falls back to a plain word instead of showing a
    // dash.
    card(u"habitos"_s, u"HÁBITOS"_s, s.habitsDone, b.habitsDone,
         s.avgConsistency ? u"constancia "_s + percentText(s.avgConsistency) : u"registros"_s, 58493);
    card(u"cosechas"_s, u"COSECHAS"_s, s.harvested, b.harvested, u"proyectos"_s, 60335);
    // This card counts weeks, so it is left out when the period is itself a week. With the shells
    // card optional too, there are between three and five cards.
    if (period.kind() != PeriodKind::week)
        card(u"orden"_s, u"EN ORDEN"_s, s.ordenCount, b.ordenCount, u"semanas"_s, 59155);
    if (!in.shellsOff) card(u"conchas"_s, u"CONCHAS"_s, s.shells, b.shells, u"ganadas"_s, 59007);

    m.bars = BarsChartModel::build(period, s.taskBuckets, s.habitBuckets, now);
    m.showHeatmap = period.kind() != PeriodKind::week;
    if (m.showHeatmap) {
        // Each layer is on unless the filter asks for the other one alone, so HeatFilter::all
        // leaves both on.
        const HeatLayers layers{filter != HeatFilter::habits, filter != HeatFilter::tasks};
        m.heatmap = HeatmapModel::build(buildHeatmapByHabit(in.completed, in.logs, period), period, layers, now);
        m.weekday = WeekdayChartModel::build(s.weekday);
    }
    // A habit without a consistency shows a dash as its percentage and an empty bar, since the
    // missing share counts as 0 for the fill.
    for (const HabitStatRow& row : s.rows) {
        m.habits.append({row.habit, percentText(row.consistency), row.consistency.value_or(0),
                         u"Racha actual "_s + habitStreakLabel(row.habit, row.currentStreak) + u" · Mejor "_s +
                             habitStreakLabel(row.habit, row.bestStreak)});
    }
    return m;
}

}  // namespace verdanel
