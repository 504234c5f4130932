#pragma once

// A set of the lists' ids, read once, for the large views of the task store.

#include "data/sqlite_db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_set>

namespace verdanel::store_sql {

// The ids of the lists table as SQL's `=` matches them (text to text, blob to blob; the column's
// text affinity stores nothing else): the large views check each task's list here instead of
// with a lookup into the lists table for every row, which took most of their time.
class ListIds {
public:
    explicit ListIds(sql::Database& db) {
        auto s = db.prepare(QStringLiteral("SELECT id FROM lists"));
        while (s.step()) {
            const int type = s.type(0);
            if (type == SQLITE_TEXT) m_text.insert(toString(s.utf8(0)));
            else if (type == SQLITE_BLOB) m_blob.insert(toString(s.variant(0).toByteArray()));
        }
    }
    // Whether the statement's column holds the id of a list.
    bool contains(const sql::Statement& s, int column) const {
        const int type = s.type(column);
        if (type == SQLITE_TEXT) return contains(type, s.utf8(column));
        if (type == SQLITE_BLOB) return !m_blob.empty() && contains(type, s.variant(column).toByteArray());
        return false;
    }
    // Whether a value of this stored type and these bytes is the id of a list.
    bool contains(int type, QByteArrayView bytes) const {
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        if (type == SQLITE_TEXT) return m_text.find(key) != m_text.end();
        if (type == SQLITE_BLOB) return m_blob.find(key) != m_blob.end();
        return false;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Set = std::unordered_set<std::string, Hash, std::equal_to<>>;
    static std::string toString(QByteArrayView bytes) { return std::string(bytes.data(), size_t(bytes.size())); }
    Set m_text;
    Set m_blob;
};

}  // namespace verdanel::store_sql
