/*
 * Makes the calendar body for the task list page's "calendar" mode and holds what its wide and
 * narrow layouts share: the inputs, the shown month, the selected day, the mode and the computed
 * model. A page refresh brings new inputs through setInputs(), and navigation changes the month,
 * day or mode. Both mark the model dirty and end in refresh(), which computes the model again when
 * needed and then updates only the layout in view. The child widgets read model() and inputs()
 * back from the view and call its navigation methods, so state has to change before refresh()
 * runs.
 */
#include "ui/views/calendar_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/dates.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"
#include "ui/kit/tolva_card.h"
#include "ui/tasks/quick_add_composer.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/views/calendar_widgets.h"

using namespace Qt::StringLiterals;

namespace verdanel {

namespace {

constexpr int kAgendaWidth = 340, kAgendaGap = 16, kNarrowPad = 12;
constexpr IconGlyph kPlusGlyph{0xE3D5};
constexpr IconGlyph kAgendaGlyph{0xE2F3};
constexpr IconGlyph kBoardGlyph{0xEB55};

// The agenda column's switch, for every calendar of the run.
bool g_showAgenda = true;

// Takes values, not a pointer to the page, so the view can lay itself out again between page
// refreshes, after a resize or a step, without reading the page.
CalendarViewInputs inputsFromPage(const TaskListPage& page) {
    CalendarViewInputs in;
    in.tasks = page.model().viewTasks;
    in.lists = page.lists();
    in.selectedTaskId = page.openTaskId();
    in.showList = page.model().showList;
    in.wide = page.model().wide;
    return in;
}

}  // namespace

void fillCalendarViewSlot(TaskListSlots& table) {
    // Filling the same table twice keeps the first factory; an entry that exists but holds an
    // empty function is filled as well.
    if (table.modeBodies.value(u"calendar"_s)) return;
    table.modeBodies.insert(u"calendar"_s, [](TaskListPage* page) -> QWidget* {
        auto* view = new CalendarView;
        const QPointer<TaskListPage> guard(page);
        view->onOpenTask = [guard](const QString& id) {
            if (guard && guard->args().onOpenTask) guard->args().onOpenTask(id);
        };
        // Made during a refresh of the page, whose `refreshed` follows: once per refresh.
        auto seen = std::make_shared<int>(-1);
        // Runs once directly and again on every `refreshed`, skipping a count it has already
        // handled: made during refresh 5, it stores 5, ignores that refresh's signal and runs next
        // at 6.
        const auto update = [guard, view, seen] {
            if (!guard || guard->refreshCount() == *seen) return;
            *seen = guard->refreshCount();
            // Adding on a day is offered only where the user may change the view.
            if (guard->model().canEdit)
                view->onAddOnDay = [guard](const QDate& day, std::optional<QPoint> anchor) {
                    if (guard) addTaskOnDay(guard, guard->ref(), day, anchor);
                };
            else view->onAddOnDay = nullptr;
            // Comes after onAddOnDay is settled, because setInputs() refreshes at once and the
            // cells and agendas test that callback to decide whether they offer an add button.
            view->setInputs(inputsFromPage(*guard));
        };
        // With `view` as the context object the connection ends when the view is destroyed, so the
        // plain pointer in the closure is never used after that.
        QObject::connect(page, &TaskListPage::refreshed, view, update);
        update();
        return view;
    });
}

bool CalendarView::showAgenda() { return g_showAgenda; }
// Changes the flag only: a calendar already on screen follows at its next refresh, while
// toggleAgenda() also refreshes its own view.
void CalendarView::setShowAgenda(bool shown) { g_showAgenda = shown; }

CalendarView::CalendarView(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::calView());
    // The view takes the keyboard only through a press inside (see eventFilter), never by the
    // toolkit's click focus, which would also take it from a text field.
    setFocusPolicy(Qt::NoFocus);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // Wide: the toolbar over the board and the agenda column.
    m_wide = new QWidget;
    auto* wide = new QVBoxLayout(m_wide);
    wide->setContentsMargins(24, 4, 24, 24);
    wide->setSpacing(12);
    // `this` is the view the toolbar reads from and calls, not its parent; the layouts give these
    // widgets their parents.
    m_toolbar = new CalendarToolbar(this, false);
    wide->addWidget(m_toolbar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kAgendaGap);
    m_board = new CalendarBoard(this);
    // Takes the width the fixed agenda leaves: in a view 1200 wide, 1200 - 48 of margins - 340 -
    // 16 = 796, and the agenda's share too while that is hidden.
    row->addWidget(m_board, 1);
    m_agendaScroll = new QScrollArea;
    m_agendaScroll->setFrameShape(QFrame::NoFrame);
    m_agendaScroll->setWidgetResizable(true);
    m_agendaScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_agendaScroll->setFixedWidth(kAgendaWidth);
    m_agendaScroll->viewport()->setAutoFillBackground(false);
    m_agenda = new CalendarAgenda(this, true);
    m_agendaScroll->setWidget(m_agenda);
    row->addWidget(m_agendaScroll);
    wide->addLayout(row, 1);
    m_stack->addWidget(m_wide);

    // Narrow: one scrolling page, the card with the grid and the agenda under it.
    m_narrow = new QScrollArea;
    m_narrow->setFrameShape(QFrame::NoFrame);
    m_narrow->setWidgetResizable(true);
    m_narrow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_narrow->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kNarrowPad, 4, kNarrowPad, 24);
    column->setSpacing(16);
    auto* cardBody = new QWidget;
    auto* cardLayout = new QVBoxLayout(cardBody);
    cardLayout->setContentsMargins(12, 8, 12, 12);
    cardLayout->setSpacing(8);
    m_compactToolbar = new CalendarToolbar(this, true);
    cardLayout->addWidget(m_compactToolbar);
    m_grid = new CalendarMobileGrid(this);
    cardLayout->addWidget(m_grid);
    column->addWidget(new TolvaCard(cardBody, QMargins(0, 0, 0, 0), 16));
    m_narrowAgenda = new CalendarAgenda(this, false);
    column->addWidget(m_narrowAgenda);
    column->addStretch(1);
    m_narrow->setWidget(page);
    m_stack->addWidget(m_narrow);

    // Installed on the application because a press on a cell or button goes to that child and may
    // be accepted there. Qt drops the filter when the view is destroyed.
    qApp->installEventFilter(this);
}

CalendarView::~CalendarView() = default;

AppController* CalendarView::controller() const { return AppScope::read<AppController>(this); }

// Picks today the first time state is needed and never again, so a later midnight moves the
// model's `today` but not the selected day.
void CalendarView::ensureState() {
    if (m_started) return;
    m_started = true;
    const AppController* c = controller();
    const QDate today = (c ? c->clock() : Clock::real()).today();
    m_day = today;
    m_month = QDate(today.year(), today.month(), 1);
}

// The width counts only once the view is visible, since a hidden widget may still have a
// provisional size. Until then the page's flag decides alone, and the show event checks again.
bool CalendarView::wideLayout() const { return m_inputs.wide && !(isVisible() && width() < kWideWindow); }

void CalendarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_started && wideLayout() != m_shownWide) refresh();
}

void CalendarView::setInputs(CalendarViewInputs inputs) {
    m_inputs = std::move(inputs);
    m_modelDirty = true;
    refresh();
}

// `indices` is ignored when `key` is already cached, so one key must stand for the same indices as
// long as the model lives. Each index must be a valid position in m_model.tasks.
QList<Task> CalendarView::groupTasks(const QString& key, const QList<int>& indices) {
    auto it = m_groupTasks.constFind(key);
    if (it != m_groupTasks.cend()) return it.value();
    QList<Task> tasks;
    tasks.reserve(indices.size());
    for (int i : indices) tasks << m_model.tasks[i];
    m_groupTasks.insert(key, tasks);
    return tasks;
}

// A list that is not among the inputs comes back null and counts as not editable.
bool CalendarView::canEdit(const Task& task) const {
    const SharedList list = m_inputs.lists.value(task.listId);
    return list && list->canEdit();
}

void CalendarView::refresh() {
    ensureState();
    ++m_refreshCount;
    const AppController* c = controller();
    const QDateTime now = (c ? c->clock() : Clock::real()).nowLocal();
    // The model follows the inputs, the shown month, day and mode, and the minute: a change
    // between the board and the narrow grid alone lays out the model it has.
    if (m_modelDirty || now.date() != m_model.today ||
        dates::hhmm(now.time().hour(), now.time().minute()) != m_model.nowTime) {
        // Uses the `now` that was just compared, so the check and the new model cannot fall on
        // different sides of midnight.
        CalendarInputs in;
        in.tasks = m_inputs.tasks;
        in.now = now;
        in.month = m_month;
        in.day = m_day;
        in.week = m_week;
        in.canEdit = [this](const Task& t) { return canEdit(t); };
        m_model = CalendarModel::compute(in);
        // Has to go with the old model, or groupTasks() would keep returning that model's tasks
        // under the same keys.
        m_groupTasks.clear();
        m_modelDirty = false;
    }

    // Only the chosen layout is refreshed below. The other keeps what it last showed until a
    // refresh switches to it, so every change of layout must pass through here.
    m_shownWide = wideLayout();
    if (m_shownWide) {
        m_stack->setCurrentWidget(m_wide);
        m_toolbar->refresh();
        m_board->refresh();
        m_agendaScroll->setVisible(g_showAgenda);
        if (g_showAgenda) {
            // The agenda starts again from its top for every newly selected day.
            const QString key = keys::agendaList(m_model.day);
            // The object name doubles as the record of the day last listed, so a refresh for the
            // same day keeps the scroll position.
            if (m_agendaScroll->objectName() != key) {
                m_agendaScroll->setObjectName(key);
                m_agendaScroll->verticalScrollBar()->setValue(0);
            }
            m_agenda->refresh();
        }
    } else {
        m_stack->setCurrentWidget(m_narrow);
        m_compactToolbar->refresh();
        m_grid->refresh();
        m_narrowAgenda->refresh();
    }
}

// --- Navigation ------------------------------------------------------------------------------------

void CalendarView::goToday() {
    ensureState();
    const AppController* c = controller();
    const QDate today = (c ? c->clock() : Clock::real()).today();
    m_month = QDate(today.year(), today.month(), 1);
    m_day = today;
    m_modelDirty = true;
    refresh();
}

// In week mode 30 January plus one step is 6 February, and the month follows. In month mode the
// day is cut to the new month's length: 31 January gives 28 or 29 February, and the next step
// keeps that shorter day instead of returning to 31.
void CalendarView::step(int delta) {
    ensureState();
    if (m_week) {
        m_day = m_day.addDays(7 * delta);
        m_month = QDate(m_day.year(), m_day.month(), 1);
    } else {
        m_month = m_month.addMonths(delta);
        m_day = QDate(m_month.year(), m_month.month(), std::min(m_day.day(), m_month.daysInMonth()));
    }
    m_modelDirty = true;
    refresh();
}

// In week mode the month is left alone, so going back to the month grid shows the month that was
// there before.
void CalendarView::select(const QDate& day) {
    ensureState();
    m_day = day;
    if (!m_week) m_month = QDate(day.year(), day.month(), 1);
    m_modelDirty = true;
    refresh();
}

void CalendarView::setWeekMode(bool week) {
    ensureState();
    if (m_week == week) return;
    m_week = week;
    m_modelDirty = true;
    refresh();
}

// The model does not depend on the switch, so it is not marked dirty. The narrow layout shows its
// agenda whatever the flag says.
void CalendarView::toggleAgenda() {
    g_showAgenda = !g_showAgenda;
    refresh();
}

void CalendarView::add(const QDate& day, std::optional<QPoint> anchor) {
    if (onAddOnDay) onAddOnDay(day, anchor);
}

void CalendarView::showDayMenu(const QDate& day, const QPoint& globalPos) {
    QList<MenuEntry> entries;
    if (onAddOnDay) entries << MenuEntry{u"add"_s, MenuRow{kPlusGlyph, u"Añadir una tarea este día"_s}};
    entries << MenuEntry{u"agenda"_s, MenuRow{kAgendaGlyph, u"Ver en la agenda"_s}};
    if (!m_week) entries << MenuEntry{u"week"_s, MenuRow{kBoardGlyph, u"Ver su semana"_s}};
    // The choice arrives later, when the view may already be gone.
    const QPointer<CalendarView> self(this);
    showMenuAt(this, globalPos, entries, [self, day, globalPos](const QString& value) {
        if (!self) return;
        if (value == u"add") self->add(day, globalPos);
        else if (value == u"agenda") self->select(day);
        else if (value == u"week") {
            // The week of the day, leaving the month as it was: "Mes" comes back to it.
            self->m_day = day;
            self->m_week = true;
            self->m_modelDirty = true;
            self->refresh();
        }
    });
}

// --- Dropping --------------------------------------------------------------------------------------

bool CalendarView::acceptsDrop(const Task& task, const QDate& day) const {
    // Asked while a drag hovers, so it uses the record carried by the drag and the last inputs;
    // dropOnDay() reads both again. A task with no due date differs from every day and may be
    // dropped.
    return task.dueDate != day && canEdit(task);
}

bool CalendarView::dropOnDay(const Task& dragged, const QDate& day) {
    AppController* c = controller();
    if (!c) return false;
    // The record the drag carried may be stale: the task and its list as the store has them now.
    // (Read for the drop itself: a failure is told once and nothing moves.)
    std::optional<Task> task;
    std::optional<TaskList> list;
    if (!c->guardReads([&] {
            task = c->task(dragged.id);
            if (task) list = c->listById(task->listId);
        }))
        return false;
    if (!task || task->dueDate == day) return false;
    if (!list || !list->canEdit()) return false;
    // Only the day changes; the task's time is passed back as it was. The views show the move when
    // new inputs arrive.
    c->setDue(task->id, day, task->dueTime);
    return true;
}

// --- Keyboard --------------------------------------------------------------------------------------

bool CalendarView::takesKey(const QKeyEvent& key) const {
    // The narrow layout has no keys of its own, and a held arrow key moves one step instead of
    // racing through the months.
    if (!m_shownWide || key.isAutoRepeat()) return false;
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_T:
    case Qt::Key_M:
    case Qt::Key_S:
    case Qt::Key_A:
        return true;
    default:
        return false;
    }
}

// Handles the same keys as takesKey(): a key listed there but not here would be swallowed without
// effect.
void CalendarView::actOnKey(int key) {
    switch (key) {
    case Qt::Key_Left: step(-1); break;
    case Qt::Key_Right: step(1); break;
    case Qt::Key_T: goToday(); break;
    case Qt::Key_M: setWeekMode(false); break;
    case Qt::Key_S: setWeekMode(true); break;
    case Qt::Key_A: toggleAgenda(); break;
    default: break;
    }
}

bool CalendarView::event(QEvent* e) {
    // Keys arrive here from the focused element inside the view, or to the view itself.
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        // Accepting the ShortcutOverride claims the key ahead of shortcuts elsewhere and makes Qt
        // deliver it as a KeyPress. Acting only on the KeyPress keeps one stroke from stepping
        // twice.
        auto* key = static_cast<QKeyEvent*>(e);
        if (takesKey(*key)) {
            if (e->type() == QEvent::KeyPress) actOnKey(key->key());
            e->accept();
            return true;
        }
    }
    // While hidden, the width was not considered, so the first show can be the moment the layout
    // has to change.
    if (e->type() == QEvent::Show && m_started && wideLayout() != m_shownWide) refresh();
    return QWidget::event(e);
}

bool CalendarView::eventFilter(QObject* watched, QEvent* e) {
    // A press inside the wide view gives it the keyboard, unless a text field holds it.
    if (e->type() == QEvent::MouseButtonPress && m_shownWide && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if ((w == this || isAncestorOf(w)) && !TaskListPage::isTyping()) {
            QWidget* focus = QApplication::focusWidget();
            // An element inside the view that already has the focus keeps it, as its keys reach
            // event() anyway. setFocus() works despite the NoFocus policy, which only rules out
            // focus by click or Tab.
            if (focus != this && !(focus && isAncestorOf(focus))) setFocus(Qt::MouseFocusReason);
        }
    }
    return false;
}

}  // namespace verdanel
