// AppController: lists, areas and projects. Every change is one "list" mutation, except a merge,
// which first moves the tasks.
#include "state/app_controller.h"

#include "core/fractional_index.h"
#include "core/leading_emoji.h"
#include "data/local_store.h"
#include "records/ids.h"
#include "state/mutations.h"

#include <QJsonValue>
#include <algorithm>

namespace verdanel {

using namespace Qt::StringLiterals;
using namespace mutation;

namespace {

// Builds each edit as a small JSON object holding just the fields to change, then hands it to
// _mutate with the id of the row. Areas and projects are ordinary TaskList rows told apart by
// their kind, so the create methods funnel into createList and the readers filter lists(). Readers
// return nothing while nobody is signed in. A merge reads the task tree from the store and must
// finish moving it before the source list is deleted.
const QString kProject = u"project"_s;

}  // namespace

// ---- readers ----

QList<TaskList> AppController::lists() {
    if (!_signedIn()) return {};
    return _store->lists(_userId());
}

QList<TaskList> AppController::areas() {
    QList<TaskList> out;
    // No sign-in check is needed here: lists() is already empty when signed out.
    for (const TaskList& list : lists())
        if (list.isArea()) out.append(list);
    return out;
}

QList<TaskList> AppController::projects() {
    QList<TaskList> out;
    for (const TaskList& list : lists())
        if (list.isProject()) out.append(list);
    return out;
}

QList<TaskList> AppController::harvestedProjects() {
    if (!_signedIn()) return {};
    // This is a store query of its own, not a filter over lists() as projects() is.
    return _store->harvestedProjects(_userId());
}

std::optional<TaskList> AppController::inbox() {
    if (!_signedIn()) return std::nullopt;
    return _store->inbox(_userId());
}

// ---- creating ----

QString AppController::createList(const QString& name, const std::optional<QString>& emoji, const NewList& options) try {
    const QString id = uuid7();
    std::optional<QString> last;
    // Signed out, `last` stays empty and keyBetween gets two open sides. The stored key passes
    // through _validKey first because keyBetween must not receive a damaged one.
    if (_signedIn()) last = _validKey(_store->lastListPosition(_userId()));

    QJsonObject fields{{u"name"_s, name.trimmed()}};
    if (emoji) fields.insert(u"emoji"_s, *emoji);
    // A plain list is created without a kind field; just the other kinds are written out.
    if (options.kind && *options.kind != kList) fields.insert(u"kind"_s, *options.kind);
    if (options.groupId) fields.insert(u"group_id"_s, *options.groupId);
    if (options.status) fields.insert(u"status"_s, *options.status);
    // The open upper side puts the new list after the last one.
    fields.insert(u"position"_s, keyBetween(last, std::nullopt));
    // Callers recognise a refused write by the empty id, the same result as a store error.
    if (!_mutate(kList, id, kUpsert, fields)) return {};
    return id;
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    return {};
}

QString AppController::createArea(const QString& name, const std::optional<QString>& emoji) {
    return createList(name, emoji, NewList{std::nullopt, u"vision"_s, std::nullopt});
}

QString AppController::createProject(const QString& name, const std::optional<QString>& areaId) {
    // The braces fill NewList by position: group, kind, status. All three take text, so swapped
    // values would still compile.
    return createList(name, std::nullopt, NewList{areaId, kProject, u"growing"_s});
}

// ---- changing ----

void AppController::updateList(const QString& listId, const QString& typed) try {
    // An id that finds no list takes the plain-list branch below and is still written.
    const std::optional<TaskList> list = listById(listId);
    QJsonObject fields;
    if (list && list->isProject()) {
        // A project's name is shown with its stage glyph: an emoji stays part of the name.
        fields.insert(u"name"_s, typed.trimmed());
    } else {
        const auto [emoji, name] = splitLeadingEmoji(typed);
        // With no leading emoji typed, the field is left out, so renaming does not clear an emoji
        // set earlier.
        if (emoji) fields.insert(u"emoji"_s, *emoji);
        fields.insert(u"name"_s, name.trimmed());
    }
    _mutate(kList, listId, kUpsert, fields);
} catch (const sql::SqlError& e) {
    _operationFailed(e);
}

void AppController::setListKind(const QString& listId, const QString& kind) {
    QJsonObject fields{{u"kind"_s, kind}};
    // Choosing the project kind also writes the status, so a project set to this kind again goes
    // back to growing.
    if (kind == kProject) fields.insert(u"status"_s, u"growing"_s);
    _mutate(kList, listId, kUpsert, fields);
}

void AppController::setListEmoji(const QString& listId, const QString& emoji) {
    _mutate(kList, listId, kUpsert,
            {{u"emoji"_s, nonEmptyOrNull(emoji)}});
}

void AppController::setListGroup(const QString& listId, const std::optional<QString>& areaId) {
    _mutate(kList, listId, kUpsert, {{u"group_id"_s, textOrNull(areaId)}});
}

void AppController::setListNotes(const QString& listId, const QString& notes) {
    _mutate(kList, listId, kUpsert, {{u"notes"_s, notes}});
}

// The answer is kept as a local preference and the flag as a list mutation. Either value of
// noShells counts as an answer, so shouldSuggestNoShells stays quiet afterwards.
void AppController::setListNoShells(const QString& listId, bool noShells) {
    // The suggestion to switch shells off for this list has been answered.
    dismissNoShellsSuggestion(listId);
    _mutate(kList, listId, kUpsert, {{u"no_shells"_s, noShells}});
}

void AppController::setProjectStatus(const QString& listId, ProjectStatus status) {
    _mutate(kList, listId, kUpsert, {{u"status"_s, projectStatusValue(status)}});
}

void AppController::setProjectKpi(const QString& listId, const QString& unit, double current, double target) {
    const QString trimmed = unit.trimmed();
    _mutate(kList, listId, kUpsert,
            {{u"kpi_current"_s, current},
             {u"kpi_target"_s, target},
             {u"kpi_unit"_s, nonEmptyOrNull(trimmed)}});
}

void AppController::clearProjectKpi(const QString& listId) {
    // The keys are sent with explicit nulls because a field left out of the mutation would keep
    // its value.
    const QJsonValue none(QJsonValue::Null);
    _mutate(kList, listId, kUpsert, {{u"kpi_current"_s, none}, {u"kpi_target"_s, none}, {u"kpi_unit"_s, none}});
}

void AppController::stepProjectKpi(const TaskList& list, double step) {
    // Written as a negated comparison so that a NaN target is rejected too. A positive target also
    // keeps the clamp's upper bound above its lower one.
    if (!list.kpiTarget || !(*list.kpiTarget > 0)) return;
    const double target = *list.kpiTarget;
    // A missing current value counts as 0. With target 20 the range is 0 to 200: 195 plus 10 gives
    // 200, and 3 minus 5 gives 0.
    const double next = std::clamp(list.kpiCurrent.value_or(0.0) + step, 0.0, 10.0 * target);
    _mutate(kList, list.id, kUpsert, {{u"kpi_current"_s, next}});
}

void AppController::updateListMeta(const QString& listId, const QJsonObject& fields) {
    _mutate(kList, listId, kUpsert, fields);
}

int AppController::mergeList(const QString& sourceId, const QString& targetId) try {
    // Merging a list into itself would end by deleting the very list that holds the tasks.
    if (sourceId == targetId || !_store) return 0;
    const QString today = _todayIso();
    const QJsonObject move{{u"list_id"_s, targetId}};
    const QList<Task> top = _store->listTasksIncludingArchived(sourceId, today);
    QSet<QString> visited;
    for (const Task& task : top) {
        _mutate(kTask, task.id, kUpsert, move);
        visited.insert(task.id);
        // The whole tree moves: deleting the source afterwards takes with it whatever stayed behind.
        QList<QString> parents{task.id};
        // Walks the subtasks level by level. `visited` stops a loop in the parent links from
        // running forever; subtasks awaiting deletion are not moved, nor is anything searched for
        // below them.
        while (!parents.isEmpty()) {
            const QString parent = parents.takeFirst();
            for (const Task& sub : _store->subtasks(parent, today)) {
                if (_pendingDeletes.contains(sub.id) || visited.contains(sub.id)) continue;
                visited.insert(sub.id);
                _mutate(kTask, sub.id, kUpsert, move);
                parents.append(sub.id);
            }
        }
    }
    // A write refused halfway refuses the rest: the tasks moved so far stay moved and the source
    // keeps the others.
    deleteList(sourceId);
    // Counts top-level tasks only: a source with two tasks, one of them with two subtasks, sends
    // four moves and returns 2.
    return _writeFailed ? 0 : int(top.size());
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    return 0;
}

void AppController::deleteList(const QString& listId) {
    // Tasks still in the list go with it, which is why mergeList calls this last.
    _mutate(kList, listId, kDelete);
}

}  // namespace verdanel
