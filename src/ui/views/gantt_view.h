#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/task.h"
#include "records/task_list.h"
#include "ui/views/gantt_model.h"

class QScrollBar;
class QVariantAnimation;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace verdanel {

class AppController;
struct TaskListSlots;
class GanttChart;
class GanttLabels;
class GanttHeader;
class GanttToolbar;
class GanttTray;
class GanttAddRow;
class GanttCard;

// Fills the task list page's "gantt" mode body with a GanttView that follows the page.
void fillGanttViewSlot(TaskListSlots& table);

// What the task list page hands the view on each of its refreshes.
struct GanttViewInputs {
    QList<Task> tasks;
    std::function<void(const QString& taskId)> onOpenTask;
    std::optional<TaskList> list;
    bool canEdit = true;
    std::optional<QString> selectedTaskId;
};

// The tasks of one view as a timeline: the toolbar, a card with the time header, the label
// column and the chart (both painted, for the rows and days in sight only, over a logical x that
// may be far wider than any widget), and the tray of undated tasks. Each refresh reads the
// subtasks of every shown parent in one store read and each list once, computes GanttModel and
// updates the parts in place; hovering, dragging and scrolling repaint without a refresh.
class GanttView : public QWidget {
    Q_OBJECT
public:
    explicit GanttView(QWidget* parent = nullptr);
    ~GanttView() override;

    void setInputs(GanttViewInputs inputs);
    // Reads what the model needs and updates every part.
    void refresh();
    int refreshCount() const { return m_refreshCount; }

    const GanttModel& model() const { return m_model; }
    const GanttGeometry& geometry() const { return m_geometry; }
    const GanttViewInputs& inputs() const { return m_inputs; }
    AppController* controller() const;

    // The zoom scale, one value for every Gantt view of the run.
    static GanttScale& scale();
    void setScale(GanttScale scale);
    void zoomStep(int step);
    // Scrolls the chart so that the day's column starts a quarter into the visible chart.
    void scrollToDay(const QDate& day);
    int chartScroll() const;
    int rowsScroll() const;
    QScrollBar* horizontalBar() const { return m_hBar; }
    QScrollBar* verticalBar() const { return m_vBar; }

    // Toggles of the toolbar and the label column.
    void setByPhase(bool on);
    void setShowCompleted(bool on);
    void setLabelsOpen(bool open);
    void toggleExpanded(const QString& taskId);
    bool isExpanded(const QString& taskId) const { return m_expanded.contains(taskId); }

    // Hover: the id of the task row under the mouse.
    const std::optional<QString>& hoveredTaskId() const { return m_hovered; }
    void setHovered(const std::optional<QString>& taskId);
    void leaveHovered(const QString& taskId);

    // The drag of a bar (wide: by the mouse; narrow: after a long press).
    const GanttDrag& drag() const { return m_drag; }
    void beginDrag(const QString& taskId);
    void updateDrag(int edge, double ddx);
    void moveDragTo(double pixels);
    void endDrag(const GanttRow& row, const GanttShape& shape);
    // Ends a drag without writing anything (Esc, a lost mouse grab, the window left).
    void cancelDrag();

    // The day under an undated task dragged over the chart.
    const std::optional<qint64>& dropDay() const { return m_dropDay; }
    void setDropDay(std::optional<qint64> day);
    // Dates a task dropped on the day (re-read first: nothing for a task gone or read-only).
    void dropOnDay(const Task& task, qint64 day);
    // Starts an undated task today, or opens it when it may not be changed.
    void tapUndated(const Task& task);

    // Opening: the task (wide) or the bar sheet (narrow).
    void openTask(const QString& taskId);
    void openBarSheet(const Task& task);
    // The task as the store has it now, when it still may be changed here.
    std::optional<Task> editableNow(const QString& taskId) const;
    void apply(const GanttWrite& write);

    // Measures a title in the bar text style.
    double textWidth(const QString& text, double size) const;

    // Row boxes of the current rows (tops from 0).
    int rowTop(int index) const { return m_rowTops.value(index); }
    int rowAt(int y) const;
    // The first row that reaches below `y` (0 above the rows).
    int firstRowFrom(int y) const;

    GanttChart* chart() const { return m_chart; }
    GanttLabels* labels() const { return m_labels; }
    GanttHeader* header() const { return m_header; }
    // The shape of each task row, for the current geometry and drag.
    const QList<GanttShape>& shapes() const { return m_shapes; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    void recompute();
    void relayout();
    void relayoutShapes();
    void updateScrollBars();
    void placeAddRow();
    bool wideWindow() const;
    bool cramped() const;

    GanttViewInputs m_inputs;
    GanttModel m_model;
    GanttGeometry m_geometry;
    QList<GanttShape> m_shapes;
    QList<int> m_rowTops;
    mutable QHash<QString, double> m_widths[2];  // titles measured at 12 and 11 px
    int m_refreshCount = 0;

    bool m_byPhase = true;
    bool m_showCompleted = false;
    bool m_labelsOpen = false;
    QSet<QString> m_expanded;
    std::optional<QString> m_hovered;
    GanttDrag m_drag;
    std::optional<qint64> m_dropDay;
    bool m_scrollToToday = false;
    bool m_wide = true;
    bool m_cramped = false;

    QVBoxLayout* m_layout = nullptr;
    GanttToolbar* m_toolbar = nullptr;
    GanttCard* m_card = nullptr;
    GanttHeader* m_header = nullptr;
    QWidget* m_body = nullptr;
    GanttLabels* m_labels = nullptr;
    GanttChart* m_chart = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_emptyAddHost = nullptr;
    QWidget* m_belowHost = nullptr;  // the add row under the chart when the labels are hidden
    GanttAddRow* m_addRow = nullptr;
    GanttTray* m_tray = nullptr;
    QVariantAnimation* m_scrollAnim = nullptr;
    friend class GanttBodyLayout;
};

}  // namespace verdanel
