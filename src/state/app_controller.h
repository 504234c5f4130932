#pragma once

#include "core/daylight.h"
#include "core/grouping.h"
#include "core/quick_add.h"
#include "data/api_client.h"
#include "data/records/account.h"
#include "data/records/activity.h"
#include "data/records/pending_invite.h"
#include "data/records/saved_filter.h"
#include "data/records/task.h"
#include "data/records/task_list.h"
#include "data/records/view_ref.h"
#include "data/store_query_types.h"
#include "data/sync_engine.h"
#include "platform/desktop.h"
#include "services/browser_sign_in.h"
#include "services/deep_links.h"
#include "services/notification_service.h"
#include "services/session_store.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace verdanel {

class Clock;
class LocalStore;

enum class AppPhase { loading, signedOut, signedIn };

// The theme mode the user picked; `system` follows the desktop.
enum class ThemeMode { system, light, dark };

// A request to open a view, task, habit or tab, followed by the home screen.
struct NavigationRequest {
    std::optional<QString> habitId;
    std::optional<QString> tab;
    std::optional<QString> taskId;
    std::optional<ViewRef> view;
};

// Shells the server granted, summed, with the one reason that names them.
struct ShellGain {
    int amount = 0;
    QString reason;
};

// An island work whose building finished.
struct ObraReady {
    QString kind;
    int level = 0;
};

// Everything the controller is given at construction. The four services live for the whole run
// (a missing one is simply not used); the rest configures sessions and sign-ins.
struct ControllerServices {
    DeepLinks* links = nullptr;
    NotificationService* notifications = nullptr;
    SessionStore* sessions = nullptr;
    LocalStore* store = nullptr;
    UrlOpener* urlOpener = nullptr;      // opens the browser for provider sign-in
    BrowserSignInOptions browserSignIn;  // its time limit
    SyncTimings syncTimings;             // the waits of every session's sync engine
    std::function<QString()> hostName;   // the computer's host name (empty when unreadable)
    const Clock* clock = nullptr;        // the system clock when null
};

// The one state object of the application. Screens read it (through AppScope) and change data only
// through its operations; `changed()` tells them to refresh. Streams are signals emitted after the
// current work has finished (queued), so listeners connected at that moment receive them.
//
// The implementation is split by area:
//   app_controller.cpp              construction, start, sessions, server description, lifecycle
//   app_controller_preferences.cpp  device preferences kept in `meta` and the in-memory view filters
// Operations on tasks, lists, habits, the garden, links and server-only calls join in files of their
// own beside these; every change of synchronised data goes through `_mutate`.
class AppController : public QObject {
    Q_OBJECT

public:
    explicit AppController(ControllerServices services, QObject* parent = nullptr);
    ~AppController() override;

    // ---- state read by the screens ----
    LocalStore* store() const { return _store; }
    AppPhase phase() const { return _phase; }
    const std::optional<ServerInfo>& serverInfo() const { return _serverInfo; }
    const std::optional<CurrentUser>& user() const { return _user; }
    ApiClient* api() const { return _api; }
    SyncEngine* syncEngine() const { return _syncEngine; }
    const std::optional<PendingInvite>& pendingInvite() const { return _pendingInvite; }
    bool updateDismissed() const { return _updateDismissed; }

    // ---- small readers ----
    // The signed-in user's own profile for their id, else the store's profile of that id.
    std::optional<Profile> profile(const QString& userId);
    // The list with the signed-in user's membership.
    std::optional<TaskList> listById(const QString& listId);
    // The task, with today's date deciding its My Day flag.
    std::optional<Task> task(const QString& taskId);

    // ---- session ----
    // Restores the saved session or turns signed out, then releases held-back links and the launching
    // notification. Called once by the entry point.
    QCoro::Task<> start();
    // Asks the server at `address` for its description and keeps it. Fails with ApiException.
    // (It hides QObject::connect inside the class: member code writes QObject::connect.)
    QCoro::Task<ServerInfo> connect(QString address);
    // The three sign-ins fail with ApiException (or the browser sign-in's failure) and then change
    // nothing. Only one runs at a time: a second call while one runs is refused.
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> registerAccount(QString email, std::optional<QString> inviteToken, QString name,
                                  QString password);
    QCoro::Task<> loginWithProvider(QString providerId);
    // Signs out: tells the server (unless `remote` is false), forgets the session and empties the store.
    QCoro::Task<> logout(bool remote = true);
    void disconnectServer();
    QCoro::Task<> refreshServerInfo();
    QCoro::Task<std::optional<QString>> lastServer();
    void dismissUpdate();

    // ---- lifecycle ----
    void onPause();
    void onResume();
    // Stops everything for good (timers, engine, subscriptions). A second call does nothing.
    void dispose();

    // ---- device preferences ----
    ThemeMode themeMode();
    void setThemeMode(ThemeMode mode);
    QString sidebarGroupMode();
    void setSidebarGroupMode(const QString& mode);
    bool sidebarPinned();
    void setSidebarPinned(bool pinned);
    QStringList sidebarTypeOrder();
    void reorderSidebarType(const QString& moved, const QString& before);
    QStringList sidebarTopOrder();
    void reorderSidebarTop(const QString& moved, const QString& before);
    QSet<QString> sidebarCollapsed();
    void toggleSidebarSection(const QString& sectionId);
    QStringList hiddenViews();
    bool isViewHidden(const QString& smartViewName);
    void setViewHidden(const QString& smartViewName, bool hidden);
    QString viewMode(const ViewRef& view);
    void setViewMode(const ViewRef& view, const QString& mode);
    QString groupMode(const ViewRef& view);
    void setGroupMode(const ViewRef& view, const QString& mode);
    QString sortMode(const ViewRef& view);
    void setSortMode(const ViewRef& view, const QString& mode);
    FilterDef viewFilter(const ViewRef& view) const;
    void setViewFilter(const ViewRef& view, const FilterDef& filter);
    QString islandName();
    std::optional<QString> customIslandName();
    void setIslandName(const QString& name);
    bool islandMotionAlways();
    void setIslandMotionAlways(bool always);
    DaylightSetting daylight();
    void setDaylight(const DaylightSetting& setting);
    bool shellsEnabled();
    void setShellsEnabled(bool enabled);
    std::optional<int> autoReminderOffset();
    void setAutoReminderOffset(std::optional<int> minutes);
    QString activityNotifications();
    void setActivityNotifications(const QString& mode);
    QString habitSortMode();
    void setHabitSortMode(const QString& mode);
    void setHabitGroupMode(const QString& mode);
    bool shouldSuggestNoShells(const TaskList& list);
    void dismissNoShellsSuggestion(const QString& listId);

    // ---- tasks, ordering, reminders, comments and My Day ----
    // Every change below is one or more mutations through `_mutate`; nothing waits for the server.
    // Dates travel as QDate (sent as "YYYY-MM-DD"), times of day as "HH:MM" text.

    // The context the quick-add parser is given: editable plain lists, and the members who may be
    // assigned (only for a list view).
    struct QuickAddContext {
        QList<QuickCandidate> lists;
        QList<QuickCandidate> members;
    };

    // Readers. Tasks whose delete waits for its undo are left out of tasksFor, subtasks and history.
    QList<Task> tasksFor(const ViewRef& view, const QString& search = {});
    QList<Task> subtasks(const QString& taskId);
    // Completed top-level tasks, newest first, completed at or after `since` (all when absent).
    QList<Task> history(const std::optional<QDateTime>& since = std::nullopt);
    QList<Task> plainTasks();
    // (0, absent) for a task outside any series.
    SeriesStats seriesStats(const Task& task);
    QList<Reminder> reminders(const QString& taskId);
    QList<Comment> comments(const QString& taskId);
    QList<Activity> activity(int limit = 50, const std::optional<QString>& listId = std::nullopt,
                             const std::optional<QString>& taskId = std::nullopt);
    QList<MyDaySuggestionGroup> myDaySuggestionGroups();

    // Task upsert with exactly these fields (a saved title also retags the labels from its hashtags).
    void updateTask(const QString& taskId, const QJsonObject& fields);
    // The new task's id; nothing for an empty title, or (with a message) when there is no target list.
    std::optional<QString> addTask(const ViewRef& view, const QString& title,
                                   const std::optional<QuickAdd>& quick = std::nullopt);
    // The new subtask's id (last among the parent's subtasks); nothing for an empty title.
    std::optional<QString> addSubtask(const Task& parent, const QString& title);
    // Completing an open repeating task also sends the id of its next occurrence (`next_id`).
    void setCompleted(const Task& task, bool completed);
    // A null date clears the time too; a new date may bring the automatic reminder.
    void setDue(const QString& taskId, const std::optional<QDate>& date,
                const std::optional<QString>& time = std::nullopt);
    void setStartDate(const QString& taskId, const std::optional<QDate>& date);
    void setTaskDates(const QString& taskId, const std::optional<QDate>& due, const std::optional<QDate>& start);
    void assign(const QString& taskId, const std::optional<QString>& userId);
    void toggleImportant(const Task& task);
    // Normalised labels; hashtags of dropped labels leave the title.
    void setLabels(const QString& taskId, const QStringList& labels);
    void setRecurrence(const Task& task, const std::optional<QString>& rule,
                       const QString& recurFrom = QStringLiteral("due"));
    // The new due date "YYYY-MM-DD"; nothing (with a message when the series ends) otherwise.
    std::optional<QString> skipOccurrence(const Task& task);
    void archiveTasks(const QStringList& taskIds, bool archived);
    void deleteTask(const QString& taskId);
    // Undoable delete: the task is hidden from the readers until commitDelete (which deletes it)
    // or undoDelete (which writes nothing).
    void deleteTaskLater(const QString& taskId);
    void commitDelete(const QString& taskId);
    void undoDelete(const QString& taskId);
    // A new habit made from the task (which stays as it is); returns the habit's id.
    QString convertTaskToHabit(const Task& task);
    QuickAddContext quickAddContext(const ViewRef& view);
    void openTask(const Task& task);
    // Writes the task's board column; nothing means the board's first column.
    void setBucket(const QString& taskId, const std::optional<QString>& column);

    // Ordering. Moves write one key between the neighbours; when those keys cannot be used the whole
    // run of siblings gets fresh keys.
    // Before (or after) the target, possibly into its list or under its parent; true when written.
    bool placeTask(const Task& moved, const Task& target, bool after);
    // The task at `from` of the shown run goes to `to`.
    void reorder(const QList<Task>& run, int from, int to);
    // To the top of another list (a subtask becomes a top-level task there).
    void moveTask(const Task& task, const QString& listId);
    // The child becomes the parent's last subtask; true when written.
    bool reparentTask(const Task& child, const Task& parent);
    // The list's place in the sidebar: before `beforeId`, or at the end.
    void moveListBefore(const QString& listId, const std::optional<QString>& beforeId);
    // Into a board column (reopening a completed task), or with `done` completes an open task.
    void moveToColumn(const Task& task, const std::optional<QString>& column, bool done = false);
    void setColumns(const QString& listId, const QStringList& columns);

    // Reminders, comments and My Day.
    void addReminder(const QString& taskId, const QDateTime& at);
    // `offsetMinutes` before the due moment (09:00 without a due time); nothing without a due date.
    void addRelativeReminder(const Task& task, int offsetMinutes);
    void deleteReminder(const QString& reminderId);
    void addComment(const QString& taskId, const QString& text);
    void deleteComment(const QString& commentId);
    // To the top of today's My Day.
    void addToMyDay(const QString& taskId);
    void removeFromMyDay(const QString& taskId);

signals:
    // Screens refresh.
    void changed();
    // ---- streams ----
    void messages(const QString& text);
    void navigation(const verdanel::NavigationRequest& request);
    void shellGains(const verdanel::ShellGain& gain);
    void achievementGains(const QString& code);
    void obraReadyGains(const verdanel::ObraReady& work);

private:
    // ---- session steps ----
    void _enterSession(const QString& server, const QString& token, const CurrentUser& user, bool full);
    QCoro::Task<> _afterAuth(QJsonObject reply, std::optional<QString> joinedListId = std::nullopt);
    // Runs one sign-in call (refusing a second one while one runs) and then `_afterAuth`.
    QCoro::Task<> _signIn(std::function<QCoro::Task<QJsonObject>(ApiClient&)> call,
                          std::function<std::optional<QString>(const QJsonObject&)> joinedList = {});
    // Leaves the session. `wipe` empties the store (a sign-out); an expiry keeps the local data.
    QCoro::Task<> _leaveSession(bool remote, bool wipe);
    void _sessionExpired();
    QCoro::Task<> _syncTimezone();
    QCoro::Task<> _updateUser(CurrentUser user);
    void _onStoreChanged();
    // Reschedules the reminders one second after the last call (a burst reschedules once).
    void _scheduleReminders();
    void _rescheduleReminders();
    // Incoming links and reminder taps; a pending invitation accepted after sign-in.
    void _onLink(const QString& uri);
    void _onReminderAction(const ReminderAction& action);
    QCoro::Task<> _acceptPendingInvite();
    void _disposeEngine();
    // The device description sent with every sign-in.
    QJsonObject _device() const;
    QString _deviceName() const;
    QString _rejectionMessage(const QString& reason, int count) const;

    // ---- streams and notices ----
    void _notify();
    void _say(const QString& text);
    void _navigate(const NavigationRequest& request);

    // ---- helpers for the operation files ----
    // The one entry of every change to synchronised data: applied locally and queued for the server
    // with the signed-in user as actor. Does nothing while nobody is signed in.
    void _mutate(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields = {});
    // The key when present and a valid ordering key, else nullopt.
    static std::optional<QString> _validKey(const std::optional<QString>& key);
    // Today's local calendar date, "YYYY-MM-DD".
    QString _todayIso() const;

    // ---- preferences ----
    static QString _viewKey(const ViewRef& view);
    std::optional<QString> _meta(const QString& key);
    // Writes the row (a null value deletes it), then notifies.
    void _setMeta(const QString& key, const std::optional<QString>& value);
    QStringList _savedFilterIds();
    bool _hasAreas();
    QList<Task> _recentlyCompleted();

    // ---- tasks, ordering and reminders ----
    // The fields with `labels` brought in line with the title's hashtags (a task upsert with a title).
    QJsonObject _withHashtagLabels(const QString& id, const QJsonObject& fields);
    // The relative reminder of the automatic offset, when the task has none and it is still ahead.
    void _autoRemind(const QString& taskId);
    // The tasks without those whose delete waits for its undo.
    QList<Task> _withoutPendingDeletes(QList<Task> tasks) const;
    void _ensureNotificationPermission();

    // The given services.
    DeepLinks* _links;
    NotificationService* _notifications;
    SessionStore* _sessionStore;
    LocalStore* _store;
    UrlOpener* _urlOpener;
    BrowserSignInOptions _browserSignInOptions;
    SyncTimings _syncTimings;
    std::function<QString()> _hostName;
    const Clock& _clock;

    AppPhase _phase = AppPhase::loading;
    std::optional<ServerInfo> _serverInfo;
    std::optional<CurrentUser> _user;
    QPointer<ApiClient> _api;
    QPointer<SyncEngine> _syncEngine;
    std::optional<PendingInvite> _pendingInvite;
    bool _updateDismissed = false;

    QTimer* _reminderTimer = nullptr;
    QTimer* _obraTimer = nullptr;
    std::optional<QSet<QString>> _seenRewards;
    std::optional<QSet<QString>> _seenAchievements;
    QSet<QString> _pendingDeletes;
    QHash<QString, FilterDef> _viewFilters;

    bool _started = false;
    bool _disposed = false;
    bool _signingIn = false;
    bool _leaving = false;
    // Bumped whenever a session ends, so steps that waited on the server see that theirs is gone.
    quint64 _sessionSerial = 0;
};

}  // namespace verdanel

Q_DECLARE_METATYPE(verdanel::NavigationRequest)
Q_DECLARE_METATYPE(verdanel::ShellGain)
Q_DECLARE_METATYPE(verdanel::ObraReady)
