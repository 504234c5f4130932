#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "records/account.h"
#include "records/view_ref.h"
#include "ui/kit/one_shot_timer.h"

namespace verdanel {

struct NavigationRequest;

// The navigation state of the signed-in application and every rule of how it moves: which view the
// central page shows, which task is open beside it, the floating navigation panel of the unpinned
// sidebar. Pure: the window width, the store and the page pushes come in through `HomeEnv`, and the
// hover delays through injectable one-shot timers, so every rule is tested without widgets or sleeps.

// What the model reads of the world and asks of it.
struct HomeEnv {
    std::function<int()> width;                                     // the window's logical width
    std::function<bool()> sidebarPinned;                            // read from the store each time
    std::function<void(bool)> setSidebarPinned;
    std::function<std::optional<QString>(const QString&)> listKind;  // none: no such list for this user
    std::function<bool(const QString&)> filterExists;
    std::function<bool(const QString&)> taskExists;
    std::function<void(const QString& listId)> openListSettings;     // an area's settings page
    std::function<void(const ViewRef&)> openMobileView;              // below the desktop width
    std::function<void(const QString& taskId)> pushTaskDetail;       // below the pane width
    std::function<void()> changed;                                   // the state changed: refresh
};

namespace home_layout {
inline constexpr int kDesktopWidth = 840;   // from here the desktop shell, below the mobile one
inline constexpr int kPaneWidth = 1080;     // from here the task opens beside the page
inline constexpr int kSidebarWidth = 272;
inline constexpr int kDetailWidth = 404;
inline constexpr int kHoverOpenMs = 120;
inline constexpr int kHoverCloseMs = 240;
inline constexpr int kHoverStripWidth = 6;
}  // namespace home_layout

// True for the four kinds the task list page shows.
bool isTaskView(const ViewRef& ref);

class HomeModel {
public:
    HomeModel(HomeEnv env, OneShotTimerFactory timers);
    ~HomeModel();

    // ---- state
    const ViewRef& view() const { return m_view; }
    const std::optional<ViewRef>& backTo() const { return m_backTo; }
    const std::optional<QString>& openTaskId() const { return m_openTaskId; }
    const ViewRef& lastListView() const { return m_lastListView; }
    const std::optional<QString>& focusHabitId() const { return m_focusHabitId; }
    const std::optional<QString>& paneTaskId() const { return m_paneTaskId; }
    int mobileTab() const { return m_mobileTab; }
    void setMobileTab(int tab) { m_mobileTab = tab; }
    bool peek() const { return m_peek; }
    bool hoverClosePending() const;

    bool wide() const;
    bool detailBeside() const;
    bool pinned() const;
    // The floating panel is open while peeking and unpinned.
    bool floatingOpen() const { return m_peek && !pinned(); }
    // The floating card holds the panel while peeking or while its closing delay runs.
    bool floatingHoldsPanel() const { return m_peek || hoverClosePending(); }
    bool paneOpen() const { return detailBeside() && m_openTaskId.has_value(); }
    // The pane's content: present from the pane width while a task is kept for it.
    bool paneHasContent() const { return detailBeside() && m_paneTaskId.has_value(); }

    // ---- operations
    void select(const ViewRef& ref, std::optional<ViewRef> backTo = std::nullopt);
    bool openAreaSettings(const ViewRef& ref);
    void openTask(const QString& taskId);
    // A task chosen from afar (the command palette): in one change its list becomes the view and
    // the task the open one, the way back and the last list view staying as they were; below the
    // pane width the detail is then pushed as a page.
    void openTaskInList(const QString& listId, const QString& taskId);
    void closeTask();
    void apply(const NavigationRequest& request);
    void togglePinned();
    void hoverMenu(bool entered);
    void dismissPeek();
    // Esc: the floating panel first, else the pane.
    void escape();
    // Ctrl+1 .. Ctrl+4.
    void selectShortcut(int digit);
    // Before laying out: a vanished list or filter falls back to My Day, a vanished task closes,
    // the pane keeps the task it shows. Changes nothing else and does not notify.
    void prepareBuild();
    // The pane's width animation ended: a closed pane lets go of its last task.
    void paneAnimationEnded();
    // The window narrowed past the desktop width: the task open beside the page goes on as a
    // pushed page, so the pane lets go of it at once. Returns it; does not notify.
    std::optional<QString> takeOpenTask();

    // The back control's label for the page: the island's name for the garden, "Evolución" for
    // the progress page, else none.
    std::optional<QString> backLabel(const QString& islandName) const;

private:
    void notify();

    HomeEnv m_env;
    ViewRef m_view;
    std::optional<ViewRef> m_backTo;
    std::optional<QString> m_openTaskId;
    ViewRef m_lastListView;
    int m_mobileTab = 0;
    std::optional<QString> m_focusHabitId;
    std::optional<QString> m_paneTaskId;
    bool m_peek = false;
    std::unique_ptr<OneShotTimer> m_hoverOpen;
    std::unique_ptr<OneShotTimer> m_hoverClose;
};

// ---- banners

// This build's number: a release announced with a greater one is new.
inline constexpr int kAppBuildNumber = 8;
// Servers of this protocol or older do not keep areas and projects.
inline constexpr int kOutdatedProtocol = 5;

struct UpdateNotice {
    QString version;
    QString url;
    bool operator==(const UpdateNotice&) const = default;
};

struct HomeBanners {
    bool serverOutdated = false;
    std::optional<UpdateNotice> update;
    bool operator==(const HomeBanners&) const = default;
};

namespace home_text {
inline const QString kServerOutdated =
    QStringLiteral("El servidor no está al día: no guardará áreas ni proyectos hasta que se actualice.");
inline QString newVersion(const QString& version) {
    return QStringLiteral("Nueva versión disponible (%1)").arg(version);
}
inline const QString kUpdate = QStringLiteral("Actualizar");
inline const QString kCloseNotice = QStringLiteral("Cerrar aviso");
inline const QString kPinMenu = QStringLiteral("Fijar menú (Ctrl+\\)");
inline const QString kProgressBack = QStringLiteral("Evolución");
}  // namespace home_text

// The banners over the shell; without server information neither shows.
HomeBanners homeBanners(const std::optional<ServerInfo>& server, bool updateDismissed);

// The address "Actualizar" may open: only an http or https address with a host.
std::optional<QString> updateAddress(const QString& url);

}  // namespace verdanel
