// AppController: habits, their logs per period and the day moments. Every change is one "habit",
// "habit_log" or "habit_moment" mutation.
#include "state/app_controller.h"

#include "core/day_moments.h"
#include "core/habit_calendar.h"
#include "data/local_store.h"
#include "records/clock.h"
#include "records/ids.h"
#include "state/mutations.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>

namespace verdanel {

using namespace Qt::StringLiterals;
using namespace mutation;

namespace {

// Status texts as they go into the habit logs. recordHabitRelapse writes a third one, "failed".
const QString kDone = u"done"_s;
const QString kPending = u"pending"_s;

// "HH:MM" of a minute of the day.
QString clockText(int minutes) {
    // Brings any minute count into 0 to 1439: 1500 becomes 60, or "01:00", and -30 becomes 1410,
    // or "23:30". The second remainder is needed because % keeps the sign of a negative number in
    // C++.
    const int m = ((minutes % 1440) + 1440) % 1440;
    return u"%1:%2"_s.arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// The ids in checklist order. toggleHabit stores them as ticks when it completes a habit, and
// toggleHabitChecklistItem compares the ticks with them.
QStringList stepIds(const Habit& habit) {
    QStringList ids;
    for (const HabitChecklistItem& step : habit.checklist) ids.append(step.id);
    return ids;
}

}  // namespace

// ---- readers ----

QList<Habit> AppController::habits() {
    return _store ? _store->habits() : QList<Habit>();
}

QList<Habit> AppController::allHabits() {
    return _store ? _store->habits(true) : QList<Habit>();
}

QList<HabitLog> AppController::habitLogs() {
    if (!_store) return {};
    // From the kept logs (no rows read again unless written since), in period key order as the
    // store gives them.
    const QHash<QString, QList<HabitLog>> byHabit = _store->habitLogsByHabit();
    QList<HabitLog> all;
    // A first pass adds up the sizes so that the joined list is allocated once.
    qsizetype count = 0;
    for (const QList<HabitLog>& logs : byHabit) count += logs.size();
    all.reserve(count);
    for (const QList<HabitLog>& logs : byHabit) all.append(logs);
    // The sort has to be stable to keep the order of logs within one habit. Between habits that
    // share a period key the order is not fixed, because it follows the iteration of the hash.
    std::stable_sort(all.begin(), all.end(),
                     [](const HabitLog& a, const HabitLog& b) { return a.periodKey < b.periodKey; });
    return all;
}

QList<HabitLog> AppController::habitLogsFor(const QString& habitId) {
    // Through the kept logs: a screen that rereads one habit after each of its writes reads back
    // only the rows it wrote.
    return _store ? _store->habitLogsByHabit().value(habitId) : QList<HabitLog>();
}

std::optional<HabitLog> AppController::habitLogFor(const QString& habitId, const QString& periodKey) {
    return _store ? _store->habitLogFor(habitId, periodKey) : std::nullopt;
}

QList<HabitMoment> AppController::habitMoments() {
    QList<MapRow> rows;
    if (_store)
        for (const QJsonObject& row : _store->habitMomentRows()) rows.append(MapRow::fromJson(row));
    // Called even when there are no rows or no store, so resolveHabitMoments also decides what an
    // empty set of moments looks like.
    return resolveHabitMoments(rows);
}

// ---- habits ----

QString AppController::createHabit(const QString& name) {
    return createHabit(name, NewHabit{});
}

// Builds the whole row in one mutation and returns the new id, or an empty text when the write is
// refused. Name, unit and description are trimmed here.
QString AppController::createHabit(const QString& name, const NewHabit& options) {
    const QString id = uuid7();
    // A missing or invalid start falls back to the current time. The same text then fills
    // "started_at" and "initial_started_at", so both agree at creation.
    const QDateTime start = options.startedAt && options.startedAt->isValid() ? *options.startedAt : _clock.nowUtc();
    const QString started = isoUtc(start.toUTC());
    // For this kind the period in the options is ignored and "daily" is written instead.
    const bool negative = options.kind == u"negative"_s;
    const QString unit = options.unit.trimmed();

    QJsonArray days;
    for (int d : options.daysOfWeek) days.append(d);
    QJsonArray checklist;
    for (const HabitChecklistItem& step : options.checklist) checklist.append(step.toJson());

    QJsonObject fields{
        {u"name"_s, name.trimmed()},
        {u"icon"_s, options.icon},
        {u"color"_s, u"moss"_s},
        {u"kind"_s, options.kind},
        // A habit to quit is counted by days.
        {u"period"_s, negative ? u"daily"_s : options.period},
        {u"days_of_week"_s, days},
        {u"target"_s, options.target},
        {u"unit"_s, unit.isEmpty() ? u"veces"_s : unit},
        {u"checklist"_s, checklist},
        {u"reminder_time"_s, textOrNull(options.reminderTime)},
        {u"started_at"_s, started},
        {u"initial_started_at"_s, started},
    };
    // From here on a field is added only when the options carry it, so an absent one is missing
    // from the mutation. The reminder time differs: it always has its key, with a null when there
    // is none.
    if (options.areaId) fields.insert(u"area_id"_s, *options.areaId);
    if (!options.moments.isEmpty()) fields.insert(u"moments"_s, QJsonArray::fromStringList(options.moments));
    const QString description = options.description.trimmed();
    if (!description.isEmpty()) fields.insert(u"description"_s, description);
    if (options.endDate) fields.insert(u"end_date"_s, isoDate(*options.endDate));
    if (options.endStreak) fields.insert(u"end_streak"_s, *options.endStreak);
    // No position: the store puts a new habit after the last one.
    if (!_mutate(kHabit, id, kUpsert, fields)) return {};
    return id;
}

// Passes the given fields on as they are: the trimming and defaults of createHabit do not apply
// here.
void AppController::updateHabit(const QString& habitId, const QJsonObject& fields) {
    _mutate(kHabit, habitId, kUpsert, fields);
}

void AppController::archiveHabit(const QString& habitId, bool archived) {
    _mutate(kHabit, habitId, kUpsert,
            {{u"archived_at"_s, nowOrNull(archived, _clock)}});
}

void AppController::deleteHabit(const QString& habitId) {
    _mutate(kHabit, habitId, kDelete);
}

// Writes positions 1000, 2000, 3000 and so on in the given order, leaving gaps between neighbours.
// Each habit is a separate mutation, so one refused write does not stop those after it.
void AppController::reorderHabits(const QStringList& habitIds) {
    for (qsizetype i = 0; i < habitIds.size(); ++i)
        _mutate(kHabit, habitIds.at(i), kUpsert, {{u"position"_s, double(i + 1) * 1000.0}});
}

// ---- logs ----

void AppController::setHabitLog(const Habit& habit, const QString& periodKey, const HabitLogChange& change) {
    QJsonObject fields{{u"habit_id"_s, habit.id}, {u"period_key"_s, periodKey}};
    if (change.status) fields.insert(u"status"_s, *change.status);
    if (change.value) fields.insert(u"value"_s, *change.value);
    if (change.checkedItems) fields.insert(u"checked_items"_s, QJsonArray::fromStringList(*change.checkedItems));
    if (change.note) fields.insert(u"note"_s, *change.note);
    if (change.relapsedAt) fields.insert(u"relapsed_at"_s, isoUtc(change.relapsedAt->toUTC()));
    // The id is derived from the habit and the period, so repeated changes in one period reach the
    // same log without looking it up first.
    _mutate(kHabitLog, habitLogId(habit.id, periodKey), kUpsert, fields);
}

// One press on a habit: undo it if done, complete it if the target is below 2, otherwise count one
// more. Negative habits are ignored, since their logs come from recordHabitRelapse.
void AppController::toggleHabit(const Habit& habit, const std::optional<QDate>& day) try {
    if (habit.isNegative()) return;
    // Without a day the current game day is used, which habitGameDay works out from the clock; it
    // need not be the calendar date.
    const QDate date = day.value_or(habitGameDay(dates::Now(_clock)));
    const QString key = habitPeriodKey(habit, date);
    const std::optional<HabitLog> log = habitLogFor(habit.id, key);

    HabitLogChange change;
    if (log && log->isDone()) {
        // Undoing goes back to zero and clears the ticks, not just one count down. The last two
        // members stay unset, so the note is not part of the write.
        change = {kPending, 0, QStringList(), std::nullopt, std::nullopt};
    } else if (habit.target < 2) {
        // One press completes the habit, so every checklist step is ticked along with it.
        change = {kDone, habit.target, stepIds(habit), std::nullopt, std::nullopt};
    } else {
        // With a target of 3, a first press writes 1 and pending, the second 2 and pending, the
        // third 3 and done. The ticks are left out of these writes.
        const int value = (log ? log->value : 0) + 1;
        change.status = value >= habit.target ? kDone : kPending;
        change.value = value;
    }
    setHabitLog(habit, key, change);
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

void AppController::toggleHabitChecklistItem(const Habit& habit, const QString& periodKey, const QString& stepId) try {
    const std::optional<HabitLog> log = habitLogFor(habit.id, periodKey);
    QStringList ticked = log ? log->checkedItems : QStringList();
    if (ticked.contains(stepId))
        ticked.removeAll(stepId);
    else
        ticked.append(stepId);

    const QStringList steps = stepIds(habit);
    // Judged by the steps the habit has now, so a tick left from a removed step neither helps nor
    // hinders. The check for an empty checklist is needed because all_of is true for an empty
    // range.
    const bool all = !steps.isEmpty() && std::all_of(steps.begin(), steps.end(),
                                                     [&](const QString& id) { return ticked.contains(id); });
    HabitLogChange change;
    change.checkedItems = ticked;
    if (all) {
        // Done, without lowering an amount counted beyond the target.
        change.status = kDone;
        change.value = std::max(log ? log->value : 0, habit.target);
    } else {
        // A partial tick leaves the counted amount as it is.
        change.status = kPending;
    }
    setHabitLog(habit, periodKey, change);
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

// Logs a failed day. A second relapse on the same game day reaches the same log and replaces its
// "relapsed_at"; without a note, the note is left out of the write.
void AppController::recordHabitRelapse(const Habit& habit, const QDateTime& at, const std::optional<QString>& note) {
    // Whatever the habit's period, a relapse belongs to the game day it happened on.
    const QString key = habitDayKey(habitGameDay(at));
    setHabitLog(habit, key, {u"failed"_s, 0, std::nullopt, note, at});
}

// ---- day moments ----

QString AppController::saveHabitMoment(const QString& name, const QString& icon, int start, int end,
                                       const std::optional<QString>& id, std::optional<double> position) try {
    const QString momentId = id && !id->isEmpty() ? *id : uuid4();
    // The position is settled in this order: the one given, the one the moment already has, one
    // after the highest, and 1.0 when there are no moments. With moments at 1, 2 and 5, a new one
    // gets 6.
    if (!position) {
        const QList<HabitMoment> moments = habitMoments();
        for (const HabitMoment& m : moments)
            if (m.id == momentId) position = m.position;
        if (!position && !moments.isEmpty()) {
            // Starting from the first moment instead of zero gives the right maximum even if the
            // positions are negative.
            double highest = moments.first().position;
            for (const HabitMoment& m : moments) highest = std::max(highest, m.position);
            position = highest + 1.0;
        }
    }
    // Both times go through clockText, so an end past midnight may be given as more than 1440
    // minutes: 1380 to 1500 is stored as "23:00" to "01:00".
    const bool written = _mutate(kHabitMoment, momentId, kUpsert,
            {{u"name"_s, name.trimmed()},
             {u"icon"_s, icon},
             {u"start_time"_s, clockText(start)},
             {u"end_time"_s, clockText(end)},
             {u"position"_s, position.value_or(1.0)}});
    if (!written) return {};
    return momentId;
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    return {};
}

void AppController::deleteHabitMoment(const QString& momentId) {
    _mutate(kHabitMoment, momentId, kDelete);
}

}  // namespace verdanel
