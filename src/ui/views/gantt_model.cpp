/*
 * Turns tasks, subtasks and a project's dates into everything a Gantt view needs to draw, and
 * turns gestures back into date changes, without painting or saving anything. GanttModel::compute
 * filters and groups the tasks into rows and finds the span of days; ganttGeometry maps that span
 * to pixels for a zoom scale; ganttShape combines both with the current drag to place one row's
 * bar, milestone or bracket. Date handling goes through ganttEffectiveRange, so layout, labels and
 * writes agree on a task's dates. Drags and sheet buttons end in a GanttWrite value that is
 * returned to the caller.
 */
#include "ui/views/gantt_model.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "records/clock.h"
#include "ui/kit/keys.h"

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// Removes every dot, not just a trailing one, so abbreviated day and month names read the same
// wherever they are joined into a label.
QString noDots(QString s) { return s.remove(u'.'); }
QString dayMonth(const QDate& d) { return noDots(dates::formatDate(d, u"d MMM")); }
QString dayCount(qint64 n) { return QString::number(n) + (n == 1 ? u" día"_s : u" días"_s); }

// A missing date means "no opinion" rather than "earlier than everything": the other side wins,
// and the result is empty only when both are. That lets loops start from an empty optional and
// fold dates in one by one.
std::optional<QDate> earliest(std::optional<QDate> a, const std::optional<QDate>& b) {
    if (!b) return a;
    if (!a || *b < *a) return b;
    return a;
}
std::optional<QDate> latest(std::optional<QDate> a, const std::optional<QDate>& b) {
    if (!b) return a;
    if (!a || *b > *a) return b;
    return a;
}

}  // namespace

// ---- zoom scales ----

QString ganttScaleName(GanttScale scale) {
    switch (scale) {
    case GanttScale::fit: return u"fit"_s;
    case GanttScale::week: return u"week"_s;
    case GanttScale::month: return u"month"_s;
    case GanttScale::quarter: return u"quarter"_s;
    }
    return {};
}

QString ganttScaleLabel(GanttScale scale) {
    switch (scale) {
    case GanttScale::fit: return u"Todo"_s;
    case GanttScale::week: return u"Semana"_s;
    case GanttScale::month: return u"Mes"_s;
    case GanttScale::quarter: return u"Trimestre"_s;
    }
    return {};
}

QString ganttScaleTooltip(GanttScale scale) {
    if (scale == GanttScale::fit) return u"Todo el proyecto en el ancho"_s;
    return u"Zoom: "_s + ganttScaleLabel(scale).toLower();
}

// Pixels per day for the fixed scales. The 0 for fit is a marker, not a usable width:
// ganttGeometry works out that width from the space available, so don't divide by this result
// without ruling out fit.
double ganttScaleDayWidth(GanttScale scale) {
    switch (scale) {
    case GanttScale::fit: return 0;
    case GanttScale::week: return 44;
    case GanttScale::month: return 22;
    case GanttScale::quarter: return 9;
    }
    return 0;
}

// Steps between scales, positive to zoom in. The dayWidth argument matters only when leaving fit,
// whose day width varies with the project, so the neighbouring fixed scale has to be looked up by
// size.
GanttScale ganttZoomStep(GanttScale current, int step, double dayWidth) {
    // The fixed scales from the narrowest day to the widest.
    static constexpr GanttScale byWidth[] = {GanttScale::quarter, GanttScale::month, GanttScale::week};
    if (current == GanttScale::fit) {
        // The 10% margin skips a scale that would look almost the same as the current view. At 15
        // px the threshold is 16.5, so month (22) is chosen; at 21 px it is 23.1, so month is
        // passed over for week (44).
        if (step > 0) {
            for (GanttScale s : byWidth)
                if (ganttScaleDayWidth(s) > dayWidth * 1.1) return s;
            return GanttScale::week;
        }
        // The list runs from narrow to wide, so the last match is the widest scale that is still
        // clearly narrower. At 30 px the limit is 27, which admits quarter (9) and month (22) and
        // yields month.
        std::optional<GanttScale> last;
        for (GanttScale s : byWidth)
            if (ganttScaleDayWidth(s) < dayWidth * 0.9) last = s;
        return last.value_or(GanttScale::quarter);
    }
    const int at = int(std::find(std::begin(byWidth), std::end(byWidth), current) - std::begin(byWidth));
    // Going below quarter falls back to fit, while going above week stays at week. From month
    // (index 1), a step of -1 gives quarter and -2 gives fit.
    if (at + step < 0) return GanttScale::fit;
    return byWidth[std::min(at + step, 2)];
}

// Feeds one pointer position in and returns a zoom step when two fingers have spread or closed far
// enough. Ids that are not already in m_pointers are ignored, and nothing is reported unless
// exactly two are down.
std::optional<int> GanttPinch::move(int id, QPointF pos) {
    if (!m_pointers.contains(id)) return std::nullopt;
    m_pointers[id] = pos;
    if (m_pointers.size() != 2) return std::nullopt;
    const double d = QLineF(m_pointers.cbegin().value(), std::next(m_pointers.cbegin()).value()).length();
    if (!m_base) m_base = d;
    // Two pointers on the same spot give a base of zero, which can't be divided by. The current
    // distance becomes the new base and measuring starts on the next move.
    if (*m_base <= 0) {
        m_base = d;
        return std::nullopt;
    }
    const double ratio = d / *m_base;
    // Resetting the base after each step makes one long pinch produce several steps instead of
    // firing on every move. From a base of 100 px, 131 px returns 1 and becomes the base, so the
    // next step in needs more than 170.3 px. The limits are near reciprocals (1/1.3 is about
    // 0.77), so both directions feel alike.
    if (ratio > 1.3 || ratio < 0.77) {
        m_base = d;
        return ratio > 1 ? 1 : -1;
    }
    return std::nullopt;
}

void GanttPinch::up(int id) {
    m_pointers.remove(id);
    // The base belongs to one pair of fingers. Keeping it after a finger lifts would compare the
    // next pinch with an old distance and could trigger a step at once.
    if (m_pointers.size() <= 1) m_base.reset();
}

// ---- dates ----

GanttRange ganttEffectiveRange(const Task& task, const QList<Task>* subtasks) {
    // The task's own dates win, even if just one is set, and then the other end stays empty.
    // Subtask dates are used only when the task has neither.
    GanttRange r{task.startDate, task.dueDate};
    if (!r.start && !r.end && subtasks) {
        for (const Task& s : *subtasks) {
            // A subtask with one date counts as a single day, standing in for both ends. Subtasks
            // of 1–3 May and one due 5 May give the parent 1–5 May.
            r.start = earliest(r.start, s.startDate ? s.startDate : s.dueDate);
            r.end = latest(r.end, s.dueDate ? s.dueDate : s.startDate);
        }
    }
    // Callers rely on start not being after end, for example when counting days, so reversed dates
    // are put in order here.
    if (r.start && r.end && *r.end < *r.start) std::swap(r.start, r.end);
    return r;
}

// Both ends count, so 3 May to 5 May reads as 3 days. Equal dates return early, which is why the
// plural can be fixed for ordered input.
QString ganttRangeLabel(const QDate& first, const QDate& last) {
    if (first == last) return dayMonth(first);
    return dayMonth(first) + u" → "_s + dayMonth(last) + u" · "_s + QString::number(first.daysTo(last) + 1) +
           u" días"_s;
}

// ---- geometry ----

double ganttAvailableWidth(double width, int labelWidth) { return std::max(200.0, width - labelWidth - 2); }

GanttGeometry ganttGeometry(GanttScale scale, const QDate& rangeStart, const QDate& rangeEnd, const QDate& today,
                            double availableWidth) {
    GanttGeometry g;
    if (scale == GanttScale::fit) {
        // Two spare days before and three after, both ends included. A range of 14 days becomes
        // 19, so 760 px gives 40 px per day.
        g.origin = rangeStart.addDays(-2);
        g.totalDays = g.origin.daysTo(rangeEnd.addDays(3)) + 1;
        g.dayWidth = availableWidth / double(g.totalDays);
        // Below 5 px the chart stops shrinking and becomes wider than the available space, so the
        // view has to cope with a wider chart even in fit.
        if (g.dayWidth < 5) {
            g.dayWidth = 5;
        } else if (g.dayWidth > 44) {
            // At the upper limit the days no longer fill the width, so days are added at the end
            // instead. With 19 days in 1100 px, 57.9 is cut to 44 and the total grows to 25.
            g.dayWidth = 44;
            g.totalDays = qint64(std::ceil(availableWidth / 44));
        }
    } else {
        g.dayWidth = ganttScaleDayWidth(scale);
        g.origin = rangeStart.addDays(-7);
        // A fixed scale keeps a week before and three weeks after the range, but covers at least
        // the available width. A 14-day range needs 42 days; at 22 px in 1000 px of space that is
        // raised to 46.
        g.totalDays = std::max(g.origin.daysTo(rangeEnd.addDays(21)) + 1,
                               qint64(std::ceil(availableWidth / g.dayWidth)));
    }
    g.chartWidth = double(g.totalDays) * g.dayWidth;
    g.todayX = g.xOf(today);
    return g;
}

// Builds the month header for the days from firstDay to lastDay, given as indexes from the origin.
// A negative or too large lastDay means the end of the chart. The geometry must hold at least one
// day, or the clamp has no valid range.
QList<GanttMonthSegment> ganttMonthSegments(const GanttGeometry& g, qint64 firstDay, qint64 lastDay) {
    QList<GanttMonthSegment> out;
    const qint64 lastIndex = g.totalDays - 1;
    if (lastDay < 0 || lastDay > lastIndex) lastDay = lastIndex;
    firstDay = std::clamp<qint64>(firstDay, 0, lastIndex);
    const QDate last = g.dayAt(lastIndex);
    // The segment holding the first wanted day starts at the origin or on the first of its month.
    QDate from = g.dayAt(firstDay);
    // Segments are cut at months and chart edges, not at the requested window, so x, width and
    // label don't change as the window moves. With an origin of 25 January, asking from day 10 (4
    // February) still starts the segment on 1 February.
    QDate start = QDate(from.year(), from.month(), 1);
    if (start < g.origin) start = g.origin;
    while (start <= last && g.origin.daysTo(start) <= lastDay) {
        const QDate monthEnd = QDate(start.year(), start.month(), 1).addMonths(1).addDays(-1);
        const QDate end = std::min(monthEnd, last);
        GanttMonthSegment s;
        s.start = start;
        s.days = start.daysTo(end) + 1;
        s.x = g.xOf(start);
        s.width = double(s.days) * g.dayWidth;
        // The label shrinks with the space: at 9 px per day, seven days (63 px) get the full month
        // and year, five (45 px) the short name, and three (27 px) none.
        if (s.width >= 60) s.label = dates::capitalize(dates::formatDate(start, u"MMMM y"));
        else if (s.width >= 30) s.label = dates::capitalize(noDots(dates::formatDate(start, u"MMM")));
        out.append(s);
        start = end.addDays(1);
    }
    return out;
}

// Decides whether a day gets a header label and how it looks; an empty result means no label.
// Today and the project's start and target are labelled at any zoom, the other days only as space
// allows. The day must be valid, since its weekday indexes the letter table.
std::optional<GanttDayLabel> ganttDayLabel(const QDate& day, double dayWidth, const GanttMarks& marks) {
    const bool isToday = day == marks.today;
    const bool isStart = marks.projectStart && day == *marks.projectStart;
    const bool isTarget = marks.projectTarget && day == *marks.projectTarget;
    const bool everyDay = dayWidth >= 18;
    const bool weekly = !everyDay && dayWidth * 7 >= 24;
    bool labelled = isToday || isStart || isTarget || everyDay;
    if (!labelled && weekly && day.dayOfWeek() == 1) {
        labelled = true;
        // A Monday gives way to a marked day closer than 22 px so the numbers don't overlap. At 9
        // px per day, a mark two days away (18 px) hides it and one three days away (27 px)
        // doesn't. Marks that aren't set are skipped.
        for (const std::optional<QDate>& mark : {std::optional<QDate>(marks.today), marks.projectStart,
                                                 marks.projectTarget})
            if (mark && *mark != day && double(std::abs(day.daysTo(*mark))) * dayWidth < 22) labelled = false;
    }
    if (!labelled) return std::nullopt;
    static const char16_t* letters[] = {u"L", u"M", u"X", u"J", u"V", u"S", u"D"};
    GanttDayLabel l;
    if (dayWidth >= 40) l.letter = QString::fromUtf16(letters[day.dayOfWeek() - 1]);
    l.number = QString::number(day.day());
    l.tone = day.dayOfWeek() >= 6 ? GanttDayTone::weekend : GanttDayTone::plain;
    if (isTarget || isStart) {
        // When start and target fall on the same day, the target decides tone, key and tooltip.
        l.tone = isTarget ? GanttDayTone::target : GanttDayTone::start;
        l.key = isTarget ? u"gantt-objetivo"_s : u"gantt-inicio"_s;
        l.tooltip = (isTarget ? u"Objetivo"_s : u"Inicio"_s) + u" del proyecto: "_s +
                    dates::formatDate(day, u"EEEE d 'de' MMMM");
    }
    // Applied last so that today's tone wins over weekend and project marks, while the key and
    // tooltip of a project mark stay in place.
    if (isToday) l.tone = GanttDayTone::today;
    return l;
}

// ---- rows ----

GanttTone ganttPhaseTone(int phase) {
    // A negative phase is the group of completed tasks that compute adds after the real phases.
    if (phase < 0) return {&TolvaTokens::accent, &TolvaTokens::accentSoft};
    if (phase == 0) return {&TolvaTokens::inkFaint, &TolvaTokens::panel};
    // Later phases reuse the tones: 1 is info, 2 pink, 3 warn, then 4 and 5 are both info and 6 is
    // pink again.
    switch (phase % 4) {
    case 2: return {&TolvaTokens::pink, &TolvaTokens::pinkSoft};
    case 3: return {&TolvaTokens::warn, &TolvaTokens::warnSoft};
    default: return {&TolvaTokens::info, &TolvaTokens::infoSoft};
    }
}

// Lists the parents whose subtasks compute will look for in its inputs. The filter must stay in
// step with the one there: a parent left out here could be shown without its subtasks' dates or
// progress.
QStringList GanttModel::parentsToRead(const QList<Task>& tasks, bool showCompleted) {
    QStringList out;
    for (const Task& t : tasks)
        if (!t.isSubtask() && (showCompleted || !t.isCompleted()) && t.subtaskCount >= 1) out.append(t.id);
    return out;
}

int GanttModel::phaseOf(const Task& task) const {
    if (!task.bucket) return 0;
    // An unknown bucket gives -1 from indexOf and is raised to 0, so such a task lands in the
    // first phase instead of vanishing from the grouped rows. The phases must be filled in before
    // this is called.
    return std::max<int>(0, int(phases.indexOf(*task.bucket)));
}

// Needs both the chart-wide permission and that of the task's own list, because the rows may come
// from several lists.
bool GanttModel::canEditTask(const Task& task) const {
    if (!canEdit) return false;
    const std::optional<TaskList> l = lists.value(task.listId);
    return l && l->canEdit();
}

// The pointer refers into subtasksOf, so it is good only until that hash changes or the model goes
// away. Null means no subtasks were stored.
const QList<Task>* GanttModel::subtasksOfTask(const Task& task) const {
    auto it = subtasksOf.constFind(task.id);
    return it == subtasksOf.cend() ? nullptr : &it.value();
}

bool GanttModel::overdue(const Task& task) const {
    if (task.isCompleted() || !task.dueDate) return false;
    // Compares with the model's stored time, not the clock, so all rows and the summary judge
    // lateness at the same moment. Only the task's own due date counts, not dates taken from
    // subtasks.
    return dates::isOverdue(isoDate(*task.dueDate), task.dueTime, now);
}

GanttRange GanttModel::rangeOf(const GanttRow& row) const {
    return ganttEffectiveRange(row.task, row.isSubtask ? nullptr : subtasksOfTask(row.task));
}

QString GanttModel::lengthLabel(const GanttRow& row) const {
    const GanttRange r = rangeOf(row);
    if (r.start && r.end && *r.start != *r.end) return QString::number(r.start->daysTo(*r.end) + 1) + u" d"_s;
    return u"hito"_s;
}

// Spans the tasks stored in a group header row, whether or not their own rows are expanded. Task
// rows carry no such list and get an empty result.
std::optional<std::pair<QDate, QDate>> GanttModel::groupSpan(const GanttRow& row) const {
    std::optional<QDate> first, last;
    for (const Task& t : row.tasks) {
        const GanttRange r = ganttEffectiveRange(t, subtasksOfTask(t));
        first = earliest(first, r.first());
        last = latest(last, r.last());
    }
    if (!first || !last) return std::nullopt;
    return std::pair{*first, *last};
}

int GanttModel::rowOf(const QString& taskId) const {
    // Group rows are skipped because their task is just a default value. Subtasks are found only
    // while their parent is expanded.
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].group && rows[i].task.id == taskId) return i;
    return -1;
}

// Builds the whole model in one pass over the inputs. The order matters: phases are set before
// phaseOf is used, subtasksOf before any range is worked out, and the rows before their height is
// added up.
GanttModel GanttModel::compute(const GanttInputs& in) {
    GanttModel m;
    m.now = in.now;
    m.today = in.now.date();
    m.wide = in.wide;
    m.cramped = in.wide && in.cramped;
    m.showLabels = in.wide || in.labelsOpen;
    m.labelWidth = in.wide && !m.cramped ? 260 : (m.showLabels ? 150 : 0);
    // An area is treated as no list at all, which also turns off project dates, phase grouping,
    // the add row and phase colours, and selects the default phases.
    if (in.list && !in.list->isArea()) m.list = in.list;
    m.canEdit = in.canEdit;
    m.selectedTaskId = in.selectedTaskId;
    m.phases = m.list ? m.list->boardColumns() : QStringList{u"Por hacer"_s, u"En curso"_s};
    m.lists = in.lists;
    m.byPhase = in.byPhase;
    m.showCompleted = in.showCompleted;
    if (m.list) {
        m.projectStart = m.list->startDate;
        m.projectTarget = m.list->targetDate;
    }

    // Shown root tasks, their subtasks, and whether they have dates.
    QList<GanttRange> ranges;
    for (const Task& t : in.tasks) {
        if (t.isSubtask()) continue;
        // Counted before the filter below, so the label can tell how many completed tasks are
        // hidden.
        if (t.isCompleted()) ++m.completedCount;
        if (t.isCompleted() && !in.showCompleted) continue;
        if (t.subtaskCount >= 1) {
            auto it = in.subtasks.constFind(t.id);
            if (it != in.subtasks.cend() && !it->isEmpty()) m.subtasksOf.insert(t.id, *it);
        }
        const GanttRange r = ganttEffectiveRange(t, m.subtasksOfTask(t));
        if (r.isEmpty()) {
            m.unscheduled.append(t);
        } else {
            // The two lists are matched by index further down, so a task and its range must be
            // appended together.
            m.scheduled.append(t);
            ranges.append(r);
        }
    }

    // The span: the project's dates, every scheduled range and its subtasks' dates, and today.
    std::optional<QDate> lo = m.today, hi = m.today;
    for (const std::optional<QDate>& d : {m.projectStart, m.projectTarget}) {
        lo = earliest(lo, d);
        hi = latest(hi, d);
    }
    for (int i = 0; i < m.scheduled.size(); ++i) {
        for (const std::optional<QDate>& d : {ranges[i].start, ranges[i].end}) {
            lo = earliest(lo, d);
            hi = latest(hi, d);
        }
        // Subtask dates can lie outside the parent's own dates, so they widen the span too.
        // Otherwise an expanded subtask could fall off the chart.
        if (const QList<Task>* subs = m.subtasksOfTask(m.scheduled[i]))
            for (const Task& s : *subs)
                for (const std::optional<QDate>& d : {s.startDate, s.dueDate}) {
                    lo = earliest(lo, d);
                    hi = latest(hi, d);
                }
    }
    m.rangeStart = *lo;
    // At least 14 days are covered, counting both ends, so a project with a single date still gets
    // a readable chart.
    m.rangeEnd = std::max(*hi, m.rangeStart.addDays(13));

    // Rows.
    QHash<QString, QDate> keyOf;
    for (int i = 0; i < m.scheduled.size(); ++i) keyOf.insert(m.scheduled[i].id, *ranges[i].first());
    auto byStart = [&](QList<Task> tasks) {
        // The stable sort keeps the input order for tasks starting on the same day. It works on a
        // copy, so scheduled keeps matching ranges.
        std::stable_sort(tasks.begin(), tasks.end(),
                         [&](const Task& a, const Task& b) { return keyOf.value(a.id) < keyOf.value(b.id); });
        return tasks;
    };
    auto appendTask = [&](const Task& t) {
        GanttRow row;
        row.task = t;
        row.phase = m.phaseOf(t);
        m.rows.append(row);
        if (!in.expanded.contains(t.id)) return;
        if (const QList<Task>* subs = m.subtasksOfTask(t))
            for (const Task& s : *subs) {
                if (s.isCompleted() && !in.showCompleted) continue;
                GanttRow sub;
                sub.task = s;
                sub.isSubtask = true;
                // Subtasks take their parent's phase, not one from their own bucket, so they share
                // its colour and stay in its group.
                sub.phase = row.phase;
                m.rows.append(sub);
            }
    };
    const bool grouping = in.byPhase && m.list && !m.scheduled.isEmpty();
    if (grouping) {
        for (int i = 0; i < m.phases.size(); ++i) {
            QList<Task> tasks;
            for (const Task& t : m.scheduled)
                if (!t.isCompleted() && m.phaseOf(t) == i) tasks.append(t);
            if (tasks.isEmpty()) continue;
            tasks = byStart(tasks);
            m.rows.append(GanttRow{true, m.phases[i], tasks, {}, false, i});
            for (const Task& t : tasks) appendTask(t);
        }
        QList<Task> done;
        for (const Task& t : m.scheduled)
            if (t.isCompleted()) done.append(t);
        if (!done.isEmpty()) {
            done = byStart(done);
            m.rows.append(GanttRow{true, u"Hecho"_s, done, {}, false, -1});
            for (const Task& t : done) appendTask(t);
        }
    } else {
        for (const Task& t : byStart(m.scheduled)) appendTask(t);
    }

    m.addRow = m.list.has_value() && in.canEdit;
    for (const GanttRow& r : m.rows) m.rowsHeight += r.height();
    if (m.addRow && m.showLabels) m.rowsHeight += 40;

    m.phaseToggle = m.list.has_value();
    m.completedLabel = !in.showCompleted && m.completedCount >= 1
                           ? u"Hechas ("_s + QString::number(m.completedCount) + u')'
                           : u"Hechas"_s;
    if (in.canEdit) m.trayHint = in.wide ? u"Arrástralas al día en que empiezan, o tócalas para empezar hoy"_s
                                         : u"Tócalas para empezar hoy"_s;

    // Summary.
    QStringList parts;
    if (m.projectStart) parts << u"Inicio "_s + dayMonth(*m.projectStart);
    if (m.projectTarget) {
        parts << u"objetivo "_s + dayMonth(*m.projectTarget);
        // Negative once the target has passed: a target of 9 May seen on 10 May gives -1 and reads
        // "objetivo pasado hace 1 día".
        const qint64 g = m.today.daysTo(*m.projectTarget);
        if (g == 0) parts << u"el objetivo es hoy"_s;
        else if (g == 1) parts << u"falta 1 día"_s;
        else if (g >= 2) parts << u"faltan "_s + QString::number(g) + u" días"_s;
        else parts << u"objetivo pasado hace "_s + dayCount(-g);
    }
    int open = 0, late = 0;
    for (const Task& t : m.scheduled) {
        if (t.isCompleted()) continue;
        ++open;
        if (m.overdue(t)) ++late;
    }
    parts << QString::number(open) + (open == 1 ? u" tarea"_s : u" tareas"_s);
    if (late > 0) parts << QString::number(late) + (late == 1 ? u" vencida"_s : u" vencidas"_s);
    m.summary = parts.join(u" · "_s);
    return m;
}

// ---- shapes ----

bool GanttDrag::update(int edge, double ddx, double dayWidth) {
    // Pixels are added up before rounding, so slow movements aren't lost. At 22 px per day, a
    // first 10 px rounds to 0 days and returns false; 5 px more makes 15, which rounds to 1 and
    // returns true. Callers can redraw on true alone.
    dx += ddx;
    const int n = dayWidth > 0 ? int(std::lround(dx / dayWidth)) : 0;
    // An edge of -1 moves the start, 1 moves the end, and any other value moves both, keeping the
    // length.
    const int s = edge == 1 ? 0 : n;
    const int e = edge == -1 ? 0 : n;
    if (s == startDays && e == endDays) return false;
    startDays = s;
    endDays = e;
    return true;
}

// Takes the total offset rather than a change, and leaves dx alone, so it should not be mixed with
// update within one drag.
bool GanttDrag::moveTo(double pixels, double dayWidth) {
    const int n = dayWidth > 0 ? int(std::lround(pixels / dayWidth)) : 0;
    if (n == startDays && n == endDays) return false;
    startDays = endDays = n;
    return true;
}

// Lays out one row in chart pixels, with y measured from the top of a 40 px row. An undated task
// returns a default shape. The text measuring function may be empty, in which case titles count as
// zero wide.
GanttShape ganttShape(const GanttModel& m, const GanttGeometry& g, const GanttRow& row, const GanttDrag& drag,
                      const std::function<double(const QString&, double)>& textWidth) {
    GanttShape s;
    const Task& task = row.task;
    const QList<Task>* subtasks = row.isSubtask ? nullptr : m.subtasksOfTask(task);
    const GanttRange r = ganttEffectiveRange(task, subtasks);
    if (r.isEmpty()) return s;
    // Dates borrowed from subtasks make a bracket, which can't be edited because the task has no
    // dates of its own to move.
    s.derived = !task.startDate && !task.dueDate && subtasks && !subtasks->isEmpty();
    const bool milestone = !s.derived && (!r.start || !r.end || *r.start == *r.end);
    s.kind = s.derived ? GanttShapeKind::bracket : (milestone ? GanttShapeKind::milestone : GanttShapeKind::bar);
    s.start = *r.first();
    s.end = *r.last();
    s.dragging = drag.taskId && *drag.taskId == task.id;
    s.shownStart = s.start;
    s.shownEnd = s.end;
    if (s.dragging) {
        s.shownStart = s.start.addDays(drag.startDays);
        s.shownEnd = s.end.addDays(drag.endDays);
        // Dragging one edge past the other flips the range, just as ganttCommitDrag does, so the
        // preview matches what is written. For 3–5 May with the start moved 4 days, 7 and 5 become
        // 5–7 May.
        if (s.shownEnd < s.shownStart) std::swap(s.shownStart, s.shownEnd);
    }
    s.x = g.xOf(s.shownStart);
    s.spanWidth = std::max(double(s.shownStart.daysTo(s.shownEnd) + 1) * g.dayWidth, g.dayWidth);
    s.completed = task.isCompleted();
    s.important = task.isImportant;
    s.overdue = m.overdue(task);
    s.editable = m.canEditTask(task) && !s.derived;
    s.selected = m.selectedTaskId && *m.selectedTaskId == task.id;
    if (subtasks && !subtasks->isEmpty()) {
        int done = 0;
        for (const Task& t : *subtasks) done += t.isCompleted() ? 1 : 0;
        s.progress = double(done) / double(subtasks->size());
    }
    // The first match wins: completed beats overdue, and both beat the phase colour. Without a
    // list the phases carry no meaning, so a single accent is used.
    if (s.completed) {
        s.fill = &TolvaTokens::inkFaint;
        s.soft = &TolvaTokens::panel;
    } else if (s.overdue) {
        s.fill = &TolvaTokens::danger;
        s.soft = &TolvaTokens::dangerSoft;
    } else if (!m.list) {
        s.fill = &TolvaTokens::accent;
        s.soft = &TolvaTokens::accentSoft;
    } else if (row.phase == 0) {
        s.fill = &TolvaTokens::inkMuted;
        s.soft = &TolvaTokens::panel;
    } else {
        const GanttTone tone = ganttPhaseTone(row.phase);
        s.fill = tone.strong;
        s.soft = tone.soft;
    }

    const QString range = ganttRangeLabel(s.shownStart, s.shownEnd);
    s.badge = s.dragging ? range : QString();
    s.badgeAt = QPointF(s.x, -14);
    if (s.kind == GanttShapeKind::bracket) {
        s.body = QRectF(s.x, 16, s.spanWidth, 10);
        s.tooltip = task.title + u" (sus subtareas)\n"_s + range;
        return s;
    }

    s.titleSize = row.isSubtask ? 11 : 12;
    const double measured = textWidth ? textWidth(task.title, s.titleSize) : 0;
    // On a 66 px bar a 40 px title fits (60 with padding), while a 50 px one needs 70 and goes
    // outside.
    s.fitsInside = !milestone && measured + 20 <= s.spanWidth;
    s.titleWidth = std::min(measured + 2, milestone ? 220.0 : 240.0);
    const double after = s.x + s.spanWidth + 6;
    if (milestone) {
        const double c = s.x + g.dayWidth / 2;
        s.flip = c + 15 + s.titleWidth > g.chartWidth;
        s.body = QRectF(c - 9, 11, 18, 18);
        s.title = s.flip ? QRectF(c - 9 - 8 - s.titleWidth, 11, s.titleWidth, 18)
                         : QRectF(c + 9 + 8, 11, s.titleWidth, 18);
        s.tooltip = task.title + u'\n' + range;
        return s;
    }
    // The title moves to the left only if it overflows the right edge and has room on the left;
    // otherwise it stays after the bar.
    s.flip = after + s.titleWidth > g.chartWidth && s.x - 6 - s.titleWidth >= 0;
    const double h = row.isSubtask ? 18 : 24;
    s.body = QRectF(s.x + 1, (40 - h) / 2, std::max(s.spanWidth - 2, 10.0), h);
    if (!s.fitsInside)
        s.title = s.flip ? QRectF(s.x - 6 - s.titleWidth, 0, s.titleWidth, 40) : QRectF(after, 0, s.titleWidth, 40);
    if (s.editable && m.wide) {
        s.startGrip = QRectF(s.body.left(), s.body.top(), 10, h);
        s.endGrip = QRectF(s.body.right() - 10, s.body.top(), 10, h);
    }
    s.tooltip = task.title + u'\n' + range;
    if (subtasks && !subtasks->isEmpty()) {
        int done = 0;
        for (const Task& t : *subtasks) done += t.isCompleted() ? 1 : 0;
        s.tooltip += u"\nSubtareas: "_s + QString::number(done) + u" de "_s + QString::number(subtasks->size());
    }
    return s;
}

// ---- writes ----

GanttWrite ganttCommitDrag(const Task& task, const QDate& start, const QDate& end, const GanttDrag& drag) {
    // A drag that ends where it began returns a default write, so no dates are set. Otherwise
    // start and end are the dates before the drag, to which the day offsets are added.
    if (drag.startDays == 0 && drag.endDays == 0) return {};
    QDate newStart = start.addDays(drag.startDays);
    QDate newEnd = end.addDays(drag.endDays);
    if (newEnd < newStart) std::swap(newStart, newEnd);
    GanttWrite w;
    w.taskId = task.id;
    w.due = newEnd;
    // Moving a task due 5 May by two days sets just the due date to 7 May. Moving a single edge
    // makes the dates differ, so the task gains a start date.
    if (newStart == newEnd && !task.startDate) {
        // A due-only milestone stays due-only and keeps its time.
        w.kind = GanttWrite::Kind::setDue;
        w.time = task.dueTime;
    } else {
        w.kind = GanttWrite::Kind::setTaskDates;
        w.start = newStart;
    }
    return w;
}

GanttSheetModel GanttSheetModel::compute(const Task& current, const QList<Task>* subtasks, bool canEdit) {
    GanttSheetModel m;
    m.title = current.title;
    m.canEdit = canEdit;
    const GanttRange r = ganttEffectiveRange(current, subtasks);
    m.first = r.first();
    m.last = r.last();
    m.days = m.first && m.last ? int(m.first->daysTo(*m.last) + 1) : 0;
    auto fmt = [](const QDate& d) { return noDots(dates::formatDate(d, u"EEE d MMM")); };
    if (!m.first) m.dates = u"Sin fechas"_s;
    else if (*m.first == *m.last) m.dates = fmt(*m.first);
    else m.dates = fmt(*m.first) + u" → "_s + fmt(*m.last) + u" · "_s + dayCount(m.days);
    const bool ownDates = current.startDate || current.dueDate;
    m.subtasksNote = !ownDates && subtasks && !subtasks->isEmpty();
    m.steppers = canEdit && ownDates && m.first;
    m.duration = dayCount(m.days);
    // A one-day task can't get shorter; ganttSheetStretch refuses the same case.
    m.shorterEnabled = m.days >= 2;
    m.doneLabel = current.isCompleted() ? u"Reabrir"_s : u"Hecha"_s;
    return m;
}

// Moves the whole task by n days. Without a start date only the due date is written, along with
// its time, so the task doesn't gain a start by being moved.
GanttWrite ganttSheetMove(const Task& current, const QList<Task>* subtasks, int n) {
    const GanttRange r = ganttEffectiveRange(current, subtasks);
    if (!r.first() || !r.last()) return {};
    GanttWrite w;
    w.taskId = current.id;
    w.due = r.last()->addDays(n);
    if (!current.startDate) {
        w.kind = GanttWrite::Kind::setDue;
        w.time = current.dueTime;
    } else {
        w.kind = GanttWrite::Kind::setTaskDates;
        w.start = r.first()->addDays(n);
    }
    return w;
}

// Moves only the last day. The first day is written as the start, so a task due 5 May stretched by
// 1 becomes 5–6 May. Shrinking past the first day returns a default write.
GanttWrite ganttSheetStretch(const Task& current, const QList<Task>* subtasks, int n) {
    const GanttRange r = ganttEffectiveRange(current, subtasks);
    if (!r.first() || !r.last()) return {};
    const QDate newLast = r.last()->addDays(n);
    if (newLast < *r.first()) return {};
    GanttWrite w;
    w.kind = GanttWrite::Kind::setTaskDates;
    w.taskId = current.id;
    w.due = newLast;
    w.start = *r.first();
    return w;
}

}  // namespace verdanel
