#include "ui/kit/app_scope.h"

#include <QMetaObject>

namespace verdanel {

namespace {

const char* const kScopeProperty = "verdanelAppScope";
QPointer<AppScope> g_scope;

}  // namespace

AppScope::AppScope(QObject* notifier, QWidget* root) : QObject(root), m_notifier(notifier), m_root(root) {
    if (root) root->setProperty(kScopeProperty, QVariant::fromValue<QObject*>(this));
    if (notifier && notifier->metaObject()->indexOfSignal("changed()") >= 0)
        connect(notifier, SIGNAL(changed()), this, SLOT(onChanged()));
    g_scope = this;
}

AppScope::~AppScope() {
    if (m_root) m_root->setProperty(kScopeProperty, QVariant());
}

AppScope* AppScope::find(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScopeProperty);
        if (v.isValid())
            if (auto* scope = qobject_cast<AppScope*>(v.value<QObject*>())) return scope;
    }
    return g_scope.data();
}

void AppScope::addDependant(QWidget* widget, std::function<void()> refresh) {
    if (!widget) return;
    if (!m_dependants.contains(widget)) {
        m_order.append(widget);
        connect(widget, &QObject::destroyed, this, [this, widget] { removeDependant(widget); });
    }
    m_dependants.insert(widget, std::move(refresh));
}

void AppScope::removeDependant(QWidget* widget) {
    if (m_dependants.remove(widget)) m_order.removeOne(widget);
}

void AppScope::onChanged() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &AppScope::flush, Qt::QueuedConnection);
}

void AppScope::flush() {
    m_pending = false;
    // A refresh may register or drop widgets: walk a snapshot and skip the ones gone since.
    const QList<QWidget*> order = m_order;
    for (QWidget* w : order) {
        const auto it = m_dependants.constFind(w);
        if (it == m_dependants.cend()) continue;
        const std::function<void()> refresh = it.value();
        if (refresh) refresh();
    }
    emit refreshed();
}

}  // namespace verdanel
