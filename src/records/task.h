#pragma once

#include "records/row.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace verdanel {

// A task as a task query returns it: the row of `tasks` plus the values the query joins in
// (list name and emoji, My Day, reminder, subtask/comment/attachment counts, parent title).
// A row without the joined columns (a plain select of the table) leaves them at their defaults.
// Archive columns are not carried: queries already decide whether archived tasks show.
struct Task {
    QString id;
    QString listId;
    std::optional<QString> parentId;
    QString title;
    QString notes;
    std::optional<QDate> startDate;
    std::optional<QDate> dueDate;
    std::optional<QString> dueTime;  // "HH:MM"
    bool isImportant = false;
    std::optional<QString> assigneeId;
    QString position;  // fractional ordering key; empty = no key yet
    std::optional<QDateTime> completedAt;  // absent = open
    std::optional<QString> completedBy;
    QString createdBy;
    QDateTime createdAt;  // invalid when missing or unparsable
    bool inMyDay = false;
    bool hasReminder = false;
    std::optional<QString> listName;
    std::optional<QString> listEmoji;
    std::optional<QString> recurrence;  // repeat rule text
    QString recurFrom = QStringLiteral("due");  // "due" or "completion"
    int subtaskCount = 0;
    int subtaskDone = 0;
    std::optional<QString> parentTitle;
    QStringList labels;
    int commentCount = 0;
    std::optional<QString> bucket;
    int attachmentCount = 0;
    std::optional<QString> seriesId;
    int postponed = 0;

    bool isCompleted() const { return completedAt.has_value(); }
    bool isSubtask() const { return parentId.has_value(); }

    static Task fromRow(const Row& row);
};

}  // namespace verdanel

// Every member moves as its bytes (Qt's shared texts, lists and times, optionals of them): a
// growing QList<Task> can reallocate in place instead of moving each task.
Q_DECLARE_TYPEINFO(verdanel::Task, Q_RELOCATABLE_TYPE);
