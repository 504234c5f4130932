#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <memory>

#include "ui/kit/transition.h"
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
        std::function<void(const QString& taskId, const QPoint& globalPos)> onLongPress;
        std::function<void(const Task&, const QPoint& globalPos)> onSecondaryTap;
        // Which rows onSecondaryTap is for (all when empty); the others show their own menu.
        std::function<bool(const Task&)> takesSecondaryTap;
        std::function<void(const QString& label)> onLabel;
        std::function<void(const QString& taskId)> onOpenSubtask;
    };

    explicit TaskRows(QWidget* parent = nullptr);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // Makes the tiles (a plain TaskTile when not given): a board's cards are tiles of their own
    // kind. Set before the first rows.
    void setTileFactory(std::function<TaskTile*(QWidget* parent)> make) { m_make = std::move(make); }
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

    // While a row is lifted (the narrow drag list): its place stays empty and moves to `to` (the
    // index among the other rows where it would land), the rows between sliding over 200 ms to
    // open it there. `clearLiftGap` puts every row back at once.
    void setLiftGap(const QString& liftedId, int to);
    void clearLiftGap();
    // How far a row is shown below (or above) its place now.
    double shownShift(const QString& taskId) const { return m_shifts.value(taskId, 0.0); }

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
    // The shift a row is moving to while a row is lifted.
    double liftShift(int row) const;
    // Moves the built tiles to their places and shifts (a frame of the gap's motion).
    void moveTiles();
    TaskTile* tileFor(const QString& id);
    TaskTile::Callbacks callbacksFor(const Task& task) const;
    double estimate() const;
    // The width changed: every row starts again from this width's estimate, as rows made at it do.
    void remeasure();
    // Takes the rows' ids from `count` sources, keeping heights of the rows that stay.
    void rebuildRows(qsizetype count, const std::function<const QString&(qsizetype)>& idAt);
    TaskTileInputs inputsOf(const Row& row) const;

    Callbacks m_callbacks;
    std::function<TaskTile*(QWidget*)> m_make;
    // Where rows come from: whole inputs, or tasks and the function that makes their inputs.
    QList<TaskTileInputs> m_inputs;
    QList<Task> m_tasks;
    InputsFor m_inputsFor;
    QList<Row> m_rows;
    QHash<QString, int> m_index;                 // task id -> row
    QList<double> m_tops;                        // prefix sums of the heights
    double m_total = 0;
    std::optional<bool> m_estimateWide;  // the window's form when the rows last took a width
    QHash<QString, std::shared_ptr<TileState>> m_states;
    QHash<QString, QPointer<TaskTile>> m_live;   // task id -> its tile
    QList<QPointer<TaskTile>> m_spare;
    QPointer<QAbstractScrollArea> m_scroll;
    int m_created = 0;
    bool m_placing = false;
    bool m_placePending = false;
    QString m_liftedId;
    int m_liftTo = 0;
    KeyedTransitions<double> m_shifts{[this] { moveTiles(); }};
};

}  // namespace verdanel
