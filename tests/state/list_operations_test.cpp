// Lists, areas and projects: what each operation queues and what merging does to the tasks.
#include "operations_fixture.h"

#include "core/fractional_index.h"

using namespace verdanel;
using namespace verdanel::test;

namespace {

using ListOperationsTest = OperationsTest;

// Takes the object by value, so the operation's own fields keep the position for the checks that
// follow.
QJsonObject withoutPosition(QJsonObject fields) {
    fields.remove(QStringLiteral("position"));
    return fields;
}

}  // namespace

TEST_F(ListOperationsTest, CreateSendsOnlyWhatIsGivenAndAppendsToTheSidebar) {
    AppController& c = ready();
    struct Case {
        const char* name;
        std::function<QString()> create;
        QJsonObject fields;  // without the position
    };
    // The cases run in order on one controller, and each position is checked against the one
    // before. The plain kind is left out of the fields, as is whatever was not given; a project
    // also starts with a status.
    const QList<Case> cases{
        {"plain list, kind list", [&] { return c.createList("  Casa ", std::nullopt, {std::nullopt, "list", std::nullopt}); },
         {{"name", "Casa"}}},
        {"with emoji and area", [&] { return c.createList("Lecturas", QStringLiteral("📚"), {QStringLiteral("A1"), {}, {}}); },
         {{"name", "Lecturas"}, {"emoji", "📚"}, {"group_id", "A1"}}},
        {"area", [&] { return c.createArea("Salud", QStringLiteral("🍎")); },
         {{"name", "Salud"}, {"emoji", "🍎"}, {"kind", "vision"}}},
        {"project", [&] { return c.createProject("Huerto", QStringLiteral("A1")); },
         {{"name", "Huerto"}, {"kind", "project"}, {"group_id", "A1"}, {"status", "growing"}}},
    };
    // The chain starts at the inbox. If it has no key, there is nothing to come after, and the
    // first list must get the key for an empty sequence.
    std::optional<QString> previous = c.inbox()->position.isEmpty() ? std::nullopt
                                                                      : std::optional<QString>(c.inbox()->position);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString id = k.create();
        // Empties the outbox and fails unless there was exactly one operation, so no create may
        // queue a second one.
        const PendingOp op = takeOne();
        EXPECT_EQ(op.entity, "list");
        EXPECT_EQ(op.id, id);
        EXPECT_EQ(withoutPosition(op.fields), k.fields);
        // Each new list goes after the last one.
        const QString key = op.fields.value("position").toString();
        EXPECT_TRUE(isValidKey(key));
        if (previous) EXPECT_LT(*previous, key);
        else EXPECT_EQ(key, keyBetween(std::nullopt, std::nullopt));
        previous = key;
        ASSERT_TRUE(c.listById(id));
    }
    EXPECT_EQ(c.areas().size(), 1);
    EXPECT_EQ(c.projects().size(), 1);
    // The four created here plus the inbox: areas and projects are counted as lists too.
    EXPECT_EQ(c.lists().size(), 5);
}

TEST_F(ListOperationsTest, RenameSplitsALeadingEmojiExceptForProjects) {
    AppController& c = ready();
    putList("L", "Casa");
    putList("P", "Huerto", "project");
    struct Case {
        const char* id;
        QString typed;
        QJsonObject fields;
    };
    // The kind decides: for a plain list a leading emoji goes to its own field, for a project the
    // whole trimmed text is the name. When no emoji is typed the key is absent, not null, because
    // null would clear the stored one.
    const Case cases[] = {
        {"L", "🏠 Hogar ", {{"emoji", "🏠"}, {"name", "Hogar"}}},
        {"L", " Hogar ", {{"name", "Hogar"}}},  // the stored emoji stays
        {"L", "🏠", {{"name", "🏠"}}},          // only an emoji: it is the name
        {"P", " 🌱 Huerto ", {{"name", "🌱 Huerto"}}},
        {"nadie", "🏠 Hogar", {{"emoji", "🏠"}, {"name", "Hogar"}}},  // a list not found counts as plain
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        // The cases share the list `L` and are not reset between rounds; the fields sent depend on
        // the typed text, not on what changed.
        c.updateList(k.id, k.typed);
        EXPECT_EQ(takeOne().fields, k.fields);
    }
}

TEST_F(ListOperationsTest, SettersSendTheirFieldsAndClearWithNull) {
    AppController& c = ready();
    putList("L", "Casa");
    struct Case {
        const char* name;
        std::function<void()> call;
        QJsonObject fields;
    };
    // Null and absence differ: null clears a field, an absent one stays as it is. Blank text
    // becomes null (an empty emoji, a unit of spaces), but a goal at 0 is sent as 0. Turning a
    // list into a project also gives it its first stage; turning it into an area sends the kind
    // alone.
    const QList<Case> cases{
        {"kind project", [&] { c.setListKind("L", "project"); }, {{"kind", "project"}, {"status", "growing"}}},
        {"kind area", [&] { c.setListKind("L", "vision"); }, {{"kind", "vision"}}},
        {"emoji", [&] { c.setListEmoji("L", "🌿"); }, {{"emoji", "🌿"}}},
        {"emoji removed", [&] { c.setListEmoji("L", ""); }, {{"emoji", kNull}}},
        {"area", [&] { c.setListGroup("L", QStringLiteral("A")); }, {{"group_id", "A"}}},
        {"out of the area", [&] { c.setListGroup("L", std::nullopt); }, {{"group_id", kNull}}},
        {"notes", [&] { c.setListNotes("L", "Ideas"); }, {{"notes", "Ideas"}}},
        {"stage", [&] { c.setProjectStatus("L", ProjectStatus::harvested); }, {{"status", "harvested"}}},
        {"goal", [&] { c.setProjectKpi("L", " km ", 3, 10); },
         {{"kpi_current", 3}, {"kpi_target", 10}, {"kpi_unit", "km"}}},
        {"goal without unit", [&] { c.setProjectKpi("L", "  ", 0, 4); },
         {{"kpi_current", 0}, {"kpi_target", 4}, {"kpi_unit", kNull}}},
        {"goal cleared", [&] { c.clearProjectKpi("L"); },
         {{"kpi_current", kNull}, {"kpi_target", kNull}, {"kpi_unit", kNull}}},
        {"dates", [&] { c.updateListMeta("L", {{"target_date", "2025-06-01"}}); }, {{"target_date", "2025-06-01"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.call();
        const PendingOp op = takeOne();
        EXPECT_EQ(op.entity, "list");
        EXPECT_EQ(op.id, "L");
        EXPECT_EQ(op.fields, k.fields);
    }

    // Switching shells off also answers the suggestion to do so.
    c.setListNoShells("L", true);
    EXPECT_EQ(takeOne().fields, QJsonObject({{"no_shells", true}}));
    // This mark is read from the store's own metadata; the operation checked above carries only
    // `no_shells`.
    EXPECT_EQ(store->meta("conchas_sugerencia_L"), QStringLiteral("vista"));

    c.deleteList("L");
    const PendingOp del = takeOne();
    EXPECT_EQ(del.op, "delete");
    // The list disappears locally at once, although the deletion has only been queued.
    EXPECT_FALSE(c.listById("L"));
}

// The value sent is current plus step, held between 0 and ten times the target. With a target of 5
// the ceiling is 50: 50 + 1 gives 50, and 2 - 5 gives 0. A missing current counts as 0, so a step
// of 1.5 sends 1.5. Without a target, or with a target of 0, there is no range and nothing is
// sent.
TEST_F(ListOperationsTest, GoalStepsStayWithinZeroAndTenTimesTheTarget) {
    AppController& c = ready();
    struct Case {
        std::optional<double> current;
        std::optional<double> target;
        double step;
        std::optional<double> sent;  // nullopt: nothing sent
    };
    const Case cases[] = {
        {2, std::nullopt, 1, std::nullopt},
        {2, 0, 1, std::nullopt},
        {2, 5, 1, 3},
        {std::nullopt, 5, 1.5, 1.5},
        {50, 5, 1, 50},  // at the ceiling: the same value again
        {2, 5, -5, 0},
    };
    for (const Case& k : cases) {
        // Never stored: the step is worked out from the list passed in, so the caller's copy
        // supplies both the current value and the target.
        TaskList list;
        list.id = QStringLiteral("P");
        list.kind = QStringLiteral("project");
        list.kpiCurrent = k.current;
        list.kpiTarget = k.target;
        c.stepProjectKpi(list, k.step);
        // takeOne() would fail here, because two of the cases must queue nothing.
        const QList<PendingOp> ops = takeOps();
        if (!k.sent) {
            EXPECT_TRUE(ops.isEmpty());
            continue;
        }
        ASSERT_EQ(ops.size(), 1);
        EXPECT_EQ(ops.first().fields, QJsonObject({{"kpi_current", *k.sent}}));
    }
}

TEST_F(ListOperationsTest, MergeMovesEveryTaskIntoTheTargetAndDeletesTheSource) {
    AppController& c = ready();
    putList("S", "Origen");
    putList("T", "Destino");
    // One open task, one archived with two levels of subtasks and one more open: archived and
    // nested tasks have to move as well.
    putTask("a", "S", {{"position", "V"}});
    putTask("b", "S", {{"position", "l"}, {"archived", true}});
    putTask("c", "S", {{"position", "t"}});
    putTask("b1", "S", {{"parent_id", "b"}});
    putTask("b2", "S", {{"parent_id", "b"}});
    putTask("b2x", "S", {{"parent_id", "b2"}});  // a deeper level must not be lost with the source
    putTask("t1", "T");

    // Merging a list into itself must stop before the last step, which would delete the list along
    // with its tasks.
    EXPECT_EQ(c.mergeList("S", "S"), 0);
    EXPECT_TRUE(takeOps().isEmpty());

    // The result counts top-level tasks only (`a`, `b`, `c`), while the outbox gets seven
    // operations: six moves and the deletion.
    EXPECT_EQ(c.mergeList("S", "T"), 3);
    const QList<PendingOp> ops = takeOps();
    ASSERT_EQ(ops.size(), 7);
    QStringList moved;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ops[i].entity, "task");
        // Only the list is sent, so parent, position and archived state stay as they were and the
        // subtask tree arrives whole.
        EXPECT_EQ(ops[i].fields, QJsonObject({{"list_id", "T"}}));
        moved.append(ops[i].id);
    }
    // Each task is followed by its subtasks.
    const qsizetype b = moved.indexOf("b");
    EXPECT_GT(moved.indexOf("b1"), b);
    EXPECT_GT(moved.indexOf("b2"), b);
    EXPECT_GT(moved.indexOf("b2x"), moved.indexOf("b2"));
    // The deletion has to be the last operation: replayed before the moves, it would remove a list
    // that still holds its tasks.
    EXPECT_EQ(ops[6].entity, "list");
    EXPECT_EQ(ops[6].op, "delete");
    EXPECT_EQ(ops[6].id, "S");

    EXPECT_FALSE(c.listById("S"));
    // The six that moved plus `t1`, which was in the target already: none lost, none duplicated.
    EXPECT_EQ(taskCount(), 7);
    for (const QString id : {"a", "b", "c", "b1", "b2", "b2x"}) {
        const auto t = c.task(id);
        ASSERT_TRUE(t) << id.toStdString();
        EXPECT_EQ(t->listId, "T");
    }
    EXPECT_EQ(c.task("a")->position, "V");  // keys are kept
}
