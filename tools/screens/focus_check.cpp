#include "focus_check.h"

#include "support/wait.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>

namespace verdanel::focus_walk {

using verdanel::test::flushEvents;

namespace {

// The widgets with a key that answer a click and are no stop on purpose, each with why.
struct Exception {
    const char* keyPrefix;  // the key, or its start when it ends in '*'
    const char* reason;
};
const Exception kExceptions[] = {
    {"overlay-host", "the layer of the open dialogs: what it holds are the stops"},
    // The palette is driven from its field: the arrows move the marked row, Enter opens it.
    {"paleta-fila-*", "the palette's rows are chosen with the arrow keys from its field"},
    // The week's strip is dragged and tapped by day; the buttons beside it (the previous and next
    // days, the calendar, back to today) choose the day by keyboard.
    {"habits-timeline", "the strip of days is a pointer gesture; its buttons reach the days by keyboard"},
};

bool excepted(const QWidget* w) {
    const QString key = w->objectName();
    for (const Exception& e : kExceptions) {
        const QString prefix = QString::fromLatin1(e.keyPrefix);
        if (prefix.endsWith(QLatin1Char('*')) ? key.startsWith(prefix.chopped(1)) : key == prefix) return true;
    }
    return false;
}

QString keyOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return p == w ? p->objectName() : QStringLiteral("%1 en %2").arg(QString::fromLatin1(w->metaObject()->className()), p->objectName());
    return QString::fromLatin1(w->metaObject()->className());
}

QString describe(const QWidget* w, const QWidget* window) {
    if (!w) return QStringLiteral("(ninguno)");
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    return QStringLiteral("%1 [%2,%3 %4x%5]").arg(keyOf(w)).arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
}

// The part of `w` the window shows: its box, less what its parents clip (a scroll area's viewport
// what it has scrolled away).
QRect shownBox(const QWidget* w, const QWidget* window) {
    QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        box &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return box & window->rect();
}

QImage shot(QWidget* window, const QRect& box) { return window->grab(box).toImage().convertToFormat(QImage::Format_ARGB32); }

// Whether two pictures of a box differ by more than antialiasing.
bool differ(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return true;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]))}) > 24)
                return true;
    }
    return false;
}

void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window) target = window;
    QTest::keyClick(target, key, mods);
    flushEvents();
}

// The child of `ancestor` on the way down to `w` (`w` itself when it is a child).
const QWidget* childTowards(const QWidget* ancestor, const QWidget* w) {
    const QWidget* c = w;
    while (c && c->parentWidget() != ancestor) c = c->parentWidget();
    return c;
}

const QWidget* commonAncestor(const QWidget* a, const QWidget* b) {
    for (const QWidget* p = a; p; p = p->parentWidget())
        if (p == b || p->isAncestorOf(b)) return p;
    return nullptr;
}

// Whether `b` may follow `a` in reading order: where their ways part, `b`'s branch is not wholly to
// the left of `a`'s on one line, nor above it on another.
bool readsAfter(const QWidget* a, const QWidget* b) {
    const QWidget* common = commonAncestor(a, b);
    if (!common || common == a) return true;  // a stop inside another comes after it
    if (common == b) return false;            // the container after what it holds
    const QRect ra = childTowards(common, a)->geometry(), rb = childTowards(common, b)->geometry();
    if (rb.bottom() < ra.top()) return false;
    // On one line when at least half of the shorter one is beside the other.
    const int beside = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top()) + 1;
    const bool sameLine = beside * 2 >= std::min(ra.height(), rb.height());
    if (sameLine) return rb.right() >= ra.left();
    return rb.top() >= ra.top();
}

// Whether `w`, or what holds it, lies wholly under an opaque sibling painted above it.
bool buried(const QWidget* w) {
    for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        const QObjectList& siblings = c->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(c)) + 1; i > 0 && i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings[i]);
            if (s && !s->isWindow() && s->isVisible() && s->testAttribute(Qt::WA_OpaquePaintEvent) &&
                s->geometry().contains(c->geometry()))
                return true;
        }
    }
    return false;
}

// A button, or a widget that shows the pointing hand; a button that shows another pointer (a row
// that does not react now) answers nothing.
bool answersClick(const QWidget* w) {
    if (w->testAttribute(Qt::WA_SetCursor)) return w->cursor().shape() == Qt::PointingHandCursor;
    return qobject_cast<const QAbstractButton*>(w) != nullptr;
}

QWidget* scopeOf(QWidget* window) {
    // The top entry of the open dialogs, when one is open; else the window.
    for (QObject* child : window->children()) {
        auto* host = qobject_cast<QWidget*>(child);
        if (!host || host->objectName() != QLatin1String("overlay-host") || !host->isVisible()) continue;
        QWidget* top = nullptr;
        for (QObject* o : host->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible()) top = w;  // the last shown is on top
        if (top) return top;
    }
    return window;
}

}  // namespace

QStringList checkFocus(QWidget* window, FocusTally& tally) {
    QStringList faults;
    const auto fault = [&](const QString& line) { faults << line; };
    ++tally.screens;
    window->activateWindow();
    flushEvents();

    // A screen that asks for typing (the connect screen, a dialog with a field) shows with its
    // field holding the focus.
    {
        // The connect screen, or an open dialog whose first field comes before any other control
        // (a prompt, the quick-add popover).
        QWidget* open = scopeOf(window);
        QWidget* typing = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("connect")))
            if (w->isVisible()) typing = w;
        bool hasField = false;
        if (typing) {
            for (QLineEdit* e : typing->findChildren<QLineEdit*>())
                hasField = hasField || (e->isVisible() && e->isEnabled() && !e->isReadOnly());
        } else if (open != window) {
            QWidget* firstStop = nullptr;
            for (QWidget* w : open->findChildren<QWidget*>()) {
                if (!w->isVisible() || !w->isEnabled() || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
                const QPoint at = w->mapTo(open, QPoint(0, 0));
                const QPoint best = firstStop ? firstStop->mapTo(open, QPoint(0, 0)) : QPoint();
                if (!firstStop || at.y() + 8 < best.y() || (std::abs(at.y() - best.y()) <= 8 && at.x() < best.x())) firstStop = w;
            }
            if (auto* e = qobject_cast<QLineEdit*>(firstStop); e && !e->isReadOnly()) {
                typing = open;
                hasField = true;
            }
        }
        QWidget* focus = QApplication::focusWidget();
        const bool inField = focus && typing && typing->isAncestorOf(focus) &&
                             (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                              qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus));
        if (hasField && !inField)
            fault(QStringLiteral("pide escribir y el foco no está en un campo sino en %1").arg(describe(focus, window)));
    }

    // From the first stop: the focus is nowhere, then Tab.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    flushEvents();
    press(window, Qt::Key_Tab);
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != window) {
        fault(QStringLiteral("Tab no lleva el foco a ningún control"));
        tally.faults += int(faults.size());
        return faults;
    }
    QWidget* scope = scopeOf(window);

    QList<QPointer<QWidget>> walk;
    bool round = false;
    for (int i = 0; i < 400; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w || w->window() != window) {
            fault(QStringLiteral("tras %1 el foco sale de la ventana").arg(describe(walk.value(walk.size() - 1), window)));
            break;
        }
        if (!walk.isEmpty() && w == first) {
            round = true;
            break;
        }
        if (walk.contains(QPointer<QWidget>(w))) {
            fault(QStringLiteral("Tab vuelve a %1 sin volver al primero").arg(describe(w, window)));
            break;
        }
        walk << w;
        if (qEnvironmentVariableIsSet("VERDANEL_FOCUS_WALK"))
            std::printf("  %s en %p %s\n", qPrintable(describe(w, window)), static_cast<void*>(w->parentWidget()),
                        w->parentWidget() ? w->parentWidget()->metaObject()->className() : "");
        const QRect box = shownBox(w, window);
        if (!w->isVisible() || box.isEmpty()) {
            fault(QStringLiteral("parada que no se ve: %1").arg(describe(w, window)));
        } else {
            // The picture with the focus against the same box with the focus gone.
            const QRect around = box.adjusted(-4, -4, 4, 4) & window->rect();
            const QImage focused = shot(window, around);
            w->clearFocus();
            flushEvents();
            const QImage unfocused = shot(window, around);
            if (!differ(focused, unfocused)) fault(QStringLiteral("el foco no se ve en %1").arg(describe(w, window)));
            if (w->isVisible()) w->setFocus(Qt::TabFocusReason);
            flushEvents();
        }
        press(window, Qt::Key_Tab);
        // Read as they stand now: focusing a stop may scroll or pan what holds both.
        QWidget* next = QApplication::focusWidget();
        if (next && next != first && next->window() == window && !readsAfter(w, next))
            fault(QStringLiteral("fuera del orden de lectura: %1 tras %2").arg(describe(next, window), describe(w, window)));
    }
    if (!round && faults.isEmpty()) fault(QStringLiteral("Tab no vuelve al primer control tras 400 pasos"));
    tally.stops += int(walk.size());


    // Shift+Tab goes back the same way.
    if (round) {
        for (qsizetype i = walk.size() - 1; i >= 0; --i) {
            press(window, Qt::Key_Backtab);
            if (QApplication::focusWidget() != walk[i]) {
                fault(QStringLiteral("Mayús+Tab desde %1 va a %2 y no a %3")
                          .arg(describe(walk.value((i + 1) % walk.size()), window), describe(QApplication::focusWidget(), window),
                               describe(walk[i], window)));
                break;
            }
        }
    }

    // Every shown widget with a key that answers a click is a stop, or a part of a stop that answers
    // the click itself (a label inside a button); a container that takes the focus (a list, a
    // scroll area) covers none of what it holds.
    const auto reached = [&](const QWidget* w) {
        return walk.contains(QPointer<QWidget>(const_cast<QWidget*>(w))) ||
               (w->focusProxy() && walk.contains(QPointer<QWidget>(w->focusProxy())));
    };
    const auto covered = [&](const QWidget* w) {
        if (reached(w)) return true;
        for (const QWidget* p = w->parentWidget(); p && p != scope->parentWidget(); p = p->parentWidget())
            if (answersClick(p) && reached(p)) return true;
        return false;
    };
    for (QWidget* w : scope->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->isWindow() || !w->isVisible() || !w->isEnabled()) continue;
        if (!answersClick(w) || shownBox(w, window).isEmpty() || excepted(w) || covered(w) || buried(w)) continue;
        fault(QStringLiteral("responde a un clic y Tab no llega: %1 (%2)")
                  .arg(describe(w, window), QString::fromLatin1(w->metaObject()->className())));
        if (qEnvironmentVariableIsSet("VERDANEL_FOCUS_WALK"))
            std::printf("  política %d, proxy %p\n", int(w->focusPolicy()), static_cast<void*>(w->focusProxy()));
    }

    // Enter on a button acts as a click: the first button of the walk, then the last, while what
    // the first opened leaves the screen as it was.
    QList<QPointer<QAbstractButton>> buttons;
    for (const QPointer<QWidget>& w : walk)
        if (auto* b = qobject_cast<QAbstractButton*>(w.data()); b && b->isEnabled()) buttons << b;
    if (buttons.size() > 1) buttons = {buttons.first(), buttons.last()};
    for (const QPointer<QAbstractButton>& b : buttons) {
        if (!b || !b->isVisible() || scopeOf(window) != scope) break;
        b->setFocus(Qt::TabFocusReason);
        flushEvents();
        if (QApplication::focusWidget() != b) break;
        QSignalSpy clicked(b.data(), &QAbstractButton::clicked);
        QTest::keyClick(b.data(), Qt::Key_Return);
        flushEvents();
        // A button that its own click took away (a choice that rebuilt its row) acted too.
        if (b && clicked.count() != 1) fault(QStringLiteral("Intro no actúa en %1").arg(describe(b, window)));
    }
    // The next screen starts as a person's first look does: the pointer was the last to act.
    QWidget dummy;
    QMouseEvent pointer(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&dummy, &pointer);
    tally.faults += int(faults.size());
    return faults;
}

}  // namespace verdanel::focus_walk
