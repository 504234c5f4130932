#include "ui/kit/keyboard_focus.h"

#include "ui/kit/overlay_host.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <algorithm>

namespace verdanel {

namespace {

const char* const kOwnFocus = "verdanel_ownFocus";
const char* const kHalo = "verdanel_focusHalo";
const char* const kRadius = "verdanel_focusRadius";

// What a stop made by `makeStop` runs on Enter and Space.
const char* const kActionName = "verdanel-accion-de-tecla";

class KeyAction : public QObject {
public:
    KeyAction(std::function<void()> run, QObject* parent) : QObject(parent), run(std::move(run)) {
        setObjectName(QLatin1String(kActionName));
    }
    std::function<void()> run;
};

// Found by its name: without a meta-object of its own, a cast by type would take any child.
KeyAction* actionOf(const QWidget* w) {
    if (!w) return nullptr;
    for (QObject* child : w->children())
        if (child->objectName() == QLatin1String(kActionName))
            if (auto* a = dynamic_cast<KeyAction*>(child)) return a;
    return nullptr;
}

// Fields show their own focused outline, whatever brought the focus.
bool isField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

bool takesTab(const QWidget* w) {
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->tabChangesFocus() && !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->tabChangesFocus() && !t->isReadOnly();
    return false;
}

bool activates(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) || actionOf(w); }

int g_activations = 0;

void activate(QWidget* w) {
    ++g_activations;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->isEnabled()) b->click();
    } else if (KeyAction* a = actionOf(w)) {
        const auto run = a->run;  // the action may remove the stop
        if (run) run();
    }
}

QWidget* overlayContent(QWidget* window) {
    for (QObject* child : window->children())
        if (auto* host = qobject_cast<OverlayHost*>(child))
            if (host->depth() > 0) return host->topContent();
    return nullptr;
}

// Whether `a` and `b` stand on one line: at least half of the shorter one is beside the other.
bool oneLine(const QRect& a, const QRect& b) {
    const int beside = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return beside * 2 >= std::min(a.height(), b.height());
}

// Whether `a` is read before `b`: to its left on one line, else above it.
bool readBefore(const QRect& a, const QRect& b) {
    return oneLine(a, b) ? a.left() < b.left() : a.top() < b.top();
}

// The children of `parent` that may hold stops, in reading order: each next one is one that no
// other child left is read before (the topmost left, should the places of overlapping children
// admit none).
QList<QWidget*> readingOrder(const QWidget* parent) {
    QList<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !w->isHidden()) shown << w;
    }
    // What an opaque sibling above it hides whole (a page under its read failure) is out of reach.
    QList<QWidget*> left;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        bool hidden = false;
        for (qsizetype j = i + 1; j < shown.size() && !hidden; ++j)
            hidden = shown[j]->testAttribute(Qt::WA_OpaquePaintEvent) && shown[j]->geometry().contains(shown[i]->geometry());
        if (!hidden) left << shown[i];
    }
    QList<QWidget*> out;
    out.reserve(left.size());
    while (!left.isEmpty()) {
        qsizetype pick = -1;
        for (qsizetype i = 0; i < left.size() && pick < 0; ++i) {
            const QRect r = left[i]->geometry();
            bool first = true;
            for (qsizetype j = 0; j < left.size() && first; ++j)
                first = j == i || !readBefore(left[j]->geometry(), r);
            if (first) pick = i;
        }
        if (pick < 0) {
            pick = 0;
            for (qsizetype i = 1; i < left.size(); ++i) {
                const QRect r = left[i]->geometry(), best = left[pick]->geometry();
                if (r.top() < best.top() || (r.top() == best.top() && r.left() < best.left())) pick = i;
            }
        }
        out << left.takeAt(pick);
    }
    return out;
}

void collect(QWidget* w, QWidget* scope, const QWidget* extra, QList<QWidget*>& out) {
    if (w != scope && (w == extra || KeyboardFocus::isStop(w))) out << w;
    for (QWidget* child : readingOrder(w)) collect(child, scope, extra, out);
}

QList<QWidget*> order(QWidget* scope, const QWidget* extra) {
    QList<QWidget*> out;
    if (scope) collect(scope, scope, extra, out);
    return out;
}

// The focused widget's ring: a widget of its own above everything else in the window, covering
// just the ring, so it never changes how the focused widget itself paints.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("anillo-de-foco"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    void follow(QWidget* target) {
        m_target = target;
        if (!target || !target->isVisible()) {
            hide();
            return;
        }
        const bool halo = target->property(kHalo).toBool();
        QWidget* window = parentWidget();
        const QRect box(target->mapTo(window, QPoint(0, 0)), target->size());
        QRect shown = box.adjusted(-3, -3, 3, 3);
        // What a scroll area scrolled away shows no ring.
        for (QWidget* p = target->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
                shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        shown &= window->rect();
        if (shown.isEmpty()) {
            hide();
            return;
        }
        m_box = box.translated(-shown.topLeft());
        m_halo = halo;
        setGeometry(shown);
        show();
        raise();
        update();
    }

    QPointer<QWidget> m_target;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_target) return;
        const Theme& theme = ThemeManager::instance() ? ThemeManager::instance()->theme() : fallback();
        const QVariant r = m_target->property(kRadius);
        const double radius = r.isValid() ? r.toDouble() : 10;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(m_box);
        if (m_halo) {
            QPainterPath outer, inner;
            outer.addRoundedRect(box.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
            inner.addRoundedRect(box, radius, radius);
            p.fillPath(outer.subtracted(inner), theme.focusColor);
        } else {
            p.setPen(QPen(theme.tokens.focus, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
        }
    }

private:
    static const Theme& fallback() {
        static const Theme t = buildTheme(Brightness::light, Season::summer);
        return t;
    }
    QRect m_box;
    bool m_halo = false;
};

bool moveWithin(QWidget* window, bool forward);

class Handler : public QObject {
public:
    Handler() : QObject(qApp) {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { place(); });
    }

    bool keyboard = false;

    void setKeyboard(bool on) {
        if (on == keyboard) return;
        keyboard = on;
        place();
        if (QWidget* focus = QApplication::focusWidget()) focus->update();
    }

    void place() {
        QWidget* focus = QApplication::focusWidget();
        const bool wanted = keyboard && focus && !isField(focus) && !focus->property(kOwnFocus).toBool() &&
                            focus->window() && !focus->isWindow() && focus->window()->windowType() != Qt::Popup;
        if (m_ring && (!wanted || m_ring->parentWidget() != focus->window())) {
            m_ring->hide();
            m_ring->m_target = nullptr;
            if (wanted) {
                m_ring->deleteLater();
                m_ring = nullptr;
            }
        }
        if (!wanted) return;
        if (!m_ring) m_ring = new FocusRing(focus->window());
        m_ring->follow(focus);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            setKeyboard(false);
            return false;
        case QEvent::ShortcutOverride: return shortcutOverride(watched, static_cast<QKeyEvent*>(event));
        case QEvent::KeyPress: return keyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (m_ring && m_ring->isVisible() && watched != m_ring) {
                QWidget* focus = QApplication::focusWidget();
                auto* w = qobject_cast<QWidget*>(watched);
                if (focus && w && (w == focus || w->isAncestorOf(focus))) place();
            }
            return false;
        default: return false;
        }
    }

private:
    static bool plainKey(const QKeyEvent* e) {
        return (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    }
    static bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

    // The buttons and other stops with an action take Enter and Space before the screen's
    // bindings of those keys do.
    bool shortcutOverride(QObject* watched, QKeyEvent* e) {
        QWidget* focus = QApplication::focusWidget();
        if (watched != focus || !plainKey(e) || !activates(focus)) return false;
        if (isEnter(e) || (e->key() == Qt::Key_Space && actionOf(focus))) {
            e->accept();
            return true;
        }
        return false;
    }

    bool keyPress(QObject* watched, QKeyEvent* e) {
        QWidget* focus = QApplication::focusWidget();
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        const bool first = focus ? w == focus : w->isWindow();
        if (first && !keyboard && e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control &&
            e->key() != Qt::Key_Alt && e->key() != Qt::Key_Meta)
            setKeyboard(true);
        if (first && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)) {
            const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            if (mods != Qt::NoModifier || (focus && takesTab(focus))) return false;
            if (w->window()->windowType() == Qt::Popup) return false;
            const bool forward = e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
            moveWithin(w->window(), forward);
            return true;
        }
        // Enter, and Space on a stop with an action, once the focused widget has let the key go
        // (its own handling comes first): the key's next stop is the focused widget's parent.
        if (focus && !e->isAutoRepeat() && plainKey(e) && w == focus->parentWidget() &&
            (isEnter(e) || (e->key() == Qt::Key_Space && actionOf(focus))) && activates(focus)) {
            activate(focus);
            return true;
        }
        // A stop with an action that is the focused widget's own window gets no parent step.
        if (focus && first && !e->isAutoRepeat() && plainKey(e) && focus->isWindow() && actionOf(focus) &&
            (isEnter(e) || e->key() == Qt::Key_Space)) {
            activate(focus);
            return true;
        }
        return false;
    }

    QPointer<FocusRing> m_ring;
};

Handler* g_handler = nullptr;

}  // namespace

void KeyboardFocus::install() {
    if (!g_handler && qApp) g_handler = new Handler;
}

bool KeyboardFocus::keyboardMode() { return g_handler && g_handler->keyboard; }

void KeyboardFocus::setKeyboardMode(bool keyboard) {
    if (g_handler) g_handler->setKeyboard(keyboard);
}

int KeyboardFocus::activations() { return g_activations; }

bool KeyboardFocus::shows(const QWidget* w) { return w && w->hasFocus() && keyboardMode(); }

void KeyboardFocus::makeStop(QWidget* w, std::function<void()> activate) {
    if (!w) return;
    w->setFocusPolicy(Qt::StrongFocus);
    if (KeyAction* a = actionOf(w)) a->run = std::move(activate);
    else new KeyAction(std::move(activate), w);
}

bool KeyboardFocus::hasAction(const QWidget* w) { return actionOf(w) != nullptr; }

void KeyboardFocus::setDrawsOwnFocus(QWidget* w, bool own) {
    if (w) w->setProperty(kOwnFocus, own);
}

void KeyboardFocus::setFocusHalo(QWidget* w, bool halo) {
    if (w) w->setProperty(kHalo, halo);
}

void KeyboardFocus::setFocusRadius(QWidget* w, double radius) {
    if (w) w->setProperty(kRadius, radius);
}

QWidget* KeyboardFocus::scopeOf(QWidget* w) {
    if (!w) return nullptr;
    QWidget* window = w->window();
    if (QWidget* content = overlayContent(window)) return content;
    return window;
}

namespace {

// Whether `w` lies wholly outside what its parents show (laid out past the window's edge, say);
// what a scroll area holds can be scrolled into view, so it never counts as such.
bool outOfSight(const QWidget* w) {
    QRect box = w->rect();
    for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        const QWidget* parent = c->parentWidget();
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent)
            return false;
        box = box.translated(c->pos()) & parent->rect();
        if (box.isEmpty()) return true;
    }
    return false;
}

}  // namespace

bool KeyboardFocus::isStop(const QWidget* w) {
    if (!w || w->isWindow() || !w->isVisible() || !w->isEnabled() || w->focusProxy()) return false;
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) return false;
    if (w->width() <= 0 || w->height() <= 0 || outOfSight(w)) return false;
    // A scroll area is a container; what it holds are the stops.
    if (qobject_cast<const QScrollArea*>(w)) return false;
    return true;
}

QList<QWidget*> KeyboardFocus::stops(QWidget* scope) { return order(scope, nullptr); }

namespace {

bool moveWithin(QWidget* window, bool forward) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && window && focus->window() != window) focus = nullptr;
    QWidget* scope = KeyboardFocus::scopeOf(focus ? focus : window);
    if (!scope) return false;
    const QList<QWidget*> all = order(scope, focus);
    const qsizetype n = all.size();
    qsizetype at = focus ? all.indexOf(focus) : -1;
    QWidget* next = nullptr;
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
        QWidget* c = all[i];
        if (c != focus && KeyboardFocus::isStop(c)) {
            next = c;
            break;
        }
    }
    if (!next) return focus && KeyboardFocus::isStop(focus);
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* p = next->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(next))
            area->ensureWidgetVisible(next, 8, 8);
    if (g_handler) g_handler->place();
    return true;
}

}  // namespace

bool KeyboardFocus::moveFocus(bool forward) { return moveWithin(QApplication::activeWindow(), forward); }


}  // namespace verdanel
