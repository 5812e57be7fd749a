// Which three slots a merge takes, where the merged worker goes, and the animation's timing.
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

// Merges workers on a floor of three built stands with nobody on it, then checks who took part,
// which slot received the result and what was freed and saved. Tests place workers in a chosen
// order, start a free merge and either settle it or stop partway to look at the animation. The
// order of placing matters, because a merge takes the front of the tier's list. The last test
// boots the ordinary floor instead, to time a stand purchase.
struct Merges : MainSceneFixture {
  // Stands 0 to 2 built (slots 0 to 13), no worker anywhere.
  void BootEmptyFloor() {
    // Seeded before Boot(), which reads them. The stand value is the index of the last built
    // stand, so 2 means three stands.
    SeedFloat("MainMoney", 1e6);
    SeedInt("StandValue_0", 2);
    Boot();
    ClearWorkers();
    // Left empty so that afterwards the list holds just the slots the merge freed, in the order it
    // freed them.
    factory().EmptySlot.clear();
  }
  std::vector<int> Hierarchies(const std::vector<SlotManager*>& list) {
    std::vector<int> out;
    for (SlotManager* s : list) out.push_back(s->hierarchy);
    return out;
  }
};

struct Placement {
  std::vector<int> listOrder;
  int mergedOn;
  std::vector<int> freed;
};

TEST_F(Merges, TheMergedWorkerTakesTheHighestSlotAndTheOthersAreFreedLowestFirst) {
  // Placed as 5, 9, 3, the workers merge on 9 and free 3 before 5: neither result follows the
  // order of placing.
  const Placement cases[] = {
      {{5, 9, 3}, 9, {3, 5}}, {{9, 5, 3}, 9, {3, 5}}, {{3, 5, 9}, 9, {3, 5}}, {{12, 0, 7}, 12, {0, 7}}};
  for (const Placement& c : cases) {
    BootEmptyFloor();
    FactoryManager& f = factory();
    for (int s : c.listOrder) Place(Tier::Operator, {s});
    f.UpgradeFree();
    SettlePurchases();
    ASSERT_EQ(f.OpMacActiveSlot().size(), 1u);
    EXPECT_EQ(f.OpMacActiveSlot()[0]->hierarchy, c.mergedOn);
    EXPECT_EQ(f.OpMacActiveSlot()[0]->type, 2);
    EXPECT_TRUE(f.OpMacActiveSlot()[0]->TierObject(Tier::Machine)->gameObject().activeSelf());
    EXPECT_EQ(Hierarchies(f.EmptySlot), c.freed);
    for (int s : c.freed) {
      EXPECT_EQ(f.Slot[static_cast<size_t>(s)]->type, 0);
      EXPECT_FALSE(f.Slot[static_cast<size_t>(s)]->Operator()->gameObject().activeSelf());
      // The saved key must be cleared as well, or a restart would bring the merged worker back.
      EXPECT_EQ(store->GetInt(f.Slot[static_cast<size_t>(s)]->typeString), 0);
    }
    EXPECT_EQ(store->GetInt(f.OpMacActiveSlot()[0]->typeString), 2);
    // Wiped after the world is gone, so the next round loads none of this round's slots.
    world.reset();
    ResetProcess();
    store->DeleteAll();
  }
}

TEST_F(Merges, OnlyTheFirstThreeOfTheTierTakePart) {
  BootEmptyFloor();
  // The first three are 8, 2 and 6, and 8 receives the merge. Slot 1 stays out although it is the
  // lowest, as it was placed fourth.
  Place(Tier::Operator, {8, 2, 6, 1});
  factory().UpgradeFree();
  SettlePurchases();
  ASSERT_EQ(factory().OpActiveSlot().size(), 1u);
  EXPECT_EQ(factory().OpActiveSlot()[0]->hierarchy, 1);
  EXPECT_EQ(factory().OpMacActiveSlot()[0]->hierarchy, 8);
}

TEST_F(Merges, HigherTiersMergeTheSameWay) {
  BootEmptyFloor();
  Place(Tier::Press, {4, 10, 7});
  factory().UpgradeFree();
  SettlePurchases();
  EXPECT_EQ(factory().OpPressCount(), 0);
  ASSERT_EQ(factory().OpTermalCount(), 1);
  EXPECT_EQ(factory().OpTermalActiveSlot()[0]->hierarchy, 10);
  EXPECT_TRUE(factory().Slot[10]->TierObject(Tier::Termal)->gameObject().activeSelf());
  EXPECT_FALSE(factory().Slot[10]->TierObject(Tier::Press)->gameObject().activeSelf());
}

TEST_F(Merges, TheCountsChangeOnlyAtTheEndOfTheAnimation) {
  BootEmptyFloor();
  Place(Tier::Operator, {1, 2, 3});
  FactoryManager& f = factory();
  const int64_t income = 3LL * f.economy->payment[static_cast<size_t>(PayIndex(Tier::Operator))];
  f.UpgradeFree();
  // Stops short of the end, which lies between 0.8 s and the 1.0 s reached by the second wait.
  Seconds(0.8);
  EXPECT_TRUE(f.progress && f.progress2);
  EXPECT_EQ(f.OpCount(), 3);
  EXPECT_EQ(f.moneyPer, income) << "the three old workers are still counted";
  Seconds(0.2);
  EXPECT_FALSE(f.progress || f.progress2);
  EXPECT_EQ(f.OpCount(), 0);
  EXPECT_EQ(f.OpMacCount(), 1);
}

TEST_F(Merges, TheMergeParticlePlaysOnTheReceivingSlotOnceTheWorkersHaveWalkedOver) {
  BootEmptyFloor();
  Place(Tier::Operator, {1, 2, 3});
  FactoryManager& f = factory();
  f.UpgradeFree();
  // The workers arrive between 0.5 s and 0.7 s. The slots change type then, while the tier counts
  // follow only at the end of the animation.
  Seconds(0.5);
  EXPECT_EQ(f.Slot[3]->mergeParticle->playCount, 0) << "the workers are still walking";
  EXPECT_TRUE(f.Slot[3]->Operator()->gameObject().activeSelf());
  Seconds(0.2);
  EXPECT_EQ(f.Slot[3]->mergeParticle->playCount, 1);
  EXPECT_TRUE(f.Slot[3]->TierObject(Tier::Machine)->gameObject().activeSelf());
  EXPECT_EQ(f.Slot[3]->type, 2);
  for (int s : {1, 2}) {
    EXPECT_EQ(f.Slot[static_cast<size_t>(s)]->mergeParticle->playCount, 0);
    EXPECT_EQ(f.Slot[static_cast<size_t>(s)]->type, 0);
  }
}

TEST_F(Merges, TheMergingWorkersReturnToTheirPlacesForTheirNextUse) {
  BootEmptyFloor();
  Place(Tier::Operator, {1, 2, 3});
  Frames(1);  // the workers start and remember where they stand
  // Taken before the merge moves anyone. A worker object is reused by its slot, so it must be back
  // here when the slot is next filled.
  const engine::Vec3 home = factory().Slot[1]->Operator()->transform().localPosition();
  factory().UpgradeFree();
  Seconds(0.3);
  EXPECT_NE(factory().Slot[1]->Operator()->transform().localPosition(), home) << "walking to the merge";
  SettlePurchases();
  EXPECT_EQ(factory().Slot[1]->Operator()->transform().localPosition(), home);
}

TEST_F(Merges, AWorkerBoughtAfterAMergeTakesTheSlotThatWasFreeFirst) {
  BootEmptyFloor();
  FactoryManager& f = factory();
  // Queued before the merge, which adds 1 and 2 behind it: 11, 1, 2. The purchase takes the front,
  // not the lowest number.
  f.EmptySlot.push_back(f.Slot[11]);
  Place(Tier::Operator, {1, 2, 3});
  f.UpgradeFree();
  SettlePurchases();
  f.AddFreeOperator();
  SettlePurchases();
  EXPECT_EQ(f.OpActiveSlot().back(), f.Slot[11]);
}

TEST_F(Merges, AStandPurchaseSlowsTheGameForAMoment) {
  Boot();
  factory().money = 1e6;
  factory().AddStand();
  // The slowdown is in force as soon as the call returns, before any frame has run.
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
  EXPECT_FALSE(factory().Stand[1]->Stands->GetChild(0)->gameObject().GetComponent<engine::Collider>()->enabled());
  SettlePurchases();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(factory().Stand[1]->gameObject().activeSelf());
  EXPECT_EQ(factory().Stand[1]->transform().localScale(), engine::Vec3(1));
  EXPECT_TRUE(factory().Stand[1]->Stands->GetChild(0)->gameObject().GetComponent<engine::Collider>()->enabled());
  EXPECT_FALSE(factory().Stand[0]->Box->activeSelf());
  // The fresh floor has slots 1 and 2 free; the new stand adds all of its own.
  EXPECT_EQ(factory().EmptySlot.size(), 2u + factory().Stand[1]->Slot.size());
}

}  // namespace
}  // namespace gametest
