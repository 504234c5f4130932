/*
 * Turns the visible habits, their logs and the page state into plain values that a view can paint
 * without further lookups. HabitsGridModel::compute fixes the day and the run of columns first,
 * then builds a row per habit, as day cells or as period spans, and last the pulse under them.
 * Cells, spans and pulse entries follow the order of that column list, so a position in it is
 * enough to place them. Logs are found by period key, and a missing log is a normal case. The
 * functions share no mutable state; the current day is passed down so that the whole grid agrees
 * on it.
 */
#include "ui/habits/habits_grid_model.h"

#include <algorithm>
#include <cmath>

#include "core/habit_stats.h"
#include "ui/habits/habit_colors.h"
#include "ui/habits/habits_model.h"
#include "ui/kit/keys.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

QColor gridLine(const TolvaTokens& t) { return withOpacity(t.border, 0.7); }

// "Mar 3 mar" forms: the cell's date in its tooltip.
QString cellLabel(const QDate& date) { return dates::capitalize(dates::formatDate(date, u"EEE d MMM")); }

// A habit to quit is not periodic even when its period is weekly or monthly: it gets day cells,
// because a relapse belongs to a day.
bool isPeriodic(const Habit& h) {
    return h.kind != u"negative"_s && (h.period == u"weekly"_s || h.period == u"monthly"_s);
}

// Keeps "no log" apart from a log whose value is 0; callers read a missing log as pending, or as a
// clean day for a habit to quit.
std::optional<HabitLog> logOf(const HabitLogIndex& logs, const QString& key) {
    const auto it = logs.constFind(key);
    if (it == logs.cend()) return std::nullopt;
    return *it;
}

}  // namespace

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with `alpha`
// 0.7 ends at 0.35.
QColor withOpacity(QColor c, double alpha) {
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

QString weekdayLetter(int isoWeekday) {
    static const QStringList letters{u"L"_s, u"M"_s, u"X"_s, u"J"_s, u"V"_s, u"S"_s, u"D"_s};
    // value() gives an empty string for a number outside 1 to 7, where at() would assert or read
    // out of range.
    return letters.value(isoWeekday - 1);
}

// Offsets count days back from today, so an earlier week is a larger number.
int gridPreviousWeek(int offsetDays) { return offsetDays + 7; }

// From 3 the offset becomes -4; from -3 it would be -10 and stops at -7, the limit that also
// disables the button in compute.
int gridNextWeek(int offsetDays) { return std::clamp(offsetDays - 7, kGridFarthestAhead, kGridFarthestBack); }

QList<QDate> gridColumns(const QDate& today, int offsetDays, int span) {
    QList<QDate> out;
    // A negative offset puts the end after today. With today 10 March and a span of 7, offset 0
    // gives 4 to 10 March and offset -7 gives 11 to 17 March.
    const QDate end = today.addDays(-offsetDays);
    for (int i = span - 1; i >= 0; --i) out.append(end.addDays(-i));
    return out;
}

QString rangeLabel(const QList<QDate>& columns) {
    if (columns.isEmpty()) return {};
    const QDate first = columns.first();
    const QDate last = columns.last();
    const QString lastText = dates::formatDate(last, u"d MMM");
    // The year is compared too, so the same month of two different years still takes the long
    // form.
    if (first.year() == last.year() && first.month() == last.month())
        return QString::number(first.day()) + u" – "_s + lastText;
    return dates::formatDate(first, u"d MMM") + u" – "_s + lastText;
}

QColor columnBg(const TolvaTokens& t, const QDate& date, const QDate& today) {
    // The order of the tests sets the priority: today wins over a weekend, and a Saturday still to
    // come gets the future tint.
    if (date == today) return withOpacity(t.todaySoft, 0.7);
    if (date > today) return withOpacity(t.panel, 0.45);
    if (date.dayOfWeek() >= 6) return withOpacity(t.panel, 0.25);
    return {};
}

QString humanLabel(const Habit& habit, const QDate& first, const QDate& today) {
    if (habit.period == u"monthly"_s) return dates::capitalize(dates::formatDate(first, u"MMM"));
    // Weeks are compared by key because `first` is the first visible day of the span, which can
    // fall in the middle of its week.
    const QString key = habitIsoWeekKey(first);
    if (key == habitIsoWeekKey(today)) return u"Esta sem."_s;
    if (key == habitIsoWeekKey(today.addDays(-7))) return u"Sem. pasada"_s;
    return u"Sem. "_s + dates::formatDate(habitWeekMonday(first), u"d MMM");
}

QList<HabitsGridCell> gridDayCells(const Habit& habit, const QList<QDate>& columns, const HabitLogIndex& logs,
                                   const QDate& today, const QDate& start, const TolvaTokens& t, bool dark) {
    QList<HabitsGridCell> out;
    out.reserve(columns.size());
    const bool negative = habit.kind == u"negative"_s;
    const QColor line = gridLine(t);
    for (int i = 0; i < columns.size(); ++i) {
        const QDate date = columns.at(i);
        HabitsGridCell c;
        c.date = date;
        c.key = keys::gridCell(habit.id, date);
        const bool future = date > today;
        // Days before the start and days after today stay inactive; the start day and today itself
        // are active.
        c.active = date >= start && !future;
        c.weekStart = i > 0 && date.dayOfWeek() == 1;
        const std::optional<HabitLog> log = logOf(logs, habitPeriodKey(habit, date));
        // A day after today reads "future" even if a log exists for it.
        c.state = future ? u"future"_s : (log ? log->status : u"pending"_s);
        c.rightBorder = line;
        const QColor bg = columnBg(t, date, today);
        const QString head = cellLabel(date) + u" · "_s + habit.name;
        if (negative) {
            // For a habit to quit, success is the absence of a failed log: a past day without a
            // log counts as clean and gets the check.
            const bool relapse = !future && log && log->isFailed();
            c.fill = relapse ? t.dangerSoft : bg;
            if (c.active) {
                c.content = relapse ? GridContent::failed : GridContent::check;
                c.contentColor = relapse ? t.danger : t.accent;
            }
            if (future) c.tooltip = head + u" · futuro"_s;
            else if (c.active) c.tooltip = head + u" · "_s + (relapse ? u"Recaída"_s : u"Día limpio"_s);
            else c.tooltip = head;
            out.append(c);
            continue;
        }
        const bool due = habitDueOnDay(habit, date);
        const bool done = c.state == u"done"_s;
        // An amount was logged but the day is not done, such as 3 of 8; a day with no log, or with
        // value 0, stays plainly pending.
        const bool partial = c.state == u"pending"_s && log && log->value > 0;
        c.run = done ? habitRunLengthOnDay(habit, logs, date) : 0;
        // Joining needs a next column that is not in the future, is also done and is not a Monday,
        // so a run breaks visually between Sunday and Monday although its length goes on counting.
        if (done && i + 1 < columns.size()) {
            const QDate next = columns.at(i + 1);
            const std::optional<HabitLog> nextLog = logOf(logs, habitPeriodKey(habit, next));
            c.joined = next <= today && nextLog && nextLog->isDone() && next.dayOfWeek() != 1;
        }
        if (c.joined) c.rightBorder = withOpacity(t.card, 0.12);
        // Done and failed days take their own colour first. The dim panel tint is left for past or
        // present days that are not scheduled or lie before the start.
        if (done) c.fill = habitStreakFill(t, c.run, dark);
        else if (c.state == u"failed"_s) c.fill = t.dangerSoft;
        else if (c.state == u"skipped"_s || future || (c.active && due)) c.fill = bg;
        else c.fill = withOpacity(t.panel, 0.25);
        QString status;
        if (c.state == u"skipped"_s) {
            c.content = GridContent::skip;
            // A skipped day has no run of its own, so its mark takes the colour of the chain it
            // keeps alive.
            c.contentColor = withOpacity(habitStreakFill(t, habitChainStrengthForSkip(habit, logs, date), dark), 0.7);
            status = u"Saltado (racha intacta)"_s;
        } else if (c.state == u"failed"_s) {
            c.content = GridContent::failed;
            c.contentColor = t.danger;
            status = u"Fallado"_s;
        } else if (partial) {
            c.content = GridContent::partial;
            c.contentColor = t.warn;
            // The limits keep the bar visible but never full: 1 of 20 is 0.05 and becomes 0.18,
            // while 19 of 20 is 0.95 and becomes 0.92. The max() avoids dividing by a target of 0.
            c.barRatio = std::clamp(double(log->value) / std::max(1, habit.target), 0.18, 0.92);
            c.text = QString::number(log->value);
            status = u"%1/%2 %3"_s.arg(log->value).arg(habit.target).arg(habit.unit);
        } else if (done) {
            status = u"Hecho"_s;
            if (c.run >= 2) status += u" · racha de %1 días"_s.arg(c.run);
        } else if (future) {
            status = u"Próximo"_s;
        } else {
            status = due ? u"Pendiente"_s : u"No programado"_s;
        }
        const QString note = !future && log && !log->note.isEmpty() ? u" · «"_s + log->note + u"»"_s : QString();
        c.tooltip = head + u" · "_s + status + note;
        out.append(c);
    }
    return out;
}

QList<HabitsGridSpan> _buildPeriodicSpans(const Habit& habit, const QList<QDate>& columns, const HabitLogIndex& logs,
                                          const QDate& today, const TolvaTokens& t, bool dark) {
    const bool monthly = habit.period == u"monthly"_s;
    QList<HabitsGridSpan> out;
    for (const QDate& date : columns) {
        const QString key = monthly ? habitMonthKey(date) : habitIsoWeekKey(date);
        // Comparing with the last span is enough because the columns ascend. Fourteen columns from
        // a Wednesday give weekly spans of 5, 7 and 2 days.
        if (!out.isEmpty() && out.last().periodKey == key) {
            ++out.last().days;
            continue;
        }
        HabitsGridSpan s;
        s.periodKey = key;
        s.first = date;
        s.days = 1;
        s.key = keys::gridCell(habit.id, date);
        s.firstSpan = out.isEmpty();
        out.append(s);
    }
    // A second pass, since the content depends on the final number of days in the span.
    for (HabitsGridSpan& s : out) {
        s.label = humanLabel(habit, s.first, today);
        const std::optional<HabitLog> log = logOf(logs, s.periodKey);
        s.done = log && log->isDone();
        s.value = log ? log->value : 0;
        s.countText = u"%1/%2"_s.arg(s.value).arg(habit.target);
        s.fill = s.done ? habitStreakFill(t, 4, dark) : (s.value < 1 ? withOpacity(t.panel, 0.45) : t.accentSoft);
        // Four columns or more have room for label and count. A narrower span shows a check when
        // done, else the count; one column shows the bare value, or nothing for 0.
        if (s.days >= 4) {
            s.content = GridContent::label;
            s.text = s.countText;
        } else if (s.done) {
            s.content = GridContent::check;
        } else {
            s.text = s.days == 1 ? (s.value == 0 ? QString() : QString::number(s.value)) : s.countText;
        }
        s.tooltip = habit.name + u" · "_s + s.label + u" · "_s + (s.done ? u"Hecho"_s : s.countText);
    }
    return out;
}

QList<HabitsGridPulse> gridPulse(const QList<Habit>& visible, const QHash<QString, HabitLogIndex>& index,
                                 const QList<QDate>& columns, const QDate& today) {
    QList<HabitsGridPulse> out;
    // Midday of `today` stands in for the current time, so the pulse depends on the day and the
    // logs, not on the hour.
    const dates::Now noon(QDateTime(today, QTime(12, 0)));
    for (const QDate& date : columns) {
        HabitsGridPulse p;
        p.date = date;
        p.future = date > today;
        const QString day = dates::formatDate(date, u"EEE d MMM");
        if (p.future) {
            p.tooltip = day + u" · futuro"_s;
        } else {
            const HabitPulse pulse = habitPulseForDay(visible, index, date, noon);
            p.done = pulse.done;
            p.due = pulse.total;
            // With nothing due the ratio stays 0 and the tooltip says so instead of showing a
            // percentage; 2 of 3 is shown as 67 %.
            p.ratio = p.due > 0 ? double(p.done) / p.due : 0;
            p.tooltip = p.due > 0 ? u"%1: %2 de %3 (%4 %)"_s.arg(day).arg(p.done).arg(p.due).arg(std::lround(p.ratio * 100))
                                  : day + u": sin hábitos"_s;
        }
        out.append(p);
    }
    return out;
}

QStringList gridReorder(const QList<Habit>& visible, int from, int to) {
    QStringList ids;
    for (const Habit& h : visible) ids.append(h.id);
    // This must come before the clamp, whose upper bound would be -1 for an empty list. For a, b,
    // c, d, moving 0 to 2 gives b, c, a, d.
    if (from < 0 || from >= ids.size()) return ids;
    ids.move(from, std::clamp(to, 0, int(ids.size()) - 1));
    return ids;
}

HabitsGridModel HabitsGridModel::compute(const QList<Habit>& visible, const HabitsData& data,
                                         const QHash<QString, HabitLogIndex>& index, const HabitsPageState& state,
                                         bool wide, const TolvaTokens& t, bool dark, dates::Now now) {
    HabitsGridModel m;
    m.wide = wide;
    m.today = habitGameDay(now);
    m.offsetDays = state.gridOffsetDays;
    // The narrow layout shows 7 days whatever span the state holds.
    m.span = wide ? state.gridSpanDays : 7;
    m.columns = gridColumns(m.today, m.offsetDays, m.span);
    // Qualified because the member of the same name hides the free function here.
    m.rangeLabel = verdanel::rangeLabel(m.columns);
    m.spanSwitch = wide;
    m.todayButton = m.offsetDays != 0;
    m.nextEnabled = m.offsetDays > kGridFarthestAhead;
    m.dragEnabled = wide && data.sortMode == u"manual"_s;
    m.nameWidth = wide ? kGridNameWidthWide : kGridNameWidthNarrow;
    for (const Habit& h : visible) {
        HabitsGridRow r;
        r.habit = h;
        r.key = keys::gridRow(h.id);
        r.periodic = isPeriodic(h);
        r.selected = state.selectedHabitId == h.id;
        // A habit absent from the index gets an empty set of logs and is drawn as having none.
        const HabitLogIndex logs = index.value(h.id);
        if (r.periodic) r.spans = _buildPeriodicSpans(h, m.columns, logs, m.today, t, dark);
        else r.cells = gridDayCells(h, m.columns, logs, m.today, habitStartDate(h, now), t, dark);
        r.streak = data.currentStreak(h, now);
        r.streakText = r.streak < 1 ? u"—"_s : habitStreakLabel(h, r.streak);
        m.rows.append(r);
    }
    if (m.rows.isEmpty()) m.emptyText = u"Ningún hábito con estos filtros"_s;
    else m.pulse = gridPulse(visible, index, m.columns, m.today);
    return m;
}

}  // namespace verdanel
