/*
 * Checks three things computed from a list of tasks at a fixed moment: the sections a task view is
 * divided into, the suggestions for My Day, and the hint that a list might do without shells. The
 * helpers build tasks whose title equals their id and place dates relative to kNow, so that
 * results depend on nothing but the inputs. Groupings are flattened into one string or a list of
 * labels, which lets an expectation pin section order, membership and task order together. The
 * hint tests feed completion times instead, counted in minutes before kNow.
 */
#include "core/grouping.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Monday 2025-03-10, 10:00 in Madrid.
const QDateTime kNow(QDate(2025, 3, 10), QTime(10, 0));

Task task(const QString& id) {
    Task t;
    t.id = id;
    t.listId = u"L"_s;
    t.title = id;
    return t;
}

// Days count from the date of kNow, so 0 is due today and negative values are overdue.
Task due(const QString& id, int days) {
    Task t = task(id);
    t.dueDate = kNow.date().addDays(days);
    return t;
}

// "key: id id | key: id" for comparing whole groupings at once.
QString shape(const QList<TaskGroup>& groups) {
    // An empty section keeps its separator and so reads "all: " with a trailing space.
    QStringList parts;
    for (const TaskGroup& g : groups) {
        QStringList ids;
        for (const Task& t : g.tasks) ids << t.id;
        parts << g.key + u": "_s + ids.join(u' ');
    }
    return parts.join(u" | "_s);
}

QStringList labels(const QList<TaskGroup>& groups) {
    QStringList out;
    for (const TaskGroup& g : groups) out << g.label;
    return out;
}

const QStringList kColumns = {u"Por hacer"_s, u"En curso"_s};

QList<TaskGroup> group(const QList<Task>& tasks, const QString& mode, const QStringList& columns = kColumns) {
    const NameOf listName = [](const QString& id) { return u"Lista "_s + id; };
    // Names run against the ids, u1 being Zoe and u2 Ana, so sorting by id instead of by name
    // gives a different order.
    const NameOf memberName = [](const QString& id) {
        return id == u"u1" ? u"Zoe"_s : id == u"u2" ? u"Ana"_s : u"Bea"_s;
    };
    return groupTasks(tasks, mode, columns, listName, memberName, kNow);
}

}  // namespace

TEST(Grouping, UngroupedModesGiveOneSection) {
    const QList<Task> tasks = {due(u"a"_s, 1), task(u"b"_s)};
    // An unknown mode and a null one count as ungrouped rather than as errors.
    for (const QString& mode : {u"none"_s, u"desconocido"_s, QString()}) {
        const QList<TaskGroup> groups = group(tasks, mode);
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(shape(groups), u"all: a b"_s);
        EXPECT_TRUE(groups[0].label.isEmpty());
    }
    // No tasks: one empty section whatever the mode.
    EXPECT_EQ(shape(group({}, u"due"_s)), u"all: "_s);
}

TEST(Grouping, ByDueDate) {
    const QList<TaskGroup> four =
        group({task(u"sin"_s), due(u"en3"_s, 3), due(u"hoy"_s, 0), due(u"ayer"_s, -1)}, u"due"_s);
    // Sections follow a fixed order whatever the order of the tasks, and those without tasks are
    // left out: there is no "Mañana" here.
    EXPECT_EQ(labels(four), (QStringList{u"Vencidas"_s, u"Hoy"_s, u"Próximos 7 días"_s, u"Sin fecha"_s}));
    EXPECT_EQ(shape(four), u"overdue: ayer | today: hoy | week: en3 | none: sin"_s);

    const QList<TaskGroup> ahead =
        group({due(u"en8"_s, 8), due(u"en7"_s, 7), due(u"en1"_s, 1), due(u"en2"_s, 2), due(u"hace30"_s, -30)}, u"due"_s);
    // Day 7 still belongs to the week and day 8 is later. Within a section tasks keep their given
    // order and are not sorted by date, hence en7 before en2.
    EXPECT_EQ(shape(ahead), u"overdue: hace30 | tomorrow: en1 | week: en7 en2 | later: en8"_s);
    EXPECT_EQ(labels(ahead), (QStringList{u"Vencidas"_s, u"Mañana"_s, u"Próximos 7 días"_s, u"Más adelante"_s}));
}

TEST(Grouping, ByImportanceAndList) {
    Task a = task(u"a"_s), b = task(u"b"_s), c = task(u"c"_s);
    b.isImportant = true;
    a.listId = u"L2"_s;
    c.listId = u"L1"_s;
    const QList<TaskGroup> important = group({a, b, c}, u"important"_s);
    EXPECT_EQ(shape(important), u"yes: b | no: a c"_s);
    EXPECT_EQ(labels(important), (QStringList{u"Importantes"_s, u"El resto"_s}));

    const QList<TaskGroup> lists = group({a, b, c}, u"list"_s);
    EXPECT_EQ(shape(lists), u"L2: a | L: b | L1: c"_s);  // order of first appearance
    EXPECT_EQ(labels(lists), (QStringList{u"Lista L2"_s, u"Lista L"_s, u"Lista L1"_s}));
}

TEST(Grouping, ByBoardColumn) {
    Task none = task(u"sin"_s), gone = task(u"borrada"_s), doing = task(u"curso"_s), todo = task(u"hacer"_s);
    gone.bucket = u"Hecho"_s;  // a column that was deleted
    doing.bucket = u"En curso"_s;
    todo.bucket = u"Por hacer"_s;
    const QList<TaskGroup> groups = group({doing, none, gone, todo}, u"bucket"_s);
    // A task without a column, or with one that is gone, lands in the first column, so it stays
    // visible on the board. It keeps its place in the given order there.
    EXPECT_EQ(shape(groups), u"Por hacer: sin borrada hacer | En curso: curso"_s);
    EXPECT_EQ(labels(groups), kColumns);

    // Columns are matched exactly and grouped once each.
    const QList<TaskGroup> custom = group({doing, todo}, u"bucket"_s, {u"Hecho"_s, u"En curso"_s, u"Hecho"_s});
    // "Por hacer" is not among these columns, so that task falls into the first, and the repeated
    // "Hecho" yields a single section.
    EXPECT_EQ(shape(custom), u"Hecho: hacer | En curso: curso"_s);

    // Without columns the default board stands in rather than failing.
    EXPECT_EQ(shape(group({doing, none}, u"bucket"_s, {})), u"Por hacer: sin | En curso: curso"_s);
}

TEST(Grouping, ByFirstLabel) {
    Task both = task(u"ambas"_s), home = task(u"casa"_s), upper = task(u"mayus"_s), bare = task(u"nada"_s);
    // The first label as stored decides, not the first in the alphabet: this task goes under
    // "trabajo" only, though it also carries "casa".
    both.labels = {u"trabajo"_s, u"casa"_s};
    home.labels = {u"casa"_s};
    upper.labels = {u"Zeta"_s};
    const QList<TaskGroup> groups = group({bare, both, home, upper}, u"label"_s);
    // Code-unit order puts upper case first; unlabelled tasks come last.
    EXPECT_EQ(shape(groups), u"#Zeta: mayus | #casa: casa | #trabajo: ambas | : nada"_s);
    EXPECT_EQ(labels(groups), (QStringList{u"#Zeta"_s, u"#casa"_s, u"#trabajo"_s, u"Sin etiqueta"_s}));
}

TEST(Grouping, ByAssigneeSortedByName) {
    Task zoe = task(u"z"_s), ana = task(u"a"_s), nobody = task(u"n"_s), bea = task(u"b"_s);
    zoe.assigneeId = u"u1"_s;
    ana.assigneeId = u"u2"_s;
    bea.assigneeId = u"u0"_s;
    const QList<TaskGroup> groups = group({nobody, zoe, ana, bea}, u"assignee"_s);
    EXPECT_EQ(labels(groups), (QStringList{u"Ana"_s, u"Bea"_s, u"Zoe"_s, u"Sin asignar"_s}));
    // The unassigned section has an empty key and comes last, outside the sort by name.
    EXPECT_EQ(shape(groups), u"u2: a | u0: b | u1: z | : n"_s);
}

TEST(MyDaySuggestions, GroupsFiltersAndOrder) {
    Task overdue = due(u"vencida"_s, -2);
    Task today = due(u"Zanahorias"_s, 0);
    Task todayToo = due(u"apio"_s, 0);
    Task soon = due(u"en3"_s, 3);
    Task beyond = due(u"en4"_s, 4);  // past the horizon and not important
    Task farImportant = due(u"en10"_s, 10);
    farImportant.isImportant = true;
    Task undatedImportant = task(u"sinfecha"_s);
    undatedImportant.isImportant = true;
    Task undated = task(u"nada"_s);
    Task done = due(u"hecha"_s, -1);
    done.completedAt = QDateTime(QDate(2025, 3, 9), QTime(9, 0), Qt::UTC);
    Task inMyDay = due(u"yaesta"_s, 0);
    inMyDay.inMyDay = true;
    Task theirs = due(u"ajena"_s, -1);
    theirs.assigneeId = u"u2"_s;
    Task mine = due(u"mia"_s, 1);
    mine.assigneeId = u"u1"_s;

    // Four tasks must drop out whatever their date: the one without a date or importance, the
    // completed one, the one already in My Day and the one assigned to somebody else. The input
    // order is mixed, so the order expected below has to come from sorting.
    const QList<MyDaySuggestionGroup> groups =
        myDaySuggestions({undatedImportant, farImportant, beyond, soon, today, todayToo, overdue, undated, done, inMyDay,
                          theirs, mine},
                         u"u1"_s, kNow);
    QStringList got;
    for (const MyDaySuggestionGroup& g : groups) {
        QStringList ids;
        for (const Task& t : g.tasks) ids << t.id;
        got << g.label + u": "_s + ids.join(u' ');
    }
    // Tasks due today sort by title without regard to case, apio before Zanahorias. In the next
    // section the date decides, so mia, due in one day, precedes en3. The horizon takes in day 3;
    // later tasks appear only if important, and there a dated task precedes an undated one.
    EXPECT_EQ(got, (QStringList{u"Vencidas: vencida"_s, u"Para hoy: apio Zanahorias"_s, u"Próximos días: mia en3"_s,
                                u"Importantes: en10 sinfecha"_s}));

    // Empty groups are left out.
    const QList<MyDaySuggestionGroup> onlyImportant = myDaySuggestions({undatedImportant, beyond}, u"u1"_s, kNow);
    ASSERT_EQ(onlyImportant.size(), 1);
    EXPECT_EQ(onlyImportant[0].label, u"Importantes"_s);
    EXPECT_TRUE(myDaySuggestions({beyond, undated, done}, u"u1"_s, kNow).isEmpty());
}

namespace {

// The id has to match the listId that task() sets, or the completions would not count for this
// list.
TaskList plainList(const QString& name) {
    TaskList l;
    l.id = u"L"_s;
    l.name = name;
    return l;
}

// A completed top-level task of list L, `minutesAgo` before kNow.
Task doneAgo(double minutesAgo) {
    Task t = task(u"t"_s);
    // Minutes may be fractional: 30.98 becomes 1,858,800 milliseconds, just under 31 minutes.
    t.completedAt = kNow.addMSecs(static_cast<qint64>(-minutesAgo * 60 * 1000)).toUTC();
    return t;
}

// Completions `spacing` minutes apart, the first `startMinutesAgo` before kNow.
QList<Task> run(int count, double startMinutesAgo, double spacing) {
    QList<Task> tasks;
    // The times move forward from the oldest: run(5, 200, 5) gives completions 200, 195, 190, 185
    // and 180 minutes ago.
    for (int i = 0; i < count; ++i) tasks << doneAgo(startMinutesAgo - i * spacing);
    return tasks;
}

}  // namespace

TEST(NoShellsHint, ShoppingListsAndBursts) {
    const double day = 24 * 60;
    const QList<Task> fiveSpread = run(5, 10 * day, day);
    const QList<Task> fourSpread = run(4, 10 * day, day);
    struct Case {
        const char* why;
        QString name;
        QList<Task> tasks;
        bool suggests;
    };
    // A shopping name needs five completions, however far apart. Another name needs two bursts of
    // five. In the last two rows the first burst opens 500 minutes ago; a fifth completion 30.98
    // minutes on still joins it, while one at exactly 31 starts a run of its own and leaves the
    // first at four.
    const Case cases[] = {
        {"shopping, five completions", u"Súper semanal"_s, fiveSpread, true},
        {"shopping, four completions", u"Súper semanal"_s, fourSpread, false},
        {"shopping word inside the name", u"LISTA DE LA COMPRA"_s, fiveSpread, true},
        {"not shopping, spread out", u"Casa"_s, fiveSpread, false},
        {"ten within 20 minutes is one burst", u"Casa"_s, run(10, 300, 2), false},
        {"two bursts an hour apart", u"Casa"_s, run(5, 200, 5) + run(5, 120, 5), true},
        // The run holds instants under 31 minutes after its first one.
        {"fifth at 30 min 59 s", u"Casa"_s, run(4, 500, 5) + QList<Task>{doneAgo(500 - 30.98)} + run(5, 100, 5), true},
        {"fifth at 31 min", u"Casa"_s, run(4, 500, 5) + QList<Task>{doneAgo(500 - 31)} + run(5, 100, 5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(suggestsNoShells(plainList(c.name), c.tasks, kNow), c.suggests) << c.why;
}

TEST(NoShellsHint, OnlyRecentTopLevelCompletionsOfTheList) {
    const double day = 24 * 60;
    // Four completions are one short of the threshold, so a fifth task tips the result only if it
    // is counted.
    const QList<Task> four = run(4, 10 * day, day);
    Task subtask = doneAgo(60);
    subtask.parentId = u"p"_s;
    Task otherList = doneAgo(60);
    otherList.listId = u"M"_s;
    Task open = task(u"abierta"_s);
    const TaskList super = plainList(u"Súper"_s);
    // Exactly 60 days is already too old; the check after the loop shows that one minute less
    // still counts.
    for (const Task& extra : {subtask, otherList, open, doneAgo(60 * day + 1), doneAgo(60 * day)})
        EXPECT_FALSE(suggestsNoShells(super, four + QList<Task>{extra}, kNow));
    EXPECT_TRUE(suggestsNoShells(super, four + QList<Task>{doneAgo(60 * day - 1)}, kNow));
}

TEST(NoShellsHint, NeverForListsThatCannotTakeIt) {
    const QList<Task> five = run(5, 600, 60);
    // Edits a fresh shopping list, so a case differs from the accepted one only in the field it
    // sets.
    const auto with = [](const std::function<void(TaskList&)>& edit) {
        TaskList l = plainList(u"Compra"_s);
        edit(l);
        return l;
    };
    // Without this baseline the refusals below would prove nothing, as they could come from too
    // few completions.
    ASSERT_TRUE(suggestsNoShells(plainList(u"Compra"_s), five, kNow));
    // An editor gets the hint while a viewer, in the loop below, does not.
    EXPECT_TRUE(suggestsNoShells(with([](TaskList& l) { l.role = u"editor"_s; }), five, kNow));
    for (const TaskList& list : {with([](TaskList& l) { l.noShells = true; }),
                                 with([](TaskList& l) { l.isInbox = true; }),
                                 with([](TaskList& l) { l.kind = u"project"_s; }),
                                 with([](TaskList& l) { l.kind = u"group"_s; }),
                                 with([](TaskList& l) { l.kind = u"vision"_s; }),
                                 with([](TaskList& l) { l.role = u"viewer"_s; })})
        EXPECT_FALSE(suggestsNoShells(list, five, kNow)) << list.kind.toStdString() << " " << list.role.toStdString();
}
