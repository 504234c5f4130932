#pragma once

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/account.h"
#include "ui/tasks/task_tile_model.h"
#include "ui/views/calendar_model.h"

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace verdanel {

class AppController;
class CalendarAgenda;
class CalendarBoard;
class CalendarMobileGrid;
class CalendarToolbar;
struct TaskListSlots;

// Puts the calendar in the task list page's "calendar" mode.
void fillCalendarViewSlot(TaskListSlots& table);

// What the calendar is given on each refresh of its page.
struct CalendarViewInputs {
    QList<Task> tasks;                   // the view's tasks, as the page chose them
    QHash<QString, SharedList> lists;    // their lists, read once per refresh
    std::optional<QString> selectedTaskId;
    bool showList = false;
    bool wide = true;
};

// The tasks of a view by their due dates: a month grid or one week of seven columns with an
// agenda beside it (wide), or a compact month grid above the agenda on one scrolling page
// (narrow). Its own state is the shown month, the selected day and the mode; it changes data
// only by a task dropped on a day (`setDue`) and through `onAddOnDay`.
class CalendarView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarView(QWidget* parent = nullptr);
    ~CalendarView() override;

    std::function<void(const QString& taskId)> onOpenTask;
    // Adds a task due on a day, asking for its title at a global anchor (or in a dialog without
    // one); none where the view may not be edited.
    std::function<void(const QDate& day, std::optional<QPoint> anchor)> onAddOnDay;

    // Recomputes the model from the inputs and the clock, and updates the widgets in place.
    void setInputs(CalendarViewInputs inputs);
    const CalendarViewInputs& inputs() const { return m_inputs; }
    const CalendarModel& model() const { return m_model; }
    // The model's tasks at `indices`, the agenda group `key`: made once per model and shared by
    // both agendas and by every refresh that lays the same model out.
    QList<Task> groupTasks(const QString& key, const QList<int>& indices);
    AppController* controller() const;
    int refreshCount() const { return m_refreshCount; }

    // Whether the agenda column shows beside the wide board: one value for the whole run.
    static bool showAgenda();
    static void setShowAgenda(bool shown);

    // Navigation.
    void goToday();
    void step(int delta);
    void select(const QDate& day);
    void setWeekMode(bool week);
    void toggleAgenda();
    bool weekMode() const { return m_week; }
    QDate month() const { return m_month; }
    QDate day() const { return m_day; }
    void add(const QDate& day, std::optional<QPoint> anchor);
    // The menu of a day at a global position.
    void showDayMenu(const QDate& day, const QPoint& globalPos);

    // A task dropped on a day: read again with its list; refused when it is gone, its list is
    // not editable or it is due that day already. True when its date changed.
    bool dropOnDay(const Task& dragged, const QDate& day);
    // Whether a drag of `task` may end on `day`, from what the last refresh read.
    bool acceptsDrop(const Task& task, const QDate& day) const;
    bool canEdit(const Task& task) const;
    // The board with its agenda column: a wide window with room for it. Beside an open task
    // pane the view is narrower than a wide window, and shows the narrow layout.
    bool wideLayout() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key of the view's keyboard, when it takes it.
    bool takesKey(const QKeyEvent& key) const;
    void actOnKey(int key);
    void refresh();
    void ensureState();

    CalendarViewInputs m_inputs;
    CalendarModel m_model;
    QHash<QString, QList<Task>> m_groupTasks;  // of m_model, by agenda group
    QDate m_month;
    QDate m_day;
    bool m_week = false;
    bool m_started = false;
    bool m_modelDirty = true;  // the inputs or the shown month, day or mode changed since the model
    bool m_shownWide = true;
    int m_refreshCount = 0;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_wide = nullptr;
    CalendarToolbar* m_toolbar = nullptr;
    CalendarBoard* m_board = nullptr;
    QScrollArea* m_agendaScroll = nullptr;
    CalendarAgenda* m_agenda = nullptr;
    QDate m_agendaDay;
    QScrollArea* m_narrow = nullptr;
    CalendarToolbar* m_compactToolbar = nullptr;
    CalendarMobileGrid* m_grid = nullptr;
    CalendarAgenda* m_narrowAgenda = nullptr;
};

}  // namespace verdanel
