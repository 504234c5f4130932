#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/kit/transition.h"
#include "ui/tasks/task_list_page.h"
#include "ui/views/table_model.h"

class QScrollArea;

namespace verdanel {

class AppController;
class QuickAddComposer;
struct TaskListSlots;

// A painted, keyed part of the table: what the tests click and the pointer hovers.
struct TableRegion {
    QString key;
    QRect rect;
    QString tooltip;
};

class TaskTableView;

// The sortable header row (on `panel`, key "tabla-cabecera").
class TableHeaderRow : public QWidget {
    Q_OBJECT
public:
    explicit TableHeaderRow(TaskTableView* view);
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    QList<TableRegion> regions() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;

private:
    TaskTableView* m_view;
};

// The footer (key "tabla-pie"): the counts and, while a column sorts, "Quitar el orden por columna".
class TableFooter : public QWidget {
    Q_OBJECT
public:
    explicit TableFooter(TaskTableView* view);
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QRect linkRect() const;
    TaskTableView* m_view;
};

// The rows (key "tabla-cuerpo"). Every row's model is built on each refresh, but only the rows in
// view are painted; their parts are regions ("tabla-fila-<id>", "tabla-fecha-<id>", ...). Group
// rows are the kit's group headers, placed as children over their rows.
class TableBody : public QWidget {
    Q_OBJECT
public:
    explicit TableBody(TaskTableView* view);

    // The box of a row's part (hover-only parts only while their row is hovered).
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    // The row's parts, the row itself first, topmost last.
    QList<TableRegion> rowRegions(int index) const;
    int rowAt(int y) const;
    QRect rowRect(int index) const;
    int hoveredRow() const { return m_hover; }
    int contentHeight() const;
    void setModel();
    // The turn of a task's fold caret painted now, 0 folded to 90 unfolded (it turns in 120 ms).
    double caretTurn(const QString& taskId) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent*) override;

private:
    void setHover(int row);
    void paintRow(QPainter& p, int index) const;
    void activate(const QString& key, int index);
    // A right click: a label pill's menu, else the task's menu.
    void secondaryTap(const QPoint& pos, const QPoint& globalPos);
    void syncGroupRows();

public:
    // Lays the group rows over the visible part of the body (called again on sideways scrolls).
    void placeChildren();

private:

    TaskTableView* m_view;
    std::vector<int> m_tops;          // each row's top
    QHash<QString, int> m_rowOf;      // task id -> row index
    int m_hover = -1;
    QString m_pressKey;
    int m_pressRow = -1;
    QHash<QString, QPointer<QWidget>> m_groupRows;  // by group key ("\x1f" for the done section)
    QPointer<QWidget> m_empty;
    // The carets' turns by task id, made as rows are painted.
    mutable KeyedTransitions<double> m_carets{[this] { update(); }};
};

// The task table of a view (key "tabla"): a card with the header row, the composer row, the body
// and the footer, inset by the side margin, sideways scrolling under its minimum width. It follows
// the list page's refreshes and keeps its own sort and folds while it lives.
class TaskTableView : public QWidget {
    Q_OBJECT
public:
    explicit TaskTableView(TaskListPage* page, QWidget* parent = nullptr);

    TaskListPage* page() const { return m_page; }
    AppController* controller() const;
    const TableModel& model() const { return m_model; }
    const TableState& state() const { return m_state; }
    TableBody* body() const { return m_body; }
    TableHeaderRow* header() const { return m_header; }
    TableFooter* footer() const { return m_footer; }
    QScrollArea* bodyScroll() const { return m_vscroll; }
    // The part of `w` (a widget inside the table) that the sideways scrolling leaves in view, in
    // `w`'s coordinates: the done section's header and the footer keep to it.
    std::pair<int, int> visibleSpan(const QWidget* w) const;
    // The table's width and its columns' boxes (the same for header and rows).
    int tableWidth() const { return m_tableWidth; }
    const QList<TableModel::Box>& boxes() const { return m_boxes; }
    const TableModel::Box* box(TableColumn column) const;
    int refreshCount() const { return m_refreshCount; }

    // Reads the page and the controller, recomputes the model and lays the card out.
    void refresh();

    // What the parts do.
    void toggleSort(TableSort column);
    void clearSort();
    void toggleGroup(const QString& key);
    void toggleDone();
    void toggleExpanded(const QString& taskId);
    void openTask(const QString& taskId);
    void tapLabel(const QString& label);
    void pickDate(const Task& task, bool isStart);
    void showPhaseMenu(const Task& task, const QPoint& globalPos);
    void showAssigneeMenu(const Task& task, const QPoint& globalPos);
    void showGroupMenu(const QString& key, bool collapsed, const QPoint& globalPos);
    // The members of a list as this refresh read them.
    QList<Member> membersOf(const QString& listId) const { return m_members.value(listId); }
    // The done header's "Limpiar" (the page's slot), or none while nothing done can be cleared.
    QWidget* doneTrailing();
    void parkDoneTrailing();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void relayout();
    void placeFooter(int top, int height);
    void followPage();
    QString inputsSignature() const;

    QPointer<TaskListPage> m_page;
    TableState m_state;
    TableModel m_model;
    QHash<QString, QList<Member>> m_members;
    int m_refreshCount = 0;
    quint64 m_storeChanges = 0;
    QString m_signature;
    int m_tableWidth = 0;
    QList<TableModel::Box> m_boxes;

    QScrollArea* m_hscroll;
    QWidget* m_holder;
    QWidget* m_card;
    TableHeaderRow* m_header;
    QPointer<QuickAddComposer> m_composer;
    QScrollArea* m_vscroll;
    TableBody* m_body = nullptr;
    TableFooter* m_footer = nullptr;
    QPointer<QWidget> m_doneTrailing;
    bool m_doneTrailingMade = false;
};

// Fills the task list page's "table" body.
void fillTableViewSlot(TaskListSlots& table);

}  // namespace verdanel
