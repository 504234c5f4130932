#pragma once

// The parts of the Gantt view (gantt_view.h): the painted time header, label column and chart,
// the toolbar, the add row, the undated tray and the bar sheet. Only the view builds them.

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "ui/kit/drag_controller.h"
#include "ui/kit/press_hold.h"
#include "ui/kit/tolva_type.h"
#include "ui/kit/transition.h"
#include "ui/views/gantt_model.h"

class QHBoxLayout;
class QPainter;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace verdanel {

// The chart's and the parts' texts: Figtree at a size and weight, and one unwrapped line in a
// rectangle (nothing when the rectangle is too narrow or the text empty).
TextStyle ganttText(const QColor& color, double size, int weight);
void drawGanttLine(QPainter& p, const QRectF& r, const QString& text, const TextStyle& style,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

class GanttView;
class KitButton;
class FlowLayout;

// The card around the header and the body: `card` with a `border` outline.
class GanttCard : public QWidget {
    Q_OBJECT
public:
    explicit GanttCard(QWidget* parent = nullptr);
    static constexpr double kRadius = 14;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The header line: "TAREA" over the label column and the time header, which follows the chart's
// horizontal scroll by jumping to its offset.
class GanttHeader : public QWidget {
    Q_OBJECT
public:
    explicit GanttHeader(GanttView* view);
    void setOffset(int x);
    int offset() const { return m_offset; }
    Q_INVOKABLE QRect regionRect(const QString& key) const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent*) override;

private:
    struct Mark {
        QString key, tooltip;
        QRectF rect;
    };
    QList<Mark> marks() const;
    GanttView* m_view;
    int m_offset = 0;
};

// The label column: one painted cell per row, in step with the chart's vertical scroll.
class GanttLabels : public QWidget {
    Q_OBJECT
public:
    explicit GanttLabels(GanttView* view);
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    // The expander's turn painted now, 0 folded to 90 unfolded.
    double expanderTurn(const QString& taskId) const { return m_turns.value(taskId, 0); }
    void updateRow(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool event(QEvent*) override;

private:
    // The parts of a task row's cell, in this widget's coordinates.
    struct Cell {
        QRectF box, expander, check, title, star, length;
    };
    Cell cellOf(int index) const;
    GanttView* m_view;
    std::optional<QString> m_inside;
    bool m_pressed = false;
    KeyedTransitions<double> m_turns{[this] { update(); }};  // the expanders' quarter turns
};

// The chart body: the day grid, the project lines, the rows with their shapes, the today line
// and the drop marker. The drop target of undated tasks.
class GanttChart : public QWidget, public DropTarget {
    Q_OBJECT
public:
    explicit GanttChart(GanttView* view);
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    void updateRow(int index);
    // The shape part under `pos`: the grip (-1, +1), the shape itself (0), or none.
    struct Hit {
        int row = -1;
        int edge = 0;
    };
    std::optional<Hit> hitAt(QPointF pos) const;
    // Chart coordinates of a widget position and back.
    QPointF toChart(QPointF pos) const;
    QRectF toWidget(const QRectF& chartRect) const;
    // Paints count (tests).
    int paintCount() const { return m_paints; }
    // A bar's hover decoration painted now (shadow and grips), 0 to 1.
    double barLift(const QString& taskId) const { return m_lift.value(taskId, 0); }

    bool dragWillAccept(const QVariant& payload) override;
    void dragEnter(const QVariant& payload, QPointF windowPos) override;
    void dragMove(const QVariant& payload, QPointF windowPos) override;
    void dragLeave(const QVariant& payload) override;
    void dragDrop(const QVariant& payload, QPointF windowPos) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintGrid(QPainter& p, const QRectF& visible);
    void paintRow(QPainter& p, int index, double top);
    void paintShape(QPainter& p, const GanttRow& row, const GanttShape& s, double top, bool hovered);
    void hoverAt(QPointF pos);
    void finishPress(QPointF pos);
    void held();
    void watchDrag(bool on);
    QRectF rowRect(int index) const;

    GanttView* m_view;
    std::optional<QString> m_inside;
    // The press on a shape.
    std::optional<Hit> m_press;
    QPointF m_pressPos;
    double m_lastX = 0;
    bool m_dragging = false;
    // The long press: a drag on narrow windows, the tooltip on wide ones.
    PressHold m_hold{[this] { held(); }};
    bool m_held = false;
    int m_paints = 0;
    bool m_watching = false;
    GanttPinch m_pinch;     // touchscreens
    bool m_pinching = false;  // two fingers are down: no tap, hold or drag
    GanttPinch m_padPinch;  // touchpads, over a virtual pair of pointers
    double m_padSpread = 100;
    // Each bar's hover (shadow, grips) and strong border, 0..1.
    KeyedTransitions<double> m_lift{[this] { update(); }}, m_strong{[this] { update(); }};
};

// The toolbar: scale selector, "Hoy", the label-column button (narrow), summary and toggles.
class GanttToolbar : public QWidget {
    Q_OBJECT
public:
    explicit GanttToolbar(GanttView* view);
    void refresh(const GanttModel& m, bool labelsOpen);

private:
    void arrange(bool wide, bool labelsButton);
    GanttView* m_view;
    QWidget* m_scale;
    KitButton* m_today;
    QAbstractButton* m_labelsButton;
    QWidget* m_summary;
    QAbstractButton* m_phase;
    QAbstractButton* m_done;
    QVBoxLayout* m_rows;
    std::optional<bool> m_arrangedWide;
};

// The add row: collapsed, a button; open, a field that adds tasks starting today.
class GanttAddRow : public QWidget {
    Q_OBJECT
public:
    explicit GanttAddRow(GanttView* view);
    bool isAdding() const { return m_adding; }
    void open();
    void close();
    QLineEdit* field() const { return m_field; }
    // While the view moves the row to another place, the focus it loses does not close it.
    void setMoving(bool moving) { m_moving = moving; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();
    GanttView* m_view;
    QAbstractButton* m_button;
    QWidget* m_fieldRow;
    QLineEdit* m_field;
    bool m_adding = false;
    bool m_moving = false;
};

// The tray "Sin fecha" of undated tasks, under the card.
class GanttTray : public QWidget {
    Q_OBJECT
public:
    explicit GanttTray(GanttView* view);
    void refresh(const GanttModel& m);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GanttView* m_view;
    QWidget* m_title;
    QScrollArea* m_scroll;
    QWidget* m_chipsHost;
    FlowLayout* m_flow;
    QHash<QString, QWidget*> m_chips;
};

// The bar sheet of narrow windows: the task's dates, steppers, "Hecha"/"Reabrir" and "Abrir".
class GanttSheet : public QWidget {
    Q_OBJECT
public:
    GanttSheet(QPointer<GanttView> view, const Task& task, std::optional<QList<Task>> subtasks, bool canEdit,
               QWidget* parent = nullptr);

private:
    void rebuild();
    void step(bool stretch, int n);
    Task current() const;

    QPointer<GanttView> m_view;
    Task m_task;
    std::optional<QList<Task>> m_subtasks;
    bool m_canEdit;
    QLabel* m_title;
    QLabel* m_dates;
    QLabel* m_note;
    QWidget* m_steppers;
    QLabel* m_durationValue;
    KitButton* m_shorter;
    KitButton* m_done;
};

}  // namespace verdanel
