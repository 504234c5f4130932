#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/kit/one_shot_timer.h"

namespace verdanel::test {

// Timers on a fake time line: `advance` fires, in order, every armed timer whose delay ran out.
// Timers may outlive their time line (a widget of the fixture that made them): they then never fire.
struct FakeTime {
    struct Timer;
    int now = 0;
    std::vector<Timer*> timers;

    struct Timer final : OneShotTimer {
        FakeTime* time;
        std::optional<int> due;
        std::function<void()> fire;
        explicit Timer(FakeTime* t) : time(t) { time->timers.push_back(this); }
        ~Timer() override {
            if (time) std::erase(time->timers, this);
        }
        void start(int ms, std::function<void()> onFire) override {
            if (!time) return;
            due = time->now + ms;
            fire = std::move(onFire);
        }
        void cancel() override { due.reset(); }
        bool pending() const override { return due.has_value(); }
    };

    FakeTime() = default;
    FakeTime(const FakeTime&) = delete;
    FakeTime& operator=(const FakeTime&) = delete;
    ~FakeTime() {
        for (Timer* t : timers) {
            t->time = nullptr;
            t->due.reset();
        }
    }

    OneShotTimerFactory factory() {
        return [this] { return std::make_unique<Timer>(this); };
    }

    void advance(int ms) {
        const int end = now + ms;
        for (;;) {
            Timer* next = nullptr;
            for (Timer* t : timers)
                if (t->due && *t->due <= end && (!next || *t->due < *next->due)) next = t;
            if (!next) break;
            now = *next->due;
            next->due.reset();
            next->fire();
        }
        now = end;
    }
};

}  // namespace verdanel::test
