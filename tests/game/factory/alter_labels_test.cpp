// The alternate floor shows its money and the three prices, and follows them as they change;
// a purchase button that cannot be bought keeps its grey backing, caption and price on screen.
#include "game/factory/AlterFloorLabels.h"
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

// Finds the label component anew on each call, so Boot must have loaded the scene first. The tests
// change the floor's public fields directly and then step a frame, because the labels take up new
// values in their frame update and not at the assignment.
struct AlterLabels : AlterSceneFixture {
  AlterFloorLabels& labels() { return *engine::FindObjectOfType<AlterFloorLabels>(); }
};

TEST_F(AlterLabels, ShowTheFloorsMoneyAndPricesAndFollowThem) {
  Boot();
  Frames(1);
  FactoryManagerV2& f = floor();
  // The money label drops the fraction, so 1234.7 below must read as 1234, while the prices are
  // whole numbers already.
  EXPECT_EQ(labels().money->text, FactoryManager::PriceLabel(std::trunc(f.money)));
  EXPECT_EQ(labels().upPrice->text, FactoryManager::PriceLabel(f._currentUpPrice));
  EXPECT_EQ(labels().standPrice->text, FactoryManager::PriceLabel(f._currentStandPrice));
  f.money = 1234.7f;
  f._currentUpPrice = 90;
  f._currentStandPrice = 5000;
  Frames(1);
  EXPECT_EQ(labels().money->text, FactoryManager::PriceLabel(1234));
  EXPECT_EQ(labels().upPrice->text, FactoryManager::PriceLabel(90));
  EXPECT_EQ(labels().standPrice->text, FactoryManager::PriceLabel(5000));
}

TEST_F(AlterLabels, SayMaxWhereNothingIsLeftToBuy) {
  Boot();
  FactoryManagerV2& f = floor();
  // An empty free list leaves no slot for a worker, and StandValue at the last index of Stand
  // leaves no further stand to build. These conditions, not the money, turn the two prices into
  // MAX.
  f.EmptySlot.clear();
  f.StandValue = static_cast<int>(f.Stand.size()) - 1;
  Frames(1);
  EXPECT_EQ(labels().opPrice->text, "MAX");
  EXPECT_EQ(labels().standPrice->text, "MAX");
}

TEST_F(AlterLabels, AClosedButtonKeepsItsGreyBackingCaptionAndPrice) {
  Boot();
  floor().money = 0;
  Frames(2);
  engine::Button* stand = gm().AddStandButton;
  ASSERT_FALSE(stand->enabled()) << "a stand is out of reach with no money";
  EXPECT_TRUE(stand->gameObject().activeInHierarchy());
  EXPECT_TRUE(labels().standPrice->gameObject().activeInHierarchy());
  // The backing is looked up under the button's parent because it is the button's sibling. Closing
  // the button disables only its component, so its object stays active.
  engine::Transform* back = stand->transform().parent()->Find("AddStandButtonBack");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->gameObject().activeInHierarchy() && back->gameObject().GetComponent<engine::Image>()->enabled())
      << "no grey backing under the closed button";
}

}  // namespace
}  // namespace gametest
