#include "ui/kit/density.h"

#include <QVariant>

namespace verdanel {

namespace {
const QString kStandard = QStringLiteral("estandar");
const QString kCompact = QStringLiteral("compacta");
}  // namespace

Density densityOf(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window) return Density::compact;
    return window->property(kDensityProperty).toString() == kStandard ? Density::standard : Density::compact;
}

int densityExtraHeight(const QWidget* widget) {
    return densityOf(widget) == Density::standard ? 8 : 0;
}

void setWindowDensity(QWidget* window, Density density) {
    if (!window) return;
    const QString value = density == Density::standard ? kStandard : kCompact;
    if (window->property(kDensityProperty).toString() == value) return;
    window->setProperty(kDensityProperty, value);
    // Size hints read the density: layouts ask again.
    for (QWidget* child : window->findChildren<QWidget*>()) child->updateGeometry();
}

}  // namespace verdanel
