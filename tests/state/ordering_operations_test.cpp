// Ordering operations: one key between usable neighbours, a re-keyed run otherwise, refused nesting,
// list moves in the sidebar and board columns.
#include "task_ops_fixture.h"


using namespace verdanel;
using namespace verdanel::test;

namespace {

const QJsonValue kNull = QJsonValue(QJsonValue::Null);

// One queued upsert reduced to its record id and its fields. Comparison covers the whole object,
// so a field sent needlessly fails a test just as a missing one does.
struct Written {
    QString id;
    QJsonObject fields;
    bool operator==(const Written&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison of lists shows ids
// and JSON instead of raw bytes.
void PrintTo(const Written& w, std::ostream* os) {
    *os << w.id.toStdString() << " ";
    ::PrintTo(w.fields, os);
}

// One drop: the moved task goes before (or after) the target, sending these fields.
struct PlaceCase {
    const char* name;
    QString moved;
    QString target;
    bool after;
    QJsonObject fields;
};

class OrderingTest : public TaskOpsTest {
protected:
    // List L: a (V), b (l), c (t), top-level and open; a completed one and a subtask beside them.
    void seedRun() {
        seedList("L");
        seedTask("a", "L", {{"position", "V"}});
        seedTask("b", "L", {{"position", "l"}});
        seedTask("c", "L", {{"position", "t"}});
        // Its key sorts after c's, yet a drop after c expects no upper bound, so a completed task
        // must not count as a neighbour.
        seedTask("done", "L", {{"position", "x"}, {"completed_at", "2025-03-09T10:00:00.000Z"}});
        seed("task", "c1", {{"list_id", "L"}, {"parent_id", "c"}, {"title", "c1"}, {"position", "V"}});
    }
    // Every task mutation queued, as (id, fields), in outbox order.
    QList<Written> written(const QString& entity = QStringLiteral("task")) {
        QList<Written> out;
        for (const PendingOp& op : ops()) {
            EXPECT_EQ(op.entity, entity);
            EXPECT_EQ(op.op, "upsert");
            out.append({op.id, op.fields});
        }
        return out;
    }
};

}  // namespace

TEST_F(OrderingTest, PlaceTaskTakesOneKeyBetweenUsableNeighbours) {
    seedRun();
    // The key z puts m after c in the run, so the first case also shows that the moved task is not
    // taken as its own next neighbour: the upper bound is open, not z.
    seedTask("m", "L", {{"position", "z"}});
    seedTask("other", inbox, {{"position", "V"}});
    seed("task", "sub", {{"list_id", inbox}, {"parent_id", "other"}, {"title", "sub"}});
    // Fields appear only where the drop changes them. m stays in L and sends no list, other sends
    // its new one, and sub sends an explicit null parent to become top-level. Next to c1 the run
    // is c's children, so nothing bounds the key above V, although b and c hold l and t in the
    // list.
    const PlaceCase cases[] = {
        {"after the last open task", "m", "c", true, {{"position", keyBetween(QString("t"), std::nullopt)}}},
        {"before the first", "m", "a", false, {{"position", keyBetween(std::nullopt, QString("V"))}}},
        {"between two", "m", "b", true, {{"position", keyBetween(QString("l"), QString("t"))}}},
        {"from another list", "other", "b", false,
         {{"list_id", "L"}, {"position", keyBetween(QString("V"), QString("l"))}}},
        {"a subtask before a task of another list", "sub", "a", false,
         {{"list_id", "L"}, {"parent_id", kNull}, {"position", keyBetween(std::nullopt, QString("V"))}}},
        {"a task under another parent", "m", "c1", true,
         {{"parent_id", "c"}, {"position", keyBetween(QString("V"), std::nullopt)}}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ctl->placeTask(task(c.moved), task(c.target), c.after));
        EXPECT_EQ(written(), (QList<Written>{{c.moved, c.fields}}));
        // Undo locally for the next case.
        seedTask("m", "L", {{"position", "z"}, {"parent_id", kNull}});
        seedTask("other", inbox, {{"position", "V"}});
        seed("task", "sub", {{"list_id", inbox}, {"parent_id", "other"}, {"title", "sub"}});
    }
}

// The neighbour on the side of the drop is the next task shown on the page: the moved task and
// tasks waiting for their delete's undo are passed over, an area's page takes in its lists' tasks.
TEST_F(OrderingTest, PlaceTaskFindsTheNeighbourThePageShows) {
    seedRun();
    // n lies between b's l and c's t. Were this task counted, a drop after b would get a key
    // between l and n instead of between l and t.
    seedTask("gone", "L", {{"position", "n"}});
    seedList("A", {{"kind", "group"}});
    seedList("C", {{"group_id", "A"}});
    seedTask("x", "A", {{"position", "V"}});
    seedTask("y", "C", {{"position", "l"}});
    seedTask("m", inbox, {{"position", "V"}});
    ctl->deleteTaskLater("gone");
    // In the first case the task after a is b itself, which is leaving its place, so the upper
    // bound is c's t. The last two show that the page is that of the target's list: beside x the
    // run takes in y, while beside y it holds C's tasks alone and x's V sets no lower bound.
    const PlaceCase cases[] = {
        {"over the moved task itself", "b", "a", true, {{"position", keyBetween(QString("V"), QString("t"))}}},
        {"over a task whose delete waits", "m", "b", true,
         {{"list_id", "L"}, {"position", keyBetween(QString("l"), QString("t"))}}},
        {"before, over a task whose delete waits", "m", "c", false,
         {{"list_id", "L"}, {"position", keyBetween(QString("l"), QString("t"))}}},
        {"next to a task of a list inside the area", "m", "x", true,
         {{"list_id", "A"}, {"position", keyBetween(QString("V"), QString("l"))}}},
        {"before the first task of that list: its own page", "m", "y", false,
         {{"list_id", "C"}, {"position", keyBetween(std::nullopt, QString("l"))}}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ctl->placeTask(task(c.moved), task(c.target), c.after));
        EXPECT_EQ(written(), (QList<Written>{{c.moved, c.fields}}));
        // Undo locally for the next case.
        seedTask("b", "L", {{"position", "l"}});
        seedTask("m", inbox, {{"position", "V"}});
    }
    EXPECT_FALSE(ctl->placeTask(task("m"), task("gone"), true));  // not shown: not a target
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(OrderingTest, PlaceTaskReKeysARunWhoseKeysCannotBeUsed) {
    // Four tasks without keys, newest first in the list's order: r4, r3, r2, r1.
    seedList("R");
    for (const char* id : {"r1", "r2", "r3", "r4"}) {
        seedTask(id, "R");
        // Distinct creation times settle the order of tasks that have no key; made in the same
        // instant, they could not be told apart by age.
        clock.advanceMs(1000);
    }
    seedTask("m", inbox);
    EXPECT_TRUE(ctl->placeTask(task("m"), task("r4"), false));
    // Keys are dealt out in the shown order, V, l, t, x, z, each sorting after the one before. r4
    // has no key for m to sort ahead of, so the whole run of five is written, and m alone sends
    // its list as well.
    EXPECT_EQ(written(), (QList<Written>{{"m", {{"list_id", "R"}, {"position", "V"}}},
                                         {"r4", {{"position", "l"}}},
                                         {"r3", {{"position", "t"}}},
                                         {"r2", {{"position", "x"}}},
                                         {"r1", {{"position", "z"}}}}));
    clearOutbox();

    // Equal keys around the drop: only the rows whose key changes are written, the moved one always.
    seedList("E");
    seedTask("e1", "E", {{"position", "V"}});
    seedTask("e2", "E", {{"position", "l"}});
    clock.advanceMs(1000);
    seedTask("e3", "E", {{"position", "l"}});  // newer: shown before e2
    seed("task", "s", {{"list_id", inbox}, {"parent_id", "m"}, {"title", "s"}, {"position", "t"}});
    // The shown run is e1 (V), e3 (l), e2 (l), and no key fits between l and l. Dealt out anew
    // with s in third place it becomes V, l, t, x: e1 and e3 keep theirs and stay out of the
    // outbox, e2 goes from l to x, and s is sent although it already had t.
    EXPECT_TRUE(ctl->placeTask(task("s"), task("e3"), true));
    EXPECT_EQ(written(), (QList<Written>{{"s", {{"list_id", "E"}, {"parent_id", kNull}, {"position", "t"}}},
                                         {"e2", {{"position", "x"}}}}));
}

TEST_F(OrderingTest, PlaceTaskRefusesSenselessDropsAndDeepNesting) {
    seedRun();
    seedList("Q");
    seedTask("q", "Q");
    // q1 is already a subtask, and c has c1 below it, so c beside q1 would make a third level.
    seed("task", "q1", {{"list_id", "Q"}, {"parent_id", "q"}, {"title", "q1"}});
    EXPECT_FALSE(ctl->placeTask(task("a"), task("a"), true));
    EXPECT_FALSE(ctl->placeTask(task("c"), task("c1"), true));     // onto its own subtask
    EXPECT_FALSE(ctl->placeTask(task("a"), task("done"), false));  // completed: not among the siblings
    QStringList texts = said([&] { EXPECT_FALSE(ctl->placeTask(task("c"), task("q1"), false)); });
    EXPECT_EQ(texts, QStringList{"Una tarea con pasos no puede anidarse dentro de otra."});
    EXPECT_TRUE(ops().isEmpty());
}

TEST_F(OrderingTest, ReorderMovesWithinTheShownRun) {
    seedRun();
    const QList<Task> run{task("a"), task("b"), task("c")};
    ctl->reorder(run, 1, 1);
    ctl->reorder(run, 0, 3);
    ctl->reorder(run, -1, 0);
    EXPECT_TRUE(ops().isEmpty());

    // The second index is the place in the finished run: a goes from 0 to 2, giving b, c, a, so
    // its key follows c's t with no upper bound.
    ctl->reorder(run, 0, 2);
    EXPECT_EQ(written(), (QList<Written>{{"a", {{"position", keyBetween(QString("t"), std::nullopt)}}}}));
    clearOutbox();

    seedTask("a", "L", {{"position", "l"}});
    seedTask("c", "L", {{"position", "l"}});
    // The three share l, so the finished run b, a, c is dealt V, l, t. a already holds l and is
    // not written, though it is the task that moved: unlike placeTask, nothing forces the moved
    // one into the outbox.
    ctl->reorder({task("a"), task("b"), task("c")}, 0, 1);  // b, a, c: equal neighbours
    EXPECT_EQ(written(), (QList<Written>{{"b", {{"position", "V"}}}, {"c", {{"position", "t"}}}}));
}

TEST_F(OrderingTest, MoveTaskGoesToTheTopOfTheList) {
    seedRun();
    ctl->moveTask(task("a"), "L");
    EXPECT_TRUE(ops().isEmpty());
    ctl->moveTask(task("c1"), "L");
    EXPECT_EQ(written(), (QList<Written>{{"c1", {{"list_id", "L"}, {"parent_id", kNull}, {"position", keyBetween(std::nullopt, QString("V"))}}}}));
    clearOutbox();
    // The run seeds nothing in the inbox, and V is the key expected for the first task of an empty
    // list. b has no parent, so no parent_id is sent.
    ctl->moveTask(task("b"), inbox);
    EXPECT_EQ(written(), (QList<Written>{{"b", {{"list_id", inbox}, {"position", "V"}}}}));
}

TEST_F(OrderingTest, ReparentTaskMakesTheLastSubtask) {
    seedRun();
    QStringList texts = said([&] { EXPECT_FALSE(ctl->reparentTask(task("c"), task("a"))); });
    EXPECT_EQ(texts, QStringList{"Una tarea con pasos no puede anidarse dentro de otra."});
    EXPECT_FALSE(ctl->reparentTask(task("a"), task("a")));
    EXPECT_FALSE(ctl->reparentTask(task("a"), task("c1")));  // a subtask cannot be a parent
    EXPECT_FALSE(ctl->reparentTask(task("c1"), task("c")));  // already there
    EXPECT_TRUE(ops().isEmpty());

    seedTask("x", inbox);
    // The child follows its parent into L and goes after c1, whose V is the highest key among c's
    // children.
    EXPECT_TRUE(ctl->reparentTask(task("x"), task("c")));
    EXPECT_EQ(written(), (QList<Written>{{"x", {{"list_id", "L"}, {"parent_id", "c"}, {"position", keyBetween(QString("V"), std::nullopt)}}}}));
}

TEST_F(OrderingTest, MoveListBeforeWritesTheUsersMembershipKeys) {
    seedList("A", {{"position", "V"}});
    seedList("B", {{"position", "l"}});
    seedList("C", {{"position", "t"}});
    store->database().exec("UPDATE members SET position = 'F' WHERE list_id = ?", inbox);

    ctl->moveListBefore("C", QString("A"));
    EXPECT_EQ(written("membership"), (QList<Written>{{"C", {{"position", keyBetween(QString("F"), QString("V"))}}}}));
    clearOutbox();
    ctl->moveListBefore("A", QString("nadie"));  // inbox, C, B, then A
    EXPECT_EQ(written("membership"), (QList<Written>{{"A", {{"position", keyBetween(QString("l"), std::nullopt)}}}}));
    clearOutbox();

    // A damaged key next to the drop re-keys the whole sidebar: inbox, A, C, B.
    ASSERT_EQ(store->list("C", ana())->position, "N");
    // The N checked above lies between F and V. A is set back to V by hand, so the drop puts C
    // between V and B's damaged key; then the four keys are dealt out again, the inbox losing its
    // F for V.
    store->database().exec("UPDATE members SET position = 'V' WHERE list_id = 'A'");
    store->database().exec("UPDATE members SET position = 'l0' WHERE list_id = 'B'");
    ctl->moveListBefore("C", QString("B"));
    EXPECT_EQ(written("membership"),
              (QList<Written>{{inbox, {{"position", "V"}}}, {"A", {{"position", "l"}}}, {"C", {{"position", "t"}}},
                              {"B", {{"position", "x"}}}}));
    EXPECT_EQ(store->list("B", ana())->position, "x");
}

TEST_F(OrderingTest, MoveToColumnAndColumns) {
    seedTask("open", inbox, {{"recurrence", "FREQ=DAILY"}});
    seedTask("closed", inbox, {{"completed_at", "2025-03-09T10:00:00.000Z"}, {"bucket", "Hecho"}});
    // Without done, a column of nullopt stands for the first one, stored as a null bucket. The
    // second case depends on the first having left open in another column, since open is not
    // seeded again between them.
    struct Case {
        const char* name;
        QString id;
        std::optional<QString> column;
        bool done;
        QList<Written> expected;
    } cases[] = {
        {"open into a column", "open", QString("En curso"), false, {{"open", {{"bucket", "En curso"}}}}},
        {"into the first column", "open", std::nullopt, false, {{"open", {{"bucket", kNull}}}}},
        {"a completed task reopens", "closed", QString("En curso"), false,
         {{"closed", {{"bucket", "En curso"}, {"completed_at", kNull}}}}},
        {"done on a completed task", "closed", std::nullopt, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctl->moveToColumn(task(c.id), c.column, c.done);
        EXPECT_EQ(written(), c.expected);
        clearOutbox();
        seedTask("closed", inbox, {{"completed_at", "2025-03-09T10:00:00.000Z"}});
    }
    // Done completes an open task, so a repeating one gets its next occurrence.
    ctl->moveToColumn(task("open"), std::nullopt, true);
    // A single op holds both completed_at and next_id; the column argument adds no bucket when
    // done is true.
    const QJsonObject f = onlyOp().fields;
    EXPECT_EQ(f.value("completed_at"), "2025-03-10T09:00:00.000Z");
    EXPECT_TRUE(f.contains("next_id"));
    EXPECT_FALSE(f.contains("bucket"));
    clearOutbox();

    ctl->setColumns("L", {"Ideas", "Haciendo"});
    const PendingOp op = onlyOp();
    EXPECT_EQ(op.entity, "list");
    EXPECT_EQ(op.fields, (QJsonObject{{"columns", array({"Ideas", "Haciendo"})}}));
}
