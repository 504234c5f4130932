/*
 * Moves painted values over time. begin registers a transition with the current clock and notes
 * its start and length; the clock then calls tick, which asks for a frame, and the value is worked
 * out from progress when it is read. A non-null m_clock marks a transition as running. The clock
 * holds raw pointers, so finishing and destruction both take the transition off it.
 */
#include "ui/kit/transition.h"

#include "ui/kit/design_tokens.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace verdanel {

namespace {

// The desktop's clock: one precise timer for every running transition, stopped while none runs.
class DesktopClock final : public AnimationClock {
public:
    DesktopClock() {
        m_elapsed.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Frame callbacks may start, stop or destroy transitions, so the loop walks a copy and
            // calls only pointers that are still registered.
            const std::vector<TransitionBase*> now = m_running;
            for (TransitionBase* t : now)
                if (std::find(m_running.cbegin(), m_running.cend(), t) != m_running.cend()) t->tick();
        });
    }
    qint64 nowMs() const override { return m_elapsed.elapsed(); }
    void add(TransitionBase* t) override {
        if (std::find(m_running.cbegin(), m_running.cend(), t) == m_running.cend()) m_running.push_back(t);
        if (!m_timer.isActive()) m_timer.start();
    }
    void remove(TransitionBase* t) override {
        std::erase(m_running, t);
        if (m_running.empty()) m_timer.stop();
    }

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::vector<TransitionBase*> m_running;
};

AnimationClock* g_installed = nullptr;

}  // namespace

AnimationClock& AnimationClock::current() {
    if (g_installed) return *g_installed;
    static auto* desktop = new DesktopClock;  // lives as long as the process
    return *desktop;
}

void AnimationClock::install(AnimationClock* clock) { g_installed = clock; }

TransitionBase::~TransitionBase() {
    if (m_clock) m_clock->remove(this);
}

void TransitionBase::begin(int ms, bool paint) {
    const int duration = TolvaMotion::ofMs(ms);
    if (duration <= 0) {
        finish();
        if (paint) frame();
        return;
    }
    AnimationClock& clock = AnimationClock::current();
    // A restart after another clock was installed must leave the old one, or both would tick it.
    if (m_clock && m_clock != &clock) m_clock->remove(this);
    m_clock = &clock;
    m_start = clock.nowMs();
    m_duration = duration;
    clock.add(this);
    if (paint) frame();
}

void TransitionBase::finish() {
    if (m_clock) m_clock->remove(this);
    m_clock = nullptr;
    settle();
}

void TransitionBase::tick() {
    if (!m_clock) return;
    // Finishing first makes the last frame paint the exact target.
    if (m_clock->nowMs() - m_start >= m_duration) finish();
    frame();
}

double TransitionBase::progress() const {
    if (!m_clock || m_duration <= 0) return 1.0;
    // 50 ms into 200 gives t = 0.25, which the default curve eases to 1 - 0.75^3, about 0.58.
    const double t = std::clamp(double(m_clock->nowMs() - m_start) / m_duration, 0.0, 1.0);
    if (m_curve == QEasingCurve::OutCubic) {
        static const QEasingCurve easeOut(QEasingCurve::OutCubic);
        return easeOut.valueForProgress(t);
    }
    return QEasingCurve(m_curve).valueForProgress(t);
}

double transitionMix(double from, double to, double t) { return from + (to - from) * t; }

QColor transitionMix(const QColor& from, const QColor& to, double t) {
    // Channel by channel, an invalid end standing for the other end made transparent.
    const QColor a = from.isValid() ? from : QColor(to.red(), to.green(), to.blue(), 0);
    // With both ends invalid, a and b are both transparent black.
    const QColor b = to.isValid() ? to : QColor(a.red(), a.green(), a.blue(), 0);
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

}  // namespace verdanel
