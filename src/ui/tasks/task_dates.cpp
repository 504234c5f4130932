/*
 * Turns a task and a given moment into the texts and choices of the due and reminder choosers. The
 * functions keep no state and take `now` as an argument, so the rows of one list agree with each
 * other. Calendar days are counted in local time, while what lies ahead is decided by comparing
 * moments. Both choosers take their "next week" from nextMonday().
 */
#include "ui/tasks/task_dates.h"

#include "core/dates.h"

namespace verdanel {

// Qt counts Monday as 1 and Sunday as 7: a Monday adds 7 days, a Wednesday 8 - 3 = 5 and a Sunday
// 1.
QDate nextMonday(const QDate& today) { return today.addDays(8 - today.dayOfWeek()); }

// Without a due date the title is empty. A completed task never takes the overdue form, however
// old its date.
DueTitle dueTileTitle(const Task& task, const QDateTime& now) {
    if (!task.dueDate) return {};
    const QString due = isoDate(*task.dueDate);
    if (!task.isCompleted() && dates::isOverdue(due, task.dueTime, now))
        return {dates::overdueLabel(due, task.dueTime, now), true};
    return {QStringLiteral("Vence ") + dates::dueLabel(due, task.dueTime, now).toLower(), false};
}

QList<DueChoice> dueChoices(const Task& task, const QDateTime& now) {
    // Taken after the change to local time, because near midnight the UTC date can be a day off.
    const QDate today = now.toLocalTime().date();
    QList<DueChoice> out{
        {QStringLiteral("hoy"), QStringLiteral("Hoy"), isoDate(today)},
        {QStringLiteral("manana"), QStringLiteral("Mañana"), isoDate(today.addDays(1))},
        {QStringLiteral("semana"), QStringLiteral("La próxima semana"), isoDate(nextMonday(today))},
        {QStringLiteral("elegir"), QStringLiteral("Elegir fecha…"), QStringLiteral("pick")},
    };
    // A time is offered only once there is a date for it to belong to.
    if (task.dueDate) {
        out << DueChoice{QStringLiteral("hora"),
                         task.dueTime ? QStringLiteral("Cambiar hora (") + *task.dueTime + QLatin1Char(')')
                                      : QStringLiteral("Añadir hora"),
                         QStringLiteral("time")};
    }
    return out;
}

DateRange duePickerRange(const QDate& today) {
    return {QDate(today.year() - 1, 1, 1), QDate(today.year() + 10, 1, 1)};
}

DateRange startPickerRange() { return {QDate(2020, 1, 1), QDate(2035, 1, 1)}; }

DateRange reminderPickerRange(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    return {local.date(), local.date().addDays(3650)};
}

QList<ReminderChoice> reminderChoices(const Task& task, const QDateTime& now) {
    using Kind = ReminderChoice::Kind;
    const QDateTime local = now.toLocalTime();
    const QDate today = local.date();
    QList<ReminderChoice> out;

    // The due moment counts only while it lies ahead.
    std::optional<QDateTime> due;
    if (task.dueDate) due = dates::relativeReminderAt(isoDate(*task.dueDate), task.dueTime, 0);
    if (due && *due > now) {
        for (const int offset : {0, 60, 1440}) {
            // Minutes become seconds here: an offset of 60 goes back 3600 seconds.
            const QDateTime at = due->addSecs(-qint64(offset) * 60);
            // For a task due in 40 minutes only offset 0 remains, as an hour or a day before has
            // already passed.
            if (at <= now) continue;
            ReminderChoice c;
            c.kind = Kind::relative;
            c.key = QStringLiteral("antes-%1").arg(offset);
            c.label = dates::offsetLabel(offset);
            c.subtitle = QStringLiteral("Se mueve si cambia la fecha");
            c.trailing = dates::reminderLabel(at, now);
            c.offsetMinutes = offset;
            c.at = at;
            out << c;
        }
    }
    // "Later" only while it stays on the same day: up to 20:59.
    const QDateTime later = local.addSecs(3 * 3600);
    if (later.date() == today) {
        out << ReminderChoice{Kind::absolute, QStringLiteral("luego"), QStringLiteral("Más tarde"), {},
                              dates::reminderLabel(later, now), 0, later};
    }
    const QDateTime tomorrow = dates::localDateTime(today.addDays(1), 9, 0);
    out << ReminderChoice{Kind::absolute, QStringLiteral("manana"), QStringLiteral("Mañana"), {},
                          dates::reminderLabel(tomorrow, now), 0, tomorrow};
    // On a Sunday next Monday is tomorrow, so this row and the one before name the same moment
    // under different keys.
    const QDateTime week = dates::localDateTime(nextMonday(today), 9, 0);
    out << ReminderChoice{Kind::absolute, QStringLiteral("semana"), QStringLiteral("La próxima semana"), {},
                          dates::reminderLabel(week, now), 0, week};
    out << ReminderChoice{Kind::custom, QStringLiteral("elegir"), QStringLiteral("Elegir fecha y hora"), {}, {}, 0,
                          dates::customReminderStart(now)};
    return out;
}

}  // namespace verdanel
