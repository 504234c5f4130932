/*
 * Tells a long press from a click: press() starts a one-shot timer, move() cancels it once the
 * pointer strays past the drag distance, and release() reports whether the hold already ran.
 */
#include "ui/kit/press_hold.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>

namespace verdanel {

int pressHoldMs() { return QGuiApplication::styleHints()->mousePressAndHoldInterval(); }

PressHold::PressHold(std::function<void()> onHold, const OneShotTimerFactory& timers)
    : m_onHold(std::move(onHold)), m_timer(timers()) {}

void PressHold::press(QPoint pos) {
    m_at = pos;
    m_held = false;
    m_timer->start(pressHoldMs(), [this] {
        m_held = true;
        if (m_onHold) m_onHold();
    });
}

void PressHold::move(QPoint pos) {
    if (m_timer->pending() && (pos - m_at).manhattanLength() > QApplication::startDragDistance()) m_timer->cancel();
}

bool PressHold::release() {
    m_timer->cancel();
    // Reads and clears the flag together, so a second release() without a new hold gives false.
    return std::exchange(m_held, false);
}

void PressHold::cancel() {
    m_timer->cancel();
    m_held = false;
}

}  // namespace verdanel
