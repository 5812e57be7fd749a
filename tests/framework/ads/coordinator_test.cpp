// The ads coordinator: its singleton rule, the SDK key, the routines it hosts, and the three
// reports of every paid impression in the order it makes them.
#include "tests/framework/ads/ads_fixture.h"

using namespace adstest;

namespace {
using CoordinatorTest = AdsFixture;
}  // namespace

TEST_F(CoordinatorTest, APaidInterstitialIsRaisedOnItsChannelThenLoggedToAnalyticsThenReportedToAttribution) {
  StartAds();
  interstitial->Show("BUTTON");
  Frames(2);
  // Comparing the complete list checks the order and also that nothing else was reported. The "#"
  // shows that the revenue went to analytics as a number, not as text.
  EXPECT_EQ(
      reported,
      (Lines{
          "telemetry interstitial_ad_impression "
          R"({"revenue":0.012,"placement":"BUTTON","adFormat":"INTER","adUnitId":"inter-unit","network":"TestNet"})",
          "analytics ad_impression ad_platform=AppLovin ad_source=TestNet ad_unit_name=inter-unit "
          "ad_format=INTER value=#0.012 currency=USD",
          "attribution applovin_max_sdk 0.012 USD TestNet inter-unit [BUTTON] 1",
      }));
}

TEST_F(CoordinatorTest, APaidRewardedAdReportsThePlacementTheUnitWroteOnItsChannel) {
  StartAds();
  rewarded->Show("SPEED_BOOST", nullptr, nullptr);
  Frames(2);
  // An ASSERT, because the lines below index the list and must not run on a shorter one.
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(
      reported[0],
      "telemetry rewarded_ad_impression "
      R"({"revenue":0.025,"placement":"SPEED_BOOST","adFormat":"REWARDED","adUnitId":"rewarded-unit","network":"TestNet"})");
  EXPECT_EQ(reported[1].rfind("analytics ad_impression", 0), 0u);
  // The rewarded ad is shown without a placement, and the attribution report takes the record's.
  EXPECT_EQ(reported[2], "attribution applovin_max_sdk 0.025 USD TestNet rewarded-unit [] 1");
}

TEST_F(CoordinatorTest, APaidBannerImpressionReportsTheBannerChannelsAuthoredPlacement) {
  // StartAds would not do here: it clears the list after two seconds, and the banner's impression
  // would go with it. It comes at about 1.5 s, after the 0.5 s start and the 1 s fill.
  Build();
  VelmoraAds::Initialize();
  Run(3);  // the banner is created once the SDK is up and fills a second later
  ASSERT_EQ(Count("telemetry banner_ad_impression"), 1u);
  EXPECT_EQ(
      reported[0],
      "telemetry banner_ad_impression "
      R"({"revenue":0.0005,"placement":"BANNER_BOTTOM","adFormat":"BANNER","adUnitId":"banner-unit","network":"TestNet"})");
  EXPECT_EQ(Count("analytics ad_impression"), 1u);
  EXPECT_EQ(Count("attribution applovin_max_sdk 0.0005 USD TestNet banner-unit [] 1"), 1u);
}

TEST_F(CoordinatorTest, AMissingChannelLosesOnlyThatRaiseNotTheOtherReports) {
  StartAds();
  // Removed only after start-up, which shows that the coordinator reads the channel when the
  // impression is paid.
  ads->rewardedAdImpressionEvent = nullptr;
  rewarded->Show("SPEED_BOOST", nullptr, nullptr);
  Frames(2);
  EXPECT_TRUE(log.Contains("no rewarded impression channel"));
  EXPECT_EQ(Count("telemetry"), 0u);
  EXPECT_EQ(Count("analytics ad_impression"), 1u);
  EXPECT_EQ(Count("attribution"), 1u);
}

TEST_F(CoordinatorTest, ASecondCoordinatorDestroysItselfAndRegistersNothing) {
  StartAds();
  // Held through a Ref, since the object is expected to be gone two frames later and a plain
  // reference would dangle.
  engine::Ref<VelmoraAds> second(&MakeCoordinator());
  Frames(2);
  EXPECT_FALSE(second);
  EXPECT_EQ(VelmoraAds::_instance().get(), ads);
  interstitial->Show("BUTTON");
  Frames(2);
  // Had the second coordinator registered its handlers before going, this impression would be
  // counted twice in each of the three reports.
  EXPECT_EQ(Count("telemetry interstitial_ad_impression"), 1u);
  EXPECT_EQ(Count("analytics"), 1u);
  EXPECT_EQ(Count("attribution"), 1u);
}

TEST_F(CoordinatorTest, TheCoordinatorSurvivesSceneChanges) {
  world.scenes().Register(0, "Boot", [] {});
  world.scenes().Register(1, "Main", [] {});
  // The boot scene is loaded before Build so that the coordinator is created inside a scene that
  // the next load replaces.
  world.scenes().LoadSceneNow(0);
  Build();
  world.scenes().LoadSceneNow(1);
  EXPECT_TRUE(VelmoraAds::_instance());
  EXPECT_EQ(VelmoraAds::_instance().get(), ads);
}

TEST_F(CoordinatorTest, StartingPreparesTheSdkWithTheBuildsKeyAndTheUnitsAnnounceThemselvesAtInitialisation) {
  Build();
  // Checks only the length and the alphabet of the key, so a key cut short or pasted with a space
  // or quote is caught.
  EXPECT_EQ(net->sdkKey().size(), 86u);
  EXPECT_EQ(net->sdkKey().find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"),
            std::string::npos);
  // Build has already run the coordinator's first frame, so this shows that the units wait for
  // Initialize and do not announce themselves when created.
  EXPECT_FALSE(log.Contains("Initialized Ad Unit"));
  VelmoraAds::Initialize();
  Run(1);
  EXPECT_EQ(log.Count("Initialized Ad Unit: inter-unit"), 1u);
  EXPECT_EQ(log.Count("Initialized Ad Unit: rewarded-unit"), 1u);
}

TEST_F(CoordinatorTest, RoutinesRunOnTheCoordinatorAndNeedOne) {
  int steps = 0;
  // The coroutine reaches steps through the lambda object, which is not copied into the
  // coroutine's frame, so the lambda must stay alive as long as a routine made from it can run.
  auto counting = [&steps]() -> engine::Routine {
    ++steps;
    co_await engine::WaitSeconds(1);
    ++steps;
  };
  VelmoraAds::Run(counting());
  // Without a coordinator the routine's body is never entered; the request only leaves a log line.
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(log.Contains("no ads coordinator is alive"));
  Build();
  auto handle = VelmoraAds::Run(counting());
  // The routine runs up to its first wait inside the Run call itself, with no frame in between.
  EXPECT_EQ(steps, 1);
  VelmoraAds::Stop(handle);
  // Two seconds are longer than the routine's one-second wait, so steps would reach 2 if Stop had
  // not ended it.
  Run(2);
  EXPECT_EQ(steps, 1);
}

TEST_F(CoordinatorTest, TheAuthoredUnitsLoadWithTheirChannelsAndSettings) {
  using engine::Assets;
  // Build is not called in this test, so these lookups concern the authored assets and not the
  // ones the fixture makes in code.
  auto& inter = Assets::Get<InterstitialAdUnit>("InterstitialAdUnit");
  auto& rew = Assets::Get<RewardedAdUnit>("RewardedAdUnit");
  auto& ban = Assets::Get<BannerAdUnit>("BannerAdUnit");
  EXPECT_FALSE(inter.adUnitId.empty());
  EXPECT_FALSE(rew.adUnitId.empty());
  EXPECT_FALSE(ban.adUnitId.empty());
  EXPECT_EQ(inter.adImpressionEvent, &Assets::Get<AdImpressionEvent>("InterstitialAdImpressionEvent"));
  EXPECT_EQ(rew.adImpressionEvent, &Assets::Get<AdImpressionEvent>("RewardedAdImpressionEvent"));
  EXPECT_NE(inter.adImpressionMissedEvent, nullptr);
  EXPECT_NE(inter.adImpressionSkippedEvent, nullptr);
  EXPECT_NE(rew.adImpressionMissedEvent, nullptr);
  ASSERT_NE(inter.settings, nullptr);
  // A range and not one value, so the pacing can be tuned between 30 and 120 without touching the
  // test.
  EXPECT_GE(inter.settings->frequencyThreshold, 30);
  EXPECT_LE(inter.settings->frequencyThreshold, 120);
  EXPECT_EQ(ban.settings, &Assets::Get<BannerSettings>("BannerSettings"));
  EXPECT_FALSE(log.Contains("names no settings"));
}
