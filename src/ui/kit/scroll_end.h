#pragma once

#include <QList>
#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>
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

// The scroll areas of `content`, itself included.
inline QList<QScrollArea*> scrollAreasOf(QWidget* content) {
    QList<QScrollArea*> areas = content->findChildren<QScrollArea*>();
    if (auto* self = qobject_cast<QScrollArea*>(content)) areas.prepend(self);
    return areas;
}

// The scroll areas of `page` that stand at their end stay there as the page is laid out again in
// another form or place (a page scrolled to its last row shows its last row in the other form
// too), for the moment that takes. Where a bar's place is marked (markScrollEnds), the mark says:
// the window's resize may already have moved the end.
inline void keepScrollEnds(QWidget* page) {
    if (!page) return;
    for (QScrollArea* area : scrollAreasOf(page)) {
        QScrollBar* bar = area->verticalScrollBar();
        const QVariant marked = bar->property("verdanel_scroll_end");
        const bool atEnd = marked.isValid() ? marked.toBool() : bar->maximum() > 0 && bar->value() >= bar->maximum();
        if (!atEnd) continue;
        bar->setValue(bar->maximum());
        auto* keep = new QObject(bar);
        QObject::connect(bar, &QScrollBar::rangeChanged, keep, [bar](int, int max) { bar->setValue(max); });
        QTimer::singleShot(1000, keep, [keep] { keep->deleteLater(); });
    }
}

// Marks on the vertical bars of `content`'s scroll areas whether each stands at its end, as its
// value moves, so keepScrollEnds knows where it stood before the window was resized under it: a
// range that grows alone leaves the mark as it was, and so does one with nothing left to scroll
// (all of it in view on the wider window).
inline void markScrollEnds(QWidget* content) {
    for (QScrollArea* area : scrollAreasOf(content)) {
        QScrollBar* bar = area->verticalScrollBar();
        const auto mark = [bar] {
            if (bar->maximum() > 0) bar->setProperty("verdanel_scroll_end", bar->value() >= bar->maximum());
            else if (!bar->property("verdanel_scroll_end").isValid()) bar->setProperty("verdanel_scroll_end", false);
        };
        mark();
        QObject::connect(bar, &QScrollBar::valueChanged, bar, mark);
    }
}

}  // namespace verdanel
