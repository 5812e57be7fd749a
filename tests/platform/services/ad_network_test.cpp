// The simulated ad network: its configuration file, loads through the waterfall in game time,
// injected failures, shown ads with their notifications and reward, the overlay state, banners.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/services/SimulatedAdNetwork.h"

using namespace engine;
using services::AdFormat;
using services::AdInfo;
using services::AdNetworkConfig;
using services::SimulatedAdNetwork;

namespace {

// Fill rate 1 makes loads succeed without chance, and the lengths here set the run times used
// below. The reward falls due at 10 seconds, the same moment the rewarded ad ends, so the tests
// with these values also check which of the two comes first.
AdNetworkConfig OneNetwork(double fillRate = 1, double loadSeconds = 1) {
  AdNetworkConfig c;
  c.networks = {{"Alpha", fillRate, loadSeconds, 0.01, 0.02, 0.001}};
  c.initializeSeconds = 0.5;
  c.interstitialSeconds = 5;
  c.rewardedSeconds = 10;
  c.rewardAfterSeconds = 10;
  c.bannerRefreshSeconds = 30;
  return c;
}

// A network with every notification written down as "<what> <unit> [<detail>]".
struct AdNetworkTest : ::testing::Test {
  // Members are destroyed in reverse order: the network goes first, while the world it runs in and
  // the list its handlers write to still exist. The runner holds the world by reference, so the
  // world must stay above it.
  World world;
  HeadlessRunner runner{world};
  std::vector<std::string> seen;
  std::unique_ptr<SimulatedAdNetwork> net;

  // Builds the network and attaches the recording handlers before anything can happen on it. A
  // second call within one test replaces the earlier network and the handlers attached to it, but
  // leaves the world's time and the recorded lines as they are.
  void Make(AdNetworkConfig config, bool closesByItself = true) {
    net = std::make_unique<SimulatedAdNetwork>(std::move(config), closesByItself);
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
      net->AddLoadedHandler(
          f, [this](const std::string& id, const AdInfo& i) { seen.push_back("loaded " + id + " " + i.networkName); });
      net->AddLoadFailedHandler(f, [this](const std::string& id, const services::AdError& e) {
        seen.push_back("failed " + id + " " + std::to_string(e.code));
      });
      net->AddDisplayedHandler(f, [this](const std::string& id, const AdInfo&) { seen.push_back("displayed " + id); });
      net->AddHiddenHandler(f, [this](const std::string& id, const AdInfo&) { seen.push_back("hidden " + id); });
      // The placement comes last, so an ad shown with an empty placement leaves a line ending in a
      // space, as in "paid rew REWARDED ". Expected lines must keep that space.
      net->AddRevenuePaidHandler(f, [this](const std::string& id, const AdInfo& i) {
        seen.push_back("paid " + id + " " + i.format + " " + i.placement);
      });
    }
    net->AddRewardHandler(
        [this](const std::string& id, const services::AdReward&, const AdInfo&) { seen.push_back("reward " + id); });
  }
  // The key has to be set before the start. One second outlasts the 0.5 second start delay, and
  // the list is cleared so that a test sees only what happens after the start.
  void Start() {
    net->SetSdkKey("key");
    net->InitializeSdk();
    Run(1);
    seen.clear();
  }
  void Run(double seconds) { runner.RunSeconds(seconds); }
  // Loads an ad for the unit and waits until it is ready.
  void Ready(AdFormat f, const std::string& unit) {
    // Two seconds cover the one second latency of the default network; a slower configuration
    // would need a longer wait. The assertion returns only from this helper, so after a failure
    // the list stays uncleared and the calling test carries on.
    net->Load(f, unit);
    Run(2);
    ASSERT_TRUE(net->IsReady(f, unit));
    seen.clear();
  }
};

using Lines = std::vector<std::string>;

}  // namespace

// ---- configuration ---------------------------------------------------------------------------

TEST(AdNetworkConfigTest, ReadsEveryMemberOfAFullFile) {
  const auto c = AdNetworkConfig::Parse(R"({"seed": 9, "initializeSeconds": 0.25, "interstitialSeconds": 4,
    "rewardedSeconds": 12, "rewardAfterSeconds": 11, "grantsReward": false, "bannerRefreshSeconds": 20,
    "failures": {"all": true, "next": 3, "probability": 0.5},
    "networks": [{"name": "A", "fillRate": 0.5, "loadSeconds": 2, "revenue": {"interstitial": 0.1, "rewarded": 0.2, "banner": 0.3}},
                 {"name": "B"}]})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->seed, 9u);
  EXPECT_DOUBLE_EQ(c->initializeSeconds, 0.25);
  EXPECT_DOUBLE_EQ(c->rewardAfterSeconds, 11);
  EXPECT_FALSE(c->grantsReward);
  EXPECT_TRUE(c->failAllLoads);
  EXPECT_EQ(c->failNextLoads, 3);
  EXPECT_DOUBLE_EQ(c->failProbability, 0.5);
  ASSERT_EQ(c->networks.size(), 2u);
  EXPECT_EQ(c->networks[0].name, "A");
  EXPECT_DOUBLE_EQ(c->networks[0].rewardedRevenue, 0.2);
  EXPECT_DOUBLE_EQ(c->networks[1].fillRate, 1);  // absent members keep their defaults
}

// Each text must be refused with a reason. They cover text that is no JSON object, members of the
// wrong type, values out of range such as a probability of 2 or a refresh of 0 seconds, a network
// with a missing or empty name, deep nesting, and 1e400, which is larger than a double can hold.
TEST(AdNetworkConfigTest, RejectsEveryMalformedTextWithAReason) {
  const char* cases[] = {
      "",
      "{",
      "[1, 2]",
      "\"text\"",
      R"({"seed": -1})",
      R"({"interstitialSeconds": "5"})",
      R"({"rewardedSeconds": -3})",
      R"({"bannerRefreshSeconds": 0})",
      R"({"grantsReward": "yes"})",
      R"({"failures": 3})",
      R"({"failures": {"next": 1.5}})",
      R"({"failures": {"probability": 2}})",
      R"({"networks": {}})",
      R"({"networks": [3]})",
      R"({"networks": [{"fillRate": 1}]})",
      R"({"networks": [{"name": ""}]})",
      R"({"networks": [{"name": "A", "fillRate": 1.5}]})",
      R"({"networks": [{"name": "A", "revenue": {"banner": "0.1"}}]})",
      R"({"a": [[[[[[[[[[[[1]]]]]]]]]]]})",
      R"({"seed": 1e400})",
  };
  for (const char* text : cases) {
    std::string why;
    EXPECT_FALSE(AdNetworkConfig::Parse(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

TEST(AdNetworkConfigTest, AMalformedFileLogsOneLineAndInstallsTheDefaultConfiguration) {
  // The process id in the name keeps test processes running at the same time from writing over
  // each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("ads_bad_config-" + std::to_string(::getpid()) + ".json");
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk before the installation reads it.
  std::ofstream(path) << R"({"networks": [{"name": 5}]})";
  Log::Capture log;
  SimulatedAdNetwork& net = services::InstallSimulatedAdNetwork(path.string(), true);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains(path.string()));
  // The fallback is the configuration in the content folder, so the expected networks are read
  // from there instead of being written out here, and the test holds when that file changes.
  const auto content = AdNetworkConfig::FromFile((Resources::contentRoot() / "ads/network.json").string());
  ASSERT_TRUE(content);
  ASSERT_EQ(net.config().networks.size(), content->networks.size());
  EXPECT_EQ(net.config().networks[0].name, content->networks[0].name);
  EXPECT_EQ(&services::AdMediation::Instance(), &net);
  // Takes the network out again so that it does not stay installed for whatever runs next in this
  // process.
  services::AdMediation::SetInstance(nullptr);
  std::filesystem::remove(path);
}

TEST(AdNetworkConfigTest, AMissingFileLogsOneLine) {
  Log::Capture log;
  EXPECT_FALSE(AdNetworkConfig::FromFile("/nonexistent/ads.json"));
  EXPECT_EQ(log.Count("/nonexistent/ads.json"), 1u);
}

// ---- start and loads -------------------------------------------------------------------------

TEST_F(AdNetworkTest, StartsAfterItsDelayAndOnlyWithAKey) {
  Make(OneNetwork());
  int started = 0;
  net->AddInitializedHandler([&] { ++started; });
  Log::Capture log;
  net->InitializeSdk();
  // One second is twice the start delay, so a start without a key would have shown by now. With
  // the key, 0.4 seconds is still short of the 0.5 second delay and 0.6 is past it.
  Run(1);
  EXPECT_EQ(started, 0);
  EXPECT_TRUE(log.Contains("no SDK key"));
  net->SetSdkKey("key");
  net->InitializeSdk();
  EXPECT_FALSE(net->IsInitialized());
  Run(0.4);
  EXPECT_EQ(started, 0);
  Run(0.2);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(net->IsInitialized());
}

TEST_F(AdNetworkTest, ALoadCompletesAfterItsLatencyInGameTimeNeverInsideTheCall) {
  Make(OneNetwork(1, 1.0));
  Start();
  net->Load(AdFormat::Interstitial, "inter");
  EXPECT_TRUE(seen.empty());
  // The latency is 1.0 second: nothing is ready after 0.9, and the ad is there after 1.1. The
  // check just before this shows that the call itself notifies nobody.
  Run(0.9);
  EXPECT_FALSE(net->IsReady(AdFormat::Interstitial, "inter"));
  Run(0.2);
  EXPECT_EQ(seen, Lines{"loaded inter Alpha"});
  EXPECT_TRUE(net->IsReady(AdFormat::Interstitial, "inter"));
}

TEST_F(AdNetworkTest, NotificationsRunOnTheThreadThatStepsTheWorld) {
  Make(OneNetwork());
  Start();
  // A default thread id stands for no thread, so the comparison below also fails if the handler
  // never runs.
  std::thread::id where;
  net->AddLoadedHandler(AdFormat::Rewarded,
                        [&](const std::string&, const AdInfo&) { where = std::this_thread::get_id(); });
  net->Load(AdFormat::Rewarded, "rew");
  Run(2);
  EXPECT_EQ(where, std::this_thread::get_id());
}

TEST_F(AdNetworkTest, TheWaterfallAsksEachNetworkInTurnAndAddsTheirLatencies) {
  AdNetworkConfig c = OneNetwork();
  // The first network never fills but still costs its 0.5 seconds, and the second takes 1.0 more,
  // so the load ends at 1.5. The checks sit on both sides of that, at 1.4 and 1.6 seconds.
  c.networks = {{"Never", 0, 0.5, 0, 0, 0}, {"Always", 1, 1.0, 0.03, 0, 0}};
  Make(c);
  Start();
  net->Load(AdFormat::Interstitial, "inter");
  Run(1.4);
  EXPECT_TRUE(seen.empty());
  Run(0.2);
  EXPECT_EQ(seen, Lines{"loaded inter Always"});
}

TEST_F(AdNetworkTest, NoNetworkFillingFailsWithNoFill) {
  Make(OneNetwork(0));
  Start();
  net->Load(AdFormat::Interstitial, "inter");
  Run(2);
  EXPECT_EQ(seen, Lines{"failed inter 204"});
}

TEST_F(AdNetworkTest, InjectedFailuresFailTheNextLoadsThenLoadsSucceedAgain) {
  Make(OneNetwork());
  Start();
  // Each load uses up one of the two injected failures. They are reported with code -1, unlike the
  // 204 of a waterfall in which nobody fills.
  net->FailNextLoads(2);
  for (int i = 0; i < 3; ++i) {
    net->Load(AdFormat::Rewarded, "rew");
    Run(2);
  }
  EXPECT_EQ(seen, (Lines{"failed rew -1", "failed rew -1", "loaded rew Alpha"}));
}

TEST_F(AdNetworkTest, ASeededFailureProbabilityRepeatsForTheSameSeed) {
  // Plays 40 loads on a fresh network and writes L for a loaded ad and F for a failed one. The
  // world's clock keeps running between the two calls, so equal strings show that the outcomes
  // hang on the seed and not on the time.
  auto outcomes = [this] {
    AdNetworkConfig c = OneNetwork(1, 0.1);
    c.failProbability = 0.5;
    c.seed = 42;
    Make(c);
    Start();
    std::string out;
    for (int i = 0; i < 40; ++i) {
      net->Load(AdFormat::Interstitial, "inter");
      Run(0.2);
      out += net->IsReady(AdFormat::Interstitial, "inter") ? 'L' : 'F';
      // A loaded ad must be shown and run past its 5 seconds before the next load. Otherwise it
      // would still be ready and a later failure would be written down as L.
      if (net->IsReady(AdFormat::Interstitial, "inter")) {
        net->Show(AdFormat::Interstitial, "inter", "");
        Run(6);
      }
    }
    return out;
  };
  const std::string first = outcomes();
  EXPECT_EQ(first, outcomes());
  // Both letters must occur, or a network that always loads or always fails would pass as
  // repeatable.
  EXPECT_NE(first.find('L'), std::string::npos);
  EXPECT_NE(first.find('F'), std::string::npos);
}

TEST_F(AdNetworkTest, AFailingNetworkKeepsNoMoreThanOneQueuedLoad) {
  Make(OneNetwork());
  Start();
  net->FailAllLoads(true);
  // Every round outlasts the one second latency, so a notification left behind would add up over
  // 500 rounds. The count at the end shows that each load still reported its failure exactly once.
  for (int i = 0; i < 500; ++i) {
    net->Load(AdFormat::Interstitial, "inter");
    Run(1.1);
    EXPECT_LE(net->pendingNotifications(), 1u);
  }
  EXPECT_EQ(seen.size(), 500u);
}

TEST_F(AdNetworkTest, LoadingBeforeTheStartFails) {
  Make(OneNetwork());
  net->Load(AdFormat::Interstitial, "inter");
  // The failure arrives only when the world steps, so a short run is needed even though nothing is
  // being loaded.
  Run(0.1);
  EXPECT_EQ(seen, Lines{"failed inter -2"});
}

// ---- shown ads -------------------------------------------------------------------------------

TEST_F(AdNetworkTest, AShownInterstitialPaysThenClosesByItselfAfterItsLength) {
  Make(OneNetwork());
  Start();
  Ready(AdFormat::Interstitial, "inter");
  net->Show(AdFormat::Interstitial, "inter", "TIME_TRIGGER");
  // Showing uses up the ready ad at once, before the world has stepped.
  EXPECT_FALSE(net->IsReady(AdFormat::Interstitial, "inter"));
  Run(0.1);
  EXPECT_EQ(seen, (Lines{"displayed inter", "paid inter INTER TIME_TRIGGER"}));
  ASSERT_TRUE(net->openAd());
  EXPECT_NEAR(net->openAd()->secondsLeft, 4.9, 0.02);
  // This brings the ad to 4.9 of its 5 seconds, with nothing new recorded. The next 0.2 take it to
  // 5.1, and it closes.
  Run(4.8);
  EXPECT_EQ(seen.size(), 2u);
  Run(0.2);
  EXPECT_EQ(seen.back(), "hidden inter");
  EXPECT_FALSE(net->openAd());
}

TEST_F(AdNetworkTest, ARewardedAdRewardsBeforeItCloses) {
  Make(OneNetwork());
  Start();
  Ready(AdFormat::Rewarded, "rew");
  net->Show(AdFormat::Rewarded, "rew", "");
  Run(5);
  EXPECT_NEAR(net->openAd()->rewardSecondsLeft, 5, 0.02);
  // At 10.1 seconds both the reward and the close have fallen due. The expected list fixes their
  // order: a handler for the hidden ad may count on the reward having been given.
  Run(5.1);
  EXPECT_EQ(seen, (Lines{"displayed rew", "paid rew REWARDED ", "reward rew", "hidden rew"}));
}

TEST_F(AdNetworkTest, ARewardedAdThatGrantsNothingClosesWithoutAReward) {
  AdNetworkConfig c = OneNetwork();
  c.grantsReward = false;
  Make(c);
  Start();
  Ready(AdFormat::Rewarded, "rew");
  net->Show(AdFormat::Rewarded, "rew", "");
  // With no reward to come there is nothing to count down, so the remaining time is 0 from the
  // moment the ad is shown.
  EXPECT_EQ(net->openAd()->rewardSecondsLeft, 0);
  Run(11);
  EXPECT_EQ(seen, (Lines{"displayed rew", "paid rew REWARDED ", "hidden rew"}));
}

TEST_F(AdNetworkTest, WithAWindowTheAdWaitsForItsCloseButton) {
  Make(OneNetwork(), /*closesByItself=*/false);
  Start();
  Ready(AdFormat::Rewarded, "rew");
  net->Show(AdFormat::Rewarded, "rew", "");
  Run(4);
  EXPECT_NEAR(net->openAd()->secondsLeft, 6, 0.02);
  // The ad has now been open for 30 seconds, three times its length. Its countdown stops at 0
  // instead of going negative, and the reward is granted while the ad is still open.
  Run(26);
  ASSERT_TRUE(net->openAd());
  EXPECT_EQ(net->openAd()->secondsLeft, 0);
  EXPECT_TRUE(net->openAd()->rewardGranted);
  net->CloseOpenAd();
  EXPECT_FALSE(net->openAd());
  // The ad is gone as soon as the close call returns; this short run leaves time for the hidden
  // notification to reach the list.
  Run(0.1);
  EXPECT_EQ(seen, (Lines{"displayed rew", "paid rew REWARDED ", "reward rew", "hidden rew"}));
}

TEST_F(AdNetworkTest, ClosingARewardedAdBeforeItsRewardGrantsNothing) {
  Make(OneNetwork(), /*closesByItself=*/false);
  Start();
  Ready(AdFormat::Rewarded, "rew");
  net->Show(AdFormat::Rewarded, "rew", "");
  Run(3);
  net->CloseOpenAd();
  // Closing came at 3 of the 10 seconds. Running well past the reward time shows that no reward
  // follows later.
  Run(20);
  EXPECT_EQ(seen, (Lines{"displayed rew", "paid rew REWARDED ", "hidden rew"}));
}

TEST_F(AdNetworkTest, ShowingWithoutAReadyAdOrOverAnOpenOneIsLoggedAndIgnored) {
  Make(OneNetwork());
  Start();
  Log::Capture log;
  net->Show(AdFormat::Interstitial, "inter", "x");
  EXPECT_TRUE(log.Contains("no ad is ready for inter"));
  Ready(AdFormat::Interstitial, "inter");
  Ready(AdFormat::Rewarded, "rew");
  net->Show(AdFormat::Interstitial, "inter", "x");
  net->Show(AdFormat::Rewarded, "rew", "y");
  EXPECT_TRUE(log.Contains("another ad is open"));
  // The refused ad is not used up: it stays ready for a later show, and the interstitial remains
  // the open ad.
  EXPECT_TRUE(net->IsReady(AdFormat::Rewarded, "rew"));
  EXPECT_EQ(net->openAd()->format, AdFormat::Interstitial);
}

// ---- banners ---------------------------------------------------------------------------------

TEST_F(AdNetworkTest, AShownBannerEarnsOneImpressionPerRefresh) {
  Make(OneNetwork());
  Start();
  net->CreateBanner("ban", services::BannerPosition::BottomCenter);
  net->SetBannerBackgroundColor("ban", Color{0, 0, 0, 1});
  Run(2);
  EXPECT_EQ(seen, Lines{"loaded ban Alpha"});
  net->ShowBanner("ban");
  Run(0.1);
  EXPECT_EQ(seen.back(), "paid ban BANNER ");
  // Impressions are paid at the show and then after 30 and 60 seconds, which makes three by 62.1
  // seconds.
  Run(62);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "paid ban BANNER "), 3);
  net->HideBanner("ban");
  // Two more refreshes would fall into this minute if hiding did not stop them. The banner is
  // still listed afterwards with its position, colour and network.
  Run(60);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "paid ban BANNER "), 3);
  const auto views = net->banners();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].position, services::BannerPosition::BottomCenter);
  EXPECT_EQ(views[0].backgroundColor, (Color{0, 0, 0, 1}));
  EXPECT_EQ(views[0].networkName, "Alpha");
}

TEST_F(AdNetworkTest, ABannerShownBeforeItIsCreatedShowsOnceCreatedAndShownAgain) {
  Make(OneNetwork());
  Log::Capture log;
  net->CreateBanner("ban", services::BannerPosition::BottomCenter);
  EXPECT_TRUE(log.Contains("has not started"));
  Start();
  // The creation before the start was refused with a log line, so there is no banner to show, and
  // this call neither makes one nor is remembered.
  net->ShowBanner("ban");
  EXPECT_TRUE(net->banners().empty());
  net->CreateBanner("ban", services::BannerPosition::BottomCenter);
  // Shown before its load has finished, the banner is displayed and paid only once the load is
  // through, which the order of the expected lines checks.
  net->ShowBanner("ban");
  Run(2);
  EXPECT_EQ(seen, (Lines{"loaded ban Alpha", "displayed ban", "paid ban BANNER "}));
}
