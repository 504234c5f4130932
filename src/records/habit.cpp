/*
 * Builds habits and their logs from rows and converts the day's time blocks to and from "HH:MM"
 * text. List columns go through columnJson and are then filtered element by element, so one bad
 * element does not discard the rest. Missing texts such as colour, kind and period take the same
 * defaults as the structs.
 */
#include "records/habit.h"

#include "records/json_read.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace verdanel {

using namespace Qt::Literals::StringLiterals;

QJsonObject HabitChecklistItem::toJson() const { return QJsonObject{{u"id"_s, id}, {u"title"_s, title}}; }

QList<HabitChecklistItem> HabitChecklistItem::decodeList(const QVariant& value) {
    QList<HabitChecklistItem> out;
    const QJsonValue v = columnJson(value);
    if (!v.isArray()) return out;
    for (const auto& e : v.toArray()) {
        const QJsonObject o = e.toObject();
        const QJsonValue id = o.value("id"_L1);
        const QJsonValue title = o.value("title"_L1);
        // For an element that is not an object, o is empty and both lookups give Undefined, so the
        // tests fail without special handling.
        if (e.isObject() && id.isString() && title.isString())
            out.append(HabitChecklistItem{id.toString(), title.toString()});
    }
    return out;
}

QList<int> Habit::decodeDays(const QVariant& value) {
    const QList<int> all{1, 2, 3, 4, 5, 6, 7};
    const QJsonValue v = columnJson(value);
    if (!v.isArray()) return all;
    QList<int> days;
    for (const auto& e : v.toArray()) {
        if (!e.isDouble()) continue;
        const double d = e.toDouble();
        // The range is tested before truncation: 6.9 gives 6, but 7.5 and 0.9 are dropped.
        if (d >= 1 && d <= 7) days.append(static_cast<int>(std::trunc(d)));
    }
    // A list with no usable day counts as all seven, so the result is not empty.
    if (days.isEmpty()) return all;
    std::sort(days.begin(), days.end());
    return days;
}

QStringList Habit::decodeIds(const QVariant& value) {
    const QJsonValue v = columnJson(value);
    // json::stringList would also parse a string holding JSON, so the array test keeps such a
    // value from being read as a list.
    return v.isArray() ? json::stringList(v) : QStringList();
}

Habit Habit::fromRow(const Row& row) {
    Habit h;
    h.id = row.text("id"_L1);
    h.name = row.text("name"_L1);
    h.icon = row.text("icon"_L1);
    h.color = row.text("color"_L1, u"moss"_s);
    h.moments = decodeIds(row.value("moments"_L1));
    h.description = row.text("description"_L1);
    h.endDate = row.date("end_date"_L1);
    h.endStreak = row.optInteger("end_streak"_L1);
    h.kind = row.text("kind"_L1, u"positive"_s);
    h.period = row.text("period"_L1, u"daily"_s);
    h.daysOfWeek = decodeDays(row.value("days_of_week"_L1));
    h.target = row.integer("target"_L1, 1);
    h.unit = row.text("unit"_L1, u"veces"_s);
    h.checklist = HabitChecklistItem::decodeList(row.value("checklist"_L1));
    h.reminderTime = row.optText("reminder_time"_L1);
    h.startedAt = row.instant("started_at"_L1).value_or(QDateTime());
    // Falls back to startedAt, which must therefore be read first.
    h.initialStartedAt = row.instant("initial_started_at"_L1).value_or(h.startedAt);
    h.position = row.real("position"_L1);
    // Stays optional because isArchived tests presence; a default QDateTime here would archive the
    // habit.
    h.archivedAt = row.instant("archived_at"_L1);
    h.areaId = row.optText("area_id"_L1);
    h.createdAt = row.instant("created_at"_L1).value_or(QDateTime());
    return h;
}

HabitLog HabitLog::fromRow(const Row& row) {
    HabitLog l;
    l.habitId = row.text("habit_id"_L1);
    l.periodKey = row.text("period_key"_L1);
    l.status = row.text("status"_L1, u"pending"_s);
    l.value = row.integer("value"_L1);
    l.checkedItems = row.labels("checked_items"_L1);
    l.note = row.text("note"_L1);
    l.relapsedAt = row.instant("relapsed_at"_L1);
    l.updatedAt = row.instant("updated_at"_L1).value_or(QDateTime());
    return l;
}

int HabitMoment::minutes(const QString& text) {
    // "06:00:00" has three parts and so gives 0.
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) return 0;
    const qint64 h = parts[0].trimmed().toLongLong();
    const qint64 m = parts[1].trimmed().toLongLong();
    const qint64 total = (h % 24) * 60 + m % 1440;  // reduced first so nothing overflows
    // The remainder keeps the sign of a negative total, so a day is added before the second one:
    // "-1:00" gives -60, then 1380 (23:00). "25:70" gives 60 + 70 = 130 (02:10).
    return static_cast<int>(((total % 1440) + 1440) % 1440);
}

QString HabitMoment::range() const {
    const auto hhmm = [](int minutes) {
        // Pads both numbers to two digits: 390 becomes "06:30".
        return u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
    };
    return hhmm(start) + u" – "_s + hhmm(end);
}

}  // namespace verdanel
