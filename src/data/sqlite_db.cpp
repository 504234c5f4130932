/*
 * Wraps an SQLite connection and its prepared statements, turning error codes into exceptions.
 * Database::open narrows the file's permissions, opens it and refuses a read-only result; prepare
 * then hands out Statements from a cache keyed by SQL text, and a Statement gives its slot back
 * when destroyed. Errors from binding, stepping and preparing go through Database::fail, which
 * also leaves a marker file beside a damaged database. Statements point into their Database and
 * must be gone before it is closed.
 */
#include "data/sqlite_db.h"

#include "records/json_read.h"

#include <QFile>
#include <cmath>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verdanel::sql {

namespace {

// A file name of the file system (not a memory database or a URI).
bool isPlainFile(const QByteArray& file) {
    // An empty name opens a temporary database in SQLite, so it has no file to protect or mark
    // either.
    return !file.isEmpty() && file != ":memory:" && !file.startsWith("file:");
}

// The database holds the user's own data: its file is readable and writable by the user alone,
// whatever the umask, created so from the start and tightened when an older start left it wider.
// SQLite gives the -wal and -shm files it creates the mode of the database file; ones already there
// get that mode again, tightened when wider and repaired when narrower (a start on a file that could
// not be written used to leave them read-only, and the store then refused every write for good).
void restrictToUser(const QByteArray& file) {
#ifdef Q_OS_UNIX
    if (!isPlainFile(file)) return;
    // The mode given to open applies just to a file it creates, so fchmod follows for one that
    // already existed. If open fails, nothing is reported here and the SQLite open that comes next
    // gives the error.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QByteArray side = file + suffix;
        struct stat st;
        // A missing side file is skipped, and so is one owned by another user. The mode is written
        // only when it differs.
        if (::stat(side.constData(), &st) == 0 && (st.st_mode & 0777) != (S_IRUSR | S_IWUSR) &&
            st.st_uid == ::geteuid())
            ::chmod(side.constData(), S_IRUSR | S_IWUSR);
    }
#else
    Q_UNUSED(file);
#endif
}

}  // namespace

StorageFault storageFaultOf(int code) {
    // These extended codes share the low byte of SQLITE_IOERR, so they must be tested before the
    // mask below. SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, plain SQLITE_IOERR, which would
    // count as unwritable.
    switch (code) {
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_IOERR_MMAP:
        return StorageFault::unreadable;
    default:
        break;
    }
    switch (code & 0xff) {
    case SQLITE_FULL:
        return StorageFault::noSpace;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return StorageFault::unwritable;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StorageFault::damaged;
    default:
        return StorageFault::other;
    }
}

QString storageFaultText(StorageFault fault) {
    switch (fault) {
    case StorageFault::noSpace: return QStringLiteral("no queda espacio en el disco");
    case StorageFault::unwritable: return QStringLiteral("el archivo de datos no se puede escribir");
    case StorageFault::unreadable: return QStringLiteral("el archivo de datos no se puede leer");
    case StorageFault::damaged: return QStringLiteral("el archivo de datos está dañado");
    case StorageFault::other: break;
    }
    // `other` has no phrase of its own and gives a null string.
    return {};
}

// ---- Statement ----

Statement::Statement(Database* db, sqlite3_stmt* stmt, Slot* slot) : m_db(db), m_stmt(stmt), m_slot(slot) {}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_slot(other.m_slot) {
    // The emptied source does nothing in its destructor. Otherwise both objects would release the
    // same slot, or finalize the same statement twice.
    other.m_stmt = nullptr;
    other.m_slot = nullptr;
}

Statement::~Statement() {
    if (!m_stmt) return;
    // A cached statement goes back for reuse. The reset ends its read, and the bindings are
    // cleared separately because a reset keeps them, which would carry old values into the next
    // use. A statement without a slot belongs to this object alone and is finalized.
    if (m_slot) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_slot->inUse = false;
    } else {
        sqlite3_finalize(m_stmt);
    }
}

Statement& Statement::bind(int index, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return bind(index, static_cast<qint64>(value.toBool() ? 1 : 0));
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // JSON numbers are doubles, so whole ones are stored as integers: 3.0 becomes 3 and 2.5
        // stays real. The limit lies just under 2^53, about 9.007e15, up to which a double holds
        // every whole number exactly.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return bind(index, static_cast<qint64>(d));
        return bind(index, d);
    }
    case QJsonValue::String:
        return bind(index, value.toString());
    case QJsonValue::Array:
    case QJsonValue::Object:
        // Lists and objects are stored as JSON text, and value() gives them back as a string, so
        // the reader has to parse them again.
        return bind(index, json::compact(value));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return bind(index, nullptr);
}

Statement& Statement::bind(int index, const QString& value) {
    // The database holds UTF-8: Qt's converter is much faster than the engine's own.
    const QByteArray utf8 = value.toUtf8();
    // A null pointer would bind NULL, so a null QString is passed as "" and stored as empty text;
    // the optional overload is the way to store NULL. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, which is needed because the buffer dies with this call.
    const int rc = sqlite3_bind_text(m_stmt, index, utf8.isNull() ? "" : utf8.constData(),
                                     static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) m_db->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<QString>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
}

Statement& Statement::bind(int index, qint64 value) {
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK) m_db->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    const int rc = sqlite3_bind_double(m_stmt, index, value);
    if (rc != SQLITE_OK) m_db->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK) m_db->fail(rc);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // fail throws, so no return value is needed after it.
    m_db->fail(rc);
}

void Statement::run() {
    // Steps to the end and drops any rows, so a statement that returns some still completes.
    while (step()) {
    }
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

int Statement::type(int column) const { return sqlite3_column_type(m_stmt, column); }

QByteArrayView Statement::utf8(int column) const {
    // The view points into SQLite's memory and holds just until the next step, reset or conversion
    // of this column. The text is fetched before its size because fetching it may convert the
    // value. NULL gives an empty view.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(data, data ? sqlite3_column_bytes(m_stmt, column) : 0);
}

QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!data) return {};
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

std::optional<QString> Statement::optText(int column) const {
    // Keeps NULL apart from empty text, which text() does not show as clearly.
    if (isNull(column)) return std::nullopt;
    return text(column);
}

qint64 Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

double Statement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QJsonValue Statement::value(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QJsonValue(int64(column));
    case SQLITE_FLOAT:
        return QJsonValue(real(column));
    case SQLITE_NULL:
        return QJsonValue(QJsonValue::Null);
    // Text and blobs both come out as a string here, since JSON has no byte type; variant() keeps
    // a blob as bytes.
    default:
        return QJsonValue(text(column));
    }
}

QVariant Statement::variant(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(int64(column)));
    case SQLITE_FLOAT:
        return QVariant(real(column));
    case SQLITE_NULL:
        return QVariant::fromValue(nullptr);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default: {
        // UTF-8 as stored: no conversion inside SQLite, one decode into the QString.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)));
    }
    }
}

QJsonObject Statement::row() const {
    QJsonObject o;
    const int n = columnCount();
    // Two result columns of the same name share one key and the later one wins, so joins need
    // aliases.
    for (int i = 0; i < n; ++i) o.insert(columnName(i), value(i));
    return o;
}

// ---- Database ----

std::unique_ptr<Database> Database::open(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // Must come before the SQLite open, which would otherwise create the file with the umask's
    // wider mode.
    restrictToUser(file);
    const int rc = sqlite3_open_v2(file.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still hand back a connection. Its message is read first, and then it
        // is closed to free it.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw SqlError(rc, message);
    }
    // SQLite falls back to read-only when the file cannot be written; every edit would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        throw SqlError(SQLITE_READONLY, QStringLiteral("el archivo solo se puede leer"));
    }
    // Lets later errors carry their extended code, which storageFaultOf needs to tell an
    // unreadable file from an unwritable one.
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<Database>(new Database(db, file));
}

QString Database::checkMarkerPath(const QString& path) { return path + QStringLiteral("-check"); }

Database::~Database() { close(); }

void Database::close() {
    // A second call does nothing, so the destructor may follow an explicit close. Cached
    // statements are finalized first because they belong to the cache.
    if (!m_db) return;
    for (auto& [sql, slot] : m_cache) sqlite3_finalize(slot->stmt);
    m_cache.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

Statement Database::prepare(const QString& sql) {
    if (!m_db) throw SqlError(SQLITE_MISUSE, QStringLiteral("la base de datos está cerrada"));
    auto it = m_cache.find(sql);
    // Reuse depends on the exact SQL text and on the statement being idle. Handing out a busy one
    // would reset a query that is still being read.
    if (it != m_cache.end() && !it->second->inUse) {
        it->second->inUse = true;
        return Statement(this, it->second->stmt, it->second.get());
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    // When the same SQL is used inside its own loop, the inner use gets a separate statement that
    // ends with its Statement.
    if (it != m_cache.end()) return Statement(this, stmt, nullptr);  // the cached one is busy
    auto slot = std::make_unique<Statement::Slot>();
    slot->stmt = stmt;
    slot->inUse = true;
    // The slot lives on the heap, so this pointer stays valid when the map grows and moves its
    // entries.
    Statement::Slot* raw = slot.get();
    m_cache.emplace(sql, std::move(slot));
    return Statement(this, stmt, raw);
}

void Database::execScript(const QString& sql) {
    if (!m_db) throw SqlError(SQLITE_MISUSE, QStringLiteral("la base de datos está cerrada"));
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite allocated the message, so it is copied and freed before fail throws.
        sqlite3_free(error);
        fail(rc, message);
    }
}

void Database::quickCheck() {
    // The argument 1 stops the check at the first problem. Any answer but "ok", or none, is raised
    // as corruption and so takes the damaged path in fail.
    Statement s = prepare(QStringLiteral("PRAGMA quick_check(1)"));
    const QString result = s.step() ? s.text(0) : QString();
    if (result != QLatin1String("ok")) fail(SQLITE_CORRUPT, result.isEmpty() ? QStringLiteral("sin resultado") : result);
}

// SQLite switches autocommit off for the length of a transaction.
bool Database::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

int Database::changes() const { return sqlite3_changes(m_db); }

qint64 Database::totalChanges() const { return sqlite3_total_changes64(m_db); }

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

void Database::fail(int code) const {
    // sqlite3_errmsg describes the latest call on the connection, so fail must come straight after
    // the call that failed.
    fail(code, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code)));
}

void Database::fail(int code, const QString& message) const {
    if (storageFaultOf(code) == StorageFault::damaged) {
        // Nothing more goes into a damaged file, and the next open checks it before using it.
        if (m_db) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (isPlainFile(m_file)) {
            QFile marker(checkMarkerPath(QFile::decodeName(m_file)));
            // The marker is empty, and its existence is the whole signal. If it cannot be created,
            // the original error is still thrown below.
            if (!marker.exists() && marker.open(QIODevice::WriteOnly)) marker.close();
        }
    }
    throw SqlError(code, message);
}

}  // namespace verdanel::sql
