// The countdown before a timed interstitial: 3, 2, 1, 0, the request at 3.1 s, the bar, hiding
// and showing again, and the whole timed chain from the unit's timer to the shown ad.
#include <cmath>

#include "framework/ads/InterstitialGameObject.h"
#include "game/guidance/CountdownToAd.h"
#include "tests/framework/ads/ads_fixture.h"

using namespace adstest;

namespace {

struct CountdownTest : AdsFixture {
  engine::GameObject* overlay = nullptr;
  CountdownToAd* countdown = nullptr;
  std::vector<std::pair<double, std::string>> texts;  // every change of the number, with its time
  double shownAt = 0;

  // The game scene: an interstitial holder and its countdown overlay, hidden.
  void BuildScene(int seconds) {
    engine::World::Batch batch(world);
    auto& root = world.CreateObject("Interstitial");
    overlay = &world.CreateObject("Countdown", &root.transform());
    overlay->SetActive(false);
    world.CreateObject("Bar", &overlay->transform()).AddComponent<engine::Slider>();
    world.CreateObject("Number", &overlay->transform()).AddComponent<engine::Text>();
    countdown = &overlay->AddComponent<CountdownToAd>();
    countdown->time = seconds;
    countdown->adUnit = interstitial;
    auto& holder = root.AddComponent<InterstitialGameObject>();
    holder.adUnit = interstitial;
    holder.timer = overlay;
  }
  void UseScene(int seconds) {
    world.scenes().Register(2, "Main", [this, seconds] { BuildScene(seconds); });
    world.scenes().LoadSceneNow(2);
    Frames(1);
  }
  // Steps frame by frame, noting each new number, until the given seconds after the show.
  void Watch(double seconds) {
    while (world.time().time - shownAt < seconds - 1e-9) {
      Frames(1);
      Note();
    }
  }
  void Note() {
    if (!countdown || !countdown->counterText) return;
    const std::string& now = countdown->counterText->text;
    if (texts.empty() || texts.back().second != now) texts.emplace_back(world.time().time - shownAt, now);
  }
  void ShowOverlay() {
    shownAt = world.time().time;
    overlay->SetActive(true);
    Note();
  }
  // The time after the show at which a request with this placement was reported.
  std::vector<std::string> Requests() const {
    Lines out;
    for (const auto& l : reported)
      if (l.find("TIME_TRIGGER") != std::string::npos) out.push_back(l);
    return out;
  }
};

Lines Numbers(const std::vector<std::pair<double, std::string>>& texts) {
  Lines out;
  for (const auto& [t, s] : texts) out.push_back(s);
  return out;
}

}  // namespace

TEST_F(CountdownTest, CountsThreeTwoOneZeroAndAsksForTheAdAtThreePointOneSeconds) {
  configurePacing = [](InterstitialSettings& s) { s.disabled = true; };  // the request shows as a skip
  StartAds();
  UseScene(3);
  ShowOverlay();
  double requestedAt = -1;
  while (world.time().time - shownAt < 4) {
    Frames(1);
    Note();
    if (requestedAt < 0 && !Requests().empty()) requestedAt = world.time().time - shownAt;
  }
  EXPECT_EQ(Numbers(texts), (Lines{"3", "2", "1", "0"}));
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_NEAR(texts[1].first, 1, 0.02);
  EXPECT_NEAR(texts[2].first, 2, 0.02);
  EXPECT_NEAR(texts[3].first, 3, 0.02);
  EXPECT_NEAR(requestedAt, 3.1, 0.02);
  EXPECT_EQ(Requests(),
            Lines{R"(telemetry interstitial_ad_skipped {"adUnitId":"inter-unit","placement":"TIME_TRIGGER"})"});
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(CountdownTest, TheBarFillsOverTheSameSeconds) {
  StartAds();
  UseScene(3);
  ShowOverlay();
  Watch(1.5);
  EXPECT_NEAR(countdown->slider->value, 0.5, 0.02);
  Watch(3.0);
  EXPECT_NEAR(countdown->slider->value, 1.0, 0.02);
}

TEST_F(CountdownTest, ALengthOfZeroShowsZeroAtOnceLeavesTheBarAndAsksAfterATenthOfASecond) {
  configurePacing = [](InterstitialSettings& s) { s.disabled = true; };
  StartAds();
  UseScene(0);
  ShowOverlay();
  EXPECT_EQ(countdown->counterText->text, "0");
  EXPECT_EQ(countdown->slider->value, 0);
  Watch(0.05);
  EXPECT_TRUE(Requests().empty());
  Watch(0.12);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_FALSE(std::isnan(countdown->slider->value));
}

TEST_F(CountdownTest, HidingMidwayRequestsNothingAndShowingAgainStartsAfresh) {
  configurePacing = [](InterstitialSettings& s) { s.disabled = true; };
  StartAds();
  UseScene(3);
  ShowOverlay();
  Watch(2.5);
  overlay->SetActive(false);
  Run(5);
  EXPECT_TRUE(Requests().empty());
  texts.clear();
  ShowOverlay();
  EXPECT_EQ(countdown->counterText->text, "3");
  EXPECT_LT(countdown->slider->value, 0.05);
  Watch(3.2);
  EXPECT_EQ(Numbers(texts), (Lines{"3", "2", "1", "0"}));
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(CountdownTest, TheTimedChainRunsFromTheTimerThroughTheCountdownToTheShownAdAndBack) {
  configureInterstitial = [](InterstitialAdUnit& u) { u.autoShow = true; };
  Build();
  UseScene(3);
  VelmoraAds::Initialize();
  Run(0.6);  // the SDK is up: the first timed wait of a later run is the full interval
  Run(29.5);
  EXPECT_FALSE(overlay->activeSelf());
  Run(0.5);
  ASSERT_TRUE(overlay->activeSelf());  // TIME_TRIGGER_START found an ad ready: the countdown runs
  EXPECT_FALSE(net->openAd());
  shownAt = world.time().time;
  Watch(3.2);
  ASSERT_TRUE(net->openAd());
  EXPECT_EQ(net->openAd()->info.placement, "TIME_TRIGGER");
  EXPECT_EQ(interstitialImpressions->placement, "TIME_TRIGGER");
  EXPECT_EQ(Count("telemetry interstitial_ad_impression"), 1u);
  EXPECT_FALSE(overlay->activeSelf());
  Run(5.2);  // closed; the next ad loads and the stored wait starts again from the close
  EXPECT_FALSE(net->openAd());
  Run(29.5);
  EXPECT_FALSE(overlay->activeSelf());
  Run(0.5);
  EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(CountdownTest, AfterTheGameSceneReloadsTheNewHoldersCountdownRuns) {
  configureInterstitial = [](InterstitialAdUnit& u) { u.autoShow = true; };
  Build();
  UseScene(3);
  VelmoraAds::Initialize();
  Run(10);
  engine::Ref<engine::GameObject> oldOverlay(overlay);
  world.scenes().LoadSceneNow(2);  // the game scene reloads: a new holder and overlay
  Frames(1);
  ASSERT_FALSE(oldOverlay);
  Run(21);
  ASSERT_TRUE(overlay->activeSelf());
  shownAt = world.time().time;
  Watch(3.2);
  ASSERT_TRUE(net->openAd());
  EXPECT_EQ(net->openAd()->info.placement, "TIME_TRIGGER");
}
