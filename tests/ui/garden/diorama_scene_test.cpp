// The live island's scene: its key, the island image per light, the water masks and the light
// mood of the present moment.
#include "garden/diorama_fixture.h"

#include "records/clock.h"

#include <gtest/gtest.h>

using namespace verdanel;
using namespace verdanel::diorama;
using namespace verdanel::test;
using island::DioramaLight;

namespace {

// The lists are filled because the edits below index into them: obraLevels[1], animals[0],
// spots[0] and andamios[0] must exist.
GardenSceneInputs twoTrees() {
    GardenSceneInputs in;
    in.plants = {handPlant("a"), handPlant("b", PlantStage::sapling)};
    in.ambience = {Season::summer, false};
    in.extras.obraLevels = {{"casa", 2}, {"faro", 0}};
    in.extras.animals = {{"gallinas", 2}};
    in.extras.spots = {{"casa", 1}};
    in.extras.andamios = {{"faro", 1, 2}};
    in.extras.adornos = {"sombrilla"};
    in.extras.bottles = 1;
    in.hidden = {"a", "b"};
    return in;
}

TEST(DioramaScene, KeyChangesWithWhatIsPaintedOnly) {
    const QString base = sceneKey(twoTrees());
    struct Case {
        const char* what;
        std::function<void(GardenSceneInputs&)> edit;
        bool changes;
    };
    // Order counts as content: swapping the two plants, or the two hidden ids, changes the key
    // although the same ones are present. Inputs that differ only in the rows marked false share
    // one key.
    const std::vector<Case> cases{
        {"stage", [](auto& in) { in.plants[0].stage = PlantStage::young; }, true},
        {"species", [](auto& in) { in.plants[0].species = speciesByKey("pino"); }, true},
        {"dormant", [](auto& in) { in.plants[0].dormant = true; }, true},
        {"thirsty", [](auto& in) { in.plants[1].thirsty = true; }, true},
        {"plant order", [](auto& in) { std::swap(in.plants[0], in.plants[1]); }, true},
        {"season", [](auto& in) { in.ambience.season = Season::autumn; }, true},
        {"christmas", [](auto& in) { in.ambience.christmas = true; }, true},
        {"work level", [](auto& in) { in.extras.obraLevels[1].second = 1; }, true},
        {"animals", [](auto& in) { in.extras.animals[0].second = 4; }, true},
        {"spots", [](auto& in) { in.extras.spots[0].second = 2; }, true},
        {"scaffold phase", [](auto& in) { in.extras.andamios[0].phase = 3; }, true},
        {"adornos", [](auto& in) { in.extras.adornos.append("farol"); }, true},
        {"expedition", [](auto& in) { in.extras.expeditionAway = true; }, true},
        {"bottles", [](auto& in) { in.extras.bottles = 2; }, true},
        {"hidden order", [](auto& in) { in.hidden = {"b", "a"}; }, true},
        {"selection", [](auto& in) { in.selectedId = "a"; }, false},
        {"label", [](auto& in) { in.label = "Proyecto a"; }, false},
        {"insets", [](auto& in) { in.insets = QMargins(10, 20, 408, 40); }, false},
        {"daylight", [](auto& in) { in.daylight.dayStart = 420; in.daylight.dayEnd = 1260; }, false},
        {"motion", [](auto& in) { in.motionAlways = true; }, false},
    };
    for (const Case& c : cases) {
        // Fresh inputs for every row keep one edit from hiding the effect of the next.
        GardenSceneInputs in = twoTrees();
        c.edit(in);
        EXPECT_EQ(sceneKey(in) != base, c.changes) << c.what;
    }
    // Inputs built anew with equal values give the same key, so the key does not depend on which
    // object holds them.
    EXPECT_EQ(sceneKey(twoTrees()), base);
}

TEST(DioramaScene, IslandImageHidesOnlyUntouchedSea) {
    HandScene s = handScene({}, {}, [](island::DioramaArt& art, auto&) {
        art.indices[0] = uint8_t(art.palette.index("g3"));  // land at (0, 0)
        art.glows.push_back({50, 40, 3});                     // a night light over the sea
    });
    const QImage day = s->image(DioramaLight::dia);
    ASSERT_EQ(day.size(), QSize(100, 80));
    EXPECT_EQ(qAlpha(day.pixel(0, 0)), 255);
    // Untouched sea is transparent here so that the sea the painter draws before the island image
    // shows through.
    EXPECT_EQ(qAlpha(day.pixel(10, 10)), 0);
    const QImage night = s->image(DioramaLight::noche);
    EXPECT_EQ(qAlpha(night.pixel(50, 40)), 255) << "a sea pixel lit by a glow keeps its colour";
    // This pixel is far from the glow at (50, 40), so it stays transparent at night as well.
    EXPECT_EQ(qAlpha(night.pixel(90, 5)), 0);
    // Each light is made once.
    s->image(DioramaLight::dia);
    s->image(DioramaLight::noche);
    // Four requests for two lights leave the counter at 2, so repeated requests are served from
    // the kept images.
    EXPECT_EQ(s->imagesMade(), 2);
}

TEST(DioramaScene, PixelsImageKeepsValuesAndSize) {
    const QImage blank = pixelsImage(std::vector<uint32_t>(6, 0), 3, 2);
    ASSERT_EQ(blank.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(blank.pixel(x, y), 0u);
    // Values are read row by row: the first two fill the top row, and the 0 at index 2 lands at
    // (0, 1).
    const QImage image = pixelsImage({0xFF102030u, 0xFF102030u, 0u, 0xFFFFFFFFu}, 2, 2);
    EXPECT_EQ(image.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF102030u);
    EXPECT_EQ(qAlpha(image.pixel(0, 1)), 0);
    EXPECT_EQ(image.pixel(1, 1), 0xFFFFFFFFu);
}

TEST(DioramaScene, WaterMasksKeepLifeOffThePierThePondAndTheLand) {
    HandScene s = handScene({}, {}, [](island::DioramaArt& art, island::DioramaLayout& layout) {
        // The pier covers x 10 to 13 and y 10 to 11, so grown by one it reaches columns 9 and 14
        // and rows 9 and 12.
        art.silhouettes.push_back({"obra:muelle", box(10, 10, 4, 2)});
        layout.pond = QPoint(70, 60);
        art.indices[size_t(5) * 100 + 5] = uint8_t(art.palette.index("g3"));
        art.indices[size_t(5) * 100 + 6] = uint8_t(art.palette.index("sea4"));
    });
    // The pier grown by one pixel to the four sides, not to the corners.
    EXPECT_TRUE(s->isAfloat(9, 10));
    EXPECT_TRUE(s->isAfloat(14, 11));
    // 12.9 floors to row 12, the one just below the pier's last row.
    EXPECT_TRUE(s->isAfloat(12, 12.9));
    EXPECT_FALSE(s->isAfloat(9, 9));
    // The point floors to (9, 10), which belongs to the grown pier. Sea in that margin therefore
    // counts as afloat and not as open water.
    EXPECT_FALSE(s->isOpenWater(9.5, 10.5)) << "sea next to the pier";
    EXPECT_FALSE(s->isOpenWater(5, 5)) << "land";
    EXPECT_TRUE(s->isOpenWater(6, 5)) << "a water colour other than the sea's";
    // With 38.75 as the pond's half-width, this point is 46.5 left of its centre, at x = 23.5. The
    // 1.3 limit lies 50.375 away, at x = 19.625, and the check at x = 5 below is well past it.
    EXPECT_FALSE(s->isOpenWater(70 - 38.75 * 1.2, 60)) << "inside 1.3 times the pond";
    EXPECT_TRUE(s->isOpenWater(5, 60));
    // Everything off the art is open sea and not afloat.
    for (QPointF p : {QPointF(-0.5, 10), QPointF(10, -1), QPointF(100, 10), QPointF(10, 80)}) {
        // The four points leave the art by the left, top, right and bottom. Columns end at 99 and
        // rows at 79, so 100 and 80 are already outside.
        EXPECT_TRUE(s->isOpenWater(p.x(), p.y())) << p.x() << "," << p.y();
        EXPECT_FALSE(s->isAfloat(p.x(), p.y()));
    }
    HandScene bare = handScene({}, {}, [](auto&, auto&) {});
    // Without a pier silhouette the mask must hold no set pixel.
    const auto& afloat = bare->afloat();
    EXPECT_EQ(std::count(afloat.begin(), afloat.end(), 1), 0);
}

TEST(DioramaScene, LightMoodFollowsTheDaylightSetting) {
    DaylightSetting hours;
    // The hours are minutes since midnight: 8 * 60 = 480 and 20 * 60 = 1200.
    hours.dayStart = 8 * 60;
    hours.dayEnd = 20 * 60;
    FakeClock clock;
    const QDate day(2025, 7, 10);
    const std::vector<std::pair<QTime, DioramaLight>> table{
        {QTime(7, 50), DioramaLight::amanecer}, {QTime(9, 0), DioramaLight::manana},  {QTime(13, 0), DioramaLight::dia},
        {QTime(17, 30), DioramaLight::tarde},   {QTime(19, 30), DioramaLight::atardecer}, {QTime(23, 0), DioramaLight::noche},
    };
    // The changes of light do not fall on the set hours themselves: 7:50 is already amanecer, ten
    // minutes before dayStart, and 19:30 is atardecer, half an hour before dayEnd.
    for (const auto& [time, light] : table) {
        clock.setLocal(day, time);
        EXPECT_EQ(dioramaLightNow(hours, clock), light) << time.toString().toStdString();
    }
}

}  // namespace
