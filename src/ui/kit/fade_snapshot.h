#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/kit/transition.h"

namespace verdanel {

// A still picture of a widget that is being replaced, laid over its place and faded out above
// the live replacement. Cross-fades this way need no opacity effect on the pages, so pages that
// hold effects of their own (raised cards cast their shadow through one) never nest effects,
// which Qt cannot paint.
class FadeSnapshot : public QWidget {
    Q_OBJECT
public:
    // Takes the picture of `leaving` (a child of `parent`) over `background` and covers its place.
    FadeSnapshot(QWidget* leaving, const QColor& background, QWidget* parent);

    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_picture;
    double m_opacity = 1.0;
};

// The in-out fade of a cross-fade's picture: `start` fades `snapshot` (when one is up) from 1 to 0
// over `ms` and calls `finished` at the end; `stop` leaves it where it is without calling it.
class SnapshotFade {
public:
    SnapshotFade(const QPointer<FadeSnapshot>& snapshot, std::function<void()> finished);
    void start(int ms);
    void stop();
    bool running() const { return m_opacity.running(); }

private:
    void frame();

    const QPointer<FadeSnapshot>& m_snapshot;
    std::function<void()> m_finished;
    bool m_armed = false;
    Transition<double> m_opacity;
};

}  // namespace verdanel
