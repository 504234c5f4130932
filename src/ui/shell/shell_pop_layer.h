#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ui/shell/home_model.h"

class QTimer;

namespace verdanel {

class AppController;
class Clock;
struct ShellGain;
struct ObraReady;

// The toast text of a shell gain: "+<amount>" followed by what earned it.
QString shellPopLabel(int amount, const QString& reason);

// What the overlay reads of the world; each part has a real default.
struct ShellPopEnv {
    const Clock* clock = nullptr;           // wall clock: the real one when null
    std::function<double()> random;         // uniform in [0, 1): the global generator when empty
    std::function<bool()> reducedMotion;    // read at each event: TolvaMotion's when empty
    OneShotTimerFactory timers;             // the toast's hide timer: a QTimer when empty
};

// The application-wide reward overlay around the page stack: it follows the controller's shell,
// achievement and finished-work gains for the whole run and answers each with a toast above
// everything, a chime and, unless the desktop asks for reduced motion, shells flying from the
// last press to the shell counter, sparks and confetti on the window's effects layer. It never
// takes input. Positions are window coordinates.
class ShellPopLayer : public QWidget {
    Q_OBJECT
public:
    struct FlyingShell {
        QPointF start, control, end;
        qint64 startMs = 0, endMs = 0;
        // The quadratic Bézier point at t in [0, 1].
        QPointF positionAt(double t) const;
    };
    struct Spark {
        QPointF origin, travel;  // travel: the offset from the origin at the end of its life
        qint64 startMs = 0, endMs = 0;
        int size = 3;
    };
    struct Confetti {
        QPointF origin;
        double vx = 0, vy = 0;  // pixels per second, y downwards
        qint64 startMs = 0, endMs = 0;
        int colour = 0;  // warn, accent, info, danger
        int size = 4;
        double phase = 0;
    };
    struct Toast {
        QString text;  // empty until the first toast
        std::optional<QString> subtitle;
        bool achievement = false;
        bool obra = false;
        bool visible = false;
        int hideAfterMs = 0;  // the hide timer of the toast on screen
    };

    static constexpr int kShortToastMs = 1800;
    static constexpr int kLongToastMs = 4000;
    static constexpr int kToastMotionMs = 240;
    static constexpr int kFrameMs = 16;

    ShellPopLayer(AppController* controller, QWidget* child, QWidget* parent = nullptr, ShellPopEnv env = {});
    ~ShellPopLayer() override;

    QWidget* child() const { return m_child; }
    // The toast's hide timer from now on (a QTimer when empty); a toast on screen is given its
    // whole time again on the new one.
    void setTimers(const OneShotTimerFactory& timers);

    void onShellGain(const ShellGain& gain);
    void onAchievementGain(const QString& code);
    void onObraReady(const ObraReady& work);
    // One frame: lands the shells whose time has come, drops spent sparks and confetti, and stops
    // the frame clock once nothing is left.
    void tick();

    bool frameClockRunning() const;
    const QList<FlyingShell>& flyingShells() const { return m_shells; }
    const QList<Spark>& sparks() const { return m_sparks; }
    const QList<Confetti>& confetti() const { return m_confetti; }
    const Toast& toast() const { return m_toast; }
    // The toast's widget once a toast was shown (key "conchas-pop").
    QWidget* toastWidget() const;
    // Where the user last pressed, in window coordinates.
    std::optional<QPointF> lastPress() const { return m_lastPress; }
    qint64 nowMs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showToast(const QString& text, std::optional<QString> subtitle, bool achievement, bool obra);
    void hideToast();
    void spawnSparks(QPointF at, qint64 now, int count);
    void spawnConfetti(qint64 now, int count);
    void startFxLoop();
    bool reduced() const;
    double rnd() const;
    int rndInt(int below) const;
    QWidget* canvas();
    void repaintFx();

    QPointer<AppController> m_controller;
    QWidget* m_child = nullptr;
    ShellPopEnv m_env;
    Toast m_toast;
    std::unique_ptr<OneShotTimer> m_hideTimer;
    QTimer* m_frame = nullptr;
    std::optional<QPointF> m_lastPress;
    QList<FlyingShell> m_shells;
    QList<Spark> m_sparks;
    QList<Confetti> m_confetti;
    QPointer<QWidget> m_canvas;
    QPointer<QWidget> m_toastBox;
};

}  // namespace verdanel
