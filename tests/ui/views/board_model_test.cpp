// The board's rules without widgets: columns and where tasks stand, the writes of drops,
// column moves and the column menu; then what those writes leave in the outbox.
#include "state/task_ops_fixture.h"

#include "ui/views/board_model.h"

#include <vector>

using namespace verdanel;
using namespace verdanel::test;

namespace {

// Id and title share one text, so a mismatch names the task. The completion time is a fixed
// moment; the expectations below depend on its presence, not its value. In the fixture tests
// further down, task(...) is the fixture's own lookup, which hides this helper.
Task task(const char* id, std::optional<QString> bucket = std::nullopt, bool done = false) {
    Task t;
    t.id = t.title = QString::fromLatin1(id);
    t.listId = QStringLiteral("L");
    t.bucket = std::move(bucket);
    if (done) t.completedAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    return t;
}

// An empty columns list stands for a list that has stored no names yet, for which boardColumnNames
// falls back to the defaults.
TaskList list(QStringList columns, const QString& role = QStringLiteral("owner")) {
    TaskList l;
    l.id = QStringLiteral("L");
    l.name = QStringLiteral("Huerto");
    l.columns = std::move(columns);
    l.role = role;
    return l;
}

// Keeps the order of the tasks, so comparing the result checks their sequence as well as which
// tasks are there.
QStringList ids(const QList<Task>& tasks) {
    QStringList out;
    for (const Task& t : tasks) out << t.id;
    return out;
}

using W = BoardWrite;

}  // namespace

TEST(BoardModelRules, TasksStandInTheColumnTheirBucketNames) {
    const QStringList names{"Ideas", "Haciendo", "Revisar"};
    struct Case {
        const char* name;
        Task task;
        // Empty means the task stands in no named column, which differs from 0, the first column,
        // where unknown and missing buckets end up.
        std::optional<int> column;
    };
    // Matching is exact, so "haciendo" doesn't find "Haciendo" and falls back to column 0, just as
    // the removed "Antigua" does. Completion is decided before the bucket: "f" names column 2 and
    // still gets no index.
    const QList<Case> cases = {
        {"no bucket", task("a"), 0},
        {"the first name itself", task("b", "Ideas"), 0},
        {"a later column", task("c", "Revisar"), 2},
        {"a removed column's name", task("d", "Antigua"), 0},
        {"names are compared as stored", task("e", "haciendo"), 0},
        {"a completed task, whatever its bucket", task("f", "Revisar", true), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inColumnOf(c.task, names), c.column);
    }
    // A bucket that several columns share shows once, in the first of them.
    EXPECT_EQ(inColumnOf(task("g", "B"), {"A", "B", "B"}), 1);
    // A repeated name gets its running count as a suffix, so the third "B" becomes "B-3" even with
    // "Hecho" in between.
    EXPECT_EQ(distinctKeys({"A", "B", "B", "Hecho", "B"}), QStringList({"A", "B", "B-2", "Hecho", "B-3"}));
    // The suffixed key can itself collide: the second "A" takes "A-2", so the column really named
    // "A-2" has to become "A-2-2".
    EXPECT_EQ(distinctKeys({"A", "A", "A-2"}), QStringList({"A", "A-2", "A-2-2"}));

    EXPECT_EQ(boardColumnNames(std::nullopt), QStringList({"Por hacer", "En curso"}));
    EXPECT_EQ(boardColumnNames(list({})), QStringList({"Por hacer", "En curso"}));
    // The first column is written as no bucket at all, the counterpart of inColumnOf placing tasks
    // without a bucket at 0. Several writes below follow from this.
    EXPECT_EQ(bucketOf(0, names), std::nullopt);
    EXPECT_EQ(bucketOf(2, names), QString("Revisar"));

    // From 840 on the wide layout applies. The narrower results fit the board width less 64, held
    // between 260 and 340: 400 gives 336, 300 would give 236 and is raised to 260, and 839 would
    // give 775 and is cut to 340.
    EXPECT_EQ(boardColumnWidth(840), 304);
    EXPECT_EQ(boardColumnWidth(400), 336);
    EXPECT_EQ(boardColumnWidth(300), 260);
    EXPECT_EQ(boardColumnWidth(839), 340);

    // Tones are compared by which token fields they point to, not by colour. Column 0 has its own
    // tone, the next three differ, and column 4 takes up the tone of column 1 again. No index
    // gives the accent pair.
    EXPECT_EQ(phaseTone(0), (PhaseTone{&TolvaTokens::inkFaint, &TolvaTokens::panel}));
    EXPECT_EQ(phaseTone(1), (PhaseTone{&TolvaTokens::info, &TolvaTokens::infoSoft}));
    EXPECT_EQ(phaseTone(2), (PhaseTone{&TolvaTokens::pink, &TolvaTokens::pinkSoft}));
    EXPECT_EQ(phaseTone(3), (PhaseTone{&TolvaTokens::warn, &TolvaTokens::warnSoft}));
    EXPECT_EQ(phaseTone(4), (PhaseTone{&TolvaTokens::info, &TolvaTokens::infoSoft}));
    EXPECT_EQ(phaseTone(std::nullopt), (PhaseTone{&TolvaTokens::accent, &TolvaTokens::accentSoft}));
}

TEST(BoardModelRules, TheBoardShowsItsColumnsThenHechoWithWhatTheRoleAllows) {
    // "x" names no column and "d" is completed although its bucket is "En curso". They must land
    // in the first column and in "Hecho", not where their buckets point.
    const QList<Task> tasks = {task("a"), task("b", "En curso"), task("x", "Otra"), task("d", "En curso", true)};
    const BoardModel owner = BoardModel::compute(list({}), tasks, 1200);
    // Two default columns plus "Hecho". The assertion stops the test here, since the lines below
    // index into the columns.
    ASSERT_EQ(owner.columns.size(), 3);
    EXPECT_EQ(owner.columns[0].title, "Por hacer");
    EXPECT_EQ(ids(owner.columns[0].items), QStringList({"a", "x"}));
    EXPECT_EQ(ids(owner.columns[1].items), QStringList({"b"}));
    const BoardColumnModel& done = owner.columns[2];
    EXPECT_TRUE(done.isDone());
    EXPECT_EQ(done.title, "Hecho");
    EXPECT_EQ(ids(done.items), QStringList({"d"}));
    // Clearing is offered because "d" is completed; the single-column board at the end has no
    // completed task and doesn't offer it.
    EXPECT_TRUE(done.clearDone);
    EXPECT_FALSE(done.composer);
    EXPECT_FALSE(done.menu);
    EXPECT_FALSE(done.movable);
    EXPECT_EQ(done.emptyText, "Lo que termines aparece aquí");
    EXPECT_TRUE(owner.columns[1].movable && owner.columns[1].menu && owner.columns[1].composer);
    EXPECT_EQ(owner.columns[0].emptyText, "Arrastra tareas aquí");
    EXPECT_TRUE(owner.newColumnTile);

    // A viewer only looks.
    const BoardModel viewer = BoardModel::compute(list({"Una"}, "viewer"), {}, 600);
    EXPECT_EQ(viewer.width, 340);
    EXPECT_FALSE(viewer.canEdit || viewer.newColumnTile);
    // The loop takes in "Hecho" as well, so a viewer can't complete a task by dropping it there
    // either.
    for (const BoardColumnModel& c : viewer.columns)
        EXPECT_FALSE(c.movable || c.menu || c.composer || c.clearDone || c.takesDrops) << c.title.toStdString();
    EXPECT_EQ(viewer.columns[0].emptyText, "Sin tareas");
    // One column alone cannot be moved; "Hecho" shows without completed tasks and offers no clearing.
    const BoardModel single = BoardModel::compute(list({"Una"}), {task("a")}, 1200);
    EXPECT_FALSE(single.columns[0].movable);
    EXPECT_FALSE(single.columns[1].clearDone);
}

TEST(BoardModelRules, DropsTurnIntoMovesAndPlacements) {
    const QStringList names{"Por hacer", "En curso"};
    const Task open0 = task("o"), open1 = task("p", "En curso"), lost = task("l", "Borrada"),
               done = task("d", "En curso", true);
    const QList<Task> column1 = {task("q", "En curso"), open1};
    // The drop holds its kind, the column index from 0, the card it lands on and whether it goes
    // after that card. The field cards matters for drops on a column's free area, where the last
    // card has to be found; the other cases pass it empty.
    struct Case {
        const char* name;
        Task dragged;
        BoardDrop drop;
        QList<Task> cards;
        QList<BoardWrite> writes;
    };
    // A bucket write comes before the placement and is left out when the task already stands in
    // the target column. So "l", whose "Borrada" counts as column 0, keeps that bucket when
    // dropped on a card there, while the free area clears it. In column1 the last card is "p"
    // itself, so dragging "p" to the end places it after "q".
    const QList<Case> cases = {
        {"a completed card onto a card of column 2 reopens it there and places it", done,
         {BoardDrop::On::card, 1, "q", true}, {},
         {W::move("d", "En curso"), W::place("d", "q", true)}},
        {"an open card onto a card of another column", open0, {BoardDrop::On::card, 1, "q", false}, {},
         {W::move("o", "En curso"), W::place("o", "q", false)}},
        {"between cards of its own column it only moves in the order", open1, {BoardDrop::On::card, 1, "q", false},
         {}, {W::place("p", "q", false)}},
        {"a bucket naming no column stays as it is among the first column's cards", lost,
         {BoardDrop::On::card, 0, "o", true}, {}, {W::place("l", "o", true)}},
        {"onto itself: nothing", open0, {BoardDrop::On::card, 0, "o", true}, {}, {}},
        {"the free area of the first column clears the bucket", lost, {BoardDrop::On::column, 0}, {open0, lost},
         {W::move("l", std::nullopt), W::place("l", "o", true)}},
        {"its own column: to the end, after the last other card", open1, {BoardDrop::On::column, 1}, column1,
         {W::move("p", "En curso"), W::place("p", "q", true)}},
        {"an empty column only changes the bucket", open0, {BoardDrop::On::column, 1}, {},
         {W::move("o", "En curso")}},
        {"Hecho completes", open0, {BoardDrop::On::done}, {}, {W::move("o", std::nullopt, true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boardDropWrites(names, c.dragged, c.drop, c.cards), c.writes);
    }
    // cardTakes refuses a pair where one task has the other as its parent, and a task paired with
    // itself. A completed task is still accepted, which the reopening case above relies on.
    Task step = task("s");
    step.parentId = QStringLiteral("o");
    EXPECT_FALSE(cardTakes(step, open0));
    EXPECT_FALSE(cardTakes(open0, open0));
    EXPECT_TRUE(cardTakes(done, open0));
}

TEST(BoardModelRules, MovingTheFirstColumnRebucketsTheOpenTasksOfTheList) {
    const QStringList names{"Ideas", "Haciendo", "Revisar"};
    // "h" is one the view's filter hides: it is handed in all the same and keeps its heading too.
    const QList<Task> tasks = {task("none"), task("first", "Ideas"), task("moved", "Haciendo"),
                               task("other", "Revisar"), task("lost", "Borrada"), task("done", std::nullopt, true),
                               task("h")};
    // The order becomes Haciendo, Ideas, Revisar, and the first column is the one that needs no
    // bucket. "none", "lost" and "h" stood under Ideas without naming it, so they must name it
    // now, while "moved" loses its bucket. "first" and "other" already name their columns, and the
    // completed "done" is left alone. The new names come last.
    EXPECT_EQ(reorderColumnsWrites("L", names, 1, 0, tasks),
              (QList<BoardWrite>{W::setBucket("none", "Ideas"), W::setBucket("moved", std::nullopt),
                                 W::setBucket("lost", "Ideas"), W::setBucket("h", "Ideas"),
                                 W::setColumns("L", {"Haciendo", "Ideas", "Revisar"})}));
    // Moving the first column away gives its tasks its name too.
    EXPECT_EQ(reorderColumnsWrites("L", names, 0, 2, {task("none"), task("r", "Haciendo")}),
              (QList<BoardWrite>{W::setBucket("none", "Ideas"), W::setBucket("r", std::nullopt),
                                 W::setColumns("L", {"Haciendo", "Revisar", "Ideas"})}));
    // Elsewhere only the names change.
    EXPECT_EQ(reorderColumnsWrites("L", names, 2, 1, tasks),
              (QList<BoardWrite>{W::setColumns("L", {"Ideas", "Revisar", "Haciendo"})}));
    // Staying in place writes nothing, and neither does an index outside 0 to 2. A target equal to
    // the count is outside too; it doesn't mean appending.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1, 1}, {-1, 0}, {0, 3}, {3, 0}})
        EXPECT_TRUE(reorderColumnsWrites("L", names, from, to, tasks).isEmpty());

    // Dropped on the left half of column t it goes before t, on the right half after it.
    EXPECT_EQ(columnDropIndex(1, 0, false), 0);
    // Taking column 0 out shifts the later ones left: after column 2 would be slot 3, which
    // becomes 2. Coming from the right, as in the last case, nothing shifts. The result fits the
    // target index of reorderColumnsWrites.
    EXPECT_EQ(columnDropIndex(0, 2, true), 2);
    EXPECT_EQ(columnDropIndex(0, 2, false), 1);
    EXPECT_EQ(columnDropIndex(2, 0, true), 1);
}

TEST(BoardModelRules, TheColumnMenuOffersWhatFitsAndEachEntryWritesTheWholeNames) {
    // A divider is shown as "-", so its place in the menu is checked along with the entries.
    auto values = [](const QList<MenuEntry>& entries) {
        QStringList out;
        for (const MenuEntry& e : entries) out << (e.divider ? QStringLiteral("-") : e.value);
        return out;
    };
    // The arguments are the column's index and the number of columns. The first column lacks
    // "left", the last lacks "right", and a lone column loses "delete" together with its divider.
    EXPECT_EQ(values(columnItems(0, 3)), QStringList({"add", "rename", "right", "new", "-", "delete"}));
    EXPECT_EQ(values(columnItems(1, 3)), QStringList({"add", "rename", "left", "right", "new", "-", "delete"}));
    EXPECT_EQ(values(columnItems(2, 3)), QStringList({"add", "rename", "left", "new", "-", "delete"}));
    EXPECT_EQ(values(columnItems(0, 1)), QStringList({"add", "rename", "new"}));
    QStringList texts;
    // The middle of three columns is used because it has both neighbours and so shows all six
    // labels.
    for (const MenuEntry& e : columnItems(1, 3))
        if (!e.divider) texts << e.row.label;
    EXPECT_EQ(texts, QStringList({"Añadir una tarea aquí", "Cambiar nombre", "Mover a la izquierda",
                                  "Mover a la derecha", "Nueva columna a la derecha", "Quitar la columna"}));

    const QStringList defaults{"Por hacer", "En curso"};
    // "c" is completed but still carries the bucket, so a rename has to reach it too, unlike a
    // column move, which skips completed tasks.
    const QList<Task> tasks = {task("a", "En curso"), task("b"), task("c", "En curso", true)};
    struct Case {
        const char* name;
        int i;
        const char* value;
        // What the name prompt returned; empty when it was cancelled or the entry needs no name.
        std::optional<QString> text;
        QList<BoardWrite> writes;
    };
    // Names are trimmed before they are stored, and a blank one writes nothing. Renaming sends the
    // names first and then the buckets. "left" and "right" send no buckets, unlike a dragged
    // column. After "delete", "a" still says "En curso", which no column has any more, so
    // inColumnOf counts it in the first.
    const QList<Case> cases = {
        {"rename: the defaults are stored with the new name, every task of the old one follows", 1, "rename",
         "  Hecha a medias ",
         {W::setColumns("L", {"Por hacer", "Hecha a medias"}), W::setBucket("a", "Hecha a medias"),
          W::setBucket("c", "Hecha a medias")}},
        {"rename to the same name sends it all again", 1, "rename", "En curso",
         {W::setColumns("L", defaults), W::setBucket("a", "En curso"), W::setBucket("c", "En curso")}},
        {"rename the first column: tasks without a bucket keep none", 0, "rename", "Pendiente",
         {W::setColumns("L", {"Pendiente", "En curso"})}},
        {"a blank name", 1, "rename", "   ", {}},
        {"a cancelled prompt", 1, "rename", std::nullopt, {}},
        {"left swaps only the names", 1, "left", std::nullopt, {W::setColumns("L", {"En curso", "Por hacer"})}},
        {"right", 0, "right", std::nullopt, {W::setColumns("L", {"En curso", "Por hacer"})}},
        {"left of the first: nothing", 0, "left", std::nullopt, {}},
        {"new goes to the right", 0, "new", " Revisar ", {W::setColumns("L", {"Por hacer", "Revisar", "En curso"})}},
        {"delete without asking; tasks keep their buckets", 1, "delete", std::nullopt,
         {W::setColumns("L", {"Por hacer"})}},
        {"an unknown value", 0, "other", std::nullopt, {}},
        {"a column that is gone", 5, "delete", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(columnActionWrites("L", defaults, c.i, QString::fromLatin1(c.value), c.text, tasks), c.writes);
    }
    // The last remaining column can't be deleted even when the action is asked for directly, in
    // line with the menu that leaves the entry out.
    EXPECT_TRUE(columnActionWrites("L", {"Sola"}, 0, "delete", std::nullopt, {}).isEmpty());
    // With nothing stored yet, the defaults must be written along with the new name; "Revisar"
    // alone would replace them.
    EXPECT_EQ(appendColumnWrites(list({}), " Revisar "),
              (QList<BoardWrite>{W::setColumns("L", {"Por hacer", "En curso", "Revisar"})}));
    EXPECT_TRUE(appendColumnWrites(std::nullopt, "Revisar").isEmpty());
    EXPECT_TRUE(appendColumnWrites(list({}), "  ").isEmpty());
}

// --- What reaches the outbox -------------------------------------------------------------------

namespace {

// The part of a pending operation these tests compare. Whole field objects are compared, so an
// extra field in an operation fails the test as well.
struct Sent {
    QString entity, id;
    QJsonObject fields;
    bool operator==(const Sent&) const = default;
};

// GoogleTest finds this by argument type and uses it to show both sides of a failed comparison.
void PrintTo(const Sent& s, std::ostream* os) {
    *os << s.entity.toStdString() << " " << s.id.toStdString() << " ";
    ::PrintTo(s.fields, os);
}

class BoardOutboxTest : public TaskOpsTest {
protected:
    // Keeps the order of the outbox, which the tests below rely on.
    QList<Sent> sent() {
        QList<Sent> out;
        for (const PendingOp& op : ops()) out.append({op.entity, op.id, op.fields});
        return out;
    }
    // Read afresh from the controller on each call, so after a write it gives the changed names.
    QStringList names() { return boardColumnNames(ctl->listById("L")); }
};

}  // namespace

TEST_F(BoardOutboxTest, TheFirstChangeStoresTheDefaultNamesAndRenamingResendsEachBucket) {
    seedList("L");
    // Positions put "a" before "d", the order in which their operations are expected. "b" has no
    // bucket and must not show up in the outbox.
    seedTask("a", "L", {{"bucket", "En curso"}, {"position", "a1"}});
    seedTask("d", "L", {{"bucket", "En curso"}, {"completed_at", "2025-03-01T08:00:00.000Z"}, {"position", "a2"}});
    seedTask("b", "L", {{"position", "a3"}});
    applyBoardWrites(*ctl, columnActionWrites("L", names(), 1, "rename", QString("Regando"), ctl->tasksFor(ListViewRef{"L"})));
    // One operation per write, with just the changed field in it. The list comes first and carries
    // the complete names, although the list was seeded without any.
    EXPECT_EQ(sent(), (QList<Sent>{{"list", "L", {{"columns", array({"Por hacer", "Regando"})}}},
                                   {"task", "a", {{"bucket", "Regando"}}},
                                   {"task", "d", {{"bucket", "Regando"}}}}));
    EXPECT_EQ(names(), QStringList({"Por hacer", "Regando"}));

    // The same name again: everything is sent once more.
    clearOutbox();
    // names() now gives "Regando" at index 1 and both tasks carry it already, so this shows that
    // unchanged values are sent and not skipped.
    applyBoardWrites(*ctl, columnActionWrites("L", names(), 1, "rename", QString("Regando"), ctl->tasksFor(ListViewRef{"L"})));
    EXPECT_EQ(sent(), (QList<Sent>{{"list", "L", {{"columns", array({"Por hacer", "Regando"})}}},
                                   {"task", "a", {{"bucket", "Regando"}}},
                                   {"task", "d", {{"bucket", "Regando"}}}}));
}

TEST_F(BoardOutboxTest, DraggingTheSecondColumnFirstKeepsEveryCardUnderItsHeading) {
    seedList("L");
    seedTask("plain", "L", {{"position", "a1"}});
    seedTask("doing", "L", {{"bucket", "En curso"}, {"position", "a2"}});
    seedTask("lost", "L", {{"bucket", "Borrada"}, {"position", "a3"}});
    seedTask("done", "L", {{"completed_at", "2025-03-01T08:00:00.000Z"}, {"position", "a4"}});
    // Taken before the move, because the writes need the old buckets and the headings below must
    // be the old ones.
    const QList<Task> before = ctl->tasksFor(ListViewRef{"L"});
    QHash<QString, QString> heading;
    // "done" gets no entry, as inColumnOf gives completed tasks no column.
    for (const Task& t : before)
        if (const auto i = inColumnOf(t, names())) heading[t.id] = names()[*i];

    applyBoardWrites(*ctl, reorderColumnsWrites("L", names(), 1, 0, before));
    const QList<Sent> all = sent();
    ASSERT_EQ(all.size(), 4);
    // For a move the names go last, after the buckets; a rename sends them first.
    EXPECT_EQ(all.last(), (Sent{"list", "L", {{"columns", array({"En curso", "Por hacer"})}}}));
    // Clearing a bucket travels as an explicit null, not as a missing field.
    EXPECT_EQ(QList<Sent>(all.begin(), all.end() - 1),
              (QList<Sent>{{"task", "plain", {{"bucket", "Por hacer"}}},
                           {"task", "doing", {{"bucket", QJsonValue::Null}}},
                           {"task", "lost", {{"bucket", "Por hacer"}}}}));
    // Indexes have changed, so headings are compared by name. "doing" has no bucket now and stands
    // at 0, which has become "En curso"; "plain" names "Por hacer", now at 1.
    for (const Task& t : ctl->tasksFor(ListViewRef{"L"})) {
        if (const auto i = inColumnOf(t, names())) {
            EXPECT_EQ(names()[*i], heading[t.id]) << t.id.toStdString();
        }
    }
    // Neither its missing bucket nor anything else of the completed task was part of the move,
    // which is why four operations were enough.
    EXPECT_EQ(task("done").bucket, std::nullopt);
}

TEST_F(BoardOutboxTest, AddingToAColumnBucketsAllButTheFirst) {
    seedList("L");
    const std::optional<QString> first = addToColumn(*ctl, "L", names(), 0, "  Sembrar  ");
    // The id is used on the next lines, so the test must stop if no task was created.
    ASSERT_TRUE(first);
    EXPECT_EQ(task(*first).title, "Sembrar");
    EXPECT_EQ(task(*first).bucket, std::nullopt);
    // In the first column a new task needs no bucket, so a single operation is enough.
    EXPECT_EQ(onlyOp().entity, "task");
    clearOutbox();
    const std::optional<QString> second = addToColumn(*ctl, "L", names(), 1, "Regar");
    ASSERT_TRUE(second);
    EXPECT_EQ(task(*second).bucket, "En curso");
    // Any later column takes a second operation, here with "En curso" as the resulting bucket.
    EXPECT_EQ(ops().size(), 2);
    clearOutbox();
    // A title of blanks yields no id and leaves the outbox empty, so no untitled task is created.
    EXPECT_FALSE(addToColumn(*ctl, "L", names(), 1, "   "));
    EXPECT_TRUE(ops().isEmpty());
}
