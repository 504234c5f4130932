/*
 * Keeps the pushed pages in a stacked layout above the root, with one route for each in m_routes,
 * oldest first. Pushing and adopting both end in addPage; closing a route calls the function it
 * was given, which leads back to remove, and that shows the page below. Escape, the mouse's back
 * button and maybePop ask the vetoes first, while pop and a direct close of the route do not.
 */
#include "ui/kit/navigator.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStackedLayout>

#include "ui/kit/design_tokens.h"
#include "ui/kit/kit_forms.h"

namespace verdanel {

namespace {

// A picture of a page at the navigator's size for the page transition; none when no
// transition would play (reduced motion, hidden navigator).
QPixmap transitionShot(QWidget* page) {
    if (!page || TolvaMotion::reduced()) return {};
    QWidget* nav = page->parentWidget();
    if (!nav || !nav->isVisible() || nav->width() <= 0 || nav->height() <= 0) return {};
    // A page that was just added may still have its old size; sizing it here gives both pictures
    // of a transition the same size.
    if (page->size() != nav->size()) page->setGeometry(nav->rect());
    return page->grab();
}

// The registered vetoes, by widget; a widget's entry goes when it is destroyed.
QHash<QWidget*, std::function<bool()>>& popVetoes() {
    static QHash<QWidget*, std::function<bool()>> vetoes;
    return vetoes;
}

}  // namespace

Navigator::Navigator(QWidget* root, QWidget* parent) : QWidget(parent) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (root) setRoot(root);
}

Navigator::~Navigator() {
    // The routes are children of the navigator and are deleted with it, so their callbacks are
    // handed over here to run later.
    for (const QPointer<Route>& r : m_routes)
        if (r) r->abandon();
}

Navigator* Navigator::of(const QWidget* widget) {
    // Starts at the parent, so a navigator asked about itself gives the one around it.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* n = qobject_cast<Navigator*>(w)) return n;
    return nullptr;
}

void Navigator::setRoot(QWidget* root) {
    if (m_root) {
        m_stack->removeWidget(m_root);
        m_root->deleteLater();
    }
    m_root = root;
    m_stack->insertWidget(0, root);
    // Under open pages the new root only takes its place at the bottom; the page on show stays.
    if (m_routes.isEmpty()) m_stack->setCurrentWidget(root);
}

Route* Navigator::push(QWidget* page, RouteDone done) {
    QPointer<Navigator> self(this);
    auto* route = new Route(page, [self](Route* r) { if (self) self->remove(r); }, std::move(done), this);
    addPage(route, page);
    return route;
}

void Navigator::adopt(Route* route, QWidget* page) {
    if (!route || route->isClosed()) return;
    QPointer<Navigator> self(this);
    route->setParent(this);
    route->rehome(page, [self](Route* r) { if (self) self->remove(r); });
    addPage(route, page);
}

void Navigator::release(Route* route) { remove(route); }

void Navigator::addPage(Route* route, QWidget* page) {
    m_routes.append(route);
    QWidget* before = m_stack->currentWidget();
    const QPixmap from = transitionShot(before);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (!from.isNull()) playPageTransition(this, from, transitionShot(page), false);
    page->setFocus(Qt::OtherFocusReason);
    emit pagesChanged();
}

bool Navigator::pop(RouteResult result) {
    if (m_routes.isEmpty()) return false;
    if (Route* r = m_routes.last()) r->close(std::move(result));
    return true;
}

bool Navigator::maybePop() {
    if (m_routes.isEmpty()) return false;
    QWidget* top = currentPage();
    // A copy: a veto may register or drop vetoes while it runs.
    const QHash<QWidget*, std::function<bool()>> vetoes = popVetoes();
    // Widgets outside the top page are passed over. A hash has no fixed order and the first
    // refusal ends the search, so with two vetoes in the page the second may not be asked.
    for (auto it = vetoes.cbegin(); it != vetoes.cend(); ++it) {
        QWidget* w = it.key();
        if (top && (w == top || top->isAncestorOf(w)) && it.value() && it.value()()) return false;
    }
    return pop();
}

void Navigator::setPopVeto(QWidget* widget, std::function<bool()> refuses) {
    if (!widget) return;
    auto& vetoes = popVetoes();
    if (!refuses) {
        vetoes.remove(widget);
        return;
    }
    // Registering again while an entry exists replaces the function and needs no new connection.
    if (!vetoes.contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { popVetoes().remove(widget); });
    vetoes.insert(widget, std::move(refuses));
}

QWidget* Navigator::currentPage() const { return m_stack->currentWidget(); }

void Navigator::keyPressEvent(QKeyEvent* e) {
    // The event is accepted even when a veto refuses, so a refused Escape doesn't travel on to a
    // navigator further out.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && canPop()) {
        maybePop();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Navigator::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::BackButton && canPop()) {
        maybePop();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

// Takes the page off without closing the route, so that release and close can share it; a route
// not in the list is ignored. On close it runs before the route's callback, which then finds the
// page below already current.
void Navigator::remove(Route* route) {
    const qsizetype i = m_routes.indexOf(route);
    if (i < 0) return;
    m_routes.removeAt(i);
    QWidget* page = route->content();
    const QPixmap from = page == m_stack->currentWidget() ? transitionShot(page) : QPixmap();
    if (page) {
        m_stack->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    QWidget* below = m_routes.isEmpty() ? m_root.data() : (m_routes.last() ? m_routes.last()->content() : nullptr);
    if (below) {
        m_stack->setCurrentWidget(below);
        if (!from.isNull()) playPageTransition(this, from, transitionShot(below), true);
        below->setFocus(Qt::OtherFocusReason);
    }
    emit pagesChanged();
}

}  // namespace verdanel
