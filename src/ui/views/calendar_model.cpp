/*
 * Computes what the calendar shows in a single call to compute: the days of the board, the tasks
 * and repeat previews of each day, the colours, the open count and the agenda. The tasks are
 * copied once and the maps and lists hold indices into that copy, so it must not be reordered or
 * shortened afterwards. The day map is filled and sorted first, because the count and the agenda
 * read it. The cell and dot methods then only pick from the finished maps.
 */
#include "ui/views/calendar_model.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/recurrence.h"

using namespace Qt::StringLiterals;

namespace verdanel {

namespace {

// The header row of a month cell (26) and the gap under it (2); one month chip with its gap.
constexpr double kCellHeader = 28, kChipStep = 21;
// Limits the chips that calendarSlots allows and, separately, the previews in one cell.
constexpr int kMaxSlots = 12;
// How many future dates a repeating task is asked for.
constexpr int kPreviewDates = 64;

// Lets the day lookups return a reference for a day without entries.
const QList<int> kNone;

}  // namespace

bool calendarByTime(const Task& a, const Task& b) {
    if (a.isCompleted() != b.isCompleted()) return !a.isCompleted();
    // As text "99" comes after "23:59", so tasks without a time sort last and tie among
    // themselves. It is static because the references below may bind to it.
    static const QString kLate = QStringLiteral("99");
    const QString& ta = a.dueTime ? *a.dueTime : kLate;
    const QString& tb = b.dueTime ? *b.dueTime : kLate;
    if (const int c = ta.compare(tb); c != 0) return c < 0;
    if (a.isImportant != b.isImportant) return a.isImportant;
    return a.title.compare(b.title) < 0;
}

int calendarSlots(double height) {
    // A height of 100 gives (100 - 28) / 21 = 3.4, so 3 chips.
    const double n = std::floor((height - kCellHeader) / kChipStep);
    // Written as a negation so that NaN ends here too, along with heights too small for one chip.
    // The cap below is applied before the cast, so a huge height cannot overflow int.
    if (!(n > 0)) return 0;
    return int(std::min<double>(n, kMaxSlots));
}

QString calendarMonthTitle(const QDate& month) { return dates::capitalize(dates::formatDate(month, u"MMMM y")); }

QString calendarWeekName(const QDate& ws) {
    const QDate we = ws.addDays(6);
    if (ws.year() == we.year() && ws.month() == we.month())
        return QString::number(ws.day()) + u'–' + QString::number(we.day()) + u" de "_s +
               dates::formatDate(we, u"MMMM y");
    // A week across New Year carries only its Sunday's year, as in "29 de diciembre – 4 de enero
    // de 2026".
    return dates::formatDate(ws, u"d 'de' MMMM") + u" – "_s + dates::formatDate(we, u"d 'de' MMMM") + u" de "_s +
           QString::number(we.year());
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Monday stays and a Sunday goes back 6
// days.
QDate calendarWeekStart(const QDate& date) { return date.addDays(1 - date.dayOfWeek()); }

int calendarMonthRows(const QDate& month) {
    const QDate first(month.year(), month.month(), 1);
    // The days before the 1st in its week plus the month's length, rounded up to whole weeks.
    // March 2026 starts on a Sunday: (6 + 31 + 6) / 7 = 6 rows. February 2027 starts on a Monday:
    // (0 + 28 + 6) / 7 = 4.
    return (first.dayOfWeek() - 1 + first.daysInMonth() + 6) / 7;
}

QDate calendarStepMonth(const QDate& day, int delta) {
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(delta);
    // 31 January plus one month gives 28 or 29 February. The way back does not restore the 31,
    // because only the clamped day is known.
    return QDate(first.year(), first.month(), std::min(day.day(), first.daysInMonth()));
}

QString calendarDayTitle(const QDate& today, const QDate& day) {
    switch (today.daysTo(day)) {
    case 0: return QStringLiteral("Hoy");
    case 1: return QStringLiteral("Mañana");
    case -1: return QStringLiteral("Ayer");
    default: return dates::capitalize(dates::formatDate(day, u"EEEE"));
    }
}

QString calendarWeekdayHeader(const QDate& date) {
    return dates::weekdayAbbr(date.dayOfWeek()).remove(u'.').toUpper();
}

// The reference points into the model or to the shared empty list, so it holds only while the
// model lives unchanged.
const QList<int>& CalendarModel::tasksOn(const QDate& d) const {
    auto it = dayMap.constFind(d);
    return it == dayMap.cend() ? kNone : it.value();
}

const QList<int>& CalendarModel::ghostsOn(const QDate& d) const {
    auto it = ghostMap.constFind(d);
    return it == ghostMap.cend() ? kNone : it.value();
}

CalendarCellContent CalendarModel::cell(const QDate& d, int room) const {
    CalendarCellContent out;
    const QList<int>& day = tasksOn(d);
    const int n = int(day.size());
    // When the tasks do not fit, the last slot goes to the "+N más" line: 5 tasks in 3 slots give
    // 2 chips and 3 more. Such a cell shows no previews. A day that fits exactly keeps all its
    // chips.
    if (n > room) {
        out.chips = day.mid(0, std::max(0, room - 1));
        out.more = n - int(out.chips.size());
        return out;
    }
    out.chips = day;
    // Previews only take the slots the tasks leave free, and those left out are not counted in
    // `more`.
    out.ghosts = ghostsOn(d).mid(0, std::min(kMaxSlots, room - n));
    return out;
}

QList<int> CalendarModel::dots(const QDate& d) const {
    QList<int> out;
    for (int i : tasksOn(d)) {
        if (tasks[i].isCompleted()) continue;
        out << i;
        if (out.size() == 3) break;
    }
    return out;
}

CalendarModel CalendarModel::compute(const CalendarInputs& in) {
    CalendarModel m;
    m.tasks = in.tasks;
    // Read through a const view: a write access would copy the list the model shares with its inputs.
    const QList<Task>& tasks = m.tasks;
    m.today = in.now.date();
    m.nowTime = dates::hhmm(in.now.time().hour(), in.now.time().minute());
    // Set to the 1st whatever day came in; the grid's start is derived from it.
    m.month = QDate(in.month.year(), in.month.month(), 1);
    m.day = in.day;
    m.week = in.week;
    m.weekStart = calendarWeekStart(m.day);
    m.gridStart = calendarWeekStart(m.month);
    m.rows = calendarMonthRows(m.month);
    const int boardCount = m.week ? 7 : m.rows * 7;
    const QDate boardFrom = m.week ? m.weekStart : m.gridStart;
    m.boardDays.reserve(boardCount);
    for (int i = 0; i < boardCount; ++i) m.boardDays << boardFrom.addDays(i);
    const QDate next = m.month.addMonths(1);
    // The month grid runs at most 6 days into the next month, so the 14th covers it. The second
    // date covers the selected day's week when that lies beyond the shown month.
    m.endDay = std::max(QDate(next.year(), next.month(), 14), m.weekStart.addDays(7));

    const int n = int(m.tasks.size());
    m.tones.resize(n);
    m.editable.resize(n);
    for (int i = 0; i < n; ++i) {
        const Task& t = tasks[i];
        CalendarTone& tone = m.tones[i];
        // The order decides: a completed task is never shown as overdue, and overdue wins over
        // important. A task due today is late only once its time has passed: at "10:00" one of
        // "09:30" is, one of "10:00" or without a time is not.
        if (t.isCompleted()) tone = {&TolvaTokens::inkFaint, &TolvaTokens::panel};
        else if (t.dueDate && (*t.dueDate < m.today ||
                               (*t.dueDate == m.today && t.dueTime && t.dueTime->compare(m.nowTime) < 0)))
            tone = {&TolvaTokens::danger, &TolvaTokens::dangerSoft};
        else if (t.isImportant) tone = {&TolvaTokens::warn, &TolvaTokens::warnSoft};
        // Without a canEdit function no task counts as editable.
        m.editable[i] = in.canEdit && in.canEdit(t);
        if (t.dueDate && t.dueDate->isValid()) m.dayMap[*t.dueDate].append(i);
    }
    // Indices were added in rising order and the sort is stable, so full ties keep the view's
    // order.
    for (QList<int>& day : m.dayMap)
        std::stable_sort(day.begin(), day.end(), [&](int a, int b) { return calendarByTime(tasks[a], tasks[b]); });

    // Repeat previews: the rule's dates after the due date itself, up to the end day.
    for (int i = 0; i < n; ++i) {
        const Task& t = tasks[i];
        // A repeat counted from completion has no dates to preview while the task is still open.
        if (t.isCompleted() || t.recurFrom == u"completion" || !t.dueDate || !t.dueDate->isValid() || !t.recurrence)
            continue;
        const std::optional<Recurrence> rule = Recurrence::parse(*t.recurrence);
        if (!rule) continue;
        const QList<QDate> upcoming = rule->upcoming(*t.dueDate, kPreviewDates);
        for (qsizetype k = 1; k < upcoming.size(); ++k) {
            // The dates come in rising order, so the first one past the end day ends the search.
            if (upcoming[k] > m.endDay) break;
            m.ghostMap[upcoming[k]].append(i);
        }
    }

    // The open count over the days of the shown month or week.
    const QDate countFrom = m.week ? m.weekStart : m.month;
    // A month counts its own days only, not those of its neighbours that fill up the grid.
    const QDate countTo = m.week ? m.weekStart.addDays(6) : next.addDays(-1);
    for (auto it = m.dayMap.lowerBound(countFrom); it != m.dayMap.cend() && it.key() <= countTo; ++it)
        for (int i : it.value())
            if (!tasks[i].isCompleted()) ++m.openCount;
    const QString period = m.week ? QStringLiteral("esta semana") : QStringLiteral("este mes");
    m.countText = m.openCount == 0
                      ? u"Nada pendiente "_s + period
                      : QString::number(m.openCount) + (m.openCount == 1 ? u" pendiente "_s : u" pendientes "_s) + period;
    m.title = m.week ? calendarWeekName(m.weekStart) : calendarMonthTitle(m.month);

    // The agenda.
    for (int i = 0; i < n; ++i) {
        const Task& t = tasks[i];
        if (t.isCompleted()) continue;
        if (!t.dueDate) {
            // A step without a date is left out of the agenda.
            if (!t.parentId) m.noDate << i;
        } else if (*t.dueDate < m.today && *t.dueDate < m.day) {
            // Both conditions keep a task from appearing twice when a past day is selected. With
            // today the 10th and the 5th selected, a task of the 7th stands under its own day
            // below, and one of the 3rd is overdue.
            m.overdue << i;
        }
    }
    std::stable_sort(m.overdue.begin(), m.overdue.end(),
                     [&](int a, int b) { return *tasks[a].dueDate < *tasks[b].dueDate; });
    // The selected day is listed even when it is empty. upperBound starts strictly after it, so it
    // does not come up again, and days with only completed tasks are listed too.
    m.agendaDays << m.day;
    for (auto it = m.dayMap.upperBound(m.day); it != m.dayMap.cend(); ++it) m.agendaDays << it.key();
    return m;
}

}  // namespace verdanel
