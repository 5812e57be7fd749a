// The six purchases: their preconditions, the two price families, the price labels, and one
// purchase at a time.
#include <cmath>
#include <limits>

#include "game/line/Limits.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using Purchases = MainSceneFixture;

// The counter n starts at 1. A purchase charges the current price, raises n and then computes the
// next price from the raised counter, so the first purchase leads to opVar1 + 2 * opVar2 and the
// second to opVar1 + 3 * opVar2.
TEST_F(Purchases, OnTheFirstFactoryTheWorkerPriceFollowsItsCounter) {
  Boot();
  FactoryManager& f = factory();
  f.money = 1000;
  const double base = f._currentOpPrice;
  gm().AddOperator();
  EXPECT_DOUBLE_EQ(f.money, 1000 - base) << "the first worker costs the base price";
  EXPECT_EQ(f.n, 2);
  EXPECT_DOUBLE_EQ(f._currentOpPrice, f.economy->opVar1 + 2 * f.economy->opVar2);
  // Runs the first purchase's animation to its end, so that the second purchase does not meet one
  // still under way.
  SettlePurchases();
  gm().AddOperator();
  EXPECT_DOUBLE_EQ(f._currentOpPrice, f.economy->opVar1 + 3 * f.economy->opVar2);
}

// The rule is applied to the price just paid: 2 * 1000 + 3500 = 5500, then 2 * 5500 + 3500 =
// 14500. The price is set by hand so that the numbers do not depend on the economy's own start
// value.
TEST_F(Purchases, OnTheFirstFactoryAStandCostsTwiceThePreviousPlus3500) {
  Boot();
  FactoryManager& f = factory();
  f.money = 1e6;
  f._currentStandPrice = 1000;
  f.AddStand();
  EXPECT_DOUBLE_EQ(f._currentStandPrice, 5500);
  SettlePurchases();
  f.AddStand();
  EXPECT_DOUBLE_EQ(f._currentStandPrice, 14500);
}

TEST_F(Purchases, OnTheFirstFactoryTheMergePriceGrowsByItsCounter) {
  Boot();
  FactoryManager& f = factory();
  // The floor starts with one Operator on slot 0; two more make the three that a merge takes.
  Place(Tier::Operator, {1, 2});
  f.money = 1e6;
  f._currentUpPrice = 40;
  f.economy->upVar1 = 20;
  f.economy->upVar2 = 10;
  f.z1 = 5;
  f.Upgrade();
  // 40 + 20 + 15 = 75. The factor 1 is n1 as it stood before the purchase; with the raised counter
  // of 2 the sum would be 90, so the price has to be reckoned before n1 goes up.
  EXPECT_DOUBLE_EQ(f._currentUpPrice, 40 + (20 + 1 * (5 + 10)));
  EXPECT_EQ(f.n1, 2);
}

// Starts the game on a factory other than the first, where prices grow by a fraction instead of by
// counter. The seeds must be written before Boot, which reads them, and the factory also has to be
// marked as reached, since an index beyond the furthest one reached is not accepted. The large
// wallet keeps money from deciding the outcome.
struct LaterFactory : MainSceneFixture {
  void BootFactory(int index) {
    SeedInt("FactoryValue", index);
    SeedReached(index);
    SeedFloat("MainMoney", 1e6);
    Boot();
  }
};

// Each price is multiplied by one plus its own fraction: 200 * 1.1 = 220, 1000 * 1.5 = 1500, 400 *
// 1.25 = 500. Three different fractions would expose a price that grew by another one's. The
// comparison has a tolerance because 0.1 has no exact binary form.
TEST_F(LaterFactory, PricesGrowByTheirFractionAndTheWorkerPurchaseIsLogged) {
  BootFactory(2);
  FactoryManager& f = factory();
  f.economy->yuzdeOp = 0.1;
  f.economy->yuzdeStand = 0.5;
  f.economy->yuzdeMerge = 0.25;
  f._currentOpPrice = 200;
  f._currentStandPrice = 1000;
  f._currentUpPrice = 400;
  engine::Log::Capture log;
  f.AddOperator();
  EXPECT_NEAR(f._currentOpPrice, 220, 1e-9);
  EXPECT_TRUE(log.Contains("LEVEL2"));
  SettlePurchases();
  f.AddStand();
  EXPECT_NEAR(f._currentStandPrice, 1500, 1e-9);
  SettlePurchases();
  Place(Tier::Operator, {3, 4});
  // Read just before the merge, so the check is on the step of one and not on the value this
  // factory starts with.
  const int n1 = f.n1;
  f.Upgrade();
  EXPECT_NEAR(f._currentUpPrice, 500, 1e-9);
  EXPECT_EQ(f.n1, n1 + 1);
}

// The whole log is compared, so the order counts as well: the old price, the level line, the new
// price. The capture begins after the start of the game, which keeps the lines of the start out of
// it.
TEST_F(LaterFactory, TheSecondFactoryLogsTheWorkerPriceBeforeAndAfter) {
  BootFactory(1);
  factory().economy->yuzdeOp = 0.1;
  factory()._currentOpPrice = 200;
  engine::Log::Capture log;
  factory().AddOperator();
  const std::vector<std::string> expected{"_currentOpPrice0:200", "LEVEL1", "_currentOpPrice1:220"};
  EXPECT_EQ(log.lines(), expected);
  EXPECT_EQ(log.levels(), std::vector<engine::LogLevel>(3, engine::LogLevel::Debug));
}

// A growth fraction out of all proportion must not make a price infinite (and so the save), nor one
// that is not a number make it unreadable.
TEST_F(LaterFactory, PriceGrowthStopsAtTheLargestAmountAndIgnoresAGrowthThatIsNotANumber) {
  // 200 * 1e308 overflows to infinity and has to end at kMoneyMax. A NaN compares false with
  // everything, so an upper limit alone would let it through; here the old price of 200 has to
  // stay.
  const struct {
    const char* name;
    double growth, expected;
  } cases[] = {{"huge growth", 1e308, kMoneyMax}, {"not a number", std::nan(""), 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh game. The world goes first because its end commits the frame;
    // clearing the store before that could let values of the previous case back in.
    world.reset();
    ResetProcess();
    store->DeleteAll();
    BootFactory(2);
    FactoryManager& f = factory();
    f.economy->yuzdeOp = f.economy->yuzdeStand = f.economy->yuzdeMerge = c.growth;
    f._currentOpPrice = f._currentStandPrice = f._currentUpPrice = 200;
    f.AddOperator();
    SettlePurchases();
    f.AddStand();
    SettlePurchases();
    Place(Tier::Operator, {3, 4});
    f.Upgrade();
    // Compared without tolerance: the result is either the limit itself or the untouched price,
    // not a rounded product.
    EXPECT_EQ(f._currentOpPrice, c.expected);
    EXPECT_EQ(f._currentStandPrice, c.expected);
    EXPECT_EQ(f._currentUpPrice, c.expected);
    f.Save();
    EXPECT_EQ(store->GetFloat("OpPrice_2"), c.expected);
  }
}

// Growth by a fraction multiplies, so a price of zero has nothing to grow from, and no minimum
// price is put in its place.
TEST_F(LaterFactory, APriceOfZeroStaysZero) {
  BootFactory(3);
  factory()._currentOpPrice = 0;
  factory().AddOperator();
  EXPECT_EQ(factory()._currentOpPrice, 0);
}

// The boundary belongs to the buyer: a stand needs money of at least its price. The merge in the
// next test draws the line differently.
TEST_F(Purchases, MoneyEqualToTheStandPriceBuysTheStandAndLeavesNothing) {
  Boot();
  factory().money = factory()._currentStandPrice;
  factory().AddStand();
  EXPECT_EQ(factory().StandValue, 1);
  EXPECT_DOUBLE_EQ(factory().money, 0);
}

// The comparison is strict here: with exactly the price nothing starts, and one hundredth more is
// enough. progress2 shows that the merge has begun, so no animation has to be run out.
TEST_F(Purchases, AMergeNeedsMoreMoneyThanItsPrice) {
  Boot();
  Place(Tier::Operator, {1, 2});
  factory().money = factory()._currentUpPrice;
  factory().Upgrade();
  EXPECT_FALSE(factory().progress2);
  factory().money += 0.01;
  factory().Upgrade();
  EXPECT_TRUE(factory().progress2);
}

// The Machines are placed first, so taking whichever three were added earliest would fail. The
// three Operators become one Machine, which joins the three already there: 3 + 1 = 4.
TEST_F(Purchases, AMergeTakesTheLowestTierWithThree) {
  SeedFloat("MainMoney", 1e6);
  SeedInt("StandValue_0", 1);
  Boot();
  // Removes the Operator the floor starts with; it would otherwise upset the exact counts below.
  ClearWorkers();
  Place(Tier::Machine, {3, 4, 5});
  Place(Tier::Operator, {0, 1, 2});
  factory().UpgradeFree();
  SettlePurchases();
  EXPECT_EQ(factory().OpCount(), 0);
  EXPECT_EQ(factory().OpMacCount(), 4);
}

// Four would be enough by number, and the money is there, so only the tier can be what stops both
// the paid and the free merge.
TEST_F(Purchases, TermalsNeverMerge) {
  SeedFloat("MainMoney", 1e6);
  SeedInt("StandValue_0", 1);
  Boot();
  ClearWorkers();
  Place(Tier::Termal, {0, 1, 2, 3});
  factory().Upgrade();
  factory().UpgradeFree();
  EXPECT_FALSE(factory().progress);
  EXPECT_EQ(factory().OpTermalCount(), 4);
}

// Each grant fails for its own reason: the last stand is already built, no slot is free for a
// worker, and a floor without workers has no three to merge.
TEST_F(Purchases, FreePurchasesThatCannotHappenChangeNothing) {
  SeedFloat("MainMoney", 1e6);
  SeedInt("StandValue_0", 4);
  Boot();
  ClearWorkers();
  FactoryManager& f = factory();
  f.EmptySlot.clear();
  const double money = f.money, price = f._currentStandPrice;
  f.AddFreeStand();
  f.AddFreeOperator();
  f.UpgradeFree();
  EXPECT_FALSE(f.progress);
  EXPECT_EQ(f.StandValue, 4);
  EXPECT_DOUBLE_EQ(f.money, money);
  EXPECT_DOUBLE_EQ(f._currentStandPrice, price);
}

// The merge turns the starting Operator and the two placed ones into a Machine, which also makes
// room for the Operator granted last. The counters have to stay at 1 because on this factory they
// set the later prices.
TEST_F(Purchases, FreePurchasesLeaveMoneyPricesAndCountersAlone) {
  Boot();
  FactoryManager& f = factory();
  Place(Tier::Operator, {1, 2});
  f.money = 5;
  const double op = f._currentOpPrice, up = f._currentUpPrice, stand = f._currentStandPrice;
  f.UpgradeFree();
  SettlePurchases();
  f.AddFreeStand();
  SettlePurchases();
  f.AddFreeOperator();
  SettlePurchases();
  EXPECT_EQ(f.OpMacCount(), 1);
  EXPECT_EQ(f.StandValue, 1);
  EXPECT_EQ(f.OpCount(), 1);
  EXPECT_DOUBLE_EQ(f._currentOpPrice, op);
  EXPECT_DOUBLE_EQ(f._currentUpPrice, up);
  EXPECT_DOUBLE_EQ(f._currentStandPrice, stand);
  EXPECT_EQ(f.n, 1);
  EXPECT_EQ(f.n1, 1);
  EXPECT_NEAR(f.money, 5, 1e-9);
}

// ---- mends --------------------------------------------------------------------------------

TEST_F(Purchases, APaidWorkerIsRefusedWhenTheMoneyIsShort) {
  Boot();
  FactoryManager& f = factory();
  f.money = f._currentOpPrice - 0.5;
  f.AddOperator();
  EXPECT_FALSE(f.progress);
  EXPECT_EQ(f.n, 1);
  EXPECT_DOUBLE_EQ(f.money, f._currentOpPrice - 0.5);
}

// The money covers one and a half workers. The floor's starting Operator plus one bought makes 2;
// a second purchase accepted on the strength of the old amount would give 3 and a negative wallet.
TEST_F(Purchases, TwoWorkerPurchasesInOneFrameNeverDriveTheMoneyBelowZero) {
  Boot();
  FactoryManager& f = factory();
  f.money = f._currentOpPrice * 1.5;
  f.AddOperator();
  f.AddOperator();
  SettlePurchases();
  EXPECT_EQ(f.OpCount(), 2);
  EXPECT_GE(f.money, 0);
}

// Its animation could not run: the purchase would be paid and nothing placed.
TEST_F(Purchases, AFloorThatIsSwitchedOffSellsNothing) {
  Boot();
  FactoryManager& f = factory();
  f.money = 1e6;
  f.gameObject().SetActive(false);
  f.AddOperator();
  f.AddStand();
  f.AddFreeOperator();
  EXPECT_DOUBLE_EQ(f.money, 1e6);
  EXPECT_EQ(f.n, 1);
  EXPECT_EQ(f.StandValue, 0);
  // typeString is the slot's key in the save, and slot 1 is where the next worker would go. The
  // refusal has to reach the save too, not only the counters in memory.
  EXPECT_EQ(store->GetInt(f.Slot[1]->typeString), 0);
  EXPECT_FALSE(f.purchaseBusy());
}

TEST_F(Purchases, AGrantedWorkerDuringAPurchaseAnimationIsPlacedAfterIt) {
  Boot();
  FactoryManager& f = factory();
  f.money = 100;
  f.AddOperator();
  // Makes sure the grant really arrives in the middle of an animation; without this the test could
  // pass without meeting the case.
  ASSERT_TRUE(f.progress);
  f.AddFreeOperator();
  SettlePurchases();
  // The starting Operator, the bought one and the granted one. They fill slots 0, 1 and 2 in the
  // order of the requests, which uses up the first stand.
  EXPECT_EQ(f.OpCount(), 3);
  ASSERT_EQ(f.OpActiveSlot().size(), 3u);
  EXPECT_EQ(f.OpActiveSlot()[1], f.Slot[1]);
  EXPECT_EQ(f.OpActiveSlot()[2], f.Slot[2]);
  EXPECT_TRUE(f.EmptySlot.empty());
}

// The paid merge takes slots 0 to 2 and puts its Machine on slot 2, the granted one takes slots 3
// to 5 and ends on slot 5. If the second did not wait, both could reach for the same workers. The
// granted Operator then goes to a slot the merges freed.
TEST_F(Purchases, AGrantedMergeDuringAMergeAnimationWaitsForItsSlots) {
  SeedFloat("MainMoney", 1e6);
  SeedInt("StandValue_0", 1);
  Boot();
  ClearWorkers();
  FactoryManager& f = factory();
  Place(Tier::Operator, {0, 1, 2, 3, 4, 5});
  f.Upgrade();
  f.UpgradeFree();
  f.AddFreeOperator();
  SettlePurchases();
  EXPECT_EQ(f.OpMacCount(), 2);
  EXPECT_EQ(f.OpCount(), 1);
  EXPECT_EQ(f.OpMacActiveSlot()[0], f.Slot[2]);
  EXPECT_EQ(f.OpMacActiveSlot()[1], f.Slot[5]);
  // every slot is in exactly one list
  for (SlotManager* s : f.Slot) {
    // Slots of a stand not yet built have an inactive parent and belong to no list, so they are
    // left out.
    if (!s->gameObject().transform().parent()->gameObject().activeSelf()) continue;
    // A sum of 0 means a slot lost to the game, 2 or more a slot that could be given out while it
    // is occupied.
    int lists = static_cast<int>(std::count(f.EmptySlot.begin(), f.EmptySlot.end(), s));
    for (Tier t : WorkerTiers()) lists += static_cast<int>(std::count(f.Of(t).slots.begin(), f.Of(t).slots.end(), s));
    EXPECT_EQ(lists, 1) << s->gameObject().name();
  }
}

// ---- one change of the save --------------------------------------------------------------

// A stop at any frame from the moment of a purchase on (the world's end commits the frame, as the
// game's exit does) finds the whole purchase in the save: what was bought together with what it
// cost, or with the record of its grant, never the one without the other.
TEST_F(Purchases, AStopAtAnyFrameOfItsAnimationFindsAPurchaseWholeInTheSave) {
  struct Case {
    const char* purchase;
    void (*buy)(GameManager&);
    // Expected after the restart. The floor before the purchase has 3 Operators, stand 1, n = 3
    // and n1 = 1. A paid worker or merge raises its counter; a grant leaves both counters alone
    // and sets its own key to 1.
    int ops, machines, stands, n, n1;
    const char* grantKey;  // nullptr for a paid purchase
  };
  // The floor bought first: its starting Operator, the second stand and two more Operators.
  const Case cases[] = {
      {"worker", [](GameManager& gm) { gm.AddOperator(); }, 4, 0, 1, 4, 1, nullptr},
      {"merge", [](GameManager& gm) { gm.Upgrade(); }, 0, 1, 1, 3, 2, nullptr},
      {"stand", [](GameManager& gm) { gm.AddStand(); }, 3, 0, 2, 3, 1, nullptr},
      {"granted worker", [](GameManager& gm) { gm.OpReward(); }, 4, 0, 1, 3, 1, "FreeOp_0"},
      {"granted merge", [](GameManager& gm) { gm.UpReward(); }, 0, 1, 1, 3, 1, "FreeUp_0"},
      {"granted stand", [](GameManager& gm) { gm.StandReward(); }, 3, 0, 2, 3, 1, "FreeStand_0"},
  };
  for (const Case& c : cases) {
    bool animating = true;
    // Tries every possible stopping point: a fresh game is stopped after 0 frames, then 1, then 2,
    // until a run in which the animation was already over at the stop. That last run is checked as
    // well.
    for (int frames = 0; animating; ++frames) {
      SCOPED_TRACE(std::string(c.purchase) + ", stopped after " + std::to_string(frames) + " frames");
      world.reset();
      ResetProcess();
      store->DeleteAll();
      Boot();
      BuyStandAndWorkers(2);
      c.buy(gm());
      const FactoryManager& bought = factory();
      // Copied into locals because Restart destroys the factory that the reference points to.
      // Taken right after the purchase, they also show that price and money change at once and not
      // at the end of the animation.
      const double money = bought.money, op = bought._currentOpPrice, up = bought._currentUpPrice,
                   stand = bought._currentStandPrice;
      Frames(frames);
      animating = factory().progress || factory().purchaseBusy();
      ASSERT_EQ(factory().money, money) << "nothing but the purchase moved the money";
      Restart();
      const FactoryManager& f = factory();
      EXPECT_EQ(f.OpCount(), c.ops);
      EXPECT_EQ(f.OpMacCount(), c.machines);
      EXPECT_EQ(f.StandValue, c.stands);
      EXPECT_EQ(f.n, c.n);
      EXPECT_EQ(f.n1, c.n1);
      EXPECT_DOUBLE_EQ(f.money, money);
      EXPECT_DOUBLE_EQ(f._currentOpPrice, op);
      EXPECT_DOUBLE_EQ(f._currentUpPrice, up);
      EXPECT_DOUBLE_EQ(f._currentStandPrice, stand);
      for (const char* key : {"FreeOp_0", "FreeUp_0", "FreeStand_0"})
        EXPECT_EQ(store->GetInt(key), c.grantKey && std::string(key) == c.grantKey ? 1 : 0) << key;
      // One broken purchase would fail again at each further frame, so the first failure ends the
      // test.
      if (HasFailure()) return;
    }
  }
}

// ---- labels -------------------------------------------------------------------------------

TEST(PriceLabel, WritesDollarsWithKMBAndOneOptionalDecimal) {
  // The unit is chosen from the amount before rounding: 999.96 stays below a thousand and gives
  // $1000, not $1K, and 999999999 gives $1000M. A decimal that rounds to zero is dropped, so 12.04
  // becomes $12.
  const std::pair<double, const char*> labels[] = {
      {999.96, "$1000"}, {1000, "$1K"},      {1260, "$1.3K"},     {12.04, "$12"},  {0.5, "$0.5"},
      {0, "$0"},         {2500000, "$2.5M"}, {3000000000, "$3B"}, {1050, "$1.1K"}, {999999999, "$1000M"}};
  for (const auto& [price, text] : labels) EXPECT_EQ(FactoryManager::PriceLabel(price), text) << price;
}

// Ties as written round up, also where the binary value of the amount or its quotient lies below.
TEST(PriceLabel, HalfwayPricesRoundAwayFromZero) {
  // 2.25 is exact in binary and tells rounding away from zero from rounding to even, which would
  // give $2.2. 1149 is no tie and must stay at $1.1K, so a correction for inexact values may not
  // reach that far. 9950 carries over into the whole number: 9.95 becomes 10.
  const std::pair<double, const char*> labels[] = {{1150, "$1.2K"},    {9950, "$10K"},     {1.15, "$1.2"},
                                                   {0.05, "$0.1"},     {2.25, "$2.3"},     {1149, "$1.1K"},
                                                   {2450000, "$2.5M"}, {999950, "$1000K"}, {1150000000, "$1.2B"}};
  for (const auto& [price, text] : labels) EXPECT_EQ(FactoryManager::PriceLabel(price), text) << price;
}

TEST_F(Purchases, LabelsReadMaxWhenNoSlotIsFreeOrTheLastStandIsBuilt) {
  SeedFloat("MainMoney", 50);
  SeedInt("StandValue_0", 4);
  Boot();
  factory().EmptySlot.clear();
  // The labels are written in the frame update, so one frame has to pass. The merge label has no
  // MAX and keeps showing its price.
  Frames(1);
  EXPECT_EQ(gm()._opText->text, "MAX");
  EXPECT_EQ(gm()._standText->text, "MAX");
  EXPECT_EQ(gm()._mergeText->text, FactoryManager::PriceLabel(factory()._currentUpPrice));
}

// The stand's slow motion lasts as long as its animation, however the animation ends: finished, or
// cut short with its floor (a factory switch reloads the scene in the middle of it).
TEST_F(Purchases, AStandsSlowMotionEndsWithItsAnimationEvenWhenCutShort) {
  for (const bool cutShort : {false, true}) {
    SCOPED_TRACE(cutShort ? "cut short" : "finished");
    Restart();
    factory().money = 1e6;
    gm().AddStand();
    Frames(1);
    // Proves that the slow motion had begun; otherwise the check for 1 at the end would hold
    // without anything having been restored.
    ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
    // Stopping the routines means the rest of the animation is not run, so the time scale has to
    // be restored by the stop itself. No frame follows before the check.
    if (cutShort)
      factory().StopAllRoutines();
    else
      SettlePurchases();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  }
}
}  // namespace
}  // namespace gametest
