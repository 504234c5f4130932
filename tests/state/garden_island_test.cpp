// The island as the garden's readers build it from the controller, and the controller's purchase
// check reading the island the same way the market does.
#include "operations_fixture.h"

#include "garden/model/obras.h"
#include "records/clock.h"
#include "state/garden_readers.h"

#include <QSet>

using namespace verdanel;
using namespace verdanel::test;

namespace {

class GardenIslandTest : public OperationsTest {
protected:
    void putItem(const QString& kind, int level, int cost, const QJsonObject& data = {}) {
        QJsonObject fields{{"kind", kind}, {"level", level}, {"cost", cost}};
        if (!data.isEmpty()) fields.insert("data", data);
        store->mutate("garden_item", kind, "upsert", fields, ana);
        takeOps();
    }
    void putHarvested(const QString& id) {
        store->mutate("list", id, "upsert", {{"name", id}, {"kind", "project"}, {"status", "harvested"}}, ana);
        takeOps();
    }
};

}  // namespace

TEST_F(GardenIslandTest, BuildObraRefusesEveryStepTheIslandDoesNotOffer) {
    AppController& c = ready();
    // Keys for every row (12 tidy weeks, 5 harvests) and 400 shells; 127 of them already spent.
    for (int i = 0; i < 12; ++i) putReward(QStringLiteral("r%1").arg(i), i == 0 ? 70 : 30);
    for (int i = 0; i < 5; ++i) putHarvested(QStringLiteral("h%1").arg(i));
    const QDateTime now = clock.nowUtc();
    putItem("casa", 3, 85, {{"started_at", isoUtc(now.addSecs(-3600))}, {"ready_at", isoUtc(now.addSecs(11 * 3600))}});
    putItem("muelle", 2, 30);
    putItem("gallinas", 1, 12);

    const Isla before = gardenIsland(c);
    EXPECT_EQ(before.saldo().spendable(), 273);
    EXPECT_EQ(before.llaves().weeks, 12);
    EXPECT_EQ(before.llaves().harvests, 5);
    EXPECT_EQ(gardenIsland(c, c.lists()).llaves().harvests, 5);
    EXPECT_EQ(gardenIsland(c, {}).llaves().harvests, 0);

    QSet<ObraEstado> seen;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Obra& step : obraCatalogue()) {
            const ObraEstado estado = gardenIsland(c).estado(step);
            seen.insert(estado);
            const bool bought = c.buildObra(step.cost, obraBuildHours(step.kind, step.level), step.kind, step.level);
            EXPECT_EQ(bought, estado == ObraEstado::disponible) << step.id().toStdString() << " pass " << pass;
            EXPECT_EQ(takeOps().size(), bought ? 1 : 0) << step.id().toStdString();
        }
    }
    for (ObraEstado refused : {ObraEstado::construyendo, ObraEstado::construida, ObraEstado::antes,
                               ObraEstado::faltanConchas, ObraEstado::disponible})
        EXPECT_TRUE(seen.contains(refused)) << int(refused);
    EXPECT_FALSE(seen.contains(ObraEstado::cerrada));

    // Bought: the garden, the lantern path and the sailboat (12 hours each); 3 shells left.
    const Isla after = gardenIsland(c);
    EXPECT_EQ(after.saldo().spendable(), 3);
    for (const char* kind : {"huerto", "colmenas", "farolillos", "velero"}) {
        EXPECT_EQ(after.targetLevel(kind), 1) << kind;
        EXPECT_TRUE(after.isBuilding(kind)) << kind;
    }
}

TEST_F(GardenIslandTest, ReadersFollowTheUsersZoneAndTheControllersClock) {
    AppController& c = ready();
    ASSERT_TRUE(c.user());
    EXPECT_FALSE(gardenSouth(c));
    EXPECT_EQ(gardenAmbience(c), (GardenAmbience{Season::winter, false}));  // 10 March 2025

    clock.set(QDateTime(QDate(2025, 12, 24), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(gardenAmbience(c), (GardenAmbience{Season::winter, true}));
    EXPECT_EQ(gardenIsland(c).now(), clock.nowLocal());
}
