#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace verdanel {

// A task found by an importer (a CSV file or To Do), before it becomes a real task.
struct ImportedTask {
    QString title;
    QString notes;
    std::optional<QString> dueDate;       // "YYYY-MM-DD"
    std::optional<QString> dueTime;       // "HH:MM" (CSV only)
    bool important = false;
    std::optional<QString> completedAt;   // UTC timestamp text; absent for an open task
    QStringList labels;                   // lower case
    std::optional<QString> recurrence;    // rule text form
    std::optional<QDateTime> reminderAt;  // a future reminder (To Do only)
    QList<ImportedTask> subtasks;         // one level only
};

struct ImportedList {
    QString name;  // as found, possibly starting with an emoji
    QList<ImportedTask> tasks;
    bool isDefault = false;  // the source's default list: its tasks go to the inbox

    // Tasks including subtasks.
    int count() const {
        int n = 0;
        for (const auto& t : tasks)
            n += 1 + int(t.subtasks.size());
        return n;
    }
};

// The first `max` UTF-16 units of a text, one fewer when the cut would split a surrogate pair.
inline QString cutUtf16(const QString& text, int max) {
    if (text.size() <= max)
        return text;
    int n = max;
    if (n > 0 && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
        --n;
    return text.left(n);
}

}  // namespace verdanel
