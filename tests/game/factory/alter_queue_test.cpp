// The alternate floor's fresh start and its two purchase queues: requests are counted first and
// carried out later, one animation at a time, up to the capacity of each kind.
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

using AlterQueues = AlterSceneFixture;

// Follows requests from the call to the finished animation. AddOperator takes the money and raises
// progressCount, while Upgrade only raises UpgradeCount. The frame update later starts the work
// that has what it needs: a free slot for a worker, three workers of a mergeable tier for a merge,
// which is paid at that point. The tests therefore make a request, check the counters, step time
// and check the floor again. Place fills slots directly, without touching money, n or the queues.
TEST_F(AlterQueues, EveryStartIsAFreshFloorWithTwentyMoneyAndTheFirstStandsThreeSlotsFree) {
  store->SetFloat("Money_0", 5000);  // what the main floor saved
  Boot();
  FactoryManagerV2& f = floor();
  EXPECT_FLOAT_EQ(f.money, 20);
  ASSERT_EQ(f.EmptySlot.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(f.EmptySlot[i], f.Stand[0]->Slot[i]);
  EXPECT_EQ(f.OpCount(), 0);
  EXPECT_FALSE(f.Slot[0]->Operator()->gameObject().activeSelf()) << "the template's starting worker is not shown";
  EXPECT_EQ(f._currentOpPrice, f.opPriceVar);
  EXPECT_EQ(f._currentUpPrice, f.upgradePriceVar);
  EXPECT_EQ(f._currentStandPrice, f.standPriceVar);
  EXPECT_EQ(f.Slot[27]->hierarchy, 27);
}

TEST_F(AlterQueues, PaidWorkersBeyondTheCapacityAreRefusedAndTheRestArePlacedOneAfterTheOther) {
  Boot();
  FactoryManagerV2& f = floor();
  f.economy->opClickCapacity = 2;
  f.money = 1000;
  const int price = f._currentOpPrice;
  f.AddOperator();
  f.AddOperator();
  const float afterTwo = f.money;
  f.AddOperator();
  EXPECT_EQ(f.progressCount, 2);
  EXPECT_FLOAT_EQ(f.money, afterTwo) << "the third purchase is refused and costs nothing";
  EXPECT_LT(afterTwo, 1000 - price) << "both paid at the request";
  EXPECT_EQ(f.OpCount(), 0) << "nothing is placed before the frame update";
  // 0.25 s covers one placement but not two, which need 0.4 s, so a count of 1 here shows that
  // they do not overlap.
  Seconds(0.25);
  EXPECT_EQ(f.OpCount(), 1) << "one placement takes 0.2 s";
  EXPECT_EQ(f.progressCount, 1);
  Seconds(0.25);
  EXPECT_EQ(f.OpCount(), 2);
  EXPECT_EQ(f.progressCount, 0);
  EXPECT_EQ(f.n, 2);
  EXPECT_EQ(f.EmptySlot.size(), 1u);
}

TEST_F(AlterQueues, AWorkerBoughtWithNoFreeSlotIsPlacedAsSoonAsAMergeFreesOne) {
  Boot();
  FactoryManagerV2& f = floor();
  Place(Tier::Operator, {0, 1, 2});
  f.money = 1000;
  f.AddOperator();
  // Longer than a placement takes, so a count still at 1 means the worker is waiting and not just
  // being animated.
  Seconds(0.5);
  EXPECT_EQ(f.progressCount, 1) << "paid, waiting for a slot";
  f.Upgrade();
  Settle();
  EXPECT_EQ(f.OpMacCount(), 1);
  EXPECT_EQ(f.OpCount(), 1) << "the waiting worker took a freed slot";
  EXPECT_EQ(f.progressCount, 0);
  EXPECT_EQ(f.UpgradeCount, 0);
}

TEST_F(AlterQueues, AMergeRequestedWithTwoWorkersIsCarriedOutAndPaidWhenTheThirdArrives) {
  Boot();
  FactoryManagerV2& f = floor();
  Place(Tier::Operator, {0, 1});
  f.money = 100;
  f._currentUpPrice = 90;
  f.Upgrade();
  EXPECT_EQ(f.UpgradeCount, 1);
  EXPECT_FLOAT_EQ(f.money, 100) << "a request is not paid";
  Seconds(0.5);
  EXPECT_EQ(f.UpgradeCount, 1) << "no tier has three workers yet";
  // The worker leaves 100 - 50 = 50, less than the merge price of 90. The merge still goes ahead
  // and takes the money to -40.
  f._currentOpPrice = 50;
  f.AddOperator();
  Settle();
  EXPECT_EQ(f.OpMacCount(), 1);
  EXPECT_FLOAT_EQ(f.money, 100 - 50 - 90) << "paid when the merge starts, with no money test then";
  EXPECT_EQ(f.UpgradeCount, 0);
}

TEST_F(AlterQueues, MergeRequestsBeyondTheCapacityAreRefused) {
  Boot();
  FactoryManagerV2& f = floor();
  f.economy->upClickCapacity = 1;
  f.money = 1000;
  // Upgrade accepts a request without asking for three workers. With none on the floor it cannot
  // be carried out, so it keeps the queue's single place.
  f.Upgrade();
  f.Upgrade();
  EXPECT_EQ(f.UpgradeCount, 1);
}

TEST_F(AlterQueues, AMergeLandsOnTheHighestOfTheThreeSlotsAndFreesTheOtherTwo) {
  Boot();
  FactoryManagerV2& f = floor();
  // Slot 2 is listed first, so landing there cannot come from picking the last worker placed.
  Place(Tier::Operator, {2, 0, 1});
  f.money = 1000;
  f.Upgrade();
  Frames(1);
  EXPECT_TRUE(f.progress2);
  EXPECT_FALSE(f.progress) << "a merge leaves worker placements free";
  Settle();
  ASSERT_EQ(f.OpMacActiveSlot().size(), 1u);
  EXPECT_EQ(f.OpMacActiveSlot()[0]->hierarchy, 2);
  EXPECT_TRUE(f.Slot[2]->TierObject(Tier::Machine)->gameObject().activeSelf());
  EXPECT_EQ(f.OpCount(), 0);
  // Place took all three free slots and the merged worker keeps slot 2, so 0 and 1 come back.
  EXPECT_EQ(f.EmptySlot.size(), 2u);
  // A finished merge raises n just as a placement does, so it feeds into later worker and merge
  // prices too.
  EXPECT_EQ(f.n, 1);
}

TEST_F(AlterQueues, AMergeTakesHalfASecondWithNoParticleAndNoTypeCode) {
  Boot();
  FactoryManagerV2& f = floor();
  Place(Tier::Operator, {0, 1, 2});
  f.money = 1000;
  f.Upgrade();
  Frames(1);
  ASSERT_TRUE(f.progress2);
  const int writesBefore = writes;
  Seconds(0.4);
  EXPECT_TRUE(f.progress2);
  EXPECT_TRUE(f.Slot[2]->TierObject(Tier::Machine)->gameObject().activeSelf()) << "the merged worker is shown";
  // The new worker is visible during the animation but counts for its tier only at the end, so the
  // counts lag behind what is shown.
  EXPECT_EQ(f.OpMacCount(), 0);
  Seconds(0.15);
  EXPECT_FALSE(f.progress2);
  EXPECT_EQ(f.OpMacCount(), 1);
  for (int s : {0, 1, 2}) {
    EXPECT_EQ(f.Slot[static_cast<size_t>(s)]->mergeParticle->playCount, 0);
    EXPECT_EQ(f.Slot[static_cast<size_t>(s)]->type, 0);
  }
  EXPECT_EQ(writes, writesBefore);
}

TEST_F(AlterQueues, ThreeTermalsEnableTheMergeButtonButNoMergeHappens) {
  Boot();
  FactoryManagerV2& f = floor();
  Place(Tier::Termal, {0, 1, 2});
  f.money = 1000;
  Frames(1);
  EXPECT_TRUE(gm().UpgradeButton->enabled());
  f.Upgrade();
  EXPECT_EQ(f.UpgradeCount, 1);
  Seconds(1);
  EXPECT_EQ(f.OpTermalCount(), 3);
  EXPECT_EQ(f.UpgradeCount, 1) << "the request stays";
  EXPECT_FLOAT_EQ(f.money, 1000);
}

TEST_F(AlterQueues, WithAllStandsBuiltTheStandButtonStillEnablesAndPressingItChangesNothing) {
  Boot();
  FactoryManagerV2& f = floor();
  f.money = 1e9f;
  // Each price is twice the last plus 4000, hence the large sum above: a refused purchase would
  // leave StandValue where it is and the loop would not end.
  while (f.StandValue < static_cast<int>(f.Stand.size()) - 1) {
    f.AddStand();
    Settle();
  }
  const int price = f._currentStandPrice;
  const size_t free = f.EmptySlot.size();
  EXPECT_EQ(free, 28u);
  Frames(1);
  EXPECT_TRUE(gm().AddStandButton->enabled());
  f.AddStand();
  EXPECT_EQ(f._currentStandPrice, price);
  EXPECT_EQ(f.EmptySlot.size(), free);
}

TEST_F(AlterQueues, TheWorkerButtonFollowsMoneyAndFreeSlots) {
  Boot();
  FactoryManagerV2& f = floor();
  f.money = static_cast<float>(f._currentOpPrice) - 1;
  Frames(1);
  EXPECT_FALSE(gm().AddOpButton->enabled());
  f.money = static_cast<float>(f._currentOpPrice);
  Frames(1);
  EXPECT_TRUE(gm().AddOpButton->enabled());
  // The money still covers the price, so only the lack of slots can disable the button.
  Place(Tier::Operator, {0, 1, 2});
  Frames(1);
  EXPECT_FALSE(gm().AddOpButton->enabled()) << "no free slot";
}

}  // namespace
}  // namespace gametest
