// The due row's title and the due and reminder choosers' rows as tables over a fixed "now".
// Local time is Madrid.
#include "ui/tasks/task_dates.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Local wall-clock time, as the choosers receive it (in UTC).
QDateTime at(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)).toUTC(); }

// A task with no time given keeps an empty dueTime, which the cases below treat as due for the
// whole day and not as due at midnight.
Task due(const QDate& date, std::optional<QString> time = std::nullopt) {
    Task t;
    t.id = QStringLiteral("T");
    t.dueDate = date;
    t.dueTime = std::move(time);
    return t;
}

// Keeps the order of the rows, so comparing the joined labels checks their sequence as well as
// which rows are offered.
QStringList labels(const QList<ReminderChoice>& choices) {
    QStringList out;
    for (const ReminderChoice& c : choices) out << c.label;
    return out;
}

// The result points into the caller's list and is valid only while that list lives. A temporary
// list lasts to the end of its full expression, so a lookup kept in a variable needs a named list.
// An unknown key gives nullptr.
const ReminderChoice* find(const QList<ReminderChoice>& choices, const QString& key) {
    for (const ReminderChoice& c : choices)
        if (c.key == key) return &c;
    return nullptr;
}

}  // namespace

// A timed task turns overdue after its minute, not at it: due 10:00 is still "Vence hoy" at 10:00
// and "Vencida" at 10:01. Without a time the whole day counts, so 23:59 is not late. A completed
// task shows its plain date even though that date has passed.
TEST(TaskDates, DueTitleOverdueOnlyOnceTheTimeHasPassed) {
    const QDate today(2025, 3, 5);  // a Wednesday
    Task done = due(today.addDays(-2));
    done.completedAt = at(2025, 3, 4, 8, 0);
    struct Case {
        const char* name;
        Task task;
        QDateTime now;
        QString text;
        bool overdue;
    } cases[] = {
        {"due 10:00 seen at 10:00", due(today, "10:00"), at(2025, 3, 5, 10, 0), "Vence hoy, 10:00", false},
        {"due 10:00 seen at 10:01", due(today, "10:00"), at(2025, 3, 5, 10, 1), "Vencida · 10:00", true},
        {"today without a time", due(today), at(2025, 3, 5, 23, 59), "Vence hoy", false},
        {"tomorrow at 09:30", due(today.addDays(1), "09:30"), at(2025, 3, 5, 10, 0), "Vence mañana, 09:30", false},
        {"yesterday", due(today.addDays(-1)), at(2025, 3, 5, 10, 0), "Vencida · Ayer", true},
        {"completed, two days late", done, at(2025, 3, 5, 10, 0), "Vence lun, 3 mar", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DueTitle title = dueTileTitle(c.task, c.now);
        EXPECT_EQ(title.text, c.text);
        EXPECT_EQ(title.overdue, c.overdue);
    }
}

TEST(TaskDates, DueChooserRowsAndNextMonday) {
    // Wednesday: next Monday is in five days; on a Monday it is a week on, on a Sunday tomorrow.
    EXPECT_EQ(nextMonday(QDate(2025, 3, 5)), QDate(2025, 3, 10));
    EXPECT_EQ(nextMonday(QDate(2025, 3, 10)), QDate(2025, 3, 17));
    EXPECT_EQ(nextMonday(QDate(2025, 3, 16)), QDate(2025, 3, 17));

    // A task without a date gets no row for the time, since there is no day to attach one to. The
    // values of the first three rows are ISO dates ready to store, while "pick" marks the row that
    // has no date of its own yet.
    const QList<DueChoice> none = dueChoices(Task{}, at(2025, 3, 10, 23, 30));
    QStringList texts;
    for (const DueChoice& c : none) texts << c.label + QLatin1Char('=') + c.value;
    EXPECT_EQ(texts, (QStringList{"Hoy=2025-03-10", "Mañana=2025-03-11", "La próxima semana=2025-03-17",
                                  "Elegir fecha…=pick"}));
    // Once there is a date, the last row handles the time, and its label depends on whether one is
    // set.
    EXPECT_EQ(dueChoices(due(QDate(2025, 3, 12)), at(2025, 3, 10, 9, 0)).last().label, "Añadir hora");
    const DueChoice change = dueChoices(due(QDate(2025, 3, 12), "09:30"), at(2025, 3, 10, 9, 0)).last();
    EXPECT_EQ(change.label, "Cambiar hora (09:30)");
    EXPECT_EQ(change.value, "time");

    // The due range runs on whole years, from 1 January of last year to 1 January ten years on.
    // The reminder range counts days instead: 3650 days from 10 March 2025 end on 8 March 2035,
    // two days short of ten years because of the leap days in 2028 and 2032.
    EXPECT_EQ(duePickerRange(QDate(2025, 3, 10)).first, QDate(2024, 1, 1));
    EXPECT_EQ(duePickerRange(QDate(2025, 3, 10)).last, QDate(2035, 1, 1));
    EXPECT_EQ(reminderPickerRange(at(2025, 3, 10, 23, 30)).last, QDate(2035, 3, 8));
}

TEST(TaskDates, ReminderChooserRowsByTheMomentItOpens) {
    const QString fixed = QStringLiteral("Mañana|La próxima semana|Elegir fecha y hora");
    struct Case {
        const char* name;
        Task task;
        QDateTime now;
        QString rows;
    } cases[] = {
        {"20:59 still offers later", Task{}, at(2025, 3, 5, 20, 59), "Más tarde|" + fixed},
        {"21:00 no longer does", Task{}, at(2025, 3, 5, 21, 0), fixed},
        {"due tomorrow 08:00 at 09:00", due(QDate(2025, 3, 6), "08:00"), at(2025, 3, 5, 9, 0),
         "Al vencer|1 h antes|Más tarde|" + fixed},
        {"due tomorrow without a time", due(QDate(2025, 3, 6)), at(2025, 3, 5, 8, 59),
         "Al vencer|1 h antes|1 día antes|Más tarde|" + fixed},
        {"due moment passed", due(QDate(2025, 3, 5), "08:00"), at(2025, 3, 5, 9, 0), "Más tarde|" + fixed},
    };
    // Rows whose moment has gone are left out. A task due tomorrow at 08:00 would have its
    // day-before reminder today at 08:00, so at 09:00 that row is missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(reminderChoices(c.task, c.now)).join(QLatin1Char('|')), c.rows);
    }

    // Relative rows say where they fall and that they move with the date.
    const QList<ReminderChoice> rel = reminderChoices(due(QDate(2025, 3, 6), "08:00"), at(2025, 3, 5, 9, 0));
    EXPECT_EQ(rel[0].trailing, "Mañana a las 8:00");
    EXPECT_EQ(rel[1].trailing, "Mañana a las 7:00");
    EXPECT_EQ(rel[1].subtitle, "Se mueve si cambia la fecha");
    EXPECT_EQ(rel[1].offsetMinutes, 60);
    EXPECT_EQ(rel[2].trailing, "Hoy a las 12:00");
}

TEST(TaskDates, FixedMomentsFollowTheCalendar) {
    // On a Monday next week is seven days on, at 09:00.
    const QList<ReminderChoice> monday = reminderChoices(Task{}, at(2025, 3, 10, 8, 0));
    EXPECT_EQ(find(monday, "semana")->at, at(2025, 3, 17, 9, 0));
    EXPECT_EQ(find(monday, "luego")->at, at(2025, 3, 10, 11, 0));

    // The custom moment starts at the next full hour, or 09:00 tomorrow late in the evening.
    EXPECT_EQ(find(reminderChoices(Task{}, at(2025, 3, 5, 14, 20)), "elegir")->at, at(2025, 3, 5, 15, 0));
    // The next full hour after 23:10 would be midnight, hence the jump to the morning.
    EXPECT_EQ(find(reminderChoices(Task{}, at(2025, 3, 5, 23, 10)), "elegir")->at, at(2025, 3, 6, 9, 0));

    // Tomorrow 09:00 on the eve of each daylight-saving change is 09:00 on the wall clock.
    const QList<ReminderChoice> springEve = reminderChoices(Task{}, at(2025, 3, 29, 22, 0));
    // Compared in UTC to expose a wrong offset: the clocks go from UTC+1 to UTC+2 overnight, so
    // 09:00 is 07:00 UTC, ten real hours after 22:00 and not eleven.
    const ReminderChoice* spring = find(springEve, "manana");
    EXPECT_EQ(spring->at.toUTC(), QDateTime(QDate(2025, 3, 30), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(spring->trailing, "Mañana a las 9:00");
    // The opposite change: 22:00 is 20:00 UTC and 09:00 is 08:00 UTC, twelve real hours later.
    const QList<ReminderChoice> autumnEve = reminderChoices(Task{}, at(2025, 10, 25, 22, 0));
    const ReminderChoice* autumn = find(autumnEve, "manana");
    EXPECT_EQ(autumn->at.toUTC(), QDateTime(QDate(2025, 10, 26), QTime(8, 0), Qt::UTC));
}
