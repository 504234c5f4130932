#pragma once

#include <QPoint>
#include <functional>
#include <memory>

#include "ui/kit/one_shot_timer.h"

namespace verdanel {

// The desktop's press-and-hold time: a left press held that long without moving is a long press.
int pressHoldMs();

// A long press on a widget: `press` arms it, a move past the drag distance, `release` or `cancel`
// disarms it, and a press held for the hold time calls `onHold` once. `held` tells the release of
// that press not to count as a tap. Positions are global: a refresh may move the widget under a
// pointer that stays still, which is no move.
class PressHold {
public:
    explicit PressHold(std::function<void()> onHold, const OneShotTimerFactory& timers = makeQtOneShotTimer);

    void press(QPoint pos);
    void move(QPoint pos);
    // Ends the press; true when it had turned into a long press.
    bool release();
    void cancel();
    bool pending() const { return m_timer->pending(); }
    bool held() const { return m_held; }

private:
    std::function<void()> m_onHold;
    std::unique_ptr<OneShotTimer> m_timer;
    QPoint m_at;
    bool m_held = false;
};

}  // namespace verdanel
