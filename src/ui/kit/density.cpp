#include "ui/kit/density.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>

namespace verdanel {

namespace {
const QString kStandard = QStringLiteral("estandar");
const QString kCompact = QStringLiteral("compacta");
const char* const kCompactFromProperty = "densidadCompactaDesde";

// Controls built away from any window measure themselves compact. One that joins a window of the
// standard density, with whatever holds it, measures itself again: the layouts that kept its old
// size hint are told, so a row built before it was placed shows at the window's density from the
// first time it shows.
class DensityFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (!w->isWindow() && densityOf(w) == Density::standard) {
                w->updateGeometry();
                for (QWidget* child : w->findChildren<QWidget*>()) child->updateGeometry();
            }
        }
        return false;
    }
};

void followDensityAcrossParents() {
    static QPointer<DensityFollower> follower;
    if (follower || !QCoreApplication::instance()) return;
    follower = new DensityFollower(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(follower);
}
}  // namespace

Density densityOf(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window) return Density::compact;
    if (const QVariant from = window->property(kCompactFromProperty); from.isValid())
        return window->width() >= from.toInt() ? Density::compact : Density::standard;
    return window->property(kDensityProperty).toString() == kStandard ? Density::standard : Density::compact;
}

int densityExtraHeight(const QWidget* widget) {
    return densityOf(widget) == Density::standard ? 8 : 0;
}

void setWindowDensity(QWidget* window, Density density) {
    if (!window) return;
    followDensityAcrossParents();
    const QString value = density == Density::standard ? kStandard : kCompact;
    if (window->property(kDensityProperty).toString() == value) return;
    window->setProperty(kDensityProperty, value);
    // Size hints read the density: layouts ask again.
    for (QWidget* child : window->findChildren<QWidget*>()) child->updateGeometry();
}

void followWidthDensity(QWidget* window, int compactFrom) {
    if (!window) return;
    window->setProperty(kCompactFromProperty, compactFrom);
    setWindowDensity(window, window->width() >= compactFrom ? Density::compact : Density::standard);
}

}  // namespace verdanel
