// The projects panel's texts and choices, and what a project card shows.
#include "garden/model/garden_panel.h"
#include "garden_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::garden_test;

namespace {

// The kind "group" is what makes a TaskList an area rather than a project.
TaskList area(const QString& id, const QString& name) {
    TaskList a;
    a.id = id;
    a.name = name;
    a.kind = QStringLiteral("group");
    return a;
}

// Keeps the chips' order, so comparing the result also checks their sequence.
QStringList labels(const QList<GardenFilterChip>& chips) {
    QStringList out;
    for (const GardenFilterChip& c : chips) out << c.label;
    return out;
}

}  // namespace

// Chips come out as statuses, species, areas, then seasons, whatever order the fields were filled
// in. Within the areas the filter's own order holds.
TEST(GardenPanel, ChipsInOrderWithAGoneAreaAndRemoval) {
    GardenFilter f;
    f.seasons = {Season::autumn};
    // An id missing from the hash gets the generic label "Área", while the null id means "Sin
    // área"; the two must stay distinct.
    f.areas = {QStringLiteral("gone"), QString(), QStringLiteral("casa")};
    f.statuses = {ProjectStatus::dormant};
    f.species = {QStringLiteral("roble")};
    const QHash<QString, TaskList> areas = {{"casa", area("casa", "Casa")}};
    const QList<GardenFilterChip> chips = gardenFilterChips(f, areas);
    EXPECT_EQ(labels(chips), (QStringList{"En reposo", "Roble", "Área", "Sin área", "Casa", "Plantado en otoño"}));
    // Removing the gone area's chip still works.
    EXPECT_EQ(chips[2].without.areas, (QStringList{"", "casa"}));
    // Each chip carries a copy of the filter minus its own value: six values in all, so five
    // remain.
    EXPECT_EQ(chips[2].without.count(), 5);
}

TEST(GardenPanel, CountAndTooltips) {
    GardenFilter f;
    // Without active filters the total stands alone; with one it reads as visible "de" total.
    EXPECT_EQ(gardenPanelCount(f, 7, 7), QStringLiteral("7"));
    f.statuses = {ProjectStatus::growing};
    f.seasons = {Season::spring};
    EXPECT_EQ(f.count(), 2);  // the filter tool's badge
    EXPECT_EQ(gardenPanelCount(f, 3, 7), QStringLiteral("3 de 7"));
    EXPECT_EQ(gardenGroupTooltip(GardenGroup::none), QStringLiteral("Agrupar"));
    EXPECT_EQ(gardenGroupTooltip(GardenGroup::area), QStringLiteral("Agrupados por área"));
    EXPECT_EQ(gardenSortTooltip(GardenSort::planted), QStringLiteral("Ordenar: fecha de plantación"));
}

TEST(GardenPanel, EditorChoices) {
    TaskList a = project("a", "growing"), b = project("b", "growing"), c = project("c", "growing");
    a.groupId = QStringLiteral("casa");
    b.groupId = QStringLiteral("casa");
    // Trabajo holds no project below, so it must not be offered as a choice.
    const QList<TaskList> areas = {area("trabajo", "Trabajo"), area("casa", "Casa")};
    GardenFilterChoices choices = gardenFilterChoices({a, b}, areas, false);
    ASSERT_EQ(choices.areas.size(), 1);  // only areas holding a project
    EXPECT_EQ(choices.areas[0].id, QStringLiteral("casa"));
    EXPECT_FALSE(choices.hasNoArea);
    // Only c lacks a groupId, and adding it is what turns hasNoArea on.
    choices = gardenFilterChoices({a, b, c}, areas, false);
    EXPECT_TRUE(choices.hasNoArea);
    // Strictly less between neighbours checks two things at once: the names are sorted by code
    // unit and no species appears twice.
    for (qsizetype i = 1; i < choices.species.size(); ++i)
        EXPECT_LT(QString::compare(choices.species[i - 1].name, choices.species[i].name), 0);
}

// Walks the choice of what stands at the card's right end. Harvesting and editing the KPI need a
// role other than viewer, the KPI control also needs the pointer over the card, and seed and
// dormant projects show their stage instead.
TEST(ProjectCard, TrailingElement) {
    TaskList done = project("p", "growing", 8, 0);
    TaskList viewer = done;
    viewer.role = QStringLiteral("viewer");
    TaskList kpi = projectAt("k", "growing", 40);
    TaskList kpiViewer = kpi;
    kpiViewer.role = QStringLiteral("viewer");
    TaskList zeroTarget = project("z", "growing", 1, 1);
    // A zero target cannot serve as a divisor, so the percentage falls back to the tasks: 1 of 2
    // gives 50, and hovering offers no KPI control.
    zeroTarget.kpiTarget = 0;
    const struct {
        const char* name;
        TaskList project;
        bool hovered;
        ProjectCardTrailing trailing;
        int percent;
    } cases[] = {
        {"complete, owner", done, false, ProjectCardTrailing::harvest, 100},
        {"complete, viewer", viewer, false, ProjectCardTrailing::percent, 100},
        {"kpi, hovered", kpi, true, ProjectCardTrailing::kpi, 40},
        {"kpi, not hovered", kpi, false, ProjectCardTrailing::percent, 40},
        {"kpi, viewer hovered", kpiViewer, true, ProjectCardTrailing::percent, 40},
        {"target 0, hovered", zeroTarget, true, ProjectCardTrailing::percent, 50},
        {"dormant", project("d", "dormant"), true, ProjectCardTrailing::stageChip, 0},
        {"seed", project("s", nullptr), false, ProjectCardTrailing::stageChip, 0},
    };
    // The percentage is checked for stage chips too, where projects without tasks must give 0.
    for (const auto& c : cases) {
        const ProjectCardContent content = projectCardContent(c.project, std::nullopt, c.hovered);
        EXPECT_EQ(content.trailing, c.trailing) << c.name;
        EXPECT_EQ(content.percent, c.percent) << c.name;
    }
    // Halves round away from zero.
    EXPECT_EQ(projectCardContent(project("h", "growing", 1, 7), std::nullopt, false).percent, 13);  // 12.5
}

TEST(ProjectCard, BarAndMutedName) {
    const ProjectCardContent dormant = projectCardContent(project("d", "dormant", 1, 1), std::nullopt, false);
    EXPECT_TRUE(dormant.bar);
    EXPECT_DOUBLE_EQ(dormant.barValue, 0.5);
    // It has the same 1 of 2 tasks as the dormant project, so the missing bar comes from the stage
    // and not from a lack of progress.
    const ProjectCardContent seed = projectCardContent(project("s", nullptr, 1, 1), std::nullopt, false);
    EXPECT_FALSE(seed.bar);
    const ProjectCardContent harvested = projectCardContent(project("h", "harvested", 2, 0), std::nullopt, false);
    EXPECT_FALSE(harvested.bar);
    EXPECT_TRUE(harvested.muted);
    EXPECT_EQ(harvested.trailing, ProjectCardTrailing::stageChip);
}

TEST(ProjectCard, DetailLine) {
    // A fixed moment on 4 March, so that the target date of 5 March reads "Mañana".
    const QDateTime now = local(2026, 3, 4, 10);
    TaskList tasks = project("t", "growing", 3, 5);
    TaskList kpi = projectAt("k", "growing", 30);
    // The same counts as the tasks project, so a task count would be available and the KPI has to
    // win over it.
    kpi.doneCount = 3;
    kpi.openCount = 5;
    // With no tasks the line stays empty instead of showing "0/0".
    TaskList empty = project("e", "growing");
    TaskList harvested = project("h", "harvested");
    // The same date as the dated project below, so only the stage can explain its absence.
    harvested.targetDate = QDate(2026, 3, 5);
    TaskList dated = project("d", "growing", 1, 1);
    dated.targetDate = QDate(2026, 3, 5);
    const TaskList home = area("casa", "Casa");
    // Parts that apply are joined with " · " in the order area, tasks, date; the task figure is
    // done over done plus open, 3 and 5 giving 3/8.
    const struct {
        TaskList project;
        std::optional<TaskList> area;
        QString detail;
    } cases[] = {
        {tasks, std::nullopt, "3/8 tareas"},
        {kpi, std::nullopt, kpi.progressLabel()},  // the KPI instead of the task count
        {empty, std::nullopt, ""},
        {harvested, std::nullopt, ""},  // never its target date
        {dated, home, "Casa · 1/2 tareas · Mañana"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(projectCardContent(c.project, c.area, false, now).detail, c.detail) << c.project.id.toStdString();
}
