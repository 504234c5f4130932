// Light reads: one list without its counts, and a task's place and nearest neighbour in the run of
// open top-level tasks of a list page. They answer single operations (adding a task, dropping one
// between two others) in index lookups instead of reading whole lists.
#include "data/local_store.h"
#include "data/statement_row.h"

#include <QJsonArray>

namespace verdanel {

using namespace Qt::StringLiterals;

namespace {

// The lists a list's page shows tasks of: the list itself and the lists inside it (?1).
const QString kPageLists = u"SELECT id FROM lists WHERE id = ?1 UNION SELECT id FROM lists WHERE group_id = ?1"_s;

// The page's run goes by `position <> '', position, created_at DESC`; keys are never NULL and ''
// sorts before every other key, so `position, created_at DESC` is the same order, and the one the
// open-tasks index (tasks_open_position: list_id, position for open tasks) gives directly. One
// query per list of the page, nearest first: ?1 list, ?2 key and ?3 creation time of the place,
// ?4 its id, ?5 the ids passed over as a JSON array. Ties with the place are included.
const QString kNeighbourAfter =
    uR"(SELECT t.id, t.position, t.created_at FROM tasks t
 WHERE t.list_id = ?1 AND t.completed_at IS NULL AND t.position >= ?2 AND (t.position > ?2 OR t.created_at <= ?3)
   AND t.id <> ?4 AND +t.parent_id IS NULL AND t.archived_at IS NULL
   AND t.id NOT IN (SELECT value FROM json_each(?5))
 ORDER BY t.position, t.created_at DESC LIMIT 1)"_s;
const QString kNeighbourBefore =
    uR"(SELECT t.id, t.position, t.created_at FROM tasks t
 WHERE t.list_id = ?1 AND t.completed_at IS NULL AND t.position <= ?2 AND (t.position < ?2 OR t.created_at >= ?3)
   AND t.id <> ?4 AND +t.parent_id IS NULL AND t.archived_at IS NULL
   AND t.id NOT IN (SELECT value FROM json_each(?5))
 ORDER BY t.position DESC, t.created_at LIMIT 1)"_s;

// Whether `a` comes before `b` in the run.
bool runsBefore(const LocalStore::RunPlace& a, const LocalStore::RunPlace& b) {
    if (a.position != b.position) return a.position < b.position;
    return a.createdAt > b.createdAt;
}

LocalStore::RunPlace placeOf(const sql::Statement& s) {
    return LocalStore::RunPlace{s.text(0), s.text(1), s.text(2)};
}

}  // namespace

std::optional<TaskList> LocalStore::listWithoutCounts(const QString& listId, const QString& userId) {
    return queryOne<TaskList>(*_db,
                              u"SELECT l.*, m.role AS role, m.position AS position FROM members m"
                              u" JOIN lists l ON l.id = m.list_id WHERE m.user_id = ? AND m.list_id = ?"_s,
                              userId, listId);
}

std::optional<LocalStore::RunPlace> LocalStore::openRunPlace(const QString& listId, const QString& taskId) {
    auto s = _db->prepare(u"SELECT t.id, t.position, t.created_at FROM tasks t WHERE t.id = ?2"
                          u" AND +t.list_id IN ("_s +
                          kPageLists +
                          u") AND +t.parent_id IS NULL AND t.archived_at IS NULL AND t.completed_at IS NULL"_s);
    s.bindAll(listId, taskId);
    if (!s.step()) return std::nullopt;
    return placeOf(s);
}

std::optional<LocalStore::RunPlace> LocalStore::openRunNeighbour(const QString& listId, const RunPlace& place,
                                                                 bool after, const QStringList& leaveOut) {
    QStringList lists;
    {
        auto s = _db->prepare(kPageLists);
        s.bindAll(listId);
        while (s.step()) lists.append(s.text(0));
    }
    const QJsonValue passedOver(QJsonArray::fromStringList(leaveOut));
    std::optional<RunPlace> nearest;
    for (const QString& list : lists) {
        auto s = _db->prepare(after ? kNeighbourAfter : kNeighbourBefore);
        s.bindAll(list, place.position, place.createdAt, place.id, passedOver);
        if (!s.step()) continue;
        const RunPlace found = placeOf(s);
        if (!nearest || (after ? runsBefore(found, *nearest) : runsBefore(*nearest, found))) nearest = found;
    }
    return nearest;
}

}  // namespace verdanel
