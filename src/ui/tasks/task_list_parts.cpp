/*
 * Builds the widgets that the task list page asks for through its slot table and keeps them in
 * step with the page. `fillTaskListParts` stores factories in the shared table, and each factory
 * gets the page it is to serve. Most of the widgets pass through `following`, which applies the
 * page's state at once and again after each `refreshed` signal; the composer card does the same in
 * its own `follow`. User choices travel the other way, through callbacks that reach the controller
 * by way of the page. These hold the page by `QPointer`, so a callback that runs after the page is
 * gone does nothing.
 */
#include "ui/tasks/task_list_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "state/app_controller.h"
#include "ui/tasks/display_controls.h"
#include "ui/tasks/filter_editor.h"
#include "ui/tasks/my_day_suggestions.h"
#include "ui/tasks/no_shells_hint.h"
#include "ui/tasks/project_banner.h"
#include "ui/tasks/quick_add_composer.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"

namespace verdanel {

namespace {

// The composer in a card of its own: `card` with a 1 px `border`, radius 16, 2 inside, inset by
// the page's side space and 12 above the rows.
class ComposerCardBox : public QWidget {
public:
    // `follow` comes last because it runs its update at once, and that update uses both the outer
    // layout and the composer.
    explicit ComposerCardBox(TaskListPage* page) {
        m_outer = new QVBoxLayout(this);
        m_outer->setSpacing(0);
        m_card = new CardFace;
        auto* inner = new QVBoxLayout(m_card);
        inner->setContentsMargins(2, 2, 2, 2);
        m_composer = new QuickAddComposer(page->ref(), ComposerRowStyle::card());
        inner->addWidget(m_composer);
        m_outer->addWidget(m_card);
        follow(page);
    }

private:
    class CardFace : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const TolvaTokens t = TolvaTokens::of(this);
            QPainterPath path;
            // The 1 px pen is centred on the path, so the half-pixel inset puts the border on
            // whole pixels inside the widget: at a width of 100 the path runs from 0.5 to 99.5 and
            // the stroke covers 0 to 100.
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
            p.fillPath(path, t.card);
            p.setPen(QPen(t.border, 1));
            p.drawPath(path);
        }
    };

    // The card is the connection's context object, so the connection ends with the card and the
    // captured `this` is not used after that.
    void follow(TaskListPage* page) {
        QPointer<TaskListPage> guard(page);
        const auto update = [this, guard] {
            if (!guard) return;
            const int pad = guard->model().pad;
            m_outer->setContentsMargins(pad, 0, pad, 12);
            m_composer->setRef(guard->ref());
        };
        QObject::connect(page, &TaskListPage::refreshed, this, update);
        update();
    }

    QVBoxLayout* m_outer;
    QWidget* m_card;
    QuickAddComposer* m_composer;
};

// Takes a snapshot of the page's model for the display bar and the display menu. The callbacks
// carry the view of this snapshot, so the inputs are built again on each refresh to follow a page
// whose view changes.
DisplayInputs displayInputsOf(TaskListPage* page) {
    const TaskListPageModel& m = page->model();
    DisplayInputs in;
    for (const ViewModeChoice& v : m.viewModes) in.modes << v.key;
    in.mode = m.viewMode;
    for (const GroupChoice& g : m.groupControl) in.groups << DisplayChoice{g.key, g.label};
    in.group = m.groupMode;
    in.showSort = m.showSort;
    in.sort = m.sortMode;
    // The first sort option names the manual order when the model has options. Without them the
    // label depends on whether the view is a list.
    in.manualLabel = !m.sortOptions.isEmpty() ? m.sortOptions.first().label
                     : m.isList                ? QStringLiteral("Orden manual")
                                               : QStringLiteral("Predeterminado");
    QPointer<TaskListPage> guard(page);
    const ViewRef ref = page->ref();
    in.onMode = [guard, ref](const QString& mode) {
        if (AppController* c = guard ? guard->controller() : nullptr) c->setViewMode(ref, mode);
    };
    in.onGroup = [guard, ref](const QString& mode) {
        if (AppController* c = guard ? guard->controller() : nullptr) c->setGroupMode(ref, mode);
    };
    in.onSort = [guard, ref](const QString& mode) {
        if (AppController* c = guard ? guard->controller() : nullptr) c->setSortMode(ref, mode);
    };
    // The view filter: its number of conditions, and its editor under the control that asked.
    const AppController* controller = page->controller();
    // Without a controller an empty filter stands in, so the control can still be filled.
    const FilterDef viewFilter = controller ? controller->viewFilter(ref) : FilterDef();
    in.filterCount = int(activeConditions(viewFilter).size());
    in.hasFilter = !viewFilter.isEmpty();
    in.onFilter = [guard, ref](QWidget* anchor) {
        if (!guard) return;
        // The hidden keys are read when the editor opens, not when the inputs were built, so they
        // match the page's model at that moment.
        const QStringList& hidden = guard->model().hiddenFilterKeys;
        showViewFilter(guard, ref, anchor, QSet<QString>(hidden.begin(), hidden.end()));
    };
    return in;
}

// Keeps `widget` updated from the page after each of its refreshes.
template <class W, class F>
W* following(TaskListPage* page, W* widget, F update) {
    // `widget` is captured as a plain pointer because it is also the connection's context: Qt
    // drops the connection when the widget is destroyed. The direct call below fills the widget
    // before it is first shown, without waiting for a refresh.
    QPointer<TaskListPage> guard(page);
    QObject::connect(page, &TaskListPage::refreshed, widget, [guard, widget, update] {
        if (guard) update(guard.data(), widget);
    });
    update(page, widget);
    return widget;
}

// The banner can fold only on narrow windows in the Gantt or calendar mode. A narrow board or a
// wide calendar gives false.
bool bannerFolds(const TaskListPageModel& m) {
    return !m.wide && (m.viewMode == u"gantt" || m.viewMode == u"calendar");
}

}  // namespace

// Each slot is tested on its own, so a second call changes nothing and a table filled in part gets
// just its empty places filled. The factories capture nothing and take all they need from the page
// they are given.
void fillTaskListParts() {
    TaskListSlots& table = taskListSlots();
    if (!table.composerCard)
        table.composerCard = [](TaskListPage* page) -> QWidget* { return new ComposerCardBox(page); };
    if (!table.composerRow)
        table.composerRow = [](TaskListPage* page) -> QWidget* {
            return following(page, new QuickAddComposer(page->ref(), ComposerRowStyle::firstRow()),
                             [](TaskListPage* p, QuickAddComposer* w) { w->setRef(p->ref()); });
        };
    if (!table.displayBar)
        table.displayBar = [](TaskListPage* page) -> QWidget* {
            return following(page, new DisplayBar,
                             [](TaskListPage* p, DisplayBar* w) { w->setInputs(displayInputsOf(p)); });
        };
    if (!table.displayMenu)
        table.displayMenu = [](TaskListPage* page) -> QWidget* {
            return following(page, new DisplayMenuButton,
                             [](TaskListPage* p, DisplayMenuButton* w) { w->setInputs(displayInputsOf(p)); });
        };
    if (!table.projectBanner)
        table.projectBanner = [](TaskListPage* page) -> QWidget* {
            // A view without a list has no banner, and the null return leaves the place empty. The
            // list's id is passed once, at construction; refreshes then update the side space and
            // the folding.
            const TaskListPageModel& m = page->model();
            if (!m.list) return nullptr;
            return following(page, new ProjectVisionBanner(m.list->id, m.pad, bannerFolds(m)),
                             [](TaskListPage* p, ProjectVisionBanner* w) {
                                 w->setHPad(p->model().pad);
                                 w->setCollapsible(bannerFolds(p->model()));
                             });
        };
    if (!table.noShellsHint)
        table.noShellsHint = [](TaskListPage* page) -> QWidget* {
            const TaskListPageModel& m = page->model();
            if (!m.list) return nullptr;
            return following(page, new NoShellsHint(m.list->id, m.pad),
                             [](TaskListPage* p, NoShellsHint* w) { w->setHPad(p->model().pad); });
        };
    if (!table.myDaySuggestionsButton)
        table.myDaySuggestionsButton = [](TaskListPage* page) -> QWidget* {
            // This button shows nothing taken from the model, so it does not follow refreshes. The
            // page's `onOpenTask` is looked up at the click and may be unset.
            QPointer<TaskListPage> guard(page);
            return new MyDaySuggestionsButton([guard](const QString& taskId) {
                if (guard && guard->args().onOpenTask) guard->args().onOpenTask(taskId);
            });
        };
}

}  // namespace verdanel
