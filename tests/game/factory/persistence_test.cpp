// What the factory writes to the store, and what a restart restores from it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "game/line/Limits.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using Persistence = MainSceneFixture;

TEST_F(Persistence, ACompletedPurchaseSavesTheFactorysState) {
  Boot();
  factory().money = 100;
  gm().AddOperator();
  SettlePurchases();
  EXPECT_EQ(store->GetInt("N_0"), 2);
  EXPECT_DOUBLE_EQ(store->GetFloat("OpPrice_0"), factory()._currentOpPrice);
  EXPECT_EQ(store->GetInt("StandValue_0"), 0);
  EXPECT_DOUBLE_EQ(store->GetFloat("Money_0"), factory().money);
  EXPECT_DOUBLE_EQ(store->GetFloat("MainMoney"), factory().money) << "the wallet, not the gliding display";
  EXPECT_EQ(store->GetInt("BoxCapacity"), 10);
  EXPECT_EQ(store->GetInt(factory().Slot[1]->typeString), 1);
  Frames(1);
  factory().Save();
  EXPECT_DOUBLE_EQ(store->GetFloat("MoneyPer_0"), 2.0 * factory().economy->payment[0]);
}

TEST_F(Persistence, ARestartRestoresStandsWorkersPricesAndCounters) {
  Boot();
  BuyStandAndWorkers(2);
  gm().Upgrade();
  SettlePurchases();
  struct Saved {
    int ops, empty, machineSlot, n, n1;
    double op, up, stand, money;
  };
  const FactoryManager& b = factory();
  const Saved before{b.OpCount(),
                     static_cast<int>(b.EmptySlot.size()),
                     b.OpMacActiveSlot().front()->hierarchy,
                     b.n,
                     b.n1,
                     b._currentOpPrice,
                     b._currentUpPrice,
                     b._currentStandPrice,
                     b.money};
  Restart();
  const FactoryManager& f = factory();
  EXPECT_EQ(f.StandValue, 1);
  EXPECT_EQ(f.OpCount(), before.ops);
  ASSERT_EQ(f.OpMacCount(), 1);
  EXPECT_EQ(f.OpMacActiveSlot().front()->hierarchy, before.machineSlot);
  EXPECT_EQ(static_cast<int>(f.EmptySlot.size()), before.empty);
  EXPECT_DOUBLE_EQ(f._currentOpPrice, before.op);
  EXPECT_DOUBLE_EQ(f._currentUpPrice, before.up);
  EXPECT_DOUBLE_EQ(f._currentStandPrice, before.stand);
  EXPECT_EQ(f.n, before.n);
  EXPECT_EQ(f.n1, before.n1);
  EXPECT_DOUBLE_EQ(f.money, before.money);
  EXPECT_TRUE(f.Stand[1]->gameObject().activeSelf());
  EXPECT_TRUE(f.Stand[1]->Box->activeSelf());
  EXPECT_FALSE(f.Stand[0]->Box->activeSelf()) << "only the last stand's box is shown";
  EXPECT_FALSE(f.Stand[2]->gameObject().activeSelf());
}

// The line saves every few seconds, also while a purchase is still animating: such a save must
// hold the purchase's outcome together with its payment, or a crash at that moment loses both.
TEST_F(Persistence, ASaveDuringAPurchaseAnimationHoldsWhatWasBoughtWithItsPrice) {
  struct Case {
    const char* purchase;
    void (*buy)(GameManager&);
    int ops, machines;
  };
  const Case cases[] = {
      {"worker", [](GameManager& gm) { gm.AddOperator(); }, 4, 0},
      {"merge", [](GameManager& gm) { gm.Upgrade(); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.purchase);
    world.reset();
    ResetProcess();
    store->DeleteAll();
    Boot();
    BuyStandAndWorkers(2);
    ASSERT_EQ(factory().OpCount(), 3);
    c.buy(gm());
    Frames(3);
    ASSERT_TRUE(factory().progress) << "still animating";
    const double paid = factory().money;
    factory().Save();  // as the line's next product does
    Restart();
    EXPECT_EQ(factory().OpCount(), c.ops);
    EXPECT_EQ(factory().OpMacCount(), c.machines);
    EXPECT_DOUBLE_EQ(factory().money, paid);
  }
}

TEST_F(Persistence, MoneyKeepsEveryUnitAtBillions) {
  Boot();
  factory().money = 3e9;
  factory().money += 1;  // a worker's pay
  EXPECT_DOUBLE_EQ(factory().money, 3000000001.0);
  factory().Save();
  Restart();
  EXPECT_DOUBLE_EQ(factory().money, 3000000001.0);
  EXPECT_DOUBLE_EQ(gm().money, 3000000001.0);
}

TEST_F(Persistence, SlotZeroIsNeverRestoredAndAnUnbuiltStandOffersNoSlot) {
  SeedFloat("MainMoney", 50);
  SeedInt("S0_0_0", 0);  // slot 0 emptied by a merge in an earlier run
  Boot();
  const FactoryManager& f = factory();
  EXPECT_EQ(f.Slot[0]->hierarchy, 0);
  EXPECT_EQ(f.Slot[0]->type, 0);
  EXPECT_EQ(f.OpCount(), 0);
  ASSERT_EQ(f.EmptySlot.size(), 3u) << "the woken slot 0 first, then slots 1 and 2 of the built stand";
  EXPECT_EQ(f.EmptySlot[0], f.Slot[0]);
  for (SlotManager* s : f.EmptySlot) EXPECT_LT(s->hierarchy, 3);
}

// A count beyond the template proves nothing: the stands come from what the rest of the save
// shows (here only the first stand), never from clamping the count to the last one.
TEST_F(Persistence, ASavedStandCountBeyondTheTemplateGrantsNoStandAndSaysSo) {
  SeedFloat("MainMoney", 50);
  SeedInt("StandValue_0", 99);
  engine::Log::Capture log;
  Boot();
  EXPECT_EQ(factory().StandValue, 0);
  EXPECT_EQ(log.Count("Saved value of StandValue_0 (99) disagrees with the rest of the save; using 0"), 1u);
  EXPECT_NE(factory()._standText->text, "MAX");
}

// A slot wakes, restoring its worker from its key, only when its stand is built: a key on a stand
// the save does not count as built must not give the worker away with the stand.
TEST_F(Persistence, ASlotKeyOnAStandNotBuiltYetGivesNoFreeWorkerWhenTheStandIsBought) {
  SeedFloat("MainMoney", 1e6);
  SeedInt("StandValue_0", 0);
  SeedInt("S1_0_0", 2);  // a Machine on the first slot of stand 1
  engine::Log::Capture log;
  Boot();
  EXPECT_EQ(log.Count("Saved value of S1_0_0 places a worker on a stand not built yet"), 1u);
  gm().AddStand();
  SettlePurchases();
  const FactoryManager& f = factory();
  EXPECT_EQ(f.OpMacCount(), 0);
  EXPECT_EQ(f.Slot[3]->type, 0);
  EXPECT_NE(std::find(f.EmptySlot.begin(), f.EmptySlot.end(), f.Slot[3]), f.EmptySlot.end());
  Restart();
  EXPECT_EQ(factory().StandValue, 1);
  EXPECT_EQ(factory().OpMacCount(), 0) << "nor on the next start";
  EXPECT_EQ(factory().Slot[3]->type, 0);
}

// A counter out of range is settled by the price it led to and the floor (here: nothing bought
// yet), so it can neither make the next price negative (buying would pay) nor overflow.
TEST_F(Persistence, ASavedCounterOutOfRangeBuysAtAPositivePriceWithoutOverflowing) {
  const struct { int saved, loaded; } cases[] = {{-10, 1}, {INT_MAX, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    world.reset();
    ResetProcess();
    store->DeleteAll();
    SeedFloat("MainMoney", 1e12);
    SeedInt("N_0", c.saved);
    Boot();
    FactoryManager& f = factory();
    EXPECT_EQ(f.n, c.loaded);
    gm().AddOperator();
    EXPECT_DOUBLE_EQ(f.money, 1e12 - f.economy->opPriceVar);
    EXPECT_EQ(f.n, std::min(c.loaded + 1, kCountMax));
    EXPECT_DOUBLE_EQ(f._currentOpPrice, f.economy->opVar1 + static_cast<double>(f.n) * f.economy->opVar2);
    EXPECT_GT(f._currentOpPrice, 0);
  }
}

TEST_F(Persistence, ASavedTypeCodeAboveTheTopTierIsIgnored) {
  SeedFloat("MainMoney", 50);
  SeedInt("S0_1_0", 9);
  Boot();
  EXPECT_EQ(factory().OpCount(), 1);
  for (Tier t : WorkerTiers())
    for (SlotManager* s : factory().Of(t).slots) EXPECT_NE(s, factory().Slot[1]);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

TEST_F(Persistence, CorruptedSavedAmountsFallBackWithOneLogLineEach) {
  SeedFloat("MainMoney", std::numeric_limits<double>::quiet_NaN());
  SeedFloat("OpPrice_0", -5);
  SeedFloat("MoneyPer_1", std::numeric_limits<double>::infinity());
  engine::Log::Capture log;
  Boot();
  EXPECT_EQ(factory().money, 0);
  EXPECT_EQ(gm().money, 0);
  EXPECT_DOUBLE_EQ(factory()._currentOpPrice, factory().economy->opPriceVar);
  EXPECT_EQ(gm().MoneyPer[1], 0);
  EXPECT_EQ(log.Count("Saved value of MainMoney"), 1u);
  EXPECT_EQ(log.Count("Saved value of OpPrice_0"), 1u);
  EXPECT_EQ(log.Count("Saved value of MoneyPer_1"), 1u);
  for (const char* key : {"MainMoney", "OpPrice_0", "MoneyPer_1"})
    EXPECT_EQ(log.LevelOf(std::string("Saved value of ") + key), engine::LogLevel::Warn)
        << "the game goes on with a fallback";
  Seconds(2);
  EXPECT_TRUE(std::isfinite(factory().money));
}

}  // namespace
}  // namespace gametest
