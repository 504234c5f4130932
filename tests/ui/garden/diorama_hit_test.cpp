// What answers under the pointer on a hand-made island, the animals' poses and the hover state.
#include "garden/diorama_fixture.h"
#include "garden/scene/hit_test.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace verdanel;
using namespace verdanel::diorama;
using namespace verdanel::test;

namespace {

// One art pixel per view pixel, the art's corner at the view's.
const Frame kUnit{1, QPointF(0, 0)};
const HitOptions kAll{true, true, true, 0, false};

// Tree "a" owns the box (20, 20)-(25, 25); the house (24, 20)-(30, 25) overlaps its last column;
// tree "b" is a single pixel at (40, 20); a bottle stands at (60, 50); two hens share a spot at
// (80, 60), the second drawn last.
HandScene island() {
    return handScene({handPlant("a"), handPlant("b")}, {QPoint(22, 25), QPoint(40, 21)},
                     [](island::DioramaArt& art, island::DioramaLayout& layout) {
                         art.silhouettes.push_back({"a", box(20, 20, 5, 5)});
                         art.silhouettes.push_back({"obra:casa", box(24, 20, 6, 5)});
                         art.silhouettes.push_back({"b", box(40, 20, 1, 1)});
                         art.silhouettes.push_back({"ghost", box(0, 0, 3, 3)});  // a plant the layout left out
                         layout.bottles = {QPoint(60, 50)};
                         art.animals.push_back({"gallinas", 80, 60, 0, false, 0});
                         art.animals.push_back({"gallinas", 80, 60, 0, false, 0});
                     });
}

std::optional<QString> keyAt(const Scene& s, QPointF p, const HitOptions& o = kAll) {
    const auto hit = hitAt(p, kUnit, s, o);
    if (!hit) return std::nullopt;
    return hit->kind == Hit::bottle ? QStringLiteral("botella") : *hit->hoverKey();
}

TEST(DioramaHit, BottlesReachSevenAcrossAndSixDown) {
    HandScene s = island();
    EXPECT_EQ(keyAt(*s, QPointF(53, 44)), "botella");
    EXPECT_EQ(keyAt(*s, QPointF(67, 56)), "botella");
    EXPECT_EQ(keyAt(*s, QPointF(52.99, 44)), std::nullopt);
    EXPECT_EQ(keyAt(*s, QPointF(53, 43.99)), std::nullopt);
    const auto hit = hitAt(QPointF(60, 50), kUnit, *s, kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->index, 0);
    EXPECT_EQ(hit->hoverKey(), std::nullopt);
    EXPECT_EQ(hit->labelKey(), "botella");
}

TEST(DioramaHit, SilhouettesAnswerWithinTwoPixels) {
    HandScene s = island();
    const std::vector<std::pair<QPointF, std::optional<QString>>> table{
        {QPointF(22.5, 22.5), "a"},
        {QPointF(18.5, 22.5), "a"},               // two pixels left of the tree
        {QPointF(17.5, 22.5), std::nullopt},      // three
        {QPointF(24.5, 22.5), "a"},               // both masks: the earlier in the map wins
        {QPointF(30.5, 22.5), "obra:casa"},       // under nothing, one pixel from the house
        {QPointF(40.5, 19.5), "b"},               // one above the single pixel
        {QPointF(1.5, 1.5), std::nullopt},        // a silhouette of no placed plant
        {QPointF(-50, -50), std::nullopt},
    };
    for (const auto& [p, key] : table) EXPECT_EQ(keyAt(*s, p), key) << p.x() << "," << p.y();
    // On one thing and one pixel from another: the one under the pointer.
    HandScene near = handScene({handPlant("a")}, {QPoint(12, 15)}, [](island::DioramaArt& art, auto&) {
        art.silhouettes.push_back({"a", box(10, 10, 3, 3)});
        art.silhouettes.push_back({"obra:faro", box(13, 10, 3, 3)});
    });
    EXPECT_EQ(keyAt(*near, QPointF(13.5, 11.5)), "obra:faro");
}

TEST(DioramaHit, MissingCallbacksSwitchTheirKindsOff) {
    HandScene s = island();
    const HitOptions noPlants{false, true, true, 0, false};
    EXPECT_EQ(keyAt(*s, QPointF(22.5, 22.5), noPlants), "obra:casa") << "the tree is skipped, the house is near";
    EXPECT_EQ(keyAt(*s, QPointF(40.5, 20.5), noPlants), std::nullopt);
    const HitOptions noObras{true, false, true, 0, false};
    EXPECT_EQ(keyAt(*s, QPointF(28.5, 22.5), noObras), std::nullopt);
    EXPECT_EQ(keyAt(*s, QPointF(80, 58), noObras), std::nullopt);
    const HitOptions noBottles{true, true, false, 0, false};
    EXPECT_EQ(keyAt(*s, QPointF(60, 50), noBottles), std::nullopt);
}

TEST(DioramaHit, LaterAnimalsWinAndTheirBoxIsWidenedByOne) {
    HandScene s = island();
    const island::AnimalSpot& hen = s->art().animals[1];
    const AnimalPose pose = AnimalPose::of(hen, false, 0);
    // A 9 x 9 hen centred on x 80, standing on row 60.
    EXPECT_EQ(pose.width, 9);
    EXPECT_EQ(pose.height, 9);
    EXPECT_EQ(pose.left, std::floor(80 - 4.5));
    EXPECT_EQ(pose.top, 52);
    const auto hit = hitAt(QPointF(80, 56), kUnit, *s, kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->kind, Hit::animal);
    EXPECT_EQ(hit->index, 1);
    EXPECT_EQ(hit->hoverKey(), "animal:1");
    EXPECT_EQ(hit->labelKey(), "animal:gallinas");
    EXPECT_TRUE(pose.contains(QPointF(pose.left - 1, pose.top - 1)));
    EXPECT_TRUE(pose.contains(QPointF(pose.left + 9.99, pose.top + 9.99)));
    EXPECT_FALSE(pose.contains(QPointF(pose.left + 10, pose.top)));
    EXPECT_FALSE(pose.contains(QPointF(pose.left - 1.01, pose.top)));
}

TEST(DioramaHit, PosesByKindAndMotion) {
    const island::AnimalSpot rabbit{"conejos", 50, 40, 0.3, false, 10};
    // Still: the time-0 pose whatever the clock.
    EXPECT_EQ(AnimalPose::of(rabbit, false, 37.0).x, AnimalPose::of(rabbit, false, 0).x);
    EXPECT_DOUBLE_EQ(AnimalPose::of(rabbit, false, 0).x, 50 + 10 * std::sin(0.3));
    // A rabbit hops only while walking (frame 0), never while grazing near a turn.
    bool hopped = false;
    for (double t = 0; t < 40; t += 0.05) {
        const AnimalPose p = AnimalPose::of(rabbit, true, t);
        if (p.spriteFrame == 1) EXPECT_EQ(p.y, p.groundY) << t;
        hopped = hopped || p.y != p.groundY;
    }
    EXPECT_TRUE(hopped);
    // Ducks always swim in frame 0 on an ellipse half as high as wide.
    const island::AnimalSpot duck{"patos", 50, 40, 1.0, true, 8};
    for (double t = 0; t < 40; t += 0.5) {
        const AnimalPose p = AnimalPose::of(duck, true, t);
        EXPECT_EQ(p.spriteFrame, 0);
        EXPECT_NEAR(std::pow((p.x - 50) / 8, 2) + std::pow((p.y - 40) / 3.6, 2), 1, 1e-9);
    }
    // A pacer turns where cos a crosses 0 and shows frame 1 around the turn.
    const island::AnimalSpot cat{"gato", 50, 40, std::numbers::pi / 2 - 0.01, false, 6};
    const AnimalPose before = AnimalPose::of(cat, false, 0);
    EXPECT_TRUE(before.facingRight);
    EXPECT_EQ(before.spriteFrame, 1);
    const AnimalPose after = AnimalPose::of(cat, true, 0.02 / 0.14);
    EXPECT_FALSE(after.facingRight);
}

TEST(DioramaHit, HoverChangesOnlyWhenWhatAnswersChanges) {
    HandScene s = island();
    const auto tree = hitAt(QPointF(22.5, 22.5), kUnit, *s, kAll);
    HoverState h;
    const auto first = hoverAfterMove(h, tree, QPointF(22.5, 22.5), false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->key, "a");
    EXPECT_TRUE(first->hovering);
    // Moving within the tree: nothing changes without a label, every move with one.
    EXPECT_FALSE(hoverAfterMove(*first, tree, QPointF(23.5, 22.5), false));
    const auto follow = hoverAfterMove(*first, tree, QPointF(23.5, 22.5), true);
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->position, QPointF(23.5, 22.5));
    // A bottle: the click cursor and its label, no outline.
    const auto bottle = hoverAfterMove(*first, hitAt(QPointF(60, 50), kUnit, *s, kAll), QPointF(60, 50), false);
    ASSERT_TRUE(bottle);
    EXPECT_EQ(bottle->key, std::nullopt);
    EXPECT_TRUE(bottle->hovering);
    EXPECT_EQ(bottle->labelKey, "botella");
    // Leaving clears all but the position.
    const auto left = hoverAfterLeave(*bottle);
    ASSERT_TRUE(left);
    EXPECT_EQ(*left, (HoverState{std::nullopt, false, std::nullopt, QPointF(60, 50)}));
    EXPECT_FALSE(hoverAfterLeave(*left));
}

TEST(DioramaHit, HoverLabelHidesOnlyOnTheSelectedPlant) {
    const HoverState onTree{"a", true, "a", {}};
    const HoverState onBottle{std::nullopt, true, "botella", {}};
    EXPECT_FALSE(showsHoverLabel(onTree, QString("a")));
    EXPECT_TRUE(showsHoverLabel(onTree, QString("b")));
    EXPECT_TRUE(showsHoverLabel(onTree, std::nullopt));
    EXPECT_TRUE(showsHoverLabel(onBottle, std::nullopt)) << "a bottle has no hover key to compare";
    EXPECT_TRUE(showsHoverLabel(onBottle, QString("a")));
    EXPECT_FALSE(showsHoverLabel(HoverState{}, std::nullopt));
}

}  // namespace
