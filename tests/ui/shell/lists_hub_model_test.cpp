// The lists hub's view-model: tiles, sections, rows and counts, without widgets.
#include "ui/shell/lists_hub_model.h"

#include <gtest/gtest.h>

using namespace verdanel;

namespace {

// The name equals the id, which keeps expected values short. Areas are built with this too: they
// are TaskList values of kind "group" or "vision", and other lists point to them through groupId.
TaskList space(const QString& id, const QString& kind = QStringLiteral("list"),
               std::optional<QString> area = std::nullopt) {
    TaskList l;
    l.id = id;
    l.name = id;
    l.kind = kind;
    l.groupId = area;
    return l;
}

// A missing status is allowed and stands for a project with no stored stage, shown as "Semilla".
TaskList project(const QString& id, std::optional<QString> status, std::optional<QString> area = std::nullopt) {
    TaskList l = space(id, QStringLiteral("project"), area);
    l.status = status;
    return l;
}

// The stored name differs on purpose from the tile's label "Bandeja", which shows that the label
// does not come from the list.
TaskList theInbox() {
    TaskList l = space(QStringLiteral("in"));
    l.name = QStringLiteral("Semillas");
    l.isInbox = true;
    l.openCount = 3;
    return l;
}

// The inbox is passed twice, as the inbox and as the first of the lists, so a test's own lists
// start at index 1. The order names "assigned" and "inbox" too, although neither always yields a
// tile in tileRows.
HubInputs inputs(QList<TaskList> lists) {
    HubInputs in;
    in.inbox = theInbox();
    in.lists = QList<TaskList>{*in.inbox} + lists;
    in.topOrder = {"myDay", "habits", "planned", "important", "assigned", "inbox", "all"};
    return in;
}

// Flattens the rows in reading order. The inbox has its own field in the model and so never
// appears here.
QStringList tileKeys(const HubModel& m) {
    QStringList out;
    for (const auto& row : m.tileRows)
        for (const HubTile& t : row) out << t.topKey;
    return out;
}

QStringList rowIds(const HubSection& s) {
    QStringList out;
    for (const HubRow& r : s.rows) out << r.list.id;
    return out;
}

}  // namespace

TEST(ListsHubModel, OnlyTheInboxShowsItsTileTheSmartTilesAndAnEmptyListsSection) {
    const HubModel m = buildHubModel(inputs({}));
    ASSERT_TRUE(m.inboxTile);
    EXPECT_EQ(m.inboxTile->label, QStringLiteral("Bandeja"));
    EXPECT_EQ(m.inboxTile->count, QStringLiteral("3"));
    EXPECT_TRUE(m.inboxTile->fullWidth);
    // The inbox tile opens the ordinary list view of the inbox's id, not a view of its own kind.
    EXPECT_EQ(m.inboxTile->open, ViewRef(ListViewRef{QStringLiteral("in")}));
    // Nothing shared: no "Asignadas a mí"; five half tiles leave an empty cell in the last row.
    EXPECT_EQ(tileKeys(m), (QStringList{"myDay", "habits", "planned", "important", "all"}));
    ASSERT_EQ(m.tileRows.size(), 3);
    EXPECT_EQ(m.tileRows.last().size(), 1);
    // The inbox is among the lists passed in but gets no row, so the only section is empty and
    // shows its text.
    ASSERT_EQ(m.sections.size(), 1);
    EXPECT_EQ(m.sections[0].title, QStringLiteral("Listas"));
    EXPECT_FALSE(m.sections[0].area);
    EXPECT_TRUE(m.sections[0].rows.isEmpty());
    EXPECT_EQ(m.sections[0].emptyText, QStringLiteral("Aún no hay listas."));
}

TEST(ListsHubModel, AreasShowEvenEmptyCollapseInMemoryAndFileTheirSpacesProjectsFirst) {
    // The list l1 is given before the project p1, so finding p1 first below shows that projects
    // are moved ahead of lists. The area "gone" matches no area passed in.
    HubInputs in = inputs({space("a1", "group"), space("a2", "vision"), space("l1", "list", "a1"),
                           project("p1", "growing", "a1"), space("orphan", "list", "gone")});
    HubModel m = buildHubModel(in);
    ASSERT_EQ(m.sections.size(), 3);
    EXPECT_EQ(rowIds(m.sections[0]), (QStringList{"p1", "l1"}));
    EXPECT_TRUE(m.sections[1].rows.isEmpty());
    EXPECT_EQ(m.sections[1].emptyText, QStringLiteral("Sin proyectos ni listas todavía."));
    // A list whose area was deleted goes under "Sin área".
    EXPECT_EQ(m.sections[2].title, QStringLiteral("Sin área"));
    EXPECT_EQ(rowIds(m.sections[2]), QStringList{"orphan"});

    // The folded areas are an input, and the model is built again from them. A folded section
    // carries no rows at all, even though a1 holds two spaces.
    in.collapsed = {"a1", "a2"};
    m = buildHubModel(in);
    EXPECT_TRUE(m.sections[0].collapsed);
    EXPECT_TRUE(m.sections[0].rows.isEmpty());
    EXPECT_TRUE(m.sections[1].collapsed);

    // With areas and every space filed, there is no unfiled section.
    m = buildHubModel(inputs({space("a1", "group"), space("l1", "list", "a1")}));
    // The inbox belongs to no area either, but it does not bring the unfiled section back.
    EXPECT_EQ(m.sections.size(), 1);
}

TEST(ListsHubModel, ProjectsShowTheirStageAndHarvestedOnesNowhere) {
    // One task done of 1 + 3 gives the 25 % expected below, while the row's count shows just the 3
    // open ones. Despite its name the project is still growing, so it is listed.
    TaskList done = project("done", "growing");
    done.doneCount = 1;
    done.openCount = 3;
    const HubModel m = buildHubModel(inputs({project("h", "harvested"), project("g", "growing"),
                                             project("s", std::nullopt), project("d", "dormant"), done,
                                             space("l")}));
    ASSERT_EQ(m.sections.size(), 1);
    const QList<HubRow>& rows = m.sections[0].rows;
    // Projects keep the order they were given in, with "h" left out because it is harvested, and
    // the plain list comes last.
    ASSERT_EQ(rowIds(m.sections[0]), (QStringList{"g", "s", "d", "done", "l"}));
    // A growing project without tasks shows 0 %, so an empty total must not be divided by.
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("0 % · proyecto"));
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("Semilla · proyecto"));
    EXPECT_EQ(rows[2].subtitle, QStringLiteral("En reposo · proyecto"));
    EXPECT_EQ(rows[3].subtitle, QStringLiteral("25 % · proyecto"));
    EXPECT_EQ(rows[3].count, 3);
    EXPECT_TRUE(rows[4].subtitle.isEmpty());
}

TEST(ListsHubModel, TopKeysFollowHiddenViewsSharingAndTheStoredOrder) {
    HubInputs in = inputs({});
    // The inbox stored last still comes first and full width.
    in.topOrder = {"f:x", "planned", "f:gone", "myDay", "inbox"};
    // A filter's key in the order is "f:" plus its id. "f:gone" matches no filter and is dropped,
    // myDay is hidden and the inbox has its own tile, which leaves f:x and planned. Views missing
    // from the stored order, such as habits, are not added.
    in.filters = {SavedFilter{QStringLiteral("x"), QStringLiteral("Compras"), std::nullopt, {}}};
    in.filterCounts = {{QStringLiteral("x"), 4}};
    in.smartCounts = {{SmartView::planned, 0}, {SmartView::myDay, 2}};
    in.hiddenViews = {"myDay"};
    HubModel m = buildHubModel(in);
    ASSERT_TRUE(m.inboxTile);
    EXPECT_EQ(tileKeys(m), (QStringList{"f:x", "planned"}));
    // Refers into m, so it must be read before m is assigned again further down.
    const HubTile& filter = m.tileRows[0][0];
    EXPECT_EQ(filter.key, QStringLiteral("hub-lista-x"));
    EXPECT_EQ(filter.label, QStringLiteral("Compras"));
    EXPECT_EQ(filter.count, QStringLiteral("4"));
    EXPECT_TRUE(m.tileRows[0][1].count.isEmpty());  // a count of 0 shows nothing

    // "Asignadas a mí" once some list has a second member; hiding the inbox's key drops its tile.
    in = inputs({space("l")});
    // Index 1 is the list "l"; index 0 is the inbox that inputs() puts first.
    in.lists[1].memberCount = 2;
    in.hiddenViews = {"inbox"};
    m = buildHubModel(in);
    EXPECT_FALSE(m.inboxTile);
    EXPECT_TRUE(tileKeys(m).contains("assigned"));
    // Fixed tiles are keyed "hub-" plus their key in the order, unlike the filters' "hub-lista-"
    // plus the id.
    EXPECT_EQ(m.tileRows[0][0].key, QStringLiteral("hub-myDay"));
}

TEST(ListsHubModel, HabitsCountDoneAgainstDueOnTheGameDay) {
    const QDate day(2025, 7, 15);  // a Tuesday
    // Only a and b count. The weekend habit is not due on a Tuesday, and the negative and the
    // archived one are left out, so the tally is 2 of 2.
    Habit a, b, weekend, negative, archived;
    a.id = "a";
    b.id = "b";
    weekend.id = "w";
    weekend.daysOfWeek = {6, 7};
    negative.id = "n";
    negative.kind = "negative";
    archived.id = "z";
    archived.archivedAt = QDateTime::currentDateTimeUtc();
    // The habits that should be left out report "done" too, so counting one by mistake would
    // change the tally. The skipped log of b still counts as done.
    const auto logs = [](const QString& id, const QString&) -> std::optional<HabitLog> {
        HabitLog log;
        log.habitId = id;
        if (id == QLatin1String("a")) log.status = "done";
        else if (id == QLatin1String("b")) log.status = "skipped";
        else log.status = "done";
        return log;
    };
    const HabitTally t = habitTally({a, b, weekend, negative, archived}, day, logs);
    EXPECT_EQ(t.done, 2);
    EXPECT_EQ(t.due, 2);

    HubInputs in = inputs({});
    in.habitsDone = t.done;
    in.habitsDue = t.due;
    // Habits stand second in the order from inputs(), after myDay, hence the second tile of the
    // first row.
    EXPECT_EQ(buildHubModel(in).tileRows[0][1].count, QStringLiteral("2/2"));
    // With nothing due the count is left empty instead of reading "0/0".
    in.habitsDue = 0;
    in.habitsDone = 0;
    EXPECT_TRUE(buildHubModel(in).tileRows[0][1].count.isEmpty());
}
