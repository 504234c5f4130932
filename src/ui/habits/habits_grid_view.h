#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "ui/habits/habits_grid_model.h"

namespace verdanel {

class DioramaSwitch;
class ElidedLine;
class HabitsPage;
class KeyedColumn;
class KitButton;
class TolvaCard;
struct HabitsPageSlots;

// Fills the page's grid view and week timeline slots (and the day actions they use).
void fillHabitsGridSlots(HabitsPageSlots& table);

// What a grid row drags: the habit's id.
struct HabitGridDrag {
    QString habitId;
};

// The habits page's body in grid mode: the grid card (header with the range, the span switch,
// "Hoy" and the week arrows; the day columns' header; a row per visible habit) and the daily
// pulse card. It follows the page's refreshes and reuses its rows by key.
class HabitsGridView : public QScrollArea {
    Q_OBJECT
public:
    HabitsGridView(HabitsPage* page, QWidget* parent = nullptr);
    const HabitsGridModel& model() const { return m_model; }
    void refresh();

private:
    QPointer<HabitsPage> m_page;
    HabitsGridModel m_model;
    TolvaCard* m_card;
    ElidedLine* m_range;
    DioramaSwitch* m_spanSwitch;
    KitButton* m_today;
    KitButton* m_previous;
    KitButton* m_next;
    QWidget* m_columns;
    KeyedColumn* m_rows;
    QWidget* m_empty;
    TolvaCard* m_pulseCard;
    QWidget* m_pulse;
};

// One habit's row of the grid ("grid-row-<habit id>"), painted: the name cell (handle, glyph,
// name), its day cells or period spans ("cell-<habit id>-<date>") and its streak.
class _GridRow : public QWidget {
    Q_OBJECT
public:
    _GridRow(HabitsPage* page, QWidget* parent = nullptr);
    void set(const HabitsGridRow& row, const HabitsGridModel& model, bool last);
    const HabitsGridRow& row() const { return m_row; }
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    // The plain text of the tooltip at a point ("" where there is none).
    QString toolTipAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // What lies under a point: a day cell or span (by index), the name, the handle, or nothing.
    struct Hit {
        enum Kind { none, handle, name, nameCell, cell, span } kind = none;
        int index = -1;
    };
    Hit hitAt(const QPoint& pos) const;
    QRectF columnRect(int index) const;
    QRectF spanRect(int index) const;
    QRectF handleRect() const;
    QRectF nameRect() const;
    void tap(const Hit& hit);
    void menu(const Hit& hit, const QPoint& globalPos);

    QPointer<HabitsPage> m_page;
    HabitsGridRow m_row;
    int m_columns = 7;
    int m_nameWidth = kGridNameWidthWide;
    bool m_drag = false;
    bool m_last = false;
    QDate m_today;
    Hit m_pressed;
    QPoint m_pressAt;
    bool m_held = false;
    QTimer m_hold;
};

}  // namespace verdanel

Q_DECLARE_METATYPE(verdanel::HabitGridDrag)
