// Island works and expeditions, saved smart lists, filtering and sorting.
#include "operations_fixture.h"

#include "records/clock.h"


using namespace verdanel;
using namespace verdanel::test;

namespace {

using GardenOperationsTest = OperationsTest;
using FilterOperationsTest = OperationsTest;

// Gives an empty object when the operation carries no data, so lookups on it yield undefined
// values instead of failing.
QJsonObject dataOf(const PendingOp& op) { return op.fields.value("data").toObject(); }

// Text that does not parse becomes an invalid QDateTime, which does not match a real clock time.
QDateTime instant(const QJsonValue& v) { return parseIsoInstant(v.toString()).value_or(QDateTime()); }

}  // namespace

// Follows one balance of 100 shells: 25 for the house leaves 75, raising it for 60 leaves 15, and
// the hens for 12 leave 3. Refused calls must leave both the balance and the outbox untouched.
TEST_F(GardenOperationsTest, AWorkIsBoughtOnceAndRaisedInPlace) {
    AppController& c = ready();
    putReward("r1", 100);

    // The arguments are cost, building hours, kind and level. The first casa bought is already
    // level 2, so the next step is 3.
    EXPECT_TRUE(c.buildObra(25, 4, "casa", 2));
    const PendingOp first = takeOne();
    EXPECT_EQ(first.entity, "garden_item");
    EXPECT_TRUE(isUuid7(first.id));
    EXPECT_EQ(first.fields.value("kind"), "casa");
    EXPECT_EQ(first.fields.value("level"), 2);
    EXPECT_EQ(first.fields.value("cost"), 25);
    EXPECT_EQ(dataOf(first).value("started_at"), "2025-03-10T09:00:00.000Z");
    EXPECT_EQ(instant(dataOf(first).value("ready_at")), clock.nowUtc().addSecs(4 * 3600));

    // A second press of the same offer, and the next step while this one is being built.
    EXPECT_FALSE(c.buildObra(25, 4, "casa", 2));
    // The 75 shells left would cover this step, so it is the unfinished work that blocks it.
    EXPECT_FALSE(c.buildObra(60, 12, "casa", 3));
    EXPECT_TRUE(takeOps().isEmpty());

    // Lands exactly on ready_at, 13:00, which already counts as finished: the raise below is
    // accepted without a further millisecond.
    clock.advanceMs(4 * 3600 * 1000);
    EXPECT_FALSE(c.buildObra(60, 12, "casa", 4));  // a step ahead of the next one
    EXPECT_FALSE(c.buildObra(80, 12, "casa", 3));  // 75 shells left
    EXPECT_TRUE(c.buildObra(60, 24, "casa", 3));
    const PendingOp raise = takeOne();
    // A raise writes to the existing row. A new id would leave two houses in the garden.
    EXPECT_EQ(raise.id, first.id);
    EXPECT_EQ(raise.fields.value("level"), 3);
    // Measured from the raise's own started_at, so the 24 hours begin anew and do not add to the
    // first 4.
    EXPECT_EQ(instant(dataOf(raise).value("ready_at")), instant(dataOf(raise).value("started_at")).addSecs(24 * 3600));
    ASSERT_EQ(c.gardenItems().size(), 1);
    // The row accumulates what was paid for every step, 25 + 60, although each operation carries
    // only the cost of its own step.
    EXPECT_EQ(c.gardenItems().first().spent, 85);

    // An animal is ready at once: no construction data.
    EXPECT_TRUE(c.buildObra(12, 0, "gallinas", 1));
    const PendingOp animal = takeOne();
    EXPECT_FALSE(animal.fields.contains("data"));
    EXPECT_NE(animal.id, first.id);
    EXPECT_FALSE(c.buildObra(20, 0, "gato", 1));  // 3 shells left
    EXPECT_TRUE(takeOps().isEmpty());
}

TEST_F(GardenOperationsTest, TheBoatSailsOnceAtATimeAndForFiftyShells) {
    AppController& c = ready();
    // Enough for two voyages of 50, with 20 left over to test the refusal of a third.
    putReward("r1", 120);
    EXPECT_FALSE(c.sendExpedition("cometa", "spring"));  // no pier, no boat

    // Pier and boat are stored directly, without a cost, so the balance stays at 120. Their
    // operations are then drained so that takeOne sees only the voyage.
    store->mutate("garden_item", "muelle", "upsert", {{"kind", "muelle"}, {"level", 2}}, ana);
    store->mutate("garden_item", "velero", "upsert", {{"kind", "velero"}, {"level", 1}}, ana);
    takeOps();

    EXPECT_TRUE(c.sendExpedition("cometa", "spring"));
    const PendingOp op = takeOne();
    EXPECT_TRUE(isUuid7(op.id));
    EXPECT_EQ(op.fields.value("kind"), "expedicion");
    EXPECT_EQ(op.fields.value("season"), "spring");
    EXPECT_EQ(op.fields.value("cost"), 50);
    EXPECT_EQ(dataOf(op).value("season"), "spring");
    EXPECT_EQ(dataOf(op).value("item"), "cometa");
    // 432000 seconds are five days: a boat leaving on 10 March at 09:00 is back on 15 March at
    // 09:00.
    EXPECT_EQ(instant(dataOf(op).value("returns_at")), clock.nowUtc().addSecs(432000));

    // Out at sea: a second press sends nothing.
    EXPECT_FALSE(c.sendExpedition("cometa", "spring"));
    // A different find is refused as well, so the limit belongs to the boat and not to the item.
    EXPECT_FALSE(c.sendExpedition("columpio", "spring"));

    clock.advanceMs(432000LL * 1000 + 1);
    // The boat is home and 70 shells remain, which leaves the repeated item as the only reason to
    // refuse.
    EXPECT_FALSE(c.sendExpedition("cometa", "spring"));  // already brought back
    EXPECT_TRUE(c.sendExpedition("columpio", "spring"));
    takeOps();
    clock.advanceMs(432000LL * 1000 + 1);
    // The boat is back and nido is a new find, so only the price stands in the way.
    EXPECT_FALSE(c.sendExpedition("nido", "spring"));  // 20 shells left
    EXPECT_TRUE(takeOps().isEmpty());
}

TEST_F(FilterOperationsTest, SavedFiltersAreWrittenAndRemoved) {
    AppController& c = ready();
    FilterDef def;
    def.important = true;
    def.labels = {"casa"};

    const QString a = c.saveFilter(def, "", " Urgente ");
    PendingOp op = takeOne();
    EXPECT_EQ(op.entity, "filter");
    EXPECT_EQ(op.id, a);
    // Compares the whole object, so an extra field would fail too. The name is trimmed, and an
    // empty emoji is stored as null instead of an empty string.
    EXPECT_EQ(op.fields, QJsonObject({{"name", "Urgente"}, {"emoji", kNull}, {"definition", def.toJson()}}));
    // Names need not be unique: without an id, a save creates another filter even when the name is
    // taken.
    const QString b = c.saveFilter(def, "🔥", "Urgente");
    EXPECT_NE(a, b);
    EXPECT_EQ(takeOne().fields.value("emoji"), "🔥");
    // Passing an existing id rewrites that filter and returns the same id, so the count below
    // stays at 2.
    EXPECT_EQ(c.saveFilter(def, "", "Otro", a), a);
    takeOps();
    ASSERT_TRUE(c.filterById(a));
    EXPECT_EQ(c.filterById(a)->name, "Otro");
    EXPECT_EQ(c.filters().size(), 2);

    c.deleteFilter(b);
    EXPECT_EQ(takeOne().op, "delete");
    EXPECT_FALSE(c.filterById(b));
}

TEST_F(FilterOperationsTest, PreviewCountsOpenMatchesAndApplyKeepsTheOrder) {
    AppController& c = ready();
    const QString inbox = c.inbox()->id;
    // Only a and b are open and unarchived. Of the important tasks, c is completed and d archived,
    // which leaves a alone for the badge.
    putTask("a", inbox, {{"is_important", true}});
    putTask("b", inbox);
    putTask("c", inbox, {{"is_important", true}, {"completed_at", "2025-03-09T10:00:00.000Z"}});
    putTask("d", inbox, {{"is_important", true}, {"archived", true}});
    FilterDef important;
    important.important = true;

    // Archived tasks are no candidates; a completed one does not count for an open badge.
    EXPECT_EQ(c.previewCount(important), 1);
    EXPECT_EQ(c.previewCount(FilterDef()), 2);

    const QString id = c.saveFilter(important, "", "Importantes");
    EXPECT_EQ(c.filterCount(id), 1);
    // An id with no saved filter still gets an entry, so a caller finds a count for each id it
    // asked about.
    const QMap<QString, int> badges = c.filterCounts({id, QStringLiteral("gone")});
    EXPECT_EQ(badges.value(id), 1);
    EXPECT_EQ(badges.value(QStringLiteral("gone")), 2);  // the empty definition: open tasks

    QList<Task> tasks;
    // Passed in reverse order, so a result sorted by id or by creation would show up as a failure.
    for (const QString t : {"c", "b", "a"}) tasks.append(*c.task(t));
    QStringList ids;
    for (const Task& t : c.applyFilter(important, tasks)) ids.append(t.id);
    EXPECT_EQ(ids, QStringList({"c", "a"}));  // completed ones too, in the given order
    const QList<Task> same = c.applyFilter(FilterDef(), tasks);
    // An empty filter hands back the same implicitly shared list, without copying any task.
    EXPECT_TRUE(same.isSharedWith(tasks));
}

TEST_F(FilterOperationsTest, FilterByLabelReplacesOnlyTheLabels) {
    AppController& c = ready();
    const ViewRef view = ListViewRef{"L"};
    FilterDef def;
    def.labels = {"viejo", "otro"};
    def.important = true;
    c.setViewFilter(view, def);
    c.filterByLabel(view, "Casa");
    // The label is lowercased and replaces both earlier ones instead of joining them.
    EXPECT_EQ(c.viewFilter(view).labels, QStringList({"casa"}));
    EXPECT_TRUE(c.viewFilter(view).important);
    // A view's filter is local state: changing it queues nothing for the server.
    EXPECT_TRUE(takeOps().isEmpty());
}

TEST(SortTasks, EachModeOrdersAndOthersKeepTheInput) {
    auto task = [](const char* id, std::optional<QDate> due, std::optional<QString> time, bool important,
                   const char* title, QDateTime created) {
        Task t;
        t.id = id;
        t.dueDate = due;
        t.dueTime = time;
        t.isImportant = important;
        t.title = title;
        t.createdAt = created;
        return t;
    };
    const QDate may1(2025, 5, 1);
    // This order matches none of the sorted results, so a mode that did nothing would be caught.
    const QList<Task> tasks{
        task("untimed", may1, std::nullopt, false, "beta", QDateTime(QDate(2025, 1, 2), QTime(9, 0), Qt::UTC)),
        task("undated", std::nullopt, std::nullopt, true, "Alfa", QDateTime(QDate(2025, 1, 5), QTime(9, 0), Qt::UTC)),
        task("evening", may1, QStringLiteral("18:00"), false, "Zeta", QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC)),
        task("april", QDate(2025, 4, 30), QStringLiteral("23:00"), true, "árbol",
             QDateTime(QDate(2025, 1, 3), QTime(9, 0), Qt::UTC)),
    };
    auto ids = [](const QList<Task>& list) {
        QStringList out;
        for (const Task& t : list) out.append(t.id);
        return out;
    };
    struct Case {
        const char* mode;
        QStringList order;
    };
    // In "due", a task without a time follows the timed ones of its day, and one without a date
    // goes last. "important" puts flagged tasks first and orders each group by due date, hence
    // april before undated. "title" ignores case, or "Zeta" would precede "beta". "created" puts
    // the newest first, from 5 January back to 1 January.
    const Case cases[] = {
        {"due", {"april", "evening", "untimed", "undated"}},
        {"important", {"april", "undated", "evening", "untimed"}},
        {"title", {"undated", "untimed", "evening", "april"}},  // character codes: "á" after "z"
        {"created", {"undated", "april", "untimed", "evening"}},
        {"manual", {"untimed", "undated", "evening", "april"}},
    };
    for (const Case& k : cases) EXPECT_EQ(ids(AppController::sortTasks(tasks, k.mode)), k.order) << k.mode;
}
