/*
 * A picture of the outgoing widget is painted at a settable opacity, and a driver runs that
 * opacity from 1 to 0. Each step of the transition lands in frame(), which passes the value to the
 * picture and, once the run has ended, reports the end a single time.
 */
#include "ui/kit/fade_snapshot.h"

#include <QPainter>

namespace verdanel {

FadeSnapshot::FadeSnapshot(QWidget* leaving, const QColor& background, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const qreal dpr = leaving->devicePixelRatioF();
    m_picture = QPixmap(leaving->size() * dpr);
    m_picture.setDevicePixelRatio(dpr);
    m_picture.fill(background);
    leaving->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
    setGeometry(leaving->geometry());
    raise();
    show();
}

void FadeSnapshot::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

void FadeSnapshot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, m_picture);
}

SnapshotFade::SnapshotFade(const QPointer<FadeSnapshot>& snapshot, std::function<void()> finished)
    : m_snapshot(snapshot), m_finished(std::move(finished)), m_opacity(1.0, [this] { frame(); }) {
    m_opacity.setCurve(QEasingCurve::InOutCubic);
}

void SnapshotFade::start(int ms) {
    // Disarmed during the jump, so that a frame it may trigger is not taken for the end of the
    // fade.
    m_armed = false;
    m_opacity.jumpTo(1.0);
    m_armed = true;
    m_opacity.animateTo(0.0, ms);
}

void SnapshotFade::stop() {
    m_armed = false;
    m_opacity.jumpTo(m_opacity.value());
}

void SnapshotFade::frame() {
    if (m_snapshot) m_snapshot->setOpacity(m_opacity.value());
    if (m_opacity.running() || !m_armed) return;
    m_armed = false;
    if (m_finished) m_finished();
}

}  // namespace verdanel
