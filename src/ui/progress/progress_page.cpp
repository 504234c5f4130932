/*
 * Shows the progress page: a header with title, tab switch and island button above one tab at a
 * time. The page owns the chosen tab and period and passes period changes on to the tab being
 * shown, or builds the tab anew if it cannot follow. A single period navigator is lent to each tab
 * that takes one and must be taken back before that tab is deleted. The header is rearranged when
 * the window crosses a width limit, and header and body are positioned by hand in place().
 */
#include "ui/progress/progress_page.h"

#include "state/app_controller.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/tolva_type.h"
#include "ui/progress/history_view.h"
#include "ui/progress/period_navigator.h"
#include "ui/progress/progress_page_slots.h"
#include "ui/progress/progress_stats_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

// One table for the whole program, created on first use and returned by reference so that it can
// be filled in. buildTab reads it each time, so an entry set later takes effect with the next tab
// built.
ProgressPageSlots& progressPageSlots() {
    static ProgressPageSlots table;
    return table;
}

namespace {

// Compared with the width of the window, whereas kMaxWidth limits the content inside the page.
constexpr int kWideWindowWidth = 840;
constexpr int kMaxWidth = 880;

// Goes through the controller's clock when there is one in scope, so that the page follows the
// application's idea of the present; otherwise a default Now is used.
dates::Now nowOf(const QWidget* w) {
    auto* c = AppScope::read<AppController>(w);
    return c ? dates::Now(c->clock()) : dates::Now();
}

}  // namespace

ProgressPage::ProgressPage(const SectionPageArgs& args, QWidget* parent)
    : ProgressPage(args.onOpenTask, args.onOpenView, args.leading, parent, args.carried) {}

// The keys and the integer form of the enums must match what the constructor reads back from
// carried.
QVariant ProgressPage::carriedState() const {
    return QVariantMap{{u"tab"_s, int(m_tab)}, {u"kind"_s, int(m_period.kind())}, {u"start"_s, m_period.start()}};
}

ProgressPage::ProgressPage(std::function<void(const QString&)> onOpenTask, std::function<void(const ViewRef&)> onOpenView,
                           QWidget* leading, QWidget* parent, const QVariant& carried)
    : QWidget(parent), m_onOpenTask(std::move(onOpenTask)), m_onOpenView(std::move(onOpenView)), m_leading(leading),
      m_period(ProgressPeriod::current(PeriodKind::week, nowOf(parent))) {
    // The tab and period the same page showed in the other shell.
    if (const QVariantMap from = carried.toMap(); !from.isEmpty()) {
        const QDate start = from.value(u"start"_s).toDate();
        const int kind = from.value(u"kind"_s).toInt();
        // The numbers are checked before they are cast to an enum, since the variant may lack a
        // key or hold another value. If the check fails, the current week set above stays.
        if (start.isValid() && kind >= int(PeriodKind::week) && kind <= int(PeriodKind::year))
            m_period = ProgressPeriod::containing(PeriodKind(kind), start);
        const int tab = from.value(u"tab"_s).toInt();
        if (tab >= int(ProgressTab::resumen) && tab <= int(ProgressTab::logros)) m_tab = ProgressTab(tab);
    }
    setObjectName(keys::progressPage());
    m_header = new QWidget(this);
    m_header->setMaximumWidth(kMaxWidth);
    m_headerColumn = new QVBoxLayout(m_header);
    m_headerColumn->setSpacing(12);
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(0);
    m_headerColumn->addLayout(m_titleRow);
    if (leading) leading->setParent(m_header);
    // The colour is left unset here because refresh() applies both font and ink from the theme.
    m_title = plainLabel(u"Evolución"_s, TolvaType::titleStyle(QColor(), 28), m_header);
    m_title->setObjectName(keys::progressTitle());
    m_title->setWordWrap(false);
    m_island = new KitButton(ButtonVariant::outlined, u"Isla"_s, m_header);
    m_island->setObjectName(keys::progressIsland());
    m_island->setGlyph(IconGlyph{60935});
    connect(m_island, &QAbstractButton::clicked, this, [this] {
        if (m_onOpenView) m_onOpenView(ViewRef(GardenViewRef{}));
    });

    m_body = new QWidget(this);
    m_body->setMaximumWidth(kMaxWidth);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);

    // Starts as a hidden child of the page until a tab takes it. Its callback leads to setPeriod,
    // which in turn updates the navigator; the equality test there ends the circle.
    m_navigator = new PeriodNavigator(m_period, [this](const ProgressPeriod& p) { setPeriod(p); }, this);
    m_navigator->hide();

    // refresh() uses the title and the island button, so this comes after both exist.
    AppScope::of(this, [this] { refresh(); });
    // Needs the header and the body, as it ends by placing both. buildTab then needs the navigator
    // and the body's layout.
    arrangeHeader();
    buildTab();
    refresh();
}

// Updates the tab in place where it can, so its widget is kept. A tab of none of the three known
// types is rebuilt for the new period, except the achievements tab, which is not given a period at
// all.
void ProgressPage::setPeriod(const ProgressPeriod& period) {
    if (period == m_period) return;
    m_period = period;
    m_navigator->setPeriod(period);
    if (auto* stats = qobject_cast<ProgressStatsTab*>(m_tabWidget.data())) {
        stats->setPeriod(period);
    } else if (auto* history = qobject_cast<HistoryView*>(m_tabWidget.data())) {
        history->setPeriod(period);
    } else if (auto* follower = dynamic_cast<ProgressPeriodTab*>(m_tabWidget.data())) {
        follower->setPeriod(period);
    } else if (m_tab != ProgressTab::logros) {
        buildTab();
    }
}

void ProgressPage::setTab(ProgressTab tab) {
    if (tab == m_tab) return;
    // Set before the switch is updated, so a callback from the switch finds the tab unchanged and
    // returns at once.
    m_tab = tab;
    if (m_tabs) m_tabs->setValue(int(tab));
    buildTab();
}

// A parent widget deletes its children, so without this the navigator would die with the tab that
// holds it.
void ProgressPage::takeNavigatorBack() {
    if (m_navigator->parentWidget() != this) {
        m_navigator->hide();
        m_navigator->setParent(this);
    }
}

void ProgressPage::buildTab() {
    if (m_tabWidget) {
        QWidget* old = m_tabWidget;
        old->hide();
        // Must come before the delete. It also keeps the navigator alive when the rebuild was
        // started from its own callback.
        takeNavigatorBack();
        delete old;
    }
    const ProgressPageSlots& s = progressPageSlots();
    QWidget* w = nullptr;
    // An entry missing from the slots table gives a placeholder page, which is not handed the
    // navigator, so that stays hidden with this page.
    switch (m_tab) {
    case ProgressTab::resumen: w = new ProgressStatsTab(m_period, m_onOpenView, m_navigator, m_body); break;
    case ProgressTab::habitos:
        w = s.habitsTab ? s.habitsTab(m_period, m_onOpenView, m_navigator, m_body) : notBuiltPage(u"Hábitos"_s, m_body);
        break;
    case ProgressTab::timeline:
        w = s.historyView ? s.historyView(m_onOpenTask, m_onOpenView, m_period, m_navigator, m_body)
                          : notBuiltPage(u"Historial"_s, m_body);
        break;
    case ProgressTab::logros:
        w = s.achievementsTab ? s.achievementsTab(m_onOpenView, m_body) : notBuiltPage(u"Logros"_s, m_body);
        break;
    }
    m_tabWidget = w;
    m_bodyLayout->addWidget(w);
    // A child added to a parent already on screen stays hidden until it is shown.
    w->show();
}

void ProgressPage::arrangeHeader() {
    const QWidget* win = window();
    // The window's width decides, not the page's, unless the page is itself the window.
    const bool wide = (win && win != this ? win->width() : width()) >= kWideWindowWidth;
    // m_arranged lets the first call through whatever m_wide starts as. Later calls do nothing
    // until the limit is crossed, so they are cheap during a resize.
    if (m_arranged && wide == m_wide) return;
    m_arranged = true;
    m_wide = wide;

    // The tab switch changes form (icons and natural width, or labels over the full width).
    delete m_tabs;
    QList<DioramaItem> items = {
        {std::nullopt, {}, u"Resumen"_s, int(ProgressTab::resumen)},
        {std::nullopt, keys::progressTabHabits(), u"Hábitos"_s, int(ProgressTab::habitos)},
        {std::nullopt, {}, u"Historial"_s, int(ProgressTab::timeline)},
        {std::nullopt, {}, u"Logros"_s, int(ProgressTab::logros)},
    };
    if (wide) {
        // In the order of the items above, one icon for each tab.
        const char32_t icons[4] = {60125, 58493, 57761, 59007};
        for (int i = 0; i < 4; ++i) items[i].icon = IconGlyph{icons[i]};
    }
    // Built with the present tab so the selection survives the change of form.
    m_tabs = new DioramaSwitch(items, int(m_tab), [this](const QVariant& v) { setTab(ProgressTab(v.toInt())); },
                               !wide, m_header);
    m_tabs->setObjectName(keys::progressTabs());

    while (m_titleRow->count() > 0) delete m_titleRow->takeAt(0);
    // Deleting the layout items leaves their widgets alive, so the same title and button are added
    // again here.
    if (m_leading) m_titleRow->addWidget(m_leading, 0, Qt::AlignVCenter);
    m_titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    if (wide) {
        m_titleRow->addWidget(m_tabs, 0, Qt::AlignVCenter);
        m_titleRow->addSpacing(12);
    }
    m_titleRow->addWidget(m_island, 0, Qt::AlignVCenter);
    // Below the title row when narrow. The previous switch left its layout when it was deleted, so
    // none pile up.
    if (!wide) m_headerColumn->addWidget(m_tabs);
    m_tabs->show();

    const int side = wide ? 24 : 16;
    // A menu button hidden (the page carried into the narrow shell) takes no room.
    const bool leading = m_leading && !(m_leading->isHidden() && m_leading->testAttribute(Qt::WA_WState_ExplicitShowHide));
    m_headerColumn->setContentsMargins(leading ? 8 : side, wide ? 24 : 12, side, 12);
    // The title's size depends on m_wide, so the font is set before place() measures the header.
    refresh();
    place();
}

void ProgressPage::refresh() {
    const TolvaTokens t = TolvaTokens::of(this);
    QFont f = TolvaType::titleStyle(t.ink, m_wide ? 28 : 24).font;
    m_title->setFont(f);
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, t.ink);
    m_title->setPalette(p);
    auto* c = AppScope::read<AppController>(this);
    m_island->setToolTip(plainToolTip(u"Ir a "_s + (c ? c->islandName() : QString())));
}

void ProgressPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The window is looked up on each show because the page may have moved to another. Installing
    // the same filter again does not make it run twice.
    if (QWidget* win = window(); win && win != this) win->installEventFilter(this);
    arrangeHeader();
}

void ProgressPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    arrangeHeader();
    // arrangeHeader usually returns early, so the geometry is updated here for each resize.
    place();
}

void ProgressPage::place() {
    // Header and tab, each at most 880 wide and centred.
    const int w = std::min(width(), kMaxWidth);
    const int x = (width() - w) / 2;
    QLayout* l = m_header->layout();
    // Applies pending layout changes first, so that the height measured next is up to date.
    l->activate();
    // A width of 1000 gives w = 880 and x = 60. Where the layout's height depends on its width, it
    // is asked for that width.
    const int h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
    m_header->setGeometry(x, 0, w, h);
    m_body->setGeometry(x, h, w, std::max(0, height() - h));
}

void ProgressPage::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // refresh() sets the palette of the title label, not of the page, so it does not trigger this
    // event again.
    if (e->type() == QEvent::PaletteChange) refresh();
}

bool ProgressPage::eventFilter(QObject* o, QEvent* e) {
    // The window can cross the limit while the page keeps its own size. Comparing with window()
    // ignores a former window that still has the filter, and the event is passed on, not consumed.
    if (o == window() && e->type() == QEvent::Resize) arrangeHeader();
    return QWidget::eventFilter(o, e);
}

}  // namespace verdanel
