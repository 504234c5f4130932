#pragma once

#include <functional>
#include <memory>

namespace verdanel {

// A one-shot timer: `start` (re)arms it, `cancel` disarms it; `pending` while armed. Screens take a
// factory of them so that tests drive their delays on a fake time line instead of sleeping.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(int ms, std::function<void()> onFire) = 0;
    virtual void cancel() = 0;
    virtual bool pending() const = 0;
};
using OneShotTimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

// The QTimer-backed timer. It is a precise timer: a coarse one may fire up to 5 % early, which
// cuts a five-second undo short by a quarter of a second.
std::unique_ptr<OneShotTimer> makeQtOneShotTimer();

}  // namespace verdanel
