// Local application of habit, habit log, day moment and garden item mutations.
#include "data/local_store.h"
#include "data/local_store_fields.h"

#include "records/json_read.h"

namespace verdanel {

using namespace Qt::StringLiterals;
using namespace store_fields;

namespace {

// The value of an optional stored row's column (undefined without a row).
QJsonValue rowValue(const std::optional<QJsonObject>& row, const QString& column) {
    // Undefined stands for a missing row, which lets callers tell "nothing stored" from a stored
    // null.
    return row ? row->value(column) : QJsonValue(QJsonValue::Undefined);
}

const QString kNegative = u"negative"_s;
const QString kFailed = u"failed"_s;

}  // namespace

// ---- habits ----

void LocalStore::_applyHabit(const QString& id, const QJsonObject& fields, const MutationContext& ctx) {
    // The columns a mutation may write. A field outside this list is ignored, and the creation and
    // update times come from `ctx`, not from the mutation.
    static const QStringList keys = {
        u"name"_s,       u"icon"_s,      u"color"_s,       u"kind"_s,   u"period"_s,           u"days_of_week"_s,
        u"target"_s,     u"unit"_s,      u"checklist"_s,   u"reminder_time"_s, u"started_at"_s, u"initial_started_at"_s,
        u"position"_s,   u"archived_at"_s, u"area_id"_s,   u"moments"_s, u"description"_s,     u"end_date"_s,
        u"end_streak"_s};

    if (_exists(u"habits"_s, id)) {
        // An update touches just the keys the mutation carries; an explicit null is passed on as
        // null, without the defaults an insert would apply.
        Row changes;
        for (const QString& k : keys)
            if (fields.contains(k)) changes.set(k, fields.value(k));
        changes.set(u"updated_at"_s, ctx.now);
        // A negative habit counts by days.
        if (changes.value(u"kind"_s) == QJsonValue(kNegative)) changes.set(u"period"_s, u"daily"_s);
        _updateRow(u"habits"_s, u"id = ?"_s, {id}, changes);
        // Moving the initial start alone leaves `started_at` stale, so it is derived again. This
        // has to follow the update above, because the recomputation reads kind and initial start
        // from the stored row. For a habit that is not negative it does nothing.
        if (fields.contains(u"initial_started_at"_s) && !fields.contains(u"started_at"_s))
            _recomputeNegativeHabitStart(id, ctx.now);
        return;
    }

    if (!fields.value(u"name"_s).isString()) return;  // too little to insert
    const QJsonValue kind = valueOr(fields, u"kind"_s, u"positive"_s);
    const QJsonValue period = kind == QJsonValue(kNegative) ? QJsonValue(u"daily"_s)
                                                            : valueOr(fields, u"period"_s, u"daily"_s);
    // The two starts fill in for one another: with neither given both become now, with one given
    // both take it, and with both given each keeps its own.
    const QJsonValue initialStart =
        valueOr(fields, u"initial_started_at"_s, valueOr(fields, u"started_at"_s, ctx.now));
    const QJsonValue start = valueOr(fields, u"started_at"_s, initialStart);
    // A habit without a position goes to the end, 1000 past the highest: after 3000 comes 4000,
    // and the first habit gets 1000. MAX without GROUP BY returns one row even on an empty table,
    // holding NULL, which is why the result is dereferenced without a test.
    QJsonValue position = fields.value(u"position"_s);
    if (position.isUndefined() || position.isNull()) {
        const QJsonValue highest = *_db->scalar(u"SELECT MAX(position) AS p FROM habits"_s);
        position = (highest.isNull() ? 0.0 : highest.toDouble()) + 1000.0;
    }

    QJsonObject row;
    // Start with the given value or null for each column, then overwrite those that have a
    // default. Since `valueOr` treats null as missing, an explicit null also gets the default
    // here.
    for (const QString& k : keys) row.insert(k, fields.contains(k) ? fields.value(k) : kNull);
    row.insert(u"icon"_s, valueOr(fields, u"icon"_s, u""_s));
    row.insert(u"color"_s, valueOr(fields, u"color"_s, u"moss"_s));
    row.insert(u"kind"_s, kind);
    row.insert(u"period"_s, period);
    row.insert(u"days_of_week"_s, valueOr(fields, u"days_of_week"_s, QJsonArray{1, 2, 3, 4, 5, 6, 7}));
    row.insert(u"target"_s, valueOr(fields, u"target"_s, 1));
    row.insert(u"unit"_s, valueOr(fields, u"unit"_s, u"veces"_s));
    row.insert(u"checklist"_s, valueOr(fields, u"checklist"_s, QJsonArray()));
    row.insert(u"started_at"_s, start);
    row.insert(u"initial_started_at"_s, initialStart);
    row.insert(u"position"_s, position);
    row.insert(u"moments"_s, valueOr(fields, u"moments"_s, QJsonArray()));
    row.insert(u"description"_s, valueOr(fields, u"description"_s, u""_s));
    row.insert(u"created_at"_s, ctx.now);
    row.insert(u"updated_at"_s, ctx.now);
    static const QStringList columns = keys + QStringList{u"created_at"_s, u"updated_at"_s};
    _upsertRow(u"habits"_s, u"id"_s, id, columns, row);
}

void LocalStore::_applyHabitDelete(const QString& id, const QJsonObject&, const MutationContext&) {
    _db->exec(u"DELETE FROM habit_logs WHERE habit_id = ?"_s, id);
    _db->exec(u"DELETE FROM habits WHERE id = ?"_s, id);
}

// ---- habit logs: one row per habit and period ----

void LocalStore::_applyHabitLog(const QString& id, const QJsonObject& fields, const MutationContext& ctx) {
    // Merges the mutation with the stored log, field by field, and writes the complete row back.
    // For a known id the stored habit and period win, so a mutation cannot move a log elsewhere;
    // for an unknown id it must bring both as text or it is dropped.
    std::optional<QJsonObject> row = _row(u"habit_logs"_s, u"id"_s, id);
    const QJsonValue habit = row ? row->value(u"habit_id"_s) : fields.value(u"habit_id"_s);
    const QJsonValue period = row ? row->value(u"period_key"_s) : fields.value(u"period_key"_s);
    if (!habit.isString() || !period.isString()) return;
    const QString habitId = habit.toString();

    if (!row) {
        // Another device may have logged this period under another id: that row is the one.
        auto s = _db->prepare(u"SELECT * FROM habit_logs WHERE habit_id = ? AND period_key = ?"_s);
        s.bindAll(habitId, period.toString());
        if (s.step()) row = s.row();
    }

    // A null status counts as not given and falls back to the stored one, then to "pending". For
    // the value, by contrast, an explicit null is kept, and 0 is used just when neither the
    // mutation nor a row supplies anything.
    QJsonValue status = has(fields, u"status"_s) ? fields.value(u"status"_s) : rowValue(row, u"status"_s);
    if (status.isUndefined() || status.isNull()) status = u"pending"_s;
    QJsonValue value = fields.contains(u"value"_s) ? fields.value(u"value"_s) : rowValue(row, u"value"_s);
    if (value.isUndefined()) value = 0;
    // The stored column is JSON text, so it is parsed back: the stored and default cases both hand
    // an array to the write below.
    const QJsonValue checked = fields.contains(u"checked_items"_s) ? fields.value(u"checked_items"_s)
                               : row ? QJsonValue(json::parseArray(row->value(u"checked_items"_s).toString()))
                                     : QJsonValue(QJsonArray());
    QJsonValue note = fields.contains(u"note"_s) ? fields.value(u"note"_s) : rowValue(row, u"note"_s);
    if (note.isUndefined() || note.isNull()) note = u""_s;

    // Without a stored habit there is no kind, and the log is handled as one of a habit that is
    // not negative.
    const auto kind = _db->scalar(u"SELECT kind FROM habits WHERE id = ?"_s, habitId);
    const bool negative = kind && *kind == QJsonValue(kNegative);

    // A failed log of a negative habit needs a relapse time, because the habit's start is computed
    // from it. If the stored log failed at T and the mutation changes just the note, T is kept; if
    // it sets another status, the time is cleared; a new failure without a time gets now.
    QJsonValue relapse = fields.contains(u"relapsed_at"_s) ? fields.value(u"relapsed_at"_s)
                                                            : rowValue(row, u"relapsed_at"_s);
    if (relapse.isUndefined()) relapse = kNull;
    const bool failed = status == QJsonValue(kFailed);
    if (negative && failed && relapse.isNull()) relapse = ctx.now;
    if (!failed) relapse = kNull;

    const QJsonObject values{{u"habit_id"_s, habitId},     {u"period_key"_s, period},   {u"status"_s, status},
                             {u"value"_s, value},          {u"checked_items"_s, checked}, {u"note"_s, note},
                             {u"relapsed_at"_s, relapse}, {u"updated_at"_s, ctx.now}};
    static const QStringList columns = {u"habit_id"_s, u"period_key"_s,  u"status"_s,      u"value"_s,
                                        u"checked_items"_s, u"note"_s,   u"relapsed_at"_s, u"updated_at"_s};
    // A row found by habit and period keeps its own id; the incoming id is used just for a new
    // row.
    _upsertRow(u"habit_logs"_s, u"id"_s, row ? row->value(u"id"_s) : QJsonValue(id), columns, values);

    // After the write, since the recomputation reads the relapse times from the table.
    if (negative) _recomputeNegativeHabitStart(habitId, ctx.now);
}

void LocalStore::_applyHabitLogDelete(const QString& id, const QJsonObject&, const MutationContext& ctx) {
    // The habit id is read before the row goes, as it could not be found afterwards. Deleting a
    // relapse can move the habit's start back; an unknown id changes nothing.
    const auto habit = _db->scalar(u"SELECT habit_id FROM habit_logs WHERE id = ?"_s, id);
    _db->exec(u"DELETE FROM habit_logs WHERE id = ?"_s, id);
    if (habit) _recomputeNegativeHabitStart(habit->toString(), ctx.now);
}

// Sets a negative habit's `started_at` to its initial start or its latest relapse, whichever is
// later. With an initial start on day 1 and relapses on days 4 and 9 it is day 9; once the log of
// day 9 is deleted it returns to day 4, and without relapses to day 1. A missing habit or one of
// another kind is left untouched.
void LocalStore::_recomputeNegativeHabitStart(const QString& habitId, const QString& now) {
    QString start;
    {
        auto s = _db->prepare(u"SELECT kind, initial_started_at FROM habits WHERE id = ?"_s);
        s.bindAll(habitId);
        if (!s.step() || s.text(0) != kNegative) return;
        start = s.text(1);
    }
    const QJsonValue latest = *_db->scalar(u"SELECT MAX(relapsed_at) AS r FROM habit_logs WHERE habit_id = ?"
                                           " AND status = 'failed' AND relapsed_at IS NOT NULL"_s,
                                           habitId);
    // With no relapse MAX gives NULL, which is no string, and the initial start stands. The times
    // are compared as text, so both must be written in the same sortable format.
    if (latest.isString() && latest.toString() > start) start = latest.toString();
    _db->exec(u"UPDATE habits SET started_at = ?, updated_at = ? WHERE id = ?"_s, start, now, habitId);
}

// ---- day moments (a deleted moment stays as a marked row) ----

void LocalStore::_applyHabitMoment(const QString& id, const QJsonObject& fields, const MutationContext&) {
    static const QStringList keys = {u"name"_s, u"icon"_s, u"start_time"_s, u"end_time"_s, u"position"_s};
    if (_exists(u"habit_moments"_s, id)) {
        Row changes;
        for (const QString& k : keys)
            if (fields.contains(k)) changes.set(k, fields.value(k));
        // The existence test also finds rows marked deleted, so writing to a deleted moment brings
        // it back.
        changes.set(u"deleted_at"_s, kNull);
        _updateRow(u"habit_moments"_s, u"id = ?"_s, {id}, changes);
        return;
    }
    QJsonObject values = fields;
    values.insert(u"deleted_at"_s, kNull);
    static const QStringList columns = keys + QStringList{u"deleted_at"_s};
    _upsertRow(u"habit_moments"_s, u"id"_s, id, columns, values);
}

// Writes the mark as a whole row, with blank texts, "00:00" times and position 0, so it works for
// an id that was not stored here too. The moment's former contents are overwritten.
void LocalStore::_applyHabitMomentDelete(const QString& id, const QJsonObject&, const MutationContext& ctx) {
    static const QStringList columns = {u"name"_s,     u"icon"_s,     u"start_time"_s,
                                        u"end_time"_s, u"position"_s, u"deleted_at"_s};
    const QJsonObject values{{u"name"_s, u""_s},         {u"icon"_s, u""_s},  {u"start_time"_s, u"00:00"_s},
                             {u"end_time"_s, u"00:00"_s}, {u"position"_s, 0}, {u"deleted_at"_s, ctx.now}};
    _upsertRow(u"habit_moments"_s, u"id"_s, id, columns, values);
}

// ---- garden items ----

void LocalStore::_applyGardenItem(const QString& id, const QJsonObject& fields, const MutationContext& ctx) {
    const std::optional<QJsonObject> stored = _row(u"garden_items"_s, u"id"_s, id);
    // `cost` is what this mutation paid; missing, it counts as 0.
    const qint64 cost = fields.value(u"cost"_s).toInteger(0);

    if (stored) {
        const QJsonValue level = fields.value(u"level"_s);
        const bool hasLevel = level.isDouble();
        // Only a raise adds what was paid, so replaying the same mutation adds nothing twice.
        const bool raised = hasLevel && stored->value(u"level"_s).toInteger() < level.toInteger();
        Row changes;
        if (hasLevel) changes.set(u"level"_s, level.toInteger());
        if (has(fields, u"spot"_s)) changes.set(u"spot"_s, fields.value(u"spot"_s));
        if (raised) changes.set(u"spent"_s, stored->value(u"spent"_s).toInteger() + cost);
        if (has(fields, u"data"_s)) changes.set(u"data"_s, json::compact(fields.value(u"data"_s)));
        _updateRow(u"garden_items"_s, u"id = ?"_s, {id}, changes);
        return;
    }

    if (!fields.value(u"kind"_s).isString()) return;  // too little to insert
    // A new item starts with `spent` equal to the cost of this mutation, at level 1 and spot 0
    // unless given. `data` is stored as compact JSON text, "{}" when there is none.
    _db->exec(u"INSERT INTO garden_items (id, kind, level, spot, spent, data, created_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
              id, fields.value(u"kind"_s), valueOr(fields, u"level"_s, 1), valueOr(fields, u"spot"_s, 0), cost,
              has(fields, u"data"_s) ? json::compact(fields.value(u"data"_s)) : u"{}"_s, ctx.now);
}

}  // namespace verdanel
