#include "ui/kit/hover_sync.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>

namespace verdanel {

namespace {

// Tells `w` that the pointer left it, as Qt does (its hover event too when it asks for them).
void sendLeave(QWidget* w) {
    w->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
    if (w->testAttribute(Qt::WA_Hover)) {
        const QPointF outside(-1, -1);
        QHoverEvent hover(QEvent::HoverLeave, outside, w->mapToGlobal(outside), outside);
        QCoreApplication::sendEvent(w, &hover);
    }
}

}  // namespace

HoverSync::HoverSync(QObject* parent) : QObject(parent) {}

void HoverSync::install() {
    static QPointer<HoverSync> installed;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (installed || !app) return;
    installed = new HoverSync(app);
    app->installEventFilter(installed);
}

bool HoverSync::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
        // Where the pointer is, as the window system last said (widgets also get events made up
        // for them, which say nothing of the pointer).
        if (!watched->isWindowType()) break;
        if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event)) {
            m_pointer = pointer->globalPosition().toPoint();
            m_pointerWindow = static_cast<QWindow*>(watched);
            if (!m_released.empty()) QMetaObject::invokeMethod(this, &HoverSync::reenter, Qt::QueuedConnection);
        }
        break;
    case QEvent::Leave:
        if (watched->isWindowType() && watched == m_pointerWindow) m_pointer.reset();
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize: {
        if (!watched->isWidgetType()) break;
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow()) break;
        // A move or resize matters to a widget that holds the hover; a show anywhere (a page
        // shown under the pointer before its layout placed its rows).
        if (event->type() != QEvent::Show && !w->testAttribute(Qt::WA_UnderMouse)) break;
        request(w->window());
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void HoverSync::request(QWidget* window) {
    if (!window) return;
    bool known = false;
    for (const QPointer<QWidget>& w : m_windows) known = known || w == window;
    if (!known) m_windows.emplace_back(window);
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &HoverSync::settle, Qt::QueuedConnection);
}

void HoverSync::settle() {
    m_pending = false;
    std::vector<QPointer<QWidget>> windows;
    windows.swap(m_windows);
    if (!m_pointer || QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget()) return;
    const QPoint global = *m_pointer;
    for (const QPointer<QWidget>& window : windows) {
        // Only the window the pointer is over.
        if (!window || !window->isVisible() || !m_pointerWindow || window->windowHandle() != m_pointerWindow) continue;
        const QPoint local = window->mapFromGlobal(global);
        QWidget* under = window->rect().contains(local) ? window->childAt(local) : nullptr;
        if (!under && window->rect().contains(local)) under = window;
        // The deepest first, as Qt does.
        QList<QPointer<QWidget>> stale;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->testAttribute(Qt::WA_UnderMouse) && (!under || (w != under && !w->isAncestorOf(under))))
                stale.append(w);
        for (qsizetype i = stale.size() - 1; i >= 0; --i)
            if (stale[i] && stale[i]->testAttribute(Qt::WA_UnderMouse)) {
                sendLeave(stale[i]);
                m_released.emplace_back(stale[i]);
            }
    }
}

void HoverSync::reenter() {
    // Qt still counts a widget let go of here as the one the pointer was last over, so a pointer
    // coming back into it would not be told so: once the pointer is over it again, it is.
    std::erase_if(m_released, [](const QPointer<QWidget>& w) { return !w || w->testAttribute(Qt::WA_UnderMouse); });
    if (m_released.empty() || !m_pointer || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    QList<QWidget*> entering;  // the outermost first, as Qt does
    for (const QPointer<QWidget>& w : m_released) {
        if (!w->isVisible() || w->window()->windowHandle() != m_pointerWindow) continue;
        if (!w->rect().contains(w->mapFromGlobal(*m_pointer))) continue;
        QWidget* under = w->window()->childAt(w->window()->mapFromGlobal(*m_pointer));
        if (under == w || w->isAncestorOf(under)) entering.append(w);
    }
    const auto depth = [](const QWidget* w) {
        int d = 0;
        for (; w; w = w->parentWidget()) ++d;
        return d;
    };
    std::stable_sort(entering.begin(), entering.end(), [&](QWidget* a, QWidget* b) { return depth(a) < depth(b); });
    for (QWidget* w : entering) {
        std::erase_if(m_released, [w](const QPointer<QWidget>& r) { return r == w; });
        const QPointF local = w->mapFromGlobal(QPointF(*m_pointer));
        w->setAttribute(Qt::WA_UnderMouse, true);
        QEnterEvent enter(local, w->window()->mapFromGlobal(QPointF(*m_pointer)), QPointF(*m_pointer));
        QCoreApplication::sendEvent(w, &enter);
        if (w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent hover(QEvent::HoverEnter, local, QPointF(*m_pointer), QPointF(-1, -1));
            QCoreApplication::sendEvent(w, &hover);
        }
    }
}

}  // namespace verdanel
