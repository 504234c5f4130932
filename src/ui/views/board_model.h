#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "records/task.h"
#include "records/task_list.h"
#include "ui/kit/menus.h"
#include "ui/tasks/task_tile_model.h"

namespace verdanel {

class AppController;

// The board of one list, computed without widgets: its columns are the names the list stores
// (or "Por hacer" and "En curso" while it stores none), then "Hecho". An open task stands in the
// column its bucket names; no bucket, or a name no column has, means the first column, and the
// first column is always written as no bucket. Every completed task stands in "Hecho" and keeps
// its bucket. Every change the board makes is described here as a list of writes, so the rules
// are tested on their own and the widgets only carry them out.

inline const QString kBoardDoneTitle = QStringLiteral("Hecho");

// The displayed column names (the defaults without a list or without stored names).
QStringList boardColumnNames(const std::optional<TaskList>& list);
// The column an open task stands in; none for a completed one. A bucket that several columns
// share names the first of them, so such a task shows once.
std::optional<int> inColumnOf(const Task& task, const QStringList& names);
// The open tasks of column `i`, in the order of `tasks`.
QList<Task> inColumn(int i, const QList<Task>& tasks, const QStringList& names);
// The bucket written for column `i`: none for the first column.
std::optional<QString> bucketOf(int i, const QStringList& names);
// The width of a column: 304 on a wide window (840 and more), else 0.84 of it within 260..340.
int boardColumnWidth(int windowWidth);

// The colours of a column: its dot and the chip of a dragged header (`strong`) and a soft
// companion. `index` none is "Hecho".
struct PhaseTone {
    ColorRole strong = &TolvaTokens::inkFaint;
    ColorRole soft = &TolvaTokens::panel;
    bool operator==(const PhaseTone&) const = default;
};
PhaseTone phaseTone(std::optional<int> index);

// Keys made distinct: the second and later uses of a title get "-2", "-3", ...
QStringList distinctKeys(const QStringList& titles);

struct BoardColumnModel {
    QString title;
    QString key;                // the title, made distinct among the board's columns
    std::optional<int> index;   // none: "Hecho"
    QList<Task> items;
    PhaseTone tone;
    bool movable = false;       // its header can be dragged onto another column
    bool menu = false;          // "Opciones de la columna" and the header's right click
    bool clearDone = false;     // "Hecho": "Limpiar" and the right click's "Limpiar las hechas"
    bool composer = false;      // "Añadir tarea" at its foot
    bool takesDrops = false;    // dragged cards may be dropped on it
    QString emptyText;          // the placeholder's text while it has no cards
    bool isDone() const { return !index.has_value(); }
};

struct BoardModel {
    QString listId;
    QStringList names;
    bool canEdit = false;
    int width = 304;
    QList<BoardColumnModel> columns;  // the named columns, then "Hecho"
    bool newColumnTile = false;

    static BoardModel compute(const std::optional<TaskList>& list, const QList<Task>& tasks, int windowWidth);
};

// One change the board asks of the controller.
struct BoardWrite {
    enum class Kind { moveToColumn, placeTask, setBucket, setColumns };
    Kind kind = Kind::setBucket;
    QString taskId;                  // moveToColumn, placeTask, setBucket
    std::optional<QString> bucket;   // moveToColumn, setBucket (none: the first column)
    bool done = false;               // moveToColumn into "Hecho"
    QString targetId;                // placeTask: the card it goes next to
    bool after = false;              // placeTask: below the card
    QString listId;                  // setColumns
    QStringList columns;             // setColumns

    static BoardWrite move(const QString& taskId, std::optional<QString> bucket, bool done = false);
    static BoardWrite place(const QString& taskId, const QString& targetId, bool after);
    static BoardWrite setBucket(const QString& taskId, std::optional<QString> bucket);
    static BoardWrite setColumns(const QString& listId, const QStringList& columns);
    bool operator==(const BoardWrite&) const = default;
};

// Whether card `card` takes the dragged task: not itself, and only a top-level task.
bool cardTakes(const Task& dragged, const Task& card);

// Where a dragged card was released.
struct BoardDrop {
    enum class On { card, column, done };
    On on = On::column;
    int column = 0;     // card, column
    QString cardId;     // card
    bool after = false; // card: the bar showed below it
};
// The writes of a drop. `columnCards` are the cards the column shows (for a drop on the column
// itself, which lands after the last card other than the dragged one).
QList<BoardWrite> boardDropWrites(const QStringList& names, const Task& dragged, const BoardDrop& drop,
                                  const QList<Task>& columnCards);

// The index a column dragged from `from` goes to when dropped on column `target`, on its right
// half when `after`.
int columnDropIndex(int from, int target, bool after);
// Moving column `from` to `to`: when the first column changes, the open tasks of the list (all
// of them, those the view's filter hides too, in list order) keep their heading: those of the
// old first column get its name, those of the new first column lose theirs; then the names.
QList<BoardWrite> reorderColumnsWrites(const QString& listId, const QStringList& names, int from, int to,
                                       const QList<Task>& listTasks);

// The entries of the menu of column `i` of `n`.
QList<MenuEntry> columnItems(int i, int n);
// The writes of a chosen entry other than "add": `text` is the prompt's answer ("rename",
// "new"); `listTasks` the list's top-level tasks, open and completed (for "rename").
QList<BoardWrite> columnActionWrites(const QString& listId, const QStringList& names, int i, const QString& value,
                                     const std::optional<QString>& text, const QList<Task>& listTasks);
// A column appended from the new-column tile to the list as it is now; nothing for a blank
// name or a list that is gone.
QList<BoardWrite> appendColumnWrites(const std::optional<TaskList>& list, const QString& name);

// Carries the writes out in order, each task read again from the store first (a task gone
// meanwhile is skipped).
void applyBoardWrites(AppController& controller, const QList<BoardWrite>& writes);
// A task titled `text` (trimmed; blank adds nothing) added to column `i` of the list: created
// at the top of the list, then put in the column unless it is the first. The new id, if any.
std::optional<QString> addToColumn(AppController& controller, const QString& listId, const QStringList& names, int i,
                                   const QString& text);

}  // namespace verdanel
