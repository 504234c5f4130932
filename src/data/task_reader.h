#pragma once

#include "records/task.h"
#include "data/sqlite_db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verdanel {

// What a task view shows beside each task that comes from other rows: its subtasks (all of
// them, done ones apart), comments, attachments, a My Day row for one day and reminders.
// Views over most of the store gather these once, a plain pass over each table into a hash,
// instead of joining every task row to a grouped and indexed union of those tables.
class TaskExtras {
public:
    struct Counts {
        qint64 subtasks = 0;
        qint64 subtasksDone = 0;
        qint64 comments = 0;
        qint64 attachments = 0;
        bool inMyDay = false;
        bool hasReminder = false;
    };

    // Gathers the values for every task, My Day for `day` ("YYYY-MM-DD"), or with `scope` only
    // for the tasks whose ids it selects: a SELECT of one column of distinct task ids, its
    // parameters ?2 on bound from `scopeArgs` (?1 is `day`).
    static TaskExtras gather(sql::Database& db, const QString& day, const QString& scope = {},
                             const QStringList& scopeArgs = {});

    // The values of the task whose id the statement's column holds, or null when it has none
    // (then every count is zero). Ids match as SQL's `=` matches them: text to text, blob to blob.
    const Counts* find(const sql::Statement& statement, int column) const;

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Map = std::unordered_map<std::string, Counts, Hash, std::equal_to<>>;
    Counts* entry(const sql::Statement& statement, int column);

    Map m_text;
    Map m_blob;
};

// Builds `Task` records from the current row of a statement, as Task::fromRow over a
// StatementRow would, without going through column names and variants for every value: the
// positions of the task's columns are looked up once, when the reader is made, and the common
// stored types (text, integers, our own date and time forms) are read straight from the
// statement. Anything unusual (a blob, a real where a count is expected, a foreign timestamp
// form) takes the same lenient readers as the Row interface, so both give equal records.
// Make it after preparing the statement; read() after each successful step().
class TaskReader {
public:
    // With `extras`, the subtask, comment and attachment counts and the My Day and reminder flags
    // come from them (the statement need not return those columns); they must outlive the reader.
    explicit TaskReader(const sql::Statement& statement, const TaskExtras* extras = nullptr);

    Task read() const;

private:
    enum Column {
        id, listId, parentId, title, notes, startDate, dueDate, dueTime, isImportant, assigneeId, position,
        completedAt, completedBy, createdBy, createdAt, inMyDay, hasReminder, listName, listEmoji, recurrence,
        recurFrom, subtaskCount, subtaskDone, parentTitle, labels, commentCount, bucket, attachmentCount,
        seriesId, postponed, columnCount
    };
    // Texts that repeat from row to row (list ids and names, user ids, "due", empty notes) and
    // label lists: rows holding the same bytes share one decoded value instead of each
    // decoding and allocating its own. A small table indexed by a hash of the bytes.
    template <typename Value>
    struct Shared {
        QByteArray bytes;
        Value value;
        bool set = false;
    };
    static constexpr int kSharedSlots = 256;
    static constexpr qsizetype kSharedMaxBytes = 48;  // longer texts are rarely repeated

    std::optional<QString> optText(Column c) const;
    QString text(Column c, const QString& fallback = {}) const;
    std::optional<QString> optRepeated(Column c) const;
    QString repeated(Column c, const QString& fallback = {}) const;
    // The bytes of a text column, or of a blob (kept in `blob`), both read as UTF-8 text.
    std::optional<QByteArrayView> utf8(Column c, QByteArray& blob) const;
    bool boolean(Column c) const;
    int integer(Column c) const;
    std::optional<QDate> date(Column c) const;
    std::optional<QDateTime> instant(Column c) const;
    QStringList labelList(Column c) const;

    const sql::Statement& m_statement;
    const TaskExtras* m_extras;
    std::array<int, columnCount> m_index;
    std::unique_ptr<std::array<Shared<QString>, kSharedSlots>> m_texts;
    std::unique_ptr<std::array<Shared<QStringList>, kSharedSlots / 8>> m_labelLists;
};

}  // namespace verdanel
