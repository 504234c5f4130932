#pragma once

#include "records/clock.h"
#include "data/sqlite_db.h"
#include "data/store_query_types.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace verdanel {

class TaskSearchIndex;

// A mutation still waiting in the outbox for the server.
struct PendingOp {
    qint64 seq = 0;
    QString opId;
    QString entity;
    QString id;
    QString op;
    QJsonObject fields;

    // {"op_id", "entity", "id", "op", "fields"}: what a push sends (seq stays local).
    QJsonObject toJson() const;
};

// The application's SQLite database: schema and migrations, the `meta` table, the outbox of
// mutations and the local application of every mutation, and the change notice.
//
// All calls run on the UI thread. Every engine failure is thrown as sql::SqlError; a failed
// write leaves no trace (its transaction is rolled back).
//
// The implementation is split by area:
//   local_store.cpp            connection, schema and migrations, meta, notice, row routines, wipe
//   local_store_outbox.cpp     mutate, the catalogue, pendingOps/removeOps/pendingCount
//   local_store_tasks.cpp      list, membership, task, reminder, comment, attachment, My Day, filter
//   local_store_habits.cpp     habit, habit log, day moment and garden item mutations
//   local_store_recurrence.cpp next occurrence of a completed repeating task (_spawnNext)
// Pulls (applyPull) and the read queries go into their own files beside these; they use the
// private routines below (_tx, _changed, _upsertRow, _deleteTask, _deleteList, _applyLocal,
// _hashtagsAsLabels) and `database()`.
class LocalStore : public QObject {
    Q_OBJECT

public:
    static constexpr int kSchemaVersion = 14;

    // Opens (creating when missing) the database file and migrates it to the current schema
    // (deriving hashtag labels of every title when the labels column is new to it). Throws sql::SqlError; no store exists with a partial schema.
    // The clock is kept by reference and must outlive the store.
    // A file that can only be read is refused (sql::SqlError with SQLITE_READONLY). When needsCheck
    // says so, "PRAGMA quick_check" runs first and a damaged file is refused (SQLITE_CORRUPT) without
    // anything written into it.
    // A file that is there but holds no byte is refused as damaged (SQLITE_NOTADB, nothing written
    // into it) when `empty` says so, and otherwise gets a new store like a missing one.
    enum class EmptyFile { Use, Refuse };
    static std::unique_ptr<LocalStore> open(const QString& path, const Clock& clock = Clock::real(),
                                            EmptyFile empty = EmptyFile::Use);
    // Whether `path` is a file that is there and holds no byte. Opening makes the file before it
    // writes the first page, so a first start that ended at once leaves one behind; once a store was
    // made in it, an empty file has lost what it held (a failed copy or restore, a crash of the file
    // system), and opening it as it is would start an empty store without a word.
    static bool isEmptyFile(const QString& path);
    // Whether opening `path` checks the file first: after the engine reported it damaged, after a
    // run that did not close it (its write-ahead log is still there) and when it is shorter than its
    // header says.
    static bool needsCheck(const QString& path);

    // For tests and tools: brings the file at `path` to exactly schema version `version`
    // (1..14) with the real migration steps, without opening a store.
    static void migrateFileTo(const QString& path, int version);

    ~LocalStore() override;

    // ---- meta (device key-value rows; no notice) ----
    std::optional<QString> meta(const QString& key);
    // A null value deletes the row.
    void setMeta(const QString& key, const std::optional<QString>& value);

    // ---- outbox ----
    // Applies the mutation locally and appends it to the outbox in one transaction, then
    // queues the change notice. A pair outside the catalogue changes nothing but is queued.
    void mutate(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields,
                const QString& userId);
    // Runs `body` as one transaction: every mutate() it makes commits together with the others or,
    // when anything throws, none of them does (the failure is rethrown). One change notice follows.
    // Not nested: a batch inside a batch throws std::logic_error.
    void batch(const std::function<void()>& body);
    // The first `limit` waiting mutations in ascending seq (those after seq `afterSeq`).
    QList<PendingOp> pendingOps(int limit, qint64 afterSeq = 0);
    // Removes exactly the rows with these seq numbers (missing ones are passed over).
    void removeOps(const QList<qint64>& seqs);
    int pendingCount();
    // Whether (entity, op) changes the local tables.
    static bool appliesLocally(const QString& entity, const QString& op);

    // ---- pulls (local_store_pull.cpp) ----
    // A next occurrence made here by a completion that the server received, sent while the
    // stored revision was `rev`.
    struct SentOccurrence {
        QString id;
        qint64 rev = 0;
        friend bool operator==(const SentOccurrence&, const SentOccurrence&) = default;
    };

    // Applies one pull answer of the server, given as the UTF-8 bytes of its JSON object, in one
    // transaction: the rows and removals it carries (after emptying the synchronised tables when
    // it is a full answer), then the waiting mutations once more over them as `userId`, its
    // revision and the labels implied by hashtags; then queues the change notice.
    // `since` is the stored revision the request was made from: when the stored one is another by
    // the time the answer is applied (another connection pulled meanwhile), the answer is late and
    // nothing of it is written; false is returned and no notice queued. An incremental answer
    // never takes the stored revision down: one whose "rev" is behind it, negative or not an
    // integer is malformed. A full answer is the server's whole state and takes its revision,
    // even an older one (a server put back from a backup).
    // Malformed UTF-8 in the bytes reads as replacement characters, as in every other answer.
    // On any failure (sql::SqlError, or std::invalid_argument for a malformed answer) nothing of
    // it stays written; a refused answer (MalformedAnswer, RefusedRow) says why as RefusedAnswer.
    //
    // `sent` are the occurrences made here whose completions the server received before this
    // answer was asked for. Two devices may complete the same repeating task: the server keeps
    // the occurrence of the first completion and makes nothing for the second. An incremental
    // answer from the revision an occurrence was sent at (or an earlier one) carries every task
    // the server wrote since, so an occurrence it does not carry was not made there and goes,
    // and so do copied subtasks it does not carry of one it does. Occurrences sent at an earlier
    // revision than the stored one cannot be judged and stay; a full answer judges everything.
    bool applyPull(const QByteArray& answer, const QString& userId, std::optional<qint64> since = std::nullopt,
                   const QList<SentOccurrence>& sent = {});
    // The same for an answer already decoded (tests, tools).
    bool applyPull(const QJsonObject& answer, const QString& userId, std::optional<qint64> since = std::nullopt,
                   const QList<SentOccurrence>& sent = {});

    // Stores the description of an attachment the server accepted (no mutation).
    void putAttachment(const QJsonObject& attachment);

    // Empties every table (meta and outbox included) in one transaction; AUTOINCREMENT
    // sequences are kept, so outbox seq numbers are never reused.
    void wipe();
    // Closes the connection; a queued notice is not delivered. A second call does nothing.
    void dispose();
    bool isDisposed() const { return _disposed; }

    // The current time from the store's clock as UTC ISO text with milliseconds; the one source
    // of every timestamp the store writes.
    QString _now() const;

    const Clock& clock() const { return _clock; }
    // The connection, for the store's own queries and for tests.
    sql::Database& database() { return *_db; }

    // ---- read queries (local_store_task_queries.cpp, local_store_queries.cpp) ----
    // Synchronous, no transaction, fresh records every call. `todayIso` is the local day
    // "YYYY-MM-DD" the joined My Day flag is computed for.

    // Tasks a view shows, open and completed together, never archived ones. A search view
    // uses `search` (all words must match; "#x" matches labels starting with x).
    QList<Task> tasksFor(const ViewRef& view, const QString& userId, const QString& todayIso,
                         const QString& search = {});
    // The open top-level tasks (never archived ones) that are due some day or important, in the
    // order of the "all" view: the only ones My Day's suggestions can name.
    QList<Task> myDayCandidates(const QString& todayIso);
    // The same tasks with only what choosing among them reads (id, title, due date, importance,
    // assignee, completion and whether they are in My Day on `todayIso`): what counting the
    // suggestions needs, without the joined values of every task.
    QList<Task> myDayCandidateMarks(const QString& todayIso);
    // The tasks `tasksFor` gives for a list or a smart view other than My Day, the open ones read
    // and the completed ones only counted, leaving out the tasks whose ids `leaveOut` holds; for
    // a page that does not show the completed ones. Nullopt for the other views.
    std::optional<OpenTasks> openTasksFor(const ViewRef& view, const QString& userId, const QString& todayIso,
                                          const QStringList& leaveOut = {});
    // The ids of the tasks `tasksFor` gives for the view, in the same order, without building
    // their rows: a large view reads these first and then only the rows of the range it shows
    // with `tasksByIds`.
    QStringList taskIdsFor(const ViewRef& view, const QString& userId, const QString& todayIso,
                           const QString& search = {});
    // The tasks with these ids (those that exist and whose list exists), in the order given, with
    // the same values `tasksFor` gives them.
    QList<Task> tasksByIds(const QStringList& ids, const QString& todayIso);
    // The search view's tasks for `search`, as `tasksFor` gives them, chosen in memory and built
    // from the rows read for the searches since the last write: typing a search reads no rows
    // once the first word has been read, until something is written. Without the tasks of
    // `leaveOut`, and only the first `limit` of the rest when it is not negative.
    QList<Task> searchTasks(const QString& search, const QString& todayIso, const QSet<QString>& leaveOut = {},
                            qsizetype limit = -1);
    // Open tasks per smart view (archived ones counted), in the order of kSmartViews.
    QMap<SmartView, int> smartCounts(const QString& userId, const QString& todayIso);
    // A task's subtasks, archived and completed ones included, in ordering-key order.
    QList<Task> subtasks(const QString& parentId, const QString& todayIso);
    // The subtasks of every parent in `parentIds` in one read, each parent's run in the order
    // `subtasks` gives it; parents without subtasks are absent.
    QHash<QString, QList<Task>> subtasksOf(const QStringList& parentIds, const QString& todayIso);
    // One task, archived or not; nullopt when missing or when its list row is missing.
    std::optional<Task> task(const QString& taskId, const QString& todayIso);
    // Top-level tasks of one list, archived and completed included, unordered.
    QList<Task> listTasksIncludingArchived(const QString& listId, const QString& todayIso);
    // Every top-level row of `tasks` without joined values.
    QList<Task> plainTasks();
    // The rows of plainTasks that the garden's bottles and tidy week can count for the scope,
    // and only the columns those rules read (id, list, parent, due date, assignee, completion,
    // creator, creation time, postponements): the same bottles and the same week as over
    // plainTasks, without building every task.
    QList<Task> gardenTasks(const GardenTaskScope& scope);
    // Of those, the open ones that can be bottles, read oldest creation first (in table order
    // between equal times) until `isBottle` has taken `count` of them, and only those it takes;
    // with them every one created after the year 9999, whose time text sorts out of that order.
    // `botellas` finds the same first `count` bottles in them as in gardenTasks.
    QList<Task> gardenBottleTasks(const GardenTaskScope& scope, int count,
                                  const std::function<bool(const Task&)>& isBottle);
    // Completed top-level tasks (archived included), newest completion first; `since` and
    // `until` (excluded) are UTC ISO texts compared as text. A bounded read walks the index of
    // top-level tasks by completion time.
    QList<Task> completedTasks(const std::optional<QString>& since, const QString& todayIso,
                               const std::optional<QString>& until = std::nullopt);
    // The tasks completedTasks() reads without bounds, in its order, with only their id, list,
    // parent, completion time and completing user.
    QList<Task> completedTaskMarks();
    // How many of those, leaving out the tasks of `leaveOut`, were completed by `userId` or by
    // no one the task reader names (the column not text): what the achievements count.
    int completionCountBy(const QString& userId, const QStringList& leaveOut);
    // Only the id and completion time of the tasks completedTasks(since, _, until) reads, in the
    // same order; a completion time that does not parse is left out.
    QList<TaskCompletion> completionTimes(const QString& since, const QString& until);
    // The same completion times in milliseconds since the epoch, in no particular order, leaving
    // out the tasks of `except`: all that counting completions by day needs.
    QList<qint64> completionMs(const QString& since, const QString& until, const QSet<QString>& except = {});
    // The top-level tasks of one list completed since an instant, newest first.
    QList<Task> completedTasksOf(const QString& listId, const QString& since, const QString& todayIso);
    SeriesStats seriesStats(const QString& seriesId);
    std::optional<SavedFilter> filter(const QString& filterId);
    // The user's lists as the context of filter evaluation.
    FilterContext filterContext(const QString& userId, const QString& todayIso);
    // Badge count of a saved filter (the empty definition when it does not exist).
    int filterCount(const QString& filterId, const QString& userId, const QString& todayIso);
    // Badge counts of several saved filters, with one read of the lists for all of them.
    QMap<QString, int> filterCounts(const QStringList& filterIds, const QString& userId, const QString& todayIso);
    // Ordering keys to place new rows against; empty keys are ignored, nullopt when none.
    std::optional<QString> firstPosition(const QString& listId);
    std::optional<QString> lastSubtaskPosition(const QString& parentId);
    std::optional<QString> firstMyDayPosition(const QString& day);
    std::optional<QString> lastListPosition(const QString& userId);

    // The user's lists with role, position and counts: inboxes first, then by membership key.
    QList<TaskList> lists(const QString& userId);
    // The rows of lists(userId) of harvested projects alone (their counts gathered only for them).
    QList<TaskList> harvestedProjects(const QString& userId);
    std::optional<TaskList> list(const QString& listId, const QString& userId);
    // The user's own inbox (never one shared by someone else).
    std::optional<TaskList> inbox(const QString& userId);
    // Members whose user row exists, owners first, then by name ignoring ASCII case.
    QList<Member> members(const QString& listId);
    std::optional<Profile> profile(const QString& userId);
    QList<Comment> comments(const QString& taskId);
    QList<Attachment> attachments(const QString& taskId);
    // Newest first, at most `limit` rows; a given list or task id narrows the feed.
    QList<Activity> activity(int limit = 50, const std::optional<QString>& listId = std::nullopt,
                             const std::optional<QString>& taskId = std::nullopt);
    // Entries after `rev` by actors other than the user, oldest first.
    QList<Activity> activitySince(qint64 rev, const QString& userId);
    qint64 maxActivityRev();
    // The sync revision in `meta`; 0 when absent or not an integer.
    qint64 rev();
    // The next 60 reminders after now of open tasks, soonest first.
    QList<UpcomingReminder> upcomingReminders();
    QList<Reminder> remindersFor(const QString& taskId);
    QList<Habit> habits(bool includeArchived = false);
    QList<HabitLog> habitLogs(const std::optional<QString>& habitId = std::nullopt);
    std::optional<HabitLog> habitLogFor(const QString& habitId, const QString& periodKey);
    // Every log by habit id, each habit's by period key. Kept between calls: a call reads again
    // only the habits whose logs were written since the last one.
    QHash<QString, QList<HabitLog>> habitLogsByHabit();
    // Raw rows of `habit_moments` (soft-deleted ones included) by position, then id.
    QList<QJsonObject> habitMomentRows();
    QList<GardenItem> gardenItems();
    QList<Reward> rewards();
    QList<Achievement> achievements();
    // Distinct labels of every task, most used first, then in text order.
    QStringList labelsInUse();
    // Saved filters: those with a key first, by key, then by name ignoring ASCII case.
    QList<SavedFilter> filters();

    // ---- light reads (local_store_light_queries.cpp) ----
    // One answer each for a single operation, without the counts and joined values of the
    // readers above.

    // The list as `list` gives it but without its member, open and done counts (they keep their
    // defaults) and with only the list's own times as its last activity: enough for its kind,
    // group and the user's role. nullopt when the user is not a member.
    std::optional<TaskList> listWithoutCounts(const QString& listId, const QString& userId);
    // A task's place in the run of open top-level tasks on a list's page (the list and the lists
    // inside it, archived tasks left out), which goes by ordering key and then newest first.
    struct RunPlace {
        QString id;
        QString position;
        QString createdAt;
    };
    // The place of `taskId` in the run of `listId`'s page; nullopt when it is not in that run.
    std::optional<RunPlace> openRunPlace(const QString& listId, const QString& taskId);
    // The task of that run nearest to `place` on one side (after it or before it), passing over
    // the ids in `leaveOut`; nullopt at the end of the run. A task with the same key and creation
    // time as `place` counts as the nearest on either side (their order is not defined).
    std::optional<RunPlace> openRunNeighbour(const QString& listId, const RunPlace& place, bool after,
                                             const QStringList& leaveOut);

signals:
    // Emitted once after the current work for any number of changes made during it.
    void changed();

private:
    // An ordered set of column values for _updateRow.
    struct Row {
        std::vector<std::pair<QString, QJsonValue>> items;
        void set(const QString& column, const QJsonValue& value);
        bool contains(const QString& column) const;
        QJsonValue value(const QString& column) const;
        bool empty() const { return items.empty(); }
        QJsonObject toObject() const;
    };

    // What every handler of one mutation shares: the one timestamp and the acting user.
    struct MutationContext {
        QString now;
        QString user;
    };
    using Handler = void (LocalStore::*)(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    struct CatalogueEntry {
        const char* entity;
        const char* op;
        Handler handler;
    };
    static std::span<const CatalogueEntry> _catalogue();

    LocalStore(std::unique_ptr<sql::Database> db, const Clock& clock);

    void _migrate();
    // The lists' task counts kept by triggers in temp.list_task_counts: the triggers made and set
    // aside, the table filled from the tasks (now, or at the next turn of the event loop), and
    // whether it holds the counts of the file as it is now (when not, it is filled later).
    void _watchListCounts();
    void _setListCountsAside();
    void _fillListCounts();
    void _fillListCountsLater();
    bool _listCountsKept();
    // What tells whether the file holds what it held at an earlier read: this connection's changes
    // and the version another connection's commits move on.
    struct ContentStamp {
        qint64 changes = -1;
        qint64 version = -1;
        friend bool operator==(const ContentStamp&, const ContentStamp&) = default;
    };
    ContentStamp _contentStamp();
    // Runs `body` inside one transaction (rolled back and rethrown on failure). Never nested.
    void _tx(const std::function<void()>& body);
    void _changed();

    // ---- row routines (table and column names are constants of the store) ----
    void _updateRow(const QString& table, const QString& where, const QList<QJsonValue>& whereArgs,
                    const Row& values);
    void _upsertRow(const QString& table, const QString& keyColumn, const QJsonValue& key,
                    const QStringList& columns, const QJsonObject& fields);
    bool _exists(const QString& table, const QString& id);
    // The row of `SELECT * FROM table WHERE column = ?`, or nullopt.
    std::optional<QJsonObject> _row(const QString& table, const QString& column, const QString& value);

    // Adds the labels implied by title hashtags (without outbox rows): of every task, or of the
    // tasks written since the last pass.
    void _hashtagsAsLabels(bool everyTask = false);

    // Over an incremental answer from revision `since` carrying the tasks `carried` (see applyPull).
    void _settleSentOccurrences(const QList<SentOccurrence>& sent, qint64 since, const QSet<QString>& carried);

    // ---- local application of one mutation ----
    void _applyLocal(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields,
                     const QString& userId);

    // lists, sharing, tasks and what hangs on tasks (local_store_tasks.cpp)
    void _applyList(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyListDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyMembership(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyTask(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyTaskDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyReminder(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyReminderDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyComment(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyCommentDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyAttachmentDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyMyDay(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyMyDayDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyFilter(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyFilterDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);

    // Deletes the task and its whole subtree with their comments, attachments, reminders and
    // My Day entries. Safe against parent cycles.
    void _deleteTask(const QString& taskId);
    // Deletes the list with its tasks (and their subtrees), memberships and activity; lists and
    // habits filed under it become unfiled.
    void _deleteList(const QString& listId);
    // Moves the reminders that are relative to the task's due date.
    void _recomputeRelative(const QString& taskId);

    // The 23 writable columns of `tasks` in schema order (everything but the key).
    static const QStringList& _taskColumns();
    // Today's local calendar date from the store's clock, "YYYY-MM-DD".
    QString _todayIso() const;

    // Creates the next occurrence of a completed repeating task (local_store_recurrence.cpp).
    void _spawnNext(const QString& taskId, const QString& rule, const QString& nextId, const QString& userId);

    // habits, moments and the garden (local_store_habits.cpp)
    void _applyHabit(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyHabitDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyHabitLog(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyHabitLogDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyHabitMoment(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyHabitMomentDelete(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _applyGardenItem(const QString& id, const QJsonObject& fields, const MutationContext& ctx);
    void _recomputeNegativeHabitStart(const QString& habitId, const QString& now);

    std::unique_ptr<sql::Database> _db;
    std::unique_ptr<TaskSearchIndex> _searchIndex;  // made by the first search; goes before _db
    const Clock& _clock;
    bool _notifyPending = false;
    bool _disposed = false;
    bool _inBatch = false;  // mutate() joins the batch's transaction
    bool _labelsStepRan = false;  // this open gave the file its labels column
    std::optional<QHash<QString, QList<HabitLog>>> _habitLogs;  // see habitLogsByHabit
    // The last answer of lists(), kept while nothing is written: every screen that refreshes on
    // a notice reads it.
    // The last answer of lists(), kept while the lists and memberships are not written (on this
    // connection or another): a write to the tasks reads only the counts again.
    struct ListsRead {
        QString userId;
        qint64 dataVersion = -1;
        qint64 tasks = 0, listRows = 0, listValues = 0, members = 0, unseen = 0;  // _viewWrites then
        QList<TaskList> lists;
        QList<std::optional<QDateTime>> own;  // each list's own latest write, for its last activity
    };
    std::optional<ListsRead> _listsRead;
    // Whether the kept lists still answer for `userId`: nothing written to the lists and their
    // memberships since, on this connection or another.
    bool _listsRowsKept(const QString& userId, qint64 dataVersion) const;
    // The rows read by searchTasks, kept while nothing is written (on this connection or another)
    // and the day stays.
    struct SearchRows {
        QString todayIso;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        QHash<QString, Task> byId;
        // The last answer and its ids: a key that finds the same tasks gives it again as it is.
        QStringList lastIds;
        QList<Task> lastAnswer;
    };
    std::optional<SearchRows> _searchRows;
    qint64 _listCountsVersion = -1;  // PRAGMA data_version when the counts were filled
    bool _listCountsFillQueued = false;
    qint64 _fillChanges = 0;  // the rows the fills of the counts wrote, left out of _contentStamp
    // The last answer of myDayCandidates, kept while the file holds the same: the suggestions
    // button of My Day reads it at every notice.
    struct CandidatesRead {
        QString today;
        ContentStamp stamp;
        QList<Task> tasks;
    };
    std::optional<CandidatesRead> _candidatesRead;
    // This connection's writes to the tables a task view reads, counted as they are made (the
    // update hook, which hands each write on to the search index too). The hook does not see the
    // rows of a table emptied at once: those who empty one count it as unseen.
    struct ViewWrites {
        qint64 tasks = 0;       // tasks and what rows show of them: comments, attachments, reminders, My Day
        qint64 listRows = 0;    // lists added or removed
        qint64 listValues = 0;  // lists written in place
        qint64 members = 0;     // memberships
        qint64 unseen = 0;
        friend bool operator==(const ViewWrites&, const ViewWrites&) = default;
    };
    ViewWrites _viewWrites;
    static void _noteWrite(void* self, int op, const char* database, const char* table, long long rowid);
    // The last answer of openTasksFor, kept while the rows it read are not written (on this
    // connection or another) and the day stays. A write to the lists alone keeps the "all"
    // view's rows, whose lists' names and emoji are read again.
    struct OpenRead {
        ViewRef view;
        QString userId;
        QString todayIso;
        QStringList leaveOut;
        ViewWrites writes;
        qint64 dataVersion = -1;
        OpenTasks answer;
    };
    std::optional<OpenRead> _openRead;
    // The last answer of completionCountBy, kept while the file holds the same.
    struct CompletionCount {
        QString userId;
        QStringList leaveOut;
        ContentStamp stamp;
        int count = 0;
    };
    std::optional<CompletionCount> _completionCount;
};

}  // namespace verdanel
