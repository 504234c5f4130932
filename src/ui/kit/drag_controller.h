#pragma once

#include <QPointer>
#include <QPointF>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/design_tokens.h"

class QPainter;

namespace verdanel {

// In-application drag and drop: a drag carries a typed payload (a QVariant of a registered
// type) from a source widget to the innermost drop target under the pointer that accepts it.
// It never goes through the system's drag and drop, so nothing from outside the process can be
// dropped. Positions are in the coordinates of the source's window.

// A widget that takes drops implements this. Nested targets are nested widgets: the innermost
// one under the pointer that accepts the payload gets the drag.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual bool dragWillAccept(const QVariant& payload) = 0;
    virtual void dragEnter(const QVariant& payload, QPointF windowPos);
    virtual void dragMove(const QVariant& payload, QPointF windowPos);
    virtual void dragLeave(const QVariant& payload);
    virtual void dragDrop(const QVariant& payload, QPointF windowPos) = 0;
};

// A plain drop target whose behaviour is given by functions (absent ones accept nothing and do
// nothing).
class DropArea : public QWidget, public DropTarget {
    Q_OBJECT
public:
    explicit DropArea(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<bool(const QVariant&)> willAccept;
    std::function<void(const QVariant&, QPointF)> onEnter, onMove, onDrop;
    std::function<void(const QVariant&)> onLeave;

    bool dragWillAccept(const QVariant& payload) override { return willAccept && willAccept(payload); }
    void dragEnter(const QVariant& p, QPointF at) override { if (onEnter) onEnter(p, at); }
    void dragMove(const QVariant& p, QPointF at) override { if (onMove) onMove(p, at); }
    void dragLeave(const QVariant& p) override { if (onLeave) onLeave(p); }
    void dragDrop(const QVariant& p, QPointF at) override { if (onDrop) onDrop(p, at); }
};

// What a source gives when its drag starts: the payload and, optionally, the widget that follows
// the pointer (its top-left at the pointer) on the window's effects layer, deleted at the end.
struct DragStart {
    QVariant payload;
    QWidget* feedback = nullptr;
};

// The one drag of the application at a time.
class DragController : public QObject {
    Q_OBJECT
public:
    static DragController& instance();

    // Makes `source` start a drag once the pointer, pressed on it, moves past the platform's drag
    // distance. `begin` returns what to drag, or nothing to let the press be.
    static void makeDraggable(QWidget* source, std::function<std::optional<DragStart>()> begin);

    // Starts a drag in `source`'s window at `windowPos` (ends any drag under way).
    void start(QWidget* source, const DragStart& start, QPointF windowPos);

    bool isActive() const { return m_active; }
    const QVariant& payload() const { return m_payload; }
    QWidget* feedback() const { return m_feedback; }
    QWidget* window() const { return m_window; }
    // The target the drag is over now (null when none).
    QWidget* currentTarget() const { return m_target; }

    // Pointer moves, the release and Esc arrive through an event filter while a drag is under
    // way; these do the same directly.
    void moveTo(QPointF windowPos);
    void dropAt(QPointF windowPos);
    void cancel();

    // The innermost target under `windowPos` in `window` that accepts `payload`, or null.
    static QWidget* targetAt(QWidget* window, QPointF windowPos, const QVariant& payload);

signals:
    void started();
    // Once per drag: whether a target took the drop.
    void finished(bool dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DragController() = default;
    void retarget(QPointF windowPos);
    void end(bool dropped);

    bool m_active = false;
    QVariant m_payload;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_feedback;
    QPointer<QWidget> m_target;
};

// --- Reordering ----------------------------------------------------------------------------------

enum class DropSide { before, after };

// The side of an item a position falls on, given its coordinate along the axis and the item's
// extent: `after` from the middle on (and for a non-number), `before` otherwise; `before` while
// the item has no laid-out box.
DropSide dropSideAt(double coordinate, double extent, bool laidOut = true);

// A drop target for reordering a column (vertical) or row (horizontal) of items: it tells
// whether a dragged item of its own kind would land before or after it, and can also take
// payloads of other kinds (a task dropped on a list). `builder` is told what to show after each
// change: the side (only while an own payload hovers) and whether a payload of another kind hovers.
class ReorderDropTarget : public QWidget, public DropTarget {
    Q_OBJECT
public:
    using Builder = std::function<void(std::optional<DropSide> side, bool otherHovering)>;

    ReorderDropTarget(Qt::Orientation axis, QMetaType ownType, std::function<bool(const QVariant&)> canAccept,
                      std::function<void(const QVariant&, DropSide)> onAccept, QWidget* parent = nullptr);

    template <class T>
    static ReorderDropTarget* create(Qt::Orientation axis, std::function<bool(const T&)> canAccept,
                                     std::function<void(const T&, DropSide)> onAccept, QWidget* parent = nullptr) {
        return new ReorderDropTarget(
            axis, QMetaType::fromType<T>(),
            [canAccept](const QVariant& v) { return !canAccept || canAccept(v.value<T>()); },
            [onAccept](const QVariant& v, DropSide s) { if (onAccept) onAccept(v.value<T>(), s); }, parent);
    }

    // Payloads of other kinds: a missing answer counts as no.
    void setCanAcceptOther(std::function<std::optional<bool>(const QVariant&)> canAcceptOther) {
        m_canAcceptOther = std::move(canAcceptOther);
    }
    void setOnAcceptOther(std::function<void(const QVariant&)> onAcceptOther) { m_onAcceptOther = std::move(onAcceptOther); }
    // Runs now and after every change of what to show.
    void setBuilder(Builder builder);
    // The control shown (laid out to fill the target).
    void setContent(QWidget* content);

    Qt::Orientation axis() const { return m_axis; }
    std::optional<DropSide> storedSide() const { return m_side; }
    // The side under `windowPos` (in the window's coordinates).
    DropSide sideAt(QPointF windowPos) const;

    bool dragWillAccept(const QVariant& payload) override;
    void dragEnter(const QVariant& payload, QPointF windowPos) override;
    void dragMove(const QVariant& payload, QPointF windowPos) override;
    void dragLeave(const QVariant& payload) override;
    void dragDrop(const QVariant& payload, QPointF windowPos) override;

private:
    bool isOwn(const QVariant& payload) const;
    void rebuild();

    Qt::Orientation m_axis;
    QMetaType m_ownType;
    std::function<bool(const QVariant&)> m_canAccept;
    std::function<void(const QVariant&, DropSide)> m_onAccept;
    std::function<std::optional<bool>(const QVariant&)> m_canAcceptOther;
    std::function<void(const QVariant&)> m_onAcceptOther;
    Builder m_builder;
    std::optional<DropSide> m_side;
    std::optional<QVariant> m_hovering;
};

// The strip where the insertion line of `side` is drawn for an item at `child`: 8 across,
// centred gap / 2 outside the item's edge, the item's length less `inset` at each end.
QRectF insertionLineStrip(const QRectF& child, DropSide side, Qt::Orientation axis, double gap, double inset);
// The line in its strip: a ring (`card` inside a 2-wide `accent` border) at the start, then a
// 3-thick `accent` bar with corners rounded 2.
void paintInsertionLine(QPainter& p, const QRectF& strip, Qt::Orientation axis, const TolvaTokens& tokens);

// Wraps `child` and, while it has a side, lays the insertion line over it. The line may reach
// outside the child (it is drawn on the parent, above the siblings) and never takes the mouse.
class InsertionLine : public QWidget {
    Q_OBJECT
public:
    InsertionLine(QWidget* child, Qt::Orientation axis, double gap, double inset = 0, QWidget* parent = nullptr);
    ~InsertionLine() override;
    void setSide(std::optional<DropSide> side);
    std::optional<DropSide> side() const { return m_side; }
    QWidget* child() const { return m_child; }
    // The widget drawing the line while there is one (null otherwise).
    QWidget* lineWidget() const { return m_line; }
    // The strip in this widget's coordinates.
    QRectF strip() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_child;
    Qt::Orientation m_axis;
    double m_gap, m_inset;
    std::optional<DropSide> m_side;
    QPointer<QWidget> m_line;
    QList<QPointer<QWidget>> m_watched;
};

}  // namespace verdanel
