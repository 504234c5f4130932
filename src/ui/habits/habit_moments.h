#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/day_moments.h"
#include "records/habit.h"

namespace verdanel {

class AppController;

// The rules of the day moments' editor, without widgets. Each edit is worked out as the list of
// controller writes it makes, so the editor and its tests share one answer; `applyMomentWrites`
// runs them.

inline constexpr int kMaxHabitMoments = 8;

// One write of a moment: a save (a new moment when `id` is absent; the kept position when
// `position` is absent) or a delete of `id`.
struct MomentWrite {
    bool remove = false;
    std::optional<QString> id;
    QString name;
    QString icon;
    int start = 0;
    int end = 0;
    std::optional<double> position;
    bool operator==(const MomentWrite&) const = default;

    // The moment saved as it is, position included, with `start`/`end` replaced when given.
    static MomentWrite saveOf(const HabitMoment& m);
    static MomentWrite removeOf(const QString& id);
};

void applyMomentWrites(AppController& controller, const QList<MomentWrite>& writes);

// True for exactly the three built-in moments in their order, with their ids, names and times
// (icons and positions aside).
bool _isDefault(const QList<HabitMoment>& moments);

// A new moment where `suggestNextMomentSlot` puts it: after shortening the moment it cuts into,
// placed right behind it (its position + 0.5); nothing at 8 moments or more.
QList<MomentWrite> addMomentWrites(const QList<HabitMoment>& moments);

// The moment at `from` moved to `to` (its neighbour): the two swap positions, or take `to` and
// `from` as positions when theirs are equal. Nothing for indices outside the list.
QList<MomentWrite> moveMomentWrites(const QList<HabitMoment>& moments, int from, int to);

// "up" and/or "down" for the row at `index` of `count`: what its reorder menu offers.
QStringList momentMoveChoices(int index, int count);

// Every moment that is not built in deleted, then the three built-in ones saved as shipped.
QList<MomentWrite> restoreMomentWrites(const QList<HabitMoment>& moments);

// The first overlap made to go away: the second moment starts where the shared stretch ends, or
// the first ends where it begins, choosing the change that leaves no moment without length.
std::optional<MomentWrite> fixOverlapWrite(const QList<HabitMoment>& moments);

// A row's save: the name given, else the field's text trimmed, else the moment's name; the
// icon and times given, else the moment's; the position kept.
MomentWrite rowSaveWrite(const HabitMoment& moment, const QString& fieldText,
                         const std::optional<QString>& name = std::nullopt,
                         const std::optional<QString>& icon = std::nullopt, std::optional<int> start = std::nullopt,
                         std::optional<int> end = std::nullopt);

// The name field's text after a refresh: the new name when the moment was renamed elsewhere
// (its name differs from `previousName`) and the field does not already read it; else unchanged.
QString followMomentName(const QString& previousName, const QString& newName, const QString& fieldText);

// "Mañana, Tarde y Noche"; one name alone; "Ninguno: los hábitos van a cualquier hora" for none.
QString momentsSummary(const QList<HabitMoment>& moments);

// "HH:MM" of minutes of the day.
QString momentClock(int minutes);

// "«A» y «B» coinciden de 13:00 a 14:00."
QString momentOverlapText(const MomentOverlap& overlap);

// A moment's stretch on the day bar: one for a moment within the day, two for one that runs past
// midnight (its end not after its start), each with the moment's index in the list.
struct DayBarRange {
    int start = 0;
    int end = 0;
    int index = 0;
    bool operator==(const DayBarRange&) const = default;
};
QList<DayBarRange> dayBarRanges(const QList<HabitMoment>& moments);

// "Momento «Mañana» eliminado".
QString removedMomentText(const HabitMoment& moment);

// The 12 emojis the icon tile offers first.
const QStringList& momentEmojiSuggestions();

}  // namespace verdanel
