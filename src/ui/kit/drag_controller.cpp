/*
 * Runs drags inside one window and shows where a dragged item would land. A left press that moves
 * far enough on a watched source starts the drag; the single controller then filters the
 * application's events and looks for the innermost DropTarget under the pointer that accepts the
 * payload. That target hears dragEnter, then dragMove, and in the end dragLeave or dragDrop.
 * ReorderDropTarget turns those calls into a before or after side for its builder and its accept
 * callback. InsertionLine draws such a side as a line in the gap beside an item, on an ancestor
 * large enough to hold it.
 */
#include "ui/kit/drag_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/effects_layer.h"

namespace verdanel {

// A target that shows nothing while it is hovered can leave these three as they are.
void DropTarget::dragEnter(const QVariant&, QPointF) {}
void DropTarget::dragMove(const QVariant&, QPointF) {}
void DropTarget::dragLeave(const QVariant&) {}

// --- Controller ----------------------------------------------------------------------------------

namespace {

// Watches presses on a source and starts its drag once the pointer has moved far enough.
class DragSourceWatch : public QObject {
public:
    // Owned by the source and deleted with it, so `m_source` stays valid for as long as events
    // arrive here.
    DragSourceWatch(QWidget* source, std::function<std::optional<DragStart>()> begin)
        : QObject(source), m_source(source), m_begin(std::move(begin)) {
        source->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Kept in global coordinates, so the distance stays right if the source moves under
            // the pointer. The press is not consumed: the source still gets its ordinary clicks.
            if (e->button() == Qt::LeftButton) m_pressAt = e->globalPosition();
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!m_pressAt || !(e->buttons() & Qt::LeftButton) || DragController::instance().isActive()) break;
            const QPointF moved = e->globalPosition() - *m_pressAt;
            // The distance is the sum of both axes: with a start distance of 10, a move of 6
            // across and 4 down is enough.
            if (moved.manhattanLength() < QApplication::startDragDistance()) break;
            // Forgotten before `m_begin` is asked, so one press asks at most once; when it gives
            // nothing, the rest of that press is an ordinary mouse move.
            m_pressAt.reset();
            if (std::optional<DragStart> s = m_begin ? m_begin() : std::nullopt) {
                QWidget* window = m_source->window();
                DragController::instance().start(m_source, *s, window->mapFromGlobal(e->globalPosition()));
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: m_pressAt.reset(); break;
        default: break;
        }
        return false;
    }

private:
    QWidget* m_source;
    std::function<std::optional<DragStart>()> m_begin;
    std::optional<QPointF> m_pressAt;
};

}  // namespace

DragController& DragController::instance() {
    static auto* controller = new DragController;  // for the whole run
    return *controller;
}

void DragController::makeDraggable(QWidget* source, std::function<std::optional<DragStart>()> begin) {
    if (source) new DragSourceWatch(source, std::move(begin));
}

void DragController::start(QWidget* source, const DragStart& s, QPointF windowPos) {
    // The earlier drag has to end first, while its payload and target are still in place, so that
    // its target gets dragLeave and listeners get finished(false).
    if (m_active) cancel();
    if (!source) {
        // The controller takes over the feedback widget even when no drag can start, so it is
        // deleted here.
        delete s.feedback;
        return;
    }
    m_active = true;
    m_payload = s.payload;
    m_window = source->window();
    m_target = nullptr;
    m_feedback = s.feedback;
    if (m_feedback) {
        // The layer covers the window, so window coordinates place the feedback.
        m_feedback->move(windowPos.toPoint());
        EffectsLayer::of(m_window)->add(m_feedback);
    }
    // Moves, the release and Esc reach the controller wherever they go, so a source deleted by a
    // refresh does not end the drag.
    qApp->installEventFilter(this);
    // Listeners hear of the start before any target does. The target already under the pointer is
    // then entered at once, without waiting for the next move.
    emit started();
    retarget(windowPos);
}

// Climbs from the deepest child under the point towards the window and gives the first target that
// accepts, so one that refuses lets the target around it have the payload. dragWillAccept is
// therefore asked again on each move and should be cheap and free of side effects.
QWidget* DragController::targetAt(QWidget* window, QPointF windowPos, const QVariant& payload) {
    if (!window) return nullptr;
    const QPoint p = windowPos.toPoint();
    if (!window->rect().contains(p)) return nullptr;
    // childAt passes over mouse-transparent widgets such as the effects layer.
    for (QWidget* w = window->childAt(p); w; w = w == window ? nullptr : w->parentWidget())
        if (auto* t = dynamic_cast<DropTarget*>(w); t && t->dragWillAccept(payload)) return w;
    // childAt gives null over the window's own bare area, where the loop never runs, so the window
    // is asked here.
    if (auto* t = dynamic_cast<DropTarget*>(window); t && t->dragWillAccept(payload)) return window;
    return nullptr;
}

// Leaves the old target before entering the new one. A newly entered target also gets a dragMove
// in the same call, so it can leave position work to dragMove.
void DragController::retarget(QPointF windowPos) {
    QWidget* now = targetAt(m_window, windowPos, m_payload);
    if (now != m_target) {
        if (m_target)
            if (auto* t = dynamic_cast<DropTarget*>(m_target.data())) t->dragLeave(m_payload);
        m_target = now;
        if (now) dynamic_cast<DropTarget*>(now)->dragEnter(m_payload, windowPos);
    }
    // Tested again because dragEnter or dragLeave may have deleted the target. The cast needs no
    // test, since targetAt gives only DropTargets.
    if (m_target) dynamic_cast<DropTarget*>(m_target.data())->dragMove(m_payload, windowPos);
}

void DragController::moveTo(QPointF windowPos) {
    if (!m_active) return;
    if (!m_window) {
        cancel();
        return;
    }
    if (m_feedback) m_feedback->move(windowPos.toPoint());
    retarget(windowPos);
}

void DragController::dropAt(QPointF windowPos) {
    if (!m_active) return;
    moveTo(windowPos);
    // moveTo cancels the drag when the window is gone, and then there is nothing left to drop.
    if (!m_active) return;
    if (!m_target) {
        end(false);
        return;
    }
    // end() clears the payload and tells listeners, who may delete the target, so the payload is
    // copied and the target guarded first. The target gets dragDrop after finished(true) and no
    // dragLeave, so dragDrop has to clear the hover state itself.
    QPointer<QWidget> target = m_target;
    const QVariant payload = m_payload;
    m_target = nullptr;
    end(true);
    if (target) dynamic_cast<DropTarget*>(target.data())->dragDrop(payload, windowPos);
}

void DragController::cancel() {
    if (!m_active) return;
    if (m_target)
        if (auto* t = dynamic_cast<DropTarget*>(m_target.data())) t->dragLeave(m_payload);
    m_target = nullptr;
    end(false);
}

// The common end of a drop and a cancel. The state is reset before finished is emitted, so a
// listener can start a new drag from it; anything emitted after would see that new drag.
void DragController::end(bool dropped) {
    m_active = false;
    qApp->removeEventFilter(this);
    if (m_feedback) m_feedback->deleteLater();
    m_feedback = nullptr;
    m_payload = {};
    emit finished(dropped);
}

bool DragController::eventFilter(QObject* watched, QEvent* event) {
    if (!m_active) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* w = qobject_cast<QWidget*>(watched);
        // Mouse events also pass through objects that are not widgets, such as the native window;
        // those go on so that the widget's own event is the one handled.
        if (!w || !m_window) return false;
        auto* e = static_cast<QMouseEvent*>(event);
        const QPointF at = m_window->mapFromGlobal(e->globalPosition());
        if (event->type() == QEvent::MouseMove) moveTo(at);
        else if (e->button() == Qt::LeftButton) dropAt(at);
        // Consumed during a drag, so widgets under the pointer neither hover nor click. Releasing
        // another button is swallowed too but does not end the drag.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() != Qt::Key_Escape) return false;
        // Accepting the ShortcutOverride makes Qt send Esc as a key press instead of triggering a
        // shortcut; the KeyPress that follows does the cancelling.
        if (event->type() == QEvent::KeyPress) cancel();
        else e->accept();
        return true;
    }
    default: return false;
    }
}

// --- Reorder target ------------------------------------------------------------------------------

DropSide dropSideAt(double coordinate, double extent, bool laidOut) {
    // Without a laid-out box there are no halves to compare.
    if (!laidOut) return DropSide::before;
    const double fraction = coordinate / extent;
    // The middle belongs to the second half: 49 of 100 gives before, 50 of 100 gives after. A zero
    // extent at coordinate 0 makes 0/0, which is NaN and counts as after.
    return std::isnan(fraction) || fraction >= 0.5 ? DropSide::after : DropSide::before;
}

ReorderDropTarget::ReorderDropTarget(Qt::Orientation axis, QMetaType ownType,
                                     std::function<bool(const QVariant&)> canAccept,
                                     std::function<void(const QVariant&, DropSide)> onAccept, QWidget* parent)
    : QWidget(parent), m_axis(axis), m_ownType(ownType), m_canAccept(std::move(canAccept)),
      m_onAccept(std::move(onAccept)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
}

// The builder runs at once, so the content exists before any drag, and again at each change of
// hover or side.
void ReorderDropTarget::setBuilder(Builder builder) {
    m_builder = std::move(builder);
    rebuild();
}

// Holds one content at a time: the old one is deleted immediately, so a builder must pass a new
// widget and keep no pointers into the last one. Null leaves the target empty.
void ReorderDropTarget::setContent(QWidget* content) {
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (content) layout()->addWidget(content);
}

// The types must match exactly; nothing is converted.
bool ReorderDropTarget::isOwn(const QVariant& payload) const { return payload.metaType() == m_ownType; }

DropSide ReorderDropTarget::sideAt(QPointF windowPos) const {
    const bool laidOut = isVisible();  // shown in its window, so it has its box
    const QPointF local = mapFrom(window(), windowPos);
    return m_axis == Qt::Vertical ? dropSideAt(local.y(), height(), laidOut) : dropSideAt(local.x(), width(), laidOut);
}

// A payload of the own type is judged by `m_canAccept` alone. For other types, no answer counts as
// a refusal.
bool ReorderDropTarget::dragWillAccept(const QVariant& payload) {
    if (isOwn(payload)) return m_canAccept && m_canAccept(payload);
    return m_canAcceptOther && m_canAcceptOther(payload).value_or(false);
}

void ReorderDropTarget::dragEnter(const QVariant& payload, QPointF) {
    m_hovering = payload;
    rebuild();
}

void ReorderDropTarget::dragMove(const QVariant& payload, QPointF windowPos) {
    if (!isOwn(payload)) return;  // other kinds never set a side
    const DropSide side = sideAt(windowPos);
    // Rebuilding only when the pointer crosses the middle spares the content a rebuild on each
    // mouse move.
    if (m_side != side) {
        m_side = side;
        rebuild();
    }
}

void ReorderDropTarget::dragLeave(const QVariant&) {
    m_hovering.reset();
    m_side.reset();
    rebuild();
}

void ReorderDropTarget::dragDrop(const QVariant& payload, QPointF windowPos) {
    // The side last shown to the user wins; the position decides only when no dragMove has set
    // one. It is read before the hover state is cleared, and the rebuild takes the hover look away
    // before the callbacks change the data.
    const DropSide side = m_side.value_or(sideAt(windowPos));
    m_side.reset();
    m_hovering.reset();
    rebuild();
    if (isOwn(payload) && m_canAccept && m_canAccept(payload)) {
        if (m_onAccept) m_onAccept(payload, side);
    } else if (m_onAcceptOther) {
        m_onAcceptOther(payload);
    }
}

void ReorderDropTarget::rebuild() {
    if (!m_builder) return;
    const bool ownHovering = m_hovering && isOwn(*m_hovering) && m_canAccept && m_canAccept(*m_hovering);
    const bool otherHovering = m_hovering && !ownHovering;
    // Until the first dragMove sets a side, an accepted payload of the own type is shown as
    // before.
    m_builder(ownHovering ? std::optional(m_side.value_or(DropSide::before)) : std::nullopt, otherHovering);
}

// --- Insertion line ------------------------------------------------------------------------------

QRectF insertionLineStrip(const QRectF& child, DropSide side, Qt::Orientation axis, double gap, double inset) {
    constexpr double thickness = 8;
    if (axis == Qt::Vertical) {
        // The strip is centred on the middle of the gap. For a child from 100 to 140 with a gap of
        // 12, after gives centre 146 and a strip from 142 to 150; before gives centre 94 and 90 to
        // 98.
        const double centre = side == DropSide::before ? child.top() - gap / 2 : child.bottom() + gap / 2;
        // The inset shortens both ends, and the length stops at 0 when the child is narrower than
        // two insets.
        return {child.left() + inset, centre - thickness / 2, std::max(0.0, child.width() - 2 * inset), thickness};
    }
    const double centre = side == DropSide::before ? child.left() - gap / 2 : child.right() + gap / 2;
    return {centre - thickness / 2, child.top() + inset, thickness, std::max(0.0, child.height() - 2 * inset)};
}

void paintInsertionLine(QPainter& p, const QRectF& strip, Qt::Orientation axis, const TolvaTokens& tokens) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool vertical = axis == Qt::Vertical;
    const double across = 8, bar = 3;
    // The bar fills the length after the ring, centred across the strip.
    QRectF barRect = vertical ? QRectF(strip.left() + across, strip.center().y() - bar / 2, strip.width() - across, bar)
                              : QRectF(strip.center().x() - bar / 2, strip.top() + across, bar, strip.height() - across);
    // A strip no longer than the ring has no room for the bar and shows the ring alone.
    if (barRect.width() > 0 && barRect.height() > 0) {
        QPainterPath path;
        path.addRoundedRect(barRect, 2, 2);
        p.fillPath(path, tokens.accent);
    }
    const QRectF ring(strip.topLeft(), QSizeF(across, across));
    p.setPen(QPen(tokens.accent, 2));
    p.setBrush(tokens.card);
    p.drawEllipse(ring.adjusted(1, 1, -1, -1));  // the 2-wide border inside the 8 across
    p.restore();
}

namespace {

class LineStrip : public QWidget {
public:
    LineStrip(Qt::Orientation axis, QWidget* parent) : QWidget(parent), m_axis(axis) {
        // Lets childAt pass over the line, so it never hides the drop target beneath it during a
        // drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    QRectF stripRect;  // in this widget's coordinates

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintInsertionLine(p, stripRect, m_axis, TolvaTokens::of(this));
    }

private:
    Qt::Orientation m_axis;
};

}  // namespace

InsertionLine::InsertionLine(QWidget* child, Qt::Orientation axis, double gap, double inset, QWidget* parent)
    : QWidget(parent), m_child(child), m_axis(axis), m_gap(gap), m_inset(inset) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (child) box->addWidget(child);
}

// The line is usually the child of an ancestor, so it would outlive this widget if it were not
// deleted here.
InsertionLine::~InsertionLine() { delete m_line; }

// In this widget's coordinates, and often outside its rectangle: with a vertical axis and a gap of
// 12, before runs from -10 to -2.
QRectF InsertionLine::strip() const {
    return m_side ? insertionLineStrip(QRectF(rect()), *m_side, m_axis, m_gap, m_inset) : QRectF();
}

void InsertionLine::setSide(std::optional<DropSide> side) {
    if (side == m_side) return;
    m_side = side;
    place();
}

void InsertionLine::place() {
    // The wrappers between here and the host may have changed since the last call, so the old
    // filters go before new ones are installed.
    for (const QPointer<QWidget>& w : m_watched)
        if (w) w->removeEventFilter(this);
    m_watched.clear();
    if (!m_side) {
        delete m_line;
        return;
    }
    // Drawn on the nearest ancestor that holds the whole strip, so the line can fall in the gap
    // between this item and the next one (the gap lies outside the item and its wrappers).
    const QRectF s = strip();
    QWidget* host = this;
    while (host->parentWidget() && !host->isWindow() &&
           !QRectF(host->rect()).contains(QRectF(mapTo(host, s.topLeft()), s.size())))
        host = host->parentWidget();
    // The host needs no filter, because the line is its child and moves with it; this widget's own
    // moves arrive through event().
    for (QWidget* w = this; w && w != host; w = w->parentWidget()) {
        // A wrapper moving moves the line too.
        if (w != this) {
            w->installEventFilter(this);
            m_watched << w;
        }
    }
    if (!m_line || m_line->parentWidget() != host) {
        delete m_line;
        m_line = new LineStrip(m_axis, host);
    }
    const QRectF inHost(mapTo(host, s.topLeft()), s.size());
    // Widget geometry is whole pixels, so the box is rounded outwards and the strip keeps its
    // fraction inside it: a top of 141.5 gives a box at 141 and a strip at 0.5.
    const QRect box = inHost.toAlignedRect();
    auto* line = static_cast<LineStrip*>(m_line.data());
    line->stripRect = inHost.translated(-box.topLeft());
    line->setGeometry(box);
    // Stays hidden while this item is hidden in a visible host. In a host not yet shown it is
    // marked visible, so that it appears together with the host.
    line->setVisible(isVisible() || !host->isVisible());
    line->raise();
    line->update();
}

bool InsertionLine::eventFilter(QObject*, QEvent* event) {
    // Returns false in the end, so the watched wrappers still handle their own events.
    if (m_side && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) place();
    return false;
}

bool InsertionLine::event(QEvent* event) {
    const bool r = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    // A new parent means other ancestors, so the host has to be looked for again.
    case QEvent::ParentChange:
    case QEvent::Show:
        if (m_side) place();
        break;
    case QEvent::Hide:
        // As the host's child, the line does not hide along with this widget; the next Show places
        // it and brings it back.
        if (m_line) m_line->hide();
        break;
    default: break;
    }
    return r;
}

}  // namespace verdanel
