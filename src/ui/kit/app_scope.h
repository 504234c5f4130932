#pragma once

#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace verdanel {

// The one channel from screens to the application controller. Built once over the root
// widget with the controller as notifier (an object with a `changed()` signal). Screens
// that read state call `of` and are refreshed after every notice, at most once per turn of
// the event loop; handlers call `read`, which registers nothing. A change of theme and a
// change of the root's width are notices too.
//
// A widget that cannot be seen at that moment because something above it is hidden (a page
// under another one, a tab not chosen, a screen under the settings) in a window on screen is
// not refreshed: it is marked stale and refreshed once, in the turn it shows again. In a window
// not shown yet (one being built) every widget refreshes as usual.
class AppScope : public QObject {
    Q_OBJECT
public:
    AppScope(QObject* notifier, QWidget* root);
    ~AppScope() override;

    QObject* notifier() const { return m_notifier; }
    QWidget* root() const { return m_root; }

    // The scope above `widget` (its own or an ancestor's), else the application's one scope.
    static AppScope* find(const QWidget* widget);

    // The controller; registers `widget` so `refresh` runs after each notice (replacing any
    // refresh registered before for it) for as long as the widget lives.
    template <class C = QObject>
    static C* of(QWidget* widget, std::function<void()> refresh) {
        AppScope* scope = find(widget);
        if (!scope) return nullptr;
        scope->addDependant(widget, std::move(refresh));
        return qobject_cast<C*>(scope->m_notifier.data());
    }

    // The controller, without registering for refreshes.
    template <class C = QObject>
    static C* read(const QWidget* widget) {
        AppScope* scope = find(widget);
        return scope ? qobject_cast<C*>(scope->m_notifier.data()) : nullptr;
    }

    // Whether the controller above `widget` refused a store write in this turn of the event loop
    // (its `storeWriteFailed`): a dialog whose answer has just been written stays open.
    static bool writeRefused(const QWidget* widget);

    void addDependant(QWidget* widget, std::function<void()> refresh);
    // Runs a widget's refresh. One that fails (its data could not be read: a damaged or unreadable
    // file) never reaches the event loop: the widget keeps what it showed, covered by its error
    // state (keys::readFailure) until a refresh succeeds again.
    static void runRefresh(QWidget* widget, const std::function<void()>& refresh);
    // Covers the widget with that error state (once).
    static void showReadFailure(QWidget* widget);
    // A page's first build, whose reads fail the way a refresh's can: a page that cannot be built is
    // replaced by an empty one (a child of `parent`) showing that error state, so opening it never
    // ends the application. Opening it again once the cause is gone builds it as usual.
    static QWidget* buildPage(QWidget* parent, const std::function<QWidget*(QWidget*)>& build);
    void removeDependant(QWidget* widget);
    int dependantCount() const { return int(m_dependants.size()); }
    // Dependants left stale by a notice while hidden, waiting to show.
    int staleCount() const { return int(m_stale.size()); }

signals:
    // After each round of refreshes.
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onChanged();

private:
    void flush();
    // Refreshes the stale dependants that show now, parents first.
    void flushShown();
    // Whether an ancestor of `widget` is hidden in a window on screen.
    static bool hiddenAbove(const QWidget* widget);

    QPointer<QObject> m_notifier;
    QPointer<QWidget> m_root;
    QHash<QWidget*, std::function<void()>> m_dependants;
    QList<QWidget*> m_order;  // registration order, so refreshes run parents first
    QSet<QWidget*> m_stale;   // skipped while hidden; watched for their Show event
    bool m_pending = false;
    bool m_shownPending = false;
};

}  // namespace verdanel
