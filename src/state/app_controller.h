#pragma once

#include "core/daylight.h"
#include "core/imported.h"
#include "core/progress.h"
#include "data/api_client.h"
#include "records/account.h"
#include "records/garden_records.h"
#include "records/habit.h"
#include "core/grouping.h"
#include "core/quick_add.h"
#include "records/activity.h"
#include "records/pending_invite.h"
#include "records/project_status.h"
#include "records/saved_filter.h"
#include "records/task.h"
#include "records/task_list.h"
#include "records/view_ref.h"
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
#include <QMap>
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
class Isla;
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
//   app_controller_reactions.cpp    what follows every store change (push, reminders, notices, rewards)
//   app_controller_links.cpp        incoming links, invitations and reminder actions
//   app_controller_server.cpp       operations that go straight to the server
//   app_controller_tasks.cpp        tasks; _ordering.cpp moves and keys; _reminders.cpp reminders,
//                                   comments and My Day
//   app_controller_lists.cpp        lists, areas and projects; _habits.cpp habits and day moments;
//                                   _garden.cpp the island, saved filters, sorting and import
// Every change of synchronised data goes through `_mutate`, with the names and field values of
// state/mutations.h.
class AppController : public QObject {
    Q_OBJECT
    // Read by dialogs through AppScope::writeRefused.
    Q_PROPERTY(bool storeWriteFailed READ storeWriteFailed)

public:
    explicit AppController(ControllerServices services, QObject* parent = nullptr);
    ~AppController() override;

    // ---- state read by the screens ----
    LocalStore* store() const { return _store; }
    AppPhase phase() const { return _phase; }
    const std::optional<ServerInfo>& serverInfo() const { return _serverInfo; }
    const std::optional<CurrentUser>& user() const { return _user; }
    // The clock every "now" of the controller comes from.
    const Clock& clock() const { return _clock; }
    ApiClient* api() const { return _api; }
    SyncEngine* syncEngine() const { return _syncEngine; }
    const std::optional<PendingInvite>& pendingInvite() const { return _pendingInvite; }
    bool updateDismissed() const { return _updateDismissed; }
    // True from a write the store refused (a full disk, a file that cannot be written or read) until
    // the event loop's next turn. Operations then return their "nothing happened" result and the user
    // has been told once; a dialog that called one keeps its fields instead of closing.
    bool storeWriteFailed() const { return _writeFailed; }
    // A store failure met outside any operation, by what a click or a timer read for itself (a menu
    // being built, a count): one message saying the data could not be read and why.
    void reportReadFailure(const std::exception& error);
    // The boundary of a handler's own reads (a menu or a small dialog as it is built, a count as a
    // draft changes), outside the operations, the refreshes and the pages' first builds: runs
    // `reads`; a store failure in them stops here, before it reaches Qt's event dispatch, is told
    // through reportReadFailure, and the answer is false. Any other failure goes on as it was.
    bool guardReads(const std::function<void()>& reads);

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

    // ---- lists, areas and projects; habits and day moments; garden, saved filters and import ----
    // The optional values of createList; a kind "list" (or none) is not sent.
    struct NewList {
        std::optional<QString> groupId;
        std::optional<QString> kind;
        std::optional<QString> status;
    };
    // Every list the signed-in user belongs to: inbox first, then by the user's key.
    QList<TaskList> lists();
    QList<TaskList> areas();
    QList<TaskList> projects();
    // The projects at stage "harvested" (the rows of projects() without counting every list).
    QList<TaskList> harvestedProjects();
    std::optional<TaskList> inbox();
    // A new list at the end of the sidebar; returns its id. Callers refuse an empty name first.
    QString createList(const QString& name, const std::optional<QString>& emoji, const NewList& options = {});
    QString createArea(const QString& name, const std::optional<QString>& emoji);
    QString createProject(const QString& name, const std::optional<QString>& areaId);
    // Renames; a plain list's leading emoji becomes its emoji, a project keeps it in the name.
    void updateList(const QString& listId, const QString& typed);
    void setListKind(const QString& listId, const QString& kind);
    void setListEmoji(const QString& listId, const QString& emoji);
    void setListGroup(const QString& listId, const std::optional<QString>& areaId);
    void setListNotes(const QString& listId, const QString& notes);
    void setListNoShells(const QString& listId, bool noShells);
    void setProjectStatus(const QString& listId, ProjectStatus status);
    void setProjectKpi(const QString& listId, const QString& unit, double current, double target);
    void clearProjectKpi(const QString& listId);
    // Moves the goal by `step`, kept within 0..10 x target; nothing without a positive target.
    void stepProjectKpi(const TaskList& list, double step);
    void updateListMeta(const QString& listId, const QJsonObject& fields);
    // Moves every task (subtasks too) of `sourceId` into `targetId` and deletes the source;
    // returns the number of top-level tasks moved (0 for a list merged into itself).
    int mergeList(const QString& sourceId, const QString& targetId);
    void deleteList(const QString& listId);

    // The optional values of createHabit, with their defaults.
    struct NewHabit {
        QString icon;
        QString kind = QStringLiteral("positive");
        QString period = QStringLiteral("daily");  // always daily for a habit to quit
        QList<int> daysOfWeek{1, 2, 3, 4, 5, 6, 7};
        int target = 1;
        QString unit = QStringLiteral("veces");
        QList<HabitChecklistItem> checklist;
        std::optional<QString> reminderTime;  // "HH:MM"
        std::optional<QDateTime> startedAt;   // now when absent
        std::optional<QString> areaId;
        QStringList moments;
        QString description;
        std::optional<QDate> endDate;
        std::optional<int> endStreak;
    };
    // The values one habit log write sets; absent ones keep what is stored.
    struct HabitLogChange {
        std::optional<QString> status;
        std::optional<int> value;
        std::optional<QStringList> checkedItems;
        std::optional<QString> note;
        std::optional<QDateTime> relapsedAt;
    };
    QList<Habit> habits();
    QList<Habit> allHabits();
    QList<HabitLog> habitLogs();
    QList<HabitLog> habitLogsFor(const QString& habitId);
    std::optional<HabitLog> habitLogFor(const QString& habitId, const QString& periodKey);
    // Built-in and stored day moments, deleted ones left out, by position.
    QList<HabitMoment> habitMoments();
    QString createHabit(const QString& name);
    QString createHabit(const QString& name, const NewHabit& options);
    void updateHabit(const QString& habitId, const QJsonObject& fields);
    void archiveHabit(const QString& habitId, bool archived);
    void deleteHabit(const QString& habitId);
    // Positions 1000, 2000, 3000... in the given order.
    void reorderHabits(const QStringList& habitIds);
    void setHabitLog(const Habit& habit, const QString& periodKey, const HabitLogChange& change);
    // Ticks off (or counts one more, or unticks) the period holding `day`, today's game day by default.
    void toggleHabit(const Habit& habit, const std::optional<QDate>& day = std::nullopt);
    void toggleHabitChecklistItem(const Habit& habit, const QString& periodKey, const QString& stepId);
    // A relapse counts for the game day of its time (a day runs from 04:00 to 04:00).
    void recordHabitRelapse(const Habit& habit, const QDateTime& at, const std::optional<QString>& note);
    // Writes a day moment (minutes of the day; an end before the start runs past midnight); returns its id.
    QString saveHabitMoment(const QString& name, const QString& icon, int start, int end,
                            const std::optional<QString>& id = std::nullopt,
                            std::optional<double> position = std::nullopt);
    void deleteHabitMoment(const QString& momentId);

    QList<GardenItem> gardenItems();
    QList<Reward> rewards();
    QList<Achievement> achievements();
    // Buys the next step of a work or an animal (upgraded in place under one item). Refused (false)
    // unless the store still shows that step as the next one, nothing of the kind is being built
    // and the shells cover the cost: a repeated press buys once.
    bool buildObra(int cost, int hours, const QString& kind, int level);
    // Sends the sailboat for `item` (50 shells, back in five days). Refused (false) unless the
    // pier and the boat are built, no expedition is out, `item` was never sent and 50 shells remain.
    bool sendExpedition(const QString& item, const QString& season);

    QList<SavedFilter> filters();
    QMap<SmartView, int> smartCounts();
    QStringList labelsInUse();
    std::optional<SavedFilter> filterById(const QString& filterId);
    int filterCount(const QString& filterId);
    // The badges of several saved filters at once (one read of the lists for all of them): what a
    // refresh of the sidebar asks for.
    QMap<QString, int> filterCounts(const QStringList& filterIds);
    // Saves a smart list under `id`, or a new one; returns its id.
    QString saveFilter(const FilterDef& definition, const QString& emoji, const QString& name,
                       const std::optional<QString>& id = std::nullopt);
    void deleteFilter(const QString& filterId);
    // How many tasks a draft definition would show in its badge.
    int previewCount(const FilterDef& definition);
    // The tasks that meet the definition, in their order; the list itself for the empty definition.
    QList<Task> applyFilter(const FilterDef& definition, const QList<Task>& tasks);
    // "due", "important", "title" or "created"; any other mode keeps the order.
    static QList<Task> sortTasks(const QList<Task>& tasks, const QString& mode);
    // Narrows the view's filter to one label.
    void filterByLabel(const ViewRef& view, const QString& label);

    // Files imported lists into the user's lists (matching names) or new ones; returns the number of
    // tasks and subtasks created. Written in steps of about `kImportStep` tasks, each one transaction
    // with its outbox rows; a task and its subtasks always share a step. A step the store refuses
    // leaves nothing of itself behind and ends the import with one message (which says how many
    // were imported before it, when any were).
    int applyImport(const QList<ImportedList>& lists);
    // The same import, giving the event loop a turn between steps: `progress` hears the tasks
    // written so far and the total after every step. Ends early, with what was written, when the
    // store refuses a step or the account goes away meanwhile.
    QCoro::Task<int> applyImportInSteps(QList<ImportedList> lists, std::function<void(int done, int total)> progress);
    static constexpr int kImportStep = 500;
    // ---- reactions, links and server operations ----
    // The sentence an activity entry shows ("Tú ha añadido «Pan»"): the actor is "Tú" for the
    // signed-in user, else their profile's name, else "Alguien".
    QString describeActivity(const Activity& entry);

    // An incoming link; only "verdanel://join?..." invitations are acted on, others are ignored.
    QCoro::Task<> handleLink(QString uri);
    // Accepts an invitation of the current server at once, or keeps it and connects to its server
    // while signed out. Refusals and the server's refusals go to `messages`.
    QCoro::Task<> openInvite(PendingInvite invite);
    // The server's description of an invitation, or nothing when it cannot be read.
    QCoro::Task<std::optional<QJsonObject>> previewInvite(PendingInvite invite);
    // Asked, while signed out, before an incoming link's invitation of a server other than the last
    // one used is contacted; the server is reached only on true. The view installs it; without it such an
    // invitation is refused.
    using InviteServerCheck = std::function<QCoro::Task<bool>(QString server)>;
    void setInviteServerCheck(InviteServerCheck check) { _inviteServerCheck = std::move(check); }

    // Server-only operations. They need a session and fail with ApiException (its message is shown
    // unchanged); a reply of the wrong shape fails with another exception. Those that change what
    // the store mirrors (profile, members, roles, an agent's access) wait for a sync afterwards.
    QCoro::Task<> rename(QString name);
    QCoro::Task<> changePassword(std::optional<QString> currentPassword, QString newPassword);
    QCoro::Task<> setAvatar(QByteArray png);
    QCoro::Task<> removeAvatar();
    QCoro::Task<QList<QJsonObject>> listSessions();
    QCoro::Task<QJsonValue> revokeSession(QString sessionId);
    QCoro::Task<QList<QJsonObject>> listTokens();
    // The reply holds the new token under "token".
    QCoro::Task<QJsonObject> createToken(QString name, std::optional<int> expiresInDays, QString scope);
    QCoro::Task<QJsonValue> revokeToken(QString tokenId);
    QCoro::Task<QList<QJsonObject>> listWebhooks();
    QCoro::Task<QJsonObject> createWebhook(QString url, QStringList events, std::optional<QString> listId);
    QCoro::Task<QJsonValue> deleteWebhook(QString webhookId);
    QCoro::Task<QJsonObject> testWebhook(QString webhookId);
    QCoro::Task<QJsonObject> calendarFeedStatus();
    // The feed's address.
    QCoro::Task<QString> createCalendarFeed();
    QCoro::Task<QJsonValue> deleteCalendarFeed();
    QCoro::Task<QList<Profile>> agents();
    QCoro::Task<QList<QJsonObject>> agentsWithAccess();
    QCoro::Task<QJsonObject> createAgent(QString name);
    // The number of spaces the agent now reaches (0 when the server does not say).
    QCoro::Task<int> setAgentFullAccess(QString agentId, bool enabled);
    QCoro::Task<QList<QJsonObject>> listAgentTokens(QString agentId);
    QCoro::Task<QJsonObject> createAgentToken(QString agentId, QString name, std::optional<int> expiresInDays,
                                              QString scope);
    QCoro::Task<QJsonValue> revokeAgentToken(QString agentId, QString tokenId);
    // The stored members of a list, owners first.
    QList<Member> members(const QString& listId);
    // The reply carries the invitation's "url" and "expires_at".
    QCoro::Task<QJsonObject> createInvitation(QString listId, QString role);
    QCoro::Task<> changeRole(QString listId, QString userId, QString role);
    QCoro::Task<> removeMember(QString listId, QString userId);
    QCoro::Task<> leaveList(QString listId);
    QCoro::Task<> addAgent(QString listId, QString agentUserId);
    // The stored attachments of a task.
    QList<Attachment> attachments(const QString& taskId);
    // Refuses a file above the server's maximum (ApiException 413 "too_large") before sending.
    QCoro::Task<> uploadAttachment(QString taskId, QString name, QByteArray bytes);
    QCoro::Task<QByteArray> downloadAttachment(QString attachmentId);
    // Queued like any local change; the next push sends it.
    void deleteAttachment(const QString& attachmentId);
    // The account's data as a file: CSV, or the server's default (JSON).
    QCoro::Task<QByteArray> exportData(bool csv);
    // The content type of an uploaded file, by the extension of its name.
    static QString mimeFor(const QString& name);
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
    // A list or smart view (My Day aside) with its open tasks read and its completed ones only
    // counted, for a page that does not show those; nullopt for the other views.
    std::optional<OpenTasks> openTasksFor(const ViewRef& view);
    // The first `limit` tasks the search view shows for `search`, reading no more rows than those.
    QList<Task> searchTasks(const QString& search, qsizetype limit);
    QList<Task> subtasks(const QString& taskId);
    // `subtasks` of many parents in one read; parents without subtasks are absent.
    QHash<QString, QList<Task>> subtasksOf(const QStringList& parentIds);
    // Completed top-level tasks, newest first, completed at or after `since` and before `until`
    // (unbounded where absent).
    QList<Task> history(const std::optional<QDateTime>& since = std::nullopt,
                        const std::optional<QDateTime>& until = std::nullopt);
    // How many completions of the whole history count as `userId`'s (countedCompletions), read
    // as a count.
    int completionCountBy(const QString& userId);
    // Those completions counted by game day, for the days [from, until).
    CompletionDays completionDays(const QDate& from, const QDate& until);
    QList<Task> plainTasks();
    // (0, absent) for a task outside any series.
    SeriesStats seriesStats(const Task& task);
    QList<Reminder> reminders(const QString& taskId);
    QList<Comment> comments(const QString& taskId);
    QList<Activity> activity(int limit = 50, const std::optional<QString>& listId = std::nullopt,
                             const std::optional<QString>& taskId = std::nullopt);
    QList<MyDaySuggestionGroup> myDaySuggestionGroups();
    // How many tasks myDaySuggestionGroups() suggests, chosen by the same rules over a read of
    // only the columns they look at.
    int myDaySuggestionCount();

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
    // The store's failures stop here (see storeWriteFailed): false when nothing was written.
    bool _mutate(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields = {});
    // Runs `body` as one store batch: its mutations are written together or not at all. False (with
    // the one message) when the store failed.
    // `failure` is what the message says did not happen (by default that the change was not saved).
    bool _batch(const std::function<void()>& body, const QString& failure = {});
    // A store failure met by an operation: one message saying that nothing was saved and why, and
    // every further write of this turn of the event loop refused.
    void _storeFailed(const std::exception& error);
    // The one message of a store failure: `what` did not happen, and why.
    void _sayStoreFault(const QString& what, const std::exception& error);
    // The boundary of every operation that reads the store apart from its writes (a position, the
    // stored task, a preference): such a read may meet a damaged or unreadable file. The operation's
    // body runs as a function-try-block whose handler calls this and gives its "nothing happened"
    // result: the failure is reported like a refused write (one message, every further write of this
    // turn refused) and never leaves the controller. Inside `_batch` the failure goes on to the batch,
    // which undoes the whole of it. Called only from a handler of sql::SqlError.
    void _operationFailed(const sql::SqlError& error);
    // The same boundary around a body.
    template <typename R, typename F>
    R _storeSafe(R nothing, F&& body) {
        try {
            return body();
        } catch (const sql::SqlError& e) {
            _operationFailed(e);
            return nothing;
        }
    }
    // addTask and addSubtask without that guard.
    std::optional<QString> _addTask(const ViewRef& view, const QString& title, const std::optional<QuickAdd>& quick);
    std::optional<QString> _addSubtask(const Task& parent, const QString& title);
    // A user is signed in and there is a store: what every operation on the user's data needs.
    bool _signedIn() const { return _store && _user; }
    // The signed-in user's id; empty while nobody is signed in.
    QString _userId() const { return _user ? _user->id : QString(); }
    // A list new tasks may be filed into: one the user may edit that is not an area.
    static bool _takesNewTasks(const TaskList& list) { return list.canEdit() && !list.isArea(); }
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
    QList<Task> _recentlyCompleted(const QString& listId);

    // ---- lists, habits, garden and import ----
    // The island of these items and the stored rewards at `now`, without keys.
    Isla _island(const QList<GardenItem>& items, const QDateTime& now);
    // Creates one imported task (its reminder too) with the given key; returns its id.
    QString _createImported(const ImportedTask& task, const QString& listId, const QString& key,
                            const std::optional<QString>& parentId = std::nullopt);
    // The list an imported list is filed into, created when there is none.
    QString _importTarget(const ImportedList& imported);
    // Where an import has got to: the imported list being written, its next top-level task, and
    // (from its first task on) the list its tasks go into and the key of the task before.
    struct ImportCursor {
        qsizetype list = 0;
        qsizetype task = 0;
        QString target;
        QString key;
        int created = 0;  // tasks and subtasks written so far
    };
    // Writes the next step of the import in one transaction and moves `at` past it; false (with the
    // one message, and `at` unchanged) when the store refused it.
    bool _importStep(const QList<ImportedList>& lists, int total, ImportCursor& at);
    static bool _importDone(const QList<ImportedList>& lists, const ImportCursor& at);
    // ---- reactions, links and server operations ----
    void _notifyActivity();
    bool _sessionPulled() const;
    void _checkRewards();
    void _checkAchievements();
    void _checkCompletedObras();
    // Runs a flow nobody awaits: an ApiException shows its message, any other failure `failure`.
    QCoro::Task<> _guarded(QCoro::Task<> flow, QString failure);
    // Reminder actions: completing the task, or a reminder ten minutes from now.
    // The session's client, or the ApiException of an operation without a session.
    ApiClient& _session();
    // Waits for one sync of the session's engine, when there is one.
    QCoro::Task<> _awaitSync();
    // Hands a reply carrying the user to `_updateUser`, then waits for a sync.
    QCoro::Task<> _userChanged(QJsonValue reply, quint64 serial);
    // ---- tasks, ordering and reminders ----
    // The fields with `labels` brought in line with the title's hashtags (a task upsert with a title).
    QJsonObject _withHashtagLabels(const QString& id, const QJsonObject& fields);
    // The same for a task that is not stored yet (a new id): nothing to read.
    static QJsonObject _withHashtagLabels(const QJsonObject& fields, const std::optional<Task>& stored);
    // _mutate of a task upsert under a new id, which is known to find no stored task.
    bool _mutateNewTask(const QString& id, const QJsonObject& fields);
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
    InviteServerCheck _inviteServerCheck;

    QTimer* _reminderTimer = nullptr;
    QTimer* _obraTimer = nullptr;
    std::optional<QSet<QString>> _seenRewards;
    std::optional<QSet<QString>> _seenAchievements;
    QSet<QString> _pendingDeletes;
    QHash<QString, FilterDef> _viewFilters;
    // What previewCount evaluates drafts against, read once per store notice (a dialog recounts
    // at every change of its draft): every task that is not archived and the lists' context.
    struct PreviewCandidates;
    std::shared_ptr<const PreviewCandidates> _previewCandidates;
    std::shared_ptr<const PreviewCandidates> _previewCandidatesNow();

    bool _started = false;
    bool _disposed = false;
    bool _writeFailed = false;  // see storeWriteFailed
    bool _inBatch = false;      // _mutate lets failures reach _batch, which undoes the whole batch
    bool _signingIn = false;
    bool _leaving = false;
    // Bumped whenever a session ends, so steps that waited on the server see that theirs is gone.
    quint64 _sessionSerial = 0;
};

}  // namespace verdanel

Q_DECLARE_METATYPE(verdanel::NavigationRequest)
Q_DECLARE_METATYPE(verdanel::ShellGain)
Q_DECLARE_METATYPE(verdanel::ObraReady)
