/*
 * Holds the navigation state and decides whether a request changes it, leaves through a `HomeEnv`
 * callback, or does both. The window width chooses the branch: below the desktop width a selection
 * goes out as a mobile page, and below the pane width a task goes out as a pushed detail.
 * `m_openTaskId` is the task that is open, while `m_paneTaskId` outlives it so that a closing pane
 * still has something to show. Two timers delay the floating panel's opening and closing.
 */
#include "ui/shell/home_model.h"

#include <QUrl>

#include "state/app_controller.h"

namespace verdanel {

bool isTaskView(const ViewRef& ref) {
    return ref.is<ListViewRef>() || ref.is<SmartViewRef>() || ref.is<FilterViewRef>() || ref.is<SearchViewRef>();
}

HomeModel::HomeModel(HomeEnv env, OneShotTimerFactory timers)
    : m_env(std::move(env)), m_hoverOpen(timers()), m_hoverClose(timers()) {}

// The timers' callbacks capture this object, so none may fire after it is gone.
HomeModel::~HomeModel() {
    m_hoverOpen->cancel();
    m_hoverClose->cancel();
}

bool HomeModel::hoverClosePending() const { return m_hoverClose->pending(); }
bool HomeModel::wide() const { return m_env.width() >= home_layout::kDesktopWidth; }
bool HomeModel::detailBeside() const { return m_env.width() >= home_layout::kPaneWidth; }
bool HomeModel::pinned() const { return m_env.sidebarPinned(); }

void HomeModel::notify() {
    if (m_env.changed) m_env.changed();
}

// True means the request has been dealt with: a list of kind "group" or "vision" opens its
// settings instead of becoming the view. An unknown list gives false.
bool HomeModel::openAreaSettings(const ViewRef& ref) {
    const auto* list = ref.as<ListViewRef>();
    if (!list) return false;
    const auto kind = m_env.listKind(list->listId);
    if (!kind || (*kind != QLatin1String("group") && *kind != QLatin1String("vision"))) return false;
    m_env.openListSettings(list->listId);
    return true;
}

// Areas are diverted first, at any width. On the mobile branch the state stays untouched;
// otherwise a new view closes the open task.
void HomeModel::select(const ViewRef& ref, std::optional<ViewRef> backTo) {
    if (openAreaSettings(ref)) return;
    if (!wide()) {
        m_env.openMobileView(ref);
        return;
    }
    m_view = ref;
    m_backTo = std::move(backTo);
    m_openTaskId.reset();
    if (isTaskView(ref)) m_lastListView = ref;
    notify();
}

void HomeModel::openTask(const QString& taskId) {
    if (detailBeside()) {
        m_openTaskId = taskId;
        m_paneTaskId = taskId;
        notify();
    } else {
        m_env.pushTaskDetail(taskId);
    }
}

void HomeModel::openTaskInList(const QString& listId, const QString& taskId) {
    m_view = ListViewRef{listId};
    m_openTaskId = taskId;
    if (detailBeside()) m_paneTaskId = taskId;
    notify();
    // Comes after notify(), so the new view is announced before the detail is pushed over it.
    // Unlike in openTask(), the task is also recorded as open at this width.
    if (!detailBeside()) m_env.pushTaskDetail(taskId);
}

void HomeModel::closeTask() {
    if (!m_openTaskId) return;
    m_openTaskId.reset();
    notify();
}

// The order matters: the habit is stored before a selection notifies, an explicit view overrides
// the tab, and the task comes last because select() clears the open one.
void HomeModel::apply(const NavigationRequest& request) {
    if (request.habitId) m_focusHabitId = request.habitId;
    if (request.tab) {
        if (*request.tab == QLatin1String("habits")) select(HabitsViewRef{});
        else if (*request.tab == QLatin1String("island")) select(GardenViewRef{});
        else if (*request.tab == QLatin1String("progress")) select(HistoryViewRef{});
    }
    if (request.view) select(*request.view);
    if (request.taskId) openTask(*request.taskId);
}

void HomeModel::togglePinned() {
    dismissPeek();
    m_env.setSidebarPinned(!m_env.sidebarPinned());
    notify();
}

// Entering restarts the 120 ms opening delay, so a pointer that merely crosses opens nothing.
// Leaving starts the 240 ms closing delay, which a return within that time cancels.
void HomeModel::hoverMenu(bool entered) {
    if (entered) {
        m_hoverClose->cancel();
        if (!m_env.sidebarPinned() && !m_peek) {
            m_hoverOpen->cancel();
            m_hoverOpen->start(home_layout::kHoverOpenMs, [this] {
                m_peek = true;
                notify();
            });
        }
        return;
    }
    m_hoverOpen->cancel();
    m_hoverClose->cancel();
    m_hoverClose->start(home_layout::kHoverCloseMs, [this] {
        dismissPeek();
        // The card let go of its panel when the delay ran out, even if it was not peeking.
        notify();
    });
    // The closing delay has just begun, and floatingHoldsPanel() depends on it.
    notify();
}

void HomeModel::dismissPeek() {
    m_hoverOpen->cancel();
    m_hoverClose->cancel();
    if (m_peek) {
        m_peek = false;
        notify();
    }
}

void HomeModel::escape() {
    if (floatingOpen()) {
        dismissPeek();
        return;
    }
    closeTask();
}

void HomeModel::selectShortcut(int digit) {
    switch (digit) {
    case 1: select(m_lastListView); break;
    case 2: select(HabitsViewRef{}); break;
    case 3: select(GardenViewRef{}); break;
    case 4: select(HistoryViewRef{}); break;
    default: break;
    }
}

void HomeModel::prepareBuild() {
    if (const auto* list = m_view.as<ListViewRef>(); list && !m_env.listKind(list->listId)) m_view = SmartViewRef{};
    if (const auto* filter = m_view.as<FilterViewRef>(); filter && !m_env.filterExists(filter->filterId))
        m_view = SmartViewRef{};
    if (m_openTaskId && !m_env.taskExists(*m_openTaskId)) m_openTaskId.reset();
    if (wide()) {
        // Runs after a vanished open task has been dropped, so the pane cannot pick it up; a task
        // left from a closed pane gets its own check next.
        if (m_openTaskId) m_paneTaskId = m_openTaskId;
        if (m_paneTaskId && !m_env.taskExists(*m_paneTaskId)) m_paneTaskId.reset();
    }
}

// While a task is open this changes nothing, so it may also follow an opening animation.
void HomeModel::paneAnimationEnded() {
    if (!m_openTaskId && m_paneTaskId) {
        m_paneTaskId.reset();
        notify();
    }
}

std::optional<QString> HomeModel::takeOpenTask() {
    const std::optional<QString> id = std::exchange(m_openTaskId, std::nullopt);
    m_paneTaskId.reset();
    return id;
}

std::optional<QString> HomeModel::backLabel(const QString& islandName) const {
    if (!m_backTo) return std::nullopt;
    if (m_backTo->is<GardenViewRef>()) return islandName;
    if (m_backTo->is<HistoryViewRef>()) return home_text::kProgressBack;
    return std::nullopt;
}

// Dismissal hides only the update notice. That notice needs a build above 8 and a non-empty
// Windows address: build 9 shows it, build 8 does not.
HomeBanners homeBanners(const std::optional<ServerInfo>& server, bool updateDismissed) {
    HomeBanners b;
    if (!server) return b;
    b.serverOutdated = server->protocol <= kOutdatedProtocol;
    if (!updateDismissed && server->appRelease) {
        const AppReleaseInfo& release = *server->appRelease;
        const QString url = release.windowsUrl.value_or(QString());
        if (release.build > kAppBuildNumber && !url.isEmpty()) b.update = UpdateNotice{release.version, url};
    }
    return b;
}

// Surrounding spaces are tolerated, but the rest is parsed strictly. Other schemes, such as file
// or ftp, and addresses without a host give none.
std::optional<QString> updateAddress(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return parsed.toString();
}

}  // namespace verdanel
