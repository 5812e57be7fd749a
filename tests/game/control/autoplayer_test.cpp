// The autoplay bot on the real main scene: what it presses, when it saves and moves on, how it
// answers offers, how it taps, and that a seed replays the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>

#include "game/control/AutoPlayer.h"
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

// Boots the scene first and then adds the bot, because Boot creates the world that the bot lives
// in. The pointer is good only until that world is reset.
struct Bot : MainSceneFixture {
  AutoPlayer* bot = nullptr;
  void Start(AutoPlayPolicy policy = AutoPlayPolicy::Of(AutoPlayPolicy::Style::Greedy)) {
    Boot();
    bot = &world->CreateObject("Bot").AddComponent<AutoPlayer>(policy);
  }
  // With taps off, only button presses are left to change the outcome. Static, so that the
  // alternate floor's fixture can use it without deriving from this one.
  static AutoPlayPolicy Quiet() {
    AutoPlayPolicy p = AutoPlayPolicy::Of(AutoPlayPolicy::Style::Greedy);
    p.tapsPerSecond = 0;
    return p;
  }
  // The true argument takes in inactive children, as a popup is searched while still closed. Gives
  // null when no button has the name, and callers use the result unchecked.
  engine::Button* Named(engine::GameObject& tab, const std::string& name) {
    std::vector<engine::Button*> buttons;
    tab.GetComponentsInChildren(buttons, true);
    for (auto* b : buttons)
      if (b->gameObject().name() == name) return b;
    return nullptr;
  }
};

TEST_F(Bot, BuysTheCheapestPurchaseWhoseButtonIsEnabled) {
  Start(Quiet());
  factory().money = 1000;
  factory()._currentOpPrice = 500;  // the stand (150) is now the cheaper one
  Seconds(0.6);
  SettlePurchases();
  EXPECT_EQ(factory().StandValue, 1);
  // Still the one worker a new game starts with, so the press went to the stand.
  EXPECT_EQ(factory().OpCount(), 1);
  EXPECT_GE(bot->presses(), 1);
}

TEST_F(Bot, PressesNothingWhileEveryButtonIsDisabled) {
  Start(Quiet());
  factory().money = 0;
  Seconds(2);
  EXPECT_EQ(bot->presses(), 0);
  EXPECT_EQ(factory().OpCount(), 1);
}

TEST_F(Bot, SavesForTheLockedNextFactoryOnceEverythingCostsMoreThanItsShareThenMovesOn) {
  Start(Quiet());
  const double unlock = gm().newMapPrice[0];
  factory()._currentOpPrice = unlock * 0.3;
  factory()._currentStandPrice = unlock * 0.3;
  // For an unlock price of 1000, each purchase costs 300 and the money is 900: the bot could buy
  // but holds back. At 1100 it can pay for the move and does.
  factory().money = unlock * 0.9;
  Seconds(2);
  EXPECT_EQ(bot->presses(), 0);
  EXPECT_EQ(factory().OpCount(), 1);
  factory().money = unlock * 1.1;
  Seconds(2);
  EXPECT_EQ(store->GetInt("FactoryValue"), 1);
  EXPECT_EQ(gm().FactoryValue, 1);  // the scene has been reloaded on the next factory
}

TEST_F(Bot, DeclinesAnOfferPopupWithoutAnAdLayerAndTheGameGoesOn) {
  AutoPlayPolicy ads = AutoPlayPolicy::Of(AutoPlayPolicy::Style::Ads);
  ads.tapsPerSecond = 0;
  Start(ads);  // takes offers, but nothing can show an ad
  // Sets by hand the state of an open offer, popup on and game canvas off; declining has to
  // reverse both.
  boost("x2").tab->SetActive(true);
  gm()._gameCanvas->SetActive(false);
  Seconds(1);
  EXPECT_FALSE(boost("x2").tab->activeSelf());
  EXPECT_TRUE(gm()._gameCanvas->activeSelf());
}

TEST_F(Bot, AcceptsOffersWhenItsPolicyTakesThemAndAnAdLayerIsReady) {
  AutoPlayPolicy ads = AutoPlayPolicy::Of(AutoPlayPolicy::Style::Ads);
  ads.tapsPerSecond = 0;
  Start(ads);
  bool ready = true;
  // Captured by reference, so that the test can withdraw the ad layer later by changing the flag.
  bot->SetAdLayer([&ready] { return ready; });
  int accepted = 0;
  // Counts presses only. No ad pays out here, so the popup can stay open and be pressed again,
  // hence the lower bound below.
  Named(*boost("x4").tab, "Accept")->AddListener([&accepted] { ++accepted; });
  boost("x4").tab->SetActive(true);
  Seconds(0.6);
  EXPECT_GE(accepted, 1);
  ready = false;
  Seconds(1);
  EXPECT_FALSE(boost("x4").tab->activeSelf()) << "no ad can show now: declined";
}

// Both bounds are inclusive: 14 to 26 taps in 20 s is 0.7 to 1.3 a second, and 80 to 120 is 4 to
// 6.
struct TapCase {
  AutoPlayPolicy::Style style;
  int minTaps, maxTaps;  // in 20 s
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its style's name
// and not its bytes.
inline void PrintTo(const TapCase& c, std::ostream* os) { *os << AutoPlayPolicy::NameOf(c.style); }

class BotTaps : public Bot, public testing::WithParamInterface<TapCase> {};

TEST_P(BotTaps, TapsTheLineAtItsPolicysRate) {
  AutoPlayPolicy p = AutoPlayPolicy::Of(GetParam().style);
  Start(p);
  factory().money = 0;
  float highest = 0;
  // Steps one frame at a time, because the tap speed may have dropped again by the end and its
  // peak would be missed.
  for (int i = 0; i < 20 * 60; ++i) {
    Frames(1);
    highest = std::max(highest, factory().tapSpeed);
  }
  EXPECT_GE(bot->taps(), GetParam().minTaps);
  EXPECT_LE(bot->taps(), GetParam().maxTaps);
  // The idle style makes no taps, so it has no peak to check.
  if (bot->taps() > 0) {
    EXPECT_GE(highest, 1.0f) << "the taps reached the line";
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, BotTaps,
                         testing::Values(TapCase{AutoPlayPolicy::Style::Greedy, 14, 26},
                                         TapCase{AutoPlayPolicy::Style::Tapper, 80, 120},
                                         TapCase{AutoPlayPolicy::Style::Idle, 0, 0}),
                         [](const testing::TestParamInfo<TapCase>& i) {
                           // Becomes part of the test's name, so each style's name must be unique
                           // and hold only letters, digits or underscores.
                           return AutoPlayPolicy::NameOf(i.param.style);
                         });

TEST_F(Bot, TheSameSeedPlaysTheSameGame) {
  auto play = [this](unsigned seed) {
    Start(AutoPlayPolicy::Of(AutoPlayPolicy::Style::Greedy, seed));
    Seconds(240);
    // Read before the world goes, since the factory and the bot live in it. The store is wiped
    // afterwards, or the second run would start from the first one's progress.
    const auto result = std::make_tuple(factory().money, factory().OpCount(), factory().OpMacCount(), bot->taps());
    world.reset();
    ResetProcess();
    store->DeleteAll();
    return result;
  };
  // Compares the money exactly, with no tolerance: equal seeds must lead to the same steps.
  EXPECT_EQ(play(7), play(7));
}

struct AlterBot : AlterSceneFixture {
  AutoPlayer* bot = nullptr;
  void Start() {
    Boot();
    bot = &world->CreateObject("Bot").AddComponent<AutoPlayer>(Bot::Quiet());
  }
};

TEST_F(AlterBot, BuysTheCheapestOfTheAlternateFloorsOwnPrices) {
  Start();
  // Enough for either purchase but not both: the stand at 400 leaves 100, short of the worker's
  // 450, so the counts below show which was chosen.
  floor().money = 500;
  floor()._currentOpPrice = 450;
  floor()._currentStandPrice = 400;
  Seconds(0.6);
  Settle();
  EXPECT_EQ(floor().StandValue, 1) << "the stand was the cheaper one";
  EXPECT_EQ(floor().OpCount(), 0);
  EXPECT_EQ(floor().progressCount, 0);
}

TEST(AutoPlayPolicyNames, NameEveryStyleAndRejectOthers) {
  for (auto style : {AutoPlayPolicy::Style::Greedy, AutoPlayPolicy::Style::Tapper, AutoPlayPolicy::Style::Idle,
                     AutoPlayPolicy::Style::Ads})
    EXPECT_EQ(AutoPlayPolicy::StyleNamed(AutoPlayPolicy::NameOf(style)), style);
  // An unknown name gives an empty optional and not a default style.
  EXPECT_EQ(AutoPlayPolicy::StyleNamed("lazy"), std::nullopt);
}

}  // namespace
}  // namespace gametest
