#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

#include "ui/shell/home_slots.h"
#include "ui/tasks/task_list_model.h"
#include "ui/tasks/task_selection.h"

class QLineEdit;
class QTimer;
class QScrollArea;
class QVBoxLayout;

namespace verdanel {

class AppController;
class KeyedColumn;
class LiftedRow;
class TaskRows;
class TaskListHeader;

// The page of every task view (a list, project or area, a smart view, a saved filter, the
// search). It reads the view through the controller on every refresh, computes
// TaskListPageModel and lays it out: the header (a row on wide windows, an app bar on narrow
// ones), the places other parts fill (task_list_slots.h), and the list body with its groups,
// cards of rows and the folded done section, or the empty state. It owns the view's selection
// and its keyboard: one application event filter while it lives, so its keys come before the
// focused control and the shell's shortcuts.
class TaskListPage : public QWidget {
    Q_OBJECT
public:
    explicit TaskListPage(const TaskPageArgs& args, QWidget* parent = nullptr);
    ~TaskListPage() override;

    const TaskPageArgs& args() const { return m_args; }
    const ViewRef& ref() const { return m_args.ref; }
    const TaskListPageModel& model() const { return m_model; }
    // The lists of the view's tasks as the last refresh read them (one read per list).
    const QHash<QString, SharedList>& lists() const { return m_lists; }
    AppController* controller() const;
    TaskSelection* selection() const { return m_selection; }
    // The selected tasks as the store has them now, in the selection's order; gone ones left out.
    QList<Task> pickedTasks() const;
    const std::optional<QString>& openTaskId() const { return m_openTaskId; }
    void setOpenTaskId(const std::optional<QString>& id);
    // The search field's text (search view).
    QString searchText() const;
    void setSearchText(const QString& text);
    // The window is at least 840 wide.
    bool isWide() const;
    // No dialog or page stands above the page.
    bool isCurrentRoute() const;
    // A text field has the keyboard focus.
    static bool isTyping();

    // The tap rules of a row (or of one of its steps).
    void tapTask(const QString& id);
    // Folding of groups and of the done section.
    void toggleGroup(const QString& key);
    void toggleDone();
    bool showDone() const { return m_showDone; }
    // The view's completed tasks, newest completion first; read when the model only counted them.
    QList<Task> doneTasks() const;
    const QSet<QString>& collapsed() const { return m_collapsed; }

    // Recomputes the model and updates the page in place.
    void refresh();
    // A refresh on the next turn of the event loop (at most one per turn).
    void requestRefresh();
    // How many refreshes ran (tests and benchmarks).
    int refreshCount() const { return m_refreshCount; }
    // The rows of a card: "open" for the ungrouped tasks, "hecho" for the done ones, else the group key.
    TaskRows* rowsOf(const QString& card) const;

signals:
    // After every refresh: the widgets of the page's slots update themselves from the model.
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The page's keyboard: whether it takes `key` (when `act`, also what it does).
    bool takeKey(const QKeyEvent& key, bool act);
    bool goBack();
    void onQuickAddRequest(int count);
    // The narrow drag list: a long press lifts a row, the pointer moves it, the release drops it.
    // `pressedAt`: where the press was held, on the screen.
    void startDrag(const QString& id, const QPoint& pressedAt);
    void dragTo(const QPoint& global);
    void finishDrag();
    void deleteTargets();
    void moveOpen(int step);

    TaskListInputs readInputs() const;
    void updateHeader();
    void updatePlaces();
    void updateBody();
    void updateListEntries();
    void updateEmpty();
    // The empty state of the view, with its action, and what it is built from.
    QString emptySignature(QStringList* labels) const;
    QWidget* makeEmptyState(const QStringList& labels);
    void updateOverlays();
    void layoutColumn();
    TaskTileInputs rowInputs(const Task& task, bool first, bool last) const;
    void showGroupMenu(const QString& key, bool collapsed, QPoint at);
    void showDoneMenu(QPoint at);

    TaskPageArgs m_args;
    QPointer<QWidget> m_leading;
    TaskSelection* m_selection;
    TaskListPageModel m_model;
    std::optional<QString> m_openTaskId;
    bool m_showDone = false;
    QSet<QString> m_collapsed;
    bool m_refreshPending = false;
    bool m_refreshing = false;
    int m_refreshCount = 0;
    QHash<QString, SharedList> m_lists;  // the lists of the last refresh, for the rows

    QWidget* m_column = nullptr;  // the content column, centred, at most 768 wide in wide list mode
    QVBoxLayout* m_columnLayout = nullptr;
    TaskListHeader* m_header = nullptr;
    QPointer<QWidget> m_filterBar;
    QPointer<QWidget> m_banner;
    QPointer<QWidget> m_hint;
    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    KeyedColumn* m_entries = nullptr;
    QWidget* m_emptyTop = nullptr;  // the 4 px gap and the composer card above an empty state
    QPointer<QWidget> m_emptyComposer;
    QWidget* m_emptyHost = nullptr;
    QString m_emptySignature;
    QPointer<QWidget> m_modeBody;
    QString m_modeBodyKey;
    QPointer<QWidget> m_selectionBar;
    bool m_selectionBarStacked = false;
    QPointer<QWidget> m_addButton;
    int m_answeredRequests = 0;
    std::optional<int> m_dragStart;  // index in the open tasks where a narrow drag began
    int m_dragTo = 0;
    QPoint m_dragPointer;            // global position of the pointer during the drag
    QPointer<LiftedRow> m_lifted;    // the lifted row, following the pointer
    QPoint m_liftPointer;            // global position of the pointer when the row was lifted
    int m_liftTop = 0;               // the row's top then, in the page's coordinates
    int m_liftOffset = 0;  // from the pointer to the lifted row's middle
    QTimer* m_autoScroll = nullptr;  // scrolls while the pointer is near an edge
};

}  // namespace verdanel
