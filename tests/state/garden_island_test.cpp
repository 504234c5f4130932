// The island as the garden's readers build it from the controller, and the controller's purchase
// check reading the island the same way the market does.
#include "operations_fixture.h"

#include "garden/model/obras.h"
#include "records/clock.h"
#include "state/garden_readers.h"

#include <QSet>
#include <algorithm>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Fills a store with purchases, harvests and odd task rows, then compares two readings of the same
// data. In the purchase test, the state the island reports for a catalogue step predicts whether
// the controller buys it and queues an operation. In the task tests, the narrow reads made for the
// garden must give the same bottles, in the same order, as the rules run over every plain task.
// The two helpers write as Ana and drain the queue afterwards, so setup operations don't mix with
// those a test counts. The task rows go in through SQL instead, because they need blobs and
// unreadable dates.
class GardenIslandTest : public OperationsTest {
protected:
    void putItem(const QString& kind, int level, int cost, const QJsonObject& data = {}) {
        QJsonObject fields{{"kind", kind}, {"level", level}, {"cost", cost}};
        // An item without extra data gets no "data" key at all, rather than an empty object.
        if (!data.isEmpty()) fields.insert("data", data);
        store->mutate("garden_item", kind, "upsert", fields, ana);
        takeOps();
    }
    void putHarvested(const QString& id) {
        store->mutate("list", id, "upsert", {{"name", id}, {"kind", "project"}, {"status", "harvested"}}, ana);
        takeOps();
    }
};

}  // namespace

TEST_F(GardenIslandTest, BuildObraRefusesEveryStepTheIslandDoesNotOffer) {
    AppController& c = ready();
    // Keys for every row (12 tidy weeks, 5 harvests) and 400 shells; 127 of them already spent.
    for (int i = 0; i < 12; ++i) putReward(QStringLiteral("r%1").arg(i), i == 0 ? 70 : 30);
    for (int i = 0; i < 5; ++i) putHarvested(QStringLiteral("h%1").arg(i));
    const QDateTime now = clock.nowUtc();
    // Started one hour ago and ready in eleven, so the clock stands inside the building time and
    // this step counts as under construction. The two purchases below carry no times.
    putItem("casa", 3, 85, {{"started_at", isoUtc(now.addSecs(-3600))}, {"ready_at", isoUtc(now.addSecs(11 * 3600))}});
    putItem("muelle", 2, 30);
    putItem("gallinas", 1, 12);

    const Isla before = gardenIsland(c);
    // 400 earned less 85 + 30 + 12 spent.
    EXPECT_EQ(before.saldo().spendable(), 273);
    EXPECT_EQ(before.llaves().weeks, 12);
    EXPECT_EQ(before.llaves().harvests, 5);
    EXPECT_EQ(gardenIsland(c, c.lists()).llaves().harvests, 5);
    // Harvests are counted from the lists handed in, not read again from the store: an empty list
    // gives 0 although five harvested projects are stored.
    EXPECT_EQ(gardenIsland(c, {}).llaves().harvests, 0);

    QSet<ObraEstado> seen;
    // The second pass walks the catalogue again with the first pass's purchases in place, so steps
    // that were on offer before are now met as already under way and must be refused.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Obra& step : obraCatalogue()) {
            // The island is rebuilt for each step because every purchase lowers the balance and
            // can change the state of the steps after it. The state has to be read before
            // buildObra(), or it would describe the island after the purchase instead of
            // predicting it.
            const ObraEstado estado = gardenIsland(c).estado(step);
            seen.insert(estado);
            const bool bought = c.buildObra(step.cost, obraBuildHours(step.kind, step.level), step.kind, step.level);
            EXPECT_EQ(bought, estado == ObraEstado::disponible) << step.id().toStdString() << " pass " << pass;
            // A refusal must queue nothing, and a purchase exactly one operation. Taking the
            // operations here also empties the queue for the next step.
            EXPECT_EQ(takeOps().size(), bought ? 1 : 0) << step.id().toStdString();
        }
    }
    // Guards the loop against passing without testing much: each of these states must have come up
    // at least once.
    for (ObraEstado refused : {ObraEstado::construyendo, ObraEstado::construida, ObraEstado::antes,
                               ObraEstado::faltanConchas, ObraEstado::disponible})
        EXPECT_TRUE(seen.contains(refused)) << int(refused);
    // Twelve weeks and five harvests open every row, so no step may be reported as locked.
    EXPECT_FALSE(seen.contains(ObraEstado::cerrada));

    // Bought: the garden, the lantern path and the sailboat (12 hours each); 3 shells left.
    const Isla after = gardenIsland(c);
    // The loop spent 270 of the 273 shells.
    EXPECT_EQ(after.saldo().spendable(), 3);
    for (const char* kind : {"huerto", "colmenas", "farolillos", "velero"}) {
        EXPECT_EQ(after.targetLevel(kind), 1) << kind;
        EXPECT_TRUE(after.isBuilding(kind)) << kind;
    }
}

TEST_F(GardenIslandTest, ReadersFollowTheUsersZoneAndTheControllersClock) {
    AppController& c = ready();
    ASSERT_TRUE(c.user());
    EXPECT_FALSE(gardenSouth(c));
    EXPECT_EQ(gardenAmbience(c), (GardenAmbience{Season::winter, false}));  // 10 March 2025

    // Noon UTC is 13:00 in Madrid, so the date is 24 December in both zones. The season stays
    // winter and only the second value changes.
    clock.set(QDateTime(QDate(2025, 12, 24), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(gardenAmbience(c), (GardenAmbience{Season::winter, true}));
    EXPECT_EQ(gardenIsland(c).now(), clock.nowLocal());
}

// The garden's narrower read of the tasks gives the bottles and the tidy week that every plain
// task gives, across odd stored values (blob ids, foreign time forms, unreadable completions,
// texts where numbers go) and the edges of both rules, and leaves out what cannot count.
TEST_F(GardenIslandTest, GardenTasksGiveTheBottlesAndWeekOfEveryPlainTask) {
    AppController& c = ready();
    putList("plain", "Plain");
    putList("proj", "Proj", "project");
    auto& db = store->database();
    // This list belongs to someone else, which makes its task a case the garden read has to leave
    // out even though Ana created it.
    db.exec("INSERT INTO lists (id, name, owner_id) VALUES ('ajena', 'Ajena', 'otra')");
    // Wednesday 12 March 2025, 10:00 in Madrid; the game week started Monday 10 March at 03:00 UTC.
    const QDateTime wednesday(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC);
    // 10 February at 09:00 UTC, well past the 21 days a bottle needs. The fresh time below is 11
    // March, inside the current game week.
    const QString old = isoUtc(wednesday.addDays(-30));
    const QString fresh = isoUtc(wednesday.addDays(-1));
    // The values are SQL text pasted into the insert rather than bound, so a row can hold a cast
    // to blob, a text in a number column or a NULL.
    struct Row {
        const char* id;
        const char* list;
        const char* values;  // parent_id, assignee_id, created_by, created_at, completed_at, completed_by,
                             // due_date, postponed; ?1 is Ana, ?2 an old time, ?3 a fresh one
    };
    // Some rows sit on an edge. "doneOffset" is 04:30 at +01:00, that is 03:30 UTC, half an hour
    // into the week, while "doneBefore" misses the start by a millisecond. "exactly21" was created
    // 21 days before Wednesday 09:00 UTC to the millisecond, and "almost21" one millisecond later.
    const Row rows[] = {
        {"old", "plain", "NULL, NULL, ?1, ?2, NULL, NULL, NULL, 0"},
        {"fresh", "plain", "NULL, NULL, ?1, ?3, NULL, NULL, NULL, 0"},
        {"oldProject", "proj", "NULL, NULL, ?1, ?2, NULL, NULL, NULL, 0"},
        {"postponedProject", "proj", "NULL, NULL, ?1, ?3, NULL, NULL, NULL, 3"},
        {"assignedAway", "plain", "NULL, 'otra', ?1, ?2, NULL, NULL, NULL, 0"},
        {"blobAssignee", "plain", "NULL, CAST(?1 AS BLOB), 'otra', ?2, NULL, NULL, NULL, 0"},
        {"offsetCreation", "plain", "NULL, NULL, ?1, '2025-02-01 10:00:00+02:00', NULL, NULL, NULL, 0"},
        {"unreadableDone", "plain", "NULL, NULL, ?1, ?2, 'ayer', ?1, NULL, 0"},
        {"doneOffset", "proj", "NULL, NULL, ?1, ?2, '2025-03-10T04:30:00+01:00', ?1, NULL, 0"},
        {"doneBefore", "proj", "NULL, NULL, ?1, ?2, '2025-03-10T02:59:59.999Z', ?1, NULL, 0"},
        {"doneAtStart", "proj", "NULL, NULL, ?1, ?2, '2025-03-10T03:00:00.000Z', ?1, NULL, 0"},
        {"doneByOther", "proj", "NULL, NULL, ?1, ?2, ?3, 'otra', NULL, 0"},
        {"doneBlob", "proj", "NULL, NULL, ?1, ?2, ?3, CAST(?1 AS BLOB), NULL, 0"},
        {"dueLongForm", "proj", "NULL, NULL, ?1, ?3, NULL, NULL, '2025-03-09T12:00', 0"},
        {"dueMonday", "proj", "NULL, NULL, ?1, ?3, NULL, NULL, '2025-03-10', 0"},
        {"postponedText", "plain", "NULL, NULL, ?1, ?3, NULL, NULL, NULL, 'cinco'"},
        {"postponedHuge", "plain", "NULL, NULL, ?1, ?3, NULL, NULL, NULL, 5000000000"},
        {"subtask", "plain", "'old', NULL, ?1, ?2, NULL, NULL, '2025-01-01', 4"},
        {"blobCreator", "plain", "NULL, NULL, CAST(?1 AS BLOB), ?2, NULL, NULL, NULL, 0"},
        {"otherList", "ajena", "NULL, NULL, ?1, ?2, NULL, NULL, NULL, 0"},
        {"oldDone", "plain", "NULL, NULL, ?1, ?2, ?2, ?1, NULL, 0"},
        {"exactly21", "plain", "NULL, NULL, ?1, '2025-02-19T09:00:00.000Z', NULL, NULL, NULL, 0"},
        {"almost21", "plain", "NULL, NULL, ?1, '2025-02-19T09:00:00.001Z', NULL, NULL, NULL, 0"},
    };
    // The WHERE clause is always true, as none of the three texts is null. It is there to name all
    // three parameters in every statement, since many rows use only ?1 or ?2 and binding a
    // parameter that the statement lacks is an error in SQLite.
    for (const Row& r : rows)
        db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, parent_id, assignee_id, created_by, created_at,"
                               " completed_at, completed_by, due_date, postponed) SELECT '%1', '%2', '%1', %3"
                               " WHERE ?1 || ?2 || ?3 IS NOT NULL")
                    .arg(QLatin1String(r.id), QLatin1String(r.list), QLatin1String(r.values)),
                ana, old, fresh);

    auto ids = [](const QList<Task>& tasks) {
        QStringList out;
        for (const Task& t : tasks) out.append(t.id);
        return out;
    };
    const QList<TaskList> lists = c.lists();
    QHash<QString, QString> kinds;
    for (const TaskList& l : lists) kinds.insert(l.id, l.kind);
    const QDateTime mondayMorning(QDate(2025, 3, 10), QTime(2, 59), Qt::UTC);  // 03:59 in Madrid
    // The two Monday instants are 02:59 and 03:00 UTC, either side of the start of the game week,
    // so the same completions are judged against last week and then against the new one.
    for (const QDateTime& at : {wednesday, mondayMorning, mondayMorning.addSecs(60)}) {
        clock.set(at);
        const QList<Task> every = store->plainTasks();
        const QList<Task> narrow = gardenTasks(c, lists);
        // Without this, a narrow read that returned every task would pass all the comparisons
        // below.
        EXPECT_LT(narrow.size(), every.size());
        EXPECT_EQ(ids(botellas(narrow, ana, kinds, clock)), ids(botellas(every, ana, kinds, clock))) << at.toString().toStdString();
        // botellas() keeps a limited number of tasks, so equal lists could hide a difference
        // further down. Counting with esBotella() compares all of them.
        auto bottles = [&](const QList<Task>& tasks) {
            return std::count_if(tasks.begin(), tasks.end(), [&](const Task& t) { return esBotella(t, ana, kinds, clock); });
        };
        EXPECT_EQ(bottles(narrow), bottles(every)) << at.toString().toStdString();
        const SemanaEnOrden a = SemanaEnOrden::of(narrow, ana, clock), b = SemanaEnOrden::of(every, ana, clock);
        EXPECT_EQ(a.done, b.done) << at.toString().toStdString();
        EXPECT_EQ(a.clean, b.clean) << at.toString().toStdString();
        if (at == wednesday) {
            // The cases are live: what the rules make of this test's rows on Wednesday.
            QList<Task> ours;
            for (const Task& t : every)
                if (std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return t.id == r.id; }))
                    ours.append(t);
            // Oldest first: "offsetCreation" is from 1 February, and the other four share 10
            // February, so they keep the order in which they were inserted. "exactly21", from 19
            // February, is sixth and falls outside the list.
            EXPECT_EQ(ids(botellas(ours, ana, kinds, clock)),
                      QStringList({"offsetCreation", "old", "blobAssignee", "unreadableDone", "blobCreator"}));
            EXPECT_EQ(bottles(ours), 6);  // and exactly21
            const SemanaEnOrden week = SemanaEnOrden::of(ours, ana, clock);
            // "doneByOther" does not count because someone else completed it, whereas a completer
            // stored as a blob still matches Ana.
            EXPECT_EQ(week.done, 3);  // doneOffset, doneAtStart, doneBlob
            EXPECT_FALSE(week.clean);
            // Each fails for its own reason: too young, finished before this week, a millisecond
            // short of 21 days, in another person's list, in a project, or assigned to someone
            // else.
            for (const char* left : {"fresh", "oldDone", "almost21", "otherList", "oldProject", "assignedAway"})
                EXPECT_FALSE(ids(narrow).contains(left)) << left;
            // This read does not stop at the number botellas() keeps: the sixth bottle must be in
            // it, or the count above would come out short.
            EXPECT_TRUE(ids(narrow).contains("exactly21"));
        }
    }
}

// The garden's bottles come from a read that stops at the first five in age order: the same five
// in the same order as over every plain task, with ties in table order, creation times that do
// not read, foreign forms, one past the year 9999 and completions that do not read.
TEST_F(GardenIslandTest, GardenBottleTasksGiveTheBottlesOfEveryPlainTask) {
    AppController& c = ready();
    putList("plain", "Plain 🌱 & <b>casa</b>");
    putList("proj", "Proj", "project");
    auto& db = store->database();
    struct Row {
        const char* id;
        const char* list;
        const char* values;  // created_at, completed_at, postponed
    };
    // "tieA" is 11:00 at +01:00, the same instant as "tieB" at 10:00 UTC, and "old1" and "old2"
    // are one instant in two forms. "farFuture" is still in 9999 by its own offset but is 04:00 on
    // 1 January 10000 in UTC. Postponing three times makes even a young task a bottle.
    const Row rows[] = {
        {"tieB", "plain", "'2025-01-05T10:00:00.000Z', NULL, 0"},
        {"young", "plain", "'2025-03-11T10:00:00.000Z', NULL, 0"},
        {"tieA", "plain", "'2025-01-05T11:00:00+01:00', NULL, 0"},
        {"unreadCreation", "plain", "'pronto', NULL, 3"},
        {"unreadNotPostponed", "plain", "'pronto', NULL, 0"},
        {"farFuture", "plain", "'9999-12-31T23:00:00-05:00', NULL, 4"},
        {"unreadDone", "plain", "'2025-01-02T00:00:00.000Z', 'ayer', 0"},
        {"done", "plain", "'2024-01-01T00:00:00.000Z', '2025-03-01T00:00:00.000Z', 0"},
        {"project", "proj", "'2024-01-01T00:00:00.000Z', NULL, 5"},
        {"postponedYoung", "plain", "'2025-03-11T12:00:00.000Z', NULL, 3"},
        {"textPostponed", "plain", "'2025-01-03T00:00:00.000Z', NULL, 'cinco'"},
        {"old1", "plain", "'2024-06-01T00:00:00.000Z', NULL, 0"},
        {"old2", "plain", "'2024-06-01 00:00:00', NULL, 0"},
        {"old3", "plain", "'2024-02-01T00:00:00.000Z', NULL, 0"},
    };
    for (const Row& r : rows)
        db.exec(QStringLiteral("INSERT INTO tasks (id, list_id, title, created_by, created_at, completed_at, postponed)"
                               " VALUES ('%1', '%2', 'Pan & <b>leche</b> #casa', ?1, %3)")
                    .arg(QLatin1String(r.id), QLatin1String(r.list), QLatin1String(r.values)),
                ana);
    auto ids = [](const QList<Task>& tasks) {
        QStringList out;
        for (const Task& t : tasks) out.append(t.id);
        return out;
    };
    const QList<TaskList> lists = c.lists();
    QHash<QString, QString> kinds;
    for (const TaskList& l : lists) kinds.insert(l.id, l.kind);
    const QDateTime wednesday(QDate(2025, 3, 12), QTime(9, 0), Qt::UTC);
    // The later two instants are exact edges: 26 January 2025 is 21 days after the tied creations,
    // and 22 February 2024 is 21 days after "old3", when most of the other dated rows still lie in
    // the future.
    for (const QDateTime& at : {wednesday, QDateTime(QDate(2025, 1, 26), QTime(10, 0), Qt::UTC),
                                QDateTime(QDate(2024, 2, 22), QTime(0, 0), Qt::UTC)}) {
        SCOPED_TRACE(at.toString().toStdString());
        clock.set(at);
        const QList<Task> every = botellas(store->plainTasks(), ana, kinds, at);
        const QList<Task> few = gardenBottleTasks(c, lists, at);
        // The short read may return more than the final list, so it goes through botellas() as
        // well. What must match is the result, order included.
        EXPECT_EQ(ids(botellas(few, ana, kinds, at)), ids(every));
        EXPECT_LE(few.size(), kBottlesKept + 1);  // and the one past 9999
    }
    clock.set(wednesday);
    // The cases are live: on Wednesday more than five are bottles, the ties in table order.
    const QList<Task> every = store->plainTasks();
    // All rows but four count: "young" is too recent, "unreadNotPostponed" has neither a readable
    // age nor postponements, "done" is finished and "project" is in a project list.
    EXPECT_EQ(std::count_if(every.begin(), every.end(), [&](const Task& t) { return esBotellaAt(t, ana, kinds, wednesday); }),
              10);
    // The two whose creation gives no usable age come first, and only their postponements make
    // them bottles. Then come February 2024 and the two equal times of June, in table order.
    EXPECT_EQ(ids(botellas(every, ana, kinds, wednesday)),
              QStringList({"unreadCreation", "farFuture", "old3", "old1", "old2"}));
}
