#pragma once

#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace verdanel::test {

// What a coroutine ended with: its value, or the exception it threw.
template <typename T>
struct Awaited {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template <>
struct Awaited<void> {
    std::exception_ptr error;
    bool done = false;
};

// Starts watching a task; the returned state fills in when it ends.
template <typename T>
std::shared_ptr<Awaited<T>> startTask(QCoro::Task<T>&& task) {
    auto state = std::make_shared<Awaited<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<Awaited<T>> s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) co_await t;
            else s->value = co_await t;
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    }(std::move(task), state);
    return state;
}

// Runs the event loop (through waitUntil) until the task ends or the time runs out.
template <typename T>
Awaited<T> awaitTask(QCoro::Task<T>&& task, int timeoutMs = 10000) {
    const auto state = startTask(std::move(task));
    waitUntil([&] { return state->done; }, timeoutMs);
    return *state;
}

// Runs the task to its end and returns its value, rethrowing what it threw (and failing when it
// does not end in time).
template <typename T>
T taskResult(QCoro::Task<T>&& task, int timeoutMs = 10000) {
    Awaited<T> result = awaitTask(std::move(task), timeoutMs);
    if (!result.done) throw std::runtime_error("task did not finish in time");
    if (result.error) std::rethrow_exception(result.error);
    if constexpr (!std::is_void_v<T>) return std::move(*result.value);
}

}  // namespace verdanel::test
