#pragma once

#include "core/dates.h"
#include "records/habit.h"
#include "records/row.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Day moments: named blocks of the day (by default morning, afternoon and night) that habits
// belong to. Times are minutes of the day, 0..1439; an `end` below `start` runs past midnight.
namespace verdanel {

// Fixed ids of the three built-in moments; a stored row under one of them edits or deletes it.
inline constexpr const char* kMorningMomentId = "00000000-0000-4000-8000-000000000001";
inline constexpr const char* kAfternoonMomentId = "00000000-0000-4000-8000-000000000002";
inline constexpr const char* kNightMomentId = "00000000-0000-4000-8000-000000000003";

// Mañana 06:00-14:00, Tarde 14:00-21:00, Noche 21:00-06:00, positions 1, 2 and 3.
QList<HabitMoment> builtInHabitMoments();

// The built-in moments changed by the stored `habit_moments` rows (all rows, deleted ones
// included, in store order): a row replaces the moment of its id in place, a row with
// `deleted_at` removes it. Sorted by position; equal positions keep their order.
QList<HabitMoment> resolveHabitMoments(const QList<MapRow>& rows);

// The first moment holding the current local minute of the day (wall clock, not the game day);
// a moment with `start` equal to `end` never does.
std::optional<HabitMoment> currentHabitMoment(const QList<HabitMoment>& moments, dates::Now now = {});

// A habit naming none of the known moments belongs to every moment.
bool habitInMoment(const Habit& habit, const QString& momentId, const QSet<QString>& knownIds);

struct MomentOverlap {
    int start = 0;
    int end = 0;
    HabitMoment first;
    HabitMoment second;
};
// The first overlap between two different moments; a moment with `start` equal to `end` covers
// the whole day.
std::optional<MomentOverlap> habitMomentOverlap(const QList<HabitMoment>& moments);

struct MomentSlot {
    int start = 0;
    int end = 0;
    std::optional<HabitMoment> splitTarget;  // the moment the new one cuts into, if any
};
// Where a new moment could go: the longest free stretch of the day (at most three hours), or,
// with less than an hour free, the second part of the longest moment.
MomentSlot suggestNextMomentSlot(const QList<HabitMoment>& moments);

struct MyDayHabitPlan {
    QList<Habit> earlier;
    QList<Habit> later;
    QList<Habit> now;
    QList<Habit> settled;
    std::optional<HabitMoment> moment;  // the current moment
};
// Splits the day's habits for My Day around the current moment; each group keeps the given order.
MyDayHabitPlan planMyDayHabits(const QList<Habit>& habits, const QList<HabitMoment>& moments,
                               const std::function<bool(const Habit&)>& settled, dates::Now now = {});

// "reminder": habits with a reminder time first, by that time, then by position; "name": by the
// lower-case name, then by position; any other mode ("manual"): by position.
QList<Habit> sortHabits(QList<Habit> habits, const QString& mode);

}  // namespace verdanel
