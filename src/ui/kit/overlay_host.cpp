/*
 * Stacks modal entries over a window's page, each a barrier with its content on top, and ties each
 * to a route that carries the result callback. Pushing and adopting lead to addEntry, which shows,
 * places and focuses the entry; closing the route leads back to remove, which takes the widgets
 * away and returns the focus before the callback runs. A filter on the window follows its resizes,
 * and a second one on the application, there only while entries are open, catches Escape and
 * layout requests. Geometry goes through place, which reads the host's own size, so the host has
 * to be sized first.
 */
#include "ui/kit/overlay_host.h"

#include "ui/kit/density.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace verdanel {

namespace {

// Names the dynamic property that ties a content widget to its route; Route::of looks for it on
// the way up the parents.
const char* const kRouteProperty = "verdanel_route";

// Blocks the page under an entry; paints its colour; a press on it asks to dismiss.
class Barrier : public QWidget {
public:
    Barrier(QColor color, std::function<void()> pressed, QWidget* parent)
        : QWidget(parent), m_color(color), m_pressed(std::move(pressed)) {
        // A press on the barrier must not take the keyboard focus from the entry above it.
        setFocusPolicy(Qt::NoFocus);
    }
    void setColor(QColor color) {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_color.isValid() || m_color.alpha() == 0) return;
        QPainter(this).fillRect(rect(), followTheme(m_color, InkUse::fill));
    }
    void mousePressEvent(QMouseEvent* e) override {
        // An ignored mouse or wheel event would go on to the parent widgets and so reach the
        // window; accepting it here ends it at the barrier.
        e->accept();
        if (m_pressed) m_pressed();
    }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }

private:
    QColor m_color;
    std::function<void()> m_pressed;
};

bool isInside(const QWidget* w, const QWidget* ancestor) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == ancestor) return true;
    return false;
}

}  // namespace

Route::Route(QWidget* content, std::function<void(Route*)> remove, RouteDone done, QObject* parent)
    : QObject(parent), m_content(content), m_remove(std::move(remove)), m_done(std::move(done)) {
    if (content) content->setProperty(kRouteProperty, QVariant::fromValue<QObject*>(this));
}

Route* Route::of(const QWidget* widget) {
    // A closed route is passed over and the walk goes on, so a widget in a closed dialog can still
    // find an open route further out.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kRouteProperty);
        if (v.isValid())
            if (auto* r = qobject_cast<Route*>(v.value<QObject*>()); r && !r->isClosed()) return r;
    }
    return nullptr;
}

void Route::close(RouteResult result) {
    if (m_closed) return;
    // Set before anything else runs, so a second close from the remover or the callback does
    // nothing.
    m_closed = true;
    if (m_remove) m_remove(this);
    // Moved to a local so that the callback outlives the route, should running it destroy the
    // route's owner.
    RouteDone done = std::move(m_done);
    deleteLater();
    if (done) done(std::move(result));
}

void Route::abandon() {
    if (m_closed) return;
    m_closed = true;
    if (RouteDone done = std::move(m_done))
        QTimer::singleShot(0, QCoreApplication::instance(), [done] { done(std::nullopt); });
    deleteLater();
}

void Route::rehome(QWidget* content, std::function<void(Route*)> remove) {
    // A closed route has already given its callback away, so it can't move. For an open one the
    // callback stays as it is, and only the widget and the way to take it off screen change.
    if (m_closed) return;
    m_content = content;
    m_remove = std::move(remove);
    if (content) content->setProperty(kRouteProperty, QVariant::fromValue<QObject*>(this));
}

void closeRoute(const QWidget* context, RouteResult result) {
    if (Route* r = Route::of(context)) r->close(std::move(result));
}

OverlayHost* OverlayHost::of(const QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    if (auto* self = qobject_cast<OverlayHost*>(window)) return self;
    // Hosts are created as direct children of their window, so one made by an earlier call is
    // found here and a window keeps a single host.
    for (QObject* child : window->children())
        if (auto* host = qobject_cast<OverlayHost*>(child)) return host;
    return new OverlayHost(window);
}

OverlayHost::OverlayHost(QWidget* window) : QWidget(window), m_window(window) {
    setObjectName(QStringLiteral("overlay-host"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &OverlayHost::onFocusChanged);
    if (AppScope* scope = AppScope::find(window))
        connect(scope, &AppScope::refreshed, this, [this] {
            // The flag is cleared as it is read, so only the first refresh after a resize places
            // the entries again; other refreshes leave them alone.
            if (!std::exchange(m_placeAfterRefresh, false) || m_entries.isEmpty()) return;
            relayout();
            QTimer::singleShot(0, this, [this] { relayout(); });
        });
}

OverlayHost::~OverlayHost() {
    qApp->removeEventFilter(this);
    // Entries' children (an open menu, a focused field) go after this destructor has run, and
    // their focus changes must not reach it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    for (Entry& e : m_entries)
        if (e.route) e.route->abandon();
}

Route* OverlayHost::push(QWidget* content, const OverlayOptions& options, RouteDone done) {
    QPointer<OverlayHost> self(this);
    // Reparenting hides the content; addEntry shows it again once it has been placed.
    content->setParent(this);
    Route* route = new Route(
        content, [self](Route* r) { if (self) self->remove(r); }, std::move(done), this);
    addEntry(route, content, options);
    return route;
}

void OverlayHost::adopt(Route* route, QWidget* content, const OverlayOptions& options) {
    if (!route || route->isClosed()) return;
    QPointer<OverlayHost> self(this);
    content->setParent(this);
    // The route now belongs to this host, so it no longer goes when its former holder is
    // destroyed.
    route->setParent(this);
    route->rehome(content, [self](Route* r) { if (self) self->remove(r); });
    addEntry(route, content, options);
}

// The route stays open and keeps its callback, so another holder can adopt it afterwards.
void OverlayHost::release(Route* route) { remove(route); }

void OverlayHost::reform(Route* route, QWidget* content, const OverlayOptions& options) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].route == route) at = i;
    if (at < 0 || !route || route->isClosed()) return;
    Entry& e = m_entries[at];
    QPointer<QWidget> old = e.content;
    // The window's focus, which the moved widgets keep (the application's is none while the
    // window is not active).
    QPointer<QWidget> focused = m_window ? m_window->focusWidget() : nullptr;
    const bool hadFocus = old && focused && isInside(focused, old);
    QPointer<OverlayHost> self(this);
    content->setParent(this);
    route->rehome(content, [self](Route* r) { if (self) self->remove(r); });
    e.content = content;
    // The current setting wins over the one in the new options: a dialog that refused dismissal
    // through setDismissible goes on refusing it in its new form.
    const bool dismissible = e.options.dismissible;
    e.options = options;
    e.options.dismissible = dismissible;
    if (e.barrier) static_cast<Barrier*>(e.barrier.data())->setColor(options.barrier);
    place(e);
    content->show();
    // Back in its place in the stack: the entries above it stay above.
    for (qsizetype i = at; i < m_entries.size(); ++i) {
        if (i > at && m_entries[i].barrier) m_entries[i].barrier->raise();
        if (m_entries[i].content) m_entries[i].content->raise();
    }
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // What had the focus inside the entry keeps it where it moved along; else the entry takes it.
    if (at == m_entries.size() - 1 && hadFocus) {
        if (focused && isInside(focused, content)) {
            focused->setFocus(Qt::OtherFocusReason);
        } else {
            if (content->focusPolicy() == Qt::NoFocus) content->setFocusPolicy(Qt::StrongFocus);
            content->setFocus(Qt::PopupFocusReason);
        }
    }
}

void OverlayHost::addEntry(Route* route, QWidget* content, const OverlayOptions& options) {
    QPointer<OverlayHost> self(this);
    // The barrier dismisses only while its entry is on top.
    auto* barrier = new Barrier(
        options.barrier,
        [self, r = QPointer<Route>(route)] {
            // The options are looked up at the time of the press, so a later setDismissible
            // counts.
            if (self && r && self->top() == r && self->optionsOf(r).dismissible) r->close();
        },
        this);
    Entry e;
    // Read before the entry is shown and focused, as the focus moves to the entry further down.
    e.opener = QApplication::focusWidget();
    e.options = options;
    e.route = route;
    e.barrier = barrier;
    e.content = content;
    m_entries.append(e);

    if (m_entries.size() == 1) qApp->installEventFilter(this);
    // The order matters: the host covers the window and rises above the page, then the barrier
    // rises above the earlier entries, then the content above its barrier. Placing needs the
    // host's new size.
    setGeometry(m_window->rect());
    show();
    raise();
    barrier->setGeometry(rect());
    barrier->show();
    barrier->raise();
    place(m_entries.last());
    content->show();
    content->raise();
    if (options.initialFocus) options.initialFocus->setFocus(Qt::PopupFocusReason);
    else {
        // With this policy the content can also take the focus by Tab or by a click on an empty
        // area of it.
        if (content->focusPolicy() == Qt::NoFocus) content->setFocusPolicy(Qt::StrongFocus);
        content->setFocus(Qt::PopupFocusReason);
    }
}

Route* OverlayHost::top() const { return m_entries.isEmpty() ? nullptr : m_entries.last().route.data(); }

QWidget* OverlayHost::topContent() const { return m_entries.isEmpty() ? nullptr : m_entries.last().content.data(); }

// The pointer goes into the list, so it holds only until an entry is added or taken out.
const OverlayHost::Entry* OverlayHost::entryOf(const Route* route) const {
    for (const Entry& e : m_entries)
        if (e.route == route) return &e;
    return nullptr;
}

QWidget* OverlayHost::barrierOf(const Route* route) const {
    const Entry* e = entryOf(route);
    return e ? e->barrier.data() : nullptr;
}

OverlayOptions OverlayHost::optionsOf(const Route* route) const {
    const Entry* e = entryOf(route);
    return e ? e->options : OverlayOptions{};
}

void OverlayHost::setDismissible(const Route* route, bool dismissible) {
    for (Entry& e : m_entries)
        if (e.route == route) e.options.dismissible = dismissible;
}

void OverlayHost::remove(Route* route) {
    QPointer<QWidget> opener;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].route != route) continue;
        const bool wasTop = i == m_entries.size() - 1;
        // Out of the list before it is hidden: hiding can move the focus, and onFocusChanged must
        // not then see this entry as the top one.
        Entry e = m_entries.takeAt(i);
        // An entry closed from below the top gives no focus back, since the top entry holds it.
        if (wasTop) opener = e.opener;
        if (e.content) {
            e.content->hide();
            e.content->deleteLater();
        }
        if (e.barrier) {
            e.barrier->hide();
            e.barrier->deleteLater();
        }
        break;
    }
    // The closed entry's opener has the focus back when it is still there to take it (inside the
    // entry now on top, if any).
    const auto giveBack = [&](const QWidget* within) {
        if (!opener || !opener->isVisible() || !opener->isEnabled() || opener->window() != m_window) return false;
        if (within && !isInside(opener, within)) return false;
        if (!within && isInside(opener, this)) return false;
        opener->setFocus(Qt::OtherFocusReason);
        return true;
    };
    if (m_entries.isEmpty()) {
        qApp->removeEventFilter(this);
        hide();
        giveBack(nullptr);
        return;
    }
    const Entry& topEntry = m_entries.last();
    if (topEntry.content && !giveBack(topEntry.content)) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !isInside(focus, topEntry.content)) topEntry.content->setFocus(Qt::PopupFocusReason);
    }
}

void OverlayHost::place(const Entry& e) {
    if (!e.content) return;
    const QSize win = size();
    const OverlayOptions& o = e.options;
    QSize s = o.size ? o.size(win) : e.content->sizeHint();
    switch (o.placement) {
    case OverlayPlacement::fill:
        e.content->setGeometry(rect());
        return;
    case OverlayPlacement::center: {
        // Without a size function, the hint is cut to the window less the insets: at 800 by 600
        // with insets of 32, at most 736 by 536. The height is then asked for again, as wrapped
        // text grows taller at a smaller width.
        if (!o.size) {
            s = s.boundedTo(QSize(win.width() - o.inset.left() - o.inset.right(),
                                  win.height() - o.inset.top() - o.inset.bottom()));
            if (e.content->hasHeightForWidth())
                s.setHeight(std::min(e.content->heightForWidth(s.width()), win.height() - o.inset.top() - o.inset.bottom()));
        }
        const QRect area = rect().marginsRemoved(o.inset);
        // QRect::center rounds down, which the added 1 makes up for. In a window of 800 by 600
        // with insets of 32 the centre is 399, 299, so a content of 400 by 300 lands at 200, 150.
        e.content->setGeometry(QRect(area.center().x() - s.width() / 2 + 1, area.center().y() - s.height() / 2 + 1,
                                     s.width(), s.height()));
        return;
    }
    case OverlayPlacement::topCenter: {
        const QRect area = rect().marginsRemoved(o.inset);
        const int w = std::min(s.width(), area.width());
        int h = o.size ? s.height() : e.content->hasHeightForWidth() ? e.content->heightForWidth(w) : s.height();
        h = std::min(h, area.height());
        // In a window smaller than its insets the area has a negative size, which becomes 0 here.
        e.content->setGeometry(area.left() + (area.width() - w) / 2, area.top(), std::max(0, w), std::max(0, h));
        return;
    }
    case OverlayPlacement::bottomSheet: {
        // In a window of 1000 by 800 the sheet is 640 wide at x 180; a content that wants a height
        // of 900 gets 720 and starts at y 80.
        const int w = std::min(win.width(), 640);
        int h = e.content->hasHeightForWidth() ? e.content->heightForWidth(w) : s.height();
        h = std::min(h, win.height() * 9 / 10);
        e.content->setGeometry((win.width() - w) / 2, win.height() - h, w, h);
        return;
    }
    case OverlayPlacement::anchored: {
        // Like a popup menu: 6 below the anchor when it fits, else 6 above it; always inside
        // the window with 8 of margin.
        const int margin = 8, gap = 6;
        const int w = std::min(s.width(), win.width() - 2 * margin);
        int h = e.content->hasHeightForWidth() ? e.content->heightForWidth(w) : s.height();
        h = std::min(h, win.height() - 2 * margin);
        const int x = std::clamp(o.anchor.left(), margin, std::max(margin, win.width() - margin - w));
        // Top plus height is used because QRect::bottom is one less. In a window of 800 by 600, a
        // panel of 200 by 150 for an 80 by 30 anchor at 700, 500 gets x 592; below, it would end
        // at 686, past 592, so it goes above at y 344.
        int y = o.anchor.top() + o.anchor.height() + gap;
        if (y + h > win.height() - margin) {
            const int above = o.anchor.top() - gap - h;
            y = above >= margin ? above : std::max(margin, win.height() - margin - h);
        }
        e.content->setGeometry(x, y, w, h);
        return;
    }
    }
}

void OverlayHost::relayout() {
    if (!m_window) return;
    setGeometry(m_window->rect());
    for (const Entry& e : m_entries) {
        if (e.barrier) e.barrier->setGeometry(rect());
        place(e);
    }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        if (m_entries.isEmpty()) return false;
        relayout();
        // Placed again once the contents have been laid out at the new size and refreshed for it
        // (their text wraps anew, their rows take the new width's density).
        m_placeAfterRefresh = true;
        QTimer::singleShot(0, this, [this] { relayout(); });
        return false;
    }
    // The window takes its density as it handles its resize, after the entries were placed: once
    // the controls below have measured themselves at it, the entries are placed again.
    if (watched == m_window && event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kDensityProperty) {
        if (!m_entries.isEmpty()) QTimer::singleShot(0, this, [this] { relayout(); });
        return false;
    }
    // A content's layout changed its size hint: Qt posts the request to its parent, this host.
    if (watched == this && event->type() == QEvent::LayoutRequest) {
        for (const Entry& e : m_entries)
            if (e.options.followContent) place(e);
        return false;
    }
    if (event->type() == QEvent::KeyPress && !m_entries.isEmpty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // A key press can reach the filter for objects that aren't widgets and for other windows
        // too. An open menu is a window of its own, so its Escape doesn't close the entry.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && w && w->window() == m_window) {
            Route* route = top();
            if (route && m_entries.last().options.dismissible) route->close();
            // Consumed even when the entry can't be dismissed, so that Escape doesn't act on the
            // page below.
            return true;
        }
    }
    return false;
}

void OverlayHost::onFocusChanged(QWidget*, QWidget* now) {
    // Keep keyboard focus inside the top entry while the page is blocked.
    if (m_entries.isEmpty() || !now || now->window() != m_window) return;
    QWidget* content = m_entries.last().content;
    if (!content || isInside(now, content)) return;
    QTimer::singleShot(0, this, [this, content = QPointer<QWidget>(content)] {
        // Checked again on the later turn, since by then the entry may have closed, another may
        // have opened above it, or the focus may be back inside.
        if (content && !m_entries.isEmpty() && m_entries.last().content == content) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !isInside(focus, content)) content->setFocus(Qt::TabFocusReason);
        }
    });
}

}  // namespace verdanel
