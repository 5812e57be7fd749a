// The open floor seen from outside the game: the main scene's current factory, the alternate
// scene's own floor (never the switched-off template floor its controller keeps), or none.
#include "game/control/OpenFloor.h"
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

using OpenFloorOnMain = MainSceneFixture;

TEST(OpenFloor, IsNoneBeforeAFloorOpens) {
  // A world without a scene is enough here: it becomes the current one, so the snapshot finds no
  // controller or floor in it.
  const engine::World world;
  EXPECT_EQ(OpenFloorSnapshot(), std::nullopt);
}

TEST_F(OpenFloorOnMain, IsTheCurrentFactoryWithTheControllersFactoryNumber) {
  SeedFloat("MainMoney", 500);
  Boot();
  Place(Tier::Operator, {1, 2});
  Place(Tier::Machine, {3});
  // Set straight on the live floor, so the snapshot passes only if it reads the current price and
  // not the economy's base price.
  factory()._currentUpPrice = 77;
  const std::optional<FloorSnapshot> s = OpenFloorSnapshot();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, FloorSnapshot::Kind::Main);
  EXPECT_EQ(s->factory, gm().FactoryValue);
  EXPECT_EQ(s->money, factory().money);
  EXPECT_EQ(s->moneyPer, factory().moneyPer);
  EXPECT_EQ(s->prices, (FloorSnapshot::Prices{factory()._currentOpPrice, 77, factory()._currentStandPrice}));
  // The list counts workers by tier, lowest first: the starting Operator and the two placed make
  // 3, then one Machine.
  EXPECT_EQ(s->workers.list(), (std::vector<int>{3, 1, 0, 0, 0, 0}));
  EXPECT_EQ(s->stands, factory().StandValue);
}

using OpenFloorOnAlter = AlterSceneFixture;

TEST_F(OpenFloorOnAlter, IsTheAlternateFloorWithItsOwnMoneyPricesAndWorkers) {
  Boot();
  Place(Tier::Operator, {0});
  // Money and the three prices all differ, so a snapshot that swapped two fields would fail.
  floor().money = 321;
  floor()._currentOpPrice = 12;
  floor()._currentUpPrice = 34;
  floor()._currentStandPrice = 5600;
  // The three checks before the snapshot rule out the other sources, so its figures can only come
  // from the alternate floor.
  ASSERT_EQ(gm()._currentFactory, nullptr) << "the alternate scene opens no factory of the controller's";
  EXPECT_EQ(gm().CurrentFloor(), static_cast<LineFloor*>(&floor())) << "the line runs on the alternate floor itself";
  EXPECT_EQ(engine::FindObjectOfType<FactoryManager>(), nullptr) << "no main floor is left behind for the line";
  const std::optional<FloorSnapshot> s = OpenFloorSnapshot();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->kind, FloorSnapshot::Kind::Alternate);
  EXPECT_EQ(s->money, 321);
  EXPECT_EQ(s->prices, (FloorSnapshot::Prices{12, 34, 5600}));
  EXPECT_EQ(s->workers.list(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s->stands, floor().StandValue);
}

}  // namespace
}  // namespace gametest
