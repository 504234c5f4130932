/*
 * Builds the bar shown for a multi-selection of tasks and the menu of bulk actions behind its last
 * button. Pure functions turn the selected tasks and their editable subset into labels, states and
 * menu entries; the bar's rebuild applies them to its child widgets, picks one of three button
 * forms, sizes the bar and lays it out. The setters lead to that rebuild, while a button press
 * calls the controller or a move or menu helper and then asks the owner, through a callback, to
 * drop the selection. The bar does not change the selection itself.
 */
#include "ui/tasks/task_selection_bar.h"

#include <QEvent>
#include <algorithm>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "records/clock.h"
#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/shadows.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/theme.h"
#include "ui/tasks/task_actions.h"
#include "ui/tasks/task_buttons.h"
#include "ui/tasks/task_menu.h"

namespace verdanel {

namespace {

constexpr IconGlyph kCheck{0xE185};
constexpr IconGlyph kReopen{0xE18B};
constexpr IconGlyph kSun{0xE473};
constexpr IconGlyph kMove{0xE077};
constexpr IconGlyph kDots{0xE1FF};
constexpr IconGlyph kStar{0xE46B};
constexpr IconGlyph kStarFilled{0xE46A, IconFont::fill};
constexpr IconGlyph kToday{0xE7B3};
constexpr IconGlyph kCalendar{0xE10B};
constexpr IconGlyph kTrash{0xE4A7};

// Completes or reopens the tasks; a task already in that state is left alone (a done task keeps
// when it was done).
void completeAll(AppController* c, const QList<Task>& tasks, bool completed) {
    // With one done and one open task and `completed` true, the controller is called just for the
    // open one.
    for (const Task& t : tasks)
        if (t.isCompleted() != completed) c->setCompleted(t, completed);
}

// Shared by the painted card and its shadow, which must have the same corners to line up.
constexpr double kRadius = 16;
constexpr int kRowHeight = 40;  // compact icon buttons
constexpr double kMenuIcon = 20;

// Measuring and painting use the same options, so the width reserved for the count matches the
// text drawn in it.
const TextOptions kOneLine{Qt::AlignLeft | Qt::AlignVCenter, 1, false};

// Tabular figures give the digits one width, so going from 12 to 13 selected does not shift the
// buttons.
TextStyle countStyle(const QColor& color) {
    TextStyle s;
    s.font = makeFont({kFigtreeFamily}, 14, 600);
    s.color = color;
    s.tabularFigures = true;
    return s;
}

// The width of an action's label as the icon-only rule measures it: the theme's large label
// style. The desktop has no separate text scale, so the window's scale is 1.
double labelWidth(const QString& label) { return measureText(label, activeTheme().text.labelLarge, -1, kOneLine).width(); }

// The labelled form on a wide bar. The constructor also uses it as a placeholder until `rebuild`
// gives the button its real icon and form.
TaskFlatButton::Look fullLook(const IconGlyph& icon) {
    TaskFlatButton::Look l;
    l.icon = icon;
    l.iconSize = 16;
    l.labelSize = 14;
    l.labelWeight = 600;
    l.padding = QMarginsF(12, 0, 12, 0);
    l.minimum = QSizeF(48, 32);
    return l;
}

// An icon of 20 with 10 of padding on both sides makes 40, which is kRowHeight. The colour is
// given as a member of the tokens, not as a value, so the look itself is not tied to one theme.
TaskFlatButton::Look iconLook(const IconGlyph& icon, ColorRole color = &TolvaTokens::ink) {
    TaskFlatButton::Look l;
    l.icon = icon;
    l.iconSize = 20;
    l.iconColor = color;
    l.padding = QMarginsF(10, 10, 10, 10);
    l.minimum = QSizeF(kRowHeight, kRowHeight);
    return l;
}

// The stacked form, used when the actions share a row of equal cells. The bar sets the cell's
// width; its height comes from the button's size hint.
TaskFlatButton::Look cellLook(const IconGlyph& icon) {
    TaskFlatButton::Look l;
    l.form = TaskFlatButton::Form::cell;
    l.icon = icon;
    l.iconSize = 24;
    l.gap = 4;
    l.labelSize = 12;
    l.labelWeight = 600;
    l.iconColor = &TolvaTokens::ink;
    l.labelColor = &TolvaTokens::inkMuted;
    l.padding = QMarginsF(2, 8, 2, 8);
    return l;
}

// The count, painted in the accent colour with tabular figures.
class CountText : public QWidget {
public:
    explicit CountText(QWidget* parent) : QWidget(parent) {
        setObjectName(keys::selectionCount());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text) {
        // The same text again costs no repaint. A new one changes the width too, but the widget
        // does not resize itself: the bar's `rebuild` lays it out afterwards.
        if (text == m_text) return;
        m_text = text;
        setAccessibleName(text);
        update();
    }
    QString text() const { return m_text; }
    // Colour has no effect on the width, so an empty one will do here.
    double textWidth() const { return measureText(m_text, countStyle(QColor()), -1, kOneLine).width(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // One pixel wider than the widget, so that rounding of the measured width does not leave
        // the text short of room. The colour is read at paint time and so follows the theme.
        drawText(p, QRectF(rect()).adjusted(0, 0, 1, 0), m_text, countStyle(TolvaTokens::of(this).accent), kOneLine);
    }

private:
    QString m_text;
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), TolvaTokens::of(this).border); }
};

}  // namespace

// --- Models ------------------------------------------------------------------------------------

SelectionBarModel buildSelectionBarModel(int selected, const QList<Task>& editable) {
    // The count covers the whole selection, the completion state just the editable part: with 3
    // selected and 2 editable, both done, it reads "3 seleccionadas" and offers "Pendientes".
    SelectionBarModel m;
    m.count = selected == 1 ? QStringLiteral("1 seleccionada") : QStringLiteral("%1 seleccionadas").arg(selected);
    m.anyEditable = !editable.isEmpty();
    // The `anyEditable` test matters because all_of is true for an empty list: without it a
    // selection with nothing editable would count as all done.
    m.allDone = m.anyEditable && std::all_of(editable.begin(), editable.end(), [](const Task& t) { return t.isCompleted(); });
    m.completeLabel = m.allDone ? QStringLiteral("Pendientes") : QStringLiteral("Hechas");
    m.completeIcon = m.allDone ? kReopen : kCheck;
    return m;
}

// The order is that of the bar's buttons; `rebuild` matches labels, icons and enabled states to
// them by index.
QStringList selectionBarLabels(const SelectionBarModel& model) {
    return {model.completeLabel, QStringLiteral("Mi día"), QStringLiteral("Mover"), QStringLiteral("Más")};
}

bool selectionBarIconOnly(double allowed, double countWidth, const QList<double>& labelWidths) {
    // With a count 100 wide and four labels of 60, the bar needs 100 + 75 + 4 × 110 = 615. At 615
    // the labels stay; at 614 they give way to icons.
    double needed = countWidth + 75;
    for (double w : labelWidths) needed += w + 50;
    return allowed < needed;
}

BulkMenuState bulkMenuState(const QList<Task>& tasks, const QList<Task>& editable) {
    BulkMenuState s;
    s.anyEditable = !editable.isEmpty();
    s.allDone = s.anyEditable && std::all_of(editable.begin(), editable.end(), [](const Task& t) { return t.isCompleted(); });
    s.allImportant = s.anyEditable && std::all_of(editable.begin(), editable.end(), [](const Task& t) { return t.isImportant; });
    // Taken over all tasks, not the editable ones, because My Day also applies to tasks the user
    // cannot edit. An empty list would give true; `showTaskBulkActions` returns before that can
    // happen.
    s.allInMyDay = std::all_of(tasks.begin(), tasks.end(), [](const Task& t) { return t.inMyDay; });
    return s;
}

// The ids given here are the values the handler in `showTaskBulkActions` compares, so both must
// change together. My Day is the one action that does not depend on `anyEditable`.
QList<MenuEntry> taskBulkMenuEntries(const BulkMenuState& s, const QColor& danger) {
    const bool e = s.anyEditable;
    QList<MenuEntry> out{
        menuItem(QStringLiteral("complete"), s.allDone ? kReopen : kCheck,
                 s.allDone ? QStringLiteral("Marcar como pendientes") : QStringLiteral("Marcar como hechas"),
                 std::nullopt, e),
        menuItem(QStringLiteral("myday"), kSun,
                 s.allInMyDay ? QStringLiteral("Quitar de Mi día") : QStringLiteral("Añadir a Mi día")),
        menuItem(QStringLiteral("important"), s.allImportant ? kStarFilled : kStar,
                 s.allImportant ? QStringLiteral("Quitar importancia") : QStringLiteral("Marcar como importantes"),
                 std::nullopt, e),
        menuItem(QStringLiteral("today"), kToday, QStringLiteral("Vencen hoy"), std::nullopt, e),
        menuItem(QStringLiteral("tomorrow"), kCalendar, QStringLiteral("Vencen mañana"), std::nullopt, e),
        menuItem(QStringLiteral("move"), kMove, QStringLiteral("Mover a…"), std::nullopt, e),
        menuDivider(),
        menuItem(QStringLiteral("delete"), kTrash, QStringLiteral("Eliminar"), danger, e),
    };
    for (MenuEntry& entry : out) entry.row.iconSize = kMenuIcon;
    return out;
}

QString skippedTasksMessage(int skipped) {
    // Nothing skipped gives an empty string, so the singular and plural texts start at 1 and 2.
    if (skipped <= 0) return {};
    if (skipped == 1) return QStringLiteral("Una tarea no se ha cambiado: es de una lista que no puedes editar");
    return QStringLiteral("%1 tareas no se han cambiado: son de listas que no puedes editar").arg(skipped);
}

// --- Bulk menu ---------------------------------------------------------------------------------

namespace {

// Opened from the selection bar, a menu that has to open upwards does so above the whole bar, so
// that it never hides the count or the buttons it came from.
QRect clearOf(QWidget* context) {
    // Any other context gives an empty rectangle. The bar's own is in global coordinates, like the
    // point the menu opens at.
    auto* bar = qobject_cast<TaskSelectionBar*>(context);
    return bar ? QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()) : QRect();
}

}  // namespace

// Works on the tasks as they were when the menu opened: the handler holds copies of both lists and
// of the state, so the chosen action matches the label that was read, even if the selection
// changes meanwhile.
void showTaskBulkActions(QWidget* context, const QList<Task>& tasks, std::function<void()> onClear,
                         const QPoint& globalPos) {
    auto* controller = AppScope::read<AppController>(context);
    if (!controller || tasks.isEmpty()) return;
    const QList<Task> editable = editableTasks(controller, tasks);
    const BulkMenuState state = bulkMenuState(tasks, editable);
    // Dates are worked out when the menu opens, as calendar days: "tomorrow" is the next date,
    // not 24 hours on (a day with a clock change is 23 or 25 hours long).
    const QDate today = controller->clock().today();
    // The handler may run when the page or the controller is already gone, so both are held weakly
    // and checked again there.
    QPointer<QWidget> ctx(context);
    QPointer<AppController> c(controller);
    const int skipped = int(tasks.size() - editable.size());
    // The end of an action that ran through: the note on skipped tasks, then the selection goes.
    // A context gone meanwhile takes its page, and the page's selection, with it.
    auto finish = [ctx, skipped, onClear](const QString& value) {
        if (!ctx) return;
        // My Day was applied to the whole selection, so nothing was skipped. For the other
        // actions, 5 tasks with 3 editable give a note about 2.
        if (skipped > 0 && value != QLatin1String("myday")) {
            SnackbarRequest note;
            note.text = skippedTasksMessage(skipped);
            SnackbarHost::of(ctx)->show(std::move(note));
        }
        // Comes last, since clearing may remove the widget that the note above still needs.
        if (onClear) onClear();
    };
    showMenuAt(context, globalPos, taskBulkMenuEntries(state, TolvaTokens::of(context).danger),
               [ctx, c, tasks, editable, state, today, finish](const QString& value) {
                   if (!ctx || !c) return;
                   if (value == QLatin1String("complete")) {
                       completeAll(c, editable, !state.allDone);
                   } else if (value == QLatin1String("myday")) {
                       for (const Task& t : tasks) {
                           // Removes when all of them are in My Day, otherwise adds the missing
                           // ones: with two of three already in, there is one add call and no
                           // removal.
                           if (state.allInMyDay) c->removeFromMyDay(t.id);
                           else if (!t.inMyDay) c->addToMyDay(t.id);
                       }
                   } else if (value == QLatin1String("important")) {
                       // A mixed selection becomes important throughout; the flag is cleared when
                       // all the editable tasks had it.
                       for (const Task& t : editable)
                           c->updateTask(t.id, QJsonObject{{QStringLiteral("is_important"), !state.allImportant}});
                   } else if (value == QLatin1String("today") || value == QLatin1String("tomorrow")) {
                       // `today` was fixed when the menu opened, so a choice made just after
                       // midnight still means the day the user saw. From 31 March, tomorrow is 1
                       // April.
                       const QDate day = value == QLatin1String("today") ? today : today.addDays(1);
                       // The due time stays as it is.
                       for (const Task& t : editable)
                           c->updateTask(t.id, QJsonObject{{QStringLiteral("due_date"), isoDate(day)}});
                   } else if (value == QLatin1String("move")) {
                       // The outcome arrives through the callback, so this branch returns without
                       // reaching the shared `finish` below. If nothing was moved, the selection
                       // stays and no note appears.
                       moveTasksTo(ctx, editable, [finish, value](bool moved) {
                           if (moved) finish(value);
                       });
                       return;
                   } else if (value == QLatin1String("delete")) {
                       deleteTasksConfirmed(ctx, editable, [finish, value](bool deleted) {
                           if (deleted) finish(value);
                       });
                       return;
                   } else {
                       // An unknown value leaves the selection as it is.
                       return;
                   }
                   finish(value);
               },
               {}, clearOf(context));
}

// --- Bar ---------------------------------------------------------------------------------------

TaskSelectionBar::TaskSelectionBar(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::taskSelectionBar());
    // Leaves the corners outside the rounded card see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_count = new CountText(this);
    m_divider = new Divider(this);
    // The order fixes the indexes in `m_actions`: `rebuild` pairs them with its lists, and `more`
    // takes number 3 as the button its menu opens from.
    const QList<std::pair<QString, void (TaskSelectionBar::*)()>> actions = {
        {keys::selectionComplete(), &TaskSelectionBar::complete},
        {keys::selectionMyDay(), &TaskSelectionBar::addToMyDay},
        {keys::selectionMove(), &TaskSelectionBar::moveSelected},
        {keys::selectionMore(), &TaskSelectionBar::more},
    };
    for (const auto& [key, slot] : actions) {
        auto* b = new TaskFlatButton(QString(), fullLook(kCheck), this);
        b->setObjectName(key);
        connect(b, &QAbstractButton::clicked, this, slot);
        m_actions << b;
    }
    m_close = new TaskFlatButton(QString(), iconLook(glyph::kClose, &TolvaTokens::inkMuted), this);
    m_close->setObjectName(keys::selectionClose());
    connect(m_close, &QAbstractButton::clicked, this, &TaskSelectionBar::clearSelection);
    setGraphicsEffect(new ShadowListEffect(TolvaTokens::of(this).raised, kRadius));
    // Must come after all the children exist, because it uses the count, the divider, the actions
    // and the close button.
    rebuild();
}

void TaskSelectionBar::setTasks(const QList<Task>& tasks) {
    // There is no check for equal lists: the same tasks may come back with another completion or
    // My Day state.
    m_tasks = tasks;
    rebuild();
}

void TaskSelectionBar::setStacked(bool stacked) {
    if (stacked == m_stacked) return;
    m_stacked = stacked;
    rebuild();
}

// A negative width means no limit: the labels then stay, and the size hint is not capped.
void TaskSelectionBar::setAllowedWidth(int width) {
    if (width == m_allowed) return;
    m_allowed = width;
    rebuild();
}

void TaskSelectionBar::rebuild() {
    m_editable = editableTasks(AppScope::read<AppController>(this), m_tasks);
    m_model = buildSelectionBarModel(int(m_tasks.size()), m_editable);
    static_cast<CountText*>(m_count)->setText(m_model.count);
    const QStringList labels = selectionBarLabels(m_model);
    const QList<IconGlyph> icons{m_model.completeIcon, kSun, kMove, kDots};
    QList<double> widths;
    for (const QString& l : labels) widths << labelWidth(l);
    // Decided from the label texts and not from the buttons' present sizes, so the form the bar
    // has now cannot influence the result and make it flip back and forth.
    m_iconOnly = !m_stacked && m_allowed >= 0 &&
                 selectionBarIconOnly(m_allowed, static_cast<CountText*>(m_count)->textWidth(), widths);
    // My Day and the menu stay available when nothing in the selection can be edited.
    const QList<bool> enabled{m_model.anyEditable, true, m_model.anyEditable, true};
    for (int i = 0; i < m_actions.size(); ++i) {
        TaskFlatButton* b = m_actions[i];
        if (m_stacked) {
            b->setLook(cellLook(icons[i]));
            b->setLabel(labels[i]);
            b->setToolTip({});
        } else if (m_iconOnly) {
            b->setLook(iconLook(icons[i]));
            b->setLabel({});
            // Without a visible label, the name and the tooltip carry the action's meaning.
            b->setAccessibleName(labels[i]);
            b->setToolTip(plainToolTip(labels[i]));
        } else {
            b->setLook(fullLook(icons[i]));
            b->setLabel(labels[i]);
            b->setToolTip({});
        }
        b->setEnabled(enabled[i]);
    }
    m_divider->setVisible(!m_stacked);
    m_close->setToolTip(plainToolTip(m_stacked ? QStringLiteral("Quitar selección")
                                               : QStringLiteral("Quitar selección (Esc)")));
    m_close->setAccessibleName(QStringLiteral("Quitar selección"));
    updateGeometry();
    const QSize hint = sizeHint();
    if (!isVisible() || !parentWidget()) {
        resize(hint);
    } else {
        // Placed by its page already: a new size keeps the bar's centre and its bottom edge, as
        // the page places it (a new count or label must not wait for the page's next layout).
        const QRect g = geometry();
        // Stacked, the page's width is kept. Otherwise, a bar at x 100 and 400 wide that shrinks
        // to 300 moves to 100 + 200 - 150 = 150, with the same centre. QRect's bottom is the last
        // row inside, hence the + 1 below.
        const int w = m_stacked ? g.width() : (m_allowed >= 0 ? std::min(hint.width(), m_allowed) : hint.width());
        setGeometry(g.x() + g.width() / 2 - w / 2, g.bottom() + 1 - hint.height(), w, hint.height());
    }
    // Needed even when the size is unchanged, as no resize event comes then but the buttons may
    // have new widths.
    relayout();
    update();
}

QSize TaskSelectionBar::sizeHint() const {
    const double countW = std::ceil(static_cast<const CountText*>(m_count)->textWidth());
    if (m_stacked) {
        int cellH = 0;
        for (const TaskFlatButton* b : m_actions) cellH = std::max(cellH, b->sizeHint().height());
        const int w = m_allowed >= 0 ? m_allowed : 360;
        return {w, 4 + kRowHeight + cellH + 8};
    }
    // These terms must match the steps of `relayout`: for a count 100 wide, both put the first
    // button at 16 + 100 + 12 + 1 + 4 = 133. The final 8 is the right margin.
    int w = 16 + int(countW) + 12 + 1 + 4;
    for (const TaskFlatButton* b : m_actions) w += b->sizeHint().width();
    w += m_close->sizeHint().width() + 8;
    return {w, 8 + kRowHeight + 8};
}

void TaskSelectionBar::relayout() {
    const int countW = int(std::ceil(static_cast<CountText*>(m_count)->textWidth()));
    if (m_stacked) {
        const int right = width() - 4;
        m_close->setGeometry(right - kRowHeight, 4, kRowHeight, kRowHeight);
        // The lower bound keeps a very narrow bar from asking for a negative width.
        m_count->setGeometry(16, 4, std::max(0, m_close->x() - 16), kRowHeight);
        const int top = 4 + kRowHeight;
        const int cellH = height() - top - 8;
        const double cellW = double(right - 16) / m_actions.size();
        for (int i = 0; i < m_actions.size(); ++i) {
            // Both edges are rounded from the exact position, so neighbouring cells share an edge
            // without gaps or overlap. At a width of 361, cells of 85.25 start at 16, 101, 187 and
            // 272, and the last ends at 357.
            const int x0 = 16 + int(std::round(i * cellW)), x1 = 16 + int(std::round((i + 1) * cellW));
            m_actions[i]->setGeometry(x0, top, x1 - x0, cellH);
        }
        return;
    }
    const int mid = 8 + kRowHeight / 2;
    int x = 16;
    m_count->setGeometry(x, 8, countW + 1, kRowHeight);
    x += countW + 12;
    m_divider->setGeometry(x, mid - 10, 1, 20);
    x += 1 + 4;
    for (TaskFlatButton* b : m_actions) {
        const QSize s = b->sizeHint();
        // Centred on the row's middle at 28: a button 32 high starts at 12.
        b->setGeometry(x, mid - s.height() / 2, s.width(), s.height());
        x += s.width();
    }
    m_close->setGeometry(x, 8, kRowHeight, kRowHeight);
}

void TaskSelectionBar::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, t.card);
    QColor edge = t.accent;
    edge.setAlphaF(0.45);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards, so that the one-pixel line falls fully inside the widget instead of
    // being cut at its edge; the radius shrinks by the same amount.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
}

bool TaskSelectionBar::event(QEvent* e) {
    // Covers sizes set by the page, which do not pass through `rebuild`.
    if (e->type() == QEvent::Resize) relayout();
    // Setting an effect deletes the one before, so nothing has to be freed here.
    if (e->type() == QEvent::PaletteChange)  // the theme changed: its shadows too
        setGraphicsEffect(new ShadowListEffect(TolvaTokens::of(this).raised, kRadius));
    return QWidget::event(e);
}

// --- Actions -----------------------------------------------------------------------------------

void TaskSelectionBar::clearSelection() {
    if (m_onClear) m_onClear();
}

void TaskSelectionBar::complete() {
    auto* c = AppScope::read<AppController>(this);
    if (!c || m_editable.isEmpty()) return;
    // The direction comes from the model behind the button's label, so the press does what the
    // label says.
    const bool completed = !m_model.allDone;
    // Copies: clearing the selection may rebuild or remove this bar.
    const QList<Task> editable = m_editable;
    completeAll(c, editable, completed);
    clearSelection();
}

void TaskSelectionBar::addToMyDay() {
    auto* c = AppScope::read<AppController>(this);
    if (!c) return;
    const QList<Task> tasks = m_tasks;
    // The button just adds; taking tasks out of My Day is left to the menu.
    for (const Task& t : tasks)
        if (!t.inMyDay) c->addToMyDay(t.id);
    clearSelection();
}

void TaskSelectionBar::moveSelected() {
    if (m_editable.isEmpty()) return;
    // The bar may be gone by the time the move is settled.
    QPointer<TaskSelectionBar> self(this);
    moveTasksTo(this, m_editable, [self](bool moved) {
        if (moved && self) self->clearSelection();
    });
}

void TaskSelectionBar::more() {
    TaskFlatButton* b = m_actions[3];
    // Stacked, the menu starts from the button's top corner. Otherwise it starts just below: for a
    // button 32 high the bottom corner is at 31, and one more gives 32.
    const QPoint corner = m_stacked ? b->rect().topLeft() : b->rect().bottomLeft() + QPoint(0, 1);
    QPointer<TaskSelectionBar> self(this);
    showTaskBulkActions(this, m_tasks, [self] { if (self) self->clearSelection(); }, b->mapToGlobal(corner));
}

}  // namespace verdanel
