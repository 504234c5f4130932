// AppController: island works and expeditions, saved smart lists and filtering, task sorting.
#include "state/app_controller.h"

#include "core/fractional_index.h"
#include "core/task_filter.h"
#include "data/local_store.h"
#include "garden/model/obras.h"
#include "records/clock.h"
#include "records/ids.h"
#include "records/row.h"
#include "state/mutations.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <utility>
#include <vector>

namespace verdanel {

using namespace Qt::StringLiterals;
using namespace mutation;

namespace {

const QString kExpedition = u"expedicion"_s;
// Compared with the spendable balance in sendExpedition and then written as the row's cost, so the
// check and the charge use one number.
constexpr int kExpeditionCost = 50;
// Five days, 432000 seconds, added to the departure time to give "returns_at".
constexpr qint64 kExpeditionSecs = 5 * 24 * 3600;

}  // namespace

// ---- garden ----

QList<GardenItem> AppController::gardenItems() {
    // Without a store this reader and those like it answer with an empty value, so callers need no
    // check of their own.
    return _store ? _store->gardenItems() : QList<GardenItem>();
}

QList<Reward> AppController::rewards() {
    return _store ? _store->rewards() : QList<Reward>();
}

QList<Achievement> AppController::achievements() {
    return _store ? _store->achievements() : QList<Achievement>();
}

// The caller passes the items and the instant, so the balance and the state of the works are
// judged from the same reading. Only the rewards are read here.
Isla AppController::_island(const QList<GardenItem>& items, const QDateTime& now) {
    // Keys are left out: the market offers only steps whose keys are there.
    return Isla(items, Saldo::of(rewards(), items, now), Llaves{}, now);
}

// Checks the step against a fresh island, then writes one garden item. It returns false when
// signed out, when the step is not on offer or when the write is refused. An SqlError from the
// reads or the write ends in _operationFailed and also gives false.
bool AppController::buildObra(int cost, int hours, const QString& kind, int level) try {
    if (!_signedIn()) return false;
    const QDateTime now = _clock.nowUtc();
    // Read afresh: a second press of the same offer finds the step bought (or being built). The
    // island's own reading of the step decides, so the market and this check never disagree.
    const Isla isla = _island(gardenItems(), now);
    const Obra step{.kind = kind, .level = level, .cost = cost};
    // Two conditions: nothing of this kind may be under construction, whatever its level, and this
    // exact step must read as disponible.
    if (isla.isBuilding(kind) || isla.estado(step) != ObraEstado::disponible) return false;

    // With hours of 2, "ready_at" is "started_at" plus 7200 seconds. Zero or negative hours leave
    // "data" out of the mutation. The widening to qint64 comes before the multiplication, so a
    // large number of hours does not overflow an int.
    QJsonObject fields{{u"kind"_s, kind}, {u"level"_s, level}, {u"cost"_s, cost}};
    if (hours > 0)
        fields.insert(u"data"_s, QJsonObject{{u"started_at"_s, isoUtc(now)},
                                             {u"ready_at"_s, isoUtc(now.addSecs(qint64(hours) * 3600))}});
    // One item per kind, raised in place.
    const std::optional<GardenItem> item = isla.item(kind);
    // An existing item keeps its id, so the upsert raises its level; the first step of a kind gets
    // a new id.
    if (!_mutate(kGardenItem, item ? item->id : uuid7(), kUpsert, fields)) return false;
    _checkCompletedObras();
    return true;
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    return false;
}

// Sends the boat for one decoration. All conditions are checked on one reading of the island
// before anything is written, and a false result covers a refused condition, a refused write and a
// database error alike.
bool AppController::sendExpedition(const QString& item, const QString& season) try {
    if (!_signedIn() || item.isEmpty()) return false;
    const QDateTime now = _clock.nowUtc();
    const Isla isla = _island(gardenItems(), now);
    // The boat sails from a built pier, one expedition at a time, never twice for one decoration.
    if (!isla.muelleListo() || !isla.tieneVelero() || isla.expedicionEnCurso() || isla.adornoEnviado(item))
        return false;
    // A balance of exactly 50 is enough; 49 is refused.
    if (isla.saldo().spendable() < kExpeditionCost) return false;

    // Each expedition gets its own id, unlike the works, which have one item per kind. Earlier
    // expeditions therefore keep their rows, and adornoEnviado can be asked about a past
    // decoration. The season goes both in the row and inside "data".
    return _mutate(kGardenItem, uuid7(), kUpsert,
            {{u"kind"_s, kExpedition},
             {u"season"_s, season},
             {u"cost"_s, kExpeditionCost},
             {u"data"_s, QJsonObject{{u"season"_s, season},
                                     {u"item"_s, item},
                                     {u"returns_at"_s, isoUtc(now.addSecs(kExpeditionSecs))}}}});
} catch (const sql::SqlError& e) {
    _operationFailed(e);
    return false;
}

// ---- saved smart lists and filtering ----

QList<SavedFilter> AppController::filters() {
    return _store ? _store->filters() : QList<SavedFilter>();
}

QMap<SmartView, int> AppController::smartCounts() {
    // This is the one guard before _store is used, so _signedIn() must imply that there is a
    // store.
    if (!_signedIn()) return {};
    return _store->smartCounts(_userId(), _todayIso());
}

QStringList AppController::labelsInUse() {
    return _store ? _store->labelsInUse() : QStringList();
}

std::optional<SavedFilter> AppController::filterById(const QString& filterId) {
    return _store ? _store->filter(filterId) : std::nullopt;
}

int AppController::filterCount(const QString& filterId) {
    if (!_store) return 0;
    return _store->filterCount(filterId, _userId(), _todayIso());
}

QMap<QString, int> AppController::filterCounts(const QStringList& filterIds) {
    if (!_store) return {};
    return _store->filterCounts(filterIds, _userId(), _todayIso());
}

// Creates or overwrites a saved filter. A missing or empty id means a new one. The id comes back
// on success and an empty text when the write is refused, so callers can tell the two apart.
QString AppController::saveFilter(const FilterDef& definition, const QString& emoji, const QString& name,
                                  const std::optional<QString>& id) {
    const QString filterId = id && !id->isEmpty() ? *id : uuid7();
    if (!_mutate(kFilter, filterId, kUpsert,
                 {{u"name"_s, name.trimmed()},
                  {u"emoji"_s, nonEmptyOrNull(emoji)},
                  {u"definition"_s, definition.toJson()}}))
        return {};
    return filterId;
}

void AppController::deleteFilter(const QString& filterId) {
    _mutate(kFilter, filterId, kDelete);
}

// What a preview needs, read once and shared by successive counts while a filter is being edited.
// userId and today are the key that tells whether the snapshot still applies.
struct AppController::PreviewCandidates {
    QString userId;
    QString today;
    QList<Task> tasks;
    FilterContext context;
};

std::shared_ptr<const AppController::PreviewCandidates> AppController::_previewCandidatesNow() {
    const QString user = _userId();
    const QString today = _todayIso();
    // The snapshot is reused for the same user and the same day, so it is replaced after midnight
    // or a change of account. Changes to the tasks are not looked at here: they show up only once
    // _previewCandidates has been reset.
    if (_previewCandidates && _previewCandidates->userId == user && _previewCandidates->today == today)
        return _previewCandidates;
    // The empty saved-filter view: every task that is not archived.
    _previewCandidates = std::make_shared<const PreviewCandidates>(PreviewCandidates{
        user, today, _store->tasksFor(FilterViewRef{QString()}, user, today), _store->filterContext(user, today)});
    return _previewCandidates;
}

int AppController::previewCount(const FilterDef& definition) {
    if (!_signedIn()) return 0;
    // Holding its own reference keeps the tasks and the context alive for the whole count, even if
    // the member is replaced.
    const std::shared_ptr<const PreviewCandidates> candidates = _previewCandidatesNow();
    // A task must match the filter and also count for the badge, so this number can be lower than
    // the length of the filtered list.
    return int(std::count_if(candidates->tasks.begin(), candidates->tasks.end(), [&](const Task& task) {
        return filterMatches(definition, task, candidates->context) && countsForBadge(definition, task);
    }));
}

QList<Task> AppController::applyFilter(const FilterDef& definition, const QList<Task>& tasks) {
    // An empty definition returns the input as it is, without asking the store for a context.
    // Otherwise the matching tasks keep their input order.
    if (definition.isEmpty() || !_store) return tasks;
    const FilterContext context = _store->filterContext(_userId(), _todayIso());
    QList<Task> out;
    for (const Task& task : tasks)
        if (filterMatches(definition, task, context)) out.append(task);
    return out;
}

// Turns each task into one text whose plain order is the wanted order, then sorts those texts. An
// unknown mode returns the tasks in the order they came.
QList<Task> AppController::sortTasks(const QList<Task>& tasks, const QString& mode) {
    enum class By { due, important, title, created };
    By by;
    if (mode == u"due"_s) by = By::due;
    else if (mode == u"important"_s) by = By::important;
    else if (mode == u"title"_s) by = By::title;
    else if (mode == u"created"_s) by = By::created;
    else return tasks;

    // Each task's sort text computed once: (text, index into the input).
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const Task& t = tasks.at(i);
        QString key;
        switch (by) {
        case By::important:
            // This digit goes before the due text added by the next case. An important task
            // without a date gives "09999 99" and still comes before any other task, whose text
            // begins with "1".
            key = t.isImportant ? u"0"_s : u"1"_s;
            [[fallthrough]];
        case By::due:
            // Without a date after every date, without a time after every time of the day.
            key += (t.dueDate ? isoDate(*t.dueDate) : u"9999"_s) + u' ' + t.dueTime.value_or(u"99"_s);
            break;
        case By::title:
            // Lower case makes the order ignore capitals. The comparison is by character code and
            // not by language, so a title starting with "á" comes after one starting with "z".
            key = t.title.toLower();
            break;
        case By::created:
            // This relies on isoUtc giving texts whose alphabetical order is their order in time.
            key = isoUtc(t.createdAt);
            break;
        }
        keys.emplace_back(std::move(key), i);
    }
    const bool descending = by == By::created;
    // For newest first the operands are swapped instead of reversing the result, so tasks with
    // equal keys keep their input order in both directions.
    std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
        return descending ? b.first < a.first : a.first < b.first;
    });
    QList<Task> out;
    out.reserve(tasks.size());
    // The index leads back to the task, so the sort moves small pairs and each task is copied
    // once.
    for (const auto& k : keys) out.append(tasks.at(k.second));
    return out;
}

// Puts this one label, in lower case, as the "labels" value of the view's current filter, in place
// of any labels chosen before.
void AppController::filterByLabel(const ViewRef& view, const QString& label) {
    setViewFilter(view, viewFilter(view).withValue(u"labels"_s, QJsonArray{label.toLower()}));
}

}  // namespace verdanel
