/*
 * Implements OneShotTimer on a single-shot QTimer that is connected anew to the given callback on
 * each start.
 */
#include "ui/kit/one_shot_timer.h"

#include <QTimer>

namespace verdanel {

namespace {

class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
    }
    void start(int ms, std::function<void()> onFire) override {
        // Drops the callback of an earlier start; otherwise one timeout would run both the old and
        // the new one.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, [fire = std::move(onFire)] { fire(); });
        m_timer.start(ms);
    }
    void cancel() override { m_timer.stop(); }
    bool pending() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<OneShotTimer> makeQtOneShotTimer() { return std::make_unique<QtOneShotTimer>(); }

}  // namespace verdanel
