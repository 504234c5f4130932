#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <unordered_map>

namespace verdanel {

class TransitionBase;

// The time line painted transitions run on. The desktop's reads a monotonic clock and calls every
// running transition about sixty times a second; tests install one they move by hand.
class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    virtual qint64 nowMs() const = 0;
    // A running transition is called on every frame until it ends or is stopped.
    virtual void add(TransitionBase* t) = 0;
    virtual void remove(TransitionBase* t) = 0;

    // The clock transitions starting now run on; `install` replaces it (nullptr: the desktop's).
    static AnimationClock& current();
    static void install(AnimationClock* clock);
};

// One painted value moving towards its target with an ease-out curve: the kit's one way to animate
// a colour, an opacity or a turn. The widget paints `value()`; `onFrame` (usually `update()`) runs on
// every frame while it moves. Durations go through TolvaMotion, so under reduced motion a new target
// is the value at once. A new target while moving starts from the value shown now; the same target
// again changes nothing. Nothing waits for it: `target()` is the end state at once.
class TransitionBase {
public:
    explicit TransitionBase(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) {}
    virtual ~TransitionBase();
    TransitionBase(const TransitionBase&) = delete;
    TransitionBase& operator=(const TransitionBase&) = delete;

    bool running() const { return m_clock != nullptr; }
    // The curve the value moves along (ease-out unless a widget's look asks for another: a check
    // that applies its own curves runs linear).
    void setCurve(QEasingCurve::Type curve) { m_curve = curve; }
    // Jumps to the target (the clock calls it when the time is up).
    void finish();
    // Called by the clock on every frame.
    void tick();

protected:
    // Starts moving over `ms` (after TolvaMotion); zero finishes at once. `paint` asks for a frame now.
    void begin(int ms, bool paint = true);
    // The eased progress 0..1 at the clock's time.
    double progress() const;
    virtual void settle() = 0;
    void frame() {
        if (m_onFrame) m_onFrame();
    }

private:
    std::function<void()> m_onFrame;
    AnimationClock* m_clock = nullptr;
    qint64 m_start = 0;
    int m_duration = 0;
    QEasingCurve::Type m_curve = QEasingCurve::OutCubic;
};

double transitionMix(double from, double to, double t);
QColor transitionMix(const QColor& from, const QColor& to, double t);

template <class T>
class Transition final : public TransitionBase {
public:
    // Without an initial value the first target is taken at once (a widget's first look).
    explicit Transition(std::function<void()> onFrame = {}) : TransitionBase(std::move(onFrame)), m_fresh(true) {}
    explicit Transition(T initial, std::function<void()> onFrame = {})
        : TransitionBase(std::move(onFrame)), m_from(initial), m_to(initial) {}
    ~Transition() override = default;

    T value() const { return running() ? transitionMix(m_from, m_to, progress()) : m_to; }
    const T& target() const { return m_to; }

    // Moves from the value shown now to `target` over `ms`.
    void animateTo(const T& target, int ms) {
        if (m_fresh) return jumpTo(target);
        if (target == m_to) return;
        m_from = value();
        m_to = target;
        begin(ms);
    }
    // For a paint event: follows `target` when it changed (the widget's state or the theme) without
    // asking for another paint now, and gives the value to paint.
    T follow(const T& target, int ms) {
        if (m_fresh) {
            m_fresh = false;
            m_from = m_to = target;
        } else if (target != m_to) {
            m_from = value();
            m_to = target;
            begin(ms, false);
        }
        return value();
    }
    // Takes `target` at once (a first look, or a widget recycled for something else).
    void jumpTo(const T& target) {
        m_fresh = false;
        m_to = target;
        finish();
        frame();
    }

    // Forgets the value: the next target is taken at once (a widget recycled for something else).
    void reset() {
        finish();
        m_fresh = true;
    }

private:
    void settle() override { m_from = m_to; }
    T m_from{};
    T m_to{};
    bool m_fresh = false;
};

// The transitions of the items one widget paints many of (rows, bars, carets), by key. An item's
// first look is taken at once; `retain` forgets the items that left.
template <class T>
class KeyedTransitions {
public:
    explicit KeyedTransitions(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) {}

    T follow(const QString& key, const T& target, int ms) {
        std::unique_ptr<Transition<T>>& item = m_items[key];
        if (!item) item = std::make_unique<Transition<T>>(m_onFrame);
        return item->follow(target, ms);
    }
    T value(const QString& key, const T& otherwise) const {
        auto it = m_items.find(key);
        return it == m_items.end() ? otherwise : it->second->value();
    }
    void retain(const std::function<bool(const QString&)>& keep) {
        std::erase_if(m_items, [&keep](const auto& item) { return !keep(item.first); });
    }

private:
    std::function<void()> m_onFrame;
    std::unordered_map<QString, std::unique_ptr<Transition<T>>> m_items;
};

}  // namespace verdanel
