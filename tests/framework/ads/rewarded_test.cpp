// Rewarded ads: a placement's reward runs once when the SDK grants it, a miss runs the failure
// callbacks, a close without a reward grants nothing and loses nothing, and load retries back off.
#include <cmath>

#include "framework/ads/RewardedGameObject.h"
#include "tests/framework/ads/ads_fixture.h"

using namespace adstest;
using services::AdFormat;

namespace {

// Presses a button in a simulated scene, lets the ad clock run, then compares which placement
// callbacks ran. Each callback appends a line to calls, so one comparison covers both count and
// order. The tests bring the ads up first, then use MakeHolder and then Press, which needs the
// button that MakeHolder creates. The back-off test uses no holder and works on the load requests
// and failures directly.
struct RewardedTest : AdsFixture {
  engine::Button* button = nullptr;
  RewardedGameObject* holder = nullptr;
  std::vector<std::string> calls;

  // A holder with one button and the given placements, started.
  void MakeHolder(const std::vector<std::string>& placementNames) {
    auto& root = world.CreateObject("Rewarded");
    button = &world.CreateObject("Button", &root.transform()).AddComponent<engine::Button>();
    holder = &root.AddComponent<RewardedGameObject>();
    holder->adUnit = rewarded;
    for (const std::string& name : placementNames) {
      RewardedPlacement p;
      p.placementName = name;
      p.showButton = button;
      // The lambdas copy name because the vector passed in can be a temporary, as in
      // MakeHolder({"FIRST", "SECOND"}), while they run at a later press or reward.
      p.onRewardReceived.AddListener([this, name] { calls.push_back("reward " + name); });
      p.onRewardFailed.AddListener([this, name] { calls.push_back("failed " + name); });
      holder->placements.push_back(std::move(p));
    }
    Frames(1);
  }
  void Press() {
    world.input().PressButton(*button);
    Frames(1);
  }
};

}  // namespace

TEST_F(RewardedTest, APressWithAnAdReadyRewardsOnceWhenTheSdkGrantsItNotAtShowOrClose) {
  StartAds();
  MakeHolder({"SPEED_BOOST"});
  Press();
  EXPECT_TRUE(net->openAd());
  EXPECT_EQ(rewardedImpressions->placement, "SPEED_BOOST");
  Run(9.5);
  EXPECT_TRUE(calls.empty());
  Run(0.6);  // the reward comes at the ad's tenth second, just before it closes
  EXPECT_EQ(calls, Lines{"reward SPEED_BOOST"});
  EXPECT_FALSE(net->openAd());
  Run(1.2);
  EXPECT_EQ(calls, Lines{"reward SPEED_BOOST"});
  EXPECT_TRUE(net->IsReady(AdFormat::Rewarded, kRewardedId));  // the next ad loads after the close
}

TEST_F(RewardedTest, APressWithNoAdReadyReportsTheMissAndRunsTheFailureAtOnceWithoutALoad) {
  net->FailAllLoads(true);
  Build();
  VelmoraAds::Initialize();
  Run(1.2);
  MakeHolder({"FREE_WORKER"});
  reported.clear();
  // Taken about 1.2 s after the start, before the first retry, which waits about 2 s. The frame in
  // Press therefore brings no retry of its own, and an equal count means the miss asked for no
  // load.
  const auto loads = net->loadsRequested(AdFormat::Rewarded, kRewardedId);
  Press();
  EXPECT_EQ(calls, Lines{"failed FREE_WORKER"});
  EXPECT_EQ(reported, Lines{R"(telemetry rewarded_ad_missed {"placement":"FREE_WORKER","adUnitId":"rewarded-unit"})"});
  EXPECT_EQ(net->loadsRequested(AdFormat::Rewarded, kRewardedId), loads);
}

TEST_F(RewardedTest, AnAdClosedWithoutARewardGrantsNothingAndTheNextAdStillRewards) {
  StartAds();
  MakeHolder({"FREE_MERGE"});
  net->SetGrantsReward(false);
  Press();
  Run(11.2);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(net->IsReady(AdFormat::Rewarded, kRewardedId));
  net->SetGrantsReward(true);
  Press();
  Run(11);
  EXPECT_EQ(calls, Lines{"reward FREE_MERGE"});
}

TEST_F(RewardedTest, TwoPlacementsOnOneButtonRunTheLaterListedFirst) {
  StartAds();
  MakeHolder({"FIRST", "SECOND"});
  Press();
  // SECOND shows the ad; FIRST then finds none ready.
  EXPECT_EQ(calls, Lines{"failed FIRST"});
  EXPECT_EQ(rewardedImpressions->placement, "SECOND");
  Run(11);
  EXPECT_EQ(calls, (Lines{"failed FIRST", "reward SECOND"}));
}

TEST_F(RewardedTest, ARewardArrivingAfterThePlacementsSceneEndedTouchesNothingThatIsGone) {
  StartAds();
  MakeHolder({"SPEED_BOOST"});
  auto& target = world.CreateObject("GameManager").AddComponent<engine::Button>();
  int granted = 0;
  // Unlike the listeners from MakeHolder, this one is bound to a component on another object, so
  // it must fall silent once that object is destroyed while the ad is still open.
  holder->placements[0].onRewardReceived.AddListener(target, [&granted] { ++granted; });
  Press();
  world.Destroy(holder->gameObject());
  world.Destroy(target.gameObject());
  Run(11);
  EXPECT_EQ(calls, Lines{"reward SPEED_BOOST"});  // the unbound callback still runs
  EXPECT_EQ(granted, 0);
}

TEST_F(RewardedTest, FailedLoadsBackOffLikeTheInterstitialsAndALoadResetsTheCount) {
  net->FailAllLoads(true);
  Build();
  std::vector<double> failedAt, loadedAt;
  net->AddLoadFailedHandler(
      AdFormat::Rewarded, [&](const std::string&, const services::AdError&) { failedAt.push_back(world.time().time); });
  VelmoraAds::Initialize();
  int64_t loads = 0;
  while (failedAt.size() < 8) {
    Frames(1);
    // This counts requests, not finished loads, so loadedAt holds the frame at which each load was
    // asked for.
    if (net->loadsRequested(AdFormat::Rewarded, kRewardedId) > loads) {
      ++loads;
      loadedAt.push_back(world.time().time);
    }
  }
  std::vector<double> waits;
  // Wait i runs from failure i - 1 to request i, so eight failures give seven waits: 2 s after the
  // first failure, doubling to 64 s after the sixth and held there. Rounding absorbs the
  // whole-frame steps at which both times are read.
  for (size_t i = 1; i < 8; ++i) waits.push_back(std::round(loadedAt[i] - failedAt[i - 1]));
  EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
  int loaded = 0;
  rewarded->onRewardedLoaded.AddListener([&loaded] { ++loaded; });
  net->FailAllLoads(false);
  // The eighth failure starts one more 64 s wait, so 66 s leaves room for that retry and its load.
  Run(66);
  EXPECT_EQ(rewarded->retryAttempts, 0);
  EXPECT_EQ(loaded, 1);
}
