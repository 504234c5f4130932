// Projects as trees: stages, levels, thresholds, labels, captions, the summary, the next task and
// the species table.
#include "garden/model/projection.h"
#include "garden/model/tree_species.h"
#include "garden_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::garden_test;

namespace {

// A project id (without a planting time) whose species is `key` in the north.
QString idOfSpecies(const QString& key) {
    // Ids are tried in counting order, so a species gives the same id on every run. The lookup
    // passes no planting time and the north, so the id fits only a project used the same way: with
    // a start date, or in the south, its species may differ.
    for (int i = 0; i < 1000; ++i) {
        const QString id = QStringLiteral("proyecto-%1").arg(i);
        if (speciesKeyFor(id, std::nullopt, false) == key) return id;
    }
    // ADD_FAILURE marks the running test as failed but goes on, because the fatal ASSERT macros
    // cannot be used in a function that returns a value. The caller then works with a null id.
    ADD_FAILURE() << "no id of species " << key.toStdString();
    return {};
}

}  // namespace

// Thresholds are inclusive: 4 done and 1 open give 4/5 = 0.8, which is already a tree, while 14 %
// stays below 0.15 and is still a sprout.
TEST(GardenPlantStage, FollowsStatusAndProgressThresholds) {
    struct Case {
        TaskList project;
        PlantStage stage;
        int level;
        // Seed and sprout share level 0, so the portrait level is what tells them apart: -1 for a
        // seed, 0 for a sprout.
        int portrait;
        // The next threshold follows from progress alone, whatever the status. A harvested project
        // with 0 of 3 done still gets 0.15, and a seed with 5 of 5 done gets none.
        std::optional<double> next;
        const char* what;
    };
    // Status text is matched exactly: "Growing" with a capital falls back to a seed, as a missing
    // status does. Seed and harvested override progress, whereas growing and dormant read the
    // stage from it. Progress past the goal, such as 250 %, counts as complete.
    const Case cases[] = {
        {project("a", "growing"), PlantStage::sprout, 0, 0, 0.15, "no tasks, no goal: progress 0"},
        {projectAt("a", "growing", 14), PlantStage::sprout, 0, 0, 0.15, "just below 0.15"},
        {projectAt("a", "growing", 15), PlantStage::seedling, 1, 1, 0.35, "exactly 0.15"},
        {projectAt("a", "growing", 35), PlantStage::sapling, 2, 2, 0.55, "exactly 0.35"},
        {projectAt("a", "growing", 55), PlantStage::young, 3, 3, 0.8, "exactly 0.55"},
        {project("a", "growing", 4, 1), PlantStage::tree, 4, 4, 1.0, "exactly 0.8"},
        {projectAt("a", "growing", 90), PlantStage::tree, 4, 4, 1.0, "0.9: next is the full goal"},
        {project("a", "growing", 3, 0), PlantStage::complete, 5, 5, std::nullopt, "every task done"},
        {projectAt("a", "growing", 250), PlantStage::complete, 5, 5, std::nullopt, "goal overshot"},
        {projectAt("a", "dormant", 60), PlantStage::young, 3, 3, 0.8, "dormant keeps its progress"},
        {project("a", "seed", 5, 0), PlantStage::seed, 0, -1, std::nullopt, "a seed ignores progress"},
        {project("a", "harvested", 0, 3), PlantStage::harvested, 5, 5, 0.15, "harvested ignores progress"},
        {project("a", nullptr, 1, 1), PlantStage::seed, 0, -1, 0.55, "no status"},
        {project("a", "Growing", 1, 1), PlantStage::seed, 0, -1, 0.55, "unknown status text"},
    };
    for (const Case& c : cases) {
        // A fixed time is passed, so the rows do not depend on the day the tests run.
        const GardenPlant plant = gardenPlantOf(c.project, false, local(2026, 5, 1));
        EXPECT_EQ(plant.stage, c.stage) << c.what;
        EXPECT_EQ(plant.level(), c.level) << c.what;
        EXPECT_EQ(plant.portraitLevel(), c.portrait) << c.what;
        // The optional doubles are compared exactly, without a tolerance, so nextThreshold has to
        // return the threshold itself and not a value that went through arithmetic.
        EXPECT_EQ(GardenPlant::nextThreshold(c.project), c.next) << c.what;
    }
}

// The plants are filled by hand, without a project, which shows that both labels need just the
// stage, the dormant flag and the species.
TEST(GardenPlantLabels, ByStageDormancyAndSpecies) {
    struct Case {
        PlantStage stage;
        bool dormant;
        const char* stageLabel;
        // Dormancy is joined with " · " in the stage label but with a comma in the species label.
        // A seed names no species, and its species label leaves dormancy out as well.
        const char* speciesLabel;
    };
    // The species name is in lower case after "de" and keeps its capital when it leads, as in
    // "Brote de álamo" and "Álamo joven". Complete and harvested differ in the stage label but
    // share the species label.
    const Case cases[] = {
        {PlantStage::seed, false, "Semilla", "Semilla"},
        {PlantStage::seed, true, "Semilla · en reposo", "Semilla"},
        {PlantStage::sprout, false, "Brote", "Brote de álamo"},
        {PlantStage::seedling, false, "Plantón", "Plantón de álamo"},
        {PlantStage::sapling, true, "Arbolito · en reposo", "Arbolito de álamo, en reposo"},
        {PlantStage::young, false, "Árbol joven", "Álamo joven"},
        {PlantStage::tree, false, "Árbol", "Álamo"},
        {PlantStage::complete, false, "En plenitud", "Álamo en plenitud"},
        {PlantStage::harvested, false, "Cosechado", "Álamo en plenitud"},
        {PlantStage::harvested, true, "Cosechado · en reposo", "Álamo en plenitud, en reposo"},
    };
    for (const Case& c : cases) {
        GardenPlant plant;
        plant.stage = c.stage;
        plant.dormant = c.dormant;
        // This name begins with an accented capital, so the rows also cover lower-casing outside
        // ASCII: "Álamo" has to become "álamo".
        plant.species = speciesByKey(QStringLiteral("alamo"));
        EXPECT_EQ(plant.stageLabel(), QString::fromUtf8(c.stageLabel));
        EXPECT_EQ(plant.speciesLabel(), QString::fromUtf8(c.speciesLabel));
    }
}

TEST(GardenStageCaption, ByStatusWithTheNextThresholdRounded) {
    // The caption names the species, and the species follows from the id. Searching for a fitting
    // id keeps these texts valid even if the choice starts to map ids differently.
    const QString roble = idOfSpecies(QStringLiteral("roble"));
    auto at = [&](const char* status, int percent) { return projectAt(roble, status, percent); };
    struct Case {
        TaskList project;
        const char* caption;
    };
    // The hint is the next threshold as a whole percentage: at 20 % the project has passed 0.15,
    // so the next is 0.35, shown as "35 %". Dormancy is considered before completeness, so a
    // dormant project at 100 % is not offered for harvest.
    const Case cases[] = {
        {project(roble, "growing"), "Brote de roble · siguiente etapa al 15 %"},
        {at("growing", 20), "Plantón de roble · siguiente etapa al 35 %"},
        {at("growing", 40), "Arbolito de roble · siguiente etapa al 55 %"},
        {at("growing", 90), "Roble · siguiente etapa al 100 %"},
        {at("growing", 100), "Roble en plenitud · listo para cosechar"},
        {at("dormant", 60), "Roble joven, en reposo · en reposo: se marchita hasta que lo retomes"},
        {at("dormant", 100), "Roble en plenitud, en reposo · en reposo: se marchita hasta que lo retomes"},
        {project(roble, "seed", 4, 0), "Semilla · empieza a crecer al pasar a «Creciendo»"},
        {project(roble, "harvested"), "Roble en plenitud · cosechado"},
    };
    // The hemisphere must be the one idOfSpecies searched with, or the same id could give another
    // tree.
    for (const Case& c : cases) EXPECT_EQ(gardenStageCaption(c.project, false), QString::fromUtf8(c.caption));

    // The dormant status only sets a flag beside the stage, which still comes from the 60 %
    // progress and is therefore a young tree.
    const GardenPlant dormant = gardenPlantOf(at("dormant", 60), false);
    EXPECT_TRUE(dormant.dormant);
    EXPECT_EQ(dormant.stageLabel(), QString::fromUtf8("Árbol joven · en reposo"));
    EXPECT_EQ(dormant.speciesLabel(), QString::fromUtf8("Roble joven, en reposo"));
}

TEST(GardenSummary, CountsByStatusInItsOrder) {
    // The order is growing, seeds, dormant, harvested, whatever the order of the projects: in the
    // third case the harvested one comes first and is named last. Statuses with no project are
    // left out, and the noun agrees with its count. Missing and unknown statuses count as seeds,
    // as they do for the stage.
    const std::pair<QList<TaskList>, const char*> cases[] = {
        {{}, "Aún no has plantado nada"},
        {{project("a", "seed"), project("b", "harvested"), project("c", "harvested")}, "1 semilla · 2 cosechados"},
        {{project("a", "harvested"), project("b", "dormant"), project("c", "seed"), project("d", "seed"),
          project("e", "growing")},
         "1 creciendo · 2 semillas · 1 en reposo · 1 cosechado"},
        {{project("a", nullptr), project("b", "otro")}, "2 semillas"},
    };
    for (const auto& [projects, text] : cases) EXPECT_EQ(gardenSummary(projects), QString::fromUtf8(text));
}

TEST(GardenNextTask, DueDateThenDatedThenImportantThenKey) {
    auto task = [](const char* id, std::optional<QDate> due, bool important, const char* position) {
        Task t;
        t.id = QString::fromLatin1(id);
        t.dueDate = due;
        t.isImportant = important;
        t.position = QString::fromLatin1(position);
        return t;
    };
    // The completed task and the subtask carry the earliest date, the important mark and the
    // lowest position. They would win under each of the ordering rules, so the cases with them
    // pass only if both are excluded before the comparison.
    Task done = task("done", QDate(2026, 2, 1), true, "a");
    done.completedAt = local(2026, 2, 2);
    Task sub = task("sub", QDate(2026, 2, 1), true, "a");
    sub.parentId = QStringLiteral("x");

    struct Case {
        QList<Task> tasks;
        std::optional<QString> expected;
    };
    // The losing task is often better on a later rule, to show which rule decides first: "early"
    // wins by date although "late" is important and has the lower position. With equal dates
    // importance decides, then position, and a full tie goes to the task that comes first in the
    // list.
    const Case cases[] = {
        {{}, std::nullopt},
        {{done, sub}, std::nullopt},
        {{task("late", QDate(2026, 3, 2), true, "a"), task("early", QDate(2026, 3, 1), false, "z"), done, sub},
         QStringLiteral("early")},
        {{task("undated", std::nullopt, true, "a"), task("dated", QDate(2026, 3, 9), false, "z")},
         QStringLiteral("dated")},
        {{task("plain", std::nullopt, false, "a"), task("important", std::nullopt, true, "z")},
         QStringLiteral("important")},
        {{task("second", std::nullopt, false, "b"), task("first", std::nullopt, false, "a")}, QStringLiteral("first")},
        {{task("b", QDate(2026, 3, 1), false, "b"), task("a", QDate(2026, 3, 1), true, "c")}, QStringLiteral("a")},
        {{task("one", std::nullopt, false, "k"), task("two", std::nullopt, false, "k")}, QStringLiteral("one")},
    };
    for (const Case& c : cases) {
        const std::optional<Task> next = gardenNextTask(c.tasks);
        // Only the ids are compared, and an empty result stays an empty optional, so "no task"
        // cannot be confused with a task whose id is empty.
        EXPECT_EQ(next ? std::optional<QString>(next->id) : std::nullopt, c.expected);
    }
}

TEST(GardenPlantedOn, VersionSevenTimeElseStartDateElseNone) {
    // In a version 7 UUID the first 48 bits are a Unix time in milliseconds, and the first digit
    // of the third group is the version.
    TaskList p = project(QStringLiteral("0190a5c4-3b00-7abc-8def-0123456789ab"), "growing");
    p.startDate = QDate(2020, 1, 1);  // the id's time comes first
    // The expected number is the id's first twelve hex digits, 0190a5c4 and 3b00, read as one
    // value. QDateTime compares instants, so the time zone of either side does not matter.
    EXPECT_EQ(plantedOn(p), QDateTime::fromMSecsSinceEpoch(0x0190a5c43b00LL));

    // Only the version digit changes, from 7 to 4. The leading digits are the same but must no
    // longer be read as a time, so the start date takes over as local midnight.
    p.id = QStringLiteral("0190a5c4-3b00-4abc-8def-0123456789ab");  // version 4
    EXPECT_EQ(plantedOn(p), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    p.startDate.reset();
    EXPECT_EQ(plantedOn(p), std::nullopt);
}

TEST(GardenSpecies, ChoiceDependsOnIdPlantingAndHemisphereOnly) {
    TaskList p = project(QStringLiteral("0190a5c4-3b00-7abc-8def-0123456789ab"), "growing");
    const TreeSpecies& north = speciesFor(p, false);
    EXPECT_EQ(north.key, speciesKeyFor(p.id, plantedOn(p), false));
    EXPECT_EQ(speciesFor(p, true).key, speciesKeyFor(p.id, plantedOn(p), true));
    // Progress and status change while id, planting time and hemisphere stay. The key must stay
    // too, or a project would turn into another tree as it grows.
    p.doneCount = 9;
    p.status = QStringLiteral("harvested");
    EXPECT_EQ(speciesFor(p, false).key, north.key);

    // A key without a row, and also a null key, falls back to the first row of the table instead
    // of failing.
    EXPECT_EQ(speciesByKey(QStringLiteral("nogal")).key, QStringLiteral("abeto"));
    EXPECT_EQ(speciesByKey(QString()).key, QStringLiteral("abeto"));
}

TEST(GardenSpecies, TheFourteenRowsInCollectionOrder) {
    struct Row {
        const char* key;
        const char* name;
        Season season;
        TreeShape shape;
        quint32 light, dark, accent;
        bool christmasOnly, evergreen;
        std::optional<quint32> extra;
    };
    using S = Season;
    using T = TreeShape;
    // Rows are compared by index, so their order is part of the check: winter, spring, summer,
    // autumn. A species inserted in the table needs its row at the same place here.
    const Row rows[] = {
        {"abeto", "Abeto", S::winter, T::conifer, 0x5FA77A, 0x2A6B47, 0x9A6A3E, false, true, std::nullopt},
        {"abeto_navidad", "Abeto de Navidad", S::winter, T::conifer, 0x6BB487, 0x2F7550, 0xF7C948, true, true,
         std::nullopt},
        {"abedul", "Abedul", S::winter, T::birch, 0xD9E3A1, 0x93A85A, 0xC9B26A, false, false, 0x7CC46E},
        {"acebo", "Acebo", S::winter, T::round, 0x4E9A5C, 0x1F5A33, 0xD9363E, false, true, std::nullopt},
        {"cerezo", "Cerezo", S::spring, T::blossom, 0xFAD2DE, 0xE07F9F, 0xFFF3F6, false, false, 0x7CC46E},
        {"almendro", "Almendro", S::spring, T::blossom, 0xFFFFFF, 0xDCCDD4, 0xF6A6B8, false, false, 0x7CC46E},
        {"sauce", "Sauce llorón", S::spring, T::weeping, 0xC6E39A, 0x6FA64E, 0xE8F4C8, false, false, std::nullopt},
        {"roble", "Roble", S::summer, T::round, 0x8FD37C, 0x3F8F4C, 0xB07A3E, false, false, std::nullopt},
        {"olivo", "Olivo", S::summer, T::round, 0xC4CFA0, 0x6F7F52, 0x4B4A2E, false, true, std::nullopt},
        {"palmera", "Palmera", S::summer, T::palm, 0x9BD27A, 0x3D8A45, 0x7A5230, false, true, std::nullopt},
        {"cipres", "Ciprés", S::summer, T::columnar, 0x5E9A6A, 0x2A5A3A, 0x8A7A50, false, true, std::nullopt},
        {"arce", "Arce", S::autumn, T::round, 0xF7A35C, 0xB8401F, 0xFFD166, false, false, 0x9CC46E},
        {"alamo", "Álamo", S::autumn, T::columnar, 0xF7D774, 0xC48F2A, 0xFFF0B8, false, false, 0x7CC46E},
        {"castano", "Castaño", S::autumn, T::round, 0xE9B36A, 0x9A5B28, 0x6B3E1F, false, false, 0x9CC46E},
    };
    // speciesByKey has to return a reference into this same list, because the loop compares
    // addresses and not contents. A treeSpecies() that built a new list on each call would break
    // that.
    const QList<TreeSpecies>& table = treeSpecies();
    // This has to be fatal: the loop below runs to the table's size, and a longer table would read
    // past the end of the plain array of rows.
    ASSERT_EQ(table.size(), 14);
    for (qsizetype i = 0; i < table.size(); ++i) {
        const TreeSpecies& s = table.at(i);
        const Row& r = rows[i];
        EXPECT_EQ(s.key, QString::fromUtf8(r.key));
        EXPECT_EQ(s.name, QString::fromUtf8(r.name)) << r.key;
        EXPECT_EQ(s.season, r.season) << r.key;
        EXPECT_EQ(s.shape, r.shape) << r.key;
        EXPECT_EQ(s.light, r.light) << r.key;
        EXPECT_EQ(s.dark, r.dark) << r.key;
        EXPECT_EQ(s.accent, r.accent) << r.key;
        EXPECT_EQ(s.christmasOnly, r.christmasOnly) << r.key;
        EXPECT_EQ(s.evergreen, r.evergreen) << r.key;
        EXPECT_EQ(s.extra, r.extra) << r.key;
        EXPECT_FALSE(s.description.isEmpty()) << r.key;
        // Every key the species choice can give has its row.
        EXPECT_EQ(&speciesByKey(s.key), &s);
    }
    // One description is compared in full, accents included; the loop only asks that the others
    // are not empty.
    EXPECT_EQ(speciesByKey(QStringLiteral("sauce")).description,
              QString::fromUtf8("Ramas que caen hasta el suelo. Crece rápido junto al agua y a la calma."));
}

TEST(GardenPlants, OnePerProjectInOrderWithThirstAndDiscoveredSpecies) {
    const QDateTime now = local(2026, 5, 20);
    TaskList thirsty = project(QStringLiteral("b"), "growing", 1, 2);
    // Thirst begins after more than fourteen days without activity: 15 days is thirsty, exactly 14
    // is not. Both are counted back from the same fixed time that is passed to gardenPlants.
    thirsty.lastActivity = now.addDays(-15).toUTC();
    TaskList recent = project(QStringLiteral("a"), "growing", 1, 2);
    recent.lastActivity = now.addDays(-14).toUTC();
    TaskList dormant = project(QStringLiteral("c"), "dormant", 1, 2);
    dormant.lastActivity = now.addDays(-30).toUTC();

    // The projects go in as b, a, c, and the plants must come out the same way, not sorted by id
    // or name.
    const QList<GardenPlant> plants = gardenPlants({thirsty, recent, dormant}, false, now);
    ASSERT_EQ(plants.size(), 3);
    EXPECT_EQ(plants[0].id, "b");
    EXPECT_TRUE(plants[0].thirsty);
    EXPECT_FALSE(plants[1].thirsty);
    EXPECT_FALSE(plants[2].thirsty);  // only growing projects go thirsty
    EXPECT_TRUE(plants[2].dormant);
    EXPECT_EQ(plants[1].name, "a");

    // The result is a set, so two projects of one species count once; the expected side is a set
    // for the same reason, since these four ids may share a tree. The harvested project
    // contributes its species too.
    const QSet<QString> keys = discoveredSpecies({thirsty, recent, dormant, project("d", "harvested")}, false);
    QSet<QString> expected;
    for (const char* id : {"a", "b", "c", "d"}) expected.insert(speciesKeyFor(QString::fromLatin1(id), std::nullopt));
    EXPECT_EQ(keys, expected);
}
