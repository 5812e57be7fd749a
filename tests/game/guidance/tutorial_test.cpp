// When the factory opens and closes the tutorial hints, and when the tutorial goes for good.
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

// Every test boots the main scene first, then sets money, slots or workers by hand and reads the
// hints through the static IsOpen.
struct Tutorial : MainSceneFixture {
  bool Open(engine::Transform* hint) { return TutorialManager::IsOpen(hint); }
  engine::Transform* OpHint() { return tutorial().OpTutorial; }
  engine::Transform* MergeHint() { return tutorial().MergeTutorial; }
  engine::Transform* TapHint() { return tutorial().TapTutorial; }
};

// Money is set after the boot and seen by the next frame. The close is checked with no frame in
// between, so the purchase call itself must do it.
TEST_F(Tutorial, TheWorkerHintOpensWhileAWorkerIsAffordableAndClosesOnThePurchase) {
  Boot();
  factory().money = 100;
  Frames(1);
  EXPECT_TRUE(Open(OpHint()));
  EXPECT_TRUE(Open(TapHint())) << "the tap hint shows as authored";
  gm().AddOperator();
  EXPECT_FALSE(Open(OpHint()));
  SettlePurchases();
  EXPECT_TRUE(Open(OpHint())) << "another worker is affordable and only two Operators stand";
}

// The money is seeded before the boot, and the two frames give the hint its chance to open.
TEST_F(Tutorial, TheWorkerHintStaysClosedWhileNoWorkerIsAffordable) {
  SeedFloat("MainMoney", 1);
  Boot();
  Frames(2);
  EXPECT_FALSE(Open(OpHint()));
}

// The free slot added to EmptySlot gives the bought worker a place. Only the hints close here; the
// tutorial object stays up.
TEST_F(Tutorial, TheFourthOperatorClosesTheWorkerAndTapHints) {
  Boot();
  Place(Tier::Operator, {1, 2});
  factory().EmptySlot.push_back(factory().Slot[3]);
  factory().money = 1000;
  gm().AddOperator();
  EXPECT_FALSE(Open(OpHint()));
  EXPECT_FALSE(Open(TapHint()));
  EXPECT_TRUE(TutorialShown());
}

// With four Operators already standing, the next worker hides the whole tutorial, even when it is
// free.
TEST_F(Tutorial, AWorkerBoughtWithFourOperatorsStandingHidesTheTutorial) {
  Boot();
  Place(Tier::Operator, {1, 2});
  factory().EmptySlot = {factory().Slot[3], factory().Slot[4]};
  Place(Tier::Operator, {3});
  factory().money = 1000;
  gm().AddFreeOperator();
  EXPECT_FALSE(TutorialShown());
}

// Both hints must close inside Upgrade, before the merge settles. The last check shows that the
// Machine keeps the merge hint shut afterwards.
TEST_F(Tutorial, TheMergeHintOpensForTheFirstAffordableMergeAndClosesWithIt) {
  Boot();
  Place(Tier::Operator, {1, 2});
  factory().money = 1000;
  Frames(1);
  EXPECT_TRUE(Open(MergeHint()));
  gm().Upgrade();
  EXPECT_FALSE(Open(MergeHint()));
  EXPECT_FALSE(Open(TapHint()));
  SettlePurchases();
  Frames(1);
  EXPECT_FALSE(Open(MergeHint())) << "a Machine stands now";
}

// No frame follows AddStand, so the purchase call hides the tutorial directly.
TEST_F(Tutorial, TheFirstStandHidesTheTutorial) {
  Boot();
  factory().money = 1000;
  gm().AddStand();
  EXPECT_FALSE(TutorialShown());
}

// Both seeds must precede the boot, which decides from the saved progress.
TEST_F(Tutorial, ItIsNeverSeenOnALaterFactory) {
  SeedInt("FactoryValue", 1);
  SeedReached(1);
  Boot();
  EXPECT_FALSE(TutorialShown());
}

// The check is for exactly 1, not for 1 or more: after the restart with LastFactory at 2 the
// tutorial is active again.
TEST_F(Tutorial, ReturningToTheFirstFactoryHidesItOnlyWhenLastFactoryIsOne) {
  SeedReached(1);
  Boot();
  EXPECT_FALSE(tutorial().gameObject().activeInHierarchy());
  store->SetInt("LastFactory", 2);
  store->SetFloat("MoneyPer_2", 0);  // as the move that unlocked it wrote
  Restart();
  EXPECT_TRUE(tutorial().gameObject().activeInHierarchy()) << "2 alone does not hide it";
}

// A stand saved by an earlier run counts just like one bought now.
TEST_F(Tutorial, ABuiltStandHidesItAtStart) {
  SeedFloat("MainMoney", 10);
  SeedInt("StandValue_0", 1);
  Boot();
  EXPECT_FALSE(tutorial().gameObject().activeInHierarchy());
}

// Two hands at once would point the player two ways: of the open hints only one is drawn.
TEST_F(Tutorial, OnlyOneOpenHintIsDrawnTheWorkerHintFirst) {
  Boot();
  auto drawn = [this] {
    std::vector<engine::Transform*> out;
    // Open and drawn are separate states: an undrawn hint can still be open with its scale at
    // zero, so both are tested.
    for (engine::Transform* hint : {OpHint(), MergeHint(), TapHint()})
      if (hint->localScale().x > 0 && Open(hint)) out.push_back(hint);
    return out;
  };
  factory().money = 100;
  Frames(1);
  ASSERT_TRUE(Open(OpHint()) && Open(TapHint()));
  EXPECT_EQ(drawn(), std::vector<engine::Transform*>{OpHint()});
  gm().AddOperator();
  EXPECT_EQ(drawn(), std::vector<engine::Transform*>{TapHint()}) << "the worker hint closed with the purchase";
  EXPECT_EQ(tutorial().Shown(), TapHint());
}

// One pulse takes 0.2 s: down to 0.8 at 0.1 s, then back to full size.
TEST_F(Tutorial, TheHintImagesPulse) {
  Boot();
  engine::Transform& image = *TapHint()->GetChild(1);
  Seconds(0.1);
  EXPECT_NEAR(image.localScale().x, 0.8f, 0.02f);
  Seconds(0.1);
  EXPECT_NEAR(image.localScale().x, 1.0f, 0.02f);
}

}  // namespace
}  // namespace gametest
