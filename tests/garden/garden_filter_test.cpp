/*
 * Checks how GardenFilter selects, orders and sections lists of projects held in memory. The cases
 * build TaskList values with the fixture helpers, pass them through matches, apply or sections,
 * and compare ids in order, so a wrong order fails just as a missing project does. The boolean
 * handed to those calls selects the southern hemisphere's reading of the seasons.
 */
#include "garden/model/garden_filter.h"
#include "garden/model/tree_species.h"
#include "garden_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::garden_test;

namespace {

// Goes through project with both task counts at zero; a null status leaves the field unset, which
// the filter reads as seed.
TaskList planted(const QString& id, const char* status, std::optional<QDate> start) {
    TaskList p = project(id, status);
    p.startDate = start;
    return p;
}

QStringList ids(const QList<TaskList>& projects) {
    QStringList out;
    for (const TaskList& p : projects) out << p.id;
    return out;
}

// A project whose species has the given name (the species follows the id and the planting date).
TaskList ofSpecies(const QString& name, const QString& prefix) {
    // Searches for an id that yields the wanted species: prefix "a" tries a0 to a1999 planted on 1
    // January, then the same ids with 1 April, and so on, up to 8000 candidates.
    for (int month : {1, 4, 7, 10})
        for (int i = 0; i < 2000; ++i) {
            TaskList p = planted(prefix + QString::number(i), "growing", QDate(2025, month, 1));
            if (speciesFor(p, false).name == name) return p;
        }
    // ASSERT macros need a void function, so the failure is recorded here and the caller goes on
    // with an empty list.
    ADD_FAILURE() << "no project of species " << name.toStdString();
    return {};
}

}  // namespace

TEST(GardenFilter, StatusesAndSeasonsCombineWithAnd) {
    const QList<TaskList> all = {
        planted("seedAutumn", nullptr, QDate(2025, 10, 15)),  planted("growAutumn", "growing", QDate(2025, 11, 2)),
        planted("growSpring", "growing", QDate(2025, 4, 10)), planted("dormAutumn", "dormant", QDate(2025, 10, 20)),
        planted("undated", "growing", std::nullopt),
    };
    GardenFilter f;
    f.statuses = {ProjectStatus::seed, ProjectStatus::growing};
    f.seasons = {Season::autumn};
    // growSpring fails on season, dormAutumn on status and undated on both dates and season; the
    // two survivors come back in the default sort's order, not the input's.
    EXPECT_EQ(ids(f.apply(all, false)), (QStringList{"growAutumn", "seedAutumn"}));
    // Each chosen value counts, not each kind of filter: two statuses plus one season.
    EXPECT_EQ(f.count(), 3);

    // A project without a planting date never passes a season.
    GardenFilter any;
    // Choosing all four seasons is therefore not the same as choosing none.
    any.seasons = {Season::winter, Season::spring, Season::summer, Season::autumn};
    EXPECT_FALSE(any.matches(all[4], false));
    // The southern hemisphere reads April as autumn.
    GardenFilter autumn;
    autumn.seasons = {Season::autumn};
    EXPECT_TRUE(autumn.matches(all[2], true));
    EXPECT_FALSE(autumn.matches(all[2], false));
}

TEST(GardenFilter, SortOrders) {
    struct Case {
        GardenSort sort;
        QList<TaskList> projects;
        QStringList expected;
    };
    // Progress comes from done and open tasks: 3 of 10 against 8 of 10.
    TaskList g30 = project("g30", "growing", 3, 7), g80 = project("g80", "growing", 8, 2);
    // The unknown status "odd" must sort among the seeds, next to the project with no status at
    // all.
    TaskList seedB = project("b", nullptr), seedA = project("A", "odd"), dorm = project("d", "dormant"),
             harv = project("h", "harvested");
    TaskList early = planted("early", "growing", QDate(2024, 1, 1)), late = planted("late", "growing", QDate(2025, 1, 1)),
             none = planted("none", "growing", std::nullopt);
    TaskList t1 = project("t1", "growing"), t2 = project("t2", "growing"), noB = project("noB", "growing"),
             noA = project("NoA", "growing");
    t1.targetDate = QDate(2025, 3, 1);
    t2.targetDate = QDate(2025, 2, 1);
    // By plain code units "Zeta" would precede "alfa", so this pair shows that the name order
    // ignores case.
    TaskList zeta = project("Zeta", "growing"), alfa = project("alfa", "harvested");
    const QList<Case> cases = {
        // Growing first by progress, then seed, dormant, harvested; ties by lower-case name.
        {GardenSort::status, {harv, seedB, dorm, g30, seedA, g80}, {"g80", "g30", "A", "b", "d", "h"}},
        {GardenSort::progress, {g30, seedB, g80}, {"g80", "g30", "b"}},
        // No planting date counts as 1970: last.
        {GardenSort::planted, {none, early, late}, {"late", "early", "none"}},
        // Missing target dates last, by name among themselves.
        {GardenSort::target, {noB, t1, noA, t2}, {"t2", "t1", "NoA", "noB"}},
        {GardenSort::name, {zeta, alfa}, {"alfa", "Zeta"}},
    };
    // A fresh filter for each case leaves the sort as the only setting that differs.
    for (const Case& c : cases) {
        GardenFilter f;
        f.sort = c.sort;
        EXPECT_EQ(ids(f.apply(c.projects, false)), c.expected) << gardenSortLabel(c.sort).toStdString();
    }
}

TEST(GardenFilter, SpeciesSortAndSectionsUseCodeUnits) {
    const TaskList alamo = ofSpecies(QStringLiteral("Álamo"), "a");
    const TaskList sauce = ofSpecies(QStringLiteral("Sauce llorón"), "s");
    GardenFilter f;
    f.sort = GardenSort::species;
    // "S" is U+0053 and "Á" is U+00C1, so Sauce comes first; a locale-aware comparison would put
    // Álamo ahead.
    EXPECT_EQ(ids(f.apply({alamo, sauce}, false)), (QStringList{sauce.id, alamo.id}));
    f.group = GardenGroup::species;
    const QList<GardenSection> sections = f.sections({alamo, sauce}, {}, false);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, QStringLiteral("Sauce llorón"));
    EXPECT_EQ(sections[1].title, QStringLiteral("Álamo"));
}

TEST(GardenFilter, AreaSectionsAndAreaChips) {
    TaskList home = project("casa", nullptr);
    home.kind = QStringLiteral("group");
    home.name = QStringLiteral("Casa");
    TaskList inHome = project("p1", "growing"), orphan = project("p2", "growing"), loose = project("p3", "growing");
    inHome.groupId = home.id;
    // An id that is absent from the areas passed to sections below.
    orphan.groupId = QStringLiteral("deleted-area");
    const QList<TaskList> all = {inHome, orphan, loose};

    GardenFilter f;
    f.group = GardenGroup::area;
    const QList<GardenSection> sections = f.sections(all, {home}, false);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, QStringLiteral("Casa"));
    EXPECT_EQ(ids(sections[0].projects), QStringList{"p1"});
    // An area the user no longer sees falls under "Sin área" with the projects without one...
    EXPECT_EQ(sections[1].title, QStringLiteral("Sin área"));
    EXPECT_EQ(ids(sections[1].projects), (QStringList{"p2", "p3"}));
    // ...but the chip "Sin área" passes only projects without any area id.
    f.areas = {QString()};
    // The null string stands for "no area id"; orphan still carries an id, so it fails here
    // although it shares a section with loose.
    EXPECT_EQ(ids(f.apply(all, false)), QStringList{"p3"});
}

TEST(GardenFilter, StatusSectionsSkipEmptyStagesAndNoneIsOneUntitled) {
    GardenFilter f;
    const QList<TaskList> all = {project("h", "harvested"), project("g", "growing")};
    QList<GardenSection> sections = f.sections(all, {}, false);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_FALSE(sections[0].title.has_value());
    f.group = GardenGroup::status;
    // The harvested project is first in the input, yet sections follow the stage order.
    sections = f.sections(all, {}, false);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].title, QStringLiteral("Creciendo"));
    EXPECT_EQ(sections[1].title, QStringLiteral("Cosechado"));
    // Grouping by status is still set: no projects means no sections, not one empty section.
    EXPECT_TRUE(f.sections({}, {}, false).isEmpty());
}

TEST(GardenFilter, ClearedKeepsOrderAndGroupAndToggleKeepsInsertionOrder) {
    GardenFilter f;
    f.sort = GardenSort::target;
    f.group = GardenGroup::species;
    // A missing value is appended and a present one removed; the result is a new list that has to
    // be assigned back.
    f.species = toggled(toggled(f.species, QStringLiteral("roble")), QStringLiteral("abeto"));
    EXPECT_EQ(f.species, (QStringList{"roble", "abeto"}));
    f.species = toggled(f.species, QStringLiteral("roble"));
    EXPECT_EQ(f.species, QStringList{"abeto"});
    // Clearing drops the chosen values only, so the view's order and grouping survive.
    const GardenFilter c = f.cleared();
    EXPECT_FALSE(c.active());
    EXPECT_EQ(c.sort, GardenSort::target);
    EXPECT_EQ(c.group, GardenGroup::species);
}
