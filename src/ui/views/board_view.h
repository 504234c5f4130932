#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/task.h"
#include "records/task_list.h"
#include "ui/views/board_model.h"

class QHBoxLayout;
class QScrollArea;

namespace verdanel {

class AppController;
class BoardColumn;
class TaskListPage;
struct TaskListSlots;

// What the list page hands the board on each of its refreshes.
struct BoardInputs {
    std::optional<TaskList> list;
    QList<Task> tasks;  // the list's top-level tasks after the view's filter, open and done, in list order
    std::function<void(const QString& taskId)> onOpenTask;
    std::optional<QString> selectedTaskId;
};

// The board of a list (key "tablero"): a horizontal scroll of its columns, then "Hecho" and,
// for owners and editors, the tile that adds a column. Columns are kept by key across refreshes,
// so an open composer, the scroll and a drag under way survive them; each column shows its
// cards as compact tiles built only while on screen. Every change goes through the controller
// as the writes of BoardModel.
class BoardView : public QWidget {
    Q_OBJECT
public:
    explicit BoardView(QWidget* parent = nullptr);
    ~BoardView() override;

    void setInputs(BoardInputs inputs);
    const BoardInputs& inputs() const { return m_inputs; }
    const BoardModel& model() const { return m_model; }
    int refreshCount() const { return m_refreshCount; }
    BoardColumn* column(const QString& key) const { return m_columns.value(key); }
    QList<BoardColumn*> columns() const;

    // What the columns ask of the board.
    bool takesTask(const Task& dragged) const;
    void dropTask(const Task& dragged, const BoardDrop& drop);
    void reorderColumns(int from, int to);
    void addTo(int i, const QString& text);
    // The column menu of column `i` at a global point: through the header's right click (with
    // an anchor for the quick-add popover) or the menu button (without).
    void showColumnMenu(int i, QPoint globalPos, bool anchored);
    void columnAction(int i, const QString& value, std::optional<QPoint> anchor);
    void showDoneMenu(QPoint globalPos);
    void openTask(const QString& id) const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    AppController* controller() const;
    void addColumnFromTile();

    BoardInputs m_inputs;
    BoardModel m_model;
    int m_refreshCount = 0;
    int m_windowWidth = -1;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QWidget* m_newColumn = nullptr;
    QHash<QString, BoardColumn*> m_columns;
    QStringList m_order;
};

// The board's inputs as the list page has them now.
BoardInputs boardInputsOf(const TaskListPage* page);

// Fills the list page's "board" body (which makes the mode offered) where it is still empty.
void fillBoardViewSlot(TaskListSlots& table);

}  // namespace verdanel
