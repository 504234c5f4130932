/*
 * Turns one task into a painted row and turns presses on it into actions. Inputs, hover and the
 * shared TileState flow through rebuild, which makes the model, then relayout, which places it as
 * regions; painting, hit testing, the step field and the drop zones read that layout. A left press
 * ends as a tap, long press, swipe or drag, and the flags set on the way keep one press from
 * counting twice. Actions go to the AppController or to the callbacks. A tile can be recycled for
 * another task, so setInputs drops what belonged to the old one before it rebuilds.
 */
#include "ui/tasks/task_tile.h"
#include "ui/kit/keyboard_focus.h"

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/avatars.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/label_pill.h"
#include "ui/tasks/task_actions.h"
#include "ui/tasks/task_drag.h"
#include "ui/tasks/task_menu.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QToolTip>

namespace verdanel {

namespace {

// Compared with the width of the whole window, not of the row: 839 gives the narrow form, 840 the
// wide one.
constexpr int kWideFrom = 840;
// A share of the row's width: on a row 400 wide a swipe acts from 112 pixels on.
constexpr double kSwipeThreshold = 0.28;
// The sideways distance in pixels that must be exceeded, so a swipe starts at 9.
constexpr int kSwipeSlop = 8;
constexpr int kColourMs = 120;  // the row's background and border
constexpr int kStepColourMs = 200;  // a step's selection colour

// Light is the answer while there is no ThemeManager, so a row can be laid out without one.
Brightness currentBrightness() {
    return ThemeManager::instance() ? ThemeManager::instance()->brightness() : Brightness::light;
}

// An event that names no device counts as a mouse, so hover still works for it.
bool fromMouse(const QSinglePointEvent* e) {
    return !e->pointingDevice() || e->pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
}

// Haptic feedback: the desktop platforms have none, so these only mark where it belongs.
void hapticLight() {}
void hapticMedium() {}
void hapticSelection() {}

}  // namespace

// The tile starts with a TileState of its own. setState and assign keep m_state non-null too, and
// the rest of the code reads it without a check.
TaskTile::TaskTile(QWidget* parent) : QWidget(parent), m_state(std::make_shared<TileState>()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_check.setCurve(QEasingCurve::Linear);
    // The signal may concern another row's picture, so rows without an avatar skip the repaint.
    connect(&AvatarImages::instance(), &AvatarImages::loaded, this, [this] {
        if (m_model.avatar) update();
    });
    // The controller asks beginDrag when a drag is about to start; an empty answer declines it.
    DragController::makeDraggable(this, [this] { return beginDrag(); });
    // Enter and Space open the task, as a tap on the row does.
    KeyboardFocus::makeStop(this, [this] {
        if (m_callbacks.onTap) m_callbacks.onTap();
    });
    KeyboardFocus::setFocusRadius(this, 12);
    // Whoever starts a drag, the drag takes the rest of the press: its release never reaches the
    // tile, so a press held here ends now (a held row would otherwise keep its task and its place).
    connect(&DragController::instance(), &DragController::started, this, [this] {
        // With neither flag set there is no press here to end, and a drag from another row leaves
        // this one alone.
        if (!m_pressed && !m_swiping) return;
        const bool wasPressed = m_pressed;
        m_pressed = false;
        m_longPressed = false;
        m_hold.cancel();
        m_pressRegion.clear();
        if (m_swiping) {
            // A swipe cut short acts on nothing: the row springs back.
            m_swiping = false;
            m_spring.jumpTo(m_swipe);
            m_spring.animateTo(0.0, 200);
        }
        // Queued, so the callback runs from the event loop once this handler is through. It is
        // dropped if the tile is destroyed before then.
        if (wasPressed && m_onPressEnded) QMetaObject::invokeMethod(this, m_onPressEnded, Qt::QueuedConnection);
    });
    connect(&DragController::instance(), &DragController::finished, this, [this] { endDragFade(); });
}

TaskTile::~TaskTile() {
    // Harmless while no step field is open: removing a filter that isn't installed does nothing.
    qApp->removeEventFilter(this);
    delete m_dropLine;  // it lives on the parent, above the other rows
}

// A refresh with the same task id keeps hover, press, swipe and running animations, so the row can
// be updated under the pointer. A different id resets them before the new inputs are stored.
void TaskTile::setInputs(const TaskTileInputs& inputs) {
    if (inputs.task.id != m_inputs.task.id) {
        // Recycled for another task: what belonged to the old one goes.
        m_hover = false;
        m_hoveredRegion.clear();
        m_swipe = 0;
        m_swiping = m_pressed = false;
        m_hold.cancel();
        // 1.0 is the end of the tick animation, so the old task's tick doesn't play on in the new
        // row.
        m_check.jumpTo(1.0);
        m_background.reset();
        m_border.reset();
        // Keeping nothing empties the set of step colours.
        m_stepFills.retain([](const QString&) { return false; });
        m_spring.jumpTo(0.0);
        m_draggedId.clear();
        showDropSpot(std::nullopt);
        // With the old model gone, rebuild finds no matching id and a task that is already done
        // appears without the tick animation.
        m_model = {};
        setObjectName(keys::taskRow(inputs.task.id));
    }
    m_inputs = inputs;
    rebuild();
}

void TaskTile::setState(std::shared_ptr<TileState> state) {
    // A null pointer passes this test on purpose: it gets a fresh TileState below, with the steps
    // and draft of the former state left behind.
    if (state && state == m_state) return;
    m_state = state ? std::move(state) : std::make_shared<TileState>();
    rebuild();
}

// Moves the tile to a task in one go. Unlike setState, a null state here keeps the current one.
// The resize comes before setInputs so that the rebuild there already sees the new width, and
// m_assigning keeps resizeEvent from laying out the old task in between.
void TaskTile::assign(const TaskTileInputs& inputs, std::shared_ptr<TileState> state, Callbacks callbacks, int width) {
    if (state) m_state = std::move(state);
    m_callbacks = std::move(callbacks);
    if (width != this->width()) {
        // Laid out once below, for the new width and inputs together.
        m_assigning = true;
        // The height stays as it was, at least 1, until the layout reports the right one.
        resize(width, std::max(1, this->height()));
        m_assigning = false;
    }
    setInputs(inputs);
}

bool TaskTile::wideWindow() const { return window()->width() >= kWideFrom; }

// The pointer leads into m_inputs.steps, which rebuild clears and refills, so it must not be kept
// across a rebuild. Null means the step has left the list.
const Task* TaskTile::stepById(const QString& id) const {
    for (const Task& s : m_inputs.steps)
        if (s.id == id) return &s;
    return nullptr;
}

// Recomputes the model from the inputs and the tile's own state, and lays out again only if
// something visible changed. It overwrites hover, expanded, adding, wide and steps in m_inputs, so
// whatever a caller put in those fields is ignored.
void TaskTile::rebuild() {
    TaskTileInputs& in = m_inputs;
    in.hover = m_hover;
    in.expanded = m_state->expanded;
    in.adding = m_state->adding;
    in.wide = wideWindow();
    auto* controller = AppScope::read<AppController>(this);
    in.steps.clear();
    // The steps are fetched just for rows that show them. The flags above have to be set first,
    // because stepsShown decides from these inputs.
    if (stepsShown(in) && controller) in.steps = controller->subtasks(in.task.id);
    // The controller's clock decides what counts as now, which keeps the row's dates in line with
    // the rest of the app.
    const TileNow now = controller ? TileNow::at(dates::Now(controller->clock())) : TileNow::at();
    TaskTileModel model = buildTaskTileModel(in, now);
    // An equal model still needs a layout when the width has changed or none has been made yet.
    if (model == m_model && m_layout.width == width() && m_layout.title.layout) return;
    // The tick plays only when the task on show goes from open to done. A first or recycled row
    // has no earlier state to compare with and is drawn finished.
    const bool sameTask = model.id == m_model.id && !m_model.id.isEmpty();
    if (sameTask && model.done && !m_model.done) {
        m_check.jumpTo(0.0);
        m_check.animateTo(1.0, 240);
    }
    m_model = std::move(model);
    // Steps that left forget their colour.
    m_stepFills.retain([this](const QString& id) {
        return std::any_of(m_model.steps.cbegin(), m_model.steps.cend(), [&id](const StepItem& s) { return s.id == id; });
    });
    relayout();
}

// Places the current model for the current width, or for 600 before the tile has one. Listeners
// hear of a new height only when the rounded-up value differs: going from 47.2 to 47.9 stays at 48
// and moves no other row.
void TaskTile::relayout() {
    const int before = int(std::ceil(m_layout.height));
    m_layout = layoutTaskTile(m_model, width() > 0 ? width() : 600, currentBrightness());
    // Remembers which theme this layout was made for; changeEvent compares it to skip needless
    // work.
    m_layoutLook = ThemeManager::currentGeneration();
    // Must follow the new layout, since the step field is created, moved or removed according to
    // its composer rectangle.
    syncComposer();
    update();
    if (int(std::ceil(m_layout.height)) != before) {
        updateGeometry();
        if (m_onHeightChanged) m_onHeightChanged();
    }
}

QRect TaskTile::regionRect(const QString& key) const { return m_layout.regionRect(key).toAlignedRect(); }

QStringList TaskTile::regionKeys() const {
    QStringList out;
    for (const TileRegion& r : m_layout.regions)
        if (!r.key.isEmpty()) out << r.key;
    return out;
}

// Answers from the stored layout when the width matches or no layout exists yet. Another width is
// laid out just for the measurement and then thrown away, so asking doesn't disturb what is on
// screen.
int TaskTile::heightForWidth(int width) const {
    if (width == int(m_layout.width) || !m_layout.title.layout) return int(std::ceil(m_layout.height));
    return int(std::ceil(layoutTaskTile(m_model, width, currentBrightness()).height));
}

QSize TaskTile::sizeHint() const { return {int(m_layout.width > 0 ? m_layout.width : 600), int(std::ceil(m_layout.height))}; }

void TaskTile::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A change of height alone needs nothing, and during assign the layout is left to setInputs.
    if (!m_assigning && m_layout.width != width() && !m_model.id.isEmpty()) {
        // A new window width may turn the row wide or narrow.
        const bool wide = wideWindow();
        // The wide form is part of the model, so crossing the limit needs a rebuild; otherwise
        // placing the same model again is enough.
        if (wide != m_model.wide) rebuild();
        else relayout();
    }
}

void TaskTile::changeEvent(QEvent* e) {
    // The hashtags of the title and steps are laid out in the theme's label colours, and the same
    // inputs keep the same layout: a new theme lays the row out again, refreshed or not.
    if (e->type() == QEvent::PaletteChange && !m_model.id.isEmpty() &&
        m_layoutLook != ThemeManager::currentGeneration())
        relayout();
    QWidget::changeEvent(e);
}

// --- Painting ----------------------------------------------------------------------------------

void TaskTile::paintEvent(QPaintEvent*) {
    // A tile without a task, or one that is lifted away, draws nothing but keeps its layout and so
    // its height.
    if (m_model.id.isEmpty() || m_liftedAway) return;
    QPainter p(this);
    const TolvaTokens t = TolvaTokens::of(this);
    TilePaintState s;
    if (m_check.running()) s.checkProgress = m_check.value();
    s.hoveredRegion = m_hoveredRegion;
    s.swipeOffset = m_swipe;
    // Until the picture is there avatarPicture stays as it was set up, and the loaded signal
    // connected in the constructor brings the repaint.
    if (m_model.avatar && m_model.avatar->avatarUrl)
        if (const std::optional<AvatarSource> src = avatarImage(this, *m_model.avatar->avatarUrl))
            s.avatarPicture = AvatarImages::instance().image(*src);
    // The target colours are worked out at each paint and the animations follow them, so hover,
    // selection or a new theme needs no more than a repaint to start a fade.
    s.background = m_background.follow(tileBackground(m_model, t), kColourMs);
    s.border = m_border.follow(tileBorder(m_model, t), kColourMs);
    for (const StepItem& step : m_model.steps)
        s.stepFills.insert(step.id, m_stepFills.follow(step.id, step.selected ? t.selection : QColor(), kStepColourMs));
    // A dragged row stays in its place, faded; a dragged step alone fades.
    if (!m_draggedId.isEmpty()) {
        if (m_draggedId == m_model.id) p.setOpacity(0.38);
        else s.fadedStep = m_draggedId;
    }
    paintTaskTile(p, m_model, m_layout, t, currentBrightness(), s);
}

// --- Pointer -----------------------------------------------------------------------------------

bool TaskTile::event(QEvent* e) {
    if (e->type() == QEvent::Move && m_dropSpot) {
        // The line lives on the parent: it follows the row.
        const std::optional<DropSpot> spot = m_dropSpot;
        // Cleared first, because showDropSpot returns early for a spot it already shows and the
        // line would stay behind.
        m_dropSpot.reset();
        showDropSpot(spot);
    }
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const TileRegion* r = m_layout.regionAt(help->pos());
        if (r && !r->tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), plainToolTip(r->tooltip), this, r->rect.toAlignedRect());
        else
            QToolTip::hideText();
        // Counts as handled even without a tip, so the request doesn't go on to the parent widget.
        return true;
    }
    return QWidget::event(e);
}

// Hover is an input of the model, so a change goes through rebuild and may alter the layout as
// well as the colours.
void TaskTile::setHover(bool hover) {
    if (m_hover == hover) return;
    m_hover = hover;
    rebuild();
}

void TaskTile::enterEvent(QEnterEvent* e) {
    // Hover follows a mouse only; a touch never sets it.
    if (fromMouse(e)) setHover(true);
    QWidget::enterEvent(e);
}

void TaskTile::leaveEvent(QEvent* e) {
    m_hoveredRegion.clear();
    setHover(false);
    QWidget::leaveEvent(e);
}

// Records where and on what the press began; apart from the right button, nothing acts yet. The
// release, the hold timer, a sideways move or a drag decides what the press becomes.
void TaskTile::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        e->accept();
        secondaryTap(pos, e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    e->accept();
    const TileRegion* r = m_layout.regionAt(pos);
    m_pressRegion = r ? r->key : QString();
    // The swipe region stands for the row's body and is stored as an empty key. The release does
    // the same, so the two compare equal and activate treats it as a tap on the row.
    if (m_pressRegion == keys::taskSwipe(m_model.id)) m_pressRegion.clear();
    m_pressPos = pos;
    m_pressGlobal = e->globalPosition().toPoint();
    m_pressed = true;
    m_longPressed = false;
    m_swiping = false;
    m_spring.jumpTo(m_swipe);  // held where it stands
    m_hold.press(m_pressGlobal);
}

void TaskTile::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (m_pressed && (e->buttons() & Qt::LeftButton)) {
        // Measured on the screen: a refresh may move the row under a still pointer.
        const QPoint d = e->globalPosition().toPoint() - m_pressGlobal;
        // The move must be more sideways than vertical: (9, 4) starts a swipe, while (9, 9) and
        // (8, 0) do not. After a long press the same movement no longer swipes.
        if (!m_swiping && m_model.swipe && !m_longPressed && std::abs(d.x()) > kSwipeSlop &&
            std::abs(d.x()) > std::abs(d.y())) {
            m_swiping = true;
            m_hold.cancel();
        }
        if (m_swiping) {
            // Measured from the press point, slop included, so the first offset is already 9 or
            // more in size.
            m_swipe = d.x();
            update();
            return;
        }
        // A pointer that has travelled this far is no longer holding still, so the long press is
        // given up.
        if ((d.manhattanLength() > QApplication::startDragDistance())) m_hold.cancel();
    }
    if (fromMouse(e)) {
        const TileRegion* r = m_layout.regionAt(pos);
        const QString key = r ? r->key : QString();
        // Cursor and repaint are touched only when the pointer enters another region, not for each
        // pixel moved.
        if (key != m_hoveredRegion) {
            m_hoveredRegion = key;
            // The date chip and the avatar are regions too but get no hand; a click on them opens
            // the task like the rest of the row.
            const bool clickable = !key.isEmpty() && key != keys::taskSwipe(m_model.id) &&
                                   key != keys::taskDateChip() && key != keys::taskAvatar();
            // The check inside a step is left out, so it keeps the pointing hand in a row whose
            // steps can be dragged.
            const bool step = key.startsWith(keys::taskStep(u"")) && !key.startsWith(keys::taskStepCheck(u""));
            Qt::CursorShape shape = clickable ? Qt::PointingHandCursor : Qt::ArrowCursor;
            // A row that can be dragged shows the grab hand over its body; a draggable step keeps
            // the ordinary pointer.
            if (step && m_model.wide && m_inputs.canEdit) shape = Qt::ArrowCursor;
            else if (!clickable && m_model.dragSource && m_layout.row.contains(pos)) shape = Qt::OpenHandCursor;
            setCursor(shape);
            update();
        }
    }
    QWidget::mouseMoveEvent(e);
}

void TaskTile::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    e->accept();
    // Asked before m_pressed is cleared, and queued so that the swipe or tap below has finished
    // with the tile when the callback runs.
    if (m_pressed && m_onPressEnded) QMetaObject::invokeMethod(this, m_onPressEnded, Qt::QueuedConnection);
    m_hold.cancel();
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (m_swiping) {
        m_swiping = false;
        finishSwipe();
        return;
    }
    // No tap follows a press that a drag or menu took over, one already spent on a long press, or
    // a release outside the tile.
    if (!wasPressed || m_longPressed || !rect().contains(e->position().toPoint())) return;
    const TileRegion* r = m_layout.regionAt(e->position().toPoint());
    QString key = r ? r->key : QString();
    if (key == keys::taskSwipe(m_model.id)) key.clear();
    if (key != m_pressRegion) return;  // pressed on one part, released on another
    activate(key);
}

// Carries out a tap on the region with this key; an empty or unlisted key opens the task. Where a
// key holds an id or label, the prefix is cut off to get it.
void TaskTile::activate(const QString& key) {
    // A copy, because the action may refresh this tile and replace m_inputs while it is still
    // running.
    const Task task = m_inputs.task;
    auto* controller = AppScope::read<AppController>(this);
    auto tap = [this] {
        // The callback is copied before the call, so it may assign new callbacks to this tile
        // while it runs.
        if (auto f = m_callbacks.onTap) f();
    };
    if (key == keys::taskCheck()) {
        if (!m_model.checkEnabled) return;
        if (!m_model.wide) hapticLight();
        completeTaskWithUndo(this, task, !task.isCompleted());
    } else if (key == keys::taskStar()) {
        if (!m_model.starEnabled || !controller) return;
        if (!m_model.wide) hapticSelection();
        controller->toggleImportant(task);
    } else if (key == keys::taskMyDay()) {
        if (!controller) return;
        if (task.inMyDay) controller->removeFromMyDay(task.id);
        else controller->addToMyDay(task.id);
    } else if (key == keys::taskTrash(task.id)) {
        deleteTaskWithUndo(this, task);
    } else if (key == keys::taskStepsChip()) {
        // Kept in the shared state and not in the tile, so whoever holds that state can hand it to
        // another tile with the steps still open.
        m_state->expanded = !m_state->expanded;
        rebuild();
    } else if (key.startsWith(keys::labelPill(u""))) {
        const QString label = key.mid(keys::labelPill(u"").size());
        // Without onLabel a pill does nothing, whereas a hashtag in the title falls back to
        // opening the task.
        if (auto f = pillTap(label)) f();
    } else if (key.startsWith(keys::titleHashtag(u""))) {
        const QString tag = key.mid(keys::titleHashtag(u"").size());
        if (auto f = m_callbacks.onLabel) f(tag);
        else tap();
    } else if (key.startsWith(keys::taskStepCheck(u""))) {
        // Tested before the plain step key, so a click on the check completes the step and doesn't
        // open it.
        const Task* step = stepById(key.mid(keys::taskStepCheck(u"").size()));
        if (!step || !m_inputs.canEdit || !controller) return;
        if (!m_model.wide) hapticLight();
        controller->setCompleted(*step, !step->isCompleted());
    } else if (key.startsWith(keys::taskStep(u""))) {
        const QString id = key.mid(keys::taskStep(u"").size());
        if (auto f = m_callbacks.onOpenSubtask) f(id);
        else tap();
    } else if (key == keys::taskAddStep()) {
        openComposer();
    } else if (key == keys::taskStepComposer()) {
        // The field takes its own clicks.
    } else {
        tap();
    }
}

// Runs while the button is still down. Setting m_longPressed makes the later release do nothing,
// even when no menu or callback follows here.
void TaskTile::longPress() {
    if (!m_pressed || m_swiping) return;
    m_longPressed = true;
    const QString key = m_pressRegion;
    if (key.startsWith(keys::labelPill(u""))) {
        const QString label = key.mid(keys::labelPill(u"").size());
        auto onTap = pillTap(label);
        auto onRemove = pillRemove(label);
        // A pill that can be neither followed nor removed has no menu to show.
        if (!onTap && !onRemove) return;
        const QRectF r = m_layout.regionRect(key);
        openLabelMenu(this, label, mapToGlobal(r.bottomLeft().toPoint()), onTap, onRemove);
        return;
    }
    auto onLongPress = m_callbacks.onLongPress;
    if (!onLongPress) {
        // Without a long-press action (wide windows) a held press opens the menu, as a right click does.
        if (!m_model.wide) return;
        m_pressed = false;  // the menu takes the rest of the press
        secondaryTap(mapFromGlobal(m_pressGlobal), m_pressGlobal);
        return;
    }
    hapticMedium();
    if (key.startsWith(keys::taskStep(u"")) || key.startsWith(keys::taskStepCheck(u""))) {
        const QString id = key.startsWith(keys::taskStepCheck(u"")) ? key.mid(keys::taskStepCheck(u"").size())
                                                                    : key.mid(keys::taskStep(u"").size());
        onLongPress(id, m_pressGlobal);
        return;
    }
    onLongPress(m_inputs.task.id, m_pressGlobal);
}

// The innermost target answers first: a pill, then a step, then the row. For the row,
// onSecondaryTap replaces the built-in menu, which otherwise opens in wide windows only.
void TaskTile::secondaryTap(const QPoint& local, const QPoint& global) {
    const TileRegion* r = m_layout.regionAt(local);
    if (r && r->key.startsWith(keys::labelPill(u""))) {
        // A pill's right click always opens its menu at the pointer.
        const QString label = r->key.mid(keys::labelPill(u"").size());
        openLabelMenu(this, label, global, pillTap(label), pillRemove(label));
        return;
    }
    if (r && (r->key.startsWith(keys::taskStep(u"")) || r->key.startsWith(keys::taskStepCheck(u"")))) {
        // An inline step has its own menu: its entries act on the step, not on this row's task.
        const QString id = r->key.startsWith(keys::taskStepCheck(u"")) ? r->key.mid(keys::taskStepCheck(u"").size())
                                                                       : r->key.mid(keys::taskStep(u"").size());
        // If the step has gone in the meantime, the click counts for the row.
        if (const Task* step = stepById(id)) {
            auto openStep = m_callbacks.onOpenSubtask;
            auto openRow = m_callbacks.onTap;
            // Holds copies of the callbacks and the id instead of the tile, so the choice still
            // opens this step if the tile has been recycled while the menu was up.
            showTaskContextMenu(this, *step, global, [openStep, openRow, id] {
                if (openStep) openStep(id);
                else if (openRow) openRow();
            });
            return;
        }
    }
    if (auto f = m_callbacks.onSecondaryTap) {
        f(global);
        return;
    }
    if (!m_model.wide) return;
    // The tile may be destroyed before the menu entry is chosen, so the entry checks for it first.
    QPointer<TaskTile> self(this);
    showTaskContextMenu(this, m_inputs.task, global, m_callbacks.onTap, [self] {
        if (!self) return;
        self->m_state->expanded = true;
        self->openComposer();
    });
}

// An empty function means the pill has no tap action; callers test for that to decide whether to
// offer it.
std::function<void()> TaskTile::pillTap(const QString& label) const {
    if (!m_callbacks.onLabel) return {};
    auto onLabel = m_callbacks.onLabel;
    return [onLabel, label] { onLabel(label); };
}

// Empty when the task can't be edited. The id and the remaining labels are fixed now, so a later
// recycling of the tile doesn't send the change to another task. With labels a, b and a, removing
// a sends just b.
std::function<void()> TaskTile::pillRemove(const QString& label) const {
    if (!m_inputs.canEdit) return {};
    QPointer<AppController> c(AppScope::read<AppController>(this));
    const QString id = m_inputs.task.id;
    QStringList rest = m_inputs.task.labels;
    rest.removeAll(label);
    return [c, id, rest] {
        if (c) c->updateTask(id, QJsonObject{{QStringLiteral("labels"), QJsonArray::fromStringList(rest)}});
    };
}

// --- Swipe -------------------------------------------------------------------------------------

void TaskTile::finishSwipe() {
    // Read before the spring moves. The threshold itself counts: with a width of 400, an offset of
    // 112 or -112 acts and 111 does not. To the right toggles My Day, to the left toggles
    // completion.
    const double offset = m_swipe;
    const bool past = width() > 0 && std::abs(offset) >= kSwipeThreshold * width();
    // The row always springs back: a swipe never removes it.
    m_spring.jumpTo(offset);
    m_spring.animateTo(0.0, 200);
    // Checked after the spring has started, so a short swipe also returns. The model is asked
    // again because a refresh during the swipe may have turned swiping off.
    if (!past || !m_model.swipe) return;
    const Task task = m_inputs.task;
    if (offset > 0) {
        hapticLight();
        if (auto* c = AppScope::read<AppController>(this)) {
            if (task.inMyDay) c->removeFromMyDay(task.id);
            else c->addToMyDay(task.id);
        }
    } else {
        hapticMedium();
        completeTaskWithUndo(this, task, !task.isCompleted());
    }
}

// --- Step composer -----------------------------------------------------------------------------

void TaskTile::openComposer() {
    // Opens the steps with the field for a new one; rows that can't be edited ignore the request.
    if (!m_inputs.canEdit) return;
    m_state->expanded = true;
    m_state->adding = true;
    rebuild();
    // After the next frame, once the field is in place.
    QPointer<QLineEdit> field = m_composer;
    QTimer::singleShot(0, this, [field] {
        if (field) field->setFocus(Qt::OtherFocusReason);
    });
}

// Keeps one text field alive exactly while the layout reserves room for it. The typed text lives
// in m_state->draft, so the field can be removed and made again without losing it.
void TaskTile::syncComposer() {
    if (m_layout.composer.isEmpty()) {
        if (m_composer) {
            qApp->removeEventFilter(this);
            m_composer->hide();
            // Deleted later and not at once: this can run from the field's own returnPressed
            // signal, by way of submitStep and rebuild.
            m_composer->deleteLater();
            m_composer = nullptr;
        }
        return;
    }
    if (!m_composer) {
        auto* field = new QLineEdit(this);
        field->setObjectName(keys::taskStepComposer());
        field->setFrame(false);
        field->setPlaceholderText(QStringLiteral("Nuevo paso…"));
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        TextStyle s;
        s.font = makeFont({kFigtreeFamily}, 14, 400);
        field->setFont(s.font);
        const TolvaTokens t = TolvaTokens::of(this);
        QPalette pal = field->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, t.ink);
        pal.setColor(QPalette::PlaceholderText, t.inkFaint);
        field->setPalette(pal);
        // The draft goes in before textChanged is connected, so filling the field doesn't write
        // back to the state.
        field->setText(m_state->draft);
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->draft = text; });
        connect(field, &QLineEdit::returnPressed, this, [this] { submitStep(); });
        m_composer = field;
        // Installed on the application so that presses on other widgets are seen too; it is
        // removed together with the field.
        qApp->installEventFilter(this);
        field->show();
    } else if (m_composer->text() != m_state->draft) {
        // Reached when the state brings another draft. Equal text is left alone, since setting it
        // again would move the cursor to the end while typing.
        m_composer->setText(m_state->draft);
    }
    // Leaves 24 free on the left and 2 above and below: a composer of 300 by 36 gives a field of
    // 276 by 32.
    m_composer->setGeometry(m_layout.composer.adjusted(24, 2, 0, -2).toAlignedRect());
}

// Enter on a blank field closes the composer. Otherwise the trimmed text becomes a step and the
// field stays open, empty and focused for the next one.
void TaskTile::submitStep() {
    const QString text = m_state->draft.trimmed();
    if (text.isEmpty()) {
        m_state->adding = false;
        m_state->draft.clear();
        rebuild();
        return;
    }
    if (auto* c = AppScope::read<AppController>(this)) c->addSubtask(m_inputs.task, text);
    m_state->draft.clear();
    // Checked again because adding the step may refresh the row and take the field away.
    if (m_composer) {
        m_composer->clear();
        m_composer->setFocus(Qt::OtherFocusReason);
    }
}

// Text that isn't blank keeps the composer open, so a click elsewhere doesn't throw away what was
// typed.
void TaskTile::closeComposerIfEmpty() {
    if (!m_state->adding || !m_state->draft.trimmed().isEmpty()) return;
    m_state->adding = false;
    m_state->draft.clear();
    rebuild();
}

bool TaskTile::eventFilter(QObject* watched, QEvent* e) {
    // A press outside the open composer closes it while it is empty.
    if (e->type() == QEvent::MouseButtonPress && m_composer && watched->isWidgetType()) {
        auto* me = static_cast<QMouseEvent*>(e);
        // Compared in screen coordinates, since the press may have landed on a widget anywhere in
        // the application.
        const QRect field(m_composer->mapToGlobal(QPoint(0, 0)), m_composer->size());
        if (!field.contains(me->globalPosition().toPoint())) {
            QPointer<TaskTile> self(this);
            // Put off until the press has been delivered, because closing changes the row's height
            // and would shift what lies under the pointer.
            QTimer::singleShot(0, this, [self] {
                if (self) self->closeComposerIfEmpty();
            });
        }
    }
    return QWidget::eventFilter(watched, e);
}

// --- Drag and drop ----------------------------------------------------------------------------

std::optional<DragStart> TaskTile::beginDrag() {
    // Narrow rows don't drag, and a swipe in progress keeps its press.
    if (!m_model.wide || m_model.id.isEmpty() || m_swiping) return std::nullopt;
    const QString key = m_pressRegion;
    QString stepId;
    // The part pressed decides what is dragged: a step, by its check or its body, or else the
    // whole task.
    if (key.startsWith(keys::taskStepCheck(u""))) stepId = key.mid(keys::taskStepCheck(u"").size());
    else if (key.startsWith(keys::taskStep(u""))) stepId = key.mid(keys::taskStep(u"").size());
    DragStart start;
    if (!stepId.isEmpty()) {
        const Task* step = stepById(stepId);
        // Dragging a step needs the right to edit, while the row below follows the model's
        // dragSource.
        if (!step || !m_inputs.canEdit) return std::nullopt;
        start.payload = QVariant::fromValue(*step);
        start.feedback = taskDragFeedback(step->title, true);
    } else {
        if (!m_model.dragSource) return std::nullopt;
        start.payload = QVariant::fromValue(m_inputs.task);
        start.feedback = taskDragFeedback(m_inputs.task.title, false);
    }
    // Remembered for painting, which fades the row or the step with this id until endDragFade.
    m_draggedId = start.payload.value<Task>().id;
    // The press became the drag: no tap, long press or swipe comes of it.
    m_pressed = false;
    m_longPressed = false;
    m_hold.cancel();
    m_pressRegion.clear();
    update();
    return start;
}

void TaskTile::endDragFade() {
    // The finished signal reaches tiles that dragged nothing; those skip the repaint.
    if (m_draggedId.isEmpty()) return;
    m_draggedId.clear();
    update();
}

// Steps take drops only in a wide, editable row that has steps laid out.
bool TaskTile::stepZones() const { return m_model.wide && m_inputs.canEdit && !m_layout.steps.isEmpty(); }

// Says whether some zone of this tile could take the task, wherever the pointer is; spotAt then
// finds the exact place.
bool TaskTile::dragWillAccept(const QVariant& payload) {
    if (payload.metaType() != QMetaType::fromType<Task>() || m_model.id.isEmpty()) return false;
    const Task dragged = payload.value<Task>();
    if (m_model.dragSource && taskZoneAccepts(dragged, m_inputs.task, m_inputs.canReorder)) return true;
    if (stepZones())
        for (const PlacedStep& ps : m_layout.steps)
            if (const Task* step = stepById(m_model.steps[ps.index].id); step && taskZoneAccepts(dragged, *step, true))
                return true;
    return false;
}

std::optional<TaskTile::DropSpot> TaskTile::spotAt(const Task& dragged, QPointF local) const {
    // The innermost zone that takes the drag wins: a step under the pointer, else the row (whose
    // zone is the whole tile, its steps included).
    if (stepZones()) {
        for (const PlacedStep& ps : m_layout.steps) {
            if (!ps.rect.contains(local)) continue;
            const Task* step = stepById(m_model.steps[ps.index].id);
            if (!step) break;
            if (const auto side = taskDropZoneFor(dragged, *step, true, ps.rect, local))
                return DropSpot{*step, true, *side, ps.rect};
            // One step lies under the pointer, so once it has refused there is no use in trying
            // others and the row's zone is asked next.
            break;
        }
    }
    if (!m_model.dragSource) return std::nullopt;
    const QRectF box(rect());
    if (const auto side = taskDropZoneFor(dragged, m_inputs.task, m_inputs.canReorder, box, local))
        return DropSpot{m_inputs.task, false, *side, box};
    return std::nullopt;
}

void TaskTile::showDropSpot(std::optional<DropSpot> spot) {
    // Moves arrive in quick succession; the same target, side and box leaves the line untouched.
    const bool same = spot.has_value() == m_dropSpot.has_value() &&
                      (!spot || (spot->target.id == m_dropSpot->target.id && spot->side == m_dropSpot->side &&
                                 spot->box == m_dropSpot->box));
    if (same) return;
    m_dropSpot = std::move(spot);
    if (!m_dropSpot) {
        delete m_dropLine;
        return;
    }
    // Laid on the nearest ancestor that holds all of it, so the line may pass the row's edges
    // (into the gap to the next row, or past the first row's top) unclipped.
    const QRectF line = taskDropLineRect(m_dropSpot->box, m_dropSpot->side);
    QWidget* host = parentWidget() ? parentWidget() : this;
    // Climbs until the line fits or the window is reached. For a row at y 0 of its parent, a line
    // starting at -2 lies outside the parent, so the next ancestor is tried.
    while (host != this && !host->isWindow() && host->parentWidget() &&
           !QRectF(host->rect()).contains(line.translated(mapTo(host, QPoint(0, 0)))))
        host = host->parentWidget();
    // The line has to be a child of the widget it is drawn over, so a different host needs a new
    // one.
    if (!m_dropLine || m_dropLine->parentWidget() != host) {
        delete m_dropLine;
        m_dropLine = new TaskDropLine(host);
    }
    // The rectangle is in the tile's coordinates and is shifted by the tile's position within the
    // host.
    static_cast<TaskDropLine*>(m_dropLine.data())->place(host == this ? line : line.translated(mapTo(host, QPoint(0, 0))));
}

void TaskTile::dragEnter(const QVariant& payload, QPointF windowPos) { dragMove(payload, windowPos); }

void TaskTile::dragMove(const QVariant& payload, QPointF windowPos) {
    if (payload.metaType() != QMetaType::fromType<Task>()) return;
    // The position comes in window coordinates and is mapped to the tile's own before the zones
    // are tried.
    showDropSpot(spotAt(payload.value<Task>(), mapFrom(window(), windowPos)));
}

void TaskTile::dragLeave(const QVariant&) { showDropSpot(std::nullopt); }

void TaskTile::dragDrop(const QVariant& payload, QPointF windowPos) {
    if (payload.metaType() != QMetaType::fromType<Task>()) return;
    // Worked out afresh from the drop position, so it doesn't depend on the last move. The line is
    // taken down before the task is placed, as placing it may rearrange the rows.
    const std::optional<DropSpot> spot = spotAt(payload.value<Task>(), mapFrom(window(), windowPos));
    showDropSpot(std::nullopt);
    if (!spot) return;
    placeDroppedTask(AppScope::read<AppController>(this), payload.value<Task>(), spot->target,
                     spot->side == DropSide::after);
}

}  // namespace verdanel
