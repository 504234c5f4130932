// What the island scene draws besides the trees, and the season it draws them in.
#include "garden/model/scene_extras.h"
#include "garden_fixtures.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::garden_test;

namespace {

// The expedition and building times below are offsets from this moment, which makes "back" and
// "away" independent of the real clock.
const QDateTime kNow = local(2026, 10, 10, 12, 0);

// Builds the data of one expedition. The return time is written as UTC text in whole seconds, and
// comparing it with the island's time decides whether the boat is back.
QJsonObject sent(const char* adorno, const QDateTime& back) {
    return {{"item", adorno}, {"returns_at", back.toUTC().toString(Qt::ISODate)}};
}

Isla island(const QList<GardenItem>& items) { return Isla(items, {}, {}, kNow); }

// The ambience is handed to gardenExtras separately, so a test can change the season without
// moving the island's clock.
const GardenAmbience kAutumn{Season::autumn, false};

}  // namespace

TEST(GardenExtras, WorksAtTheirLevelsAndAnimalsByCount) {
    // How many animals a level gives depends on the kind: hens go from 2 to 4 between levels 1 and
    // 2, while the cat is a single one at level 1 and at level 3. A kind the island lacks counts
    // as 0.
    const struct {
        QList<GardenItem> items;
        const char* kind;
        int count;
    } animals[] = {
        {{item("gallinas", 2)}, "gallinas", 4},
        {{item("gallinas", 1)}, "gallinas", 2},
        {{item("gato", 1)}, "gato", 1},
        {{item("gato", 3)}, "gato", 1},
        {{item("caballo", 2)}, "caballo", 1},
        {{item("conejos", 2)}, "conejos", 4},
        {{}, "patos", 0},
    };
    for (const auto& c : animals)
        EXPECT_EQ(gardenExtras(island(c.items), kAutumn, 0, true).animalCount(c.kind), c.count) << c.kind;

    const DioramaExtras extras =
        gardenExtras(island({item("gato", 1), item("faro", 1), item("ovejas", 1)}), kAutumn, 0, true);
    EXPECT_EQ(extras.animals, KindValues({{"gato", 1}, {"ovejas", 2}}));  // catalogue order, none at 0
    // Unlike the animals, the works are listed at level 0 too. House and pier stand at 1 although
    // no item was given for them, so 1 is where they start.
    EXPECT_EQ(extras.obraLevels, KindValues({{"casa", 1}, {"muelle", 1}, {"huerto", 0}, {"colmenas", 0},
                                             {"farolillos", 0}, {"velero", 0}, {"molino", 0}, {"faro", 1},
                                             {"terraza", 0}}));
    EXPECT_EQ(extras.obraLevel("faro"), 1);
    // An unknown kind reads as level 0 and is no error.
    EXPECT_EQ(extras.obraLevel("nogal"), 0);
}

TEST(GardenExtras, SpotsTheLaterItemOfAKindWins) {
    const DioramaExtras extras = gardenExtras(
        island({item("casa", 2, {}, 3), item("gato", 1, {}, 5), item("casa", 2, {}, 7)}), kAutumn, 0, true);
    // The house appears at spot 3 and later at spot 7, and only 7 is kept. A kind with no item has
    // no spot at all, which is different from spot 0.
    EXPECT_EQ(extras.spots, KindValues({{"casa", 7}, {"gato", 5}}));
    EXPECT_EQ(extras.spot("gato"), 5);
    EXPECT_EQ(extras.spot("faro"), std::nullopt);
}

TEST(GardenExtras, AdornosOfTheSeasonOnlyAndTheBoatAway) {
    // Two expeditions are already back, one with a summer find and one with an autumn find. The
    // third returns tomorrow, so it brings nothing yet and keeps the boat away.
    const Isla isla = island({item("expedicion", 1, sent("sombrilla", kNow.addDays(-9))),
                              item("expedicion", 1, sent("calabazas", kNow.addDays(-2))),
                              item("expedicion", 1, sent("cesta", kNow.addDays(1)))});
    DioramaExtras extras = gardenExtras(isla, kAutumn, 0, true);
    EXPECT_EQ(extras.adornos, QStringList({"calabazas"}));  // summer's sunshade stays home in autumn
    EXPECT_TRUE(extras.expeditionAway);

    // The same island in summer shows the other find: the season filters what is drawn, and
    // nothing is lost from the island.
    extras = gardenExtras(isla, {Season::summer, false}, 0, true);
    EXPECT_EQ(extras.adornos, QStringList({"sombrilla"}));
    EXPECT_FALSE(gardenExtras(island({}), kAutumn, 0, true).expeditionAway);
}

TEST(GardenExtras, ShellsOffHideScaffoldsAndBottlesOnly) {
    // The work began an hour ago and is ready in three, so the island's time falls inside the
    // building span and the scaffold is due.
    const QJsonObject building{{"started_at", kNow.addSecs(-3600).toUTC().toString(Qt::ISODate)},
                               {"ready_at", kNow.addSecs(3 * 3600).toUTC().toString(Qt::ISODate)}};
    const Isla isla = island({item("casa", 2, building), item("gallinas", 1),
                              item("expedicion", 1, sent("calabazas", kNow.addDays(-1))),
                              item("expedicion", 1, sent("cesta", kNow.addDays(1)))});
    const DioramaExtras on = gardenExtras(isla, kAutumn, 4, true);
    EXPECT_EQ(on.andamios, QList<Andamio>({{"casa", 2, 2}}));
    EXPECT_EQ(on.bottles, 4);

    // The last argument is the only difference from the call above, so whatever differs between
    // the two results comes from switching the shells off.
    const DioramaExtras off = gardenExtras(isla, kAutumn, 4, false);
    EXPECT_TRUE(off.andamios.isEmpty());
    EXPECT_EQ(off.bottles, 0);
    EXPECT_EQ(off.obraLevels, on.obraLevels);
    EXPECT_EQ(off.animals, on.animals);
    EXPECT_EQ(off.adornos, QStringList({"calabazas"}));
    EXPECT_TRUE(off.expeditionAway);
    EXPECT_EQ(off.obraLevel("casa"), 1);  // the step being built does not count yet
}

TEST(GardenAmbience, SeasonOfTheDateInTheZonesHemisphereAndChristmas) {
    // The season turns on 21 December in these rows, while Christmas is already on by the 20th and
    // lasts through 6 January. The zone only picks the hemisphere: on the same 21 December Sydney
    // has summer and still Christmas. An empty zone counts as north.
    const struct {
        QDateTime at;
        const char* zone;
        Season season;
        bool christmas;
    } cases[] = {
        {local(2026, 12, 17), "Europe/Madrid", Season::autumn, false},
        {local(2026, 12, 20), "Europe/Madrid", Season::autumn, true},
        {local(2026, 12, 21), "Europe/Madrid", Season::winter, true},
        {local(2027, 1, 6), "Europe/Madrid", Season::winter, true},
        {local(2027, 1, 7), "Europe/Madrid", Season::winter, false},
        {local(2026, 12, 21), "Australia/Sydney", Season::summer, true},
        {local(2026, 7, 1), "America/Argentina/Buenos_Aires", Season::winter, false},
        {local(2026, 3, 20), "", Season::spring, false},
    };
    for (const auto& c : cases) {
        const GardenAmbience a = GardenAmbience::now(QString::fromLatin1(c.zone), c.at);
        EXPECT_EQ(a.season, c.season) << c.zone << " " << c.at.toString().toStdString();
        EXPECT_EQ(a.christmas, c.christmas) << c.at.toString().toStdString();
    }
    const GardenAmbience a{Season::winter, true};
    EXPECT_EQ(a, (GardenAmbience{Season::winter, true}));
    EXPECT_NE(a, (GardenAmbience{Season::winter, false}));
    // Equal values must hash alike, or lookups in a QHash would miss. Different values may collide
    // in general, so the inequality below holds for this pair and is no general promise.
    EXPECT_EQ(qHash(a), qHash(GardenAmbience{Season::winter, true}));
    EXPECT_NE(qHash(a), qHash(GardenAmbience{Season::summer, true}));
}
