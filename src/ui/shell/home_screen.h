#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "ui/kit/fade_snapshot.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/transition.h"
#include "ui/shell/home_model.h"

namespace verdanel {

class AppController;
class ShortcutBindings;
class KitButton;

// What the root shows while signed in. From the desktop width: the navigation panel on the left
// (pinned, or floating from the left edge while unpinned), the page of the current view, and from
// the pane width the task detail pane on the right; below the desktop width, the mobile shell.
// The banners span the whole window above either shell. All navigation rules live in HomeModel;
// the pages and panels come from the slot table (home_slots.h).
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    // `timers` replaces the hover timers (tests); the real ones by default.
    explicit HomeScreen(QWidget* parent = nullptr, OneShotTimerFactory timers = {});
    ~HomeScreen() override;

    HomeModel& model() { return *m_model; }

    // Operations the pages and panels receive.
    void select(const ViewRef& ref, std::optional<ViewRef> backTo = std::nullopt);
    void openTask(const QString& taskId);
    void openSettings();
    void newMore();
    void create(const QString& kind);
    void openCommandPalette();
    // Below the desktop width: a view pushed as a page (an area opens its settings, the habits
    // page its own page), or the island and progress as tabs with every pushed page gone.
    void openMobileView(const ViewRef& ref);
    // The window widened past the desktop width: the pages pushed while narrow go, and the view
    // on top of them becomes the wide shell's page (`m_returnView`, shown by the next refresh), so
    // no list stays pinned over the sidebar's choices. A habits page on top comes along as it is.
    void leaveNarrowPages();
    void selectMobileTab(int tab);
    // The narrow shell (null from the desktop width).
    QWidget* mobileShell() const { return m_mobile; }

    // The page currently shown for the view (null below the desktop width).
    QWidget* page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshOnce();
    void layoutParts();
    void rebuildBanners();
    void rebuildPage();
    QString pageKey() const;
    // The wide shell's view, shown in the narrow shell the window has just narrowed to: its page
    // moves onto the page stack, and the task open beside it follows as a pushed detail page.
    void keepViewNarrowed();
    // The narrow shell's view, shown in the wide shell the window has just widened to: the pushed
    // page on top comes back as the wide shell's page, a detail page on top of it into the pane.
    void keepViewWidened();
    // Pushes a page of the wide shell as it is (`page`, taken out of its place), in a box keyed `key`.
    Route* pushMoved(QWidget* page, const QString& key);
    // Pushes the detail of a task: the pane's own page when it moves (`moved`), else a new one.
    void pushTaskDetail(const QString& taskId, QWidget* moved = nullptr);
    // A page that moves between the shells takes the menu button in the wide shell while the
    // sidebar is unpinned, and nothing in the narrow one.
    QWidget* newLeadingSlot();
    void fillLeadingSlot(QWidget* page, bool wide);
    void rebuildSidebar();
    void rebuildPane();
    void rebuildFloating();
    void animateTo(Transition<double>& value, double target, int ms);
    void paneFrame();
    void setPaneOpacity();
    void fadePaneLeaving();
    QWidget* menuButton();
    void bindShortcuts();
    void newList();
    void newFilter();

    QPointer<AppController> m_controller;
    std::unique_ptr<HomeModel> m_model;
    ShortcutBindings* m_shortcuts = nullptr;

    QWidget* m_banners = nullptr;  // the column of bars (hidden when empty)
    HomeBanners m_bannerState;
    bool m_bannersBuilt = false;

    QWidget* m_body = nullptr;     // below the banners: the desktop parts, or the mobile shell
    QWidget* m_sidebar = nullptr;
    QPointer<QWidget> m_sidebarPanel;
    std::optional<ViewRef> m_sidebarPanelFor;
    QPointer<QWidget> m_page;
    QString m_pageKey;
    QWidget* m_pageHost = nullptr;
    QWidget* m_pane = nullptr;
    QPointer<QWidget> m_paneContent;
    std::optional<QString> m_paneContentFor;
    QWidget* m_hoverStrip = nullptr;
    QWidget* m_floating = nullptr;
    QPointer<QWidget> m_floatingPanel;
    std::optional<ViewRef> m_floatingPanelFor;
    QPointer<QWidget> m_mobile;
    // The views pushed while narrow, by their page's route: the one on top comes back in the wide
    // shell when the window widens; a habits page (`page`) comes back itself, with its state.
    struct PushedView {
        QPointer<Route> route;
        ViewRef ref;
        QPointer<QWidget> page;
        QString wideKey;  // the wide page it can stand for (pageKey); empty: any (the habits page)
    };
    QList<PushedView> m_pushedViews;
    std::optional<ViewRef> m_returnView;
    // The narrow shell's tab page's own state (progress's tab and period, the garden's tree), for
    // the wide shell's page of the same view to start from (SectionPageArgs::carried).
    QVariant m_carried;
    QPointer<QWidget> m_returnPage;  // the page of `m_returnView`, out of its route
    QString m_returnKey;             // its `wideKey`
    // The task detail pages pushed while narrow: one on top goes beside the page when the window
    // widens, itself, with what it shows and what is being typed in it.
    struct PushedDetail {
        QPointer<Route> route;
        QString taskId;
        QPointer<QWidget> page;
    };
    QList<PushedDetail> m_pushedDetails;
    std::optional<QString> m_returnTaskId;
    QPointer<QWidget> m_returnDetail;
    bool m_shownWide = false;        // the last build was the wide shell's

    Transition<double> m_sidebarW{0.0, [this] { layoutParts(); }};
    Transition<double> m_paneW{0.0, [this] { paneFrame(); }};
    Transition<double> m_floatT{0.0, [this] { layoutParts(); }};  // 0 hidden, 1 in place
    // The pane's content fading in, and the picture of the task it replaced fading out above it.
    Transition<double> m_paneFade{0.0, [this] { setPaneOpacity(); }};
    Transition<double> m_paneLeaving{0.0, [this] { fadePaneLeaving(); }};
    QPointer<FadeSnapshot> m_paneSnapshot;
    bool m_animsKnown = false;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};

}  // namespace verdanel
