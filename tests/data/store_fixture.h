/*
 * Gives database tests a store on a real file that they can close and reopen midway. The
 * constructor opens it through reopen(), and a later reopen() keeps the file, so what was written
 * before it is still there to read. Changes go in either as mutations made in the name of `user`
 * or as plain SQL through exec() and putTask(). row(), col() and count() then read the tables
 * directly, past the store's own queries.
 */
#pragma once

#include "data/local_store.h"
#include "records/clock.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace verdanel::test {

// A store on a real SQLite file in a fresh folder, with a fake clock (10 March 2025, 09:00 UTC).
class StoreTest : public ::testing::Test {
protected:
    StoreTest() { reopen(); }

    QString dbPath() const { return dir.path(QStringLiteral("verdanel.db")); }

    // The old store is disposed and destroyed before the new one opens, so two stores never hold
    // the same file at once.
    void reopen() {
        if (store) store->dispose();
        store.reset();
        store = LocalStore::open(dbPath(), clock);
    }

    void mutate(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields = {}) {
        store->mutate(entity, id, op, fields, user);
    }
    void upsert(const QString& entity, const QString& id, const QJsonObject& fields) {
        mutate(entity, id, QStringLiteral("upsert"), fields);
    }

    // The row of `table` whose `column` equals `key` (empty object when there is none).
    QJsonObject row(const QString& table, const QString& key, const QString& column = QStringLiteral("id")) {
        // Table and column names are joined into the text because SQL placeholders stand for
        // values alone; the key is bound.
        auto s = store->database().prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") +
                                           column + QStringLiteral(" = ?"));
        s.bindAll(key);
        return s.step() ? s.row() : QJsonObject();
    }
    QJsonValue col(const QString& table, const QString& key, const QString& column) {
        return row(table, key).value(column);
    }
    int count(const QString& table) {
        return static_cast<int>(
            store->database().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table)->toInteger());
    }
    void exec(const QString& sql) { store->database().execScript(sql); }

    // A task inserted directly (no mutation), for fixtures.
    void putTask(const QString& id, const QString& list, const QString& parent = {}, const QString& due = {}) {
        // An empty parent or due date is bound as NULL, not as an empty string. The id doubles as
        // the title.
        store->database().exec(QStringLiteral("INSERT INTO tasks (id, list_id, parent_id, title, due_date, created_by,"
                                              " created_at) VALUES (?, ?, ?, ?, ?, 'u1', '2025-01-01T00:00:00.000Z')"),
                               id, list, parent.isEmpty() ? std::optional<QString>() : parent, id,
                               due.isEmpty() ? std::optional<QString>() : due);
    }

    // The folder and the clock are declared before the store, so they exist when the constructor
    // opens it and outlive it at destruction.
    TempDir dir;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC)};
    std::unique_ptr<LocalStore> store;
    const QString user = QStringLiteral("u1");
};

inline const QJsonValue kNullValue{QJsonValue::Null};

}  // namespace verdanel::test
