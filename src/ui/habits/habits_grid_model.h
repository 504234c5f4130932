#pragma once

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "core/dates.h"
#include "core/habit_calendar.h"
#include "records/habit.h"
#include "ui/kit/design_tokens.h"

namespace verdanel {

struct HabitsData;
struct HabitsPageState;

// The habits grid computed without widgets: its run of day columns, the header's range and
// paging, one row per visible habit (a cell per day for daily habits and habits to quit, a span
// per week or month for the others), each row's streak, and the daily pulse under them. The
// grid view only paints it and carries out taps.

inline constexpr int kGridNameWidthWide = 196;
inline constexpr int kGridNameWidthNarrow = 114;
inline constexpr int kGridStreakWidth = 54;
inline constexpr int kGridRowHeight = 40;
inline constexpr int kGridPulseHeight = 50;
inline constexpr int kGridFarthestBack = 3650;  // "Semana siguiente" never leaves an offset above this
inline constexpr int kGridFarthestAhead = -7;   // nor goes more than a week into the future

// The colour with its opacity multiplied by `alpha`.
QColor withOpacity(QColor color, double alpha);

// "L", "M", "X", "J", "V", "S", "D" for 1 (Monday) to 7.
QString weekdayLetter(int isoWeekday);

// The grid's offset after "Semana anterior" and after "Semana siguiente".
int gridPreviousWeek(int offsetDays);
int gridNextWeek(int offsetDays);
// The n consecutive dates ending `offsetDays` before today, oldest first.
QList<QDate> gridColumns(const QDate& today, int offsetDays, int span);
// "3 – 9 mar" within one month, else "28 feb – 6 mar".
QString rangeLabel(const QList<QDate>& columns);
// A column's background: today `todaySoft` at 70 %, the future `panel` at 45 %, a weekend
// `panel` at 25 %; none (invalid) on other days.
QColor columnBg(const TolvaTokens& tokens, const QDate& date, const QDate& today);
// "Esta sem.", "Sem. pasada", "Sem. 3 mar" for a weekly span; "Mar" for a monthly one.
QString humanLabel(const Habit& habit, const QDate& first, const QDate& today);

// What a cell shows over its fill.
enum class GridContent { none, check, failed, skip, partial, label };

// One day of a daily habit or of a habit to quit.
struct HabitsGridCell {
    QDate date;
    QString key;        // "cell-<habit id>-yyyy-MM-dd"
    bool active = false;  // takes taps, secondary clicks and press-and-hold
    bool weekStart = false;  // a Monday after the first column: a `borderStrong` left border
    QString state;      // "future", "pending", "done", "skipped", "failed"
    QColor fill;        // invalid: none
    QColor rightBorder;
    bool joined = false;  // done and running on into the next column of the same week
    int run = 0;        // length of the done run ending here
    GridContent content = GridContent::none;
    QColor contentColor;
    double barRatio = 0;  // partial: the bar's share of the cell's height
    QString text;       // partial: the amount
    QString tooltip;    // plain text
};

// One week or month of a weekly or monthly habit over its columns.
struct HabitsGridSpan {
    QString periodKey;
    QDate first;
    int days = 0;
    QString key;        // "cell-<habit id>-<first date>"
    QString label;      // humanLabel
    bool done = false;
    int value = 0;
    QString countText;  // "<value>/<target>"
    QColor fill;
    bool firstSpan = false;
    GridContent content = GridContent::none;
    QString text;       // the amount or count text shown (or after the label)
    QString tooltip;
};

struct HabitsGridRow {
    Habit habit;
    QString key;  // "grid-row-<habit id>"
    bool periodic = false;
    bool selected = false;
    QList<HabitsGridCell> cells;   // daily habits and habits to quit
    QList<HabitsGridSpan> spans;   // weekly and monthly habits
    int streak = 0;
    QString streakText;  // "—" below 1
};

struct HabitsGridPulse {
    QDate date;
    bool future = false;
    int done = 0;
    int due = 0;
    double ratio = 0;
    QString tooltip;
};

struct HabitsGridModel {
    bool wide = true;
    QDate today;
    int offsetDays = 0;
    int span = 14;
    QList<QDate> columns;
    QString rangeLabel;
    bool spanSwitch = true;      // "7 d" / "14 d", wide only
    bool todayButton = false;    // the offset is not 0
    bool nextEnabled = true;     // "Semana siguiente"
    bool dragEnabled = false;    // wide with the manual sort
    int nameWidth = kGridNameWidthWide;
    QList<HabitsGridRow> rows;
    QList<HabitsGridPulse> pulse;  // empty (no pulse card) without rows
    QString emptyText;           // "Ningún hábito con estos filtros" without rows

    // `visible` in display order; `logs` all logs of every habit by habit id (for the streaks),
    // `index` the visible habits' logs by period key.
    static HabitsGridModel compute(const QList<Habit>& visible, const HabitsData& data,
                                   const QHash<QString, HabitLogIndex>& index, const HabitsPageState& state,
                                   bool wide, const TolvaTokens& tokens, bool dark, dates::Now now);
};

// The day cells of a daily habit or a habit to quit over the columns.
QList<HabitsGridCell> gridDayCells(const Habit& habit, const QList<QDate>& columns, const HabitLogIndex& logs,
                                   const QDate& today, const QDate& start, const TolvaTokens& tokens, bool dark);
// The spans of a weekly or monthly habit over the columns, in column order.
QList<HabitsGridSpan> _buildPeriodicSpans(const Habit& habit, const QList<QDate>& columns, const HabitLogIndex& logs,
                                          const QDate& today, const TolvaTokens& tokens, bool dark);
// The pulse of each column over the visible habits (daily habits to build and habits to quit).
QList<HabitsGridPulse> gridPulse(const QList<Habit>& visible, const QHash<QString, HabitLogIndex>& index,
                                 const QList<QDate>& columns, const QDate& today);

// The visible ids after moving `from` to `to` (counted in the list after the move).
QStringList gridReorder(const QList<Habit>& visible, int from, int to);

}  // namespace verdanel
