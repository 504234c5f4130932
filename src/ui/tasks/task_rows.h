#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/tasks/task_tile.h"

class QAbstractScrollArea;

namespace verdanel {

// The rows of a task list, built only for what is on screen. It keeps the inputs and a height
// per task (measured once a row has been laid out, estimated before) and places a TaskTile for
// each row in the viewport and half a screen on either side, reusing the tile a task already
// has and recycling tiles of rows that scrolled away. Unfolded steps, open composers and their
// drafts live in a map by task id. Inside a scroll area it follows the scrolling; elsewhere it
// builds every row.
class TaskRows : public QWidget {
    Q_OBJECT
public:
    // The callbacks of the rows, given the row's task.
    struct Callbacks {
        std::function<void(const Task&)> onTap;
        std::function<void(const QString& taskId)> onLongPress;
        std::function<void(const Task&, const QPoint& globalPos)> onSecondaryTap;
        // Which rows onSecondaryTap is for (all when empty); the others show their own menu.
        std::function<bool(const Task&)> takesSecondaryTap;
        std::function<void(const QString& label)> onLabel;
        std::function<void(const QString& taskId)> onOpenSubtask;
    };

    explicit TaskRows(QWidget* parent = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // The rows in order. Rows are keyed by task id; a task given twice keeps its first row.
    void setRows(QList<TaskTileInputs> rows);
    // The same from the tasks alone: a row's inputs are made by `inputsFor` (given the task and
    // its place in `tasks`) only when its tile is placed, so a long list costs no copy per row.
    using InputsFor = std::function<TaskTileInputs(const Task& task, qsizetype index)>;
    void setRows(QList<Task> tasks, InputsFor inputsFor);

    int rowCount() const { return int(m_rows.size()); }
    // The tile of a task when it is built (on screen or near it).
    TaskTile* tile(const QString& taskId) const { return m_live.value(taskId); }
    QList<TaskTile*> liveTiles() const;
    // The top of a row in the rows' coordinates, -1 for an unknown task.
    int rowTop(const QString& taskId) const;
    // How many tiles were made in total (recycling keeps this near a screenful).
    int createdCount() const { return m_created; }
    // The kept state of a task's row.
    std::shared_ptr<TileState> stateOf(const QString& taskId);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    struct Row {
        QString id;
        qsizetype source = 0;  // the row's place in the tasks or inputs given
        double height = 0;
        bool measured = false;
        double measuredWidth = 0;
    };
    void findScrollArea();
    void placeTiles();
    void schedulePlace();
    TaskTile* tileFor(const QString& id);
    TaskTile::Callbacks callbacksFor(const Task& task) const;
    double estimate() const;
    // Takes the rows' ids from `count` sources, keeping heights of the rows that stay.
    void rebuildRows(qsizetype count, const std::function<const QString&(qsizetype)>& idAt);
    TaskTileInputs inputsOf(const Row& row) const;

    Callbacks m_callbacks;
    // Where rows come from: whole inputs, or tasks and the function that makes their inputs.
    QList<TaskTileInputs> m_inputs;
    QList<Task> m_tasks;
    InputsFor m_inputsFor;
    QList<Row> m_rows;
    QHash<QString, int> m_index;                 // task id -> row
    QList<double> m_tops;                        // prefix sums of the heights
    double m_total = 0;
    QHash<QString, std::shared_ptr<TileState>> m_states;
    QHash<QString, QPointer<TaskTile>> m_live;   // task id -> its tile
    QList<QPointer<TaskTile>> m_spare;
    QPointer<QAbstractScrollArea> m_scroll;
    int m_created = 0;
    bool m_placing = false;
    bool m_placePending = false;
};

}  // namespace verdanel
