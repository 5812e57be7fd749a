// The factory's own work: spawning, idle income, the purchase buttons and their canBuy flags,
// the tap boost's decay, the debug keys and the money icon pulse.
#include "game/line/Limits.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using FactoryUpdate = MainSceneFixture;

// Game times at which the factory played its spawn effect.
std::vector<double> SpawnTimes(MainSceneFixture& t, double seconds) {
  // The effect's play counter is polled once a frame at 60 frames a second, so each time is exact
  // to one frame, and two plays within the same frame would be recorded as one.
  std::vector<double> times;
  engine::ParticleSystem* p = t.factory().spawnParticle;
  int seen = p->playCount;
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    t.Frames(1);
    if (p->playCount != seen) times.push_back(engine::Time::time());
    seen = p->playCount;
  }
  return times;
}

TEST_F(FactoryUpdate, ProductsComeEveryRestingIntervalAndTwiceAsOftenDuringTheSpeedBoost) {
  Boot();
  ASSERT_FLOAT_EQ(factory().productSpeedDown, 2);
  auto times = SpawnTimes(*this, 9);
  // Guards the indexing below. The gap between the first two spawns is left out, and a tolerance
  // of one and a half frames allows for the polling.
  ASSERT_GE(times.size(), 4u);
  EXPECT_NEAR(times[2] - times[1], 2.0, 1.5 / 60);
  EXPECT_NEAR(times[3] - times[2], 2.0, 1.5 / 60);
  gm().rewardSpeedMultp = 2;
  // Lets the interval that was running when the boost began pass before measuring. After that, 2 s
  // / 2 = 1 s.
  Seconds(2.5);
  times = SpawnTimes(*this, 5);
  ASSERT_GE(times.size(), 4u);
  EXPECT_NEAR(times[2] - times[1], 1.0, 1.5 / 60);
}

// The economy asks for 0.01 s, but spawns have to stay at least 0.1 s apart. The demand for ten
// spawns keeps the loop from passing on an almost empty list.
TEST_F(FactoryUpdate, TheSpawnIntervalNeverFallsBelowItsFixedStep) {
  Boot();
  factory().economy->productSpeedDown = 0.01f;
  Seconds(3);
  const auto times = SpawnTimes(*this, 3);
  ASSERT_GE(times.size(), 10u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.1 - 1e-9);
}

TEST_F(FactoryUpdate, EverySpawnTriggersTheEntryMachineAndSavesTheFactory) {
  Boot();
  // Removed after the start, so that only the save made by a spawn can bring the key back.
  store->DeleteKey("Money_0");
  // With 2 s between spawns, 2.2 s hold two of them, the first coming soon after the start.
  SpawnTimes(*this, 2.2);
  EXPECT_EQ(factory()._enterAnim->lastTrigger, "Idle");
  EXPECT_EQ(factory()._enterAnim->triggerCount, 2);
  EXPECT_TRUE(store->HasKey("Money_0"));
}

TEST_F(FactoryUpdate, TheOtherFactoriesSavedIncomeArrivesEverySecond) {
  SeedReached(3);
  SeedFloat("MoneyPer_0", 5);
  SeedFloat("MoneyPer_1", 7);
  SeedFloat("MoneyPer_2", 0);
  SeedFloat("MoneyPer_3", 3);
  Boot();
  const double start = factory().money;
  // A little over a second, so that the first payment has surely arrived and the second has not.
  Seconds(1.05);
  EXPECT_DOUBLE_EQ(factory().money, start + 10) << "7 + 0 + 3: the current factory's own figure is skipped";
  Seconds(1);
  EXPECT_DOUBLE_EQ(factory().money, start + 20);
}

// Idle income fills the wallet up to the largest amount and no further, and what is saved stays a
// finite number.
TEST_F(FactoryUpdate, IdleIncomeStopsAtTheLargestAmountAndTheSaveStaysFinite) {
  // The wallet starts 10 below the limit and 40 arrives each second: the first payment is cut to
  // what fits, the second must change nothing.
  SeedReached(1);
  SeedFloat("MainMoney", kMoneyMax - 10);
  SeedFloat("MoneyPer_1", 40);  // the first Operator of the second factory
  Boot();
  Seconds(2.05);
  EXPECT_EQ(factory().money, kMoneyMax);
  factory().Save();
  EXPECT_EQ(store->GetFloat("MainMoney"), kMoneyMax);
}

// Opening includes the exact price; one hundredth less closes both the button and its image. The
// buttons follow the money once a frame, hence the frame after each change.
TEST_F(FactoryUpdate, ButtonsOpenExactlyWhenTheMoneyReachesThePrice) {
  Boot();
  FactoryManager& f = factory();
  f.money = f._currentOpPrice;
  Frames(1);
  EXPECT_TRUE(gm().AddOpButton->enabled());
  EXPECT_TRUE(f.canBuyOp);
  f.money = f._currentOpPrice - 0.01;
  Frames(1);
  EXPECT_FALSE(gm().AddOpButton->enabled());
  EXPECT_FALSE(gm().AddOpButton->image->enabled());
  EXPECT_FALSE(f.canBuyOp) << "possible but unaffordable";
  EXPECT_FALSE(f.canBuyStand);
}

// canBuyOp is not a permission to buy: it is false when a purchase is possible but too dear, and
// stays true on a full floor even with no money. Code that needs to know whether a worker can be
// bought has to look at the button's conditions as well.
TEST_F(FactoryUpdate, AFullFloorDisablesTheWorkerButtonButLeavesItsFlagTrue) {
  Boot();
  FactoryManager& f = factory();
  Place(Tier::Operator, {1, 2});
  f.money = 0;
  Frames(1);
  EXPECT_FALSE(gm().AddOpButton->enabled());
  EXPECT_TRUE(f.canBuyOp);
  EXPECT_EQ(gm()._opText->text, "MAX");
  EXPECT_TRUE(gm().UpTextObj->activeSelf()) << "three Operators can merge";
  EXPECT_TRUE(gm().UpBack->enabled());
  EXPECT_FALSE(f.canBuyUp);
}

TEST_F(FactoryUpdate, TheLastStandLeavesTheStandFlagTrue) {
  SeedFloat("MainMoney", 0);
  SeedInt("StandValue_0", 4);
  Boot();
  Frames(1);
  EXPECT_FALSE(gm().AddStandButton->enabled());
  EXPECT_TRUE(factory().canBuyStand);
  EXPECT_EQ(gm()._standText->text, "MAX");
}

// Three of a kind are present, but Termals do not merge, so the group is hidden. canBuyUp stays
// true without money, like the other flags when their purchase is impossible.
TEST_F(FactoryUpdate, OnlyTermalsInThreesHideTheMergeGroup) {
  SeedFloat("MainMoney", 0);
  SeedInt("StandValue_0", 1);
  Boot();
  ClearWorkers();
  Place(Tier::Termal, {1, 2, 3});
  Frames(1);
  EXPECT_FALSE(gm().UpTextObj->activeSelf());
  EXPECT_FALSE(gm().UpBack->enabled());
  EXPECT_FALSE(gm().UpgradeButton->enabled());
  EXPECT_TRUE(factory().canBuyUp);
}

TEST_F(FactoryUpdate, ButtonsStayClosedDuringAPurchaseAnimation) {
  Boot();
  // Enough for everything, so only the running animation can be what closes the buttons.
  factory().money = 1e6;
  gm().AddStand();
  Frames(1);
  EXPECT_FALSE(gm().AddOpButton->enabled());
  EXPECT_FALSE(gm().AddStandButton->enabled());
  SettlePurchases();
  Frames(1);
  EXPECT_TRUE(gm().AddStandButton->enabled());
}

TEST_F(FactoryUpdate, HeavyTappingMakesTheWorkersHurryUntilItDecays) {
  Boot();
  factory().tapSpeed = 2.5f;
  Frames(1);
  EXPECT_TRUE(OperatorController::tapFast());
  int frames = 0;
  // The limit of 600 frames, ten seconds, ends the loop even if the boost never decays. The range
  // below then shows that the hurry stops as tapSpeed reaches 2 and not well after it.
  while (OperatorController::tapFast() && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_LE(factory().tapSpeed, 2.0f);
  EXPECT_GT(factory().tapSpeed, 1.9f);
}

// After one second the interval is more than halfway from 1 back to the resting 2 but not there
// yet: it approaches gradually, without a jump or an overshoot.
TEST_F(FactoryUpdate, TheSpawnIntervalEasesBackAfterATap) {
  Boot();
  factory().productSpeed = 1;
  Seconds(1);
  EXPECT_GT(factory().productSpeed, 1.5f);
  EXPECT_LT(factory().productSpeed, 2.0f);
}

TEST_F(FactoryUpdate, TheDebugKeysAddMoneyOncePerPress) {
  Boot();
  const double start = factory().money;
  world->input().PressKey(engine::Key::Space);
  Frames(1);
  EXPECT_DOUBLE_EQ(factory().money, start + 1000000);
  // A second frame without a new press must add nothing.
  Frames(1);
  EXPECT_DOUBLE_EQ(factory().money, start + 1000000);
  world->input().PressKey(engine::Key::M);
  Frames(1);
  EXPECT_DOUBLE_EQ(factory().money, start + 1000050);
  gm().MoneyUp();
  EXPECT_DOUBLE_EQ(factory().money, start + 2000050);
}

TEST_F(FactoryUpdate, TwoIncomePulsesWithinTheirLengthMakeOnePulse) {
  Boot();
  engine::Transform& icon = *factory().moneyImage;
  factory().MoneyInflate();
  Seconds(0.05);
  factory().MoneyInflate();
  Seconds(0.1);
  EXPECT_TRUE(factory().inflateMoney);
  Seconds(0.1);
  EXPECT_FALSE(factory().inflateMoney);
  EXPECT_EQ(icon.localScale(), engine::Vec3(1)) << "no second pulse was started";
}

}  // namespace
}  // namespace gametest
