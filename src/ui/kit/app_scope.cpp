#include "ui/kit/app_scope.h"

#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/theme.h"

#include <QDebug>
#include <QEvent>
#include <QResizeEvent>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>

namespace verdanel {

namespace {

const char* const kScopeProperty = "verdanelAppScope";
const char* const kFailuresProperty = "verdanelReadFailures";  // how often the widget was told it failed
QPointer<AppScope> g_scope;

// A widget's error state: what it shows could not be read. Covers the widget and follows its size.
class ReadFailure final : public QWidget {
public:
    explicit ReadFailure(QWidget* parent) : QWidget(parent) {
        setObjectName(keys::readFailure());
        setAttribute(Qt::WA_NoMousePropagation);
        // It paints all of itself: the page under it is hidden, from the keyboard too.
        setAttribute(Qt::WA_OpaquePaintEvent);
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        setToolTip(text());
        raise();
        show();
    }
    static QString text() {
        return QStringLiteral("No se pudieron leer estos datos. Cierra Verdanel y vuelve a abrirlo; si el archivo de "
                              "datos está dañado, Verdanel lo revisará al abrirse.");
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        p.fillRect(rect(), t.bg);
        p.setPen(t.inkMuted);
        // A short column of text in the middle, however wide the widget.
        const int width = std::min(rect().width() - 32, 440);
        QRect box(0, 8, std::max(width, 0), std::max(rect().height() - 16, 0));
        box.moveLeft((rect().width() - box.width()) / 2);
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text());
    }
};

}  // namespace

void AppScope::runRefresh(QWidget* widget, const std::function<void()>& refresh) {
    QPointer<QWidget> failure =
        widget ? widget->findChild<QWidget*>(keys::readFailure(), Qt::FindDirectChildrenOnly) : nullptr;
    // A refresh may run another one of the same widget (the scope's round calls a widget's refresh,
    // which guards itself too): a failure that inner one met and caught still stands.
    const int failuresBefore = widget ? widget->property(kFailuresProperty).toInt() : 0;
    try {
        refresh();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("lectura: ") + QString::fromLocal8Bit(e.what());
        showReadFailure(widget);
        return;
    }
    if (widget && widget->property(kFailuresProperty).toInt() != failuresBefore) return;
    delete failure;
}

void AppScope::showReadFailure(QWidget* widget) {
    if (widget) widget->setProperty(kFailuresProperty, widget->property(kFailuresProperty).toInt() + 1);
    if (widget && !widget->findChild<QWidget*>(keys::readFailure(), Qt::FindDirectChildrenOnly))
        new ReadFailure(widget);
}

bool AppScope::writeRefused(const QWidget* widget) {
    const AppScope* scope = find(widget);
    const QObject* notifier = scope ? scope->notifier() : nullptr;
    return notifier && notifier->property("storeWriteFailed").toBool();
}

QWidget* AppScope::buildPage(QWidget* parent, const std::function<QWidget*(QWidget*)>& build) {
    if (!build) return nullptr;
    try {
        return build(parent);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("lectura: ") + QString::fromLocal8Bit(e.what());
    }
    auto* page = new QWidget(parent);
    showReadFailure(page);
    return page;
}

AppScope::AppScope(QObject* notifier, QWidget* root) : QObject(root), m_notifier(notifier), m_root(root) {
    if (root) root->setProperty(kScopeProperty, QVariant::fromValue<QObject*>(this));
    if (notifier && notifier->metaObject()->indexOfSignal("changed()") >= 0)
        connect(notifier, SIGNAL(changed()), this, SLOT(onChanged()));
    // A change of theme is a notice too: every screen refreshes into the new look, whether the
    // controller said anything (a theme chosen in the settings) or not (the desktop's scheme).
    if (ThemeManager* theme = ThemeManager::instance())
        connect(theme, &ThemeManager::changed, this, &AppScope::onChanged);
    // So is a change of the window's width: what a screen lays out by the width it has (one shell or
    // the other, a panel beside or under, a dialog or a sheet, a density) is decided again from the
    // present one, however the screen was built.
    if (root) root->installEventFilter(this);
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
    m_stale.remove(widget);
}

bool AppScope::hiddenAbove(const QWidget* widget) {
    const QWidget* window = widget->window();
    if (window == widget || !window->isVisible()) return false;
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->isHidden()) return true;
        if (w == window) break;
    }
    return false;
}

bool AppScope::eventFilter(QObject* watched, QEvent* event) {
    // What a screen lays out by its width is decided again when the root's width changes.
    if (watched == m_root && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->oldSize().width() != static_cast<QResizeEvent*>(event)->size().width())
        onChanged();
    if (event->type() == QEvent::Show && !m_shownPending) {
        auto* widget = static_cast<QWidget*>(watched);
        if (m_stale.contains(widget)) {
            // Shown as part of its ancestors' show: the refresh runs once they are all done,
            // parents first, before the next paint of what showed.
            m_shownPending = true;
            QMetaObject::invokeMethod(this, &AppScope::flushShown, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppScope::flushShown() {
    m_shownPending = false;
    const QList<QWidget*> order = m_order;
    for (QWidget* w : order) {
        if (!m_stale.contains(w) || !w->isVisible()) continue;
        m_stale.remove(w);
        if (w != m_root) w->removeEventFilter(this);
        const auto it = m_dependants.constFind(w);
        if (it == m_dependants.cend()) continue;
        const std::function<void()> refresh = it.value();
        if (refresh) runRefresh(w, refresh);
    }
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
        if (hiddenAbove(w)) {
            if (!m_stale.contains(w)) {
                m_stale.insert(w);
                w->installEventFilter(this);
            }
            continue;
        }
        if (m_stale.remove(w) && w != m_root) w->removeEventFilter(this);
        const std::function<void()> refresh = it.value();
        if (refresh) runRefresh(w, refresh);
    }
    emit refreshed();
}

}  // namespace verdanel
