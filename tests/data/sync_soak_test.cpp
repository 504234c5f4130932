// Two devices of one account edit at random, the way the controller writes, against the test
// server, with lost answers, server errors, stalls and dropped event streams mixed in. At every
// quiet point both stores must hold the server's rows, be sound, and find by tag exactly the
// tasks that carry it.
//
// VERDANEL_SOAK_SEED picks another sequence; VERDANEL_SOAK_OPS runs more operations.
#include "core/fractional_index.h"
#include "core/hashtags.h"
#include "core/recurrence.h"
#include "data/api_client.h"
#include "data/local_store.h"
#include "data/sync_engine.h"
#include "records/clock.h"
#include "records/ids.h"
#include "records/task.h"
#include "records/view_ref.h"
#include "support/await_task.h"
#include "support/slowdown.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace verdanel;
using namespace verdanel::test;

namespace {

const QString kTask = QStringLiteral("task");
const QString kUpsert = QStringLiteral("upsert");
const QString kPush = QStringLiteral("/sync/push");
const QString kPull = QStringLiteral("/sync");

// Falls back when the variable is unset or is not wholly an unsigned number: "abc" and "-5" give
// the fallback, while "0" is accepted as 0.
quint32 envNumber(const char* name, quint32 fallback) {
    bool ok = false;
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

// 200 UTF-16 units: an emoji (two units) first, a tag last.
QString longTitle() {
    QString t = QStringLiteral("🌱 ");
    while (t.size() < 200) t += QStringLiteral("Ordenar el trastero, regar los limones y podar el seto del jardín; ");
    // The tag adds 6 units, so 194 + 6 makes 200. The cut falls among single-unit letters, so it
    // cannot split the emoji at the front.
    t.truncate(194);
    return t + QStringLiteral(" #casa");
}

const QStringList& titles() {
    // The entries sit on the edges of tag parsing: a title that is only a tag, a # inside a word,
    // # without a name, a hyphen, a letter outside ASCII, and the same tag in two cases. Markup
    // and an ampersand must come back from the server unchanged.
    static const QStringList t = {
        QStringLiteral("#casa"),
        QStringLiteral("a#b"),
        QStringLiteral("##"),
        QStringLiteral("#"),
        QStringLiteral("🌱 Regar #huerto"),
        longTitle(),
        QStringLiteral("Tom & Jerry <b>negrita</b>"),
        QStringLiteral("Revisar la cigüeña del tejado y dar de comer al ñandú"),
        QStringLiteral("Llamar a Ana mañana a las 10 #casa"),
        QStringLiteral("Comprar pan #Compras #casa-grande"),
        QStringLiteral("Limpiar el desván #CASA"),
        QStringLiteral("Pagar la luz"),
        QStringLiteral("Sembrar habas #huerto #mañana"),
    };
    return t;
}

// Labels as the task detail offers them, before the controller normalises them.
const QStringList kLabelChoices = {QStringLiteral("casa"),    QStringLiteral("#Huerto"),     QStringLiteral("urgente"),
                                   QStringLiteral("compras"), QStringLiteral("casa-grande"), QStringLiteral("Mañana")};
// Three rules run without end and one stops after two occurrences.
const QStringList kRules = {QStringLiteral("FREQ=DAILY"), QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE,FR"),
                            QStringLiteral("FREQ=DAILY;COUNT=2"), QStringLiteral("FREQ=MONTHLY")};
// "#casa" and "#CASA" must find the same tasks; "#com" is only the start of "compras", so it
// checks matching by prefix; "#mañana" has a letter outside ASCII.
const QStringList kSearches = {QStringLiteral("#casa"), QStringLiteral("#CASA"), QStringLiteral("#huerto"),
                               QStringLiteral("#com"), QStringLiteral("#mañana")};

// Folds only A to Z, so "CASA" becomes "casa" but "MAÑANA" becomes "maÑana". Using toLower() here
// would make the expected search results wider than ASCII folding allows.
QString asciiLower(QString s) {
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return s;
}

// A store keeps labels as JSON text in a column, while other rows may carry a real array; both
// forms are read. Null, an absent value or text that is not a JSON array gives an empty list.
QStringList labelsOf(const QJsonValue& v) {
    const QJsonArray array = v.isString() ? QJsonDocument::fromJson(v.toString().toUtf8()).array() : v.toArray();
    QStringList out;
    for (const QJsonValue& l : array) out.append(l.toString());
    return out;
}

// Null, absent and non-string values all become a null QString, which Qt compares as equal to an
// empty one.
QString text(const QJsonValue& v) { return v.isString() ? v.toString() : QString(); }

// Label order and repeats must not count as a difference: huerto, casa, casa becomes
// "casa,huerto".
QString sortedJoin(QStringList l) {
    l.sort();
    l.removeDuplicates();
    return l.join(u',');
}

// A task as both sides are compared: the columns the operations touch, absent and null alike.
QString comparable(const QJsonObject& row, const QStringList& labels) {
    // The completion time is reduced to done or open, so two sides that agree on the state but
    // hold different times still match. A column left out here can differ without failing the
    // test, so add any column that a new operation writes.
    return QStringList{text(row.value(QStringLiteral("title"))),
                       text(row.value(QStringLiteral("list_id"))),
                       text(row.value(QStringLiteral("parent_id"))),
                       row.value(QStringLiteral("completed_at")).isString() ? QStringLiteral("hecha") : QStringLiteral("abierta"),
                       sortedJoin(labels),
                       text(row.value(QStringLiteral("position"))),
                       text(row.value(QStringLiteral("recurrence"))),
                       text(row.value(QStringLiteral("due_date"))),
                       text(row.value(QStringLiteral("series_id")))}
        .join(QStringLiteral(" | "));
}

// Members are destroyed in reverse order, so the engine goes before the store and the client it
// was built from.
struct Device {
    const char* name;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<SyncEngine> engine;
};

// One task as the random operations choose among them.
struct Pick {
    QString id, listId, title;
    // Empty for a top-level task.
    std::optional<QString> parentId;
    bool completed = false;
    bool repeats = false;
};

// Both devices, the server and the stores run on one fake clock, and every random choice draws
// from one generator. The seed fixes the sequence of draws, but answers arrive in real time and
// change what the stores hold, so the same draw can land on another task in another run.
class SyncSoak : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        server.setClock(clock);
        user = server.anaId();
        for (Device* d : {&laptop, &desktop}) {
            d->api = std::make_unique<ApiClient>(server.url(), server.issueToken(user));
            // Short limits make a stalled request give up within the run; kSlowdown stretches them
            // all together.
            d->api->setLimits({.requestMs = 400 * kSlowdown, .transferMs = 400 * kSlowdown,
                               .eventsConnectMs = 400 * kSlowdown, .eventsIdleMs = 5000 * kSlowdown,
                               .requestDeadlineMs = 3000 * kSlowdown});
            d->store = LocalStore::open(dir.path(QString::fromUtf8(d->name) + QStringLiteral(".db")), clock);
            // The callbacks capture the fixture and a pointer to a member device, and both outlive
            // the engine. Refused changes are only counted, since the test provokes them, but a
            // refused session is a failure. Ten minutes between periodic syncs keeps them from
            // hiding a sync that a change or an event should have started.
            d->engine = std::make_unique<SyncEngine>(
                *d->api, *d->store, user, [this](const QString&, int count) { rejected += count; },
                [d] { ADD_FAILURE() << d->name << ": el servidor rechazó la sesión"; },
                SyncTimings{.periodicMs = 600000, .changeDelayMs = 5, .eventDelayMs = 5, .reconnectUnitMs = 1});
        }
    }

    // The engine is destroyed first, so that it no longer runs on a store that has been disposed.
    void TearDown() override {
        for (Device* d : {&laptop, &desktop}) {
            d->engine.reset();
            d->store->dispose();
        }
    }

    QString today() const { return isoDate(clock.today()); }
    QString now() const { return isoUtc(clock.nowUtc()); }

    // --- what the controller writes

    static std::optional<QString> validKey(const std::optional<QString>& key) {
        // An unusable key is treated like a missing one. keyBetween then sees an open end on that
        // side instead of a key it cannot work with.
        return key && isValidKey(*key) ? key : std::nullopt;
    }
    // Removes spaces at the ends and a single leading #, then lowers every letter: " #Huerto "
    // becomes "huerto" and "##x" becomes "#x".
    static QString normalLabel(const QString& label) {
        QString l = label.trimmed();
        if (l.startsWith(u'#')) l.remove(0, 1);
        return l.toLower();
    }

    // Every task upsert goes through here: a saved title brings the labels in line with its tags.
    void write(Device& d, const QString& id, const QString& op, QJsonObject fields) {
        // Only an upsert with a string title has its labels adjusted. Completions, moves, label
        // changes without a title and deletes pass through as given.
        if (op == kUpsert && fields.value(QStringLiteral("title")).isString()) {
            // Read before mutate() changes the row, because the old title and the old labels are
            // both needed below. For a new task there is no stored row, so the base is empty and
            // so is the old title.
            const std::optional<Task> stored = d.store->task(id, today());
            const bool hasLabels = fields.contains(QStringLiteral("labels"));
            QStringList base;
            // Presence is tested rather than content: an empty array means that the user removed
            // every label, while an absent field means that the stored labels are the starting
            // point.
            if (hasLabels) {
                for (const QJsonValue& v : fields.value(QStringLiteral("labels")).toArray()) base.append(normalLabel(v.toString()));
            } else if (stored) {
                base = stored->labels;
            }
            const QStringList labels =
                syncHashtagLabels(base, fields.value(QStringLiteral("title")).toString(), stored ? stored->title : QString());
            // When the caller gave no labels and the new title leaves them as they were, the field
            // stays out, so a plain rename does not also send a label change.
            if (hasLabels || labels != base) fields.insert(QStringLiteral("labels"), QJsonArray::fromStringList(labels));
        }
        d.store->mutate(kTask, id, op, fields, user);
    }

    // Sorted by id so that an index drawn from the generator means the same list whenever the
    // store holds the same lists.
    QStringList listIds(Device& d) {
        QStringList out;
        auto s = d.store->database().prepare(QStringLiteral("SELECT id FROM lists ORDER BY id"));
        while (s.step()) out.append(s.text(0));
        return out;
    }

    QList<Pick> tasks(Device& d) {
        QList<Pick> out;
        // A recurrence that is null or blank counts as not repeating. The columns are read out of
        // order below, because Pick holds the title before the parent.
        auto s = d.store->database().prepare(QStringLiteral(
            "SELECT id, list_id, parent_id, title, completed_at IS NOT NULL, coalesce(trim(recurrence), '') <> ''"
            " FROM tasks ORDER BY id"));
        while (s.step()) out.append({s.text(0), s.text(1), s.text(3), s.optText(2), s.int64(4) != 0, s.int64(5) != 0});
        return out;
    }

    template <typename T>
    const T& pick(const QList<T>& from) {
        // The bounds are inclusive, hence size - 1, and the list must not be empty. The result is
        // a reference into the list: with a temporary such as listIds(d) it has to be copied in
        // the same statement, and operate() keeps its list alive for as long as it uses the task.
        return from.at(std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(rng));
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }
    // Draws from 0 to below - 1, so below must be at least 1.
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng); }

    void createTask(Device& d, bool repeating) {
        const QString id = uuid7();
        const QString title = pick(titles());
        QList<Pick> parents = tasks(d);
        // Only top-level tasks can be parents, which keeps subtasks one level deep.
        parents.removeIf([](const Pick& p) { return p.parentId.has_value(); });
        // A repeating task is never made a subtask; the others become one in about 30% of cases
        // when a parent exists.
        if (!repeating && !parents.isEmpty() && chance(0.3)) {
            const Pick& parent = pick(parents);
            log(d, "crea un paso de", parent.id);
            // A subtask shares its parent's list and goes after the last subtask, whereas a new
            // top-level task goes before the first one in its list.
            write(d, id, kUpsert,
                  {{QStringLiteral("list_id"), parent.listId},
                   {QStringLiteral("parent_id"), parent.id},
                   {QStringLiteral("title"), title},
                   {QStringLiteral("position"), keyBetween(validKey(d.store->lastSubtaskPosition(parent.id)), std::nullopt)}});
            return;
        }
        const QString list = pick(listIds(d));
        QJsonObject fields{{QStringLiteral("list_id"), list},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("position"), keyBetween(std::nullopt, validKey(d.store->firstPosition(list)))}};
        if (repeating) {
            const QString rule = pick(kRules);
            fields.insert(QStringLiteral("recurrence"), rule);
            // About one repeating task in five gets no due date, so completing a series without
            // one is covered too. The parse result is used unchecked because the rules are the
            // fixed ones in kRules. On Monday 10 March 2025 the MO,WE,FR rule gives that same day.
            if (chance(0.8))
                fields.insert(QStringLiteral("due_date"), isoDate(Recurrence::parse(rule)->firstOnOrAfter(clock.today())));
        }
        log(d, repeating ? "crea una tarea que se repite" : "crea una tarea", id);
        write(d, id, kUpsert, fields);
    }

    // Works as a toggle: a task that is already completed is reopened.
    void complete(Device& d, const Pick& t) {
        if (t.completed) {
            log(d, "reabre", t.id);
            write(d, t.id, kUpsert, {{QStringLiteral("completed_at"), QJsonValue::Null}});
            return;
        }
        QJsonObject fields{{QStringLiteral("completed_at"), now()}};
        // The device picks the id of the next occurrence and sends it with the completion, so that
        // the server can create the same task instead of a second one under another id.
        if (t.repeats) fields.insert(QStringLiteral("next_id"), uuid7());
        // differences() looks for the words "completa la serie " and takes the id right after
        // them, and it finds the occurrence by the second id in the same line. Change the wording
        // or the order here and the lookup there has to change with it.
        log(d, t.repeats ? "completa la serie" : "completa",
            t.repeats ? t.id + QStringLiteral(" (la siguiente: ") + fields.value(QStringLiteral("next_id")).toString() + u')' : t.id);
        write(d, t.id, kUpsert, fields);
    }

    void move(Device& d, const Pick& t) {
        QStringList lists = listIds(d);
        // A top-level task must really change lists, so its own is removed; this needs a second
        // list, or pick() would have nothing to draw from. A subtask may stay in its list, since
        // leaving its parent is already a change.
        if (!t.parentId) lists.removeAll(t.listId);
        const QString list = pick(lists);
        QJsonObject fields{{QStringLiteral("list_id"), list},
                           {QStringLiteral("position"), keyBetween(std::nullopt, validKey(d.store->firstPosition(list)))}};
        // Clearing the parent turns the subtask into a top-level task of the target list.
        if (t.parentId) fields.insert(QStringLiteral("parent_id"), QJsonValue::Null);
        log(d, "mueve a otra lista", t.id);
        write(d, t.id, kUpsert, fields);
    }

    // A drag within a list's open top-level tasks: one key between the new neighbours, or fresh
    // keys for the whole run when theirs cannot be used.
    void reorder(Device& d) {
        QList<Task> run = d.store->tasksFor(ListViewRef{pick(listIds(d))}, user, today());
        run.removeIf([](const Task& t) { return t.isSubtask() || t.isCompleted(); });
        if (run.size() < 2) return;
        const int from = number(int(run.size()));
        // Draws among the other places and skips the current one. In a run of 4 with from = 1, the
        // draws 0, 1 and 2 become 0, 2 and 3, so the task always moves and each other place is
        // equally likely.
        int to = number(int(run.size()) - 1);
        if (to >= from) ++to;
        // The task is taken out before it is put back, so "to" is its index in the final order.
        // Moving A from 0 to 2 in A B C D gives B C A D, and its neighbours are C at 1 and D at 3.
        const Task moved = run.takeAt(from);
        run.insert(to, moved);
        // Past either end there is no neighbour, which keyBetween takes as an open side.
        auto keyAt = [&](int i) -> std::optional<QString> {
            if (i < 0 || i >= run.size()) return std::nullopt;
            return run.at(i).position;
        };
        const std::optional<QString> before = keyAt(to - 1), after = keyAt(to + 1);
        // The neighbours' keys must be valid and strictly ascending. Two tasks with the same key,
        // as can happen when both devices insert at the same place, leave no room for a key
        // between them.
        const bool usable = (!before || isValidKey(*before)) && (!after || isValidKey(*after)) &&
                            (!before || !after || *before < *after);
        log(d, "reordena", moved.id);
        if (usable) {
            write(d, moved.id, kUpsert, {{QStringLiteral("position"), keyBetween(before, after)}});
            return;
        }
        // The run is already in its new order, so key i belongs to task i. Only tasks whose key
        // changes are written, each as a change of its own.
        const QStringList keys = spreadKeys(int(run.size()));
        for (int i = 0; i < run.size(); ++i)
            if (run.at(i).position != keys.at(i)) write(d, run.at(i).id, kUpsert, {{QStringLiteral("position"), keys.at(i)}});
    }

    // Labels chosen in the task detail: a tag left out also leaves the title.
    void setLabels(Device& d, const Pick& t) {
        QStringList labels;
        // Up to three draws, with repeats skipped, so the result holds 0 to 3 different labels.
        // Zero clears them all.
        for (int n = number(4); n > 0; --n) {
            const QString l = normalLabel(pick(kLabelChoices));
            if (!labels.contains(l)) labels.append(l);
        }
        const std::optional<Task> stored = d.store->task(t.id, today());
        const QString oldTitle = stored ? stored->title : QString();
        // The shortened title travels in the same change as the labels. With the old title still
        // in place, a tag that was left out would bring its label back.
        const QString title = titleKeepingLabels(oldTitle, labels);
        QJsonObject fields{{QStringLiteral("labels"), QJsonArray::fromStringList(labels)}};
        if (stored && title != oldTitle) fields.insert(QStringLiteral("title"), title);
        log(d, "pone etiquetas a", t.id);
        write(d, t.id, kUpsert, fields);
    }

    void operate(Device& d) {
        const QList<Pick> all = tasks(d);
        // The bands below add up to 100: 22 create, 5 create a repeating task, 13 rename, 10
        // complete or reopen, 7 complete a series, 8 move, 10 reorder, 7 delete, 10 set labels and
        // 8 search. With fewer than 8 tasks any roll creates one, so deletes cannot empty the
        // store. A new operation has to take its share from another band.
        const int roll = number(100);
        if (all.size() < 8 || roll < 22) return createTask(d, false);
        if (roll < 27) return createTask(d, true);
        const Pick& t = pick(all);
        if (roll < 40) {
            log(d, "cambia el título de", t.id);
            return write(d, t.id, kUpsert, {{QStringLiteral("title"), pick(titles())}});
        }
        if (roll < 50) return complete(d, t);
        if (roll < 57) {
            // A random pick seldom hits an open repeating task, so this band chooses among those
            // alone, and creates one when there is none.
            QList<Pick> series = all;
            series.removeIf([](const Pick& p) { return p.completed || !p.repeats; });
            return series.isEmpty() ? createTask(d, true) : complete(d, pick(series));
        }
        if (roll < 65) return move(d, t);
        if (roll < 75) return reorder(d);
        if (roll < 82) {
            log(d, "borra", t.id);
            return write(d, t.id, QStringLiteral("delete"), {});
        }
        if (roll < 92) return setLabels(d, t);
        // Checked in the middle of the run, with changes still waiting to be sent: tag search must
        // be right for what the device holds now, not just at quiet points.
        const QString search = pick(kSearches);
        log(d, "busca", search);
        expectSearchFinds(d, search);
    }

    // --- faults

    Device& withPendingWork(Device& preferred) {
        // A fault on a push only matters if there is something to push. The other device is taken
        // only when it has changes waiting and the preferred one has none; if neither has any, the
        // preferred one stays.
        Device& other = &preferred == &laptop ? desktop : laptop;
        return preferred.store->pendingCount() == 0 && other.store->pendingCount() > 0 ? other : preferred;
    }

    // Cases 0 and 6 set a lasting fault, run one whole sync under it and then clear it. The other
    // injected answers stay queued and hit whichever matching request comes next, from either
    // device. The lambda-free order matters: the fault is logged first, so the history shows it
    // ahead of its effects.
    void injectFault(Device& d) {
        ++faults;
        switch (number(7)) {
        case 0: {  // the push is saved, its answer lost on every attempt of one run
            Device& pusher = withPendingWork(d);
            log(pusher, "pierde la respuesta de un envío", {});
            // The server has stored the changes, but the device cannot know it and has to send
            // them again. The next agreement check shows whether a change that arrived twice had
            // its effect only once.
            server.addFault({.kind = ServerFault::Kind::DropAfterHandling, .method = "POST", .path = kPush,
                             .times = TestServer::kAlways});
            awaitTask(pusher.engine->sync());
            // A fault set to kAlways does not run out, so without this the requests after it would
            // fail as well. It also drops any fault still queued from earlier operations.
            server.clearFaults();
            return;
        }
        case 1:
            log(d, "error 500", {});
            server.addFault({.kind = ServerFault::Kind::Fail, .path = chance(0.5) ? kPush : kPull, .status = 500,
                             .body = R"({"error":"internal","message":"Error interno."})"});
            return;
        case 2:
            log(d, "cuerpo detenido", {});
            // The status says success but the JSON stops halfway, so the device must not take a
            // good status for a complete answer.
            server.addFault({.kind = ServerFault::Kind::StallBody, .method = "GET", .path = kPull, .status = 200,
                             .body = R"({"full":false,"rev":)"});
            return;
        case 3:
            log(d, "cabecera tardía", {});
            server.addFault({.kind = ServerFault::Kind::DelayHead, .path = chance(0.5) ? kPush : kPull, .delayMs = 700});
            return;
        case 4:
            log(d, "corta los avisos", {});
            // Without its stream a device is not told of the other's changes until it connects
            // again or syncs for another reason.
            server.closeEventStreams();
            return;
        case 5:
            log(d, "rechaza un cambio", {});
            // The device has already applied the change locally, so it must return to the server's
            // row, which the next quiet point checks.
            server.rejectNext(1);
            return;
        default:  // the connection drops before anything is handled
            log(d, "corta la conexión", {});
            server.addFault({.kind = ServerFault::Kind::Drop, .path = chance(0.5) ? kPush : kPull,
                             .times = TestServer::kAlways});
            awaitTask(withPendingWork(d).engine->sync());
            server.clearFaults();
            return;
        }
    }

    // --- quiet points

    bool quiet(Device& d) {
        // An empty queue is not enough: the device may still lack a change the other one pushed.
        // Comparing its revision with the server's covers that.
        return !d.engine->isSyncing() && d.engine->status() == SyncStatus::idle && d.store->pendingCount() == 0 &&
               d.store->rev() == server.revision();
    }

    // Without faults, both devices sync until nothing waits and both hold the server's revision.
    bool settle() {
        server.clearFaults();
        for (int round = 0; round < 6; ++round) {
            // One pass is not enough: the laptop syncs before the desktop pushes, so it needs the
            // second pass to receive those changes. Six rounds bound the wait, and a device that
            // never settles gives false instead of hanging the test.
            for (int twice = 0; twice < 2; ++twice)
                for (Device* d : {&laptop, &desktop}) awaitTask(d->engine->sync());
            if (quiet(laptop) && quiet(desktop)) return true;
        }
        return false;
    }

    QMap<QString, QString> storeTasks(Device& d) {
        QMap<QString, QString> out;
        // Reads the table directly rather than through a view, so a row that the views would hide
        // is still compared.
        auto s = d.store->database().prepare(QStringLiteral(
            "SELECT id, title, list_id, parent_id, completed_at, labels, position, recurrence, due_date, series_id"
            " FROM tasks"));
        while (s.step()) {
            const QJsonObject row = s.row();
            out.insert(s.text(0), comparable(row, labelsOf(row.value(QStringLiteral("labels")))));
        }
        return out;
    }

    // The server's rows as a store holds them: the labels of the title's tags join the labels.
    QMap<QString, QString> serverTasks() {
        QMap<QString, QString> out;
        for (const QJsonObject& row : server.rows(user, QStringLiteral("tasks"))) {
            // The old title is empty because the server's rows come with no earlier version to
            // compare against.
            const QStringList labels =
                syncHashtagLabels(labelsOf(row.value(QStringLiteral("labels"))), text(row.value(QStringLiteral("title"))), {});
            out.insert(text(row.value(QStringLiteral("id"))), comparable(row, labels));
        }
        return out;
    }

    // Each task that differs, with the operations that named it.
    QString differences(const QMap<QString, QString>& mine, const QMap<QString, QString>& server) const {
        // Inside this method "server" is the map passed in, not the test server of the fixture.
        QStringList out;
        // The operations naming the task; for an occurrence, those naming the task completed for it.
        auto told = [&](const QString& id) {
            QStringList ids{id};
            for (const QString& line : history) {
                // The marker is 18 characters long and a UUID is written in 36, so mid() takes
                // exactly the completed task's id. An occurrence that was never named by an
                // operation of its own is thus explained by those on the task it came from. This
                // goes back one step, not through the whole series.
                const qsizetype series = line.indexOf(QStringLiteral("completa la serie "));
                if (series >= 0 && line.contains(id)) ids << line.mid(series + 18, 36);
            }
            for (const QString& line : history)
                if (std::any_of(ids.begin(), ids.end(), [&](const QString& i) { return line.contains(i); }))
                    out << QStringLiteral("      ") + line;
        };
        // The first pass reports tasks that are only here or that differ; the second adds just
        // those missing here, so a differing task is not listed twice.
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            if (!server.contains(it.key())) out << QStringLiteral("  solo aquí %1: %2").arg(it.key(), it.value());
            else if (server.value(it.key()) != it.value())
                out << QStringLiteral("  %1\n    aquí:     %2\n    servidor: %3").arg(it.key(), it.value(), server.value(it.key()));
            else continue;
            told(it.key());
        }
        for (auto it = server.begin(); it != server.end(); ++it) {
            if (mine.contains(it.key())) continue;
            out << QStringLiteral("  solo en el servidor %1: %2").arg(it.key(), it.value());
            told(it.key());
        }
        return out.join(u'\n');
    }

    // A tag search finds the live tasks in existing lists with a label starting with the tag
    // (ASCII letters in any case), whether it reads the search index or the view's statement.
    void expectSearchFinds(Device& d, const QString& search) {
        QSet<QString> expected;
        // mid(1) drops the #, so "#com" looks for labels starting with "com", such as "compras".
        const QString prefix = asciiLower(search.mid(1));
        // The expected result is worked out here from the plain rows, without the search code
        // under test. Completed tasks count as well; archived ones and those whose list is gone do
        // not.
        auto s = d.store->database().prepare(QStringLiteral(
            "SELECT id, labels FROM tasks WHERE archived_at IS NULL AND list_id IN (SELECT id FROM lists)"));
        while (s.step())
            for (const QString& label : labelsOf(s.text(1)))
                if (asciiLower(label).startsWith(prefix)) expected.insert(s.text(0));
        const QStringList found = d.store->taskIdsFor(SearchViewRef{}, user, today(), search);
        EXPECT_EQ(QSet<QString>(found.begin(), found.end()), expected) << d.name << " busca " << search.toStdString();
        // The set above hides repeats. A task labelled both casa and casa-grande matches "#casa"
        // twice but must be returned once.
        EXPECT_EQ(found.size(), expected.size()) << d.name << " busca " << search.toStdString() << ": repetidas";
        QSet<QString> viewed;
        for (const Task& t : d.store->tasksFor(SearchViewRef{}, user, today(), search)) viewed.insert(t.id);
        EXPECT_EQ(viewed, expected) << d.name << " busca " << search.toStdString() << " en la vista";
    }

    void expectAgreement() {
        // The assertion leaves this method at once, since comparing rows that are still on their
        // way would only report noise. It does not stop the caller, which has to look at
        // HasFailure() itself.
        ASSERT_TRUE(settle()) << "los dispositivos no llegan a un punto quieto: " << state().toStdString();
        // Read once, after settling, so both devices are held against the same rows.
        const QMap<QString, QString> onServer = serverTasks();
        QMap<QString, QString> listsOnServer;
        for (const QJsonObject& l : server.rows(user, QStringLiteral("lists")))
            listsOnServer.insert(text(l.value(QStringLiteral("id"))), text(l.value(QStringLiteral("name"))));
        for (Device* d : {&laptop, &desktop}) {
            SCOPED_TRACE(d->name);
            // SQLite answers "ok" when it finds the database file sound, so damage is reported
            // even where the rows still match.
            EXPECT_EQ(d->store->database().scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
            const QString diff = differences(storeTasks(*d), onServer);
            EXPECT_TRUE(diff.isEmpty()) << "tareas distintas del servidor:\n" << diff.toStdString();
            QMap<QString, QString> lists;
            auto s = d->store->database().prepare(QStringLiteral("SELECT id, name FROM lists"));
            while (s.step()) lists.insert(s.text(0), s.text(1));
            EXPECT_EQ(lists, listsOnServer);
            for (const QString& search : kSearches) expectSearchFinds(*d, search);
        }
    }

    // Explains a failed settle(): a count above zero points to changes that were not sent, a
    // revision behind the server's to changes that were not received.
    QString state() {
        QStringList out;
        for (Device* d : {&laptop, &desktop})
            out << QStringLiteral("%1: estado %2 (%3), %4 en espera, revisión %5")
                       .arg(QString::fromUtf8(d->name))
                       .arg(int(d->engine->status()))
                       .arg(d->engine->message().value_or(QString()))
                       .arg(d->store->pendingCount())
                       .arg(d->store->rev());
        out << QStringLiteral("servidor: revisión %1").arg(server.revision());
        return out.join(QStringLiteral("; "));
    }

    // The lines are read by differences() as well as by people, so every operation on a task must
    // put its id in the text.
    void log(Device& d, const char* what, const QString& about) {
        history.append(QStringLiteral("%1 %2: %3 %4").arg(operation).arg(QString::fromUtf8(d.name), QString::fromUtf8(what), about));
    }

    // The server and the folder are declared before the devices and so outlive them, which keeps
    // the database files in place until the stores are gone.
    TestServer server;
    TempDir dir;
    // A Monday, which the dates in the second test depend on.
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC)};
    Device laptop{"portátil"}, desktop{"sobremesa"};
    QString user;
    std::mt19937 rng;
    // Stays 0 while the first lists are created and throughout the second test.
    int operation = 0;
    int faults = 0;
    int rejected = 0;
    QStringList history;  // every operation and fault, for the report of a failure
};

}  // namespace

TEST_F(SyncSoak, TwoDevicesEditingThroughFaultsEndWithTheServersRows) {
    const quint32 seed = envNumber("VERDANEL_SOAK_SEED", 1);
    // The default run shrinks where kSlowdown is higher, to keep the total time in hand.
    const int operations = int(envNumber("VERDANEL_SOAK_OPS", 2000 / kSlowdown));
    rng.seed(seed);
    QElapsedTimer elapsed;
    elapsed.start();

    for (Device* d : {&laptop, &desktop}) d->engine->start();
    const QStringList names = {QStringLiteral("Huerto 🌱"), QStringLiteral("Casa & <b>jardín</b>")};
    for (const QString& name : names)
        laptop.store->mutate(QStringLiteral("list"), uuid7(), kUpsert,
                             {{QStringLiteral("name"), name},
                              {QStringLiteral("position"), keyBetween(validKey(laptop.store->lastListPosition(user)), std::nullopt)}},
                             user);
    {
        SCOPED_TRACE(QStringLiteral("semilla %1, al empezar").arg(seed).toStdString());
        // The desktop must know the lists before the loop starts, because createTask() and move()
        // draw from the device's own lists.
        expectAgreement();
    }

    // Adds the last 40 operations to the report and ends the run at the first failing operation,
    // as later differences would mostly follow from it.
    auto failed = [&] {
        if (!HasFailure()) return false;
        std::string tail;
        for (const QString& line : history.mid(std::max<qsizetype>(0, history.size() - 40)))
            tail += "  " + line.toStdString() + "\n";
        ADD_FAILURE() << "semilla " << seed << ", operación " << operation << "; últimas operaciones:\n" << tail;
        return true;
    };

    for (operation = 1; operation <= operations; ++operation) {
        SCOPED_TRACE(QStringLiteral("semilla %1, operación %2").arg(seed).arg(operation).toStdString());
        Device& d = chance(0.5) ? laptop : desktop;
        // One second per operation gives successive completions different times.
        clock.advanceMs(1000);
        try {
            operate(d);
        } catch (const std::exception& e) {
            // Turned into a failure so that failed() can still print the seed and the history; an
            // exception leaving the test body would skip both.
            ADD_FAILURE() << d.name << ": " << e.what();
        }
        // The controller asks for a sync after a change; a user now and then syncs by hand.
        if (chance(0.3)) d.engine->requestSync();
        // Started without waiting for it, so the operations that follow can change the store while
        // the sync is under way.
        if (chance(0.05)) startTask(d.engine->sync());
        if (chance(0.02)) startTask((&d == &laptop ? desktop : laptop).engine->sync());
        if (chance(0.04)) injectFault(d);
        flushEvents();
        // Most operations get just one flush. Now and then more time passes, so answers and events
        // arrive at different points between the edits.
        if (chance(0.15)) processFor(1 + number(6));
        // The last operation is checked even when it is not a multiple of 100: a run of 250 checks
        // at 100, 200 and 250.
        if (operation % 100 == 0 || operation == operations) expectAgreement();
        if (failed()) break;
    }

    // After a full run the loop variable is one past the end, 2001 for 2000 operations, while a
    // break leaves it at the operation that failed.
    const int done = HasFailure() ? operation : operation - 1;
    std::printf("soak: %d operaciones, %d fallos, %d cambios rechazados, %.1f s, semilla %u\n", done, faults, rejected,
                double(elapsed.elapsed()) / 1000.0, seed);
    std::fflush(stdout);
}

// The next occurrence of a repeating task, made on the device that completes it and by the
// server when the completion arrives, is the same on every side; it then moves and goes with
// its subtasks and reminders.
TEST_F(SyncSoak, TheNextOccurrenceOfASeriesIsTheSameOnEverySide) {
    const QString inbox = server.inboxId(user);
    const QString shed = uuid7();
    laptop.store->mutate(QStringLiteral("list"), shed, kUpsert, {{QStringLiteral("name"), QStringLiteral("Cobertizo")}}, user);
    const QString series = uuid7(), seeds = uuid7(), tools = uuid7();
    write(laptop, series, kUpsert,
          {{QStringLiteral("list_id"), inbox},
           {QStringLiteral("title"), QStringLiteral("Regar los tomates #huerto")},
           {QStringLiteral("position"), QStringLiteral("V")},
           {QStringLiteral("start_date"), QStringLiteral("2025-03-08")},
           {QStringLiteral("due_date"), QStringLiteral("2025-03-10")},
           {QStringLiteral("due_time"), QStringLiteral("18:00")},
           {QStringLiteral("recurrence"), QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE,FR")}});
    write(laptop, seeds, kUpsert,
          {{QStringLiteral("list_id"), inbox},
           {QStringLiteral("parent_id"), series},
           {QStringLiteral("title"), QStringLiteral("Comprar abono & semillas #casa")},
           {QStringLiteral("due_date"), QStringLiteral("2025-03-11")},
           {QStringLiteral("position"), QStringLiteral("V")}});
    write(laptop, tools, kUpsert,
          {{QStringLiteral("list_id"), inbox},
           {QStringLiteral("parent_id"), series},
           {QStringLiteral("title"), QStringLiteral("Afilar la azada")},
           {QStringLiteral("position"), QStringLiteral("l")}});
    // One subtask is done and the other open when the series is completed, so both kinds have to
    // appear in the next occurrence.
    write(laptop, tools, kUpsert, {{QStringLiteral("completed_at"), now()}});
    const std::pair<QString, QJsonValue> reminders[] = {
        {QStringLiteral("2025-03-10T16:30:00.000Z"), 30},  // half an hour before the due time
        {QStringLiteral("2025-03-10T20:00:00.000Z"), QJsonValue::Null},
        {QStringLiteral("2025-03-05T08:00:00.000Z"), QJsonValue::Null},  // two days on, still past
    };
    for (const auto& [at, offset] : reminders)
        laptop.store->mutate(QStringLiteral("reminder"), uuid7(), kUpsert,
                             {{QStringLiteral("task_id"), series}, {QStringLiteral("remind_at"), at},
                              {QStringLiteral("offset_minutes"), offset}},
                             user);
    // The server must hold the whole series before it is completed, so that it can work out the
    // next occurrence from the same rows as the laptop.
    ASSERT_TRUE(settle()) << state().toStdString();

    const QString next = uuid7();
    write(laptop, series, kUpsert, {{QStringLiteral("completed_at"), now()}, {QStringLiteral("next_id"), next}});
    auto rows = [&](Device& d, const QString& sql) {
        QList<QJsonObject> out;
        auto s = d.store->database().prepare(sql);
        // Every query here takes the id of the next occurrence as its parameter; writing ?1 twice
        // lets one bound value serve both conditions. The queries sort by id because the row lists
        // are compared in order.
        s.bindAll(next);
        while (s.step()) out.append(s.row());
        return out;
    };
    const QString occurrence = QStringLiteral("SELECT * FROM tasks WHERE id = ?1 OR parent_id = ?1 ORDER BY id");
    const QString itsReminders = QStringLiteral("SELECT * FROM reminders WHERE task_id = ? ORDER BY id");
    // Read before anything is sent, so these rows are the laptop's own work, with no answer from
    // the server in them.
    const QList<QJsonObject> predicted = rows(laptop, occurrence);
    const QList<QJsonObject> predictedReminders = rows(laptop, itsReminders);
    // The occurrence itself and its two subtasks.
    ASSERT_EQ(predicted.size(), 3);
    // After Monday 10 March the rule's next day is Wednesday the 12th.
    EXPECT_EQ(laptop.store->task(next, today())->dueDate, QDate(2025, 3, 12));
    // Two days later, the first two reminders fall on 12 March. The third lands on the 7th, before
    // the clock's 10 March, and is left out.
    ASSERT_EQ(predictedReminders.size(), 2);

    ASSERT_TRUE(settle()) << state().toStdString();
    for (Device* d : {&laptop, &desktop}) {
        SCOPED_TRACE(d->name);
        // Whole rows are compared, ids included, so the subtasks and reminders of the occurrence
        // must get the same ids on the device and on the server.
        EXPECT_EQ(rows(*d, occurrence), predicted);
        EXPECT_EQ(rows(*d, itsReminders), predictedReminders);
        const std::optional<Task> done = d->store->task(series, today());
        ASSERT_TRUE(done);
        // The rule has passed to the next occurrence, so reopening this one cannot start a second
        // series. Its series id is its own id.
        EXPECT_FALSE(done->recurrence);
        EXPECT_EQ(done->seriesId, series);
    }

    // Moved on one device, the occurrence takes its subtasks along everywhere.
    write(desktop, next, kUpsert, {{QStringLiteral("list_id"), shed}, {QStringLiteral("position"), QStringLiteral("V")}});
    ASSERT_TRUE(settle()) << state().toStdString();
    // Only the occurrence was written, so its subtasks must have been given the new list without a
    // change of their own.
    for (const QJsonObject& row : rows(laptop, occurrence))
        EXPECT_EQ(row.value(QStringLiteral("list_id")).toString(), shed) << row.value(QStringLiteral("title")).toString().toStdString();
    expectAgreement();

    // Deleted on one device, it goes with its subtasks and reminders everywhere.
    write(desktop, next, QStringLiteral("delete"), {});
    ASSERT_TRUE(settle()) << state().toStdString();
    EXPECT_TRUE(rows(laptop, occurrence).isEmpty());
    EXPECT_TRUE(rows(laptop, itsReminders).isEmpty());
    // The ids come from the rows read earlier, since the stores no longer have them. The server
    // keeps each row and marks it with a deletion time.
    for (const QJsonObject& row : predicted)
        EXPECT_TRUE(server.row(user, QStringLiteral("tasks"), row.value(QStringLiteral("id")).toString())
                        .value(QStringLiteral("deleted_at"))
                        .isString());
    EXPECT_EQ(server.rowCount(user, QStringLiteral("reminders")), 3) << "only the first occurrence's";
    expectAgreement();
}
