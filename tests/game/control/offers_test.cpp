// Purchases counted toward the free offers, the one-time popups and the interstitial wait; the
// scene's two boosts and their timers.
#include "game/guidance/CountdownToAd.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using Offers = MainSceneFixture;

// A button counts as shown only when three switches agree: the button component, its image and its
// first child object. Turning off one of them is enough for false. The child's own flag is read,
// not its parents', so a hidden canvas alone does not make this false. The button must have at
// least one child.
bool Shown(engine::Button* b) {
  return b->enabled() && b->image->enabled() && b->transform().GetChild(0)->gameObject().activeSelf();
}

TEST_F(Offers, TheDoublePayPopupOpensOnTheSixthPurchaseAndTheSpeedPopupOnTheEleventh) {
  Boot();
  factory().money = 0;  // every purchase is turned down; the counts advance all the same
  // Five purchases bring the count to 5 with the popup still closed; the next call is the sixth
  // and opens it.
  for (int i = 0; i < 5; ++i) gm().AddOperator();
  EXPECT_EQ(boost("x2").offerValue, 5);
  EXPECT_FALSE(boost("x2").tab->activeSelf());
  gm().AddOperator();
  EXPECT_TRUE(boost("x2").tab->activeSelf());
  EXPECT_FALSE(gm()._gameCanvas->activeSelf());
  // The stored 1 marks the offer as made. Seeded before a start, the same key keeps the purchases
  // from counting toward this popup again.
  EXPECT_EQ(store->GetInt("x2"), 1);
  EXPECT_FALSE(Shown(gm().RewardOpButton));
  // Six purchases so far and four here make ten, the last count at which the speed popup must stay
  // closed.
  for (int i = 0; i < 4; ++i) gm().AddOperator();
  EXPECT_FALSE(boost("x4").tab->activeSelf());
  gm().AddOperator();
  EXPECT_TRUE(boost("x4").tab->activeSelf());
  EXPECT_EQ(store->GetInt("x4"), 1);
}

// The screens the game opens over its own lie over its HUD and over all the line shows (labels,
// money pop-ups), and under the player's notices and the ad network's views.
TEST_F(Offers, ThePopupsAndTheCountdownToAnAdOpenOnTheModalLayer) {
  Boot();
  auto* countdown = engine::FindObjectOfType<CountdownToAd>(true);
  ASSERT_NE(countdown, nullptr);
  for (engine::GameObject* screen : {boost("x2").tab, boost("x4").tab, gm().noInternetTab, &countdown->gameObject()}) {
    // The canvas is taken from the root of each screen's hierarchy, because that is where its
    // layer is decided. A screen hung under another canvas would be judged by that canvas's order.
    // The allowed range is half open: kModal itself passes, kNotice does not.
    const auto* canvas = screen->transform().root().gameObject().GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr) << screen->name() << " is on the HUD's layer";
    EXPECT_GE(canvas->sortingOrder, engine::Canvas::kModal) << screen->name();
    EXPECT_LT(canvas->sortingOrder, engine::Canvas::kNotice) << screen->name();
  }
}

// A bare number gives no reason: the overlay says in words what it counts down to, and the
// countdown still writes only its number.
TEST_F(Offers, TheCountdownToAnAdSaysInWordsWhatItCountsTo) {
  Boot();
  auto* countdown = engine::FindObjectOfType<CountdownToAd>(true);
  ASSERT_NE(countdown, nullptr);
  countdown->gameObject().SetActive(true);
  // The countdown needs a frame after its object is switched on before its text can be compared.
  Frames(1);
  ASSERT_NE(countdown->counterText, nullptr);
  // The expected number is read from the countdown after the frame, so the check holds whatever
  // the scene's starting time is.
  EXPECT_EQ(countdown->counterText->text, std::to_string(countdown->time));
  std::vector<engine::Text*> texts;
  countdown->gameObject().GetComponentsInChildren(texts);
  std::vector<std::string> words;
  // The caption is found by " ad " with a space on both sides, so one that starts or ends with the
  // word would not be found. The number's own text is left out of the search.
  for (auto* text : texts)
    if (text != countdown->counterText && text->text.find(" ad ") != std::string::npos) words.push_back(text->text);
  EXPECT_EQ(words.size(), 1u) << "a caption naming the ad beside the number";
}

TEST_F(Offers, AnOfferAlreadyMadeIsNotCountedAgainAndItsButtonShowsAtStart) {
  // The key has to be in the store before Boot, since start-up decides from it which boost buttons
  // show.
  SeedInt("x2", 1);
  Boot();
  EXPECT_TRUE(gm().x2Button->activeSelf());
  EXPECT_FALSE(gm().x4Button->activeSelf());
  // Eight purchases are more than the six that open the popup on a new save, so a count still at 0
  // shows that counting has stopped.
  for (int i = 0; i < 8; ++i) gm().AddStand();
  EXPECT_EQ(boost("x2").offerValue, 0);
  EXPECT_FALSE(boost("x2").tab->activeSelf());
}

TEST_F(Offers, DecliningAPopupBringsTheGameBackWithItsBoostButton) {
  Boot();
  factory().money = 0;
  // Merges count toward the offer as workers and stands do, even when they are turned down for
  // lack of money.
  for (int i = 0; i < 6; ++i) gm().Upgrade();
  ASSERT_TRUE(boost("x2").tab->activeSelf());
  gm().NoX2Price();
  EXPECT_FALSE(boost("x2").tab->activeSelf());
  EXPECT_TRUE(gm()._gameCanvas->activeSelf());
  EXPECT_TRUE(gm().x2Button->activeSelf());
}

TEST_F(Offers, ThreePaidPurchasesOfferWhatTheFactoryCannotAffordUntilOneIsTaken) {
  Boot();
  // With the Operator the floor starts with, these make the three a merge takes, and they leave no
  // slot free for another.
  Place(Tier::Operator, {1, 2});  // a merge is possible
  factory().money = 0;
  for (int i = 0; i < 3; ++i) gm().AddOperator();
  EXPECT_EQ(gm().rewardValue, 3);
  Frames(2);  // the factory's flags of this frame reach the controller by the next
  EXPECT_TRUE(Shown(gm().RewardUpButton)) << "merge possible, money short";
  EXPECT_FALSE(Shown(gm().RewardOpButton)) << "no free slot: nothing to offer";
  EXPECT_TRUE(Shown(gm().RewardStandButton));
  // Taking one offer clears the count, which withdraws the other offers too. The frame that
  // follows checks that the controller's update does not bring them back.
  gm().RewardUpButton->Press();
  EXPECT_EQ(gm().rewardValue, 0);
  EXPECT_FALSE(Shown(gm().RewardUpButton));
  EXPECT_FALSE(Shown(gm().RewardStandButton));
  Frames(1);
  EXPECT_FALSE(Shown(gm().RewardUpButton));
}

TEST_F(Offers, TheFreeMergeRewardMergesWithoutMoney) {
  Boot();
  Place(Tier::Operator, {1, 2});
  factory().money = 0;
  gm().UpReward();
  // The merge is animated, so the tiers are counted only after it settles: three Operators have
  // become one machine.
  SettlePurchases();
  EXPECT_EQ(factory().OpMacCount(), 1);
  EXPECT_EQ(factory().OpCount(), 0);
  EXPECT_DOUBLE_EQ(factory().money, 0);
}

TEST_F(Offers, OnlyFreeWorkersStartTheInterstitialWait) {
  Boot();
  // The limit is the highest value the count may hold. With 3, the calls give 1, 2, 3, and the
  // fourth wraps to 0 and opens the wait.
  gm()._interstitialAdValueLimit = 3;
  for (int expected : {1, 2, 3}) {
    gm().AddFreeOperator();
    EXPECT_EQ(gm()._interstitialAdValue, expected);
  }
  EXPECT_FALSE(gm().InterstitialAdOpen);
  gm().AddFreeOperator();
  EXPECT_EQ(gm()._interstitialAdValue, 0);
  EXPECT_TRUE(gm().InterstitialAdOpen);
}

TEST_F(Offers, PaidPurchasesOnlyWrapTheInterstitialCount) {
  Boot();
  gm()._interstitialAdValueLimit = 3;
  factory().money = 0;
  // Four purchases against a limit of 3 wrap the count just as free workers do, but the flag must
  // stay down.
  for (int i = 0; i < 4; ++i) gm().AddStand();
  EXPECT_EQ(gm()._interstitialAdValue, 0);
  EXPECT_FALSE(gm().InterstitialAdOpen);
}

// ---- boosts -------------------------------------------------------------------------------

// While a boost runs its button is hidden; its timer stands in for it, a badge with a dial that
// empties as the seconds run out.
TEST_F(Offers, ARunningBoostShowsAsABadgeWithADialThatEmpties) {
  SeedInt("x2", 1);
  SeedInt("x4", 1);
  Boot();
  for (const char* key : {"x2", "x4"}) {
    Boost& b = boost(key);
    const auto* badge = b.BustTimeText->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(badge, nullptr) << key << ": the timer has no badge of its own";
    EXPECT_GT(badge->color.a, 0) << key;
    EXPECT_EQ(b._fillImage->fillMethod, engine::Image::Fill::Radial) << key;
  }
  gm().PaymentReward();
  Frames(1);
  Boost& pay = boost("x2");
  EXPECT_FALSE(pay.button->activeSelf());
  EXPECT_TRUE(pay.BustTimeText->gameObject().activeSelf());
  EXPECT_NEAR(pay._fillImage->fillAmount, 1, 0.01);
  Seconds(10);
  // The tolerance of 0.02 is 0.4 s of a twenty-second boost, which leaves room for the extra frame
  // run before the ten seconds.
  EXPECT_NEAR(pay._fillImage->fillAmount, 0.5, 0.02) << "half the time gone, half the dial";
  EXPECT_FALSE(boost("x4").BustTimeText->gameObject().activeSelf()) << "the boost not running shows no badge";
}

TEST_F(Offers, TheSpeedBoostDoublesSpeedForTwentySecondsAndHidesItsButton) {
  SeedInt("x4", 1);
  Boot();
  gm().SpeedReward();
  Frames(1);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 2);
  EXPECT_TRUE(OperatorController::fast());
  EXPECT_FALSE(gm().x4Button->activeSelf());
  EXPECT_TRUE(boost("x4").BustTimeText->gameObject().activeSelf());
  // One frame and 19.8 s stay just under twenty seconds; the 0.3 s that follows carries the time
  // past it.
  Seconds(19.8);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 2);
  Seconds(0.3);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 1);
  EXPECT_FALSE(OperatorController::fast());
  EXPECT_TRUE(gm().x4Button->activeSelf());
}

TEST_F(Offers, TheDoublePayBoostSetsTheWorkersDoublePayFlag) {
  Boot();
  gm().x2Price();
  Frames(1);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 2);
  EXPECT_TRUE(OperatorController::doublePay());
  Seconds(20.2);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 1);
  EXPECT_FALSE(OperatorController::doublePay());
}

TEST_F(Offers, ABoostGrantedAgainLastsItsFullTimeFromTheLaterGrant) {
  Boot();
  gm().SpeedReward();
  Seconds(15);
  gm().SpeedReward();
  Frames(1);
  EXPECT_EQ(boost("x4").BustTimeText->text, "00:20") << "the timer starts over";
  // The first grant alone would have ended at 20 s. At 25 s the boost must still run on the
  // second, which ends at 15 + 20 = 35 s; the last wait reaches 35.5 s.
  Seconds(10);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 2) << "25 s after the first grant, 10 s after the second";
  EXPECT_TRUE(OperatorController::fast());
  EXPECT_TRUE(boost("x4").bustOpen);
  Seconds(10.5);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 1);
  EXPECT_FALSE(boost("x4").bustOpen);
}

TEST_F(Offers, TheSamePaymentBoostGrantedTwiceEndsTwentySecondsAfterTheSecond) {
  Boot();
  gm().PaymentReward();
  Seconds(19);
  gm().PaymentReward();
  // At 19 + 5 = 24 s the first grant's end has passed and must not have cleared the multiplier or
  // the flag. The second ends at 39 s, and the last wait reaches 39.5 s.
  Seconds(5);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 2);
  EXPECT_TRUE(OperatorController::doublePay());
  Seconds(15.5);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 1);
}

TEST_F(Offers, TwoRunningTimersStandSideBySideAndReturnWhenTheyClose) {
  Boot();
  gm().PaymentReward();
  Frames(2);
  gm().SpeedReward();
  // The badges are compared after a short wait, once both timers are open. They stand at equal
  // distances on opposite sides of the centre, so one offset describes both.
  Seconds(0.3);
  const float dx = gm()._bustTextMoveX;
  EXPECT_FLOAT_EQ(boost("x2").BustTimeText->transform().localPosition().x, dx);
  EXPECT_FLOAT_EQ(boost("x4").BustTimeText->transform().localPosition().x, -dx);
  Seconds(20.5);
  EXPECT_FLOAT_EQ(boost("x2").BustTimeText->transform().localPosition().x, 0);
  EXPECT_FLOAT_EQ(boost("x4").BustTimeText->transform().localPosition().x, 0);
}

TEST_F(Offers, PressingABoostButtonHidesItForTwentySeconds) {
  SeedInt("x4", 1);
  Boot();
  // Only the press is called here, not the grant, so the hiding of the button is checked by
  // itself.
  gm().AddSpeedOnClick();
  EXPECT_FALSE(gm().x4Button->activeSelf());
  Seconds(20.1);
  EXPECT_TRUE(gm().x4Button->activeSelf());
}

// ---- the two boosts run the same routines, each on its own state ------------------------------

struct BoostSide {
  const char* name;
  // The same key names the offer in the store and finds the boost in the fixture.
  const char* key;
  void (GameManager::*grant)();
  void (GameManager::*press)();
  float GameManager::*multiplier;
  // The flag belongs to the worker class as a whole, so it is reached through a plain function
  // pointer, while the other members need a GameManager.
  bool& (*workerFlag)();
};
const BoostSide kSpeed{.name = "speed",
                       .key = "x4",
                       .grant = &GameManager::SpeedReward,
                       .press = &GameManager::AddSpeedOnClick,
                       .multiplier = &GameManager::rewardSpeedMultp,
                       .workerFlag = &OperatorController::fast};
const BoostSide kPayment{.name = "double pay",
                         .key = "x2",
                         .grant = &GameManager::PaymentReward,
                         .press = &GameManager::AddPaymentOnClick,
                         .multiplier = &GameManager::rewardPriceMultp,
                         .workerFlag = &OperatorController::doublePay};
struct BoostPair {
  BoostSide boost, other;
};
// GoogleTest finds this function by the argument's type and prints the boost's name in place of
// the raw bytes of the pair.
void PrintTo(const BoostPair& p, std::ostream* os) { *os << p.boost.name; }

class EachBoost : public MainSceneFixture, public ::testing::WithParamInterface<BoostPair> {
 protected:
  void SetUp() override {
    SeedInt("x4", 1);  // both offers were made: both buttons show
    SeedInt("x2", 1);
    Boot();
  }
  // Checks every place where a boost's state shows. The button is the inverse of the rest, which
  // holds only once the offer was made; that is why SetUp seeds both keys. After a grant, run at
  // least a frame before calling this.
  void ExpectRunning(const BoostSide& b, bool on) {
    EXPECT_EQ(boost(b.key).running, on) << b.name;
    EXPECT_EQ(gm().*b.multiplier, on ? 2 : 1) << b.name;
    EXPECT_EQ(b.workerFlag(), on) << b.name;
    EXPECT_EQ(boost(b.key).button->activeSelf(), !on) << b.name;
    EXPECT_EQ(boost(b.key).bustOpen, on) << b.name;
  }
};

TEST_P(EachBoost, RunsOnItsOwnStateAndLeavesTheOtherBoostAlone) {
  const BoostPair& p = GetParam();
  (gm().*p.boost.grant)();
  Frames(1);
  ExpectRunning(p.boost, true);
  ExpectRunning(p.other, false);
  Seconds(20.5);
  ExpectRunning(p.boost, false);
}

TEST_P(EachBoost, LastsAsLongAsTheScenesTimerLengthAndItsButtonHidesAsLong) {
  const BoostSide& b = GetParam().boost;
  // Both fields are set before the grant so that a length other than twenty seconds is in force
  // from the start. The boost is still on at 4.9 s and off by 5.3 s; the pressed button is still
  // hidden at 4.9 s and back by 5.1 s.
  boost(b.key)._bustTimeValue = 5;
  boost(b.key)._bustTime = 5;
  (gm().*b.grant)();
  Seconds(4.9);
  ExpectRunning(b, true);
  Seconds(0.4);
  ExpectRunning(b, false);
  (gm().*b.press)();
  Seconds(4.9);
  EXPECT_FALSE(boost(b.key).button->activeSelf());
  Seconds(0.2);
  EXPECT_TRUE(boost(b.key).button->activeSelf());
}

// Each boost takes a turn as the one granted, with the other as the bystander. The names go by
// index, so they must follow the order of the values, and GoogleTest allows no spaces in them,
// which rules out using the name field.
INSTANTIATE_TEST_SUITE_P(Boosts, EachBoost, ::testing::Values(BoostPair{kSpeed, kPayment}, BoostPair{kPayment, kSpeed}),
                         [](const auto& info) { return info.index == 0 ? "Speed" : "DoublePay"; });

}  // namespace
}  // namespace gametest
