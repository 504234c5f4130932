/*
 * Shows a task list as a row of column widgets and turns what the user does on them into writes.
 * The list page's refresh signal leads to setInputs, then refresh, which computes a BoardModel and
 * matches the widgets to it by column key. Drops, column moves, menu choices and the new-column
 * tile go the other way: they check the right to edit, read the store afresh where stale data
 * would matter, and hand a list of writes to the controller. None of them touches the widgets, so
 * a change shows up with the next inputs. Menus, prompts and popovers answer later, so their
 * callbacks hold the board through a QPointer and check it first.
 */
#include "ui/views/board_view.h"

#include "records/view_ref.h"
#include "state/app_controller.h"
#include "ui/kit/scroll_end.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/menus.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/quick_add_popover.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_actions.h"
#include "ui/tasks/task_list_page.h"
#include "ui/tasks/task_list_slots.h"
#include "ui/tasks/task_rows.h"
#include "ui/views/board_column.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScrollBar>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

constexpr IconGlyph kColumnGlyph{0xE543};  // a column added on the right
constexpr IconGlyph kClearGlyph{0xEC55};   // broom

// The tile after "Hecho" that adds a column (key "tablero-nueva-columna").
class NewColumnTile : public QAbstractButton {
public:
    explicit NewColumnTile(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(keys::boardNewColumn());
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the tile, while a click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(140, 44);
        setAccessibleName(u"Columna"_s);
    }

protected:
    void enterEvent(QEnterEvent* e) override {
        m_hover = true;
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        m_hover = false;
        update();
        QAbstractButton::leaveEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_hover ? t.borderStrong : t.border, 1.2, Qt::DashLine));
        p.setBrush(m_hover ? t.panel : Qt::transparent);
        // The inset of 0.6 is half the 1.2 pen, so the dashed stroke stays inside the widget and
        // is not cut at its edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 12, 12);
        TolvaIcons::paint(p, QRectF(14, (height() - 16) / 2.0, 16, 16), kColumnGlyph, 16, t.inkMuted);
        TextStyle s;
        s.font = makeFont({kFigtreeFamily}, 14, 600);
        s.color = t.inkMuted;
        // The text starts at 38: 14 of margin, the 16 px icon and a gap of 8. Taking 46 off the
        // width leaves 8 free on the right.
        drawText(p, QRectF(38, 0, width() - 46, height()), u"Columna"_s, s, {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }

private:
    bool m_hover = false;
};

}  // namespace

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(keys::boardScroll());
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The row fills the viewport when the columns are narrower than it; the stretch at its end
    // then keeps them on the left.
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A board read to its last column stays there when a new width changes the columns' widths.
    keepScrollEnd(m_scroll->horizontalScrollBar());
    // Made without a parent because setWidget below hands it to the scroll area, which owns it
    // from then on.
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(24, 4, 24, 16);
    m_rowLayout->setSpacing(12);
    m_newColumn = new NewColumnTile(m_row);
    // The member is a plain QWidget pointer, since the tile's class is local to this source, so
    // the signal needs the cast.
    connect(static_cast<QAbstractButton*>(m_newColumn), &QAbstractButton::clicked, this, [this] { addColumnFromTile(); });
    m_rowLayout->addWidget(m_newColumn, 0, Qt::AlignTop);
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    v->addWidget(m_scroll);
}

BoardView::~BoardView() {
    // Deleted here, while the board's members still exist. Left to QWidget's own cleanup of
    // children, the columns would go after those members.
    for (BoardColumn* c : std::as_const(m_columns)) delete c->outer();
}

// May be null. The methods that write return early then, and refresh leaves the assignees out.
AppController* BoardView::controller() const { return AppScope::read<AppController>(this); }

QList<BoardColumn*> BoardView::columns() const {
    QList<BoardColumn*> out;
    // The hash has no order of its own; m_order holds the keys from left to right as they were
    // last laid out.
    for (const QString& key : m_order)
        if (BoardColumn* c = m_columns.value(key)) out.append(c);
    return out;
}

void BoardView::setInputs(BoardInputs inputs) {
    m_inputs = std::move(inputs);
    refresh();
}

void BoardView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Column widths follow the window, not the board, so a resize that leaves the window's width
    // alone costs no refresh. The width starts at -1, which no window has.
    if (window()->width() != m_windowWidth) refresh();
}

// Brings the widgets in line with the inputs and the window's width. It may run at any time and as
// often as needed: a column whose key is unchanged gets a new model but stays the same widget.
void BoardView::refresh() {
    ++m_refreshCount;
    m_windowWidth = window()->width();
    m_model = BoardModel::compute(m_inputs.list, m_inputs.tasks, m_windowWidth);
    const int pad = m_windowWidth >= 840 ? 24 : 16;
    m_rowLayout->setContentsMargins(pad, 4, pad, 16);

    // The cards' inputs: one shared list, each assignee's profile read once.
    AppController* c = controller();
    const SharedList list(m_inputs.list);
    QHash<QString, std::optional<Profile>> profiles;
    const bool wide = m_windowWidth >= 840;
    auto cardsOf = [&](const QList<Task>& items) {
        QList<TaskTileInputs> cards;
        cards.reserve(items.size());
        for (const Task& t : items) {
            TaskTileInputs in;
            in.task = t;
            in.list = list;
            in.canEdit = m_model.canEdit;
            in.compact = true;
            in.wide = wide;
            in.isOpen = m_inputs.selectedTaskId && *m_inputs.selectedTaskId == t.id;
            if (t.assigneeId && c) {
                auto it = profiles.find(*t.assigneeId);
                // The answer is kept for this refresh only, so ten cards of one assignee cost one
                // read and a changed profile is seen next time.
                if (it == profiles.end()) it = profiles.insert(*t.assigneeId, c->profile(*t.assigneeId));
                in.assignee = *it;
            }
            cards.append(std::move(in));
        }
        return cards;
    };

    // Columns are kept by key; new ones are made, gone ones removed, the row put in order.
    QStringList order;
    for (const BoardColumnModel& m : m_model.columns) {
        BoardColumn* column = m_columns.value(m.key);
        if (!column) {
            column = new BoardColumn(this);
            m_columns.insert(m.key, column);
        }
        // New and kept columns both pass through here, so a kept one also takes over a changed
        // index, tone or width.
        column->setModel(m, cardsOf(m.items), m_model.width);
        order.append(m.key);
    }
    for (auto it = m_columns.begin(); it != m_columns.end();) {
        if (!order.contains(it.key())) {
            // Hidden at once because the deletion waits for the event loop; the delay lets a
            // handler of that column which is still running finish first.
            it.value()->outer()->hide();
            it.value()->outer()->deleteLater();
            it = m_columns.erase(it);
        } else {
            ++it;
        }
    }
    if (order != m_order) {
        // All columns are taken out before any is put back, so that index i counts from an empty
        // front. Turning A, B, Hecho into B, A, Hecho inserts at 0, 1 and 2, and the tile and the
        // stretch are pushed behind them. A removed column awaiting deletion also ends up behind
        // them, hidden.
        for (const QString& key : std::as_const(order)) m_rowLayout->removeWidget(m_columns.value(key)->outer());
        for (int i = 0; i < order.size(); ++i)
            m_rowLayout->insertWidget(i, m_columns.value(order[i])->outer(), 0, Qt::AlignTop);
        m_order = order;
    }
    for (const QString& key : std::as_const(order)) m_columns.value(key)->outer()->show();
    m_newColumn->setVisible(m_model.newColumnTile);
}

void BoardView::openTask(const QString& id) const {
    if (m_inputs.onOpenTask) m_inputs.onOpenTask(id);
}

// Steps of another task and tasks of other lists are refused. dropTask asks again with the task as
// the store has it at the release.
bool BoardView::takesTask(const Task& dragged) const {
    return m_model.canEdit && !dragged.parentId && dragged.listId == m_model.listId;
}

// Only the id of `dragged` is relied on, since the rest is as old as the start of the drag; the
// writes are computed from the task read again here.
void BoardView::dropTask(const Task& dragged, const BoardDrop& drop) {
    AppController* c = controller();
    if (!c) return;
    // The task and its list as they are now: one deleted, moved away or made read-only while it
    // travelled is refused.
    std::optional<Task> now;
    // Starts as true so that each early return below, and a read that fails, leaves the drop
    // refused.
    bool refused = true;
    // The drop's own reads: a failure is told once and nothing moves.
    c->guardReads([&] {
        now = c->task(dragged.id);
        if (!now || !takesTask(*now)) return;
        const std::optional<TaskList> list = c->listById(now->listId);
        if (!list || !list->canEdit()) return;
        // A card deleted during the drag leaves no place to put the task next to.
        if (drop.on == BoardDrop::On::card && !c->task(drop.cardId)) return;
        refused = false;
    });
    if (refused) return;
    QList<Task> cards;
    // Only a drop on the column itself needs its cards, to find the last one. Named columns come
    // first in the model, so a column's number is also its position; the range check covers a
    // board that has lost columns since.
    if (drop.on == BoardDrop::On::column && drop.column >= 0 && drop.column < m_model.columns.size())
        cards = m_model.columns[drop.column].items;
    applyBoardWrites(*c, boardDropWrites(m_model.names, *now, drop, cards));
}

void BoardView::reorderColumns(int from, int to) {
    AppController* c = controller();
    if (!c || !m_model.canEdit) return;
    QList<Task> tasks;
    // Read from the store because the board's own tasks have passed the view's filter. With
    // columns A and B, moving B to the front must write "A" into the tasks without a bucket; a
    // hidden one that was missed would turn up in B. If the read fails, nothing is written.
    if (!c->guardReads([&] { tasks = c->tasksFor(ListViewRef{m_model.listId}); })) return;
    applyBoardWrites(*c, reorderColumnsWrites(m_model.listId, m_model.names, from, to, tasks));
}

void BoardView::addTo(int i, const QString& text) {
    AppController* c = controller();
    if (!c || !m_model.canEdit) return;
    addToColumn(*c, m_model.listId, m_model.names, i, text);
}

void BoardView::showColumnMenu(int i, QPoint globalPos, bool anchored) {
    // Only named columns have this menu: "Hecho" stands at names.size() and is turned away here.
    if (!m_model.canEdit || i < 0 || i >= m_model.names.size()) return;
    QPointer<BoardView> self(this);
    showMenuAt(this, globalPos, columnItems(i, int(m_model.names.size())), [self, i, globalPos, anchored](const QString& v) {
        // Only an anchored call passes its point on; without one, columnAction asks for a new task
        // in a dialog instead of the popover.
        if (self) self->columnAction(i, v, anchored ? std::optional<QPoint>(globalPos) : std::nullopt);
    });
}

void BoardView::columnAction(int i, const QString& value, std::optional<QPoint> anchor) {
    if (!m_model.canEdit || i < 0 || i >= m_model.names.size()) return;
    // Kept so that a late answer can be dropped if the board shows another list by then.
    const QString listId = m_model.listId;
    const QString name = m_model.names[i];
    QPointer<BoardView> self(this);
    // Writes computed from the board as it is when the answer comes.
    auto carry = [self, i, value, listId](std::optional<QString> text) {
        if (!self || self->m_model.listId != listId) return;
        AppController* c = self->controller();
        if (!c) return;
        QList<Task> tasks;
        // Tasks store their column by name, so a rename has to rewrite them. The other actions
        // pass an empty list.
        if (value == u"rename" && !c->guardReads([&] { tasks = c->tasksFor(ListViewRef{listId}); })) return;
        applyBoardWrites(*c, columnActionWrites(listId, self->m_model.names, i, value, text, tasks));
    };
    if (value == u"add") {
        const QString title = u"Nueva tarea en «"_s + name + u"»"_s;
        auto add = [self, i](const QString& text) {
            if (self) self->addTo(i, text);
        };
        if (anchor) {
            showQuickAddPopover(this, *anchor, add, title, u"Título de la tarea"_s);
        } else {
            PromptOptions o;
            o.label = u"Título"_s;
            o.action = u"Añadir"_s;
            // No answer and a blank one both add nothing.
            promptText(this, title, [add](std::optional<QString> text) {
                if (text && !text->trimmed().isEmpty()) add(*text);
            }, o);
        }
    } else if (value == u"rename") {
        PromptOptions o;
        o.initial = name;
        o.action = u"Guardar"_s;
        promptText(this, u"Nombre de la columna"_s, carry, o);
    } else if (value == u"new") {
        PromptOptions o;
        o.label = u"Nombre"_s;
        o.action = u"Añadir"_s;
        promptText(this, u"Nueva columna a la derecha de «"_s + name + u"»"_s, carry, o);
    } else {
        // The remaining entries need no text and are carried out at once.
        carry(std::nullopt);
    }
}

void BoardView::showDoneMenu(QPoint globalPos) {
    // The last column is "Hecho"; while it has no cards there is nothing to clear and no menu
    // opens.
    if (!m_model.canEdit || m_model.columns.isEmpty() || m_model.columns.last().items.isEmpty()) return;
    QPointer<BoardView> self(this);
    showMenuAt(this, globalPos, {menuItem(u"clear"_s, kClearGlyph, u"Limpiar las hechas"_s)}, [self](const QString& v) {
        if (!self || v != u"clear" || self->m_model.columns.isEmpty()) return;
        // The cards are taken when the entry is chosen, not when the menu opened, so a refresh in
        // between is respected.
        clearDoneConfirmed(self, self->m_model.columns.last().items);
    });
}

void BoardView::addColumnFromTile() {
    if (!m_model.canEdit) return;
    const QString listId = m_model.listId;
    QPointer<BoardView> self(this);
    // The callback must be able to close the popover, which exists only after the callback has
    // been handed over. The shared holder is filled in afterwards, and its QPointer turns null
    // once the popover is gone.
    auto route = std::make_shared<QPointer<Route>>();
    auto add = [self, listId, route](const QString& name) {
        AppController* c = self ? self->controller() : nullptr;
        // The list as it is now; once it has gone, the popover closes and nothing is written.
        std::optional<TaskList> list;
        if (c && !c->guardReads([&] { list = c->listById(listId); })) return;
        // Also reached without a board or controller, because the list then stays empty. Past this
        // point the controller is not null, since the list was read through it.
        if (!list) {
            if (*route) (*route)->close();
            return;
        }
        applyBoardWrites(*c, appendColumnWrites(list, name));
    };
    const QPoint anchor = m_newColumn->mapToGlobal(m_newColumn->rect().bottomLeft());
    *route = showQuickAddPopover(this, anchor, add, u"Nueva columna"_s, u"Nombre de la columna"_s);
}

BoardInputs boardInputsOf(const TaskListPage* page) {
    BoardInputs in;
    // Without a page the inputs stay empty, and the board shows its default column names.
    if (!page) return in;
    in.list = page->model().list;
    in.tasks = page->model().viewTasks;
    in.onOpenTask = page->args().onOpenTask;
    in.selectedTaskId = page->openTaskId();
    return in;
}

void fillBoardViewSlot(TaskListSlots& table) {
    auto& body = table.modeBodies[u"board"_s];
    // A body that is already set stays, so calling this twice changes nothing.
    if (body) return;
    body = [](TaskListPage* page) -> QWidget* {
        auto* board = new BoardView(page);
        const QPointer<TaskListPage> guard(page);
        // The board is the connection's context, so the connection ends with it.
        QObject::connect(page, &TaskListPage::refreshed, board, [board, guard] {
            if (guard) board->setInputs(boardInputsOf(guard));
        });
        // The signal only brings later refreshes; this call fills the board for the first time.
        board->setInputs(boardInputsOf(page));
        return board;
    };
}

}  // namespace verdanel
