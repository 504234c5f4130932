#pragma once

#include <QApplication>
#include <QTimer>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace verdanel {

// Awaits a dialog's one answer. The coroutine resumes on a later turn of the event loop, never
// inside the dialog's own closing; an answer that never comes leaves it waiting, nothing else.
template <class T>
class Answer {
public:
    using Start = std::function<void(std::function<void(T)> done)>;
    explicit Answer(const Start& start) : m_state(std::make_shared<State>()) {
        const auto state = m_state;
        start([state](T value) {
            if (state->value) return;
            state->value = std::move(value);
            if (const std::coroutine_handle<> h = std::exchange(state->waiting, {}))
                QTimer::singleShot(0, qApp, [h] { h.resume(); });
        });
    }
    bool await_ready() const { return m_state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { m_state->waiting = h; }
    T await_resume() { return std::move(*m_state->value); }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiting;
    };
    std::shared_ptr<State> m_state;
};

}  // namespace verdanel
