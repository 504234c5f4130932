/*
 * Builds the dates, habits and logs that the habit tests start from. Habits keep their times in
 * UTC, converted from local time, so results depend on the time zone of the test process. The
 * habit to quit is a daily one with its kind, id and start times replaced.
 */
#pragma once

// Small builders for habit tests. Times are local wall-clock times of the test time zone
// (Europe/Madrid).
#include "records/clock.h"
#include "records/habit.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace verdanel::testing {

inline QDateTime local(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

inline QDateTime utc(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// A habit first started at local noon of `started`.
inline Habit habitStarted(const QDate& started, const QString& period = QStringLiteral("daily"),
                          QList<int> days = {1, 2, 3, 4, 5, 6, 7}) {
    Habit h;
    // Habits of the same period share this id; a test that looks up logs by habit id must give
    // each its own.
    h.id = QStringLiteral("h-") + period;
    h.name = QStringLiteral("Leer");
    h.period = period;
    h.daysOfWeek = std::move(days);
    h.createdAt = QDateTime(started, QTime(12, 0)).toUTC();
    h.initialStartedAt = h.createdAt;
    h.startedAt = h.createdAt;
    return h;
}

inline Habit negativeHabit(const QDateTime& initialStart, const QDateTime& started) {
    Habit h = habitStarted(initialStart.toLocalTime().date());
    h.id = QStringLiteral("h-negative");
    h.kind = QStringLiteral("negative");
    h.initialStartedAt = initialStart.toUTC();
    h.startedAt = started.toUTC();
    return h;
}

inline HabitLog logFor(const QString& habitId, const QString& key, const QString& status, int value = 0) {
    HabitLog l;
    l.habitId = habitId;
    l.periodKey = key;
    l.status = status;
    l.value = value;
    return l;
}

// The key is a day, which suits daily habits and habits to quit; weekly and monthly ones need
// logFor.
inline HabitLog dayLog(const Habit& h, const QDate& day, const QString& status, int value = 0) {
    return logFor(h.id, isoDate(day), status, value);
}

}  // namespace verdanel::testing
