/*
 * Checks which tasks a filter definition lets through and which ones count towards its badge, with
 * 2025-03-10 as a fixed today. The rule tables go through runCases, which parses the JSON
 * definition, builds a new task in list L2, applies the row's edit and compares filterMatches with
 * the expected answer. Those rows share one FilterContext made from fixtureLists, so words like
 * week and ids like L1 or A get their meaning there. The tests of the context and of the badge
 * build their own objects instead, to control the clock, the list lookup or the completion.
 */
#include "core/task_filter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace verdanel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Today is Monday 2025-03-10.
// L1: a list in area A; L2: a list without an area; P: a seed project (no status) with 5 of 8
// tasks done and a target on 2025-03-15; P2: a growing project; G and V: a group and a vision.
// X is a list the user does not have.
QList<TaskList> fixtureLists() {
    TaskList l1;
    l1.id = u"L1"_s;
    l1.groupId = u"A"_s;
    TaskList l2;
    l2.id = u"L2"_s;
    TaskList p;
    p.id = u"P"_s;
    p.kind = u"project"_s;
    // The two counts add up to the 8 tasks behind the progress rows; changing either one moves the
    // percentage those rows are tuned to.
    p.openCount = 3;
    p.doneCount = 5;
    // Five days after today, so the target lies inside the week window and is not overdue.
    p.targetDate = QDate(2025, 3, 15);
    TaskList p2;
    p2.id = u"P2"_s;
    p2.kind = u"project"_s;
    p2.status = u"growing"_s;
    TaskList g;
    g.id = u"G"_s;
    g.kind = u"group"_s;
    TaskList v;
    v.id = u"V"_s;
    v.kind = u"vision"_s;
    // The order matters: ContextDaysAndListLookup takes the project P from this list by its index
    // 2.
    return {l1, l2, p, p2, g, v};
}

// The user id given here is what the assignee word "me" stands for in the rows, so "u1" matches it
// and "u2" does not.
FilterContext fixtureContext() { return FilterContext::withLists(u"u1"_s, u"2025-03-10"_s, fixtureLists()); }

// The defaults are chosen to miss most conditions: no labels, assignee, due date or rule are set,
// the title does not contain "pan", and the creation lies 68 days before today, outside both the
// week and the month window.
Task taskIn(const QString& listId) {
    Task t;
    t.id = u"t"_s;
    t.listId = listId;
    t.title = u"Tarea"_s;
    t.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    return t;
}

// Repeats the date of fixtureContext. The two must stay equal, or the offsets in the due rows no
// longer count from the context's today.
QDate day(int offset) { return QDate(2025, 3, 10).addDays(offset); }

// Naming UTC keeps the instant the same whatever time zone the tests run in.
QDateTime utc(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); }

struct Case {
    const char* def;  // JSON form of the definition
    std::function<void(Task&)> edit;
    bool matches;
};

// Uses EXPECT, so a failing row is reported with its definition and list while the remaining rows
// still run.
void runCases(const std::initializer_list<Case>& cases) {
    const FilterContext ctx = fixtureContext();
    for (const Case& c : cases) {
        // A new task for each row keeps one row's edit from leaking into the next.
        Task t = taskIn(u"L2"_s);
        // A row with nullptr as its edit holds an empty std::function, and calling that would
        // throw std::bad_function_call.
        if (c.edit) c.edit(t);
        EXPECT_EQ(filterMatches(FilterDef::fromJson(QString::fromUtf8(c.def)), t, ctx), c.matches)
            << c.def << " on a task of list " << t.listId.toStdString();
    }
}

// The returned lambda keeps only the pointer, which stays valid because the rows pass string
// literals.
const auto inList = [](const char* id) { return [id](Task& t) { t.listId = QString::fromLatin1(id); }; };

}  // namespace

// Covers an unknown list, an empty list id and a task completed years ago: with no conditions
// there is nothing for them to fail, not even an implied "open only".
TEST(TaskFilter, EmptyDefinitionMatchesEveryTask) {
    const FilterContext ctx = fixtureContext();
    Task done = taskIn(u"L1"_s);
    done.completedAt = utc(2020, 1, 1, 0, 0);
    for (const Task& t : {taskIn(u"L1"_s), taskIn(u"X"_s), taskIn(QString()), done})
        EXPECT_TRUE(filterMatches(FilterDef::empty(), t, ctx));
}

TEST(TaskFilter, ListsAreasAndKind) {
    // The kind "list" covers known lists that are not projects, so the group G and the vision V
    // count too. The unknown list X fails both kinds because there is no record to judge, yet the
    // unknown word "otro" sets no condition and lets even X through.
    runCases({
        {R"({"lists":["L1"]})", inList("L1"), true},
        {R"({"lists":["L1"]})", inList("L2"), false},
        {R"({"lists":["A"]})", inList("L1"), true},  // an area takes in its lists
        {R"({"lists":["A"]})", inList("L2"), false},
        {R"({"lists":["X"]})", inList("X"), true},  // the id itself, even for a list the user lacks
        {R"({"lists":["A"]})", inList("X"), false},
        {R"({"areas":["A"]})", inList("L1"), true},
        {R"({"areas":["A"]})", inList("L2"), false},
        {R"({"areas":["L1"]})", inList("L1"), false},  // a list id is not an area
        {R"({"areas":["A"]})", inList("X"), false},
        {R"({"kind":"project"})", inList("P"), true},
        {R"({"kind":"project"})", inList("L1"), false},
        {R"({"kind":"project"})", inList("X"), false},
        {R"({"kind":"list"})", inList("L1"), true},
        {R"({"kind":"list"})", inList("G"), true},
        {R"({"kind":"list"})", inList("V"), true},
        {R"({"kind":"list"})", inList("P"), false},
        {R"({"kind":"list"})", inList("X"), false},
        {R"({"kind":"otro"})", inList("X"), true},
    });
}

TEST(TaskFilter, ProjectStageProgressAndTarget) {
    // Both progress bounds are inclusive: 63 satisfies [0,63] as well as [63,100]. Stage, progress
    // and target first need a known project, which is why L1 fails even the full range [0,100] and
    // X fails a target of "none".
    runCases({
        {R"({"statuses":["seed"]})", inList("P"), true},  // no status reads as seed
        {R"({"statuses":["growing"]})", inList("P"), false},
        {R"({"statuses":["dormant","growing"]})", inList("P2"), true},
        {R"({"statuses":["seed"]})", inList("L1"), false},  // not a project
        {R"({"statuses":["seed"]})", inList("X"), false},
        // 5 of 8 done is 0.625, which reads as 63 percent.
        {R"({"progress":[0,63]})", inList("P"), true},
        {R"({"progress":[0,62]})", inList("P"), false},
        {R"({"progress":[63,100]})", inList("P"), true},
        {R"({"progress":[64,100]})", inList("P"), false},
        {R"({"progress":[0,100]})", inList("L1"), false},
        {R"({"target":"week"})", inList("P"), true},
        {R"({"target":"overdue"})", inList("P"), false},
        {R"({"target":"none"})", inList("P2"), true},
        {R"({"target":"none"})", inList("X"), false},
    });
}

TEST(TaskFilter, LabelsAssigneeAndFlags) {
    const auto labelled = [](Task& t) { t.labels = {u"trabajo"_s, u"casa"_s}; };
    const auto assigned = [](const char* id) { return [id](Task& t) { t.assigneeId = QString::fromLatin1(id); }; };
    // One shared label is enough: "casa" matches although the task lacks "otra". An assignee that
    // is neither "me" nor "none" is compared as a plain id, and an unassigned task is never "me".
    runCases({
        {R"({"labels":["casa","otra"]})", labelled, true},
        {R"({"labels":["otra"]})", labelled, false},
        {R"({"labels":["casa"]})", nullptr, false},
        {R"({"assignee":"me"})", assigned("u1"), true},
        {R"({"assignee":"me"})", assigned("u2"), false},
        {R"({"assignee":"me"})", nullptr, false},
        {R"({"assignee":"none"})", nullptr, true},
        {R"({"assignee":"none"})", assigned("u1"), false},
        {R"({"assignee":"u2"})", assigned("u2"), true},
        {R"({"assignee":"u2"})", assigned("u1"), false},
        {R"({"important":true})", [](Task& t) { t.isImportant = true; }, true},
        {R"({"important":true})", nullptr, false},
        {R"({"my_day":true})", [](Task& t) { t.inMyDay = true; }, true},
        {R"({"my_day":true})", nullptr, false},
        {R"({"reminder":true})", [](Task& t) { t.hasReminder = true; }, true},
        {R"({"reminder":true})", nullptr, false},
        // Conditions combine with AND.
        {R"({"important":true,"my_day":true})", [](Task& t) { t.isImportant = true; }, false},
    });
}

TEST(TaskFilter, DueDateWords) {
    const auto due = [](int offset) { return [offset](Task& t) { t.dueDate = day(offset); }; };
    // The windows have a last day but no first one. "week" ends at today plus 7, so 17 March
    // matches, 18 March does not, and a task 30 days late still does. Each window needs a due
    // date, while the unknown word "pronto" sets no condition and accepts a task without one.
    runCases({
        {R"({"due":"overdue"})", due(-1), true},
        {R"({"due":"overdue"})", due(0), false},
        {R"({"due":"overdue"})", nullptr, false},
        {R"({"due":"today"})", due(-1), true},  // overdue tasks are due today too
        {R"({"due":"today"})", due(0), true},
        {R"({"due":"today"})", due(1), false},
        {R"({"due":"week"})", due(-30), true},
        {R"({"due":"week"})", due(7), true},
        {R"({"due":"week"})", due(8), false},
        {R"({"due":"month"})", due(30), true},  // 2025-04-09
        {R"({"due":"month"})", due(31), false},
        {R"({"due":"any"})", due(400), true},
        {R"({"due":"any"})", nullptr, false},
        {R"({"due":"none"})", nullptr, true},
        {R"({"due":"none"})", due(0), false},
        {R"({"due":"pronto"})", nullptr, true},
    });
}

TEST(TaskFilter, RepeatWords) {
    const auto rule = [](const char* text) { return [text](Task& t) { t.recurrence = QString::fromLatin1(text); }; };
    // A completed occurrence whose rule was taken off keeps its series.
    const auto seriesOnly = [](Task& t) { t.seriesId = u"s1"_s; };
    // A series id alone satisfies "series" and rules out "none", but "any" and the frequency words
    // need a rule that parses. The frequency word ignores the other parts, so a rule for every
    // second week is still "weekly".
    runCases({
        {R"({"repeat":"none"})", nullptr, true},
        {R"({"repeat":"none"})", rule("FREQ=DAILY"), false},
        {R"({"repeat":"none"})", seriesOnly, false},
        {R"({"repeat":"none"})", rule("cada día"), true},  // text that does not parse is no rule
        {R"({"repeat":"series"})", seriesOnly, true},
        {R"({"repeat":"series"})", rule("FREQ=MONTHLY"), true},
        {R"({"repeat":"series"})", nullptr, false},
        {R"({"repeat":"weekly"})", rule("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE"), true},
        {R"({"repeat":"weekly"})", rule("FREQ=DAILY"), false},
        {R"({"repeat":"yearly"})", rule("FREQ=YEARLY"), true},
        {R"({"repeat":"daily"})", seriesOnly, false},
        {R"({"repeat":"any"})", rule("FREQ=DAILY"), true},
        {R"({"repeat":"any"})", rule("cada día"), false},
        {R"({"repeat":"any"})", seriesOnly, false},
        {R"({"repeat":true})", rule("FREQ=DAILY"), true},  // the older form of "any"
    });
}

TEST(TaskFilter, StateCreationAndText) {
    const auto completed = [](QDateTime at) { return [at](Task& t) { t.completedAt = at; }; };
    const auto created = [](QDateTime at) { return [at](Task& t) { t.createdAt = at; }; };
    // The windows open at 00:00 UTC of their first day: 3 March for done7 and week (10 minus 7), 8
    // February for month (30 days back). The completion built without a zone is in local time, so
    // that row needs the tests to run in a zone ahead of UTC, such as Madrid. Text is trimmed,
    // compared without regard to case and sought in both title and notes; blank text sets no
    // condition.
    runCases({
        {R"({"state":"open"})", nullptr, true},
        {R"({"state":"open"})", completed(utc(2025, 3, 9, 10, 0)), false},
        {R"({"state":"done"})", completed(utc(2020, 1, 1, 0, 0)), true},
        {R"({"state":"done"})", nullptr, false},
        {R"({"state":"done7"})", completed(utc(2025, 3, 3, 0, 0)), true},
        // 00:30 on 3 March in Madrid is still 2 March in UTC, which counts.
        {R"({"state":"done7"})", completed(QDateTime(QDate(2025, 3, 3), QTime(0, 30))), false},
        {R"({"state":"done7"})", nullptr, false},
        {R"({"state":"todo"})", completed(utc(2020, 1, 1, 0, 0)), true},
        {R"({"created":"week"})", created(utc(2025, 3, 3, 8, 0)), true},
        {R"({"created":"week"})", created(utc(2025, 3, 2, 23, 59)), false},
        {R"({"created":"month"})", created(utc(2025, 2, 8, 0, 0)), true},
        {R"({"created":"month"})", created(utc(2025, 2, 7, 23, 0)), false},
        {R"({"created":"week"})", created(QDateTime()), false},  // an unknown creation is not recent
        {R"({"text":" Pan "})", [](Task& t) { t.notes = u"PAN integral"_s; }, true},
        {R"({"text":"pan"})", [](Task& t) { t.title = u"Comprar Pan"_s; }, true},
        {R"({"text":"pan"})", nullptr, false},
        {R"({"text":"   "})", nullptr, true},
    });
}

TEST(TaskFilter, ContextDaysAndListLookup) {
    // The clock stands on a different day from the given today, so the results show which of the
    // two a context used.
    FakeClock clock(QDateTime(QDate(2025, 3, 30), QTime(12, 0)));
    const FilterContext given(u"u1"_s, u"2025-03-10"_s, nullptr, clock);
    EXPECT_EQ(given.plusDays(30), u"2025-04-09"_s);
    // Ten days before 10 March is 28 February, since 2025 is not a leap year.
    EXPECT_EQ(given.plusDays(-10), u"2025-02-28"_s);

    // A today that does not read falls back to the clock's local date.
    const FilterContext unreadable(u"u1"_s, u"hoy"_s, nullptr, clock);
    EXPECT_EQ(unreadable.plusDays(0), u"2025-03-30"_s);
    EXPECT_EQ(unreadable.plusDays(1), u"2025-03-31"_s);  // across the change to summer time

    // Without a lookup no list is known: list conditions fail, the rest still apply.
    EXPECT_FALSE(filterMatches(FilterDef::fromJson(u"{\"kind\":\"list\"}"_s), taskIn(u"L1"_s), given));
    // The lists condition compares the task's own list id, so it needs no list record.
    EXPECT_TRUE(filterMatches(FilterDef::fromJson(u"{\"lists\":[\"L1\"]}"_s), taskIn(u"L1"_s), given));

    int lookups = 0;
    // A copy, because fixtureLists returns a temporary. It has to outlive the context, whose
    // lookup hands out a pointer to it.
    const TaskList project = fixtureLists().at(2);
    const FilterContext custom(u"u1"_s, u"2025-03-10"_s, [&](const QString& id) -> const TaskList* {
        ++lookups;
        return id == u"P" ? &project : nullptr;
    });
    EXPECT_TRUE(filterMatches(FilterDef::fromJson(u"{\"statuses\":[\"seed\"],\"kind\":\"project\"}"_s),
                              taskIn(u"P"_s), custom));
    // Two conditions ask about the list, yet it is looked up once for the task.
    EXPECT_EQ(lookups, 1);
}

TEST(TaskFilter, BadgeCountsByState) {
    Task open = taskIn(u"L1"_s);
    Task done = taskIn(u"L1"_s);
    done.completedAt = utc(2025, 3, 9, 10, 0);
    struct BadgeCase {
        const char* def;
        bool countsOpen;
        bool countsDone;
    };
    // Only the state decides: the last row asks for important tasks, yet the open one counts
    // although it is not important. "done" and "done7" count completed tasks; a missing or unknown
    // state counts open ones.
    for (const BadgeCase& c : {BadgeCase{"{}", true, false}, BadgeCase{R"({"state":"open"})", true, false},
                               BadgeCase{R"({"state":"done"})", false, true},
                               BadgeCase{R"({"state":"done7"})", false, true},
                               BadgeCase{R"({"state":"otro","important":true})", true, false}}) {
        const FilterDef def = FilterDef::fromJson(QString::fromLatin1(c.def));
        EXPECT_EQ(countsForBadge(def, open), c.countsOpen) << c.def;
        EXPECT_EQ(countsForBadge(def, done), c.countsDone) << c.def;
    }
}
