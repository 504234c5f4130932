#include "ui/tasks/task_bulk_slots.h"

#include <QEvent>
#include <QPointer>

#include "ui/tasks/task_actions.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_selection_bar.h"

namespace verdanel {

namespace {

// The wide bar may take the page's width less 12 on each side, as the page places it.
constexpr int kBarMargin = 24;

// Keeps a selection bar in step with its page: the picked tasks after every refresh, and the
// room it is allowed before the page lays it out again on a resize (so the page centres it with
// its new size).
class BarFollower : public QObject {
public:
    BarFollower(TaskListPage* page, TaskSelectionBar* bar) : QObject(bar), m_page(page), m_bar(bar) {
        page->installEventFilter(this);
        connect(page, &TaskListPage::refreshed, this, [this] { update(); });
        update();
    }

    void update() {
        if (!m_page) return;
        m_bar->setAllowedWidth(std::max(0, m_page->width() - kBarMargin));
        m_bar->setTasks(m_page->pickedTasks());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_page && event->type() == QEvent::Resize && m_page)
            m_bar->setAllowedWidth(std::max(0, m_page->width() - kBarMargin));
        return false;
    }

private:
    QPointer<TaskListPage> m_page;
    TaskSelectionBar* m_bar;
};

}  // namespace

void fillTaskBulkSlots(TaskListSlots& table) {
    if (!table.selectionBar)
        table.selectionBar = [](TaskListPage* page, bool stacked) -> QWidget* {
            auto* bar = new TaskSelectionBar;
            bar->setStacked(stacked);
            QPointer<TaskListPage> p(page);
            bar->setOnClear([p] {
                if (p) p->selection()->clear();
            });
            new BarFollower(page, bar);
            return bar;
        };
    if (!table.showBulkActions) table.showBulkActions = showTaskBulkActions;
    if (!table.clearDoneButton)
        table.clearDoneButton = [](TaskListPage* page) -> QWidget* {
            // Read when pressed: the page may hold only their count.
            auto* button = new ClearDoneButton;
            QPointer<TaskListPage> p(page);
            button->setDoneTasksSource([p] { return p ? p->doneTasks() : QList<Task>(); });
            return button;
        };
    if (!table.clearDoneConfirmed)
        table.clearDoneConfirmed = [](QWidget* context, const QList<Task>& doneTasks) {
            clearDoneConfirmed(context, doneTasks);
        };
}

}  // namespace verdanel
