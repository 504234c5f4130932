#include "records/pause.h"

#include <QTimer>

#include <algorithm>

namespace verdanel {

WaitStop::WaitStop() : m_state(std::make_shared<State>()) {}

void WaitStop::stop() const {
    // Held here: a resumed coroutine may destroy the WaitStop this was called on.
    const std::shared_ptr<State> state = m_state;
    state->stopped = true;
    // One at a time: a resumed coroutine may end or destroy other waits of the list.
    while (!state->waiting.empty()) {
        Pause* next = state->waiting.front();
        state->waiting.erase(state->waiting.begin());
        next->end(false);
    }
}

Pause pauseFor(std::chrono::milliseconds duration) {
    static const WaitStop never;
    return Pause(duration, never);
}

Pause::Pause(std::chrono::milliseconds duration, const WaitStop& stop) : m_duration(duration), m_stop(stop) {}

Pause::Pause(Pause&& other) noexcept : m_duration(other.m_duration), m_stop(other.m_stop) {}

Pause::~Pause() { leave(); }

void Pause::await_suspend(std::coroutine_handle<> waiting) {
    m_waiting = waiting;
    m_stop.m_state->waiting.push_back(this);
    if (m_duration.count() < 0) return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { end(true); });
    m_timer->start(m_duration);
}

void Pause::leave() {
    std::erase(m_stop.m_state->waiting, this);
    if (m_timer) m_timer->stop();
}

void Pause::end(bool elapsed) {
    if (!m_waiting) return;
    leave();
    m_elapsed = elapsed;
    // The coroutine may finish and destroy this pause (and its timer) before resume returns.
    std::exchange(m_waiting, {}).resume();
}

}  // namespace verdanel
