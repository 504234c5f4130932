#pragma once

#include "records/row.h"
#include "data/sqlite_db.h"
#include "data/task_reader.h"

#include <QList>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verdanel {

// The current row of a statement seen through the records' `Row` interface. Column names are
// looked up once, when the adapter is made; reading a column is then a hash lookup of its
// position. Make it after preparing the statement and read it after each successful step().
// A name the statement does not return reads as absent; when two result columns share a
// name, the first one wins.
class StatementRow final : public Row {
public:
    explicit StatementRow(const sql::Statement& statement);

    QVariant value(QLatin1StringView column) const override;
    // Position of a result column, or -1.
    int indexOf(QLatin1StringView column) const;

private:
    int lookUp(QLatin1StringView column) const;

    const sql::Statement& m_statement;
    std::vector<std::string> m_names;
    std::unordered_map<std::string_view, int> m_index;
    // Records read their columns through the same few name literals row after row: a small
    // table keyed by the literal's address skips hashing the name (the name is still compared).
    struct Recent {
        const char* data = nullptr;
        int index = -1;
    };
    mutable std::array<Recent, 256> m_recent{};
};

// Every row of the statement built by `make` (a record's fromRow), in result order.
template <typename Record, typename Make>
QList<Record> readAll(sql::Statement& statement, Make make) {
    QList<Record> out;
    const StatementRow row(statement);
    while (statement.step()) out.append(make(row));
    return out;
}

// Reads a record from a statement's current row: Record::fromRow through a StatementRow, or a
// record's own reader that gives the same result faster (TaskReader for tasks, read on every
// view).
template <typename Record>
class RecordReader {
public:
    explicit RecordReader(const sql::Statement& statement) : m_row(statement) {}
    Record read() const { return Record::fromRow(m_row); }

private:
    StatementRow m_row;
};

template <>
class RecordReader<Task> : public TaskReader {
public:
    using TaskReader::TaskReader;
};

template <typename Record>
QList<Record> readAll(sql::Statement& statement) {
    QList<Record> out;
    const RecordReader<Record> reader(statement);
    while (statement.step()) out.append(reader.read());
    return out;
}

// The first row as a record, or nullopt when there is none.
template <typename Record>
std::optional<Record> readOne(sql::Statement& statement) {
    const RecordReader<Record> reader(statement);
    if (!statement.step()) return std::nullopt;
    return reader.read();
}

// Prepares `sql` on the connection, binds `args` from parameter 1 on and reads every row or
// the first one with Record::fromRow.
template <typename Record, typename... Args>
QList<Record> queryAll(sql::Database& db, const QString& sql, const Args&... args) {
    auto s = db.prepare(sql);
    s.bindAll(args...);
    return readAll<Record>(s);
}

template <typename Record, typename... Args>
std::optional<Record> queryOne(sql::Database& db, const QString& sql, const Args&... args) {
    auto s = db.prepare(sql);
    s.bindAll(args...);
    return readOne<Record>(s);
}

}  // namespace verdanel
