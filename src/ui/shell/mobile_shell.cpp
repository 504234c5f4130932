/*
 * Puts one of three pages above a tab bar and swaps it when the widget's tab property changes. A
 * tap on the bar or a back action doesn't switch the page directly: it calls selectTab, and the
 * shell follows once the property is set, through event, showTab and buildContent. tabContent
 * makes the page, using at most once a page handed over in the arguments. An event filter on the
 * whole application listens for back, so window, route and tab are checked before it is taken.
 */
#include "ui/shell/mobile_shell.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/navigator.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/shell/lists_hub.h"

namespace verdanel {

namespace {

const char* const kTabProperty = "mobileTab";

// A tab page as its own key's holder, filling it.
QWidget* holder(const QString& key, QWidget* page, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(key);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    // Reparenting hides a widget that was visible, so a page moved in from elsewhere needs its own
    // show() afterwards.
    page->setParent(box);
    v->addWidget(page);
    return box;
}

}  // namespace

MobileShell::MobileShell(MobileShellArgs args, QWidget* parent) : QWidget(parent), m_args(std::move(args)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_contentHost = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(m_contentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_contentHost, 1);
    const QList<KitDestination> tabs = {
        {IconGlyph{0xEADD}, QStringLiteral("Tareas"), keys::mobileTabLists(), 16},
        {IconGlyph{0xEE07}, QStringLiteral("Isla"), keys::mobileTabGarden(), 16},
        {IconGlyph{0xE157}, QStringLiteral("Evolución"), keys::mobileTabHistory(), 16},
    };
    QPointer<MobileShell> self(this);
    m_bar = new KitNavigationBar(tabs, m_args.tab, [self](int i) {
        // On a later turn: the tab's content goes, and the button pressed may be inside it.
        QTimer::singleShot(0, self.data(), [self, i] {
            if (self && self->m_args.selectTab) self->m_args.selectTab(i);
        });
    }, this);
    m_bar->setObjectName(keys::mobileTabs());
    v->addWidget(m_bar);
    // Setting the property sends the change event at once, so event() already runs showTab here;
    // the bar and the content host must exist by then. The showTab call below then finds the tab
    // in place and returns.
    setProperty(kTabProperty, m_args.tab);
    showTab(m_args.tab);
    AppScope::of<AppController>(this, [this] { refresh(); });
    qApp->installEventFilter(this);
}

MobileShell::~MobileShell() {
    if (qApp) qApp->removeEventFilter(this);
}

bool MobileShell::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kTabProperty)
        showTab(property(kTabProperty).toInt());
    return QWidget::event(event);
}

void MobileShell::showTab(int tab) {
    tab = std::clamp(tab, 0, 2);
    // m_content turns null when the page is deleted elsewhere, so the same tab is then built
    // again. refresh() skips this test by calling buildContent directly.
    if (tab == m_tab && m_content) return;
    m_tab = tab;
    m_bar->setSelected(tab);
    buildContent();
}

void MobileShell::buildContent() {
    if (m_content) {
        // Deletion waits for the event loop, because the call may come from inside the old page.
        // Hiding it first takes it out of the layout, so the two pages don't share the space
        // meanwhile.
        m_content->hide();
        m_content->deleteLater();
    }
    // Built on a change of the tab property too (an event of this widget): a read that fails leaves
    // the tab's error state in its place instead of unwinding through Qt's event dispatch.
    QWidget* page = AppScope::buildPage(m_contentHost, [this](QWidget* parent) { return tabContent(parent); });
    m_contentHost->layout()->addWidget(page);
    m_content = page;
    page->show();
}

QWidget* MobileShell::tabContent(QWidget* parent) {
    const HomeSlots& s = homeSlots();
    const auto openView = m_args.openView;
    QWidget* page = nullptr;
    // The handed-over page can be used once: the pointer is cleared here, so later builds make
    // their own page.
    QWidget* carried = std::exchange(m_args.page, nullptr);
    if (carried && m_tab != m_args.tab) {
        carried->deleteLater();
        carried = nullptr;
    }
    if (m_tab == 0) {
        ListsHubArgs hub;
        hub.onOpen = openView;
        hub.onCreate = m_args.onNewMore;
        hub.onSettings = m_args.onSettings;
        auto* c = AppScope::read<AppController>(this);
        const std::optional<TaskList> inbox = c && c->store() ? c->inbox() : std::nullopt;
        m_hubCapture = inbox.has_value();
        if (inbox) {
            const QString inboxId = inbox->id;
            // Captures copies and not the shell, so it doesn't depend on the shell still existing
            // after the view opens; the timer hangs on qApp for the same reason.
            hub.onQuickCapture = [openView, inboxId] {
                if (openView) openView(ListViewRef{inboxId});
                // Once the inbox's page is on screen it answers the request with its quick-add sheet.
                QTimer::singleShot(0, qApp, [] { QuickAddRequests::instance().request(); });
            };
        }
        page = new MobileListsHub(hub, parent);
    } else if (carried) {
        // The wide shell's page, moved in with its state.
        page = holder(m_tab == 1 ? keys::mobileGarden() : keys::mobileHistory(), carried, parent);
        carried->show();
    } else if (m_tab == 1) {
        SectionPageArgs args;
        args.onOpenView = openView;
        args.onSearch = [openView] {
            if (openView) openView(SearchViewRef{QString()});
        };
        QWidget* garden = s.gardenView ? s.gardenView(args, nullptr) : notBuiltPage(QStringLiteral("Isla"));
        page = holder(keys::mobileGarden(), garden, parent);
    } else {
        SectionPageArgs args;
        args.onOpenView = openView;
        args.onOpenTask = m_args.openTask;
        QWidget* progress =
            s.progressPage ? s.progressPage(args, nullptr) : notBuiltPage(QStringLiteral("Evolución"));
        page = holder(keys::mobileHistory(), progress, parent);
    }
    return page;
}

void MobileShell::refresh() {
    // The hub's quick capture follows the inbox: it may arrive with the first sync.
    if (m_tab != 0) return;
    auto* c = AppScope::read<AppController>(this);
    if (!c || !c->store()) return;
    // With no inbox at first the flag is false; when one arrives, true != false and the hub is
    // rebuilt with its capture callback.
    if (c->inbox().has_value() != m_hubCapture) buildContent();
}

bool MobileShell::isCurrentRoute() const {
    if (OverlayHost* host = OverlayHost::of(this); host && host->depth() > 0) return false;
    if (Navigator* nav = Navigator::of(this)) {
        QWidget* top = nav->currentPage();
        // The shell may sit inside the page on top, so an ancestor of it counts as current too.
        if (top && top != this && !top->isAncestorOf(this)) return false;
    }
    return true;
}

bool MobileShell::back(bool act) {
    // With act false this only tells whether the shell would take the action, which the
    // ShortcutOverride step needs.
    if (!isVisible() || !isCurrentRoute() || m_tab == 0) return false;
    if (act && m_args.selectTab) m_args.selectTab(0);
    return true;
}

bool MobileShell::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == window() && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton)
            return back(true);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys can carry the keypad modifier, so it is masked out. Alt+Shift+Left still fails,
    // since the remainder must be exactly Alt.
    if (key->key() != Qt::Key_Left || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window()) return false;
    // A key travels from the focused widget up to its parents; only its first delivery counts.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? w != focus : !w->isWindow()) return false;
    if (type == QEvent::ShortcutOverride) {
        // Qt sends ShortcutOverride ahead of the key press. Accepting it keeps a shortcut on the
        // same keys from firing, and the press that follows does the switch, so acting here would
        // do it twice.
        if (!back(false)) return false;
        event->accept();
        return true;
    }
    return back(true);
}

}  // namespace verdanel
