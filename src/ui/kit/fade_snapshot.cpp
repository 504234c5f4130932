#include "ui/kit/fade_snapshot.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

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

QVariantAnimation* makeSnapshotFade(QObject* owner, const QPointer<FadeSnapshot>& snapshot) {
    auto* fade = new QVariantAnimation(owner);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(fade, &QVariantAnimation::valueChanged, owner, [&snapshot](const QVariant& v) {
        if (snapshot) snapshot->setOpacity(1.0 - v.toDouble());
    });
    return fade;
}

}  // namespace verdanel
