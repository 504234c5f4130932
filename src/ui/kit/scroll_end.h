#pragma once

#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace verdanel {

// Keeps a scroll bar read to its end at its end when its range changes (a new width makes the
// content longer or shorter, a refresh adds to it), until it is scrolled away from there. A range
// that falls to nothing for a moment (the content laid out hidden, as a page moves between its
// holders) leaves it at its end. Lives as long as the bar.
inline void keepScrollEnd(QScrollBar* bar) {
    if (!bar) return;
    struct Keeper final : QObject {
        using QObject::QObject;
        bool atEnd = false;
    };
    auto* keeper = new Keeper(bar);
    QObject::connect(bar, &QScrollBar::valueChanged, keeper, [bar, keeper](int value) {
        if (value != bar->maximum()) keeper->atEnd = false;
        else if (bar->maximum() > bar->minimum()) keeper->atEnd = true;
    });
    QObject::connect(bar, &QScrollBar::rangeChanged, keeper, [bar, keeper](int, int max) {
        if (keeper->atEnd) bar->setValue(max);
    });
}

// The scroll areas of `page` that stand at their end stay there as the page is laid out again in
// another form or place (a page scrolled to its last row shows its last row in the other form
// too), for the moment that takes.
inline void keepScrollEnds(QWidget* page) {
    if (!page) return;
    for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
        QScrollBar* bar = area->verticalScrollBar();
        if (bar->maximum() <= 0 || bar->value() < bar->maximum()) continue;
        auto* keep = new QObject(bar);
        QObject::connect(bar, &QScrollBar::rangeChanged, keep, [bar](int, int max) { bar->setValue(max); });
        QTimer::singleShot(1000, keep, [keep] { keep->deleteLater(); });
    }
}

}  // namespace verdanel
