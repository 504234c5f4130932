/*
 * Applies mutations to the local tables and queues them in the outbox, from which they are read in
 * order and later removed. A mutation is matched by entity and operation to a handler, and its
 * local effect and queued row are committed together. A batch widens that transaction to several
 * mutations and signals the change once, after the commit. The flag `_inBatch` is what tells a
 * mutation that the transaction is already open.
 */
#include "data/local_store.h"

#include "records/ids.h"
#include "records/json_read.h"

#include <array>
#include <stdexcept>

namespace verdanel {

std::span<const LocalStore::CatalogueEntry> LocalStore::_catalogue() {
    // The array size goes with the list: an added handler needs it raised, and a size larger than
    // the list would leave blank entries at the end.
    static const std::array<CatalogueEntry, 21> entries{{
        {"list", "upsert", &LocalStore::_applyList},
        {"list", "delete", &LocalStore::_applyListDelete},
        {"membership", "upsert", &LocalStore::_applyMembership},
        {"task", "upsert", &LocalStore::_applyTask},
        {"task", "delete", &LocalStore::_applyTaskDelete},
        {"reminder", "upsert", &LocalStore::_applyReminder},
        {"reminder", "delete", &LocalStore::_applyReminderDelete},
        {"comment", "upsert", &LocalStore::_applyComment},
        {"comment", "delete", &LocalStore::_applyCommentDelete},
        {"attachment", "delete", &LocalStore::_applyAttachmentDelete},
        {"my_day", "upsert", &LocalStore::_applyMyDay},
        {"my_day", "delete", &LocalStore::_applyMyDayDelete},
        {"filter", "upsert", &LocalStore::_applyFilter},
        {"filter", "delete", &LocalStore::_applyFilterDelete},
        {"garden_item", "upsert", &LocalStore::_applyGardenItem},
        {"habit", "upsert", &LocalStore::_applyHabit},
        {"habit", "delete", &LocalStore::_applyHabitDelete},
        {"habit_log", "upsert", &LocalStore::_applyHabitLog},
        {"habit_log", "delete", &LocalStore::_applyHabitLogDelete},
        {"habit_moment", "upsert", &LocalStore::_applyHabitMoment},
        {"habit_moment", "delete", &LocalStore::_applyHabitMomentDelete},
    }};
    return entries;
}

// False means a mutation of this kind has no local effect; `mutate` queues it all the same.
bool LocalStore::appliesLocally(const QString& entity, const QString& op) {
    for (const CatalogueEntry& e : _catalogue())
        if (entity == QLatin1String(e.entity) && op == QLatin1String(e.op)) return true;
    return false;
}

void LocalStore::_applyLocal(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields,
                             const QString& userId) {
    for (const CatalogueEntry& e : _catalogue()) {
        if (entity == QLatin1String(e.entity) && op == QLatin1String(e.op)) {
            // The time is taken once, so a handler and the helpers it calls stamp the same moment.
            const MutationContext ctx{_now(), userId};
            (this->*e.handler)(id, fields, ctx);
            return;
        }
    }
    // Outside the catalogue: nothing changes locally; the server decides.
}

void LocalStore::mutate(const QString& entity, const QString& id, const QString& op, const QJsonObject& fields,
                        const QString& userId) {
    const auto write = [&] {
        _applyLocal(entity, id, op, fields, userId);
        // The fields are queued as they were given, without the defaults the handler filled in,
        // under a fresh operation id.
        _db->exec(QStringLiteral("INSERT INTO outbox (op_id, entity, id, op, fields) VALUES (?, ?, ?, ?, ?)"),
                  uuid4(), entity, id, op, json::compact(fields));
    };
    if (_inBatch) {
        write();  // committed (or rolled back) with the whole batch
        return;
    }
    _tx(write);
    // Signalled after the commit; if the transaction throws, this is not reached.
    _changed();
}

void LocalStore::batch(const std::function<void()>& body) {
    if (_inBatch) throw std::logic_error("nested batch");
    // Set before the transaction opens, so that mutations made by `body` join it instead of
    // opening their own. It is cleared on failure too, or later mutations would write without a
    // transaction.
    _inBatch = true;
    try {
        _tx(body);
    } catch (...) {
        _inBatch = false;
        throw;
    }
    _inBatch = false;
    _changed();
}

// Pages by sequence number, oldest first: with 3, 5 and 9 waiting and a limit of 2, starting after
// 0 gives 3 and 5, then after 5 gives 9. Gaps do no harm, and a page shorter than the limit is the
// last.
QList<PendingOp> LocalStore::pendingOps(int limit, qint64 afterSeq) {
    QList<PendingOp> out;
    auto s = _db->prepare(
        QStringLiteral("SELECT seq, op_id, entity, id, op, fields FROM outbox WHERE seq > ? ORDER BY seq LIMIT ?"));
    s.bindAll(afterSeq, limit);
    while (s.step()) {
        PendingOp p;
        p.seq = s.int64(0);
        p.opId = s.text(1);
        p.entity = s.text(2);
        p.id = s.text(3);
        p.op = s.text(4);
        p.fields = json::parseObject(s.text(5));
        out.append(std::move(p));
    }
    return out;
}

// The removals are committed together; a number no longer in the outbox deletes nothing.
void LocalStore::removeOps(const QList<qint64>& seqs) {
    _tx([&] {
        for (qint64 seq : seqs) _db->exec(QStringLiteral("DELETE FROM outbox WHERE seq = ?"), seq);
    });
    _changed();
}

int LocalStore::pendingCount() {
    return static_cast<int>(_db->scalar(QStringLiteral("SELECT COUNT(*) AS n FROM outbox"))->toInteger());
}

}  // namespace verdanel
