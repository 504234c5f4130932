// The next occurrence of a completed repeating task.
#include "data/local_store.h"

#include "core/dates.h"
#include "core/iso8601.h"
#include "core/recurrence.h"
#include "records/ids.h"

#include <QDebug>
#include <QUuid>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// The date moved by `days` calendar days; unchanged when it is not a "YYYY-MM-DD" date or when
// there is no shift.
QJsonValue shiftDate(const QJsonValue& date, std::optional<int> days) {
    if (!days || !date.isString()) return date;
    const auto parsed = dates::parseIsoDate(date.toString());
    if (!parsed) return date;
    return dates::isoDate(parsed->date().addDays(*days));
}

// The column values of a new task copied from the stored row of an old one: open, never
// postponed, stamped by `user` at `now`; everything else as it was.
QJsonObject copyTask(const QJsonObject& row, const QJsonValue& parent, const QJsonValue& due,
                     std::optional<int> shift, const QString& user, const QString& now) {
    QJsonObject out;
    for (const QString& column : {u"list_id"_s, u"title"_s, u"notes"_s, u"due_time"_s, u"recurrence"_s,
                                  u"recur_from"_s, u"is_important"_s, u"assignee_id"_s, u"position"_s, u"labels"_s,
                                  u"bucket"_s, u"series_id"_s})
        out.insert(column, row.value(column));
    const QJsonValue null(QJsonValue::Null);
    out.insert(u"parent_id"_s, parent);
    out.insert(u"due_date"_s, due);
    out.insert(u"start_date"_s, shiftDate(row.value(u"start_date"_s), shift));
    out.insert(u"postponed"_s, 0);
    out.insert(u"completed_at"_s, null);
    out.insert(u"completed_by"_s, null);
    out.insert(u"archived_at"_s, null);
    out.insert(u"created_by"_s, user);
    out.insert(u"updated_by"_s, user);
    out.insert(u"created_at"_s, now);
    out.insert(u"updated_at"_s, now);
    return out;
}

std::optional<QString> optString(const QJsonValue& v) {
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

}  // namespace

// Called by the task handler after a completion that took the rule off the task (the stored row
// already has completed_at, recurrence NULL and series_id). Every id written here is fixed by
// `nextId`, so replaying the same completion after a pull writes nothing new.
void LocalStore::_spawnNext(const QString& taskId, const QString& rule, const QString& nextId,
                            const QString& userId) {
    // The copies' ids are version-5 ids in the namespace of nextId: without a real UUID there
    // would be no namespace to derive them in.
    if (QUuid::fromString(nextId).isNull()) {
        qDebug().noquote() << u"serie: el id de la siguiente tarea no es un UUID; no se crea"_s;
        return;
    }
    if (_exists(u"tasks"_s, nextId)) return;
    const auto parsed = Recurrence::parse(rule);
    if (!parsed) return;
    const auto stored = _row(u"tasks"_s, u"id"_s, taskId);
    if (!stored) return;

    const QJsonValue oldDueValue = stored->value(u"due_date"_s);
    const std::optional<QString> oldDue = optString(oldDueValue);
    const QJsonValue recurFrom = stored->value(u"recur_from"_s);
    const auto newDue =
        nextDueIso(rule, oldDue, recurFrom.isString() ? recurFrom.toString() : u"due"_s, _clock);
    if (!newDue) return;
    // A next date the calendar does not hold (after 31 December 9999, from a pulled row) ends the series.
    const std::optional<QDate> newDate = parseIsoDate(*newDue);
    const std::optional<QDateTime> newDay = dates::parseIsoDate(*newDue);
    if (!newDate || !newDay) return;
    const auto continued = parsed->continueTo(*newDate);
    if (!continued) return;  // the series has ended

    // A stored due date that is not a real date counts as none, as it does for the next due date.
    std::optional<int> shift;
    const std::optional<QDateTime> oldDay = oldDue ? dates::parseIsoDate(*oldDue) : std::nullopt;
    if (oldDue && parseIsoDate(*oldDue) && oldDay) shift = dates::calendarDaysBetween(*oldDay, *newDay);

    const QString now = _now();

    QJsonObject next = copyTask(*stored, stored->value(u"parent_id"_s), *newDue, shift, userId, now);
    next.insert(u"recurrence"_s, *continued == *parsed ? rule : continued->format());
    _upsertRow(u"tasks"_s, u"id"_s, nextId, _taskColumns(), next);

    // Subtasks, open or not, come along open.
    std::vector<QJsonObject> subtasks;
    {
        auto s = _db->prepare(u"SELECT * FROM tasks WHERE parent_id = ?"_s);
        s.bindAll(taskId);
        while (s.step()) subtasks.push_back(s.row());
    }
    for (const QJsonObject& sub : subtasks) {
        const QString subId = uuid5(nextId, sub.value(u"id"_s).toString());
        const QJsonValue due = shiftDate(sub.value(u"due_date"_s), shift);
        _upsertRow(u"tasks"_s, u"id"_s, subId, _taskColumns(), copyTask(sub, nextId, due, shift, userId, now));
    }

    // Reminders follow only a task that had a due date, and only those still ahead.
    if (!shift) return;
    struct Copy {
        QString id;
        QString at;
        QJsonValue offset;
    };
    std::vector<Copy> copies;
    const QDateTime current = _clock.nowUtc();
    {
        auto s = _db->prepare(u"SELECT id, remind_at, offset_minutes FROM reminders WHERE task_id = ?"_s);
        s.bindAll(taskId);
        while (s.step()) {
            std::optional<QDateTime> at;
            if (s.isNull(2)) {
                if (const auto stamp = readIso8601(s.text(1))) at = stamp->addSecs(qint64(*shift) * 24 * 3600);
            } else {
                at = dates::relativeReminderAt(*newDue, optString(stored->value(u"due_time"_s)),
                                               static_cast<int>(s.int64(2)));
            }
            if (!at || at->toUTC() <= current) continue;
            copies.push_back({uuid5(nextId, s.text(0)), isoUtc(at->toUTC()), s.value(2)});
        }
    }
    for (const Copy& c : copies)
        _db->exec(u"INSERT OR IGNORE INTO reminders (id, task_id, remind_at, offset_minutes) VALUES (?, ?, ?, ?)"_s,
                  c.id, nextId, c.at, c.offset);
}

// ---- next occurrences sent to the server ----

void LocalStore::_settleSentOccurrences(const QList<SentOccurrence>& sent, qint64 since, const QSet<QString>& carried) {
    for (const SentOccurrence& o : sent) {
        if (o.rev < since) continue;
        if (!carried.contains(o.id)) {
            if (_exists(u"tasks"_s, o.id)) _deleteTask(o.id);
            continue;
        }
        QStringList copies;
        {
            auto s = _db->prepare(u"SELECT id FROM tasks WHERE parent_id = ?"_s);
            s.bindAll(o.id);
            while (s.step()) copies << s.text(0);
        }
        for (const QString& copy : copies)
            if (!carried.contains(copy)) _deleteTask(copy);
    }
}

}  // namespace verdanel
