#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

#include "records/task.h"
#include "ui/kit/design_tokens.h"
#include "ui/tasks/task_tile_model.h"

namespace verdanel {

// What the calendar view shows, computed without widgets from the view's tasks, the moment of
// the refresh and the view's own state (shown month, selected day, month or week mode). Dates
// are QDate values and every step between them is calendar arithmetic, so a daylight-saving
// change never shifts a day. Tasks are held once; the maps refer to them by index.

// The day order of a day's tasks: open before done, then by due time ("HH:MM" as text, none
// after every time), then important first, then by title compared by UTF-16 units.
bool calendarByTime(const Task& a, const Task& b);

// The colour pair of a task's chip: completed, overdue, important, else the accent.
struct CalendarTone {
    ColorRole strong = &TolvaTokens::accent;
    ColorRole soft = &TolvaTokens::accentSoft;
    bool operator==(const CalendarTone&) const = default;
};

// How many chips fit a month cell whose inner height is `height`: a 26 px header, a 2 px gap and
// 21 px per chip, from 0 to 12.
int calendarSlots(double height);

// "Marzo 2026".
QString calendarMonthTitle(const QDate& month);
// "2–8 de marzo 2026", "30 de marzo – 5 de abril de 2026".
QString calendarWeekName(const QDate& weekStart);
// The Monday of a date's week.
QDate calendarWeekStart(const QDate& date);
// How many rows of weeks a month needs (4 to 6).
int calendarMonthRows(const QDate& month);
// The first of the month `delta` months away and the same day number in it, clamped to its length.
QDate calendarStepMonth(const QDate& day, int delta);
// The agenda's name of a day: "Hoy", "Mañana", "Ayer", else the weekday ("Lunes"), counted in
// calendar days from today.
QString calendarDayTitle(const QDate& today, const QDate& day);
// "LUN", "MAR", "MIÉ", ...: the abbreviated weekday in upper case.
QString calendarWeekdayHeader(const QDate& date);

struct CalendarInputs {
    QList<Task> tasks;             // the view's tasks, in the view's order
    QDateTime now;                 // local
    QDate month;                   // the shown month (its first day)
    QDate day;                     // the selected day
    bool week = false;
    // Whether the user may change a task (its list is known and editable).
    std::function<bool(const Task&)> canEdit;
};

// What one month cell shows.
struct CalendarCellContent {
    QList<int> chips;     // task indices, in the day order
    int more = 0;         // > 0: "+<more> más" after the chips
    QList<int> ghosts;    // repeat previews after the chips
};

struct CalendarModel {
    QList<Task> tasks;
    QDate today;
    QString nowTime;      // "HH:MM"
    QDate month;
    QDate day;
    bool week = false;
    QDate weekStart;
    QDate gridStart;      // month grid: the Monday on or before the 1st
    int rows = 0;         // month grid rows
    QList<QDate> boardDays;  // the days the board shows: 7 (week) or rows × 7 (month grid)
    QDate endDay;         // repeat previews are computed up to this day

    QMap<QDate, QList<int>> dayMap;    // due date -> tasks, in the day order
    QHash<QDate, QList<int>> ghostMap; // date -> tasks that will repeat then
    QList<CalendarTone> tones;         // per task
    QList<bool> editable;              // per task

    int openCount = 0;
    QString title;       // the toolbar's title (week name or month title)
    QString countText;   // "3 pendientes este mes", "Nada pendiente esta semana"

    // The agenda.
    QList<int> overdue;        // open, due before today and before the selected day; by due date
    QList<QDate> agendaDays;   // the selected day, then every later day with tasks
    QList<int> noDate;         // open, no due date, not a step; in the view's order

    const QList<int>& tasksOn(const QDate& d) const;
    const QList<int>& ghostsOn(const QDate& d) const;
    bool inMonth(const QDate& d) const { return d.year() == month.year() && d.month() == month.month(); }
    // The chips, the "+N más" and the previews of a month cell with `slots` chips of room.
    CalendarCellContent cell(const QDate& d, int room) const;
    // Up to three open tasks of a day, for the narrow grid's dots.
    QList<int> dots(const QDate& d) const;

    static CalendarModel compute(const CalendarInputs& in);
};

}  // namespace verdanel
