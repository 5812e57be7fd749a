// The controller's frame update: the short money form, timers, the factory lock, income rows and
// the gliding money counter.
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

struct Form {
  double value;
  const char* text;
};

TEST(ShortMoneyForm, WritesKMAndBWithOneOptionalDecimal) {
  const Form forms[] = {{0, "0"},          {999, "999"},       {1000, "1K"},   {1234, "1.2K"}, {999999, "1000K"},
                        {2500000, "2.5M"}, {3000000000, "3B"}, {1250, "1.3K"}, {12.5, "12.5"}, {1e12, "1000B"}};
  for (const Form& f : forms) EXPECT_EQ(GameManager::ShortMoney(f.value), f.text) << f.value;
}

// 1,150 / 1,000 in binary lies just below 1.15; the amount as written is the tie and rounds up.
TEST(ShortMoneyForm, HalfwayAmountsRoundAwayFromZero) {
  const Form forms[] = {{1150, "1.2K"},     {9950, "10K"},        {1050, "1.1K"},       {1149, "1.1K"},
                        {1149.999, "1.1K"}, {2350, "2.4K"},       {64550, "64.6K"},     {2450000, "2.5M"},
                        {1150000, "1.2M"},  {4350000000, "4.4B"}, {1150000000, "1.2B"}, {999999950, "1000M"}};
  for (const Form& f : forms) EXPECT_EQ(GameManager::ShortMoney(f.value), f.text) << f.value;
}

// The unit is chosen on the amount before rounding, so the top of a unit rounds up within it.
TEST(ShortMoneyForm, BoundariesBelongToTheLargerUnitBeforeRounding) {
  const Form forms[] = {{999.95, "999.95"},   {999.999, "999.999"}, {1000, "1K"},
                        {999949, "999.9K"},   {999950, "1000K"},    {1000000, "1M"},
                        {999999999, "1000M"}, {1000000000, "1B"},   {1000000000000, "1000B"}};
  for (const Form& f : forms) EXPECT_EQ(GameManager::ShortMoney(f.value), f.text) << f.value;
}

// The money counter formats its text again only when the form of its amount changes. Amounts of
// one form share a text; whole amounts share a text only if they share a form, across the carries
// and the unit boundaries. A fraction or an amount from 10^15 shares its form with no whole amount.
TEST(ShortMoneyForm, AmountsOfOneFormShareATextAndWholeOnesOnlyThen) {
  const double whole[] = {0,
                          1,
                          999,
                          1000,
                          1049,
                          1050,
                          1149,
                          1150,
                          999949,
                          999950,
                          999999,
                          1000000,
                          1049999,
                          1050000,
                          999999999,
                          1000000000,
                          1e12,
                          1049999999,
                          1050000000,
                          999999999999949,
                          999999999999950,
                          999999999999999};
  const double other[] = {12.5, 999.5, 1149.5, 1150.25, -5, -1500, 1e15, 1e15 + 2};
  for (double a : whole)
    for (double b : whole)
      EXPECT_EQ(MoneyFormOf(a) == MoneyFormOf(b), GameManager::ShortMoney(a) == GameManager::ShortMoney(b))
          << a << " " << b;
  for (double a : other)
    for (double b : whole) EXPECT_FALSE(MoneyFormOf(a) == MoneyFormOf(b)) << a << " " << b;
}

TEST(ShortMoneyForm, IncomeTextsAddDollarAndPerSecond) {
  // The text is a component and needs an object in a world to sit on; no scene is loaded.
  engine::World world;
  engine::Text& t = world.CreateObject("t").AddComponent<engine::Text>();
  const Form forms[] = {{12, "$12/sec"}, {45600, "$45.6K/sec"}, {1000000, "$1M/sec"}, {2.1, "$2.1/sec"}};
  for (const Form& f : forms) {
    GameManager::ButtonPerText(f.value, &t);
    EXPECT_EQ(t.text, f.text) << f.value;
  }
}

TEST(ShortMoneyForm, UnlockPricesInMillionsOrBillions) {
  // Unlock prices have no K form and keep a second decimal: 50,000 is "$0.05M", where the short
  // money form would give "50K".
  const Form forms[] = {{500000, "$0.5M"}, {2000000000, "$2B"}, {50000, "$0.05M"}, {5000000, "$5M"}};
  for (const Form& f : forms) EXPECT_EQ(GameManager::UnlockPriceText(f.value), f.text) << f.value;
}

TEST(ShortMoneyForm, TimersCountWholeSecondsUp) {
  const std::pair<float, const char*> forms[] = {
      {19.5f, "00:20"}, {9.2f, "00:10"}, {8.9f, "00:09"}, {0.4f, "00:01"}, {-0.1f, "00:01"}};
  for (const auto& [left, text] : forms) EXPECT_EQ(GameManager::TimerText(left), text) << left;
}

using Display = MainSceneFixture;

TEST_F(Display, TheShownMoneyGlidesTowardTheWallet) {
  Boot();
  factory().money = 1020;
  // The gap is 1,000. One frame of 1/60 s closes 8/60 of it, about 133.3, which puts the counter
  // near 153.3.
  gm().money = 20;
  Frames(1);
  EXPECT_NEAR(gm().money, 20 + 1000 * 8.0 / 60, 1e-3) << "8 x dt of the gap per frame";
  // 8 x 0.2 is 1.6, more than the whole gap. The step must stop at the wallet, or the counter
  // would overshoot it.
  Frames(1, 0.2);
  EXPECT_DOUBLE_EQ(gm().money, factory().money) << "a long frame lands on the wallet";
  EXPECT_EQ(gm()._moneyText->text, "1K");
}

TEST_F(Display, TheCounterShowsWholeMoneyOnly) {
  Boot();
  // The fraction is cut off, not rounded: rounding 999.9 would give 1,000 and show money the
  // player does not have yet.
  factory().money = 999.9;
  Frames(1, 0.2);
  EXPECT_EQ(gm()._moneyText->text, "999");
}

TEST_F(Display, OnTheFirstFactoryTheLockOpensOnceTheMoneyReachesThePrice) {
  Boot();
  Seconds(0.05);
  const double price = gm().newMapPrice[0];
  // The lock reads the shown money, which lands on the wallet in the second long frame.
  factory().money = price - 1;
  Frames(2, 0.2);
  EXPECT_TRUE(gm()._lock->activeSelf());
  EXPECT_FALSE(gm().NextMapButton->enabled());
  EXPECT_EQ(gm()._mapMoneyText->text, GameManager::UnlockPriceText(price));
  factory().money = price;
  Frames(2, 0.2);
  EXPECT_FALSE(gm()._lock->activeSelf());
  EXPECT_TRUE(gm().NextMapButton->enabled());
  EXPECT_FALSE(gm().PreviousMapButton->enabled());
  EXPECT_FALSE(gm().PreviousMapButton->gameObject().activeSelf());
}

// The way back exists from every factory but the first: there the arrow is disabled and off the
// screen, whether the factory was started into or returned to.
struct WayBack {
  int factory;
  bool shown;
};

inline void PrintTo(const WayBack& c, std::ostream* os) { *os << "factory " << c.factory; }

class PreviousFactoryButton : public MainSceneFixture, public testing::WithParamInterface<WayBack> {};

TEST_P(PreviousFactoryButton, IsShownAndPressableExactlyAfterTheFirstFactory) {
  const WayBack& c = GetParam();
  SeedInt("FactoryValue", c.factory);
  SeedReached(3);
  Boot();
  Frames(1);
  EXPECT_EQ(gm().PreviousMapButton->gameObject().activeSelf(), c.shown);
  EXPECT_EQ(gm().PreviousMapButton->enabled(), c.shown);
  if (!c.shown) return;
  gm().FactorySwitchPrevious();
  Seconds(0.5);
  ASSERT_EQ(store->GetInt("FactoryValue"), c.factory - 1);
  EXPECT_EQ(gm().PreviousMapButton->gameObject().activeSelf(), c.factory - 1 != 0) << "after going back";
  EXPECT_EQ(gm().PreviousMapButton->enabled(), c.factory - 1 != 0) << "after going back";
}

INSTANTIATE_TEST_SUITE_P(Factories, PreviousFactoryButton,
                         testing::Values(WayBack{0, false}, WayBack{1, true}, WayBack{2, true}, WayBack{3, true}),
                         [](const testing::TestParamInfo<WayBack>& i) {
                           return "Factory" + std::to_string(i.param.factory);
                         });

TEST_F(Display, TheLockComparesTheMoneyWithThePriceOfTheCurrentFactory) {
  SeedInt("FactoryValue", 2);
  SeedReached(2);
  SeedFloat("MainMoney", 1);
  Boot();
  Seconds(0.05);
  gm().newMapPrice[2] = 100;
  Frames(2, 0.2);
  EXPECT_TRUE(gm()._lock->activeSelf());
  factory().money = 100;
  Frames(2, 0.2);
  EXPECT_FALSE(gm()._lock->activeSelf());
  EXPECT_TRUE(gm().PreviousMapButton->enabled());
}

// Group 0's unlock prices, remote values included, hold from the very first frame: the lock and
// the switch never use the prices the scene authored for the array.
struct FirstFrameLock {
  const char* name;
  const char* remotePrices;  // served as EconomySettings0_newMapPrice, or none
  int factory;
  double money;
  bool locked;
  const char* text;   // the lock's price while locked
  double moneyAfter;  // "MainMoney" after pressing the next-factory button in the first frame
};

inline void PrintTo(const FirstFrameLock& c, std::ostream* os) { *os << c.name; }

class FirstFrameUnlockPrice : public MainSceneFixture, public testing::WithParamInterface<FirstFrameLock> {};

TEST_P(FirstFrameUnlockPrice, IsGroupZerosPrice) {
  const FirstFrameLock& c = GetParam();
  if (c.remotePrices) Remote("EconomySettings0_newMapPrice", c.remotePrices);
  SeedInt("FactoryValue", c.factory);
  SeedReached(c.factory);
  SeedFloat("MainMoney", c.money);
  Boot();
  EXPECT_EQ(gm().newMapPrice, gm().economySettings[0]->newMapPrice);
  EXPECT_EQ(gm()._lock->activeSelf(), c.locked);
  EXPECT_EQ(gm().NextMapButton->enabled(), !c.locked);
  if (c.locked) {
    EXPECT_EQ(gm()._mapMoneyText->text, c.text);
  }
  gm().FactorySwitch();
  Frames(3);
  EXPECT_EQ(store->GetInt("FactoryValue"), c.locked ? c.factory : c.factory + 1);
  EXPECT_DOUBLE_EQ(store->GetFloat("MainMoney"), c.moneyAfter);
}

// The authored price for factory 1 is 600,000: 650,000 leaves 50,000. In RemoteDearer, 700,000
// would pay that but not the remote 750,000, so an open lock would reveal the authored price in
// use. In RemoteCheaper, 420,000 pays the remote 400,000 and leaves 20,000.
INSTANTIATE_TEST_SUITE_P(
    Prices, FirstFrameUnlockPrice,
    testing::Values(FirstFrameLock{"Authored", nullptr, 1, 500000, true, "$0.6M", 500000},
                    FirstFrameLock{"AuthoredAffordable", nullptr, 1, 650000, false, "", 50000},
                    FirstFrameLock{"RemoteDearer", "[20000, 750000, 90000000, 0]", 1, 700000, true, "$0.75M", 700000},
                    FirstFrameLock{"RemoteCheaper", "[20000, 400000, 90000000, 0]", 1, 420000, false, "", 20000},
                    FirstFrameLock{"RemoteThirdFactory", "[20000, 750000, 90000000, 0]", 2, 85000000, true, "$90M",
                                   85000000}),
    [](const testing::TestParamInfo<FirstFrameLock>& i) { return std::string(i.param.name); });

TEST_F(Display, AnUnlockedNextFactoryOpensTheLockWhateverTheMoney) {
  SeedInt("FactoryValue", 1);
  SeedReached(3);
  SeedFloat("MainMoney", 0);
  Boot();
  Frames(1);
  EXPECT_FALSE(gm()._lock->activeSelf());
  EXPECT_TRUE(gm().NextMapButton->enabled());
}

TEST_F(Display, IncomeRowsShowEveryUnlockedFactoryWithTheCurrentOneLive) {
  SeedInt("FactoryValue", 1);
  SeedReached(1);
  SeedFloat("MainMoney", 0);
  SeedFloat("MoneyPer_0", 3);  // within what the first factory's saved Operator earns, twice over
  Boot();
  Frames(1);
  const auto& rows = gm().MoneyPerText;
  auto parent = [](engine::Text* t) { return &t->transform().parent()->gameObject(); };
  EXPECT_TRUE(parent(rows[0])->activeSelf());
  EXPECT_TRUE(parent(rows[1])->activeSelf());
  EXPECT_FALSE(parent(rows[2])->activeSelf());
  EXPECT_FALSE(parent(rows[3])->activeSelf());
  EXPECT_EQ(rows[0]->text, "$3/sec");
  EXPECT_EQ(parent(rows[0])->GetComponent<engine::Image>()->color, gm().colorWhite);
  EXPECT_EQ(parent(rows[1])->GetComponent<engine::Image>()->color, gm().colorGreen);
  EXPECT_EQ(gm()._currentMoneyPerText, rows[1]);
}

// All four rows can show at once: each sits clear of the one before, side by side along the top
// of an upright screen and stacked down the side of a landscape one.
TEST_F(Display, IncomeRowsStackWithoutOverlapOnUprightAndLandscapeScreens) {
  Boot();
  const auto& rows = gm().MoneyPerText;
  ASSERT_EQ(rows.size(), 4u);
  for (bool landscape : {false, true})
    for (size_t i = 1; i < rows.size(); ++i) {
      const auto* before = rows[i - 1]->transform().parent()->gameObject().GetComponent<engine::RectTransform>();
      const auto* row = rows[i]->transform().parent()->gameObject().GetComponent<engine::RectTransform>();
      const engine::Placement a = before->For(landscape), b = row->For(landscape);
      EXPECT_EQ(a.anchor, b.anchor);
      const engine::Vec2 apart = glm::abs(a.offset - b.offset), reach = (a.size + b.size) * 0.5f;
      EXPECT_TRUE(apart.x >= reach.x || apart.y >= reach.y) << "row " << i << (landscape ? " turned" : " upright");
      // Upright they run along the top, turned down the side.
      EXPECT_FLOAT_EQ(landscape ? a.offset.x - b.offset.x : a.offset.y - b.offset.y, 0) << "row " << i;
    }
}

// The backdrop an income row colours is the one its text sits on now: a row moved to another
// panel, or whose backdrop was replaced, colours the new one from the next frame.
TEST_F(Display, IncomeRowsColourTheBackdropTheyMovedTo) {
  SeedInt("FactoryValue", 1);
  SeedReached(1);
  Boot();
  Frames(1);
  const auto& rows = gm().MoneyPerText;
  engine::GameObject& panel = world->CreateObject("OtherPanel");
  engine::Image& moved = panel.AddComponent<engine::Image>();
  rows[1]->transform().SetParent(&panel.transform());
  engine::GameObject& first = rows[0]->transform().parent()->gameObject();
  world->Destroy(*first.GetComponent<engine::Image>());
  Frames(1);
  engine::Image& replaced = first.AddComponent<engine::Image>();
  Frames(1);
  EXPECT_EQ(moved.color, gm().colorGreen);
  EXPECT_EQ(replaced.color, gm().colorWhite);
}

TEST_F(Display, TheLiveIncomeDoublesWhileTappingAndWithEachBoost) {
  Boot();
  const double perSecond = static_cast<double>(factory().moneyPer) * factory().economy->productSpeed;
  Frames(1);
  EXPECT_EQ(gm()._currentMoneyPerText->text, "$" + GameManager::ShortMoney(perSecond) + "/sec");
  gm().rewardSpeedMultp = 2;
  gm().rewardPriceMultp = 2;
  // The tap speed is 2.5 but contributes a factor of 2: it switches the doubling on and does not
  // scale the income. With the two boosts that makes 2 x 2 x 2 = 8.
  factory().tapSpeed = 2.5f;
  Frames(1);
  EXPECT_EQ(gm()._currentMoneyPerText->text, "$" + GameManager::ShortMoney(8 * perSecond) + "/sec");
}

TEST_F(Display, TheBoostMultipliersArePublishedEveryFrame) {
  Boot();
  gm().rewardSpeedMultp = 2;
  Frames(1);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 2);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 1);
}

TEST_F(Display, ARunOutTimerShowsOneSecondAndAnEmptyBarWhileClosing) {
  Boot();
  gm().PaymentReward();
  Seconds(20.1);
  EXPECT_TRUE(boost("x2").bustOpen);
  EXPECT_EQ(boost("x2").BustTimeText->text, "00:01");
  EXPECT_LE(boost("x2")._fillImage->fillAmount, 0.01f);
  Seconds(0.3);
  EXPECT_FALSE(boost("x2").bustOpen);
  EXPECT_FALSE(boost("x2").BustTimeText->gameObject().activeSelf());
  EXPECT_EQ(boost("x2")._fillImage->fillAmount, 0);
}

TEST_F(Display, TheInterstitialCounterShowsTheSecondsLeftOnlyWhileItRuns) {
  Boot();
  Frames(1);
  EXPECT_FALSE(gm().ADSTimeText->enabled());
  // With the counter already at its limit, the free worker added next starts the countdown at
  // once.
  gm()._interstitialAdValue = gm()._interstitialAdValueLimit;
  gm().AddFreeOperator();
  Frames(1);
  EXPECT_TRUE(gm().ADSTimeText->enabled());
  // After one frame a little under 5 s is left, which is rounded up to "5".
  EXPECT_EQ(gm().ADSTimeText->text, "5");
  Seconds(5.1);
  EXPECT_FALSE(gm().ADSTimeText->enabled());
}

}  // namespace
}  // namespace gametest
