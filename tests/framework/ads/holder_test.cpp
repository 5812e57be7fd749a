// The interstitial scene holder: its buttons ask for ads under their placements, its callback on
// the unit's timer shows the countdown, and a destroyed holder leaves the timer.
#include "framework/ads/InterstitialGameObject.h"
#include "tests/framework/ads/ads_fixture.h"

using namespace adstest;

namespace {

struct HolderTest : AdsFixture {
  engine::GameObject* countdown = nullptr;
  engine::Button* button = nullptr;

  // The game scene: a holder, its inactive countdown object and one button with two placements.
  void BuildScene() {
    engine::World::Batch batch(world);
    auto& root = world.CreateObject("Interstitial");
    countdown = &world.CreateObject("Countdown", &root.transform());
    countdown->SetActive(false);
    button = &world.CreateObject("Button", &root.transform()).AddComponent<engine::Button>();
    auto& holder = root.AddComponent<InterstitialGameObject>();
    holder.adUnit = interstitial;
    holder.timer = countdown;
    holder.placements = {{"PAUSE", button}, {"MENU", button}};
  }
};

}  // namespace

TEST_F(HolderTest, TheUnitsTimerShowsTheCountdown) {
  world.scenes().Register(2, "Main", [this] { BuildScene(); });
  StartAds();
  world.scenes().LoadSceneNow(2);
  Frames(1);
  interstitial->OnTimer.Invoke();
  EXPECT_TRUE(countdown->activeSelf());
}

TEST_F(HolderTest, AButtonAsksForItsPlacementsLastListedFirst) {
  configurePacing = [](InterstitialSettings& s) { s.disabled = true; };  // each request is reported skipped
  world.scenes().Register(2, "Main", [this] { BuildScene(); });
  StartAds();
  world.scenes().LoadSceneNow(2);
  Frames(1);
  world.input().PressButton(*button);
  Frames(1);
  EXPECT_EQ(reported, (Lines{R"(telemetry interstitial_ad_skipped {"adUnitId":"inter-unit","placement":"MENU"})",
                             R"(telemetry interstitial_ad_skipped {"adUnitId":"inter-unit","placement":"PAUSE"})"}));
}

TEST_F(HolderTest, AfterTheSceneReloadsOnlyTheLiveHolderAnswersTheTimer) {
  world.scenes().Register(2, "Main", [this] { BuildScene(); });
  StartAds();
  world.scenes().LoadSceneNow(2);
  Frames(1);
  engine::Ref<engine::GameObject> oldCountdown(countdown);
  world.scenes().LoadSceneNow(2);
  Frames(1);
  ASSERT_FALSE(oldCountdown);
  EXPECT_EQ(interstitial->OnTimer.size(), 1u);  // the ended holder left the timer
  interstitial->OnTimer.Invoke();
  EXPECT_TRUE(countdown->activeSelf());
}
