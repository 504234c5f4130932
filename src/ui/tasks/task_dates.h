#pragma once

// What the due row and the date and reminder choosers of the task detail offer, computed from
// one task snapshot and one "now" (read once when a chooser opens). Pure: no widgets, no clock.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "records/task.h"

namespace verdanel {

// The next Monday strictly after `today`: a week on when today is a Monday.
QDate nextMonday(const QDate& today);

// The title of the due row: "Vence mañana, 09:30", or the overdue form in the danger colour.
struct DueTitle {
    QString text;
    bool overdue = false;
};
DueTitle dueTileTitle(const Task& task, const QDateTime& now);

// The rows of the due chooser, in order. `value` is a date "YYYY-MM-DD", "pick" (the date
// picker opens over the chooser) or "time" (the due time changes).
struct DueChoice {
    QString key;
    QString label;
    QString value;
};
QList<DueChoice> dueChoices(const Task& task, const QDateTime& now);

// The range of the due chooser's date picker: 1 January of last year to 1 January ten years on.
struct DateRange {
    QDate first;
    QDate last;
};
DateRange duePickerRange(const QDate& today);
// The start-date picker's range: 1 January 2020 to 1 January 2035.
DateRange startPickerRange();
// The custom reminder's date picker: today to now + 3650 days.
DateRange reminderPickerRange(const QDateTime& now);

// One row of the reminder chooser. A relative row adds a reminder `offsetMinutes` before the due
// moment; an absolute one at `at`; the custom row asks for a moment starting at `at`.
struct ReminderChoice {
    enum class Kind { relative, absolute, custom };
    Kind kind = Kind::absolute;
    QString key;
    QString label;
    QString subtitle;  // empty: none
    QString trailing;  // empty: none
    int offsetMinutes = 0;
    QDateTime at;
};
QList<ReminderChoice> reminderChoices(const Task& task, const QDateTime& now);

}  // namespace verdanel
