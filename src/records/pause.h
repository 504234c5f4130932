#pragma once

#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

class QTimer;

namespace verdanel {

class Pause;

// Ends waits before their time. Copies share one switch; once stopped it stays stopped, so a wait
// begun afterwards ends at once as well. `stop` resumes every waiting coroutine inside the call, in
// the order they began to wait.
class WaitStop {
public:
    WaitStop();
    void stop() const;
    bool isStopped() const { return m_state->stopped; }

private:
    friend class Pause;
    struct State {
        bool stopped = false;
        std::vector<Pause*> waiting;
    };
    std::shared_ptr<State> m_state;
};

// The one way a coroutine waits for a while: `co_await pauseFor(duration)` resumes it once the
// duration has passed, on a later turn of the event loop (also for zero); with a WaitStop, as soon as
// that is stopped. The result is true when the time ran out and false when the wait was stopped.
// It runs over a single-shot timer whose timeout reaches a plain slot, so no private signal tag is
// ever bound (awaiting QTimer::timeout through QCoro does bind one).
class Pause {
public:
    // A negative duration has no time limit: only the stop ends the wait.
    Pause(std::chrono::milliseconds duration, const WaitStop& stop);
    // Moved only before it waits (the compiler may move the awaited value into the frame).
    Pause(Pause&& other) noexcept;
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
    ~Pause();

    bool await_ready() const noexcept { return m_stop.isStopped(); }
    void await_suspend(std::coroutine_handle<> waiting);
    bool await_resume() const noexcept { return m_elapsed; }

private:
    friend class WaitStop;
    void end(bool elapsed);
    void leave();

    std::chrono::milliseconds m_duration;
    WaitStop m_stop;
    std::unique_ptr<QTimer> m_timer;
    std::coroutine_handle<> m_waiting;
    bool m_elapsed = false;
};

// (The stop is taken by reference: no temporary with a destructor is built inside the awaited
// expression, which g++ 12 may destroy twice.)
inline Pause pauseFor(std::chrono::milliseconds duration, const WaitStop& stop) { return Pause(duration, stop); }
Pause pauseFor(std::chrono::milliseconds duration);
// Waits until `stop` is stopped, however long that takes.
inline Pause pauseUntil(const WaitStop& stop) { return Pause(std::chrono::milliseconds(-1), stop); }

}  // namespace verdanel
