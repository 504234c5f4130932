#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace verdanel::sql {

// What a failure of the engine means for the file, in the few causes a user can act on.
enum class StorageFault {
    noSpace,     // the disk (or the file's size limit) is full
    unwritable,  // the file or its folder cannot be written: permissions, a read-only disk, a failed write
    unreadable,  // reading the file failed
    damaged,     // the file is not a database or its contents are inconsistent
    other,       // anything else (a constraint, a misuse): a fault of the program, not of the storage
};

StorageFault storageFaultOf(int code);
// The cause as a Spanish phrase that completes a sentence ("no queda espacio en el disco"); empty
// for `other`.
QString storageFaultText(StorageFault fault);

// Every failure of the database engine: its result code and its message.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), m_code(code) {}
    int code() const { return m_code; }
    StorageFault fault() const { return storageFaultOf(m_code); }

private:
    int m_code;
};

class Database;

// A prepared statement. Statements come from the connection's cache keyed by their SQL text;
// when the cached one is already in use (a nested read of the same text) a private one is
// prepared instead. On destruction the statement is reset and its bindings cleared, so the
// next user finds it fresh.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    // Parameters are 1-based. A JSON value binds as: null/undefined NULL, a boolean 1 or 0,
    // an integral number as an integer, another number as a real, text as text, and an array
    // or object as its compact JSON text.
    Statement& bind(int index, const QJsonValue& value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, QLatin1StringView value) { return bind(index, QString(value)); }
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Statement& bind(int index, const std::optional<QString>& value);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement& bind(int index, bool value) { return bind(index, static_cast<qint64>(value ? 1 : 0)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::nullptr_t);

    template <typename... Args>
    Statement& bindAll(const Args&... args) {
        int i = 1;
        (bind(i++, args), ...);
        return *this;
    }

    // Steps once; true when a row is ready to be read.
    bool step();
    // Steps until the statement is done (rows are ignored).
    void run();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    // The column's stored type: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int type(int column) const;
    // The stored UTF-8 bytes of a text column, valid until the statement steps again.
    QByteArrayView utf8(int column) const;
    QString text(int column) const;
    std::optional<QString> optText(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // The column as a JSON value of its stored type (integer, real, text or null).
    QJsonValue value(int column) const;
    // The column as a variant of its stored type: qint64, double, QString, QByteArray (blob),
    // or a variant holding std::nullptr_t for NULL.
    QVariant variant(int column) const;
    // The current row as an object from column name to value.
    QJsonObject row() const;

private:
    friend class Database;
    struct Slot {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    Statement(Database* db, sqlite3_stmt* stmt, Slot* slot);

    Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    Slot* m_slot = nullptr;  // the cache entry, or null for a private statement
};

// One SQLite connection with its statement cache.
class Database {
public:
    // Opens (creating when missing) the file for reading and writing, or not at all: a file that
    // can only be read is refused (SQLITE_READONLY) instead of being opened read-only. The file is
    // made user-only, and side files (-wal, -shm) that an earlier start left with other modes get the
    // user-only read-write mode of the database again.
    static std::unique_ptr<Database> open(const QString& path);
    // The marker beside `path` that asks the next open for an integrity check: written whenever the
    // engine reports the file damaged.
    static QString checkMarkerPath(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Finalizes the cached statements and closes the connection; a second call does nothing.
    // No Statement may outlive the call.
    void close();
    bool isOpen() const { return m_db != nullptr; }

    Statement prepare(const QString& sql);
    // Runs several statements of constant text in one go (no parameters).
    void execScript(const QString& sql);

    template <typename... Args>
    void exec(const QString& sql, const Args&... args) {
        prepare(sql).bindAll(args...).run();
    }

    // First column of the first row, or nullopt when there is no row.
    template <typename... Args>
    std::optional<QJsonValue> scalar(const QString& sql, const Args&... args) {
        Statement s = prepare(sql);
        s.bindAll(args...);
        if (!s.step()) return std::nullopt;
        return s.value(0);
    }

    // "PRAGMA quick_check": throws SqlError (SQLITE_CORRUPT) naming the first problem found. A
    // damaged file is left as it is: the connection no longer checkpoints into it on close.
    void quickCheck();

    bool inTransaction() const;
    int changes() const;
    // Rows inserted, updated or deleted through this connection since it opened (triggers' too):
    // what a cache of query results compares to know nothing was written since it was filled.
    qint64 totalChanges() const;
    qint64 lastInsertRowId() const;
    sqlite3* handle() const { return m_db; }

    [[noreturn]] void fail(int code) const;
    // Throws SqlError(code, message); a damaged file is marked for a check at the next open and is
    // no longer written on close.
    [[noreturn]] void fail(int code, const QString& message) const;

private:
    Database(sqlite3* db, QByteArray file) : m_db(db), m_file(std::move(file)) {}

    sqlite3* m_db = nullptr;
    QByteArray m_file;  // the file name as given to the engine
    std::unordered_map<QString, std::unique_ptr<Statement::Slot>> m_cache;
};

}  // namespace verdanel::sql
