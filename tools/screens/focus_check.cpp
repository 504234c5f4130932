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

// The part of `w` the window shows: its box, less what scroll areas around it have scrolled away.
QRect shownBox(const QWidget* w, const QWidget* window) {
    QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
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

// Whether `b` may follow `a` in reading order: where their ways part, `b`'s branch is not wholly
// above `a`'s, nor wholly to its left on the same line.
bool readsAfter(const QWidget* a, const QWidget* b) {
    const QWidget* common = commonAncestor(a, b);
    if (!common || common == a) return true;  // a stop inside another comes after it
    if (common == b) return false;            // the container after what it holds
    const QRect ra = childTowards(common, a)->geometry(), rb = childTowards(common, b)->geometry();
    if (rb.bottom() < ra.top()) return false;
    const bool sameLine = rb.top() <= ra.bottom() && ra.top() <= rb.bottom();
    return !(sameLine && rb.right() < ra.left());
}

bool answersClick(const QWidget* w) {
    if (qobject_cast<const QAbstractButton*>(w)) return true;
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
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
        QWidget* open = scopeOf(window);
        QWidget* typing = open != window ? open : nullptr;
        if (!typing)
            for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("connect")))
                if (w->isVisible()) typing = w;
        bool hasField = false;
        if (typing)
            for (QLineEdit* e : typing->findChildren<QLineEdit*>())
                hasField = hasField || (e->isVisible() && e->isEnabled() && !e->isReadOnly());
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
    }
    if (!round && faults.isEmpty()) fault(QStringLiteral("Tab no vuelve al primer control tras 400 pasos"));
    tally.stops += int(walk.size());

    for (qsizetype i = 1; i < walk.size(); ++i)
        if (walk[i - 1] && walk[i] && !readsAfter(walk[i - 1], walk[i]))
            fault(QStringLiteral("fuera del orden de lectura: %1 tras %2").arg(describe(walk[i], window), describe(walk[i - 1], window)));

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
        if (!answersClick(w) || shownBox(w, window).isEmpty() || excepted(w) || covered(w)) continue;
        fault(QStringLiteral("responde a un clic y Tab no llega: %1").arg(describe(w, window)));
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
        if (clicked.count() != 1) fault(QStringLiteral("Intro no actúa en %1").arg(describe(b, window)));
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
