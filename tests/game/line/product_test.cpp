// A product's processing by workers (pay, form, block), its travel, its trail and its fall.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "LineFixture.h"
#include "game/line/Limits.h"

namespace {
using linetest::LineFixture;
using linetest::ShownForm;

constexpr double kFine = 0.002;  // a small frame, to time the blocks closely

// Tests call OnTriggerEnter directly instead of moving bodies together. MakeWorker puts workers at
// z -3 by default, clear of the product at the origin, so the call is the contact being tested.
struct ProductTest : LineFixture {
  ProductController* product = nullptr;
  void SetUp() override {
    product = &MakeProduct();
    Frames(1);  // Start: pay and speeds copied from the economy
  }
  // Seconds from now until the product accepts a worker again.
  double BlockLength() {
    // The loop gives up after one second, so a product that never unblocks yields a wrong length
    // instead of hanging the test. The result can overshoot by up to one small frame, which is why
    // callers allow 1.5 frames, 0.003 s.
    const double from = engine::Time::time();
    while (product->upgrading && engine::Time::time() - from < 1) world.Step(kFine);
    return engine::Time::time() - from;
  }
};

// The expected values are the ones LineFixture gives its economy; change them there and here
// together. One product has been made, by SetUp, hence the tally of 1.
TEST_F(ProductTest, CopiesPayAndSpeedsFromTheEconomyWhenItStarts) {
  EXPECT_THAT(product->Payment, testing::ElementsAre(1, 10, 100, 1000, 10000, 100000));
  EXPECT_FLOAT_EQ(product->speedDown, 2);
  EXPECT_FLOAT_EQ(product->speedUp, 4);
  EXPECT_EQ(RunTally::spawned(), 1);
}

// The tier is the index into Payment; the form after processing is one higher.
struct TierCase {
  const char* tag;
  int tier;
};
// GoogleTest finds PrintTo by argument lookup and prints the tag instead of the raw bytes of the
// struct.
inline void PrintTo(const TierCase& c, std::ostream* os) { *os << c.tag; }

class EachTier : public ProductTest, public testing::WithParamInterface<TierCase> {};

// For Op2, tier 2, the pay is 1.5 * 100 = 150 and the form becomes 3. The pay must reach the
// wallet, product, worker and tally within the call, while the form changes only when the routine
// ends; 0.3 s outlasts the slowest one, 0.12 s.
TEST_P(EachTier, PaysItsTierTimesTheMultiplierAndLiftsTheFormAboveIt) {
  economy->paymentMultiplier = 1.5;
  Frames(1);
  const double before = factory->money;
  auto& worker = MakeWorker(GetParam().tag);
  product->OnTriggerEnter(worker);
  const double pay = 1.5 * product->Payment[static_cast<size_t>(GetParam().tier)];
  EXPECT_DOUBLE_EQ(factory->money - before, pay);
  EXPECT_DOUBLE_EQ(product->currentPayment, pay);
  EXPECT_DOUBLE_EQ(worker.gameObject().GetComponent<OperatorController>()->currentPayment, pay);
  EXPECT_DOUBLE_EQ(RunTally::earned(), pay);
  Seconds(0.3);
  EXPECT_EQ(product->currentForm, GetParam().tier + 1);
  EXPECT_EQ(ShownForm(*product), GetParam().tier + 1);
  EXPECT_FALSE(product->upgrading);
}

INSTANTIATE_TEST_SUITE_P(Tags, EachTier,
                         testing::Values(TierCase{"Operator", 0}, TierCase{"Op1", 1}, TierCase{"Op2", 2},
                                         TierCase{"Op3", 3}, TierCase{"Op4", 4}, TierCase{"Op5", 5}));

// Pay that would carry the wallet past the largest amount stops there, and pay that is not a
// number adds nothing: the wallet, and so the save, stays finite.
TEST_F(ProductTest, PayNeverCarriesTheWalletPastTheLargestAmount) {
  // In the first case 1e308 * 100000 overflows a double to infinity, which must still end at the
  // cap. In the second an ordinary pay of 100000 crosses it.
  const struct {
    const char* name;
    double multiplier, wallet, expected;
  } cases[] = {
      {"pay beyond any float", 1e308, 100, kMoneyMax},
      {"pay at the top", 1, kMoneyMax - 1, kMoneyMax},
      {"pay that is not a number", std::nan(""), 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    economy->paymentMultiplier = c.multiplier;
    // Each case needs its own product, since one still upgrading from the case before would ignore
    // the worker. The frame runs its Start with the new multiplier in place.
    ProductController& fresh = MakeProduct();
    Frames(1);
    factory->money = c.wallet;
    fresh.OnTriggerEnter(MakeWorker("Op5"));
    EXPECT_EQ(factory->money, c.expected);
  }
}

// MakeWorker adds no model or animator, so both are wired up by hand here.
TEST_F(ProductTest, WorkerPlaysItsWorkAnimationForEveryProcessing) {
  auto& worker = MakeWorker("Op1");
  auto* op = worker.gameObject().GetComponent<OperatorController>();
  auto& model = world.CreateObject("Model", &worker.transform());
  op->OpObj = &model;
  op->animator = &model.AddComponent<engine::Animator>();
  product->OnTriggerEnter(worker);
  EXPECT_EQ(op->animString, "Working");
  EXPECT_EQ(op->animator->lastTrigger, "Idle");
}

// Op1 would lift a product to form 2, below the 3 it has, so the form stays. The pay is still
// Payment[1], 10, and the block is the short 0.08 s one.
TEST_F(ProductTest, AHigherFormPassingALowerWorkerStillPaysButKeepsItsForm) {
  product->currentForm = 3;
  const double before = factory->money;
  product->OnTriggerEnter(MakeWorker("Op1"));
  EXPECT_DOUBLE_EQ(factory->money - before, 10);
  EXPECT_NEAR(BlockLength(), 0.08, kFine * 1.5);
  EXPECT_EQ(product->currentForm, 3);
}

// The new form comes from the worker's tier, not from counting up by one, so forms 1 and 2 are
// skipped. The form shown must also finish at full scale.
TEST_F(ProductTest, AFormZeroProductProcessedByALaserJumpsToFormThree) {
  product->OnTriggerEnter(MakeWorker("Op2"));
  Seconds(0.3);
  EXPECT_EQ(product->currentForm, 3);
  EXPECT_EQ(ShownForm(*product), 3);
  EXPECT_EQ(product->Form[3]->localScale(), engine::Vec3(1));
}

// The second touch comes while the first routine still runs. If it counted, the wallet would gain
// another 100000 and the form would end at 6 instead of 1.
TEST_F(ProductTest, AWorkerTouchedWhileUpgradingIsIgnored) {
  product->OnTriggerEnter(MakeWorker("Operator"));
  const double after = factory->money;
  product->OnTriggerEnter(MakeWorker("Op5", {3, 0, 0}));
  EXPECT_DOUBLE_EQ(factory->money, after);
  Seconds(0.3);
  EXPECT_EQ(product->currentForm, 1);
}

// The reward multiplies the economy's own multiplier of 1, so Op2 pays 2 * 100 = 200.
TEST_F(ProductTest, DoublePayDoublesEveryPay) {
  GameManager::RewardPriceMultp() = 2;
  Frames(1);
  const double before = factory->money;
  product->OnTriggerEnter(MakeWorker("Op2"));
  EXPECT_DOUBLE_EQ(factory->money - before, 200);
  EXPECT_DOUBLE_EQ(product->PaymentMultp, 2);
}

// One row of inputs that pick a processing routine, with the block it should cause.
struct BlockCase {
  const char* name;
  const char* tag;
  float tapSpeed;
  float speedBoost;
  int formBefore;
  double block;  // seconds until another worker may process the product
};
inline void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class ProcessingBlock : public ProductTest, public testing::WithParamInterface<BlockCase> {};

// The speeds are set right before the touch with no frame between, so the routine must be chosen
// from their current values. The tolerance of 0.003 s is far below the 0.04 s that separates the
// closest routines.
TEST_P(ProcessingBlock, LastsAsLongAsTheChosenRoutine) {
  const BlockCase& c = GetParam();
  factory->tapSpeed = c.tapSpeed;
  GameManager::RewardSpeedMultp() = c.speedBoost;
  product->currentForm = c.formBefore;
  product->OnTriggerEnter(MakeWorker(c.tag));
  EXPECT_NEAR(BlockLength(), c.block, kFine * 1.5);
}

// Normal routine 0.12 s, fast 0.04 s, no form change 0.08 s. A tap speed of exactly 1 is fast for
// the first five tiers but not for Termal ("Op5"), which needs a tap speed above 1.
INSTANTIATE_TEST_SUITE_P(Routines, ProcessingBlock,
                         testing::Values(BlockCase{"NoTapIsNormal", "Operator", 0, 1, 0, 0.12},
                                         BlockCase{"TapOneIsFastForOperator", "Operator", 1, 1, 0, 0.04},
                                         BlockCase{"TapOneIsFastForPress", "Op4", 1, 1, 0, 0.04},
                                         BlockCase{"TapOneIsNormalForTermal", "Op5", 1, 1, 0, 0.12},
                                         BlockCase{"TapAboveOneIsFastForTermal", "Op5", 1.01f, 1, 0, 0.04},
                                         BlockCase{"SpeedBoostIsFast", "Op5", 1, 2, 0, 0.04},
                                         BlockCase{"SpeedBoostIsFastWithoutTaps", "Op2", 0, 2, 0, 0.04},
                                         BlockCase{"NoFormChangeBlocksBriefly", "Op1", 2, 2, 4, 0.08}),
                         [](const testing::TestParamInfo<BlockCase>& i) { return i.param.name; });

// The collider is switched off by hand first, so only the routine can turn it on again. The wait
// of 0.1 s is well past the fast routine's 0.04 s.
TEST_F(ProductTest, TheFastRoutineSwitchesItsColliderBackOn) {
  auto* collider = product->gameObject().GetComponent<engine::Collider>();
  collider->SetEnabled(false);
  factory->tapSpeed = 1.5f;
  product->OnTriggerEnter(MakeWorker("Operator"));
  Seconds(0.1);
  EXPECT_TRUE(collider->enabled());
}

}  // namespace
