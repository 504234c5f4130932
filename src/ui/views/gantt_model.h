#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "records/task.h"
#include "records/task_list.h"
#include "ui/kit/design_tokens.h"

namespace verdanel {

// What the Gantt view shows, computed without widgets: which tasks become rows and in which
// order, the date span and the geometry of each zoom scale, the header's months and labelled
// days, each row's shape with its colours and title placement, and what a drag or a step of the
// bar sheet writes. The view only paints these and forwards the writes to the controller.

using GanttColor = QColor TolvaTokens::*;

// ---- zoom scales ----

// In this order (index 0 to 3); one value for the whole run of the application.
enum class GanttScale { fit, week, month, quarter };

inline constexpr GanttScale kGanttScales[] = {GanttScale::fit, GanttScale::week, GanttScale::month,
                                             GanttScale::quarter};
QString ganttScaleName(GanttScale scale);     // "fit", "week", "month", "quarter"
QString ganttScaleLabel(GanttScale scale);    // "Todo", "Semana", "Mes", "Trimestre"
QString ganttScaleTooltip(GanttScale scale);  // "Todo el proyecto en el ancho", "Zoom: semana", ...
double ganttScaleDayWidth(GanttScale scale);  // 0 (computed), 44, 22, 9

// The scale one zoom step (+1 in, -1 out) leads to from `current` at `dayWidth`.
GanttScale ganttZoomStep(GanttScale current, int step, double dayWidth);

// Two pointers on the chart: each time their distance has grown by 30 % or shrunk by 23 % since
// the last step, one zoom step (+1 or -1). One pointer alone, or three, never zoom.
class GanttPinch {
public:
    void down(int id, QPointF pos) { m_pointers.insert(id, pos); }
    // The zoom step this move makes, if any.
    std::optional<int> move(int id, QPointF pos);
    // A pointer lifted or cancelled.
    void up(int id);
    int pointerCount() const { return int(m_pointers.size()); }
    std::optional<double> base() const { return m_base; }

private:
    QHash<int, QPointF> m_pointers;
    std::optional<double> m_base;
};

// ---- dates of a task ----

struct GanttRange {
    std::optional<QDate> start, end;
    bool isEmpty() const { return !start && !end; }
    // The first and last day: each end standing in for the other when missing.
    std::optional<QDate> first() const { return start ? start : end; }
    std::optional<QDate> last() const { return end ? end : start; }
    bool operator==(const GanttRange&) const = default;
};

// The task's own start and due date; only when both are missing, the span of its subtasks
// (completed ones too); ends given in the wrong order are swapped.
GanttRange ganttEffectiveRange(const Task& task, const QList<Task>* subtasks);

// "3 may" for one day, else "3 may → 5 may · 3 días" (no dots).
QString ganttRangeLabel(const QDate& first, const QDate& last);

// ---- geometry ----

struct GanttGeometry {
    QDate origin;
    qint64 totalDays = 1;
    double dayWidth = 1;
    double chartWidth = 1;
    double todayX = 0;

    double xOf(const QDate& day) const { return double(origin.daysTo(day)) * dayWidth; }
    QDate dayAt(qint64 index) const { return origin.addDays(index); }
};

// `availableWidth` is the chart's width in the view (max(200, W - labelWidth - 2)).
GanttGeometry ganttGeometry(GanttScale scale, const QDate& rangeStart, const QDate& rangeEnd, const QDate& today,
                            double availableWidth);
double ganttAvailableWidth(double width, int labelWidth);

// One month of the header's month band.
struct GanttMonthSegment {
    QDate start;
    qint64 days = 0;
    double x = 0;
    double width = 0;
    QString label;  // "Julio 2025", "Jul" or empty, by the segment's width
};
// The segments touching the chart's days first..last (indexes from `origin`; all by default).
QList<GanttMonthSegment> ganttMonthSegments(const GanttGeometry& g, qint64 firstDay = 0, qint64 lastDay = -1);

// The marked days of the header.
struct GanttMarks {
    QDate today;
    std::optional<QDate> projectStart, projectTarget;
};

enum class GanttDayTone { plain, weekend, today, start, target };
struct GanttDayLabel {
    QString letter;  // "L".."D" when the day is at least 40 wide
    QString number;
    GanttDayTone tone = GanttDayTone::plain;
    QString key;      // "gantt-inicio" / "gantt-objetivo"
    QString tooltip;  // "Objetivo del proyecto: viernes 3 de octubre"
};
// The label of a day of the day band, or none.
std::optional<GanttDayLabel> ganttDayLabel(const QDate& day, double dayWidth, const GanttMarks& marks);

// ---- rows ----

struct GanttRow {
    bool group = false;
    // group row
    QString label;
    QList<Task> tasks;
    // task row
    Task task;
    bool isSubtask = false;
    int phase = 0;  // -1: the "Hecho" group
    int height() const { return group ? 34 : 40; }
};

// The strong and soft colour of a phase (-1: "Hecho").
struct GanttTone {
    GanttColor strong;
    GanttColor soft;
};
GanttTone ganttPhaseTone(int phase);

struct GanttInputs {
    QList<Task> tasks;            // the view's tasks after the page's filter
    std::optional<TaskList> list;  // the list shown (areas count as none)
    bool canEdit = true;
    std::optional<QString> selectedTaskId;
    QDateTime now;  // local
    bool wide = true;
    // The view itself has less room than a wide window gives it (a task's pane beside it): the
    // toolbar takes two lines and the label column its narrow width.
    bool cramped = false;
    bool labelsOpen = false;
    bool byPhase = true;
    bool showCompleted = false;
    QSet<QString> expanded;
    // The subtasks of the parents `parentsToRead` named, and each task's own list (none: not
    // found), read once per refresh.
    QHash<QString, QList<Task>> subtasks;
    QHash<QString, std::optional<TaskList>> lists;
};

struct GanttModel {
    QDate today;
    QDateTime now;
    bool wide = true;
    bool cramped = false;
    bool showLabels = true;
    int labelWidth = 260;
    std::optional<TaskList> list;
    bool canEdit = true;
    std::optional<QString> selectedTaskId;
    QStringList phases;
    QHash<QString, std::optional<TaskList>> lists;
    QHash<QString, QList<Task>> subtasksOf;
    QList<Task> scheduled, unscheduled;
    int completedCount = 0;
    std::optional<QDate> projectStart, projectTarget;
    QDate rangeStart, rangeEnd;
    QList<GanttRow> rows;
    int rowsHeight = 0;

    // Toolbar, add row and tray.
    bool phaseToggle = false;   // "Por fase" offered
    bool byPhase = true;
    bool showCompleted = false;
    QString completedLabel;     // "Hechas" or "Hechas (3)"
    QString summary;
    bool addRow = false;
    QString trayHint;

    // The root tasks whose subtasks the model needs (to read them before computing).
    static QStringList parentsToRead(const QList<Task>& tasks, bool showCompleted);
    static GanttModel compute(const GanttInputs& in);

    int phaseOf(const Task& task) const;
    bool canEditTask(const Task& task) const;
    const QList<Task>* subtasksOfTask(const Task& task) const;
    GanttMarks marks() const { return {today, projectStart, projectTarget}; }
    bool overdue(const Task& task) const;
    // The row's own range: without subtasks for a subtask row.
    GanttRange rangeOf(const GanttRow& row) const;
    // "5 d" for a range of two different days, else "hito".
    QString lengthLabel(const GanttRow& row) const;
    // The first and last day of a group's tasks; none when none is dated.
    std::optional<std::pair<QDate, QDate>> groupSpan(const GanttRow& row) const;
    // The index of the task's row, or -1.
    int rowOf(const QString& taskId) const;
};

// ---- a task row's shape ----

// The bar being dragged and how far.
struct GanttDrag {
    std::optional<QString> taskId;
    int startDays = 0;
    int endDays = 0;
    double dx = 0;

    void reset() { *this = {}; }
    // Adds `ddx` pixels; edge -1 moves the start only, +1 the end only, 0 both. True when the
    // whole days moved changed (the preview must follow).
    bool update(int edge, double ddx, double dayWidth);
    // Narrow windows: both ends by the whole days in `dx` pixels from the press.
    bool moveTo(double dx, double dayWidth);
};

enum class GanttShapeKind { none, bar, milestone, bracket };

struct GanttShape {
    GanttShapeKind kind = GanttShapeKind::none;
    QDate start, end;              // before the drag
    QDate shownStart, shownEnd;    // the preview
    double x = 0, spanWidth = 0;
    bool derived = false, overdue = false, editable = false, selected = false, dragging = false;
    bool completed = false, important = false;
    std::optional<double> progress;
    GanttColor fill = &TolvaTokens::accent;
    GanttColor soft = &TolvaTokens::accentSoft;
    // Title: inside the bar, or beside the shape (on its left when flipped), at most titleWidth.
    double titleSize = 12;
    bool fitsInside = false;
    bool flip = false;
    double titleWidth = 0;
    // Boxes relative to the row's top-left in chart coordinates: the body (bar, the diamond's
    // 18 x 18 box or the bracket's box), the outside title, the grips (bars that can be
    // resized on wide windows) and the drag badge's anchor.
    QRectF body;
    QRectF title;
    QRectF startGrip, endGrip;
    QPointF badgeAt;
    QString tooltip;
    QString badge;  // while dragging
};

// `textWidth(title, size)`: the title's width on one line in the bar text style of that size.
GanttShape ganttShape(const GanttModel& m, const GanttGeometry& g, const GanttRow& row, const GanttDrag& drag,
                      const std::function<double(const QString&, double)>& textWidth);

// ---- writes ----

struct GanttWrite {
    enum class Kind { none, setDue, setTaskDates };
    Kind kind = Kind::none;
    QString taskId;
    QDate due;
    std::optional<QDate> start;       // setTaskDates
    std::optional<QString> time;      // setDue: the due time kept
    bool operator==(const GanttWrite&) const = default;
};

// What releasing a drag of `task` (its range start..end before the drag) writes.
GanttWrite ganttCommitDrag(const Task& task, const QDate& start, const QDate& end, const GanttDrag& drag);

// ---- the bar sheet (narrow windows) ----

struct GanttSheetModel {
    QString title;
    QString dates;
    bool subtasksNote = false;
    bool steppers = false;
    QString duration;          // "1 día", "3 días"
    bool shorterEnabled = false;
    bool canEdit = false;
    QString doneLabel;         // "Hecha" or "Reabrir"
    std::optional<QDate> first, last;
    int days = 0;

    static GanttSheetModel compute(const Task& current, const QList<Task>* subtasks, bool canEdit);
};
// "Mover": both ends by n days. "Duración": the end by n days, never before the start.
GanttWrite ganttSheetMove(const Task& current, const QList<Task>* subtasks, int n);
GanttWrite ganttSheetStretch(const Task& current, const QList<Task>* subtasks, int n);

}  // namespace verdanel
