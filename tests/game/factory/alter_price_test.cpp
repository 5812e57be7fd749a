// The alternate floor's integer prices: each purchase kind grows its price by its own formula,
// worker and merge with the shared counter n.
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

// Checks how one purchase on the alternate floor sets the price of the next. Each sample gives a
// price, two increments and the counter n, buys once and reads the new price and the money left,
// with no frame run in between. The later tests cover how n itself rises, how much money each
// request needs and how exactly the wallet counts.
enum class Kind { Worker, Merge, Stand };

struct PriceCase {
  const char* what;
  Kind kind;
  int price;
  int var1;
  int var2;
  int n;
  int next;
};

class AlterPrices : public AlterSceneFixture, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(AlterPrices, APurchaseSetsTheNextPriceByItsKindsFormula) {
  const PriceCase& c = GetParam();
  Boot();
  FactoryManagerV2& f = floor();
  f.money = 1e6f;
  f.n = c.n;
  switch (c.kind) {
    case Kind::Worker:
      f._currentOpPrice = c.price, f.economy->opVar1 = c.var1, f.economy->opVar2 = c.var2;
      f.AddOperator();
      EXPECT_EQ(f._currentOpPrice, c.next);
      break;
    case Kind::Merge:
      Place(Tier::Operator, {0, 1, 2});
      f._currentUpPrice = c.price, f.economy->upVar1 = c.var1, f.economy->upVar2 = c.var2;
      // Upgrade2 starts and pays the merge at once, where Upgrade only queues a request, so the
      // price and the money can be read right away.
      f.Upgrade2();
      EXPECT_EQ(f._currentUpPrice, c.next);
      break;
    case Kind::Stand:
      f._currentStandPrice = c.price;
      f.AddStand();
      EXPECT_EQ(f._currentStandPrice, c.next);
      break;
  }
  EXPECT_FLOAT_EQ(f.money, 1e6f - static_cast<float>(c.price)) << "the old price is paid";
}

// Worker and merge follow price + var1 + var2 * n: 50 + 3 + 4 * 7 = 81 and 40 + 20 + 10 * 3 = 90.
// A stand costs twice the old price plus 4000, so 6000 gives 16000 whatever n is.
INSTANTIATE_TEST_SUITE_P(Kinds, AlterPrices,
                         ::testing::Values(PriceCase{"WorkerAtNZero", Kind::Worker, 100, 10, 5, 0, 110},
                                           PriceCase{"WorkerAtNOne", Kind::Worker, 110, 10, 5, 1, 125},
                                           PriceCase{"WorkerAtNSeven", Kind::Worker, 50, 3, 4, 7, 81},
                                           PriceCase{"MergeAtNZero", Kind::Merge, 40, 20, 10, 0, 60},
                                           PriceCase{"MergeAtNThree", Kind::Merge, 40, 20, 10, 3, 90},
                                           PriceCase{"StandTwicePlus4000", Kind::Stand, 1000, 0, 0, 0, 6000},
                                           PriceCase{"StandIgnoresN", Kind::Stand, 6000, 0, 0, 9, 16000}),
                         [](const auto& info) { return std::string(info.param.what); });

using AlterPriceGrowth = AlterSceneFixture;

TEST_F(AlterPriceGrowth, ThePlacedWorkerRaisesTheCounterTheNextPurchaseUses) {
  Boot();
  FactoryManagerV2& f = floor();
  f.money = 1000;
  f.n = 0;
  f._currentOpPrice = 100, f.economy->opVar1 = 10, f.economy->opVar2 = 5;
  f.AddOperator();
  EXPECT_EQ(f._currentOpPrice, 110);
  // Placement, not payment, raises n. Without this wait the second price would be 110 + 10 + 5 * 0
  // = 120.
  Settle();
  EXPECT_EQ(f.n, 1);
  f.AddOperator();
  EXPECT_EQ(f._currentOpPrice, 125);
}

TEST_F(AlterPriceGrowth, AWorkerNeedsTheWholePriceAndAMergeRequestMoreThanIt) {
  Boot();
  FactoryManagerV2& f = floor();
  f.money = 50;
  f._currentOpPrice = 50;
  f._currentUpPrice = 50;
  // The merge is asked for first, while the money still equals its price; AddOperator then spends
  // all of it.
  f.Upgrade();
  EXPECT_EQ(f.UpgradeCount, 0) << "money equal to the merge price is not enough";
  f.AddOperator();
  EXPECT_EQ(f.progressCount, 1) << "money equal to the worker price is enough";
  EXPECT_FLOAT_EQ(f.money, 0);
}

TEST_F(AlterPriceGrowth, TheWalletKeepsEveryUnitOfAFortuneAsTheMainFloorsDoes) {
  Boot();
  FactoryManagerV2& f = floor();
  // 2^24 + 1: the first whole amount single precision cannot hold.
  f.money = 16777217;
  f._currentOpPrice = 2;
  f.AddOperator();
  // A float wallet would start at 16777216 and end at 16777214. EXPECT_FLOAT_EQ would tolerate
  // that gap, so the comparison is exact.
  EXPECT_EQ(f.money, 16777215) << "the wallet rounded the amount away";
}

}  // namespace
}  // namespace gametest
