// The Gantt view's pure model: zoom steps and pinching, the geometry of each scale, the month
// band and the labelled days, rows and their order, each row's shape, and what drags and the bar
// sheet write.
#include "ui/views/gantt_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// Feeds hand-built tasks and lists to the Gantt model's functions and compares the values they
// return, with no widget or store involved. GanttModel::compute turns inputs into rows, range and
// texts, ganttGeometry turns a scale and a range into pixels, and ganttShape joins the two for one
// row and an optional drag. The commit and sheet functions only describe a write, so a test that
// needs a follow-up step applies it by hand. The current time is part of the inputs, so results do
// not depend on the real date. Pinches and drags keep state between calls, so the order of their
// calls matters.
const QDate kToday(2025, 5, 1);  // a Thursday

// The id doubles as the title, which is why ids turn up in the expected tooltips. A missing date
// is passed as {}, and most of the cases below turn on which of the two is missing.
Task task(const QString& id, std::optional<QDate> start, std::optional<QDate> due) {
    Task t;
    t.id = id;
    t.listId = QStringLiteral("L");
    t.title = id;
    t.startDate = start;
    t.dueDate = due;
    return t;
}

// The columns become the phases in the order given, and a task's bucket is matched to them by
// name.
TaskList editableList(QStringList columns = {}) {
    TaskList l;
    l.id = QStringLiteral("L");
    l.name = QStringLiteral("Obra");
    l.role = QStringLiteral("owner");
    l.columns = std::move(columns);
    return l;
}

// Passing nullopt stands for a smart view, which has no list of its own. The lookup table still
// gets an entry for "L", so that the tasks' own list can be found.
GanttInputs inputs(QList<Task> tasks, std::optional<TaskList> list = editableList()) {
    GanttInputs in;
    in.tasks = std::move(tasks);
    in.list = list;
    in.now = QDateTime(kToday, QTime(10, 0));
    in.lists.insert(QStringLiteral("L"), list ? list : std::optional<TaskList>(editableList()));
    return in;
}

// Puts group headings in brackets and shows tasks by id, so one comparison covers the grouping,
// the order and which rows are hidden.
QStringList rowNames(const GanttModel& m) {
    QStringList out;
    for (const GanttRow& r : m.rows) out << (r.group ? u'[' + r.label + u']' : r.task.id);
    return out;
}

// Stands in for measuring text: a title is 100 px wide whatever the font, so the tests of fit and
// side give the same result on any machine.
double width100(const QString&, double) { return 100; }

}  // namespace

// The fixed scales are 9, 22 and 44 px a day for quarter, month and week. A step from one of them
// goes to its neighbour. From fit, the scale must differ from the current width by more than a
// tenth: at 30 px, zooming in looks above 33 and finds 44, zooming out looks below 27 and finds
// 22.
TEST(GanttModelTest, ZoomStepsFollowTheFixedScalesByWidth) {
    struct Case {
        GanttScale from;
        int step;
        double dayWidth;
        GanttScale to;
    } cases[] = {
        {GanttScale::quarter, -1, 9, GanttScale::fit},     // out of the narrowest: fit
        {GanttScale::week, +1, 44, GanttScale::week},      // in on the widest stays
        {GanttScale::month, +1, 22, GanttScale::week},
        {GanttScale::month, -1, 22, GanttScale::quarter},
        {GanttScale::fit, +1, 30, GanttScale::week},       // 44 > 33
        {GanttScale::fit, -1, 30, GanttScale::month},      // 22 < 27, the last such
        {GanttScale::fit, -1, 5, GanttScale::quarter},     // none below 4.5: the fallback
        {GanttScale::fit, +1, 44, GanttScale::week},       // none above 48.4: the fallback
        {GanttScale::fit, +1, 8, GanttScale::quarter},     // 9 > 8.8
    };
    for (const Case& c : cases)
        EXPECT_EQ(ganttZoomStep(c.from, c.step, c.dayWidth), c.to)
            << ganttScaleName(c.from).toStdString() << " " << c.step << " at " << c.dayWidth;
}

// The distance between the pointers is compared with a base, and the base moves to the current
// distance after each zoom. One long pinch can therefore zoom several times, while small movements
// around the base do nothing.
TEST(GanttModelTest, APinchZoomsOnceEachTimeTheDistanceGrowsOrShrinksEnough) {
    GanttPinch pinch;
    pinch.down(1, {0, 0});
    EXPECT_EQ(pinch.move(1, {0, 0}), std::nullopt);  // one pointer never zooms
    pinch.down(2, {100, 0});
    EXPECT_EQ(pinch.move(2, {100, 0}), std::nullopt);  // sets the base
    EXPECT_EQ(pinch.move(2, {120, 0}), std::nullopt);  // 1.2
    EXPECT_EQ(pinch.move(2, {131, 0}), 1);             // 1.31: in, and the base becomes 131
    // 140 / 131 is about 1.07. Measured from the first base of 100 it would be 1.4 and zoom again,
    // so this shows that the base has moved.
    EXPECT_EQ(pinch.move(2, {140, 0}), std::nullopt);
    EXPECT_EQ(pinch.move(2, {100, 0}), -1);            // 100 / 131 < 0.77
    // Lifting either pointer forgets the base. The other one can then move any distance without
    // zooming, and a new pinch starts from its own distance.
    pinch.up(1);
    EXPECT_EQ(pinch.base(), std::nullopt);
    EXPECT_EQ(pinch.move(2, {10, 0}), std::nullopt);
}

TEST(GanttModelTest, GeometryOfEachScale) {
    // The range starts today. Fit adds 6 days to the difference between the ends and begins 2 days
    // early; the fixed scales add 29 and begin 7 days early. So 13 days become 19 in fit and 42 in
    // week.
    const QDate start = kToday;
    struct Case {
        const char* name;
        GanttScale scale;
        QDate end;
        double available;
        qint64 totalDays;
        double dayWidth;
        QDate origin;
    } cases[] = {
        // 19 days at 52.6 would exceed 44: 44 wide, and days enough to fill the width.
        {"fit, 13 days in 1000", GanttScale::fit, start.addDays(13), 1000, 23, 44, start.addDays(-2)},
        {"fit, a year in 800", GanttScale::fit, start.addDays(365), 800, 371, 5, start.addDays(-2)},
        {"fit, 40 days in 900", GanttScale::fit, start.addDays(40), 900, 46, 900.0 / 46, start.addDays(-2)},
        {"week, narrow", GanttScale::week, start.addDays(13), 1000, 42, 44, start.addDays(-7)},
        {"week fills the width", GanttScale::week, start.addDays(1), 2000, 46, 44, start.addDays(-7)},
        {"quarter", GanttScale::quarter, start.addDays(100), 600, 129, 9, start.addDays(-7)},
    };
    // Limits decide several cases. A year in 800 px would give 371 days of about 2.2 px, so the
    // day is held at 5 and the chart exceeds the width. Week with 30 days covers only 1320 of 2000
    // px, so it grows to 46 days, the first count that fills it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GanttGeometry g = ganttGeometry(c.scale, start, c.end, kToday, c.available);
        EXPECT_EQ(g.totalDays, c.totalDays);
        EXPECT_DOUBLE_EQ(g.dayWidth, c.dayWidth);
        EXPECT_EQ(g.origin, c.origin);
        EXPECT_DOUBLE_EQ(g.chartWidth, double(g.totalDays) * g.dayWidth);
        EXPECT_DOUBLE_EQ(g.todayX, g.xOf(kToday));
    }
    // 300 less the 260 of labels would leave 40, so the minimum of 200 applies. In the wide case 2
    // px more than the labels are taken off: 1000 - 260 - 2 = 738.
    EXPECT_EQ(ganttAvailableWidth(300, 260), 200);
    EXPECT_EQ(ganttAvailableWidth(1000, 260), 738);

    // The far ends of the calendar give a long chart, never an invalid one.
    const GanttGeometry far = ganttGeometry(GanttScale::week, QDate(1, 1, 1), QDate(9999, 12, 31), kToday, 800);
    // About 3.65 million days at 44 px come to some 161 million px, well below the largest 32-bit
    // int, so the position can still be turned into widget coordinates.
    EXPECT_GT(far.totalDays, 3'600'000);
    EXPECT_LT(far.chartWidth, 2'147'483'647.0);
    // Forty days touch two months, or three when a whole month falls inside. Building the segments
    // for the entire chart would give about 120,000.
    const qsizetype asked = ganttMonthSegments(far, 1000, 1040).size();  // only the months asked for
    EXPECT_TRUE(asked == 2 || asked == 3) << asked;
}

TEST(GanttModelTest, MonthSegmentsStartAtTheOriginAndAreLabelledByWidth) {
    // 30 May .. 2 June at 9 and 22 px a day: a month of 2 days, then June.
    for (double dayWidth : {9.0, 22.0}) {
        GanttGeometry g;
        // The origin lies near the end of May, so the first segment holds only the 2 days left of
        // that month and not its 31. The remaining 30 of the 32 days are June.
        g.origin = QDate(2025, 5, 30);
        g.dayWidth = dayWidth;
        g.totalDays = 32;
        const QList<GanttMonthSegment> s = ganttMonthSegments(g);
        ASSERT_EQ(s.size(), 2);
        EXPECT_EQ(s[0].start, QDate(2025, 5, 30));
        EXPECT_EQ(s[0].days, 2);
        // The label depends on the segment's width in pixels: none at 18, the short month at 44,
        // and the full name with the year once there is ample room.
        EXPECT_EQ(s[0].label, dayWidth == 9 ? QString() : QStringLiteral("May"));  // 18 px, 44 px
        EXPECT_EQ(s[1].start, QDate(2025, 6, 1));
        EXPECT_EQ(s[1].days, 30);
        EXPECT_DOUBLE_EQ(s[1].x, 2 * dayWidth);
        EXPECT_EQ(s[1].label, QStringLiteral("Junio 2025"));  // 270 px and more
    }
    // 30 days at 1.5 px make 45 px, so even a whole month gets its short name when the scale is
    // small.
    GanttGeometry g{QDate(2025, 9, 1), 30, 1.5};
    EXPECT_EQ(ganttMonthSegments(g).value(0).label, QStringLiteral("Sept"));  // 45 px: short, no dot
}

// A day's label depends on the width of a day and on its distance from the marked days, so the
// cases vary one of the two at a time.
TEST(GanttModelTest, LabelledDays) {
    const GanttMarks marks{kToday, QDate(2025, 5, 20), QDate(2025, 5, 30)};
    // Binds the marks shared by most cases: today on Thursday 1 May, the start on Tuesday 20 May
    // and the target on Friday 30 May.
    auto label = [&](const QDate& d, double w) { return ganttDayLabel(d, w, marks); };
    // At 9 px: Mondays only, unless a marked day lies closer than 22 px.
    EXPECT_FALSE(label(QDate(2025, 5, 7), 9));                       // a Wednesday
    EXPECT_TRUE(label(QDate(2025, 4, 28), 9).has_value()) << "Monday 3 days before today, 27 px";
    EXPECT_TRUE(label(QDate(2025, 5, 5), 9).has_value());            // Monday 4 days after today
    // 19 May is a Monday, but it lies 9 px from the marked 20 May and the two labels would
    // overlap, so the marked day wins.
    EXPECT_FALSE(label(QDate(2025, 5, 19), 9).has_value());          // 1 day before the start
    // Today is moved to a Wednesday, two days after Monday 5 May. At 9 px that is 18 px, under the
    // 22 needed, so the Monday gives way to it.
    const GanttMarks monday{QDate(2025, 5, 7), std::nullopt, std::nullopt};
    EXPECT_FALSE(ganttDayLabel(QDate(2025, 5, 5), 9, monday)) << "18 px from today";
    EXPECT_TRUE(ganttDayLabel(QDate(2025, 5, 12), 9, GanttMarks{QDate(2025, 5, 9), {}, {}})) << "27 px";
    // Every day from 18 px, with the weekday letter from 40.
    EXPECT_EQ(label(QDate(2025, 5, 7), 22)->letter, QString());
    // X is the usual Spanish letter for miércoles, which keeps it apart from the M of martes.
    EXPECT_EQ(label(QDate(2025, 5, 7), 44)->letter, QStringLiteral("X"));
    EXPECT_EQ(label(QDate(2025, 5, 10), 22)->tone, GanttDayTone::weekend);
    // Marked days, and today winning over the target while keeping its key and tooltip.
    EXPECT_EQ(label(kToday, 9)->tone, GanttDayTone::today);
    // 20 May is a Tuesday, which would have no label at 9 px. It gets one because it is marked,
    // along with a key and a tooltip of its own.
    const auto start = label(QDate(2025, 5, 20), 9);
    EXPECT_EQ(start->key, QStringLiteral("gantt-inicio"));
    EXPECT_EQ(start->tooltip, QStringLiteral("Inicio del proyecto: martes 20 de mayo"));
    // Today is the target as well. The colour can show only one of them, so today takes it and the
    // key and tooltip still tell of the target.
    const auto both = ganttDayLabel(kToday, 9, GanttMarks{kToday, {}, kToday});
    EXPECT_EQ(both->tone, GanttDayTone::today);
    EXPECT_EQ(both->key, QStringLiteral("gantt-objetivo"));
    EXPECT_EQ(both->tooltip, QStringLiteral("Objetivo del proyecto: jueves 1 de mayo"));
}

TEST(GanttModelTest, EffectiveRangesAndTheSpan) {
    const QDate d3 = kToday.addDays(3), d10 = kToday.addDays(10);
    Task parent = task("p", {}, {});
    parent.subtaskCount = 2;
    // One subtask has only a start, one only a due date and one neither. The parent's range has to
    // be put together from different subtasks, and the undated one must not disturb it.
    const QList<Task> subs{task("s1", d3, {}), task("s2", {}, d10), task("s3", {}, {})};
    EXPECT_EQ(ganttEffectiveRange(parent, &subs), (GanttRange{d3, d10}));
    // A single date of the task's own is enough to ignore the subtasks; the missing start stays
    // empty and is not filled in from them.
    EXPECT_EQ(ganttEffectiveRange(task("x", {}, d3), &subs), (GanttRange{{}, d3}));  // own date: no subtasks
    EXPECT_EQ(ganttEffectiveRange(task("x", d10, d3), nullptr), (GanttRange{d3, d10}));  // swapped
    EXPECT_TRUE(ganttEffectiveRange(task("x", {}, {}), nullptr).isEmpty());

    // Empty: the span is today .. today + 13.
    const GanttModel empty = GanttModel::compute(inputs({}));
    EXPECT_EQ(empty.rangeStart, kToday);
    // Counting both ends this is 14 days, so an empty project still has a chart to draw.
    EXPECT_EQ(empty.rangeEnd, kToday.addDays(13));
    EXPECT_TRUE(empty.rows.isEmpty());

    // The task with the widest dates sets both ends of the range here, since the parent's 3 to 10
    // days lie inside it. The undated task has no place in the chart and goes to the tray list.
    GanttInputs in = inputs({parent, task("u", {}, {}), task("late", kToday.addDays(-30), kToday.addDays(40))});
    in.subtasks.insert("p", subs);
    const GanttModel m = GanttModel::compute(in);
    EXPECT_EQ(m.rangeStart, kToday.addDays(-30));
    EXPECT_EQ(m.rangeEnd, kToday.addDays(40));
    ASSERT_EQ(m.unscheduled.size(), 1);
    EXPECT_EQ(m.unscheduled[0].id, "u");
}

// The names are out of order on purpose: within a phase the rows follow the start date, or the due
// date when there is no start. Task a has no bucket and c an unknown one, so both land in the
// first phase.
TEST(GanttModelTest, RowsAreGroupedByPhaseAndOrderedByStart) {
    Task a = task("a", kToday.addDays(5), kToday.addDays(6));
    Task b = task("b", {}, kToday.addDays(2));  // by its due date
    b.bucket = QStringLiteral("Revisar");
    Task c = task("c", kToday.addDays(1), {});
    c.bucket = QStringLiteral("no existe");  // the first phase
    Task done = task("d", kToday, kToday);
    done.completedAt = QDateTime(kToday, QTime(8, 0));
    Task parent = task("p", kToday.addDays(3), kToday.addDays(4));
    parent.subtaskCount = 2;
    Task s1 = task("s1", {}, {});
    s1.parentId = "p";
    Task s2 = task("s2", {}, {});
    s2.parentId = "p";
    s2.completedAt = done.completedAt;

    GanttInputs in = inputs({a, b, c, done, parent}, editableList({"Por hacer", "Revisar"}));
    in.subtasks.insert("p", {s1, s2});
    // Only an expanded parent shows its subtasks, directly below it and outside the order by date.
    in.expanded = {"p"};
    GanttModel m = GanttModel::compute(in);
    // In the first phase the starts are 1, 3 and 5 days from today for c, p and a. The completed
    // task d and the completed subtask s2 are hidden.
    EXPECT_EQ(rowNames(m), (QStringList{"[Por hacer]", "c", "p", "s1", "a", "[Revisar]", "b"}));
    EXPECT_EQ(m.completedLabel, QStringLiteral("Hechas (1)"));
    // Two headings of 34 px, five task rows of 40 and the add row of 40 make 308.
    EXPECT_EQ(m.rowsHeight, 2 * 34 + 5 * 40 + 40);  // and the add row
    EXPECT_EQ(m.lengthLabel(m.rows[3]), QStringLiteral("hito"));  // an undated subtask

    in.showCompleted = true;
    m = GanttModel::compute(in);
    EXPECT_EQ(rowNames(m), (QStringList{"[Por hacer]", "c", "p", "s1", "s2", "a", "[Revisar]", "b", "[Hecho]", "d"}));
    EXPECT_EQ(m.completedLabel, QStringLiteral("Hechas"));
    // Row 8 is the heading of the completed tasks. They form no phase of the list, so it has the
    // index -1, and code that uses a row's phase as an index must allow for that.
    EXPECT_EQ(m.rows[8].phase, -1);

    // Without phases there is one order by date: d today, then c, b, p and a after 1, 2, 3 and 5
    // days. Collapsing the parent removes both subtasks.
    in.byPhase = false;
    in.expanded.clear();
    EXPECT_EQ(rowNames(GanttModel::compute(in)), (QStringList{"d", "c", "b", "p", "a"}));

    // No list (a smart view): no grouping, no "Por fase", no add row, default phases.
    GanttInputs smart = inputs({a, b}, std::nullopt);
    // Grouping is asked for but has no effect, since without a list there are no columns to group
    // by.
    smart.byPhase = true;
    const GanttModel s = GanttModel::compute(smart);
    EXPECT_EQ(rowNames(s), (QStringList{"b", "a"}));
    EXPECT_FALSE(s.phaseToggle);
    EXPECT_FALSE(s.addRow);
    EXPECT_EQ(s.phases, (QStringList{"Por hacer", "En curso"}));
}

TEST(GanttModelTest, SummaryAndTrayHint) {
    TaskList l = editableList();
    l.startDate = QDate(2025, 4, 3);
    l.targetDate = kToday.addDays(9);
    Task late = task("v", {}, kToday.addDays(-1));
    GanttModel m = GanttModel::compute(inputs({late, task("b", kToday, kToday.addDays(1)), task("u", {}, {})}, l));
    // The target is 9 days away, on 10 May. Only the two dated tasks are counted; the undated one
    // is dealt with by the tray hint. The task due yesterday is the overdue one.
    EXPECT_EQ(m.summary, QStringLiteral("Inicio 3 abr · objetivo 10 may · faltan 9 días · 2 tareas · 1 vencida"));
    EXPECT_EQ(m.trayHint, QStringLiteral("Arrástralas al día en que empiezan, o tócalas para empezar hoy"));

    struct Case {
        int days;
        const char* text;
    } cases[] = {{0, "el objetivo es hoy"}, {1, "falta 1 día"}, {-1, "objetivo pasado hace 1 día"},
                 {-4, "objetivo pasado hace 4 días"}};
    // The cases cover the changes in wording: the day itself, singular against plural, and the
    // past. Only a part of the text is compared because the summary has other pieces too.
    for (const Case& c : cases) {
        l.startDate.reset();
        l.targetDate = kToday.addDays(c.days);
        EXPECT_THAT(GanttModel::compute(inputs({}, l)).summary.toStdString(), ::testing::HasSubstr(c.text));
    }
    GanttInputs narrow = inputs({});
    // The narrow form has no label column, so its width is 0, and its hint offers only the tap.
    // Without the right to edit there is nothing to offer and the hint is empty.
    narrow.wide = false;
    EXPECT_EQ(GanttModel::compute(narrow).trayHint, QStringLiteral("Tócalas para empezar hoy"));
    EXPECT_EQ(GanttModel::compute(narrow).labelWidth, 0);
    narrow.canEdit = false;
    EXPECT_EQ(GanttModel::compute(narrow).trayHint, QString());
}

TEST(GanttModelTest, ShapesColoursAndTitles) {
    TaskList l = editableList({"A", "B", "C", "D", "E", "F"});
    Task bar = task("bar", kToday.addDays(2), kToday.addDays(4));
    Task due = task("due", {}, kToday.addDays(2));
    Task same = task("same", kToday.addDays(2), kToday.addDays(2));
    Task start = task("start", kToday.addDays(2), {});
    Task late = task("late", kToday.addDays(-5), kToday.addDays(-2));
    // Has the same past dates as the overdue task but is completed, which shows below that
    // completion is tested before lateness.
    Task old = late;
    old.id = "old";
    old.completedAt = QDateTime(kToday, QTime(8, 0));
    Task parent = task("p", {}, {});
    parent.subtaskCount = 2;
    // The first subtask is completed and still counts for its parent's range: from its start on 1
    // May to the other's due date on 6 May, 6 days with both ends.
    Task s1 = task("s1", kToday, kToday.addDays(1));
    s1.completedAt = old.completedAt;
    GanttInputs in = inputs({bar, due, same, start, late, old, parent}, l);
    in.subtasks.insert("p", {s1, task("s2", {}, kToday.addDays(5))});
    in.showCompleted = true;
    in.byPhase = false;
    in.selectedTaskId = "bar";
    const GanttModel m = GanttModel::compute(in);
    GanttGeometry g{kToday, 60, 10, 600, 0};
    // Builds a new row around the task and takes the phase from the caller. Colours can thus be
    // checked for any phase, although the model was computed without grouping.
    auto shape = [&](const QString& id, int phase = 0, const GanttDrag& drag = {}) {
        GanttRow row;
        row.task = m.rows[m.rowOf(id)].task;
        row.phase = phase;
        return ganttShape(m, g, row, drag, width100);
    };
    EXPECT_EQ(shape("bar").kind, GanttShapeKind::bar);
    EXPECT_TRUE(shape("bar").selected);
    // A task that covers a single day is a point in time, whichever of its dates is set, and is
    // drawn as a milestone instead of a bar one day long.
    for (const char* id : {"due", "same", "start"}) EXPECT_EQ(shape(id).kind, GanttShapeKind::milestone) << id;
    const GanttShape bracket = shape("p");
    EXPECT_EQ(bracket.kind, GanttShapeKind::bracket);
    // The dates belong to the subtasks, so the bracket itself cannot be dragged.
    EXPECT_FALSE(bracket.editable);
    EXPECT_EQ(bracket.tooltip, QStringLiteral("p (sus subtareas)\n1 may → 6 may · 6 días"));
    EXPECT_EQ(m.lengthLabel(m.rows[m.rowOf("p")]), QStringLiteral("6 d"));

    // Colours: completed, overdue, then the phase.
    EXPECT_EQ(shape("old").fill, &TolvaTokens::inkFaint);
    EXPECT_EQ(shape("late").fill, &TolvaTokens::danger);
    EXPECT_EQ(shape("bar", 0).fill, &TolvaTokens::inkMuted);
    EXPECT_EQ(shape("bar", 2).fill, &TolvaTokens::pink);
    EXPECT_EQ(shape("bar", 3).fill, &TolvaTokens::warn);
    EXPECT_EQ(shape("bar", 4).fill, &TolvaTokens::info);
    // The sixth phase has the same colour as the fifth, so phases beyond the list of colours must
    // not read past its end.
    EXPECT_EQ(shape("bar", 5).fill, &TolvaTokens::info);

    // A title of 100 px fits inside 120 px, not 110 (its bar is 3 days of 10 px here: 30 px).
    GanttGeometry wide11{kToday, 60, 110.0 / 3, 2200, 0};
    // The bar covers 3 days, both ends included: 3 x 36.67 gives 110 px and 3 x 40 gives 120. The
    // title needs its 100 px plus some padding, so only the second has room.
    GanttGeometry wide12{kToday, 60, 40, 2400, 0};
    GanttRow row;
    row.task = bar;
    EXPECT_FALSE(ganttShape(m, wide11, row, {}, width100).fitsInside);
    EXPECT_TRUE(ganttShape(m, wide12, row, {}, width100).fitsInside);
    // Near the right end the outside title goes to the left of the bar.
    GanttGeometry tight{kToday, 6, 100, 600, 0};
    // At 100 px a day the bar reaches from 200 to 500 of 600 px. The 100 px left do not hold the
    // title and a gap, so it changes sides; at 10 px a day the bar ends at 50 and there is plenty
    // of room.
    EXPECT_TRUE(ganttShape(m, tight, row, {}, width100).flip);
    EXPECT_FALSE(shape("bar").flip);
}

TEST(GanttModelTest, DragsPreviewWholeDaysAndCommitTheRightCall) {
    // 1.4 day widths: +1; 1.5: +2; -1.5: -2 (halves away from zero).
    struct Case {
        double widths;
        int days;
    } cases[] = {{1.4, 1}, {1.5, 2}, {-1.5, -2}, {0.4, 0}, {-0.5, -1}};
    // The movement is given in pixels and divided by the day width of 22. Side 0 moves the whole
    // bar, so both ends must shift by the same number of days.
    for (const Case& c : cases) {
        GanttDrag d;
        d.taskId = "t";
        d.update(0, c.widths * 22, 22);
        EXPECT_EQ(d.startDays, c.days) << c.widths;
        EXPECT_EQ(d.endDays, c.days) << c.widths;
    }
    GanttDrag moved;
    // Movements add up. 5 px is 0.23 of a day and rounds to 0; the next 10 make 15 px, 0.68 of a
    // day, which rounds to 1. The result tells the caller whether the preview has changed.
    EXPECT_FALSE(moved.update(0, 5, 22));  // still 0 days: no rebuild
    EXPECT_TRUE(moved.update(0, 10, 22));

    // A bar from day 10 to day 12 whose end grip goes 4 days left: 8 .. 10.
    const QDate d10(2025, 5, 10), d12(2025, 5, 12);
    Task bar = task("t", d10, d12);
    GanttDrag end;
    end.taskId = "t";
    // Side +1 is the end grip, so only the end's days change. The end goes from 12 to 8 May, past
    // the start on the 10th, and the two are swapped for display instead of giving a negative
    // length.
    end.update(+1, -4 * 22, 22);
    EXPECT_EQ(end.startDays, 0);
    EXPECT_EQ(end.endDays, -4);
    GanttModel m = GanttModel::compute(inputs({bar}));
    GanttRow row;
    row.task = bar;
    const GanttShape preview = ganttShape(m, GanttGeometry{d10.addDays(-10), 40, 22, 880, 0}, row, end, width100);
    EXPECT_EQ(preview.shownStart, QDate(2025, 5, 8));
    EXPECT_EQ(preview.shownEnd, d10);
    EXPECT_EQ(preview.badge, QStringLiteral("8 may → 10 may · 3 días"));
    // The write must match the preview, so the swapped dates are sent: due on the 10th, start on
    // the 8th. The due date comes before the start in this structure.
    EXPECT_EQ(ganttCommitDrag(bar, d10, d12, end),
              (GanttWrite{GanttWrite::Kind::setTaskDates, "t", d10, QDate(2025, 5, 8), std::nullopt}));

    // Released at 0 days: nothing.
    EXPECT_EQ(ganttCommitDrag(bar, d10, d12, GanttDrag{"t", 0, 0, 5}).kind, GanttWrite::Kind::none);
    // A due-only milestone keeps its time and gains no start; one with both dates moves both.
    Task due = task("m", {}, d10);
    // Moving the due date alone uses a call that also carries the time, so the time has to be
    // passed on or it would be lost.
    due.dueTime = QStringLiteral("10:00");
    EXPECT_EQ(ganttCommitDrag(due, d10, d10, GanttDrag{"m", 2, 2, 44}),
              (GanttWrite{GanttWrite::Kind::setDue, "m", d12, std::nullopt, QStringLiteral("10:00")}));
    // Start and due are the same day, yet both are set, so both have to move. Moving only the due
    // date would turn the milestone into a bar.
    EXPECT_EQ(ganttCommitDrag(task("s", d10, d10), d10, d10, GanttDrag{"s", 2, 2, 44}),
              (GanttWrite{GanttWrite::Kind::setTaskDates, "s", d12, d12, std::nullopt}));
    // A start-only milestone gets a due date on its start.
    EXPECT_EQ(ganttCommitDrag(task("o", d10, {}), d10, d10, GanttDrag{"o", -1, -1, -22}),
              (GanttWrite{GanttWrite::Kind::setTaskDates, "o", QDate(2025, 5, 9), QDate(2025, 5, 9), std::nullopt}));
}

// The sheet's buttons do by steps what the grips do by dragging, and return the same kind of
// write. The null pointer means that no subtasks are passed.
TEST(GanttModelTest, TheBarSheetStepsAndStretches) {
    Task t = task("t", QDate(2025, 5, 3), QDate(2025, 5, 5));
    GanttSheetModel s = GanttSheetModel::compute(t, nullptr, true);
    EXPECT_EQ(s.dates, QStringLiteral("sáb 3 may → lun 5 may · 3 días"));
    EXPECT_EQ(s.duration, QStringLiteral("3 días"));
    EXPECT_TRUE(s.steppers);
    // Plus on "Duración": 3 .. 6; then three times minus: 3 May alone.
    GanttWrite w = ganttSheetStretch(t, nullptr, 1);
    EXPECT_EQ(w, (GanttWrite{GanttWrite::Kind::setTaskDates, "t", QDate(2025, 5, 6), QDate(2025, 5, 3), std::nullopt}));
    // The write has not changed the task, so the test copies its dates back before the next step,
    // as a saved change would.
    t.dueDate = w.due;
    // From 3 to 6 May, three steps back bring the due date to the 5th, the 4th and the 3rd, which
    // leaves one day.
    for (int i = 0; i < 3; ++i) {
        w = ganttSheetStretch(t, nullptr, -1);
        t.dueDate = w.due;
        t.startDate = w.start;
    }
    s = GanttSheetModel::compute(t, nullptr, true);
    EXPECT_EQ(s.dates, QStringLiteral("sáb 3 may"));
    EXPECT_EQ(s.duration, QStringLiteral("1 día"));
    EXPECT_FALSE(s.shorterEnabled);
    // The button is disabled at one day, and the function refuses as well, so a late press cannot
    // put the due date before the start.
    EXPECT_EQ(ganttSheetStretch(t, nullptr, -1).kind, GanttWrite::Kind::none);

    // A due-only task at 10:00 moved by one day keeps its time and gains no start.
    Task due = task("d", {}, QDate(2025, 5, 8));
    due.dueTime = QStringLiteral("10:00");
    EXPECT_EQ(ganttSheetMove(due, nullptr, 1),
              (GanttWrite{GanttWrite::Kind::setDue, "d", QDate(2025, 5, 9), std::nullopt, QStringLiteral("10:00")}));

    // A range from its subtasks: the note, no steppers; read-only: no "Hecha" either.
    const QList<Task> subs{task("s", QDate(2025, 5, 1), QDate(2025, 5, 2))};
    // The task has no dates of its own, so stepping it would have nothing to change. It can still
    // be marked as done.
    s = GanttSheetModel::compute(task("p", {}, {}), &subs, true);
    EXPECT_TRUE(s.subtasksNote);
    EXPECT_FALSE(s.steppers);
    EXPECT_EQ(s.doneLabel, QStringLiteral("Hecha"));
    s = GanttSheetModel::compute(task("x", {}, {}), nullptr, false);
    EXPECT_EQ(s.dates, QStringLiteral("Sin fechas"));
    EXPECT_FALSE(s.steppers);
    // With neither a date nor subtasks there is nothing to move from, so the step gives no write
    // and does not make up a date.
    EXPECT_EQ(ganttSheetMove(task("x", {}, {}), nullptr, 1).kind, GanttWrite::Kind::none);
}
