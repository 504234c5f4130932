// The garden screen's model: layout by width, the island's inputs, taps and labels.
#include "garden/model/garden_screen.h"
#include "garden_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::garden_test;

namespace {

// One fixed moment for the whole suite; the island, the task ages and the building times are all
// measured from it.
const QDateTime kNow = local(2026, 10, 10, 12, 0);

// Defaults to a wide screen with an empty island and nothing selected; each test then changes only
// the fields it is about. The height of 800 feeds the narrow layout's bottom inset.
GardenScreenInputs inputs(const QList<TaskList>& lists, int width = 1200) {
    GardenScreenInputs in;
    in.lists = lists;
    in.ambience = {Season::autumn, false};
    in.isla = Isla({}, {}, {}, kNow);
    in.userId = QStringLiteral("u1");
    in.now = kNow.toUTC();
    in.width = width;
    in.height = 800;
    return in;
}

// Thirty days old at kNow, which is enough for the task to wash up as a bottle.
Task oldTask(const QString& id, const QString& listId) {
    Task t;
    t.id = id;
    t.listId = listId;
    t.createdBy = QStringLiteral("u1");
    t.createdAt = kNow.addDays(-30).toUTC();
    return t;
}

// Leaves the kind unset, so the list does not count as a project.
TaskList plainList(const QString& id) {
    TaskList l;
    l.id = id;
    l.name = id;
    return l;
}

}  // namespace

TEST(GardenScreen, LayoutSwitchesAt760) {
    const QList<TaskList> lists = {project("p1", "growing")};
    // The last narrow width; the same inputs are reused at 760, so the width alone causes the
    // switch.
    GardenScreenInputs in = inputs(lists, 759);
    in.selectedId = QStringLiteral("p1");
    GardenScreenModel narrow = buildGardenScreen(in);
    EXPECT_FALSE(narrow.wide);
    EXPECT_TRUE(narrow.sheet);
    EXPECT_FALSE(narrow.sidePanel);
    ASSERT_TRUE(narrow.card);
    EXPECT_EQ(narrow.card->top, narrow.headerTop + 100);  // below the header
    EXPECT_EQ(narrow.headerTop, 10);
    // Left, top, right, bottom: the top matches the card's 10 + 100, and the bottom is 38% of the
    // height, 304.
    EXPECT_EQ(narrow.scene.insets, QMargins(4, 110, 4, int(0.38 * 800)));

    in.width = 760;
    GardenScreenModel wide = buildGardenScreen(in);
    EXPECT_TRUE(wide.wide);
    EXPECT_FALSE(wide.sheet);
    ASSERT_TRUE(wide.sidePanel);
    EXPECT_EQ(wide.sidePanel->width, 360);
    ASSERT_TRUE(wide.card);
    EXPECT_EQ(wide.card->bottom, 52);  // at the bottom left
    EXPECT_EQ(wide.card->width, 380);
    // The right inset is the panel's 360 plus 48, and the header stops at the same 408, which
    // keeps both clear of the panel.
    EXPECT_EQ(wide.scene.insets, QMargins(24, 28 + 92, 408, 48));
    EXPECT_EQ(wide.header.right, 408);
}

TEST(GardenScreen, WithoutProjectsTheInvitationTakesThePanelsPlace) {
    const struct {
        int width;
        int right, bottom, emptyBottom, headerRight;
    } cases[] = {{759, 4, 140, 32, 8}, {760, 24, 48, 48, 24}};
    // With no panel or sheet to make room for, the insets shrink: the right one from 408 to 24
    // when wide, the bottom one from 304 to 140 when narrow.
    for (const auto& c : cases) {
        const GardenScreenModel m = buildGardenScreen(inputs({plainList("l1")}, c.width));
        EXPECT_FALSE(m.hasProjects);
        EXPECT_EQ(m.scene.insets.right(), c.right) << c.width;
        EXPECT_EQ(m.scene.insets.bottom(), c.bottom) << c.width;
        ASSERT_TRUE(m.empty);
        EXPECT_EQ(m.empty->bottom, c.emptyBottom);
        EXPECT_EQ(m.header.right, c.headerRight);
        EXPECT_FALSE(m.sidePanel);
        EXPECT_FALSE(m.sheet);
    }
}

// gardenTapPlant only answers with an id to select or one to open; the caller keeps the selection
// and hands it in on the next tap.
TEST(GardenScreen, FirstTapSelectsSecondOpensAnotherMoves) {
    std::optional<QString> selected;
    GardenTap tap = gardenTapPlant(selected, "a");
    EXPECT_EQ(tap.select, QStringLiteral("a"));
    EXPECT_FALSE(tap.open);
    selected = tap.select;
    tap = gardenTapPlant(selected, "a");
    EXPECT_EQ(tap.open, QStringLiteral("a"));
    EXPECT_FALSE(tap.select);
    // The selection is still "a", so a tap on "b" selects and does not open.
    tap = gardenTapPlant(selected, "b");
    EXPECT_EQ(tap.select, QStringLiteral("b"));
}

TEST(GardenScreen, SelectionLabelAndAGoneProject) {
    TaskList p = project("p1", "growing");
    // Markup in a name has to reach the label unchanged.
    p.name = QStringLiteral("<b>Casa</b>");
    GardenScreenInputs in = inputs({p});
    in.hoverId = QStringLiteral("p1");
    GardenScreenModel m = buildGardenScreen(in);
    EXPECT_FALSE(m.selected);
    EXPECT_EQ(m.scene.selectedId, QStringLiteral("p1"));  // the hovered card outlines its tree
    EXPECT_EQ(m.scene.label, QStringLiteral("<b>Casa</b>"));
    // hoverId is still p1, yet no label is expected: a selected id comes before the hovered one
    // even when no project has it.
    in.selectedId = QStringLiteral("gone");
    m = buildGardenScreen(in);
    EXPECT_FALSE(m.selected);
    EXPECT_FALSE(m.card);
    EXPECT_FALSE(m.scene.label);
}

TEST(GardenScreen, ShellsOffDropBottlesAndScaffoldsButKeepNames) {
    // Started an hour before kNow and ready three hours after it, so the house is under
    // construction.
    const QJsonObject building{{"started_at", kNow.addSecs(-3600).toUTC().toString(Qt::ISODate)},
                               {"ready_at", kNow.addSecs(3 * 3600).toUTC().toString(Qt::ISODate)}};
    GardenScreenInputs in = inputs({plainList("l1"), project("p1", "growing")});
    in.isla = Isla({item("casa", 2, building)}, {}, {}, kNow);
    in.gardenTasks = {oldTask("t1", "l1"), oldTask("t2", "p1")};  // only plain lists wash up

    GardenScreenModel on = buildGardenScreen(in);
    EXPECT_EQ(on.bottles.size(), 1);
    EXPECT_EQ(on.scene.extras.bottles, 1);
    EXPECT_FALSE(on.scene.extras.andamios.isEmpty());
    EXPECT_EQ(gardenBottleTask(on, 0)->id, QStringLiteral("t1"));
    // Asking for an index past the list gives an empty result, not a failure.
    EXPECT_FALSE(gardenBottleTask(on, 1));  // a bottle gone since it was drawn

    in.shellsOn = false;
    GardenScreenModel off = buildGardenScreen(in);
    EXPECT_FALSE(off.shellsOn);
    EXPECT_TRUE(off.bottles.isEmpty());
    EXPECT_EQ(off.scene.extras.bottles, 0);
    EXPECT_TRUE(off.scene.extras.andamios.isEmpty());
    // The model has no scaffolds now, so the label must come from the island itself. Only its
    // beginning is compared, leaving the wording of the remaining time open.
    const std::optional<QString> label = gardenHoverLabel("obra:casa", off, in.isla);
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->startsWith(obraName("casa") + QStringLiteral(" · faltan "))) << label->toStdString();
}

// The prefix decides the lookup: "animal:" and "obra:" lead to a work's name, "botella" to a fixed
// text, and an id without prefix to a project's name. An unknown id has no label.
TEST(GardenScreen, HoverLabels) {
    const GardenScreenInputs in = inputs({project("p1", "growing")});
    const GardenScreenModel m = buildGardenScreen(in);
    EXPECT_EQ(gardenHoverLabel("botella", m, in.isla), QStringLiteral("Botella: una tarea atascada"));
    EXPECT_EQ(gardenHoverLabel("animal:gato", m, in.isla), obraName("gato"));
    EXPECT_EQ(gardenHoverLabel("obra:faro", m, in.isla), obraName("faro"));
    EXPECT_EQ(gardenHoverLabel("p1", m, in.isla), QStringLiteral("p1"));
    EXPECT_FALSE(gardenHoverLabel("nobody", m, in.isla));
}

TEST(GardenScreen, FilterDimsTreesWhileTheWideSummaryCountsAll) {
    const QList<TaskList> lists = {project("g", "growing"), project("s", nullptr), project("h", "harvested")};
    GardenScreenInputs in = inputs(lists);
    in.filter.statuses = {ProjectStatus::growing};
    const GardenScreenModel m = buildGardenScreen(in);
    EXPECT_EQ(m.visible.size(), 1);
    EXPECT_EQ(m.scene.plants.size(), 3);  // dimmed, not removed
    // Compared as sets, because the order of the hidden ids does not matter.
    EXPECT_EQ(QSet<QString>(m.scene.hidden.begin(), m.scene.hidden.end()), (QSet<QString>{"s", "h"}));
    // The summary is built from the full lists, not from the one visible project.
    EXPECT_EQ(m.summary, gardenSummary(lists));
    in.filter = {};
    EXPECT_TRUE(buildGardenScreen(in).scene.hidden.isEmpty());
}

TEST(GardenScreen, NarrowSummaryCountsOnlyGrowingAndHarvested) {
    // At this width the seed is left out of the summary, though it is still in the input.
    const GardenScreenModel m = buildGardenScreen(inputs({project("s", nullptr), project("g", "growing")}, 500));
    EXPECT_EQ(m.summary, QStringLiteral("1 creciendo"));
}
