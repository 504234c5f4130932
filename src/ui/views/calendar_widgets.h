#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include "ui/kit/drag_controller.h"
#include "ui/kit/transition.h"
#include "ui/views/calendar_model.h"

class QLabel;

namespace verdanel {

class CalendarView;
class GlyphButton;
class KeyedColumn;
class KitButton;

// The parts of the calendar view. Each reads the view's model when the view refreshes it;
// painted parts expose their keyed `{key, rect}` regions through `regionRect`.

// A painted, keyed part of a widget and what a press on it does.
struct CalendarRegion {
    enum class Kind { chip, ghost, more, add, today, day };
    Kind kind = Kind::day;
    QString key;
    QRectF rect;
    int task = -1;     // chips and previews
    QDate date;
    QString text;  // "+N más"
};

// The toolbar: "Hoy", previous and next, the title, and on wide windows the open count, the mode
// segments and the agenda toggle.
class CalendarToolbar : public QWidget {
    Q_OBJECT
public:
    CalendarToolbar(CalendarView* view, bool compact, QWidget* parent = nullptr);
    void refresh();

private:
    CalendarView* m_view;
    bool m_compact;
    QWidget* m_title = nullptr;
    QWidget* m_count = nullptr;
    KitButton* m_today = nullptr;
    GlyphButton* m_previous = nullptr;
    GlyphButton* m_next = nullptr;
    QAbstractButton* m_monthSeg = nullptr;
    QAbstractButton* m_weekSeg = nullptr;
    QAbstractButton* m_agenda = nullptr;
};

// One day of the wide board: a month cell or a week column. It paints its chips and previews,
// starts the drag of a chip and takes a dragged task.
class CalendarDayCell : public QWidget, public DropTarget {
    Q_OBJECT
public:
    CalendarDayCell(CalendarView* view, QWidget* parent = nullptr);
    void setDay(const QDate& date, bool tall, bool lastCol, bool lastRow);
    QDate date() const { return m_date; }
    bool hovered() const { return m_hovered; }
    bool dropHighlight() const { return m_dropOver; }
    // The fill painted now (changes of look take 120 ms).
    QColor fill() const { return m_fill.value(); }
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    QStringList regionKeys() const;

    bool dragWillAccept(const QVariant& payload) override;
    void dragEnter(const QVariant& payload, QPointF windowPos) override;
    void dragLeave(const QVariant& payload) override;
    void dragDrop(const QVariant& payload, QPointF windowPos) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void layoutRegions();
    const CalendarRegion* regionAt(QPointF pos) const;
    std::optional<DragStart> beginDrag();

    CalendarView* m_view;
    QDate m_date;
    bool m_tall = false, m_lastCol = false, m_lastRow = false;
    bool m_hovered = false, m_dropOver = false;
    bool m_oneLine = false;  // month chips cut to one line to fit the cell
    double m_scroll = 0, m_contentHeight = 0;  // week columns scroll their chips
    QList<CalendarRegion> m_regions;
    QString m_pressKey;
    QString m_draggedId;
    QPoint m_pressGlobal;
    Transition<QColor> m_fill{[this] { update(); }}, m_outline{[this] { update(); }};
    Transition<double> m_outlineWidth{[this] { update(); }};
};

// The wide board: the card with the weekday header and the day cells.
class CalendarBoard : public QWidget {
    Q_OBJECT
public:
    explicit CalendarBoard(CalendarView* view, QWidget* parent = nullptr);
    void refresh();
    QList<CalendarDayCell*> cells() const { return m_cells; }
    CalendarDayCell* cell(const QDate& date) const;
    // The board's rounded outline, in its own coordinates.
    QRectF surface() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); }
    double headerHeight() const;
    Q_INVOKABLE QRect regionRect(const QString& key) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void place();
    QRectF headerColumn(int i) const;

    CalendarView* m_view;
    QList<CalendarDayCell*> m_cells;
    QList<CalendarRegion> m_regions;  // week mode: the day numbers of the header
};

// The narrow month grid: weekday initials and one painted cell per day with its dots. A tap
// selects, a long press adds, a horizontal fling faster than 250 px/s steps.
class CalendarMobileGrid : public QWidget {
    Q_OBJECT
public:
    explicit CalendarMobileGrid(CalendarView* view, QWidget* parent = nullptr);
    void refresh();
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    // A horizontal fling at `pxPerSecond` (negative: to the left) steps when faster than 250.
    static int flingStep(double pxPerSecond);
    // A day's fill painted now (invalid: none); its look changes over 120 ms.
    QColor shownFill(const QDate& date) const { return m_fills.value(date.toString(Qt::ISODate), QColor()); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void layoutRegions();

    CalendarView* m_view;
    QList<CalendarRegion> m_regions;
    QTimer m_hold;
    QPoint m_pressAt;
    QElapsedTimer m_moveClock;
    QPointF m_lastPos;
    double m_velocity = 0;
    bool m_pressed = false, m_moved = false, m_held = false;
    KeyedTransitions<QColor> m_fills{[this] { update(); }};
};

// The agenda: overdue tasks, the selected day and every later day with tasks, the tasks
// without a date; each group under a header, as full task rows in a card.
class CalendarAgenda : public QWidget {
    Q_OBJECT
public:
    CalendarAgenda(CalendarView* view, bool wide, QWidget* parent = nullptr);
    void refresh();
    KeyedColumn* column() const { return m_column; }

private:
    CalendarView* m_view;
    bool m_wide;
    KeyedColumn* m_column;
};

}  // namespace verdanel
