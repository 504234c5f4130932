#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "records/task.h"
#include "ui/kit/menus.h"

namespace verdanel {

class TaskFlatButton;

// Acting on many selected tasks at once: the floating bar of the list page and the menu of bulk
// actions it opens (also opened by a right click on a selected row). Every action except My Day
// changes only the tasks of lists the user may edit.

// What the bar shows for a selection, computed without widgets.
struct SelectionBarModel {
    QString count;          // "1 seleccionada", "<n> seleccionadas"
    bool allDone = false;   // some editable task, and every editable one is done
    bool anyEditable = false;
    QString completeLabel;  // "Pendientes" when allDone, else "Hechas"
    IconGlyph completeIcon;
    bool operator==(const SelectionBarModel&) const = default;
};
SelectionBarModel buildSelectionBarModel(int selected, const QList<Task>& editable);

// The labels of the four actions, in order.
QStringList selectionBarLabels(const SelectionBarModel& model);

// Whether the wide bar draws its actions as icons only: the room it is allowed is less than
// the count's width plus 75 plus, for each action, its label's width plus 50.
bool selectionBarIconOnly(double allowed, double countWidth, const QList<double>& labelWidths);

// The bulk menu's flags for the selected tasks and their editable part.
struct BulkMenuState {
    bool allDone = false;
    bool allImportant = false;
    bool allInMyDay = false;
    bool anyEditable = false;
};
BulkMenuState bulkMenuState(const QList<Task>& tasks, const QList<Task>& editable);
// The menu's entries: complete, myday, important, today, tomorrow, move, a divider and delete;
// only "myday" is enabled without an editable task.
QList<MenuEntry> taskBulkMenuEntries(const BulkMenuState& state, const QColor& danger);

// The note for tasks a bulk action left alone (empty for none).
QString skippedTasksMessage(int skipped);

// Opens the bulk menu at `globalPos` for `tasks` (all the selected ones) and carries out the
// choice; `onClear` clears the selection once an action has run to its end. Dismissed, or with
// `context` gone by then, nothing happens and the selection stays; so it does when the move or
// delete dialog is cancelled.
void showTaskBulkActions(QWidget* context, const QList<Task>& tasks, std::function<void()> onClear,
                         const QPoint& globalPos);

// The floating bar shown while tasks are selected (key "seleccion-tareas"): the count, the
// actions complete, My Day, move and more, and a close button. Wide, it is one row as narrow as
// its content, whose actions turn icon-only when the allowed width is too small; stacked
// (narrow windows), the count and close button sit over four equal cells.
class TaskSelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit TaskSelectionBar(QWidget* parent = nullptr);

    // The selected tasks as the store has them now (gone ones left out by the caller), the
    // selection's clear, and the form. Rebuilds the bar in place.
    void setTasks(const QList<Task>& tasks);
    void setOnClear(std::function<void()> onClear) { m_onClear = std::move(onClear); }
    void setStacked(bool stacked);
    // The width the wide bar may take (the page's); the icon-only form is chosen against it.
    void setAllowedWidth(int width);

    bool stacked() const { return m_stacked; }
    bool iconOnly() const { return m_iconOnly; }
    const SelectionBarModel& model() const { return m_model; }
    const QList<Task>& tasks() const { return m_tasks; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    void rebuild();
    void relayout();
    void clearSelection();
    void complete();
    void addToMyDay();
    void moveSelected();
    void more();

    QList<Task> m_tasks;
    QList<Task> m_editable;
    SelectionBarModel m_model;
    std::function<void()> m_onClear;
    bool m_stacked = false;
    bool m_iconOnly = false;
    int m_allowed = -1;
    QWidget* m_count = nullptr;
    QWidget* m_divider = nullptr;
    QList<TaskFlatButton*> m_actions;  // complete, My Day, move, more
    TaskFlatButton* m_close = nullptr;
};

}  // namespace verdanel
