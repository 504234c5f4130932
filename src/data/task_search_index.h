#pragma once

// The search view's text, held in memory between searches.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace verdanel {

namespace sql {
class Database;
class Statement;
}

// The words of a search as the views split it: runs of non-blanks. A word of more than one
// character starting with "#" asks for a label starting with the rest.
QStringList searchWords(const QString& search);

// Each live task's title, notes and labels, with ASCII letters folded as LIKE folds them, and
// the views' order of the tasks: a search is then a pass over memory, not over the table.
//
// It stays true to the database without reading it all again: the rows written on this
// connection are noted as they are written (the store's update hook), and a search after a change reads
// again only the tasks written. The order is walked again from tasks_any_order only when a
// task's place may have moved: one was added or removed, a value the order or the view's choice
// depends on changed, a list was written, or a change went by unnoted. Writes by another
// connection, or more tasks than are worth noting, read everything again. Inside a transaction,
// which may still roll back, it reads everything and keeps nothing.
class TaskSearchIndex {
public:
    explicit TaskSearchIndex(sql::Database& db);
    ~TaskSearchIndex();
    TaskSearchIndex(const TaskSearchIndex&) = delete;
    TaskSearchIndex& operator=(const TaskSearchIndex&) = delete;

    // The ids of the live tasks in existing lists that match every word, open ones first and
    // each part in the all view's order: what the search view's statement chooses. Only the
    // first `limit` of them when it is not negative.
    QStringList matching(const QStringList& words, qsizetype limit = -1);

    // A row written on the connection (the store's update hook hands every write on).
    static void noteWrite(void* self, int op, const char* database, const char* table, long long rowid);  // sqlite3_int64

private:
    // One task as the search reads it. Its text lies in m_text: the folded title, notes and labels' JSON, each ended by '\0', then
    // each label's folded text ended by '\0'. A row written again gets new text at the end.
    struct Row {
        QString id;
        std::uint32_t at = 0;
        std::uint32_t fieldsSize = 0;
        std::uint32_t labelsSize = 0;
        std::uint64_t place = 0;  // a hash of what its place in the views depends on; 0 when gone
    };

    void bringUpToDate();
    void readAll();
    // Reads a written row again; whether its place in the order may have changed.
    bool readRow(std::int64_t rowid);
    void keepRow(std::int64_t rowid, const sql::Statement& s);
    void walkOrder();
    void forget();
    int slotOf(std::int64_t rowid) const;
    void setSlot(std::int64_t rowid, int slot);

    sql::Database& m_db;
    sqlite3* m_handle;
    std::string m_text;
    size_t m_liveText = 0;  // the bytes of m_text that rows still point at
    std::vector<Row> m_rows;
    // Each row's list id as an index in m_listIds, apart from the rows so that walking the order
    // touches little memory; -1 when the row is gone.
    std::vector<int> m_listOfSlot;
    std::vector<char> m_openOfSlot;  // whether each row's task is open
    // Rowid to index in m_rows: by rowid while rowids stay about as many as the rows, as they
    // usually do; past that in a hash.
    std::vector<int> m_slotByRowid;
    QHash<std::int64_t, int> m_slotOfRowid;
    // The list ids the rows name, each once: its stored type and bytes.
    std::vector<std::string> m_listIds;
    std::unordered_map<std::string, int> m_listIndex;
    std::vector<int> m_order;  // the rows of live tasks in existing lists, in tasks_any_order's order
    // The last search's words (each marked 'l' for a label, 'w' for text) and every row it
    // found, in its order, while nothing has been read since: a search whose words each hold the
    // last one's (as typing adds a character or a word) looks only at those rows.
    std::vector<std::string> m_lastWords;
    std::vector<int> m_lastFound;
    bool m_lastKept = false;
    // What has been written on this connection since the search before.
    std::unordered_set<std::int64_t> m_writtenTasks;
    std::int64_t m_writes = 0;  // every row written, in any table
    bool m_listsWritten = false;
    bool m_tooManyWritten = false;
    bool m_built = false;
    std::int64_t m_changes = -1;  // the connection's change count when it was last brought up to date
    std::int64_t m_dataVersion = -1;
};

}  // namespace verdanel
