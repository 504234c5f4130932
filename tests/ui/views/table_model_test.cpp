// The task table's model, without widgets: columns and widths, sorting, groups and the done
// section, the footer, phases, date highlights and rights.
#include "ui/views/table_model.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Tuesday 3 March 2026, 12:00 local.
const dates::Now kNow(QDateTime(QDate(2026, 3, 3), QTime(12, 0)));

// The defaults describe a plain list owned by the user with a single member, so a test names just
// the property it is about. The name is built from the id: "l1" becomes "Lista l1".
TaskList listOf(const QString& id, int members = 1, const QString& role = QStringLiteral("owner"),
                const QString& kind = QStringLiteral("list")) {
    TaskList l;
    l.id = id;
    l.name = QStringLiteral("Lista ") + id;
    l.role = role;
    l.kind = kind;
    l.memberCount = members;
    return l;
}

// Tasks start in list "l1", the same id inputsOf gives its default list, so they belong to the
// table unless a test moves them. Without a title the id doubles as one, which keeps expected
// orders readable.
Task taskOf(const QString& id, const QString& title = {}) {
    Task t;
    t.id = id;
    t.listId = QStringLiteral("l1");
    t.title = title.isEmpty() ? id : title;
    return t;
}

// A task counts as done through its completedAt timestamp; there is no separate flag to set here.
Task doneOf(const QString& id) {
    Task t = taskOf(id);
    t.completedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    return t;
}

// Builds a consistent set of inputs around kNow. Passing std::nullopt as the list stands for a
// smart list, a view that has no list of its own.
TableInputs inputsOf(QList<Task> tasks, std::optional<TaskList> list = listOf(QStringLiteral("l1"))) {
    TableInputs in;
    in.tasks = std::move(tasks);
    in.list = list;
    in.now = kNow;
    // The list goes in twice: as the table's own list and in the map by id, where the rights rule
    // finds a task's own list. A table without a list leaves the map empty.
    if (list) in.lists.insert(list->id, SharedList(*list));
    return in;
}

QStringList idsOf(const QList<Task>& tasks) {
    QStringList out;
    for (const Task& t : tasks) out << t.id;
    return out;
}

// Flattens the rows to text so that one comparison covers order, nesting, counts and folding. A
// subtask gets two leading spaces, and a header reads like "[Hecho 1 plegado apagado]": title,
// count, then the folded and muted marks when they apply.
QStringList rowKeysOf(const TableModel& m) {
    QStringList out;
    for (const TableRow& r : m.rows) {
        if (r.kind == TableRow::Kind::task) out << (r.isSubtask ? QStringLiteral("  ") : QString()) + r.task.id;
        else out << QStringLiteral("[%1 %2%3%4]")
                        .arg(r.title)
                        .arg(r.count)
                        .arg(r.collapsed ? QStringLiteral(" plegado") : QString())
                        .arg(r.muted ? QStringLiteral(" apagado") : QString());
    }
    return out;
}

// Writes each header as "text:width". Icon columns have their tooltip in angle brackets instead,
// as in "<Importante>:48". A width of 0 marks the title column, which layout() stretches over the
// space that the others leave.
QStringList headersOf(const TableModel& m) {
    QStringList out;
    for (const TableColumnSpec& h : m.headers)
        out << (h.icon ? QStringLiteral("<%1>").arg(h.tooltip) : h.header) + QLatin1Char(':') + QString::number(h.width);
    return out;
}

}  // namespace

// "Árbol" comes last because the comparison is by code unit: lower-cased "á" is U+00E1, above "z"
// at U+007A. A locale-aware sort would put it between "Alfa" and "beta". Lower-casing is what
// stops the capital in "Alfa" from mattering.
TEST(TableModel, TitleSortTogglesAndComparesLowerCasedCodeUnits) {
    const QList<Task> tasks{taskOf(QStringLiteral("a"), QStringLiteral("beta")),
                            taskOf(QStringLiteral("b"), QStringLiteral("Árbol")),
                            taskOf(QStringLiteral("c"), QStringLiteral("Alfa")),
                            taskOf(QStringLiteral("d"), QStringLiteral("zeta"))};
    TableState state;
    const QStringList ascending{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b")};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // The first click on a fresh state chooses the column ascending, and further clicks on the
    // same column flip the direction.
    const QList<QStringList> afterClick{ascending, descending, ascending};
    for (const QStringList& expected : afterClick) {
        tableToggleSort(state, TableSort::title);
        EXPECT_EQ(state.sort, TableSort::title);
        EXPECT_EQ(idsOf(tableSorted(tasks, state.sort, state.ascending)), expected);
    }
    // Another column starts ascending; manual keeps the view's order.
    tableToggleSort(state, TableSort::dueDate);
    EXPECT_TRUE(state.ascending);
    // Passing false for ascending must not reverse a manual sort: the direction has no meaning
    // there.
    EXPECT_EQ(idsOf(tableSorted(tasks, TableSort::manual, false)), idsOf(tasks));
}

// Descending is the mirror image of ascending, missing dates included: b, a, none turns into none,
// a, b.
TEST(TableModel, OptionalColumnsPutAbsentValuesLastAscendingAndFirstDescending) {
    Task a = taskOf(QStringLiteral("a")), b = taskOf(QStringLiteral("b")), none = taskOf(QStringLiteral("none"));
    a.dueDate = QDate(2026, 3, 9);
    b.dueDate = QDate(2026, 3, 4);
    EXPECT_EQ(idsOf(tableSorted({none, a, b}, TableSort::dueDate, true)),
              (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("none")}));
    EXPECT_EQ(idsOf(tableSorted({a, none, b}, TableSort::dueDate, false)),
              (QStringList{QStringLiteral("none"), QStringLiteral("a"), QStringLiteral("b")}));

    // "FASE" sorts by the stored column's name, not by the board's order; no column is absent.
    Task todo = taskOf(QStringLiteral("todo")), doing = taskOf(QStringLiteral("doing")),
         review = taskOf(QStringLiteral("review")), unset = taskOf(QStringLiteral("unset"));
    todo.bucket = QStringLiteral("Por hacer");
    doing.bucket = QStringLiteral("En curso");
    review.bucket = QStringLiteral("Revisión");
    // Board order would start with "Por hacer", but by name "En curso" comes first, then "Por
    // hacer" and "Revisión". The task without a stored column ends up last.
    EXPECT_EQ(idsOf(tableSorted({unset, review, todo, doing}, TableSort::bucket, true)),
              (QStringList{QStringLiteral("doing"), QStringLiteral("todo"), QStringLiteral("review"),
                           QStringLiteral("unset")}));

    // Important ascending: important ones first.
    Task star = taskOf(QStringLiteral("star"));
    star.isImportant = true;
    // Ascending puts true before false here, the reverse of the usual order for booleans. The
    // checks look at one end of the result since a and b tie on importance.
    EXPECT_EQ(idsOf(tableSorted({a, star, b}, TableSort::important, true)).first(), QStringLiteral("star"));
    EXPECT_EQ(idsOf(tableSorted({a, star, b}, TableSort::important, false)).last(), QStringLiteral("star"));
}

TEST(TableModel, ColumnsAndWidthsWideAndCompact) {
    // Two members are needed for the "ASIGNADA A" column to be among the wide headers.
    TableInputs in = inputsOf({taskOf(QStringLiteral("a"))}, listOf(QStringLiteral("l1"), 2));
    TableModel wide = TableModel::compute(in);
    EXPECT_EQ(headersOf(wide), (QStringList{":62", "TAREA:0", "FASE:140", "INICIO:112", "VENCIMIENTO:132",
                                            "<Importante>:48", "ASIGNADA A:132", "ETIQUETAS:150", ":36"}));
    // 358 is the share of the check column and the title together, so the title gets at least 358
    // - 62 = 296. The fixed columns add 750, which makes the minimum 1108.
    EXPECT_EQ(wide.minWidth, 358 + 140 + 112 + 132 + 48 + 132 + 150 + 36);
    EXPECT_EQ(wide.margin, 24);
    // With a margin of 24 on both sides, 1000 leaves 952, less than 1108, so the minimum wins.
    // 1400 leaves 1352, which is enough and is used whole.
    EXPECT_EQ(wide.tableWidth(1000), wide.minWidth);  // scrolls sideways
    EXPECT_EQ(wide.tableWidth(1400), 1400 - 48);
    const QList<TableModel::Box> boxes = wide.layout(1352);
    EXPECT_EQ(boxes[1].x, 62);
    // The title takes what remains: 1352 - 750 for the fixed columns - 62 for the check column =
    // 540. It starts at 62, right after the check column.
    EXPECT_EQ(boxes[1].width, 1352 - (wide.minWidth - 358) - 62);

    in.wide = false;
    const TableModel compact = TableModel::compute(in);
    // Compact mode merges the two dates into "FECHA", shrinks the phase to an icon and drops
    // assignee, labels and the trailing column, even though this list has two members. The minimum
    // is 198 + 180 = 378, with 136 of it for the title.
    EXPECT_EQ(headersOf(compact), (QStringList{":62", "TAREA:0", "<Fase>:36", "FECHA:96", "<Importante>:48"}));
    EXPECT_EQ(compact.minWidth, 198 + 36 + 96 + 48);
    EXPECT_EQ(compact.margin, 12);
}

TEST(TableModel, PhaseAndAssigneeColumnRules) {
    // The list and assigned fields are inputs, while phase and assignee hold the expected columns.
    // The name goes into the failure message, since the cases share the same two checks.
    struct Case {
        const char* name;
        std::optional<TaskList> list;
        bool assigned;
        bool phase;
        bool assignee;
    };
    // The phase column depends on the kind of list: plain lists and projects have it, while
    // groups, visions and smart lists do not. The assignee column appears when the list has more
    // than one member or when a task in view is assigned.
    const QList<Case> cases{
        {"list of one", listOf(QStringLiteral("l1")), false, true, false},
        {"list of two", listOf(QStringLiteral("l1"), 2), false, true, true},
        {"smart list", std::nullopt, false, false, false},
        {"smart list, one assigned", std::nullopt, true, false, true},
        {"group", listOf(QStringLiteral("l1"), 1, QStringLiteral("owner"), QStringLiteral("group")), false, false, false},
        {"vision", listOf(QStringLiteral("l1"), 1, QStringLiteral("owner"), QStringLiteral("vision")), false, false,
         false},
        {"project", listOf(QStringLiteral("l1"), 1, QStringLiteral("owner"), QStringLiteral("project")), false, true,
         false},
    };
    for (const Case& c : cases) {
        Task t = taskOf(QStringLiteral("a"));
        // Just one of the two tasks gets an assignee, which shows that a single one is enough to
        // bring the column in.
        if (c.assigned) t.assigneeId = QStringLiteral("u2");
        const TableModel m = TableModel::compute(inputsOf({t, taskOf(QStringLiteral("b"))}, c.list));
        EXPECT_EQ(m.showPhase, c.phase) << c.name;
        EXPECT_EQ(m.showAssignee, c.assignee) << c.name;
    }
}

TEST(TableModel, FootersAndTheDoneSection) {
    // The pending count is written even at zero, while overdue and done drop out when they are
    // zero. Each part has its own singular, used for exactly 1.
    EXPECT_EQ(tableFooterText(1, 1, 1), QStringLiteral("1 pendiente · 1 vencida · 1 hecha"));
    EXPECT_EQ(tableFooterText(0, 0, 3), QStringLiteral("0 pendientes · 3 hechas"));
    EXPECT_EQ(tableFooterText(2, 3, 0), QStringLiteral("2 pendientes · 3 vencidas"));

    Task late = taskOf(QStringLiteral("late"));
    // Due the day before kNow, this task counts as pending and as overdue at once: the overdue
    // figure is a part of the pending one, not an addition to it.
    late.dueDate = QDate(2026, 3, 2);
    TableModel m = TableModel::compute(inputsOf({late, doneOf(QStringLiteral("d"))}));
    EXPECT_EQ(m.footer, QStringLiteral("1 pendiente · 1 vencida · 1 hecha"));
    EXPECT_EQ(rowKeysOf(m), (QStringList{"late", "[Hecho 1 plegado apagado]"}));

    // All done, ungrouped: only the folded, muted done header; grouped: still no group header, not muted.
    const QList<Task> allDone{doneOf(QStringLiteral("x")), doneOf(QStringLiteral("y")), doneOf(QStringLiteral("z"))};
    TableInputs in = inputsOf(allDone);
    m = TableModel::compute(in);
    EXPECT_EQ(m.footer, QStringLiteral("0 pendientes · 3 hechas"));
    EXPECT_EQ(rowKeysOf(m), (QStringList{"[Hecho 3 plegado apagado]"}));
    // This grouper puts whatever it receives into one group. No "[G ...]" row comes out because a
    // group without open tasks gets no header, and the finished tasks stay in their own section.
    in.grouper = [](const QList<Task>& tasks) { return QList<TaskGroup>{{QStringLiteral("g"), QStringLiteral("G"), tasks}}; };
    in.state.showDone = true;
    m = TableModel::compute(in);
    EXPECT_EQ(rowKeysOf(m), (QStringList{"[Hecho 3]", "x", "y", "z"}));

    // Nothing at all: the empty message and no footer.
    m = TableModel::compute(inputsOf({}));
    EXPECT_TRUE(m.empty);
    EXPECT_FALSE(m.showFooter);
    EXPECT_TRUE(m.rows.isEmpty());
}

// Titles are set against the ids so that title order (b, c, a) differs from input order. Splitting
// that order by importance gives c, a in the first group and b in the second.
TEST(TableModel, GroupsKeepTheSortFoldAndUnfoldedSubtasksFollow) {
    Task a = taskOf(QStringLiteral("a"), QStringLiteral("c")), b = taskOf(QStringLiteral("b"), QStringLiteral("a")),
         c = taskOf(QStringLiteral("c"), QStringLiteral("b"));
    a.isImportant = c.isImportant = true;
    a.subtaskCount = 2;
    TableInputs in = inputsOf({a, b, c});
    in.grouper = [](const QList<Task>& tasks) {
        QList<TaskGroup> out{{QStringLiteral("imp"), QStringLiteral("Importantes"), {}},
                             {QStringLiteral("rest"), QStringLiteral("Resto"), {}}};
        // Tasks are appended in the order received. Finding c before a in the result therefore
        // proves that the sort is in effect within the groups.
        for (const Task& t : tasks) out[t.isImportant ? 0 : 1].tasks.append(t);
        return out;
    };
    in.state.sort = TableSort::title;
    in.state.expanded = {QStringLiteral("a")};
    Task s1 = taskOf(QStringLiteral("s1")), s2 = doneOf(QStringLiteral("s2"));
    s1.parentId = s2.parentId = QStringLiteral("a");
    // Subtasks are supplied apart from the tasks, under their parent's id, and appear because "a"
    // is in the expanded set. The finished s2 stays beneath its parent instead of moving to the
    // done section, and the group's count of 2 leaves both subtasks out.
    in.subtasks.insert(QStringLiteral("a"), {s1, s2});
    TableModel m = TableModel::compute(in);
    EXPECT_EQ(rowKeysOf(m), (QStringList{"[Importantes 2]", "c", "a", "  s1", "  s2", "[Resto 1]", "b"}));
    EXPECT_EQ(m.rows[3].height, kTableSubtaskHeight);
    EXPECT_TRUE(m.rows[2].expanded);
    EXPECT_EQ(m.groupKeys, (QStringList{"imp", "rest"}));

    // Folding works by the group's key, not its title. The header keeps its count of 2 while its
    // tasks vanish, along with the subtasks of "a", although "a" is still marked as expanded.
    tableToggleGroup(in.state, QStringLiteral("imp"));
    m = TableModel::compute(in);
    EXPECT_EQ(rowKeysOf(m), (QStringList{"[Importantes 2 plegado]", "[Resto 1]", "b"}));
    tableToggleGroup(in.state, QStringLiteral("imp"));
    EXPECT_TRUE(in.state.collapsedGroups.isEmpty());
}

TEST(TableModel, PhasesHighlightsAndRights) {
    const QStringList columns{QStringLiteral("Por hacer"), QStringLiteral("En curso"), QStringLiteral("Revisión")};
    Task gone = taskOf(QStringLiteral("gone"));
    gone.bucket = QStringLiteral("Archivada");
    // A column that the board no longer has falls back to index 0, yet the label keeps the stored
    // name. The two answers may differ, so neither can be derived from the other.
    EXPECT_EQ(tablePhaseIndex(gone, columns), 0);
    EXPECT_EQ(tablePhaseLabel(gone, columns), QStringLiteral("Archivada"));
    Task review = taskOf(QStringLiteral("r"));
    review.bucket = QStringLiteral("Revisión");
    EXPECT_EQ(tablePhaseIndex(review, columns), 2);
    EXPECT_EQ(tablePhaseLabel(taskOf(QStringLiteral("n")), columns), QStringLiteral("Por hacer"));
    // Being done overrides the phase: the label is "Hecho" whatever the columns are.
    EXPECT_EQ(tablePhaseLabel(doneOf(QStringLiteral("d")), columns), QStringLiteral("Hecho"));

    // Due highlights: overdue (an earlier time today), today, and nothing for done tasks or starts.
    Task passed = taskOf(QStringLiteral("passed")), today = taskOf(QStringLiteral("today")),
         yesterdayDone = doneOf(QStringLiteral("old")), start = taskOf(QStringLiteral("start"));
    passed.dueDate = today.dueDate = start.startDate = QDate(2026, 3, 3);
    // 09:30 is before the 12:00 of kNow, so the task is already overdue. The one without a time is
    // due the same day and counts as today, because its day has not ended.
    passed.dueTime = QStringLiteral("09:30");
    yesterdayDone.dueDate = QDate(2026, 3, 2);
    TableInputs in = inputsOf({passed, today, yesterdayDone, start});
    // With the done section folded, "old" would have no row, and the lookups below would read a
    // default one.
    in.state.showDone = true;
    const TableModel m = TableModel::compute(in);
    // Keying by id keeps the checks independent of where sorting and the done section place the
    // rows.
    QHash<QString, TableRow> rows;
    for (const TableRow& r : m.rows) rows.insert(r.task.id, r);
    EXPECT_EQ(rows[QStringLiteral("passed")].dueHighlight, DateHighlight::overdue);
    EXPECT_EQ(rows[QStringLiteral("passed")].dueText, QStringLiteral("Hoy, 09:30"));
    EXPECT_EQ(rows[QStringLiteral("today")].dueHighlight, DateHighlight::today);
    EXPECT_EQ(rows[QStringLiteral("old")].dueHighlight, DateHighlight::none);
    EXPECT_EQ(rows[QStringLiteral("old")].dueText, QStringLiteral("Ayer"));
    // A finished task has no current phase, which the row expresses as -1.
    EXPECT_EQ(rows[QStringLiteral("old")].phaseIndex, -1);
    EXPECT_EQ(rows[QStringLiteral("start")].startText, QStringLiteral("Hoy"));
    EXPECT_EQ(rows[QStringLiteral("start")].dueHighlight, DateHighlight::none);

    // Rights: the table's, and always the task's own list too (an unknown list is read-only).
    const TaskList mine = listOf(QStringLiteral("l1"));
    const TaskList viewer = listOf(QStringLiteral("l2"), 2, QStringLiteral("viewer"));
    QHash<QString, SharedList> lists{{mine.id, SharedList(mine)}, {viewer.id, SharedList(viewer)}};
    Task inViewer = taskOf(QStringLiteral("v"));
    inViewer.listId = viewer.id;
    Task unknown = taskOf(QStringLiteral("u"));
    unknown.listId = QStringLiteral("nowhere");
    // Two conditions must both hold: the table's permission, given as the third argument, and an
    // editing role in the task's own list. This pair of checks changes just the first.
    EXPECT_TRUE(tableCanEditTask(taskOf(QStringLiteral("a")), mine, true, lists));
    EXPECT_FALSE(tableCanEditTask(taskOf(QStringLiteral("a")), mine, false, lists));
    // Owning the table's list does not help with a task that lives in a list where the user is a
    // viewer. With no table list at all, the task's own list decides in the same way.
    EXPECT_FALSE(tableCanEditTask(inViewer, mine, true, lists));
    EXPECT_FALSE(tableCanEditTask(inViewer, std::nullopt, true, lists));
    EXPECT_FALSE(tableCanEditTask(unknown, std::nullopt, true, lists));
    EXPECT_TRUE(tableCanEditTask(taskOf(QStringLiteral("a")), std::nullopt, true, lists));
}

// The cut to three keeps the order of the labels, and no error or marker is expected for the other
// two. The selection is matched by task id, so it marks the second row here.
TEST(TableModel, RowsShowTheFirstThreeLabelsAndTheSelection) {
    Task t = taskOf(QStringLiteral("a"));
    t.labels = {QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres"), QStringLiteral("cuatro"),
                QStringLiteral("cinco")};
    TableInputs in = inputsOf({t, taskOf(QStringLiteral("b"))});
    in.selectedTaskId = QStringLiteral("b");
    const TableModel m = TableModel::compute(in);
    EXPECT_EQ(m.rows[0].shownLabels, (QStringList{"uno", "dos", "tres"}));
    EXPECT_FALSE(m.rows[0].selected);
    EXPECT_TRUE(m.rows[1].selected);
}
