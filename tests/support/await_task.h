#pragma once

#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

namespace verdanel::test {

// Runs a task to its end on the event loop and returns its value, rethrowing its exception.
// (QCoro::waitFor never returns when the task throws.) Fails the wait after `timeoutMs`.
template <typename T>
T awaitTask(QCoro::Task<T>&& task, int timeoutMs = 10000) {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    auto runner = [](QCoro::Task<T> t, bool& d, std::exception_ptr& e, auto& v) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                v = true;
            } else {
                v = co_await std::move(t);
            }
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
    };
    auto running = runner(std::move(task), done, error, value);
    if (!waitUntil([&] { return done; }, timeoutMs)) throw std::runtime_error("la tarea no terminó a tiempo");
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
}

}  // namespace verdanel::test
