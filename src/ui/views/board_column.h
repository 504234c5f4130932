#pragma once

#include <QMetaType>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/drag_controller.h"
#include "ui/kit/transition.h"
#include "ui/tasks/task_tile.h"
#include "ui/views/board_model.h"

class QLabel;
class QLineEdit;
class QScrollArea;

namespace verdanel {

class BoardView;
class BoardColumn;
class TaskRows;
class InsertionLine;
class KitButton;
class TaskFlatButton;

// The payload of a dragged column header: the column's index on the board of `listId`.
struct BoardColumnDrag {
    QString listId;
    int index = -1;
};

// A card of the board: a compact task tile that the pointer drags to another column or place,
// and that takes a dragged card above or below itself.
class BoardCard : public TaskTile {
    Q_OBJECT
public:
    BoardCard(BoardColumn* column, QWidget* parent);
    ~BoardCard() override;
    // The side a dragged card would land on now; none while none hovers.
    std::optional<DropSide> dropSide() const { return m_side; }

    bool dragWillAccept(const QVariant& payload) override;
    void dragEnter(const QVariant& payload, QPointF windowPos) override;
    void dragMove(const QVariant& payload, QPointF windowPos) override;
    void dragLeave(const QVariant& payload) override;
    void dragDrop(const QVariant& payload, QPointF windowPos) override;

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void showSide(std::optional<DropSide> side);
    void startDrag(QPointF globalPos);

    QPointer<BoardColumn> m_column;
    std::optional<QPointF> m_pressAt;   // global
    QPoint m_grab;                       // where the card was grabbed, in its coordinates
    std::optional<DropSide> m_side;
    QPointer<QWidget> m_line;
};

// The header of a column: its tone dot (a handle while a movable header is hovered, a filled
// check for "Hecho"), its title, the number of its cards and a trailing control.
class BoardColumnHeader : public QWidget {
    Q_OBJECT
public:
    explicit BoardColumnHeader(BoardColumn* column);
    void setModel(const BoardColumnModel& model);
    void setTrailing(QWidget* control);
    QWidget* trailing() const { return m_trailing; }
    bool isHovered() const { return m_hover; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    void placeTrailing();

    BoardColumn* m_column;
    BoardColumnModel m_model;
    QPointer<QWidget> m_trailing;
    bool m_hover = false;
};

// The inline field at a column's foot: "Añadir tarea" until tapped, then a field that adds a
// task on each Enter and stays open; Escape (before any shortcut of the window) or a blur while
// empty closes it.
class BoardComposer : public QWidget {
    Q_OBJECT
public:
    BoardComposer(const QString& key, std::function<void(const QString&)> onAdd, QWidget* parent = nullptr);
    ~BoardComposer() override;
    bool isOpen() const { return m_open; }
    QLineEdit* field() const { return m_field; }
    // "Añadir tarea", shown while closed.
    QAbstractButton* opener() const;
    void open();
    void close();
    void submit();
    void setOnAdd(std::function<void(const QString&)> onAdd) { m_onAdd = std::move(onAdd); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void sync();

    std::function<void(const QString&)> m_onAdd;
    bool m_open = false;
    TaskFlatButton* m_closed = nullptr;
    QWidget* m_box = nullptr;
    QLineEdit* m_field = nullptr;
    KitButton* m_add = nullptr;
};

// One column of the board (key "tablero-columna-<title>"), W wide, inside its drop target (it
// takes dragged cards and dragged columns) and the insertion line of a column drop.
class BoardColumn : public QWidget {
    Q_OBJECT
public:
    explicit BoardColumn(BoardView* board);
    ~BoardColumn() override;

    // The widget that stands in the board's row (the drop target around the column).
    QWidget* outer() const;
    BoardView* board() const { return m_board; }
    void setModel(const BoardColumnModel& model, QList<TaskTileInputs> cards, int width);
    const BoardColumnModel& model() const { return m_model; }
    TaskRows* rows() const { return m_rows; }
    BoardColumnHeader* header() const { return m_header; }
    BoardComposer* composer() const { return m_composer; }
    // A dragged card hovers the column itself (not a card that takes it).
    bool cardHovering() const { return m_cardHover; }
    // The side a dragged column would land on now; none while none hovers.
    std::optional<DropSide> columnSide() const;
    // What dragging the header carries; nothing when the column cannot be moved.
    std::optional<DragStart> headerDragStart();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCardHover(bool hover);
    void sync();

    BoardView* m_board;
    BoardColumnModel m_model;
    ReorderDropTarget* m_target = nullptr;
    InsertionLine* m_line = nullptr;
    BoardColumnHeader* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    TaskRows* m_rows = nullptr;
    QWidget* m_endBar = nullptr;
    QWidget* m_empty = nullptr;
    BoardComposer* m_composer = nullptr;
    QPointer<QWidget> m_menuButton;
    QPointer<QWidget> m_clearButton;
    bool m_cardHover = false;
    Transition<double> m_tint{0.0, [this] { update(); }};  // 0: resting, 1: a dragged card over it
};

}  // namespace verdanel

Q_DECLARE_METATYPE(verdanel::BoardColumnDrag)
