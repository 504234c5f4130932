#include "data/local_store.h"
#include "data/task_search_index.h"
#include "data/local_store_sql.h"

#include "core/hashtags.h"
#include "records/clock.h"
#include "records/json_read.h"
#include "records/row.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>
#include <cstring>
#include <sqlite3.h>
#include <stdexcept>

namespace verdanel {

namespace {

// The schema steps. Step n brings a file from version n-1 to n; each runs in its own
// transaction together with "PRAGMA user_version = n". Columns are only ever added at the end,
// so the physical column order is that of the steps.
const char* const kSteps[LocalStore::kSchemaVersion] = {
    // 1
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);"
    "CREATE TABLE IF NOT EXISTS lists (id TEXT PRIMARY KEY, name TEXT NOT NULL, emoji TEXT, color TEXT,"
    " owner_id TEXT NOT NULL, is_inbox INTEGER NOT NULL DEFAULT 0, created_at TEXT, updated_at TEXT);"
    "CREATE TABLE IF NOT EXISTS members (list_id TEXT NOT NULL, user_id TEXT NOT NULL, role TEXT NOT NULL,"
    " position TEXT NOT NULL DEFAULT '', PRIMARY KEY (list_id, user_id));"
    "CREATE TABLE IF NOT EXISTS tasks (id TEXT PRIMARY KEY, list_id TEXT NOT NULL, parent_id TEXT,"
    " title TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '', due_date TEXT, due_time TEXT, recurrence TEXT,"
    " recur_from TEXT NOT NULL DEFAULT 'due', is_important INTEGER NOT NULL DEFAULT 0, assignee_id TEXT,"
    " position TEXT NOT NULL DEFAULT '', completed_at TEXT, completed_by TEXT, created_by TEXT NOT NULL,"
    " created_at TEXT NOT NULL, updated_at TEXT, updated_by TEXT);"
    "CREATE INDEX IF NOT EXISTS tasks_list ON tasks (list_id);"
    "CREATE TABLE IF NOT EXISTS reminders (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, remind_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS reminders_task ON reminders (task_id);"
    "CREATE TABLE IF NOT EXISTS my_day (task_id TEXT PRIMARY KEY, day TEXT NOT NULL,"
    " position TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, avatar_url TEXT,"
    " kind TEXT NOT NULL DEFAULT 'human');"
    "CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY AUTOINCREMENT, op_id TEXT NOT NULL,"
    " entity TEXT NOT NULL, id TEXT NOT NULL, op TEXT NOT NULL, fields TEXT NOT NULL);",
    // 2
    "ALTER TABLE tasks ADD COLUMN labels TEXT NOT NULL DEFAULT '[]';"
    "CREATE TABLE IF NOT EXISTS filters (id TEXT PRIMARY KEY, name TEXT NOT NULL, emoji TEXT,"
    " definition TEXT NOT NULL DEFAULT '{}', position TEXT NOT NULL DEFAULT '');",
    // 3
    "ALTER TABLE reminders ADD COLUMN offset_minutes INTEGER;"
    "CREATE TABLE IF NOT EXISTS comments (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, list_id TEXT NOT NULL,"
    " user_id TEXT NOT NULL, body TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT);"
    "CREATE INDEX IF NOT EXISTS comments_task ON comments (task_id);"
    "CREATE TABLE IF NOT EXISTS activity (id TEXT PRIMARY KEY, list_id TEXT NOT NULL, task_id TEXT,"
    " actor_id TEXT NOT NULL, kind TEXT NOT NULL, data TEXT NOT NULL DEFAULT '{}', at TEXT NOT NULL,"
    " rev INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS activity_list ON activity (list_id, rev);"
    "CREATE INDEX IF NOT EXISTS activity_task ON activity (task_id);",
    // 4
    "ALTER TABLE lists ADD COLUMN kind TEXT NOT NULL DEFAULT 'list';"
    "ALTER TABLE lists ADD COLUMN group_id TEXT;"
    "ALTER TABLE lists ADD COLUMN columns TEXT NOT NULL DEFAULT '[]';"
    "ALTER TABLE members ADD COLUMN via_group TEXT;"
    "ALTER TABLE tasks ADD COLUMN bucket TEXT;",
    // 5
    "CREATE TABLE IF NOT EXISTS attachments (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, list_id TEXT NOT NULL,"
    " user_id TEXT NOT NULL, name TEXT NOT NULL, size INTEGER NOT NULL, mime TEXT NOT NULL,"
    " created_at TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS attachments_task ON attachments (task_id);",
    // 6
    "ALTER TABLE lists ADD COLUMN status TEXT;"
    "ALTER TABLE lists ADD COLUMN notes TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE lists ADD COLUMN start_date TEXT;"
    "ALTER TABLE lists ADD COLUMN target_date TEXT;"
    "ALTER TABLE tasks ADD COLUMN start_date TEXT;",
    // 7
    "ALTER TABLE lists ADD COLUMN kpi_current REAL;"
    "ALTER TABLE lists ADD COLUMN kpi_target REAL;"
    "ALTER TABLE lists ADD COLUMN kpi_unit TEXT;"
    "ALTER TABLE lists ADD COLUMN merged_into TEXT;"
    "ALTER TABLE lists ADD COLUMN merge_name TEXT;",
    // 8
    "ALTER TABLE tasks ADD COLUMN series_id TEXT;"
    "ALTER TABLE tasks ADD COLUMN archived_at TEXT;"
    "ALTER TABLE lists ADD COLUMN harvested_at TEXT;",
    // 9
    "ALTER TABLE tasks ADD COLUMN postponed INTEGER NOT NULL DEFAULT 0;"
    "CREATE TABLE IF NOT EXISTS rewards (id TEXT PRIMARY KEY, reason TEXT NOT NULL, subject TEXT NOT NULL,"
    " detail TEXT, amount INTEGER NOT NULL, day TEXT NOT NULL, week TEXT NOT NULL, at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS garden_items (id TEXT PRIMARY KEY, kind TEXT NOT NULL,"
    " level INTEGER NOT NULL DEFAULT 1, spot INTEGER NOT NULL DEFAULT 0, spent INTEGER NOT NULL DEFAULT 0,"
    " data TEXT NOT NULL DEFAULT '{}', created_at TEXT NOT NULL);",
    // 10
    "CREATE TABLE IF NOT EXISTS habits (id TEXT PRIMARY KEY, name TEXT NOT NULL, icon TEXT NOT NULL DEFAULT '',"
    " color TEXT NOT NULL DEFAULT 'moss', kind TEXT NOT NULL DEFAULT 'positive',"
    " period TEXT NOT NULL DEFAULT 'daily', days_of_week TEXT NOT NULL DEFAULT '[1,2,3,4,5,6,7]',"
    " target INTEGER NOT NULL DEFAULT 1, unit TEXT NOT NULL DEFAULT 'veces', checklist TEXT NOT NULL DEFAULT '[]',"
    " reminder_time TEXT, started_at TEXT NOT NULL, initial_started_at TEXT NOT NULL,"
    " position REAL NOT NULL DEFAULT 0, archived_at TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS habit_logs (id TEXT PRIMARY KEY, habit_id TEXT NOT NULL,"
    " period_key TEXT NOT NULL, status TEXT NOT NULL DEFAULT 'pending', value INTEGER NOT NULL DEFAULT 0,"
    " checked_items TEXT NOT NULL DEFAULT '[]', note TEXT NOT NULL DEFAULT '', relapsed_at TEXT,"
    " updated_at TEXT NOT NULL, UNIQUE (habit_id, period_key));"
    "CREATE INDEX IF NOT EXISTS habit_logs_habit ON habit_logs (habit_id);"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, code TEXT NOT NULL UNIQUE,"
    " unlocked_at TEXT NOT NULL);",
    // 11
    "ALTER TABLE lists ADD COLUMN no_shells INTEGER NOT NULL DEFAULT 0;",
    // 12
    "ALTER TABLE habits ADD COLUMN area_id TEXT;",
    // 13
    "ALTER TABLE habits ADD COLUMN moments TEXT NOT NULL DEFAULT '[]';"
    "ALTER TABLE habits ADD COLUMN description TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE habits ADD COLUMN end_date TEXT;"
    "ALTER TABLE habits ADD COLUMN end_streak INTEGER;"
    "CREATE TABLE IF NOT EXISTS habit_moments (id TEXT PRIMARY KEY, name TEXT NOT NULL,"
    " icon TEXT NOT NULL DEFAULT '', start_time TEXT NOT NULL, end_time TEXT NOT NULL,"
    " position REAL NOT NULL DEFAULT 0, deleted_at TEXT);",
    // 14
    "CREATE INDEX IF NOT EXISTS tasks_parent ON tasks (parent_id);"
    "CREATE INDEX IF NOT EXISTS lists_group ON lists (group_id);",
};

// Indexes that only speed up reads, made at every open and never in a step, so that a file of any
// version gets them without a migration; one whose definition changed is made again.
//   tasks_open_position: a list's open tasks by ordering key (a list's first key, a task's
//   neighbours in its run), carrying what the smart counts read, so that they come from the
//   index alone. Partial, so it stays small, and the list views, which are not restricted to
//   open tasks, keep reaching tasks through tasks_list.
//   tasks_list_counts: a list's last task activity in one step, and every list's counts and last
//   activity from the index alone when they are counted over the tasks.
//   tasks_parent_done: the subtask counts of the extras gather from the index alone, and so do
//   the completion times of top-level tasks that the progress page counts by day, and the
//   completed tasks the "all" view counts without reading them.
//   tasks_all_order: the "all" view's order, for reading its ids without sorting rows.
//   tasks_any_order: the same order over every task, subtasks included, for the saved-filter
//   views whose conditions only ask about the list (the empty one among them), and with the
//   completion for the search view, which shows the open tasks before the completed ones.
//   reminders_remind_at: the upcoming reminders in time order.
struct ReadIndex {
    const char* name;
    const char* sql;
};
const ReadIndex kReadIndexes[] = {
    {"tasks_open_position",
     "CREATE INDEX tasks_open_position ON tasks (list_id, position, is_important, due_date, assignee_id, parent_id,"
     " completed_at) WHERE completed_at IS NULL"},
    {"tasks_list_counts",
     "CREATE INDEX tasks_list_counts ON tasks (list_id, COALESCE(updated_at, completed_at, created_at), parent_id,"
     " completed_at, updated_at, created_at)"},
    {"tasks_parent_done",
     "CREATE INDEX tasks_parent_done ON tasks (parent_id, completed_at, list_id, id, archived_at, assignee_id)"},
    {"tasks_all_order",
     "CREATE INDEX tasks_all_order ON tasks (due_date IS NULL, due_date, due_time IS NULL, due_time, created_at DESC,"
     " archived_at, list_id, id, parent_id) WHERE parent_id IS NULL"},
    {"tasks_any_order",
     "CREATE INDEX tasks_any_order ON tasks (due_date IS NULL, due_date, due_time IS NULL, due_time, created_at DESC,"
     " archived_at, list_id, id, completed_at)"},
    {"reminders_remind_at", "CREATE INDEX reminders_remind_at ON reminders (remind_at)"},
};

void transaction(sql::Database& db, const std::function<void()>& body);

void makeReadIndexes(sql::Database& db) {
    for (const ReadIndex& index : kReadIndexes) {
        const auto stored = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                      QString::fromLatin1(index.name));
        const QString wanted = QString::fromLatin1(index.sql);
        if (stored && stored->toString() == wanted) continue;
        transaction(db, [&] {
            if (stored) db.execScript(QStringLiteral("DROP INDEX ") + QLatin1String(index.name));
            db.execScript(wanted);
        });
    }
}

// Steps 2 to 13 change what a pull carries, so the next pull must ask for everything.
bool stepClearsRev(int step) { return step >= 2 && step <= 13; }

// BEGIN ... COMMIT around `body`; on any failure the transaction is rolled back and the error
// rethrown. IMMEDIATE takes the write lock at once, so a second connection on the same file
// (the background pull) makes BEGIN wait instead of failing in the middle of the body.
void transaction(sql::Database& db, const std::function<void()>& body) {
    if (db.inTransaction()) throw std::logic_error("nested transaction");
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (db.inTransaction()) {
            try {
                db.execScript(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        throw;
    }
}

void setPragmas(sql::Database& db) {
    db.execScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                                 " PRAGMA foreign_keys = OFF; PRAGMA busy_timeout = 5000;"));
    // Page cache of up to 64 MiB (filled only as pages are read): the views and the sidebar
    // counts reach tasks in index order, all over the file; with the 2 MiB default a 50k-task
    // database is read from the OS again on every query.
    db.execScript(QStringLiteral("PRAGMA cache_size = -65536;"));
}

// Tasks whose title (holding a "#") or labels were written on this connection since the last
// hashtag pass: the pass after a pull looks only at these, since every other task still has
// the labels the last pass gave it. Temporary objects belong to the connection, not the file.
void watchHashtagRows(sql::Database& db) {
    db.execScript(QStringLiteral(
        "CREATE TEMP TABLE IF NOT EXISTS hashtag_rows (id TEXT PRIMARY KEY);"
        "CREATE TEMP TRIGGER IF NOT EXISTS hashtag_rows_update AFTER UPDATE OF title, labels ON main.tasks") +
        store_sql::kHashtagMark + store_sql::kHashtagInsertTrigger);
}

// The habit logs (habit and period key) written on this connection since the logs were last read:
// the kept logs are brought up to date by reading only these. The mark inserts only where it is
// absent, so it cannot fail whatever the conflict policy of the statement that fires it.
void watchHabitLogs(sql::Database& db) {
    const auto mark = [](const char* row) {
        return QStringLiteral("INSERT INTO habit_log_marks (habit_id, period_key) SELECT %1.habit_id, %1.period_key"
                              " WHERE NOT EXISTS (SELECT 1 FROM temp.habit_log_marks WHERE habit_id = %1.habit_id"
                              " AND period_key = %1.period_key);")
            .arg(QLatin1String(row));
    };
    db.execScript(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS habit_log_marks (habit_id TEXT NOT NULL,"
                                 " period_key TEXT NOT NULL, PRIMARY KEY (habit_id, period_key)) WITHOUT ROWID;"
                                 "CREATE TEMP TRIGGER IF NOT EXISTS habit_logs_insert AFTER INSERT ON main.habit_logs"
                                 " BEGIN ") +
                  mark("NEW") +
                  QStringLiteral(" END; CREATE TEMP TRIGGER IF NOT EXISTS habit_logs_update AFTER UPDATE ON"
                                 " main.habit_logs BEGIN ") +
                  mark("OLD") + mark("NEW") +
                  QStringLiteral(" END; CREATE TEMP TRIGGER IF NOT EXISTS habit_logs_delete AFTER DELETE ON"
                                 " main.habit_logs BEGIN ") +
                  mark("OLD") + QStringLiteral(" END;"));
}

// The task counts of every list (open and done top-level tasks), kept by triggers as this
// connection writes tasks, so that reading the lists with their counts does not go over the
// tasks. Opening reads no task: the table is filled at the first turn of the event loop after it,
// and again after another connection wrote the file; until then the lists are counted over the
// tasks (LocalStore::_listCountsKept). A full pull and a wipe set the triggers aside while they
// empty and fill the tasks, and fill the table in the same transaction.
const char* const kListCountsTable =
    "CREATE TEMP TABLE IF NOT EXISTS list_task_counts (list_id TEXT PRIMARY KEY, open_count INTEGER NOT NULL,"
    " done_count INTEGER NOT NULL) WITHOUT ROWID;";
const char* const kListCountsFill =
    "DELETE FROM temp.list_task_counts;"
    "INSERT INTO temp.list_task_counts (list_id, open_count, done_count)"
    " SELECT t.list_id, COUNT(*) FILTER (WHERE +t.parent_id IS NULL AND t.completed_at IS NULL),"
    " COUNT(*) FILTER (WHERE +t.parent_id IS NULL AND t.completed_at IS NOT NULL) FROM main.tasks t GROUP BY t.list_id;";

QString listCountsTriggers() {
    const auto isOpen = [](const char* row) {
        return QStringLiteral("(%1.parent_id IS NULL AND %1.completed_at IS NULL)").arg(QLatin1String(row));
    };
    const auto isDone = [](const char* row) {
        return QStringLiteral("(%1.parent_id IS NULL AND %1.completed_at IS NOT NULL)").arg(QLatin1String(row));
    };
    // The row of counts is made only where it is absent and the rest are updates, so that no
    // statement here can meet a conflict whatever the policy of the statement that fires it.
    const auto add = [&](const char* row) {
        return QStringLiteral("INSERT INTO list_task_counts (list_id, open_count, done_count)"
                              " SELECT %1.list_id, 0, 0 WHERE NOT EXISTS"
                              " (SELECT 1 FROM list_task_counts WHERE list_id = %1.list_id);"
                              " UPDATE list_task_counts SET open_count = open_count + %2, done_count = done_count + %3"
                              " WHERE list_id = %1.list_id;")
            .arg(QLatin1String(row), isOpen(row), isDone(row));
    };
    const auto remove = [&](const char* row) {
        return QStringLiteral("UPDATE list_task_counts SET open_count = open_count - %2, done_count = done_count - %3"
                              " WHERE list_id = %1.list_id;")
            .arg(QLatin1String(row), isOpen(row), isDone(row));
    };
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS list_counts_insert AFTER INSERT ON main.tasks"
                          " WHEN NEW.parent_id IS NULL BEGIN ") +
           add("NEW") +
           QStringLiteral(" END; CREATE TEMP TRIGGER IF NOT EXISTS list_counts_delete AFTER DELETE ON main.tasks"
                          " WHEN OLD.parent_id IS NULL BEGIN ") +
           remove("OLD") +
           QStringLiteral(" END; CREATE TEMP TRIGGER IF NOT EXISTS list_counts_update AFTER UPDATE OF list_id, parent_id,"
                          " completed_at ON main.tasks WHEN OLD.list_id IS NOT NEW.list_id"
                          " OR (OLD.parent_id IS NULL) <> (NEW.parent_id IS NULL)"
                          " OR (OLD.completed_at IS NULL) <> (NEW.completed_at IS NULL) BEGIN ") +
           remove("OLD") + add("NEW") + QStringLiteral(" END;");
}

// Time and date readers for SQL, reading a value exactly as the task reader reads its column
// (text or blob bytes through the same parsers; any other value reads as absent), so that a
// query can select rows by the instants and days their records will hold:
//   instant_ms(x): the instant in milliseconds since the epoch, or NULL;
//   day_number(x): the day (its date part for a longer timestamp) as a Julian day, or NULL.
std::optional<QByteArrayView> valueBytes(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QByteArrayView(text, sqlite3_value_bytes(value));
    }
    if (type == SQLITE_BLOB) {
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(value));
        return QByteArrayView(blob, sqlite3_value_bytes(value));
    }
    return std::nullopt;
}

void instantMs(sqlite3_context* context, int, sqlite3_value** argv) {
    // Counted from the parts, with no date-time built: the views ask it of every completed task.
    const auto bytes = valueBytes(argv[0]);
    const auto instant = bytes ? parseIsoInstantMsUtf8(*bytes) : std::nullopt;
    if (instant) sqlite3_result_int64(context, *instant);
    else sqlite3_result_null(context);
}

void dayNumber(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto bytes = valueBytes(argv[0]);
    const auto day = bytes ? parseDatePartUtf8(*bytes) : std::nullopt;
    if (day) sqlite3_result_int64(context, day->toJulianDay());
    else sqlite3_result_null(context);
}

void registerFunctions(sql::Database& db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db.handle(), "instant_ms", 1, flags, nullptr, instantMs, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "day_number", 1, flags, nullptr, dayNumber, nullptr, nullptr, nullptr);
}

// Brings the file to `target`; returns the version it had.
int runSteps(sql::Database& db, int target) {
    const int version = static_cast<int>(db.scalar(QStringLiteral("PRAGMA user_version"))->toInteger());
    for (int step = 1; step <= target; ++step) {
        if (version >= step) continue;
        QString script = QString::fromUtf8(kSteps[step - 1]);
        if (stepClearsRev(step)) script += QStringLiteral("DELETE FROM meta WHERE key = 'rev';");
        script += QStringLiteral("PRAGMA user_version = %1;").arg(step);
        transaction(db, [&] { db.execScript(script); });
    }
    return version;
}

}  // namespace

// ---- PendingOp ----

QJsonObject PendingOp::toJson() const {
    return QJsonObject{{QStringLiteral("op_id"), opId},
                       {QStringLiteral("entity"), entity},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("op"), op},
                       {QStringLiteral("fields"), fields}};
}

// ---- Row ----

void LocalStore::Row::set(const QString& column, const QJsonValue& value) {
    for (auto& item : items) {
        if (item.first == column) {
            item.second = value;
            return;
        }
    }
    items.emplace_back(column, value);
}

bool LocalStore::Row::contains(const QString& column) const {
    for (const auto& item : items)
        if (item.first == column) return true;
    return false;
}

QJsonValue LocalStore::Row::value(const QString& column) const {
    for (const auto& item : items)
        if (item.first == column) return item.second;
    return QJsonValue(QJsonValue::Undefined);
}

QJsonObject LocalStore::Row::toObject() const {
    QJsonObject o;
    for (const auto& item : items) o.insert(item.first, item.second);
    return o;
}

// ---- opening and migrations ----

bool LocalStore::needsCheck(const QString& path) {
    // A marker: the engine reported the file damaged during an earlier run.
    if (QFile::exists(sql::Database::checkMarkerPath(path))) return true;
    // The last connection did not close (the program ended without closing the store): a closing
    // connection folds the write-ahead log into the file and deletes it.
    if (QFile::exists(path + QStringLiteral("-wal"))) return true;
    // The file is shorter than its header says: cut off by a full disk, a failed copy or a crash of
    // the file system.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16))) return false;
    const auto be = [&](int at, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | quint8(header[at + i]);
        return v;
    };
    const quint64 pageSize = be(16, 2) == 1 ? 65536 : be(16, 2);
    const quint64 pages = be(28, 4);
    // The page count in the header is only kept up to date when these two agree.
    if (pages == 0 || be(24, 4) != be(92, 4)) return false;
    return quint64(file.size()) < pages * pageSize;
}

bool LocalStore::isEmptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() == 0;
}

std::unique_ptr<LocalStore> LocalStore::open(const QString& path, const Clock& clock, EmptyFile empty) {
    if (empty == EmptyFile::Refuse && isEmptyFile(path))
        throw sql::SqlError(SQLITE_NOTADB, QStringLiteral("el archivo de datos está vacío"));
    // The check reads every page: about 15 ms at 10k tasks and 75 ms at 50k (Release, warm cache),
    // many times the rest of an open and more than its budget, so it runs only when there is a reason
    // to doubt the file. A damaged file is refused before anything reads
    // or writes it, and is left as it is.
    const bool check = needsCheck(path);
    std::unique_ptr<sql::Database> db = sql::Database::open(path);
    if (check) {
        db->quickCheck();
        QFile::remove(sql::Database::checkMarkerPath(path));
    }
    return std::unique_ptr<LocalStore>(new LocalStore(std::move(db), clock));
}

void LocalStore::migrateFileTo(const QString& path, int version) {
    if (version < 1 || version > kSchemaVersion) throw std::invalid_argument("schema version out of range");
    auto db = sql::Database::open(path);
    setPragmas(*db);
    runSteps(*db, version);
}

LocalStore::LocalStore(std::unique_ptr<sql::Database> db, const Clock& clock) : _db(std::move(db)), _clock(clock) {
    _migrate();
    watchHashtagRows(*_db);
    watchHabitLogs(*_db);
    _watchListCounts();
    _fillListCountsLater();
    registerFunctions(*_db);
    sqlite3_update_hook(_db->handle(), &LocalStore::_noteWrite, this);
    // Every writer derives the labels of the titles it writes, so a file only needs a pass over
    // every title when the step that made the labels column ran; not at every start.
    if (_labelsStepRan) _hashtagsAsLabels(true);
}

LocalStore::~LocalStore() = default;

void LocalStore::_noteWrite(void* self, int op, const char* database, const char* table, long long rowid) {
    auto* store = static_cast<LocalStore*>(self);
    if (store->_searchIndex) TaskSearchIndex::noteWrite(store->_searchIndex.get(), op, database, table, rowid);
    if (std::strcmp(database, "main") != 0) return;
    if (std::strcmp(table, "lists") == 0) {
        ++(op == SQLITE_UPDATE ? store->_viewWrites.listValues : store->_viewWrites.listRows);
        return;
    }
    if (std::strcmp(table, "members") == 0) {
        ++store->_viewWrites.members;
        return;
    }
    static const char* const rowTables[] = {"tasks", "comments", "attachments", "reminders", "my_day"};
    for (const char* t : rowTables)
        if (std::strcmp(table, t) == 0) {
            ++store->_viewWrites.tasks;
            return;
        }
}

void LocalStore::_migrate() {
    setPragmas(*_db);
    _labelsStepRan = runSteps(*_db, kSchemaVersion) < 2;
    makeReadIndexes(*_db);
}

void LocalStore::_tx(const std::function<void()>& body) { transaction(*_db, body); }

// ---- the lists' task counts ----

void LocalStore::_watchListCounts() { _db->execScript(QString::fromLatin1(kListCountsTable) + listCountsTriggers()); }

void LocalStore::_setListCountsAside() {
    _db->execScript(QStringLiteral("DROP TRIGGER IF EXISTS temp.list_counts_insert;"
                                   "DROP TRIGGER IF EXISTS temp.list_counts_delete;"
                                   "DROP TRIGGER IF EXISTS temp.list_counts_update;"));
}

void LocalStore::_fillListCounts() {
    const qint64 before = _db->totalChanges();
    _db->execScript(QString::fromLatin1(kListCountsFill));
    // Rows of the temporary table alone: the file holds what it held.
    _fillChanges += _db->totalChanges() - before;
    // Filled inside a transaction, the table goes back with it to what it held before, so the
    // version that was current for that stays.
    if (!_db->inTransaction()) _listCountsVersion = _db->scalar(QStringLiteral("PRAGMA data_version"))->toInteger();
}

bool LocalStore::_listCountsKept() {
    // The value changes when another connection committed a write; this connection's own writes
    // reach the table through the triggers.
    if (_db->scalar(QStringLiteral("PRAGMA data_version"))->toInteger() == _listCountsVersion) return true;
    _fillListCountsLater();
    return false;
}

LocalStore::ContentStamp LocalStore::_contentStamp() {
    return {_db->totalChanges() - _fillChanges, _db->scalar(QStringLiteral("PRAGMA data_version"))->toInteger()};
}

void LocalStore::_fillListCountsLater() {
    if (_listCountsFillQueued) return;
    _listCountsFillQueued = true;
    QTimer::singleShot(0, this, [this] {
        _listCountsFillQueued = false;
        if (_disposed || _db->inTransaction()) return;
        try {
            _fillListCounts();
        } catch (const sql::SqlError&) {
            // The lists are counted over the tasks until a later read fills the table.
        }
    });
}

// ---- meta ----

std::optional<QString> LocalStore::meta(const QString& key) {
    auto s = _db->prepare(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    s.bindAll(key);
    if (!s.step()) return std::nullopt;
    return s.optText(0);
}

void LocalStore::setMeta(const QString& key, const std::optional<QString>& value) {
    if (!value) {
        _db->exec(QStringLiteral("DELETE FROM meta WHERE key = ?"), key);
        return;
    }
    // A value written again as it stands writes nothing, so that it leaves what is kept while the
    // file holds the same (an answer bringing no change stores its revision again).
    _db->exec(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE"
                             " SET value = excluded.value WHERE value IS NOT excluded.value"),
              key, *value);
}

// ---- change notice ----

void LocalStore::_changed() {
    if (_notifyPending || _disposed) return;
    _notifyPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _notifyPending = false;
            if (!_disposed) emit changed();
        },
        Qt::QueuedConnection);
}

QString LocalStore::_now() const { return isoUtc(_clock.nowUtc()); }

// ---- emptying and closing ----

void LocalStore::wipe() {
    static const char* const tables[] = {"lists",        "members",  "tasks",     "reminders",   "my_day",
                                         "filters",      "comments", "activity",  "attachments", "rewards",
                                         "garden_items", "habits",   "habit_logs", "habit_moments",
                                         "achievements", "users",    "outbox",    "meta"};
    _tx([&] {
        // Emptied without the count triggers running for each task; the counts are filled anew.
        _setListCountsAside();
        ++_viewWrites.unseen;
        for (const char* table : tables) _db->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        _db->exec(QStringLiteral("DELETE FROM temp.list_task_counts"));
        _watchListCounts();
    });
    _changed();
}

void LocalStore::dispose() {
    _disposed = true;
    _searchIndex.reset();
    if (_db) _db->close();
    disconnect(this, &LocalStore::changed, nullptr, nullptr);
}

// ---- row routines ----

void LocalStore::_updateRow(const QString& table, const QString& where, const QList<QJsonValue>& whereArgs,
                            const Row& values) {
    if (values.empty()) return;
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
    for (size_t i = 0; i < values.items.size(); ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += values.items[i].first + QStringLiteral(" = ?");
    }
    sql += QStringLiteral(" WHERE ") + where;
    auto s = _db->prepare(sql);
    int index = 1;
    for (const auto& item : values.items) s.bind(index++, item.second);
    for (const QJsonValue& arg : whereArgs) s.bind(index++, arg);
    s.run();
}

void LocalStore::_upsertRow(const QString& table, const QString& keyColumn, const QJsonValue& key,
                            const QStringList& columns, const QJsonObject& fields) {
    std::vector<std::pair<const QString*, QJsonValue>> taken;
    taken.reserve(static_cast<size_t>(columns.size()));
    for (const QString& c : columns) {
        QJsonValue v = fields.value(c);
        if (!v.isUndefined()) taken.emplace_back(&c, std::move(v));
    }
    auto run = [&](const QString& sql, bool keyFirst) {
        auto s = _db->prepare(sql);
        int index = 1;
        if (keyFirst) s.bind(index++, key);
        for (const auto& item : taken) s.bind(index++, item.second);
        if (!keyFirst) s.bind(index, key);
        s.run();
    };

    // Appended piece by piece into one buffer: no temporaries on this path, which runs once per
    // row of a pull.
    QString sql;
    sql.reserve(100 + 72 * static_cast<qsizetype>(taken.size()));
    sql += u"INSERT INTO ";
    sql += table;
    sql += u" (";
    sql += keyColumn;
    for (const auto& item : taken) {
        sql += u", ";
        sql += *item.first;
    }
    sql += u") VALUES (?";
    for (size_t i = 0; i < taken.size(); ++i) sql += u", ?";
    sql += u") ON CONFLICT (";
    sql += keyColumn;
    sql += u") DO ";
    if (taken.empty()) {
        sql += u"NOTHING";
        run(sql, true);
        return;
    }
    sql += u"UPDATE SET ";
    for (size_t i = 0; i < taken.size(); ++i) {
        if (i) sql += u", ";
        sql += *taken[i].first;
        sql += u" = excluded.";
        sql += *taken[i].first;
    }
    try {
        run(sql, true);
    } catch (const sql::SqlError& e) {
        // The INSERT half checks NOT NULL columns before it meets the conflict, so a row that
        // carries only some columns fails here even when it exists. Such a row updates just
        // what it carries; a new one stays refused.
        if (e.code() != SQLITE_CONSTRAINT_NOTNULL) throw;
        QString update = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
        for (size_t i = 0; i < taken.size(); ++i) {
            if (i) update += QStringLiteral(", ");
            update += *taken[i].first + QStringLiteral(" = ?");
        }
        update += QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = ?");
        run(update, false);
        if (_db->changes() == 0) throw;
    }
}

bool LocalStore::_exists(const QString& table, const QString& id) {
    auto s = _db->prepare(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = ? LIMIT 1"));
    s.bindAll(id);
    return s.step();
}

std::optional<QJsonObject> LocalStore::_row(const QString& table, const QString& column, const QString& value) {
    auto s = _db->prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column +
                          QStringLiteral(" = ?"));
    s.bindAll(value);
    if (!s.step()) return std::nullopt;
    return s.row();
}

// ---- hashtag labels ----

void LocalStore::_hashtagsAsLabels(bool everyTask) {
    std::vector<std::pair<QString, QString>> updates;  // id, labels JSON
    {
        auto s = _db->prepare(
            everyTask ? QStringLiteral("SELECT id, title, labels FROM tasks WHERE instr(title, '#') > 0")
                      : QStringLiteral("SELECT t.id, t.title, t.labels FROM temp.hashtag_rows h"
                                       " CROSS JOIN tasks t ON t.id = h.id WHERE instr(t.title, '#') > 0"));
        while (s.step()) {
            // Adding only: a tag that left the title keeps its label.
            const QStringList stored = decodeLabels(s.text(2));
            const QStringList wanted = syncHashtagLabels(stored, s.text(1), QString());
            if (wanted != stored) updates.emplace_back(s.text(0), json::compact(QJsonArray::fromStringList(wanted)));
        }
    }
    // The label writes mark their rows again, so the marks are cleared after them.
    auto write = [&] {
        for (const auto& [id, labels] : updates)
            _db->exec(QStringLiteral("UPDATE tasks SET labels = ? WHERE id = ?"), labels, id);
        _db->exec(QStringLiteral("DELETE FROM temp.hashtag_rows"));
    };
    if (_db->inTransaction() || updates.empty())
        write();
    else
        _tx(write);
}

}  // namespace verdanel
