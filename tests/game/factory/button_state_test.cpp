// How the purchase buttons read at a glance: the state the floor sets on each (ready to buy,
// locked for want of money, full, nothing to merge), the moment a button turns ready, and the
// video sign on every button that plays a rewarded ad.
#include <algorithm>

#include "framework/ads/RewardedGameObject.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using engine::ButtonState;

// Checks what the main floor's purchase buttons tell the player. The parameterised test arranges a
// floor after Boot, runs one frame and compares three button states and two labels with the
// sample. The later tests follow one button over time, where readySince holds the moment it went
// from locked to ready, and compare the rewarded flag on the ad offers with that on the paid
// buttons.
struct Case {
  const char* name;
  // Sets the floor up; the frame after it is read.
  void (*arrange)(MainSceneFixture&);
  ButtonState worker, merge, stand;
  const char* workerLabel;  // nullptr: a price
  // Follows workerLabel's rule: nullptr expects the current price, other text is compared as it
  // stands.
  const char* standLabel;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the sample's
// raw bytes, so it has to stay in Case's namespace.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PurchaseButtonState : public MainSceneFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(PurchaseButtonState, TheFloorSetsWhatEachButtonTellsThePlayer) {
  const Case& c = GetParam();
  SeedFloat("MainMoney", 0);
  Boot();
  c.arrange(*this);
  // The states are set in the frame update, so without this frame the buttons would not yet
  // reflect what arrange did.
  Frames(1);
  EXPECT_EQ(gm().AddOpButton->state(), c.worker) << "worker";
  EXPECT_EQ(gm().UpgradeButton->state(), c.merge) << "merge";
  EXPECT_EQ(gm().AddStandButton->state(), c.stand) << "stand";
  // The texts stay the floor's own: a price, or "MAX" when nothing is left to buy.
  if (c.workerLabel)
    EXPECT_EQ(gm()._opText->text, c.workerLabel);
  else
    EXPECT_EQ(gm()._opText->text, FactoryManager::PriceLabel(factory()._currentOpPrice));
  if (c.standLabel)
    EXPECT_EQ(gm()._standText->text, c.standLabel);
  else
    EXPECT_EQ(gm()._standText->text, FactoryManager::PriceLabel(factory()._currentStandPrice));
}

// Having nothing left to buy outranks lack of money: with no free slot the worker button is Full,
// not Locked, and with every stand built the stand button is Full at zero money. In the same way
// the merge button is Idle without three workers to merge, and Locked only when they are there but
// the money is not.
INSTANTIATE_TEST_SUITE_P(
    Floors, PurchaseButtonState,
    ::testing::Values(Case{"ShortOfEveryPrice", [](MainSceneFixture& t) { t.factory().money = 0; }, ButtonState::Locked,
                           ButtonState::Idle, ButtonState::Locked, nullptr, nullptr},
                      Case{"RichEnoughForAll",
                           [](MainSceneFixture& t) {
                             t.ClearWorkers();
                             t.Place(Tier::Operator, {0, 1, 2});
                             // The three workers fill every slot so far, so without another stand
                             // the worker button would be Full, as in the next sample.
                             t.factory().AddFreeStand();
                             t.SettlePurchases();
                             t.factory().money = 1e7;
                           },
                           ButtonState::Ready, ButtonState::Ready, ButtonState::Ready, nullptr, nullptr},
                      Case{"ThreeToMergeButShort",
                           [](MainSceneFixture& t) {
                             t.ClearWorkers();
                             t.Place(Tier::Operator, {0, 1, 2});
                             // One below the cheaper of the two prices is too little for either,
                             // so both buttons are Locked.
                             t.factory().money =
                                 std::min(t.factory()._currentUpPrice, t.factory()._currentStandPrice) - 1;
                           },
                           ButtonState::Full, ButtonState::Locked, ButtonState::Locked, "MAX", nullptr},
                      Case{"EveryStandBuilt",
                           [](MainSceneFixture& t) {
                             for (int i = 0; i < 4; ++i) {
                               t.factory().AddFreeStand();
                               t.SettlePurchases();
                             }
                             t.factory().money = 0;
                           },
                           ButtonState::Locked, ButtonState::Idle, ButtonState::Full, nullptr, "MAX"}),
    [](const auto& info) { return std::string(info.param.name); });

using ButtonTurnsReady = MainSceneFixture;

TEST_F(ButtonTurnsReady, OnlyTheMomentTheMoneyReachesThePriceMarksAPulse) {
  SeedFloat("MainMoney", 0);
  Boot();
  engine::Button& worker = *gm().AddOpButton;
  ASSERT_EQ(worker.state(), ButtonState::Locked);
  EXPECT_LT(worker.readySince(), 0) << "never ready yet";
  factory().money = factory()._currentOpPrice;
  Frames(1);
  ASSERT_EQ(worker.state(), ButtonState::Ready);
  const double since = worker.readySince();
  EXPECT_DOUBLE_EQ(since, engine::Time::realtimeSinceStartup());
  // The clock moves on during these frames, so an unchanged value shows that the time is not
  // renewed while the button stays ready.
  Frames(30);
  EXPECT_DOUBLE_EQ(worker.readySince(), since) << "staying ready marks nothing new";
  // Full after being ready is no pulse either: only locked to ready is.
  Place(Tier::Operator, {1, 2});
  // The two workers just placed join the one the floor starts with, so no slot is left.
  Frames(1);
  EXPECT_EQ(worker.state(), ButtonState::Full);
  EXPECT_DOUBLE_EQ(worker.readySince(), since);
}

using VideoSign = MainSceneFixture;

TEST_F(VideoSign, EveryButtonThatPlaysARewardedAdCarriesItAndNoPurchaseDoes) {
  Boot();
  auto* rewarded = world->FindObjectOfType<Velmora::Ads::RewardedGameObject>();
  ASSERT_NE(rewarded, nullptr);
  // An empty list would let the loop below pass without checking a single button.
  ASSERT_FALSE(rewarded->placements.empty());
  for (const auto& p : rewarded->placements) {
    ASSERT_NE(p.showButton, nullptr) << p.placementName;
    EXPECT_TRUE(p.showButton->rewarded) << p.placementName;
  }
  for (engine::Button* offer : {gm().RewardOpButton, gm().RewardUpButton, gm().RewardStandButton})
    EXPECT_TRUE(offer->rewarded) << offer->gameObject().name();
  for (const Boost& b : gm().boosts) EXPECT_TRUE(b.button->GetComponent<engine::Button>()->rewarded) << b.key;
  for (engine::Button* paid : {gm().AddOpButton, gm().UpgradeButton, gm().AddStandButton})
    EXPECT_FALSE(paid->rewarded) << paid->gameObject().name() << " is paid with money";
}

}  // namespace
}  // namespace gametest
