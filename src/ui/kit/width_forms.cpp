#include "ui/kit/width_forms.h"

#include <QEvent>
#include <QList>
#include <QTimer>
#include <memory>

#include "ui/kit/dialogs.h"
#include "ui/kit/overlay_host.h"

namespace verdanel {

namespace {

// How many times (10 ms apart) a closing sheet looks for the place that takes what it holds.
constexpr int kHandOverTries = 50;

struct Follower {
    QPointer<Route> route;
    QPointer<QWidget> window;
    bool wide = false;
    std::function<void(bool)> present;
};

QList<Follower>& followers() {
    static QList<Follower> list;
    return list;
}

void prune() {
    followers().removeIf([](const Follower& f) { return !f.route || f.route->isClosed() || !f.window; });
}

// Watches a window's size for its followers; one per window, going with it.
class WidthWatch : public QObject {
public:
    explicit WidthWatch(QWidget* window) : QObject(window), m_window(window) {
        setObjectName(QStringLiteral("verdanel-width-watch"));
        window->installEventFilter(this);
    }
    static void ensure(QWidget* window) {
        for (QObject* child : window->children())
            if (child->objectName() == QLatin1String("verdanel-width-watch")) return;
        new WidthWatch(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After the resize has run its course, the shell's own changes for the width included.
        if (watched == m_window && event->type() == QEvent::Resize && !m_posted) {
            m_posted = true;
            QTimer::singleShot(0, this, [this] {
                m_posted = false;
                if (m_window) followWindowWidth(m_window);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_posted = false;
};

}  // namespace

void closeOnWide(Route* route, QWidget* window, std::function<bool()> handOver) {
    if (!route || !window) return;
    const QPointer<Route> self(route);
    const QPointer<QWidget> on(window);
    followWidth(route, window, wideForms(window->width()), [self, on, handOver](bool toWide) {
        const auto tryNow = [self, on, handOver] {
            if (!self || self->isClosed() || !on || !wideForms(on->width())) return true;
            if (handOver && !handOver()) return false;
            self->close();
            return true;
        };
        // The page coming in for the width builds what takes the sheet's place on its own
        // refresh, a few turns later: the sheet waits for it a little while.
        if (!toWide || tryNow()) return;
        auto* wait = new QTimer(self.data());
        wait->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(wait, &QTimer::timeout, wait, [wait, tries, tryNow] {
            if (tryNow() || ++*tries >= kHandOverTries) wait->deleteLater();
        });
        wait->start();
    });
}

bool wideForms(int width) { return width >= kWideWindow; }

void followWidth(Route* route, QWidget* window, bool wide, std::function<void(bool)> present) {
    if (!route || !window || !present) return;
    prune();
    WidthWatch::ensure(window);
    followers().append({route, window, wide, std::move(present)});
}

void followWindowWidth(QWidget* window) {
    if (!window) return;
    prune();
    const bool wide = wideForms(window->width());
    // A copy: presenting may open or close routes.
    const QList<Follower> now = followers();
    // The field being typed in keeps the keyboard, wherever its overlay goes.
    const QPointer<QWidget> focus = window->focusWidget();
    bool moved = false;
    for (const Follower& f : now) {
        if (f.window != window || f.wide == wide || !f.route || f.route->isClosed()) continue;
        for (Follower& kept : followers())
            if (kept.route == f.route) kept.wide = wide;
        f.present(wide);
        moved = true;
    }
    if (moved && focus && focus->isVisible() && focus->window() == window && window->focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace verdanel
