#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/kit/drag_controller.h"
#include "ui/kit/press_hold.h"
#include "ui/kit/transition.h"
#include "ui/tasks/task_tile_layout.h"
#include "ui/tasks/task_tile_model.h"


namespace verdanel {

// What a row remembers beyond a refresh: unfolded steps, the open composer and its text. Rows
// keep it in a map by task id, so a tile recycled for another task loses nothing.
struct TileState {
    bool expanded = false;
    bool adding = false;
    QString draft;
};

// The row of one task (key "tarea-<id>"). It paints its parts from layoutTaskTile and handles
// hover, tooltips, clicks, the long press, the right click and the narrow swipe by region; the
// open step composer is its one child widget. It also stands alone (board cards, calendar days).
// On wide windows the row and its steps are drag sources (payload: the `Task`), and the tile is
// the one drop target of both: a dragged sibling lands before or after the row or step under
// the pointer.
class TaskTile : public QWidget, public DropTarget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onTap;                                 // the row (and the menu's "open")
        // The row and its steps, with where the press was held on the screen.
        std::function<void(const QString& taskId, const QPoint& globalPos)> onLongPress;
        std::function<void(const QPoint& globalPos)> onSecondaryTap; // replaces the task menu
        std::function<void(const QString& label)> onLabel;          // hashtags and pills
        std::function<void(const QString& taskId)> onOpenSubtask;   // a step; else onTap
    };

    explicit TaskTile(QWidget* parent = nullptr);
    ~TaskTile() override;

    // The row's inputs. Hover, unfolding and the composer come from the tile's own state, and
    // whether the window is wide from the window itself.
    void setInputs(const TaskTileInputs& inputs);
    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // The state to use (kept by a list of rows); null: the tile's own.
    void setState(std::shared_ptr<TileState> state);
    // All of the above at once, laid out at `width` (what a list of rows does per refresh).
    void assign(const TaskTileInputs& inputs, std::shared_ptr<TileState> state, Callbacks callbacks, int width);
    // Called when the row's height changes by itself (hover, unfolding, composer).
    void setOnHeightChanged(std::function<void()> f) { m_onHeightChanged = std::move(f); }

    const TaskTileInputs& inputs() const { return m_inputs; }
    const TaskTileModel& model() const { return m_model; }
    const TileLayout& tileLayout() const { return m_layout; }
    const Task& task() const { return m_inputs.task; }
    TileState& state() const { return *m_state; }
    bool isHovered() const { return m_hover; }
    // A press (a hold, a swipe) is going on: the tile keeps its task until the release.
    bool pressActive() const { return m_pressed; }
    // The row lifted out of the narrow drag list: its place shows empty until it is put down.
    void setLiftedAway(bool away) {
        if (away == m_liftedAway) return;
        m_liftedAway = away;
        update();
    }
    bool liftedAway() const { return m_liftedAway; }
    // Called (queued) when a press ends, so a list of rows may place the tile again.
    void setOnPressEnded(std::function<void()> f) { m_onPressEnded = std::move(f); }
    double swipeOffset() const { return m_swipe; }
    // The row's background painted now (its changes take 120 ms).
    QColor shownBackground() const { return m_background.value(); }
    // A step's fill painted now (invalid: none).
    QColor shownStepFill(const QString& stepId) const { return m_stepFills.value(stepId, QColor()); }
    // The region's box in the tile's coordinates (empty when the row does not show it now).
    Q_INVOKABLE QRect regionRect(const QString& key) const;
    QStringList regionKeys() const;
    QLineEdit* composer() const { return m_composer; }

    // The row's height at `width` (the layout's, outer spacing included).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

    // Opens the step composer (the task menu's add-step action) and focuses it.
    void openComposer();
    // Recomputes the model and layout from the current inputs and state.
    void rebuild();

    // What a drag over the tile would do: the row or step it would land next to, and the side;
    // none while no drag it takes is over it.
    struct DropSpot {
        Task target;
        bool step = false;
        DropSide side = DropSide::before;
        QRectF box;  // the row's or step's zone, in the tile's coordinates
    };
    const std::optional<DropSpot>& dropSpot() const { return m_dropSpot; }
    // The row (its id) or step being dragged from this tile; empty when none.
    QString draggedId() const { return m_draggedId; }

    bool dragWillAccept(const QVariant& payload) override;
    void dragEnter(const QVariant& payload, QPointF windowPos) override;
    void dragMove(const QVariant& payload, QPointF windowPos) override;
    void dragLeave(const QVariant& payload) override;
    void dragDrop(const QVariant& payload, QPointF windowPos) override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool wideWindow() const;
    void relayout();
    void activate(const QString& key);
    void longPress();
    void secondaryTap(const QPoint& local, const QPoint& global);
    void finishSwipe();
    void setHover(bool hover);
    void syncComposer();
    void submitStep();
    void closeComposerIfEmpty();
    std::function<void()> pillTap(const QString& label) const;
    std::function<void()> pillRemove(const QString& label) const;
    const Task* stepById(const QString& id) const;
    std::optional<DragStart> beginDrag();
    bool stepZones() const;
    std::optional<DropSpot> spotAt(const Task& dragged, QPointF local) const;
    void showDropSpot(std::optional<DropSpot> spot);
    void endDragFade();

    TaskTileInputs m_inputs;
    TaskTileModel m_model;
    TileLayout m_layout;
    int m_layoutLook = -1;  // the theme generation the layout's text colours were taken in
    Callbacks m_callbacks;
    std::shared_ptr<TileState> m_state;
    std::function<void()> m_onHeightChanged;
    std::function<void()> m_onPressEnded;
    bool m_hover = false;
    bool m_assigning = false;
    bool m_liftedAway = false;
    QString m_hoveredRegion;
    // Press tracking.
    QString m_pressRegion;
    QPoint m_pressPos;
    QPoint m_pressGlobal;
    bool m_pressed = false;
    bool m_longPressed = false;
    bool m_swiping = false;
    double m_swipe = 0;
    PressHold m_hold{[this] { longPress(); }};
    // The row's way back after a swipe (it moves `m_swipe`).
    Transition<double> m_spring{0.0, [this] {
        m_swipe = m_spring.value();
        update();
    }};
    // The check's fill when the task turns done (linear: the painter applies the curves), and the
    // 120 ms change of the row's colours.
    Transition<double> m_check{1.0, [this] { update(); }};
    Transition<QColor> m_background{[this] { update(); }}, m_border{[this] { update(); }};
    // The steps' 200 ms selection colour, by step id.
    KeyedTransitions<QColor> m_stepFills{[this] { update(); }};
    QPointer<QLineEdit> m_composer;
    // Drag and drop.
    QString m_draggedId;
    std::optional<DropSpot> m_dropSpot;
    QPointer<QWidget> m_dropLine;
};

}  // namespace verdanel
