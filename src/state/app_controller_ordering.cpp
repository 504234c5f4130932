// AppController: ordering. Dragging and dropping tasks and lists, moving a task to another list or
// under another parent, board columns. Order is expressed by ordering keys: a move writes one key
// between its new neighbours; when their stored keys cannot be used (damaged, empty, equal or out of
// order) the whole run gets fresh spread keys instead, so no invalid key ever reaches keyBetween.
#include "state/app_controller.h"

#include "core/fractional_index.h"
#include "data/local_store.h"
#include "state/mutations.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>

namespace verdanel {

using namespace mutation;

namespace {

const QString kPosition = QStringLiteral("position");
const QString kNestingRefused = QStringLiteral("Una tarea con pasos no puede anidarse dentro de otra.");

// Whether a key can be placed between these neighbours (an absent side always can).
bool usable(const std::optional<QString>& before, const std::optional<QString>& after) {
    if (before && !isValidKey(*before)) return false;
    if (after && !isValidKey(*after)) return false;
    return !(before && after) || *before < *after;
}

template <typename T>
std::optional<QString> keyAt(const QList<T>& run, qsizetype index) {
    if (index < 0 || index >= run.size()) return std::nullopt;
    return run.at(index).position;
}

// The run re-keyed with spread keys: (index, new key) of every item whose stored key differs, and of
// the item at `always` whatever its key, in run order.
template <typename T>
QList<std::pair<qsizetype, QString>> rekeyed(const QList<T>& run, qsizetype always = -1) {
    const QStringList keys = spreadKeys(int(run.size()));
    QList<std::pair<qsizetype, QString>> changes;
    for (qsizetype i = 0; i < run.size(); ++i)
        if (i == always || run.at(i).position != keys.at(i)) changes.append({i, keys.at(i)});
    return changes;
}

}  // namespace

bool AppController::placeTask(const Task& moved, const Task& target, bool after) try {
    if (!_signedIn()) return false;
    if (moved.id == target.id || target.parentId == moved.id) return false;
    const std::optional<QString> parent = target.parentId;
    if (parent && !_store->subtasks(moved.id, _todayIso()).isEmpty()) {
        _say(kNestingRefused);
        return false;
    }

    QJsonObject fields;
    if (target.listId != moved.listId) fields.insert(QStringLiteral("list_id"), target.listId);
    if (parent != moved.parentId) fields.insert(QStringLiteral("parent_id"), textOrNull(parent));

    if (!parent) {
        // Among top-level tasks only the target's place and its neighbour on the side of the drop
        // are read; the whole run only when their keys cannot be used.
        if (_pendingDeletes.contains(target.id)) return false;
        const std::optional<LocalStore::RunPlace> place = _store->openRunPlace(target.listId, target.id);
        if (!place) return false;
        const QStringList leaveOut = QStringList(_pendingDeletes.begin(), _pendingDeletes.end()) << moved.id;
        const std::optional<LocalStore::RunPlace> beside =
            _store->openRunNeighbour(target.listId, *place, after, leaveOut);
        // (A neighbour tied with the target, whose side the run decides, has the target's key:
        // never usable, so the run is read.)
        const std::optional<QString> near = beside ? std::optional<QString>(beside->position) : std::nullopt;
        const std::optional<QString> before = after ? std::optional<QString>(place->position) : near;
        const std::optional<QString> next = after ? near : std::optional<QString>(place->position);
        if (usable(before, next)) {
            fields.insert(kPosition, keyBetween(before, next));
            return _mutate(kTask, moved.id, kUpsert, fields);
        }
    }

    QList<Task> siblings;
    if (parent) {
        siblings = subtasks(*parent);
    } else {
        for (const Task& t : tasksFor(ListViewRef{target.listId}))
            if (!t.isSubtask() && !t.isCompleted()) siblings.append(t);
    }
    siblings.removeIf([&moved](const Task& t) { return t.id == moved.id; });

    qsizetype index = -1;
    for (qsizetype i = 0; i < siblings.size(); ++i)
        if (siblings.at(i).id == target.id) index = i;
    if (index < 0) return false;
    if (after) ++index;

    const std::optional<QString> before = keyAt(siblings, index - 1);
    const std::optional<QString> next = keyAt(siblings, index);
    if (usable(before, next)) {
        fields.insert(kPosition, keyBetween(before, next));
        _mutate(kTask, moved.id, kUpsert, fields);
    } else {
        siblings.insert(index, moved);
        for (const auto& [i, key] : rekeyed(siblings, index)) {
            QJsonObject rowFields = i == index ? fields : QJsonObject();
            rowFields.insert(kPosition, key);
            _mutate(kTask, siblings.at(i).id, kUpsert, rowFields);
        }
    }
    return !_writeFailed;
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    return false;
}

void AppController::reorder(const QList<Task>& run, int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= run.size() || to >= run.size()) return;
    QList<Task> order = run;
    const Task moved = order.takeAt(from);
    order.insert(to, moved);
    const std::optional<QString> before = keyAt(order, to - 1);
    const std::optional<QString> after = keyAt(order, to + 1);
    if (usable(before, after))
        _mutate(kTask, moved.id, kUpsert, {{kPosition, keyBetween(before, after)}});
    else
        for (const auto& [i, key] : rekeyed(order)) _mutate(kTask, order.at(i).id, kUpsert, {{kPosition, key}});
}

void AppController::moveTask(const Task& task, const QString& listId) try {
    if (!_store) return;
    if (task.listId == listId && !task.isSubtask()) return;
    QJsonObject fields{{QStringLiteral("list_id"), listId},
                       {kPosition, keyBetween(std::nullopt, _validKey(_store->firstPosition(listId)))}};
    if (task.isSubtask()) fields.insert(QStringLiteral("parent_id"), QJsonValue::Null);
    _mutate(kTask, task.id, kUpsert, fields);
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

bool AppController::reparentTask(const Task& child, const Task& parent) try {
    if (!_signedIn()) return false;
    if (parent.id == child.id || parent.isSubtask()) return false;
    if (!_store->subtasks(child.id, _todayIso()).isEmpty()) {
        _say(kNestingRefused);
        return false;
    }
    if (child.parentId == parent.id) return false;
    return _mutate(kTask, child.id, kUpsert,
            {{QStringLiteral("list_id"), parent.listId},
             {QStringLiteral("parent_id"), parent.id},
             {kPosition, keyBetween(_validKey(_store->lastSubtaskPosition(parent.id)), std::nullopt)}});
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    return false;
}

void AppController::moveListBefore(const QString& listId, const std::optional<QString>& beforeId) try {
    if (!_signedIn()) return;
    QList<TaskList> run = lists();
    std::optional<TaskList> moved;
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (run.at(i).id == listId) {
            moved = run.takeAt(i);
            break;
        }
    }
    if (!moved) return;
    std::stable_sort(run.begin(), run.end(),
                     [](const TaskList& a, const TaskList& b) { return a.position < b.position; });

    qsizetype index = run.size();
    if (beforeId) {
        for (qsizetype i = 0; i < run.size(); ++i)
            if (run.at(i).id == *beforeId) index = i;
    }
    const std::optional<QString> before = keyAt(run, index - 1);
    const std::optional<QString> after = keyAt(run, index);
    if (usable(before, after)) {
        _mutate(kMembership, listId, kUpsert, {{kPosition, keyBetween(before, after)}});
        return;
    }
    run.insert(index, *moved);
    for (const auto& [i, key] : rekeyed(run)) _mutate(kMembership, run.at(i).id, kUpsert, {{kPosition, key}});
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

void AppController::moveToColumn(const Task& task, const std::optional<QString>& column, bool done) {
    if (done) {
        if (!task.isCompleted()) setCompleted(task, true);
        return;
    }
    QJsonObject fields{{QStringLiteral("bucket"), textOrNull(column)}};
    if (task.isCompleted()) fields.insert(QStringLiteral("completed_at"), QJsonValue::Null);
    updateTask(task.id, fields);
}

void AppController::setColumns(const QString& listId, const QStringList& columns) {
    _mutate(kList, listId, kUpsert, {{QStringLiteral("columns"), QJsonArray::fromStringList(columns)}});
}

}  // namespace verdanel
