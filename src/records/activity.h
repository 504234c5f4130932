#pragma once

#include "records/row.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace verdanel {

// A comment on a task.
struct Comment {
    QString id;
    QString userId;
    QString body;
    QDateTime createdAt;  // invalid when missing or unparsable

    static Comment fromRow(const Row& row);
};

// One entry of a shared list's activity feed.
struct Activity {
    QString id;
    QString listId;
    std::optional<QString> taskId;
    QString actorId;
    QString kind;
    // Details: "title", "assignee_id", "excerpt", "name".
    QJsonObject data;
    QDateTime at;  // invalid when missing or unparsable

    static Activity fromRow(const Row& row);

    // The task title of `data`, or "una tarea".
    QString taskTitle() const;
    // The Spanish sentence of the entry. `actor` is the display name already chosen by the
    // caller; `nameOf` maps a user id (empty when the entry names none) to a display name.
    QString describe(const QString& actor, const std::function<QString(const QString&)>& nameOf) const;
};

// A file attached to a task, kept on the server.
struct Attachment {
    QString id;
    QString userId;
    QString name;
    qint64 size = 0;  // bytes
    QString mime;

    static Attachment fromRow(const Row& row);

    // "512 B", "13 KB", "2.5 MB".
    QString sizeLabel() const;
};

// A reminder of a task: absolute, or relative to its due date and time.
struct Reminder {
    QString id;
    QDateTime remindAt;  // invalid when missing or unparsable
    std::optional<int> offsetMinutes;  // minutes before the due moment; absent for an absolute one

    // From the columns id, remind_at and offset_minutes.
    static Reminder fromRow(const Row& row);
    bool isRelative() const { return offsetMinutes.has_value(); }
};

}  // namespace verdanel
