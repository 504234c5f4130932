#pragma once

#include "data/records/task.h"
#include "data/sqlite_db.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

namespace verdanel {

// Builds `Task` records from the current row of a statement, as Task::fromRow over a
// StatementRow would, without going through column names and variants for every value: the
// positions of the task's columns are looked up once, when the reader is made, and the common
// stored types (text, integers, our own date and time forms) are read straight from the
// statement. Anything unusual (a blob, a real where a count is expected, a foreign timestamp
// form) takes the same lenient readers as the Row interface, so both give equal records.
// Make it after preparing the statement; read() after each successful step().
class TaskReader {
public:
    explicit TaskReader(const sql::Statement& statement);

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
    bool boolean(Column c) const;
    int integer(Column c) const;
    std::optional<QDate> date(Column c) const;
    std::optional<QDateTime> instant(Column c) const;
    QStringList labelList(Column c) const;

    const sql::Statement& m_statement;
    std::array<int, columnCount> m_index;
    std::unique_ptr<std::array<Shared<QString>, kSharedSlots>> m_texts;
    std::unique_ptr<std::array<Shared<QStringList>, kSharedSlots / 8>> m_labelLists;
};

}  // namespace verdanel
