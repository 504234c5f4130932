// The task list page's model, without widgets: which tasks show in which order, the groupings,
// sort orders and view modes offered and in force, rights, the header and the empty states.
#include "ui/tasks/task_list_model.h"
#include "records/clock.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// The defaults give an owner's ordinary list with one member that is not the inbox, so a case
// names only what it changes. The name is "Lista " plus the id, and list and task ids must agree
// for a lookup to find the list.
TaskList listOf(const QString& id, const QString& kind = QStringLiteral("list"), const QString& role = QStringLiteral("owner"),
                bool inbox = false, int members = 1) {
    TaskList l;
    l.id = id;
    l.name = QStringLiteral("Lista ") + id;
    l.kind = kind;
    l.role = role;
    l.isInbox = inbox;
    l.memberCount = members;
    return l;
}

// The title equals the id, so sorting by title sorts by id unless a test sets the title itself.
// The list defaults to "l1", which is why the list cases mostly use that id too.
Task taskOf(const QString& id, const QString& listId = QStringLiteral("l1"), bool done = false) {
    Task t;
    t.id = id;
    t.listId = listId;
    t.title = id;
    // The completion minute is the length of the id: "d1" is done at 10:02 and "d22" at 10:03, so
    // a longer id is the newer one and ids of equal length tie. An id of 60 characters or more
    // would give an invalid time.
    if (done) t.completedAt = QDateTime(QDate(2026, 3, 1), QTime(10, int(id.size())), Qt::UTC);
    return t;
}

// The list is stored twice, as the page's own list and in the map by id, because row rights are
// looked up through the map. Change both when a test alters the list afterwards. The fixed date
// keeps results independent of the day the tests run.
TaskListInputs listInputs(const TaskList& list, QList<Task> tasks) {
    TaskListInputs in;
    in.ref = ListViewRef{list.id};
    in.list = list;
    in.lists.insert(list.id, SharedList(list));
    in.viewTasks = std::move(tasks);
    in.today = QDate(2026, 3, 3);
    return in;
}

// The map of lists stays empty here, so a task's list is not found unless the test inserts it.
// Tests about row rights or clearing done tasks must fill it first.
TaskListInputs smartInputs(SmartView view, QList<Task> tasks) {
    TaskListInputs in;
    in.ref = SmartViewRef{view};
    in.viewTasks = std::move(tasks);
    in.today = QDate(2026, 3, 3);
    return in;
}

// Reduces the choices to their keys in the order offered, so a comparison checks both which
// groupings appear and where.
QStringList keysOf(const QList<GroupChoice>& choices) {
    QStringList out;
    for (const GroupChoice& c : choices) out << c.key;
    return out;
}

}  // namespace

// The modes are compared as ordered lists, so the sequence counts: the planned view has calendar
// before gantt, while areas and projects have gantt before calendar. A board is offered just for a
// project and a plain list.
TEST(TaskListModel, ViewModesForEveryView) {
    struct Case {
        const char* name;
        ViewRef ref;
        // Kept apart from the reference because a list view can name an id with no list behind it.
        // That case passes nullopt and gets the same three modes as the inbox, without a board.
        std::optional<TaskList> list;
        QStringList modes;
    };
    const Case cases[] = {
        {"search", SearchViewRef{}, std::nullopt, {"list"}},
        {"my day", SmartViewRef{SmartView::myDay}, std::nullopt, {"list", "table"}},
        {"planned", SmartViewRef{SmartView::planned}, std::nullopt, {"list", "table", "calendar", "gantt"}},
        {"important", SmartViewRef{SmartView::important}, std::nullopt, {"list", "table", "calendar"}},
        {"all", SmartViewRef{SmartView::all}, std::nullopt, {"list", "table", "calendar"}},
        {"saved filter", FilterViewRef{"f"}, std::nullopt, {"list", "table", "calendar"}},
        {"missing list", ListViewRef{"x"}, std::nullopt, {"list", "table", "calendar"}},
        {"inbox", ListViewRef{"i"}, listOf("i", "list", "owner", true), {"list", "table", "calendar"}},
        {"group area", ListViewRef{"g"}, listOf("g", "group"), {"list", "table", "gantt", "calendar"}},
        {"vision area", ListViewRef{"v"}, listOf("v", "vision"), {"list", "table", "gantt", "calendar"}},
        {"project", ListViewRef{"p"}, listOf("p", "project"), {"list", "table", "board", "gantt", "calendar"}},
        {"plain list", ListViewRef{"l"}, listOf("l"), {"list", "table", "board", "calendar"}},
    };
    for (const Case& c : cases) {
        // Puts the case's name into any failure message below; without it a failed row would show
        // only this shared line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(viewModesFor(c.ref, c.list), c.modes);
    }
    // The labels the display controls show, and the icon of every grouping key.
    EXPECT_EQ(viewModeChoice("calendar").label, QStringLiteral("Calendario"));
    EXPECT_EQ(viewModeChoice("board").label, QStringLiteral("Tablero"));
    // An unknown key falls back to the icon of "none", and the next check makes sure that "due"
    // does not land on that fallback as well.
    EXPECT_EQ(groupIcon("whatever"), groupIcon("none"));
    EXPECT_NE(groupIcon("due"), groupIcon("none"));
}

// A stored choice is in force only if the view offers it; otherwise the view's default applies.
// The stored text may come from another view, such as "bucket" in a smart view, which has to end
// as "none".
TEST(TaskListModel, GroupingAndModeInForce) {
    Task assigned = taskOf("a");
    // One assigned task among those shown is enough to offer the assignee grouping in a view that
    // would otherwise leave it out.
    assigned.assigneeId = QStringLiteral("u2");
    struct Case {
        const char* name;
        TaskListInputs in;
        QStringList offered;
        QString group;
        QString mode;
    };
    // Takes the inputs by value and returns the changed copy, so each row of the table owns its
    // state. An empty group means nothing is stored and brings out the view's default: "list" in
    // the view of all tasks, "none" in the planned view.
    auto with = [](TaskListInputs in, const QString& group, const QString& mode = QStringLiteral("list")) {
        in.storedGroupMode = group;
        in.storedViewMode = mode;
        return in;
    };
    // Offered keys depend on the view: smart views have "list", a plain list has "bucket" instead,
    // and an area has neither. Persons appear through an assigned task or a second member, so the
    // shared list offers them although its only task has no assignee.
    const Case cases[] = {
        {"bucket stored in a smart view shows ungrouped",
         with(smartInputs(SmartView::important, {taskOf("a")}), "bucket"),
         {"none", "due", "important", "list", "label"}, "none", "list"},
        {"board stored in My Day shows the list", with(smartInputs(SmartView::myDay, {taskOf("a")}), "", "board"),
         {"none", "due", "important", "list", "label"}, "none", "list"},
        {"Todas groups by list by default", with(smartInputs(SmartView::all, {taskOf("a")}), ""),
         {"none", "due", "important", "list", "label"}, "list", "list"},
        {"other views ungrouped by default", with(smartInputs(SmartView::planned, {taskOf("a")}), ""),
         {"none", "due", "important", "list", "label"}, "none", "list"},
        {"assignee offered when a shown task has one", with(smartInputs(SmartView::all, {assigned}), "assignee"),
         {"none", "due", "important", "list", "label", "assignee"}, "assignee", "list"},
        {"plain list: bucket, no list grouping", with(listInputs(listOf("l1"), {taskOf("a")}), "bucket"),
         {"none", "due", "important", "bucket", "label"}, "bucket", "list"},
        {"shared list offers persons", with(listInputs(listOf("l1", "list", "owner", false, 2), {taskOf("a")}), "assignee"),
         {"none", "due", "important", "bucket", "label", "assignee"}, "assignee", "list"},
        {"area: no bucket", with(listInputs(listOf("l1", "group"), {taskOf("a")}), "bucket"),
         {"none", "due", "important", "label"}, "none", "list"},
        {"table stored but not built yet", with(listInputs(listOf("l1"), {taskOf("a")}), "", "table"),
         {"none", "due", "important", "bucket", "label"}, "none", "list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskListPageModel m = TaskListPageModel::compute(c.in);
        EXPECT_EQ(keysOf(m.groupChoices), c.offered);
        EXPECT_EQ(m.groupMode, c.group);
        EXPECT_EQ(m.viewMode, c.mode);
        // Asserted rather than expected because the next line indexes the first entry, which would
        // be out of range on an empty list.
        ASSERT_EQ(m.viewModes.size(), 1);  // only the list body exists so far
        EXPECT_EQ(m.viewModes[0].key, QStringLiteral("list"));
    }
    // A body that exists is offered in the view's order, and a stored mode of it holds.
    TaskListInputs in = with(listInputs(listOf("l1"), {taskOf("a")}), "", "table");
    // The modes offered are those of the view that also appear here. A plain list allows list,
    // table, board and calendar; without board in this set three remain, and calendar moves from
    // index 3 to index 2.
    in.builtModes = {"list", "table", "calendar"};
    const TaskListPageModel m = TaskListPageModel::compute(in);
    EXPECT_EQ(m.viewMode, QStringLiteral("table"));
    ASSERT_EQ(m.viewModes.size(), 3);
    EXPECT_EQ(m.viewModes[2].key, QStringLiteral("calendar"));
    EXPECT_EQ(m.maxContentWidth, 0);  // full width outside the list mode
}

// Two conditions are told apart. Manual order needs an editable, non-area list sorted manually.
// The drag list needs that and also a narrow page, no grouping, no selection and at least two open
// tasks, so it is never on where manual is off.
TEST(TaskListModel, ManualOrderAndDragList) {
    const QList<Task> two{taskOf("a"), taskOf("b")};
    struct Case {
        const char* name;
        TaskListInputs in;
        bool manual;
        bool dragList;
    };
    // This helper and the three after it change one field on a copy, so they can be nested in a
    // row without affecting other rows.
    auto narrow = [](TaskListInputs in) {
        in.wide = false;
        return in;
    };
    auto sorted = [](TaskListInputs in, const QString& sort) {
        in.storedSortMode = sort;
        return in;
    };
    auto selecting = [](TaskListInputs in) {
        // The input says that the selection is empty, so false means that tasks are being
        // selected.
        in.selectionEmpty = false;
        return in;
    };
    auto grouped = [](TaskListInputs in) {
        in.storedGroupMode = QStringLiteral("label");
        return in;
    };
    // The first row meets both conditions and each later one departs from it in a single respect,
    // so a failure points to the condition that broke. In the row with one open task, the second
    // task is done and does not count towards the two needed.
    const Case cases[] = {
        {"own list, manual, narrow", narrow(listInputs(listOf("l1"), two)), true, true},
        {"wide: rows drag themselves", listInputs(listOf("l1"), two), true, false},
        {"sorted by due", narrow(sorted(listInputs(listOf("l1"), two), "due")), false, false},
        {"unknown sort sorts like manual but is not manual", narrow(sorted(listInputs(listOf("l1"), two), "x")), false,
         false},
        {"viewer", narrow(listInputs(listOf("l1", "list", "viewer"), two)), false, false},
        {"area", narrow(listInputs(listOf("l1", "group"), two)), false, false},
        {"smart view", narrow(smartInputs(SmartView::all, two)), false, false},
        {"one open task", narrow(listInputs(listOf("l1"), {taskOf("a"), taskOf("d", "l1", true)})), true, false},
        {"while selecting", narrow(selecting(listInputs(listOf("l1"), two))), true, false},
        {"grouped", narrow(grouped(listInputs(listOf("l1"), two))), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskListPageModel m = TaskListPageModel::compute(c.in);
        EXPECT_EQ(m.manual, c.manual);
        EXPECT_EQ(m.dragList, c.dragList);
    }
}

// Rights are decided at two levels: the view as a whole and each row through its task's list. A
// smart view can be editable while a row in it is not, because that row belongs to a list where
// the user is only a viewer.
TEST(TaskListModel, RightsAndClearingDone) {
    const TaskList mine = listOf("m");
    const TaskList viewer = listOf("v", "list", "viewer");
    TaskListInputs in = smartInputs(SmartView::all, {taskOf("a", "v"), taskOf("d1", "v", true)});
    // Both lists must be in the map before the model is computed, since a task whose list is not
    // found counts as not editable and the checks could then pass for the wrong reason.
    in.lists.insert("m", SharedList(mine));
    in.lists.insert("v", SharedList(viewer));
    TaskListPageModel m = TaskListPageModel::compute(in);
    EXPECT_TRUE(m.canEdit);          // a smart view is editable as a view
    EXPECT_FALSE(m.canClearDone);    // its done tasks are all a viewer's
    EXPECT_FALSE(m.rowCanEdit(in.viewTasks[0], in.lists));
    EXPECT_FALSE(m.rowCanEdit(taskOf("z", "gone"), in.lists));  // a missing list is not editable
    EXPECT_TRUE(m.showList);

    // One done task in an editable list is enough to allow clearing, even though "d1" from the
    // viewer's list is still among the tasks.
    in.viewTasks << taskOf("d2", "m", true);
    EXPECT_TRUE(TaskListPageModel::compute(in).canClearDone);
    // This replaces the tasks instead of adding to them. The only done task left is in a list
    // absent from the map, so nothing can be cleared.
    in.viewTasks = {taskOf("d3", "gone", true)};
    EXPECT_FALSE(TaskListPageModel::compute(in).canClearDone);

    // A viewer's list: no composer, no add button, rows not editable.
    TaskListInputs v = listInputs(viewer, {taskOf("a", "v")});
    // On a list's own page the role decides for the whole view, unlike the smart view above, and
    // rows do not show the list name, since they share it.
    m = TaskListPageModel::compute(v);
    EXPECT_FALSE(m.canEdit);
    EXPECT_FALSE(m.composerAllowed);
    EXPECT_FALSE(m.rowCanEdit(v.viewTasks[0], v.lists));
    EXPECT_FALSE(m.showList);
}

// Done tasks come newest first as their UTC completion texts order them: ties keep the view's
// order, offsets count as the instant they name, and a missing or unwritable time goes last.
TEST(TaskListModel, DoneTasksNewestFirstAsTheirUtcTimesOrderThem) {
    // Assigning even a null QDateTime leaves the optional holding a value. The task therefore
    // still counts as done, and the comparison below can dereference the completion time.
    const auto done = [](const QString& id, const QDateTime& at) {
        Task t = taskOf(id);
        t.completedAt = at;
        return t;
    };
    const QDateTime nine(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The second set mixes offsets: 10:30 at 7200 seconds east of UTC is 08:30 UTC, so "madrid"
    // goes after "y" at 08:59:59, although its local hour is the latest. The first set has two
    // equal instants and one a single millisecond later.
    const QList<QList<Task>> cases = {
        {done("tie1", nine), done("old", nine.addDays(-400)), done("tie2", nine), done("new", nine.addMSecs(1))},
        {done("z", nine), done("madrid", QDateTime(QDate(2026, 3, 1), QTime(10, 30), Qt::OffsetFromUTC, 7200)),
         done("none", QDateTime()), done("y", nine.addSecs(-1))},
        {done("far", QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC)), done("a", nine),
         done("early", QDateTime(QDate(800, 1, 1), QTime(0, 0), Qt::UTC)), done("none", QDateTime()), done("b", nine)},
    };
    for (const QList<Task>& tasks : cases) {
        // The expected order is worked out from the UTC texts instead of being written by hand, so
        // the model is held to that text order whatever way it compares times internally.
        QList<Task> expected = tasks;
        // The operands are swapped to sort descending. The sort must be stable: "tie1" and "tie2"
        // have equal texts, and an unstable sort could exchange them and make the expectation
        // arbitrary.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Task& a, const Task& b) { return isoUtc(*b.completedAt) < isoUtc(*a.completedAt); });
        QStringList want, got;
        for (const Task& t : expected) want << t.id;
        for (const Task& t : TaskListPageModel::compute(smartInputs(SmartView::all, tasks)).doneTasks) got << t.id;
        EXPECT_EQ(got, want);
    }
}

// The visible order is the flat sequence of task ids as shown on the page, so it must follow
// grouping, folding, sorting and the done section together.
TEST(TaskListModel, OrderGroupsAndVisibleOrder) {
    Task a = taskOf("a"), b = taskOf("b"), c = taskOf("c");
    // "a" and "c" share a label while "b" stands between them in the view. Grouping therefore has
    // to give a, c, b, which a model that merely kept the view's order would not.
    a.labels = {"casa"};
    b.labels = {"huerto"};
    c.labels = {"casa"};
    a.title = "zeta";
    b.title = "alfa";
    const Task d1 = taskOf("d1", "l1", true);   // completed 10:02
    const Task d22 = taskOf("d22", "l1", true);  // completed 10:03: newest
    TaskListInputs in = listInputs(listOf("l1"), {a, d1, b, d22, c});
    in.storedGroupMode = "label";
    TaskListPageModel m = TaskListPageModel::compute(in);
    // Later lines index the first group, so the count is asserted. The done tasks are missing from
    // the order below because the done section starts folded.
    ASSERT_EQ(m.groups.size(), 2);
    EXPECT_EQ(m.visibleOrder, QStringList({"a", "c", "b"}));
    EXPECT_EQ(m.doneTasks[0].id, QStringLiteral("d22"));

    // A folded group and the folded done section leave the order; the unfolded done section joins it.
    in.collapsed = {m.groups[0].group.key};
    in.showDone = true;
    m = TaskListPageModel::compute(in);
    EXPECT_TRUE(m.groups[0].collapsed);
    EXPECT_EQ(m.visibleOrder, QStringList({"b", "d22", "d1"}));

    // The fold mark stays across groupings: ungrouped ignores it, back to labels folds again.
    in.storedGroupMode = "none";
    // The titles are "alfa" for b, "c" for c and "zeta" for a, which gives b, c, a. The done tasks
    // stay newest first, as the chosen sort applies to the open ones only.
    in.storedSortMode = "title";
    m = TaskListPageModel::compute(in);
    EXPECT_TRUE(m.groups.isEmpty());
    EXPECT_EQ(m.visibleOrder, QStringList({"b", "c", "a", "d22", "d1"}));
    in.storedGroupMode = "label";
    EXPECT_TRUE(TaskListPageModel::compute(in).groups[0].collapsed);
}

// Done tasks go newest completion first, equal instants in the view's order, and the instants
// compare as their stored texts do: a year of five digits among them sorts as its text does.
TEST(TaskListModel, DoneTasksNewestFirstAsTheirTextsCompare) {
    // Replaces the time that depends on the id's length with an exact instant, so ids of equal
    // length can be given distinct times.
    auto done = [](const QString& id, const QDateTime& at) {
        Task t = taskOf(id);
        t.completedAt = at;
        return t;
    };
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // The instants are 11:59 for "a", 12:00 for "b" and "d", and one millisecond past noon for
    // "c". The expected c, b, d, a therefore needs millisecond precision and a stable tie, and "e"
    // from the year 999 goes last.
    const QList<Task> tasks{done("a", noon.addSecs(-60)), done("b", noon), done("c", noon.addMSecs(1)),
                            done("d", noon), done("e", QDateTime(QDate(999, 5, 1), QTime(8, 0), Qt::UTC))};
    const auto order = [](const TaskListPageModel& m) {
        QStringList out;
        for (const Task& t : m.doneTasks) out << t.id;
        return out;
    };
    EXPECT_EQ(order(TaskListPageModel::compute(listInputs(listOf("l1"), tasks))),
              QStringList({"c", "b", "d", "a", "e"}));
    QList<Task> far = tasks;
    // As text, "10000" is less than "2026" because 1 comes before 2, and greater than "0999"
    // because 0 comes before 1. So "f" lands between "a" and "e", although it is the latest
    // instant of the six.
    far << done("f", QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(order(TaskListPageModel::compute(listInputs(listOf("l1"), far))),
              QStringList({"c", "b", "d", "a", "f", "e"}));
}

// Adding a task has one entry point at a time: the composer on a wide page, the floating button on
// a narrow one. Selecting tasks hides that button too, and the bottom space changes with each
// state, from 32 to 96 to 150.
TEST(TaskListModel, ComposerFabAndSpace) {
    TaskListInputs in = listInputs(listOf("l1"), {taskOf("a")});
    TaskListPageModel m = TaskListPageModel::compute(in);
    EXPECT_TRUE(m.composerAllowed);
    EXPECT_TRUE(m.composerFirstRow);
    EXPECT_EQ(m.maxContentWidth, 768);
    EXPECT_EQ(m.bottomSpace, 32);
    // With an open task to group, the control holds as many entries as there are choices. The
    // search and a list with only done tasks leave it empty instead.
    EXPECT_EQ(m.groupControl.size(), m.groupChoices.size());

    in.wide = false;
    m = TaskListPageModel::compute(in);
    EXPECT_FALSE(m.composerAllowed);
    EXPECT_TRUE(m.showFab);
    EXPECT_EQ(m.pad, 16);
    EXPECT_EQ(m.bottomSpace, 96);
    in.selectionEmpty = false;
    m = TaskListPageModel::compute(in);
    EXPECT_FALSE(m.showFab);
    EXPECT_EQ(m.bottomSpace, 150);

    // The search: neither composer, sort nor group control.
    TaskListInputs s;
    // Built by hand because neither helper makes a search reference; fields not set here keep
    // their defaults.
    s.ref = SearchViewRef{};
    s.search = "casa";
    s.viewTasks = {taskOf("a")};
    m = TaskListPageModel::compute(s);
    EXPECT_FALSE(m.composerAllowed);
    EXPECT_FALSE(m.showSort);
    EXPECT_TRUE(m.groupControl.isEmpty());
    EXPECT_EQ(m.title, QStringLiteral("Buscar"));

    // No open tasks: no group control, and the composer stands alone above the done section.
    in = listInputs(listOf("l1"), {taskOf("d", "l1", true)});
    m = TaskListPageModel::compute(in);
    EXPECT_TRUE(m.groupControl.isEmpty());
    EXPECT_TRUE(m.composerInList);
    EXPECT_FALSE(m.composerFirstRow);
}

// The header needs three things at once: My Day, habits today and at least one task, open or done.
// With habits but no tasks the other flag takes over, so the two are never both set.
TEST(TaskListModel, TareasHeaderRule) {
    struct Case {
        const char* name;
        SmartView view;
        bool habits;
        QList<Task> tasks;
        bool shown;
        bool habitsAboveEmpty;  // the list stays, with the empty state under today's habits
    };
    const Case cases[] = {
        {"habits and tasks", SmartView::myDay, true, {taskOf("a")}, true, false},
        {"only done tasks count too", SmartView::myDay, true, {taskOf("d", "l1", true)}, true, false},
        {"no habits today", SmartView::myDay, false, {taskOf("a")}, false, false},
        {"no tasks", SmartView::myDay, true, {}, false, true},
        {"no tasks and no habits", SmartView::myDay, false, {}, false, false},
        {"another view", SmartView::important, true, {taskOf("a")}, false, false},
        {"another view without tasks", SmartView::important, true, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskListInputs in = smartInputs(c.view, c.tasks);
        in.hasMyDayHabits = c.habits;
        const TaskListPageModel m = TaskListPageModel::compute(in);
        EXPECT_EQ(m.showTareasHeader, c.shown);
        EXPECT_EQ(m.habitsAboveEmpty, c.habitsAboveEmpty);
        // The empty state depends on there being no tasks at all. A view with only done tasks has
        // none, and habits do not suppress it either.
        EXPECT_EQ(m.empty.has_value(), c.tasks.isEmpty());
    }
}

TEST(TaskListModel, HeaderByView) {
    TaskListInputs myDay = smartInputs(SmartView::myDay, {});
    TaskListPageModel m = TaskListPageModel::compute(myDay);
    EXPECT_EQ(m.title, QStringLiteral("Mi día"));
    // The text comes from the date in the inputs: 3 March 2026 is a Tuesday. Changing the date in
    // the helper changes this expectation.
    EXPECT_EQ(m.subtitle, QStringLiteral("Martes, 3 de marzo"));
    EXPECT_TRUE(m.subtitleMuted);

    struct Case {
        const char* name;
        TaskList list;
        bool editable;
        TaskListPageModel::Glyph glyph;
        bool picksEmoji;
        bool settings;
    };
    using G = TaskListPageModel::Glyph;
    // Being able to rename, picking an emoji and opening the settings are separate rights. A
    // viewer keeps only the settings, a project can be renamed but has no glyph to pick an emoji
    // from, and the inbox has none of the three even for its owner.
    const Case cases[] = {
        {"owner's list", listOf("l"), true, G::list, true, true},
        {"viewer's list", listOf("l", "list", "viewer"), false, G::list, false, true},
        {"inbox", listOf("i", "list", "owner", true), false, G::none, false, false},
        {"project", listOf("p", "project"), true, G::none, false, true},
        {"area", listOf("a", "group"), true, G::list, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m = TaskListPageModel::compute(listInputs(c.list, {}));
        EXPECT_EQ(m.titleEditable, c.editable);
        EXPECT_EQ(m.glyph, c.glyph);
        EXPECT_EQ(m.glyphPicksEmoji, c.picksEmoji);
        EXPECT_EQ(m.showListSettings, c.settings);
        EXPECT_FALSE(m.subtitle.has_value());
    }
    TaskList inbox = listOf("i", "list", "owner", true);
    // The stored name differs from the fixed title on purpose, which shows that the inbox ignores
    // its name.
    inbox.name = "Semillas";
    EXPECT_EQ(TaskListPageModel::compute(listInputs(inbox, {})).title, QStringLiteral("Bandeja"));

    // A saved filter: its description, or "Todas las tareas" when it describes nothing.
    TaskListInputs f;
    f.ref = FilterViewRef{"f"};
    f.filter = SavedFilter{"f", "Urgente", std::nullopt, {}};
    m = TaskListPageModel::compute(f);
    EXPECT_EQ(m.title, QStringLiteral("Urgente"));
    EXPECT_EQ(m.subtitle, QStringLiteral("Todas las tareas"));
    EXPECT_EQ(m.glyph, G::filter);
    EXPECT_TRUE(m.showFilterOptions);
    f.filterDescription = "Importantes";
    EXPECT_EQ(TaskListPageModel::compute(f).subtitle, QStringLiteral("Importantes"));
    // The reference still names the filter and the description is still set, yet without the
    // filter itself the title is empty and there is no subtitle. The description alone must not
    // bring one back.
    f.filter.reset();
    m = TaskListPageModel::compute(f);
    EXPECT_EQ(m.title, QString());
    EXPECT_FALSE(m.subtitle.has_value());
}

// The state is chosen in order: an active filter comes first whatever the view, then the kind of
// view decides, and the search splits on whether its text is blank.
TEST(TaskListModel, EmptyStates) {
    using K = TaskListEmpty::Kind;
    FilterDef labels;
    labels.labels = {"casa"};
    struct Case {
        const char* name;
        ViewRef ref;
        std::optional<TaskList> list;
        bool filterEmpty;
        QString search;
        K kind;
        QString title;
    };
    // The boolean says that the filter is empty, so false means one is active. Three spaces count
    // as a blank search, while "xyz" counts as a real one without results. A list that is not
    // found gets the same state as an ordinary one.
    const Case cases[] = {
        {"filter wins in any view", SmartViewRef{SmartView::myDay}, std::nullopt, false, "", K::filtered,
         "Nada cumple el filtro"},
        {"filter wins in the search too", SearchViewRef{}, std::nullopt, false, "", K::filtered,
         "Nada cumple el filtro"},
        {"blank search", SearchViewRef{}, std::nullopt, true, "   ", K::blankSearch, "Busca en todas tus listas"},
        {"search without results", SearchViewRef{}, std::nullopt, true, "xyz", K::search, "Nada por aquí"},
        {"saved filter", FilterViewRef{"f"}, std::nullopt, true, "", K::savedFilter, "Nada por ahora"},
        {"my day", SmartViewRef{SmartView::myDay}, std::nullopt, true, "", K::myDay, "Día despejado"},
        {"important", SmartViewRef{SmartView::important}, std::nullopt, true, "", K::important, "Nada importante"},
        {"planned", SmartViewRef{SmartView::planned}, std::nullopt, true, "", K::planned, "Nada planeado"},
        {"assigned", SmartViewRef{SmartView::assigned}, std::nullopt, true, "", K::assigned, "Nada asignado"},
        {"all", SmartViewRef{SmartView::all}, std::nullopt, true, "", K::all, "Aún no hay tareas"},
        {"list", ListViewRef{"l"}, listOf("l"), true, "", K::list, "Lista vacía"},
        {"missing list", ListViewRef{"x"}, std::nullopt, true, "", K::list, "Lista vacía"},
        {"inbox", ListViewRef{"i"}, listOf("i", "list", "owner", true), true, "", K::inbox, "Bandeja vacía"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskListEmpty e = emptyStateFor(c.ref, c.list, c.filterEmpty, c.search);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.title, c.title);
        // Both actions are tied to a single kind, so the check also proves that they are absent
        // from the other rows.
        EXPECT_EQ(e.clearFilterAction, c.kind == K::filtered);
        EXPECT_EQ(e.labelShortcuts, c.kind == K::blankSearch);
    }
    // The emoji carry the variation selector where they need it.
    EXPECT_EQ(emptyStateFor(SmartViewRef{SmartView::myDay}, std::nullopt, true, "").emoji, QString::fromUtf8("\u2600\uFE0F"));
    EXPECT_EQ(emptyStateFor(SmartViewRef{SmartView::all}, std::nullopt, true, "").emoji,
              QString::fromUtf8("\U0001F5C2\uFE0F"));
    // Only the list mode shows an empty state; a view with tasks has none.
    EXPECT_FALSE(TaskListPageModel::compute(smartInputs(SmartView::all, {taskOf("a")})).empty.has_value());
    EXPECT_TRUE(TaskListPageModel::compute(smartInputs(SmartView::all, {})).empty.has_value());
}

TEST(TaskListModel, NarrowAppBarFitsScaledText) {
    EXPECT_EQ(fitAppBarHeight(68, 1.0, false), 68);
    EXPECT_EQ(fitAppBarHeight(76, 1.0, true), 76);
    EXPECT_EQ(fitAppBarHeight(68, 1.1, false), 68);  // 1.15 x 30.8 + 16 still fits
    // At scale 2.0 the need is 64.4 + 16 + 36.4 + 4 = 120.8, well above 54, so the computed height
    // is returned. The last two terms come with the true flag. The tolerance absorbs
    // floating-point rounding.
    EXPECT_NEAR(fitAppBarHeight(54, 2.0, true), 1.15 * 56 + 16 + 1.3 * 28 + 4, 1e-9);
}
