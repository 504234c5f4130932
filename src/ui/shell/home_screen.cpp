#include "ui/shell/home_screen.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_forms.h"
#include "ui/kit/quick_add_requests.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/width_forms.h"
#include "ui/kit/shortcut_bindings.h"
#include "ui/kit/tolva_icons.h"
#include "ui/shell/home_slots.h"
#include "ui/shell/nav_panel.h"

namespace verdanel {

namespace {

using namespace home_layout;

constexpr int kSlideMs = 240;
constexpr int kFloatMs = 180;
constexpr int kPaneFadeInMs = 180, kPaneCrossFadeMs = 120;
constexpr IconGlyph kMenuGlyph{0xE2F1};
constexpr IconGlyph kOutdatedGlyph{0xE2A1};
constexpr IconGlyph kNewVersionGlyph{0xE20D};

// A box painted in `bgAlt` with optional 1 px borders in `border`; its children are clipped to it.
class ShellBox : public QWidget {
public:
    explicit ShellBox(QWidget* parent) : QWidget(parent) {}
    bool borderLeft = false;
    bool borderRight = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvaTokens t = TolvaTokens::of(this);
        p.fillRect(rect(), t.bgAlt);
        if (borderRight) p.fillRect(QRect(width() - 1, 0, 1, height()), t.border);
        if (borderLeft) p.fillRect(QRect(0, 0, 1, height()), t.border);
    }
};

// The floating card of the unpinned sidebar: `bgAlt`, radius 16, a 1 px border and a solid shadow
// below in the colour of the last `raised` shadow.
class FloatingCard : public QWidget {
public:
    explicit FloatingCard(QWidget* parent) : QWidget(parent) { setContentsMargins(1, 1, 1, 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvaTokens t = TolvaTokens::of(this);
        const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -3.5);
        const QColor shadow = t.raised.isEmpty() ? t.edge : t.raised.last().color;
        QPainterPath under;
        under.addRoundedRect(face.translated(0, 3), 16, 16);
        p.fillPath(under, shadow);
        QPainterPath path;
        path.addRoundedRect(face, 16, 16);
        p.fillPath(path, t.bgAlt);
        p.setPen(QPen(t.border, 1));
        p.drawPath(path);
    }
};

// A full-width bar of the banner column.
class BannerBar : public QWidget {
public:
    BannerBar(QColor (*bg)(const TolvaTokens&), QWidget* parent) : QWidget(parent), m_bg(bg) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvaTokens t = TolvaTokens::of(this);
        p.fillRect(rect(), m_bg(t));
        p.fillRect(QRect(0, height() - 1, width(), 1), t.border);
    }

private:
    QColor (*m_bg)(const TolvaTokens&);
};

void setOpacity(QWidget* w, double opacity) {
    if (!w) return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

QLabel* bannerText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, TolvaTokens::of(parent).ink);
    label->setPalette(pal);
    return label;
}

// Removes a child at once from view; it is deleted once the current event is done with it.
void dropLater(QWidget* w) {
    if (!w) return;
    w->hide();
    w->deleteLater();
}

// The state of the page inside `shell` that keeps its place across the shells (kCarriedState).
QVariant carriedState(const QWidget* shell) {
    for (const QWidget* w : shell->findChildren<QWidget*>())
        if (QVariant state = w->property(kCarriedState); state.isValid()) return state;
    return {};
}

bool inside(const QWidget* outer, const QObject* obj) {
    auto* w = qobject_cast<const QWidget*>(obj);
    return outer && w && (w == outer || outer->isAncestorOf(w));
}

// Where a page that moves between the shells keeps the menu button: shown while it holds one.
const char* const kLeadingSlot = "homeLeadingSlot";

class LeadingSlot : public QWidget {
public:
    LeadingSlot() {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        hide();
    }
    void setButton(QWidget* button) {
        dropLater(m_button);
        m_button = button;
        if (button) layout()->addWidget(button);
        sync();
    }
    // Shows the slot while it holds the button (again after the page took it into its layout).
    void sync() { setVisible(m_button != nullptr); }

private:
    QPointer<QWidget> m_button;
};

}  // namespace

HomeScreen::HomeScreen(QWidget* parent, OneShotTimerFactory timers) : QWidget(parent) {
    setObjectName(keys::rootHome());
    // The shell holds the keyboard for its shortcuts, but is no stop of Tab itself.
    setFocusPolicy(Qt::ClickFocus);
    m_controller = AppScope::of<AppController>(this, [this] { refresh(); });

    HomeEnv env;
    QPointer<HomeScreen> self(this);
    env.width = [this] { return width(); };
    env.sidebarPinned = [this] { return m_controller ? m_controller->sidebarPinned() : true; };
    env.setSidebarPinned = [this](bool pinned) {
        if (m_controller) m_controller->setSidebarPinned(pinned);
    };
    env.listKind = [this](const QString& id) -> std::optional<QString> {
        if (!m_controller) return std::nullopt;
        const auto list = m_controller->listById(id);
        if (!list) return std::nullopt;
        return list->kind;
    };
    env.filterExists = [this](const QString& id) { return m_controller && m_controller->filterById(id).has_value(); };
    env.taskExists = [this](const QString& id) { return m_controller && m_controller->task(id).has_value(); };
    env.openListSettings = [this](const QString& listId) {
        auto& slot = homeSlots().listSettingsPage;
        if (slot) openPage(this, [slot, listId](QWidget* ctx) { return slot(listId, ctx); });
        else openNotBuilt(this, QStringLiteral("Ajustes de la lista"));
    };
    env.openMobileView = [this](const ViewRef& ref) { openMobileView(ref); };
    env.pushTaskDetail = [this](const QString& taskId) { pushTaskDetail(taskId); };
    env.changed = [self] {
        if (self) self->refresh();
    };
    m_model = std::make_unique<HomeModel>(env, timers ? timers : OneShotTimerFactory(makeQtOneShotTimer));

    m_banners = new QWidget(this);
    auto* bannerLayout = new QVBoxLayout(m_banners);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    bannerLayout->setSpacing(0);
    m_banners->hide();

    m_body = new QWidget(this);
    m_sidebar = new ShellBox(m_body);
    m_sidebar->setObjectName(keys::homeSidebar());
    m_pageHost = new QWidget(m_body);
    m_pageHost->setObjectName(keys::homePage());
    m_pane = new ShellBox(m_body);
    m_pane->setObjectName(keys::homePane());
    static_cast<ShellBox*>(m_pane)->borderLeft = true;
    m_hoverStrip = new QWidget(m_body);
    m_hoverStrip->setObjectName(keys::hoverStrip());
    m_hoverStrip->setAttribute(Qt::WA_Hover);
    m_hoverStrip->installEventFilter(this);
    m_floating = new FloatingCard(m_body);
    m_floating->setObjectName(keys::floatingMenu());
    m_floating->installEventFilter(this);
    auto* floatLayout = new QVBoxLayout(m_floating);
    floatLayout->setContentsMargins(1, 1, 1, 4);

    qApp->installEventFilter(this);
    bindShortcuts();

    if (m_controller) {
        connect(m_controller, &AppController::navigation, this, [this](const NavigationRequest& request) {
            m_model->apply(request);
        });
    }
    refresh();
}

HomeScreen::~HomeScreen() {
    if (qApp) qApp->removeEventFilter(this);
}

void HomeScreen::bindShortcuts() {
    m_shortcuts = new ShortcutBindings(this);
    auto quickAdd = [] { QuickAddRequests::instance().request(); };
    auto pin = [this] { m_model->togglePinned(); };
    for (Qt::KeyboardModifier mod : {Qt::ControlModifier, Qt::MetaModifier}) {
        m_shortcuts->bind(QKeyCombination(mod, Qt::Key_N), quickAdd);
        m_shortcuts->bind(QKeyCombination(mod, Qt::Key_Backslash), pin);
        m_shortcuts->bind(QKeyCombination(mod, Qt::Key_K), [this] { openCommandPalette(); });
    }
    m_shortcuts->bind(QKeyCombination(Qt::NoModifier, Qt::Key_Escape), [this] { m_model->escape(); });
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    for (int i = 0; i < 4; ++i)
        m_shortcuts->bind(QKeyCombination(Qt::ControlModifier, digits[i]), [this, i] {
            if (m_model->wide()) m_model->selectShortcut(i + 1);
        });
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
}

void HomeScreen::select(const ViewRef& ref, std::optional<ViewRef> backTo) { m_model->select(ref, std::move(backTo)); }
void HomeScreen::openTask(const QString& taskId) { m_model->openTask(taskId); }

void HomeScreen::selectMobileTab(int tab) {
    if (tab == m_model->mobileTab()) return;
    m_model->setMobileTab(tab);
    refresh();
}

void HomeScreen::pushTaskDetail(const QString& taskId, QWidget* moved) {
    auto& slot = homeSlots().taskDetailPage;
    if (!slot && !moved) {
        openNotBuilt(this, QStringLiteral("Detalle de la tarea"));
        return;
    }
    QPointer<QWidget> kept(moved);
    QPointer<QWidget> built;
    Route* route = openPage(this, [slot, taskId, kept, &built](QWidget* ctx) -> QWidget* {
        if (kept) {
            kept->setParent(ctx);
            kept->show();
            built = kept;
        } else if (slot) {
            built = slot(taskId, false, {}, ctx);
        }
        return built;
    }, {}, PageFollow::stay);
    m_pushedDetails.removeIf([](const PushedDetail& d) { return !d.route; });
    m_pushedDetails.append({QPointer<Route>(route), taskId, built});
}

Route* HomeScreen::pushMoved(QWidget* page, const QString& key) {
    QPointer<QWidget> moved(page);
    return openPage(this, [moved, key](QWidget* ctx) -> QWidget* {
        QWidget* box = nullptr;
        if (!key.isEmpty()) {
            box = new QWidget(ctx);
            box->setObjectName(key);
            auto* v = new QVBoxLayout(box);
            v->setContentsMargins(0, 0, 0, 0);
        }
        if (moved) {
            moved->setParent(box ? box : ctx);
            if (box) box->layout()->addWidget(moved);
            moved->show();
        }
        return box ? box : moved.data();
    }, {}, PageFollow::stay);
}

void HomeScreen::openMobileView(const ViewRef& ref) {
    // The window is wide again by the time the view opens: the wide shell shows it in place.
    if (m_model->wide()) {
        select(ref);
        return;
    }
    const HomeSlots& s = homeSlots();
    QPointer<HomeScreen> self(this);
    if (ref.is<HabitsViewRef>()) {
        SectionPageArgs args;
        args.initialHabitId = m_model->focusHabitId();
        args.leading = newLeadingSlot();
        auto slot = s.habitsPage;
        QPointer<QWidget> built;
        Route* route = openPage(this, [slot, args, &built](QWidget* ctx) -> QWidget* {
            auto* box = new QWidget(ctx);
            box->setObjectName(keys::mobileHabits());
            auto* v = new QVBoxLayout(box);
            v->setContentsMargins(0, 0, 0, 0);
            QWidget* page = slot ? slot(args, box) : notBuiltPage(QStringLiteral("Hábitos"), box);
            page->setProperty(kLeadingSlot, QVariant::fromValue<QObject*>(args.leading));
            built = page;
            v->addWidget(page);
            return box;
        }, {}, PageFollow::stay);
        // A page that has no place for the slot keeps it, hidden, among its children.
        if (args.leading->parentWidget() == this) {
            if (built) args.leading->setParent(built);
            else delete args.leading;
        }
        if (built) static_cast<LeadingSlot*>(args.leading)->sync();
        m_pushedViews.append({QPointer<Route>(route), ref, built, QString()});
        return;
    }
    if (ref.is<GardenViewRef>() || ref.is<HistoryViewRef>()) {
        // The island and progress are tabs: every pushed page goes first.
        if (Navigator* nav = Navigator::of(this))
            while (nav->canPop()) nav->pop();
        selectMobileTab(ref.is<GardenViewRef>() ? 1 : 2);
        return;
    }
    if (m_model->openAreaSettings(ref)) return;
    TaskPageArgs args;
    args.ref = ref;
    args.onOpenTask = [self](const QString& id) {
        if (self) self->openTask(id);
    };
    args.onOpenView = [self](const ViewRef& r) {
        if (self) self->openMobileView(r);
    };
    auto slot = s.taskListPage;
    QPointer<QWidget> built;
    Route* route = openPage(this, [slot, args, &built](QWidget* ctx) -> QWidget* {
        if (!slot) return notBuiltPage(QStringLiteral("Lista de tareas"), ctx);
        built = slot(args, ctx);
        return built;
    }, {}, PageFollow::stay);
    // Built without the menu button, the way back or an open task: in the wide shell it can stand
    // for the page of this view while the sidebar is pinned.
    m_pushedViews.append({QPointer<Route>(route), ref, built, viewKey(ref) + QStringLiteral("|p")});
}

void HomeScreen::leaveNarrowPages() {
    // The pages that are dialogs on a wide window leave the navigator as dialogs before the views go.
    followWindowWidth(window());
    Navigator* nav = Navigator::of(this);
    if (!nav || !nav->canPop()) return;
    QPointer<QWidget> page;
    for (const PushedView& pushed : std::as_const(m_pushedViews)) {
        if (!pushed.route) continue;
        m_returnView = pushed.ref;
        page = pushed.page;
        m_returnKey = pushed.wideKey;
    }
    m_pushedViews.clear();
    // A task's detail on top goes beside the page.
    QWidget* top = nav->currentPage();
    for (const PushedDetail& d : std::as_const(m_pushedDetails))
        if (d.route && d.route->content() == top) {
            m_returnTaskId = d.taskId;
            m_returnDetail = d.page;
        }
    m_pushedDetails.clear();
    // The pages leave their routes before the routes go, and wait hidden in the wide shell's places.
    if (page) {
        page->hide();
        page->setParent(m_pageHost);
    }
    m_returnPage = page;
    if (m_returnDetail) {
        m_returnDetail->hide();
        m_returnDetail->setParent(m_pane);
    }
    while (nav->canPop()) nav->pop();
}

QWidget* HomeScreen::newLeadingSlot() {
    // A child of the screen, hidden, until the page it is made for takes it.
    auto* slot = new LeadingSlot;
    slot->setParent(this);
    slot->hide();
    return slot;
}

void HomeScreen::fillLeadingSlot(QWidget* page, bool wide) {
    if (!page) return;
    auto* slot = static_cast<LeadingSlot*>(page->property(kLeadingSlot).value<QObject*>());
    if (!slot) return;
    slot->setButton(wide && !m_model->pinned() ? menuButton() : nullptr);
}

void HomeScreen::keepViewNarrowed() {
    const ViewRef view = m_model->view();
    const bool habits = view.is<HabitsViewRef>();
    // A dialog open over the wide shell is where the user is: the narrow shell opens under it at
    // its lists, as it opens on a narrow window (the page dialogs come above them as pages), and
    // the wide shell shows the view again once the window widens. The habits page moves all the
    // same, and so does a view with a task open beside it: the detail goes on as its pushed page
    // with the dialog over it, as a narrow window has the dialogs a detail opens over that detail.
    const std::optional<QString>& open = m_model->openTaskId();
    const bool detailBeside = open && m_paneContent && m_paneContentFor == open;
    if (OverlayHost* host = OverlayHost::of(this); !habits && !detailBeside && host && host->depth() > 0) return;
    if ((habits || isTaskView(view)) && m_page && m_pageKey == pageKey()) {
        // The page itself moves into the narrow shell, with what it shows: the habits page's day,
        // mode and filters, a list's scroll, its open steps and what is typed in it.
        QPointer<QWidget> page = m_page;
        if (habits) fillLeadingSlot(page, false);
        else page->setProperty("openTaskId", QString());
        Route* route = pushMoved(page, habits ? keys::mobileHabits() : QString());
        m_pushedViews.append({QPointer<Route>(route), view, page, habits ? QString() : m_pageKey});
    } else if (isTaskView(view) || habits) {
        // The island and progress are the shell's tabs (chosen before it was built); the others
        // are pushed above the tasks tab.
        openMobileView(view);
    }
    // The task open beside the page follows as the detail page above it: the pane's page itself.
    const std::optional<QString> task = m_model->takeOpenTask();
    QPointer<QWidget> detail = task && m_paneContentFor == task ? m_paneContent : nullptr;
    if (!task) return;
    m_paneContent = nullptr;
    m_paneContentFor.reset();
    const auto& place = homeSlots().placeTaskDetail;
    if (detail && place && place(detail, false, {})) {
        detail->setGraphicsEffect(nullptr);
        pushTaskDetail(*task, detail);
    } else {
        dropLater(detail);
        pushTaskDetail(*task);
    }
}

void HomeScreen::keepViewWidened() {
    leaveNarrowPages();  // done already when the window told of its new width first
    if (m_returnView) {
        m_carried = QVariant();
        const ViewRef view = *std::exchange(m_returnView, std::nullopt);
        QPointer<QWidget> page = std::exchange(m_returnPage, nullptr);
        const QString fits = std::exchange(m_returnKey, QString());
        select(view);
        // The page comes along where it was made for what the wide shell shows (the menu button,
        // the way back); else the wide shell builds its own.
        const bool habits = view.is<HabitsViewRef>();
        if (page && (habits || fits == pageKey())) {
            if (m_page && m_page != page) dropLater(m_page);
            m_page = page;
            m_pageKey = pageKey();
            if (habits) fillLeadingSlot(page, true);
            page->show();
        } else if (page) {
            dropLater(page);
        }
    } else if (m_model->mobileTab() == 1) {
        // Nothing pushed: the island's and progress's tabs have their wide pages; the lists hub
        // has none, so the wide shell shows what it showed last.
        select(GardenViewRef{});
    } else if (m_model->mobileTab() == 2) {
        select(HistoryViewRef{});
    }
    // A task's detail page on top goes beside the page, itself; where the window is too narrow
    // for the pane, a new detail page is pushed instead.
    if (!m_returnTaskId) return;
    const QString task = *std::exchange(m_returnTaskId, std::nullopt);
    QPointer<QWidget> detail = std::exchange(m_returnDetail, nullptr);
    const auto& place = homeSlots().placeTaskDetail;
    QPointer<HomeScreen> self(this);
    if (detail && m_model->detailBeside() && place &&
        place(detail, true, [self] { if (self) self->m_model->closeTask(); })) {
        dropLater(m_paneContent);
        m_paneContent = detail;
        m_paneContentFor = task;
        m_paneFade.jumpTo(1.0);
        setPaneOpacity();
        detail->show();
    } else {
        dropLater(detail);
    }
    m_model->openTask(task);
}

void HomeScreen::openSettings() {
    auto& slot = homeSlots().settingsScreen;
    if (slot) openPage(this, slot);
    else openNotBuilt(this, QStringLiteral("Ajustes"));
}

void HomeScreen::openCommandPalette() {
    // The palette belongs to the desktop shell.
    if (!m_model->wide()) return;
    auto& slot = homeSlots().commandPalette;
    if (slot) slot(this);
}

void HomeScreen::newMore() {
    struct Tile {
        const char* value;
        QString title;
        QString subtitle;
        char32_t glyph;
    };
    static const QList<Tile> tiles = {
        {"project", QStringLiteral("Proyecto"), QStringLiteral("Tiene un final · crece en la Isla"), 0xEBAF},
        {"habit", QStringLiteral("Hábito"), QStringLiteral("Rutina diaria, semanal o algo que quieres dejar"), 0xE7B5},
        {"list", QStringLiteral("Lista"), QStringLiteral("Para lo que no se acaba: compra, recados, ideas"), 0xE2F3},
        {"area", QStringLiteral("Área"), QStringLiteral("Agrupa listas y proyectos de una parte de tu vida"), 0xE467},
        {"filter", QStringLiteral("Lista inteligente"), QStringLiteral("Reúne tareas por etiquetas, fechas o personas"),
         0xE267},
    };
    QPointer<HomeScreen> self(this);
    showChoices(
        this,
        [](QWidget*) {
            QList<QWidget*> out;
            for (int i = 0; i < tiles.size(); ++i) {
                const Tile& t = tiles[i];
                if (i == tiles.size() - 1) {
                    auto* gap = new QWidget;
                    gap->setFixedHeight(12);
                    out << gap;
                }
                auto* row = new KitListTile(t.title, t.subtitle, IconGlyph{t.glyph});
                row->setObjectName(keys::withId(u"crear", QString::fromLatin1(t.value)));
                const QString value = QString::fromLatin1(t.value);
                QObject::connect(row, &QAbstractButton::clicked, row, [row, value] { closeRoute(row, QVariant(value)); });
                out << row;
            }
            return out;
        },
        [self](RouteResult result) {
            if (!self || !result) return;
            self->create(result->toString());
        },
        ChoicesOptions{QStringLiteral("Crear")});
}

void HomeScreen::create(const QString& kind) {
    HomeSlots& s = homeSlots();
    QPointer<HomeScreen> self(this);
    if (kind == QLatin1String("project")) {
        if (s.plantProject)
            s.plantProject(this, [self](const ViewRef& ref) {
                if (self) self->select(ref);
            });
        else openNotBuilt(this, QStringLiteral("Nuevo proyecto"));
    } else if (kind == QLatin1String("habit")) {
        if (s.showHabitEditor) s.showHabitEditor(this);
        else openNotBuilt(this, QStringLiteral("Nuevo hábito"));
    } else if (kind == QLatin1String("list")) {
        newList();
    } else if (kind == QLatin1String("area")) {
        if (s.createAreaFlow) s.createAreaFlow(this);
        else openNotBuilt(this, QStringLiteral("Nueva área"));
    } else if (kind == QLatin1String("filter")) {
        newFilter();
    }
}

void HomeScreen::newList() {
    auto& slot = homeSlots().showListComposer;
    if (!slot) {
        openNotBuilt(this, QStringLiteral("Nueva lista"));
        return;
    }
    QPointer<HomeScreen> self(this);
    slot(this, [self](std::optional<NewListResult> result) {
        if (!self || !result || !self->m_controller) return;
        const QString id = self->m_controller->createList(result->name, result->emoji);
        if (!id.isEmpty()) self->select(ListViewRef{id});
    });
}

void HomeScreen::newFilter() {
    auto& slot = homeSlots().editFilter;
    if (!slot) {
        openNotBuilt(this, QStringLiteral("Nueva lista inteligente"));
        return;
    }
    QPointer<HomeScreen> self(this);
    slot(this, std::nullopt, [self](std::optional<QString> filterId) {
        if (self && filterId) self->select(FilterViewRef{*filterId});
    });
}

QWidget* HomeScreen::menuButton() {
    auto* button = new KitButton(ButtonVariant::icon);
    button->setObjectName(keys::showMenu());
    button->setGlyph(kMenuGlyph);
    button->setToolTip(home_text::kPinMenu.toHtmlEscaped());
    button->installEventFilter(this);
    connect(button, &QAbstractButton::clicked, this, [this] { m_model->togglePinned(); });
    return button;
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave: {
        const bool hoverable = watched == m_hoverStrip || watched == m_floating ||
                               watched->objectName() == keys::showMenu();
        if (hoverable && inside(this, watched)) m_model->hoverMenu(event->type() == QEvent::Enter);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        if (m_model->floatingOpen() && inside(m_pageHost, watched)) m_model->dismissPeek();
        break;
    case QEvent::Resize:
        // Hidden under pushed pages, this screen hears of a wider window only from the window.
        if (watched == window() && m_mobile && window()->width() >= home_layout::kDesktopWidth) leaveNarrowPages();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void HomeScreen::animateTo(Transition<double>& value, double target, int ms) {
    // Before the screen is first shown everything takes its place at once.
    if (m_animsKnown) value.animateTo(target, ms);
    else if (value.running() || value.target() != target) value.jumpTo(target);
}

void HomeScreen::paneFrame() {
    layoutParts();
    if (!m_paneW.running()) m_model->paneAnimationEnded();
}

void HomeScreen::setPaneOpacity() { setOpacity(m_paneContent, m_paneFade.value()); }

void HomeScreen::fadePaneLeaving() {
    if (!m_paneSnapshot) return;
    const double opacity = m_paneLeaving.value();
    if (opacity > 0) m_paneSnapshot->setOpacity(opacity);
    else m_paneSnapshot->deleteLater();
}

void HomeScreen::refresh() {
    // A change made while refreshing (an animation ending at once) is applied by one more round.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    // The shells' reads may meet an unreadable data file, here in an event handler of this screen
    // (its resize, a tab's timer, the controller's change): the failure stops at this screen, which
    // shows its error state, instead of unwinding through Qt's event dispatch.
    AppScope::runRefresh(this, [this] {
        do {
            m_refreshAgain = false;
            refreshOnce();
        } while (m_refreshAgain);
    });
    m_refreshing = false;
}

void HomeScreen::refreshOnce() {
    // While the screen shows, changes animate (the first change after it was shown too).
    m_animsKnown = isVisible();
    m_model->prepareBuild();
    rebuildBanners();
    if (m_model->wide()) {
        // The narrow shell goes with its tab's state (the hub's folded areas); the tab stays, and
        // the view it showed becomes the wide shell's.
        const bool widening = m_mobile != nullptr;
        if (widening) m_carried = carriedState(m_mobile);
        dropLater(m_mobile);
        m_mobile = nullptr;
        if (widening) keepViewWidened();
        m_shownWide = true;
        for (QWidget* w : {m_sidebar, m_pageHost, m_pane}) w->show();
        const bool pinned = m_model->pinned();
        static_cast<ShellBox*>(m_sidebar)->borderRight = pinned;
        animateTo(m_sidebarW, pinned ? kSidebarWidth : 0, kSlideMs);
        animateTo(m_paneW, m_model->paneOpen() ? kDetailWidth : 0, kSlideMs);
        m_hoverStrip->setVisible(!pinned);
        m_floating->setVisible(!pinned);
        const bool peeking = m_model->floatingOpen();
        animateTo(m_floatT, peeking ? 1.0 : 0.0, kFloatMs);
        m_floating->setAttribute(Qt::WA_TransparentForMouseEvents, !peeking);
        rebuildSidebar();
        rebuildPage();
        rebuildPane();
        rebuildFloating();
    } else {
        // Narrowed from the wide shell: the narrow one opens on the same view.
        const bool narrowing = std::exchange(m_shownWide, false);
        QPointer<QWidget> carried;
        if (narrowing) {
            const ViewRef& view = m_model->view();
            m_model->setMobileTab(view.is<GardenViewRef>() ? 1 : view.is<HistoryViewRef>() ? 2 : 0);
            // The island's and progress's own page goes on as the narrow shell's tab, with what it
            // showed; the menu button stays behind, hidden, as the narrow shell has no sidebar.
            if ((view.is<GardenViewRef>() || view.is<HistoryViewRef>()) && m_page && m_pageKey == pageKey() &&
                !m_mobile) {
                carried = std::exchange(m_page, nullptr);
                m_pageKey.clear();
                if (QWidget* menu = carried->findChild<QWidget*>(keys::showMenu())) menu->hide();
            }
        }
        for (QWidget* w : {m_sidebar, m_pageHost, m_pane, m_hoverStrip, m_floating}) w->hide();
        if (!m_mobile) {
            auto& slot = homeSlots().mobileShell;
            QPointer<HomeScreen> self(this);
            MobileShellArgs args;
            args.tab = m_model->mobileTab();
            args.selectTab = [self](int tab) {
                if (self) self->selectMobileTab(tab);
            };
            args.openView = [self](const ViewRef& ref) {
                if (self) self->openMobileView(ref);
            };
            args.openTask = [self](const QString& id) {
                if (self) self->openTask(id);
            };
            args.onNewMore = [self] {
                if (self) self->newMore();
            };
            args.onSettings = [self] {
                if (self) self->openSettings();
            };
            args.page = carried;
            m_mobile = slot ? slot(args, m_body)
                            : notBuiltPage(QStringLiteral("Vista para pantallas estrechas"), m_body);
        }
        m_mobile->setProperty("mobileTab", m_model->mobileTab());
        m_mobile->show();
        if (narrowing) {
            // The pages pushed under a dialog leave the keyboard in it.
            OverlayHost* host = OverlayHost::of(this);
            const QPointer<QWidget> focus = window()->focusWidget();
            const bool inDialog = focus && host && host->isAncestorOf(focus);
            keepViewNarrowed();
            // The dialogs open over the wide shell come as pages above the view.
            followWindowWidth(window());
            if (inDialog && focus && focus->window() == window() && window()->focusWidget() != focus)
                focus->setFocus(Qt::OtherFocusReason);
        }
    }
    m_animsKnown = isVisible();
    layoutParts();
    update();
}

void HomeScreen::rebuildBanners() {
    HomeBanners wanted = m_controller ? homeBanners(m_controller->serverInfo(), m_controller->updateDismissed())
                                      : HomeBanners{};
#ifndef Q_OS_WIN
    // The release announces a Windows download only: other builds have nothing to offer.
    wanted.update.reset();
#endif
    if (m_bannersBuilt && wanted == m_bannerState) return;
    m_bannersBuilt = true;
    m_bannerState = wanted;
    auto* layout = static_cast<QVBoxLayout*>(m_banners->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const TolvaTokens t = TolvaTokens::of(this);
    auto bar = [&](QColor (*bg)(const TolvaTokens&), IconGlyph glyph, QColor ink, const QString& text) {
        auto* b = new BannerBar(bg, m_banners);
        auto* row = new QHBoxLayout(b);
        row->setContentsMargins(16, 10, 12, 11);
        row->setSpacing(12);
        row->addWidget(new TolvaIcon(glyph, 20, ink, {}, b));
        row->addWidget(bannerText(text, b), 1);
        layout->addWidget(b);
        return std::pair{b, row};
    };
    if (wanted.serverOutdated) {
        auto [b, row] = bar([](const TolvaTokens& t) { return t.warnSoft; }, kOutdatedGlyph, t.warn,
                            home_text::kServerOutdated);
        b->setObjectName(keys::serverOutdated());
    }
    if (wanted.update) {
        auto [b, row] = bar([](const TolvaTokens& t) { return t.accentSoft; }, kNewVersionGlyph, t.accent,
                            home_text::newVersion(wanted.update->version));
        b->setObjectName(keys::newVersion());
        auto* update = new KitButton(ButtonVariant::text, home_text::kUpdate, b);
        update->setObjectName(keys::newVersionUpdate());
        const QString url = wanted.update->url;
        connect(update, &QAbstractButton::clicked, this, [url] {
            if (const auto address = updateAddress(url)) QDesktopServices::openUrl(QUrl(*address));
        });
        auto* close = new KitButton(ButtonVariant::icon, {}, b);
        close->setObjectName(keys::newVersionClose());
        close->setGlyph(glyph::kClose);
        close->setToolTip(home_text::kCloseNotice.toHtmlEscaped());
        connect(close, &QAbstractButton::clicked, this, [this] {
            if (m_controller) m_controller->dismissUpdate();
        });
        row->addWidget(update);
        row->addWidget(close);
    }
    m_banners->setVisible(wanted.serverOutdated || wanted.update);
}

void HomeScreen::rebuildSidebar() {
    const bool pinned = m_model->pinned();
    if (!pinned) {
        dropLater(m_sidebarPanel);
        m_sidebarPanelFor.reset();
        return;
    }
    if (m_sidebarPanel && m_sidebarPanelFor == m_model->view()) return;
    // Another view: the panel marks it in place (what it shows stays, scroll and hover included).
    if (auto* panel = qobject_cast<NavPanel*>(m_sidebarPanel.data())) {
        panel->setCurrent(m_model->view());
        m_sidebarPanelFor = m_model->view();
        return;
    }
    dropLater(m_sidebarPanel);
    auto& slot = homeSlots().navigationPanel;
    if (!slot) {
        m_sidebarPanel = notBuiltPage(QStringLiteral("Panel de navegación"), m_sidebar);
    } else {
        NavigationPanelArgs args;
        args.current = m_model->view();
        args.onSelect = [this](const ViewRef& r) { select(r); };
        args.onSettings = [this] { openSettings(); };
        args.onNewMore = [this] { newMore(); };
        args.onCreate = [this](const QString& kind) { create(kind); };
        args.onPalette = [this] { openCommandPalette(); };
        args.onTogglePin = [this] { m_model->togglePinned(); };
        m_sidebarPanel = slot(args, m_sidebar);
    }
    m_sidebarPanelFor = m_model->view();
    m_sidebarPanel->show();
}

void HomeScreen::rebuildFloating() {
    const bool holds = !m_model->pinned() && m_model->floatingHoldsPanel();
    if (!holds) {
        dropLater(m_floatingPanel);
        m_floatingPanelFor.reset();
        return;
    }
    if (m_floatingPanel && m_floatingPanelFor == m_model->view()) return;
    dropLater(m_floatingPanel);
    auto& slot = homeSlots().navigationPanel;
    if (!slot) {
        m_floatingPanel = notBuiltPage(QStringLiteral("Panel de navegación"), m_floating);
    } else {
        NavigationPanelArgs args;
        args.current = m_model->view();
        args.floating = true;
        args.onSelect = [this](const ViewRef& r) {
            m_model->dismissPeek();
            select(r);
        };
        args.onSettings = [this] {
            m_model->dismissPeek();
            openSettings();
        };
        args.onNewMore = [this] {
            m_model->dismissPeek();
            newMore();
        };
        args.onCreate = [this](const QString& kind) {
            m_model->dismissPeek();
            create(kind);
        };
        args.onPalette = [this] {
            m_model->dismissPeek();
            openCommandPalette();
        };
        args.onTogglePin = [this] { m_model->togglePinned(); };
        m_floatingPanel = slot(args, m_floating);
    }
    m_floating->layout()->addWidget(m_floatingPanel);
    m_floatingPanelFor = m_model->view();
    m_floatingPanel->show();
}

QString HomeScreen::pageKey() const {
    return viewKey(m_model->view()) + (m_model->pinned() ? QStringLiteral("|p") : QStringLiteral("|u")) +
           (m_model->backTo() ? QStringLiteral("|b") + viewKey(*m_model->backTo()) : QString());
}

void HomeScreen::rebuildPage() {
    const ViewRef& view = m_model->view();
    const bool pinned = m_model->pinned();
    const QString key = pageKey();
    // A page carried over from the narrow shell is made anew with what that one showed.
    const QVariant carried = std::exchange(m_carried, QVariant());
    if (m_page && key == m_pageKey && !carried.isValid()) {
        // The page stays across tasks opened beside it; it follows the open task by this property.
        m_page->setProperty("openTaskId", m_model->openTaskId().value_or(QString()));
        return;
    }
    dropLater(m_page);
    m_pageKey = key;
    QWidget* leading = pinned ? nullptr : menuButton();
    const HomeSlots& s = homeSlots();
    QPointer<HomeScreen> self(this);
    // The pages of the tasks, the island and progress move into the narrow shell when the window
    // narrows: what they open goes the way of the shell they are in then.
    auto openViewInShell = [self](std::optional<ViewRef> back) {
        return [self, back](const ViewRef& r) {
            if (!self) return;
            if (self->m_model->wide()) self->select(r, back);
            else self->openMobileView(r);
        };
    };
    auto openTaskFn = [self](const QString& id) {
        if (self) self->openTask(id);
    };
    QWidget* page = nullptr;
    LeadingSlot* habitsLeading = nullptr;
    if (isTaskView(view)) {
        if (s.taskListPage) {
            TaskPageArgs args;
            args.ref = view;
            args.onOpenTask = openTaskFn;
            args.onOpenView = openViewInShell(std::nullopt);
            args.leading = leading;
            args.openTaskId = m_model->openTaskId();
            if (m_model->backTo()) {
                const ViewRef back = *m_model->backTo();
                args.onBack = [self, back] {
                    if (self) self->select(back);
                };
                args.backLabel = m_model->backLabel(m_controller ? m_controller->islandName() : QString());
            }
            page = s.taskListPage(args, m_pageHost);
        } else {
            page = notBuiltPage(QStringLiteral("Lista de tareas"), m_pageHost);
        }
    } else {
        SectionPageArgs args;
        args.leading = leading;
        std::function<QWidget*(const SectionPageArgs&, QWidget*)> slot;
        QString what;
        if (view.is<HabitsViewRef>()) {
            args.initialHabitId = m_model->focusHabitId();
            // The habits page moves between the shells: its menu button has a slot of its own.
            habitsLeading = static_cast<LeadingSlot*>(newLeadingSlot());
            if (leading) habitsLeading->setButton(leading);
            leading = nullptr;
            args.leading = habitsLeading;
            slot = s.habitsPage;
            what = QStringLiteral("Hábitos");
        } else if (view.is<GardenViewRef>()) {
            args.onOpenView = openViewInShell(ViewRef(GardenViewRef{}));
            args.carried = carried;
            // Its search control shows in the narrow shell only.
            args.onSearch = [self] {
                if (self) self->openMobileView(SearchViewRef{QString()});
            };
            slot = s.gardenView;
            what = QStringLiteral("Isla");
        } else {
            args.onOpenTask = openTaskFn;
            args.onOpenView = openViewInShell(ViewRef(HistoryViewRef{}));
            args.carried = carried;
            slot = s.progressPage;
            what = QStringLiteral("Evolución");
        }
        page = slot ? slot(args, m_pageHost) : notBuiltPage(what, m_pageHost);
    }
    // A page that has no place for the menu button still lets the sidebar be shown.
    if (leading && !leading->parent()) {
        leading->setParent(page);
        leading->move(12, 12);
    }
    if (habitsLeading) {
        if (habitsLeading->parentWidget() == this) {
            habitsLeading->setParent(page);
            habitsLeading->move(12, 12);
        }
        habitsLeading->sync();
        page->setProperty(kLeadingSlot, QVariant::fromValue<QObject*>(habitsLeading));
    }
    m_page = page;
    m_page->show();
}

void HomeScreen::rebuildPane() {
    const std::optional<QString> want = m_model->paneHasContent() ? m_model->paneTaskId() : std::nullopt;
    const bool open = m_model->paneOpen();
    if (want == m_paneContentFor && (m_paneContent || !want)) {
        // A refresh mid-way lets the fade go on towards the same end; a closing pane hides it.
        if (open) animateTo(m_paneFade, 1.0, kPaneFadeInMs);
        else m_paneFade.jumpTo(0.0);
        return;
    }
    // Another task in the open pane cross-fades: the old content's picture fades out above the new.
    const bool replacing = open && m_paneContent && want && m_animsKnown && TolvaMotion::ofMs(kPaneCrossFadeMs) > 0;
    if (replacing) {
        delete m_paneSnapshot;
        m_paneSnapshot = new FadeSnapshot(m_paneContent, TolvaTokens::of(this).bg, m_pane);
        m_paneSnapshot->setObjectName(keys::homePaneLeaving());
        m_paneLeaving.jumpTo(1.0);
        m_paneLeaving.animateTo(0.0, kPaneCrossFadeMs);
    }
    dropLater(m_paneContent);
    m_paneContentFor = want;
    if (!want) return;
    auto& slot = homeSlots().taskDetailPage;
    QPointer<HomeScreen> self(this);
    m_paneContent = slot ? slot(*want, true, [self] { if (self) self->m_model->closeTask(); }, m_pane)
                         : notBuiltPage(QStringLiteral("Detalle de la tarea"), m_pane);
    // A first task fades in; one replacing another shows at once under the fading picture.
    if (!open) m_paneFade.jumpTo(0.0);
    else if (replacing) m_paneFade.jumpTo(1.0);
    else {
        m_paneFade.jumpTo(0.0);
        animateTo(m_paneFade, 1.0, kPaneFadeInMs);
    }
    setPaneOpacity();
    m_paneContent->show();
    if (m_paneSnapshot) m_paneSnapshot->raise();
}

void HomeScreen::layoutParts() {
    int top = 0;
    if (m_banners->isVisible()) {
        const int h = m_banners->sizeHint().height();
        m_banners->setGeometry(0, 0, width(), h);
        top = h;
    }
    m_body->setGeometry(0, top, width(), height() - top);
    const int h = m_body->height();
    // Shown or not: the narrow shell is built hidden under the page pushed over it when the window
    // narrows with a view open, and shows at this size when that page goes.
    if (m_mobile && !m_mobile->isHidden()) m_mobile->setGeometry(m_body->rect());
    const int sw = int(m_sidebarW.value() + 0.5);
    const int pw = int(m_paneW.value() + 0.5);
    m_sidebar->setGeometry(0, 0, sw, h);
    if (m_sidebarPanel) m_sidebarPanel->setGeometry(0, 0, kSidebarWidth - (m_model->pinned() ? 1 : 0), h);
    m_pane->setGeometry(width() - pw, 0, pw, h);
    if (m_paneContent) m_paneContent->setGeometry(1, 0, kDetailWidth - 1, h);
    m_pageHost->setGeometry(sw, 0, std::max(0, width() - sw - pw), h);
    // A habits page carried into the narrow shell is laid out there, not in the wide page's place.
    if (m_page && m_page->parentWidget() == m_pageHost) m_page->setGeometry(m_pageHost->rect());
    m_hoverStrip->setGeometry(0, 0, kHoverStripWidth, h);
    const double floatT = m_floatT.value();
    const int fx = 8 - int(1.1 * kSidebarWidth * (1.0 - floatT));
    m_floating->setGeometry(fx, 8, kSidebarWidth, std::max(0, h - 16));
    setOpacity(m_floating, floatT);
    m_hoverStrip->raise();
    m_floating->raise();
}

}  // namespace verdanel
