#pragma once

#include <algorithm>
#include <vector>

#include "ui/kit/design_tokens.h"
#include "ui/kit/transition.h"

namespace verdanel::test {

// The animation clock moved by hand, with motion turned on while it lives (tests otherwise run
// with reduced motion). `advance` moves the time and calls every running transition once.
struct FakeAnimationClock final : AnimationClock {
    qint64 now = 0;
    std::vector<TransitionBase*> running;

    FakeAnimationClock() {
        AnimationClock::install(this);
        TolvaMotion::setOverride(false);
    }
    ~FakeAnimationClock() override {
        while (!running.empty()) running.back()->finish();
        AnimationClock::install(nullptr);
        TolvaMotion::setOverride(std::nullopt);
    }
    qint64 nowMs() const override { return now; }
    void add(TransitionBase* t) override {
        if (std::find(running.cbegin(), running.cend(), t) == running.cend()) running.push_back(t);
    }
    void remove(TransitionBase* t) override { std::erase(running, t); }

    void advance(int ms) {
        now += ms;
        const std::vector<TransitionBase*> frame = running;
        for (TransitionBase* t : frame)
            if (std::find(running.cbegin(), running.cend(), t) != running.cend()) t->tick();
    }
    // Runs every transition to its end.
    void settle() { advance(10'000); }
};

}  // namespace verdanel::test
