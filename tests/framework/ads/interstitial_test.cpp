// The interstitial unit: load retries and their back-off, pacing, the scene and time triggers,
// missed ads, and the first-open key.
#include <cmath>

#include "tests/framework/ads/ads_fixture.h"

using namespace adstest;
using services::AdFormat;

namespace {

// Adds the local time of the last close of each full-screen format, so pacing tests can place the
// clock at an exact distance from it.
struct InterstitialTest : AdsFixture {
  engine::DateTimeClock::TimePoint interstitialClosedAt{}, rewardedClosedAt{};

  // Hides the fixture's StartAds, which is not virtual, so it must be called through this type for
  // the close times to be recorded.
  void StartAds() {
    AdsFixture::StartAds();
    net->AddHiddenHandler(AdFormat::Interstitial, [this](const std::string&, const services::AdInfo&) {
      interstitialClosedAt = engine::DateTimeClock::Now();
    });
    net->AddHiddenHandler(AdFormat::Rewarded, [this](const std::string&, const services::AdInfo&) {
      rewardedClosedAt = engine::DateTimeClock::Now();
    });
  }
  // Moves the local clock so that this many seconds (and a microsecond, against rounding) have
  // passed since `since`.
  void ClockAt(engine::DateTimeClock::TimePoint since, double seconds) {
    // Adds just the missing difference to the current jump. If 1.2 s have passed since the close
    // and 27 are wanted, the jump grows by 25.800001 and the clock then reads 27.000001 s after
    // it. The close must have happened first, or `since` is still the epoch.
    clockJump += seconds + 1e-6 - engine::DateTimeClock::SecondsBetween(since, engine::DateTimeClock::Now());
  }
  // An interstitial shown and closed, and the next one loaded.
  void CloseOneInterstitial() {
    ShowAndCloseInterstitial();
    // The network answers a load after 1 s, so the next interstitial is ready when this returns.
    Run(1.2);
    reported.clear();
  }
  void CloseOneRewarded() {
    rewarded->Show("REWARD", nullptr, nullptr);
    Run(net->config().rewardedSeconds + 1.2);
    reported.clear();
  }
  // Exactly one, so a request reported twice does not count as skipped.
  bool Skipped() const { return Count("telemetry interstitial_ad_skipped") == 1; }
  // The placements of every request withheld by pacing, in order.
  Lines SkippedPlacements() const {
    Lines out;
    // The JSON payload starts at the first brace of the line, after the channel's name.
    for (const auto& l : reported)
      if (l.rfind("telemetry interstitial_ad_skipped", 0) == 0)
        out.push_back(engine::Json::parse(l.substr(l.find('{')))["placement"]);
    return out;
  }
};

// One fresh fixture per row of a table.
struct Row : InterstitialTest {
  // Overriding the pure virtual TestBody lets the fixture be created as a local variable.
  // googletest does not drive such an object, so the loops below call SetUp and TearDown
  // themselves.
  void TestBody() override {}
};

}  // namespace

// ---- loading ---------------------------------------------------------------------------------

TEST_F(InterstitialTest, FailedLoadsBackOff2To64SecondsAndASuccessfulLoadResetsTheCount) {
  // Set before anything loads, so the very first load fails as well.
  net->FailAllLoads(true);
  Build();
  std::vector<double> failedAt, loadedAt;
  net->AddLoadFailedHandler(AdFormat::Interstitial, [&](const std::string&, const services::AdError&) {
    failedAt.push_back(world.time().time);
  });
  VelmoraAds::Initialize();
  int64_t loads = 0;
  while (failedAt.size() < 8) {
    Frames(1);
    // Polled after each frame, which dates a load request to within one frame.
    if (net->loadsRequested(AdFormat::Interstitial, kInterstitialId) > loads) {
      ++loads;
      loadedAt.push_back(world.time().time);
    }
  }
  std::vector<double> waits;
  // Each wait runs from one failure to the load that follows it. Rounding removes the frame or so
  // of delay.
  for (size_t i = 1; i < 8; ++i) waits.push_back(std::round(loadedAt[i] - failedAt[i - 1]));
  // The wait doubles with each failure and is capped at the sixth: the first gives 2 s, the sixth
  // 64 s, and the seventh stays at 64 where doubling would give 128.
  EXPECT_EQ(waits, (std::vector<double>{2, 4, 8, 16, 32, 64, 64}));
  EXPECT_EQ(interstitial->retryAttempts, 8);
  net->FailAllLoads(false);
  // Longer than the pending 64 s wait plus the 1 s answer, so the ninth load has succeeded by
  // then.
  Run(66);
  EXPECT_TRUE(net->IsReady(AdFormat::Interstitial, kInterstitialId));
  EXPECT_EQ(interstitial->retryAttempts, 0);
}

TEST_F(InterstitialTest, ANetworkFailingEveryLoadKeepsBackingOffWithoutGrowing) {
  net->FailAllLoads(true);
  Build();
  VelmoraAds::Initialize();
  // A 0.25 s step keeps two hours of game time down to 28,800 frames.
  engine::HeadlessRunner coarse(world, 0.25);
  size_t mostRoutines = 0, mostQueued = 0;
  for (int minute = 0; minute < 120; ++minute) {
    coarse.RunSeconds(60);
    mostRoutines = std::max(mostRoutines, world.routines().runningCount());
    mostQueued = std::max(mostQueued, net->pendingNotifications());
  }
  // One retry wait per full-screen unit; one queued answer per unit and the banner's refresh.
  EXPECT_LE(mostRoutines, 2u);
  // Peaks are taken once a minute over the two hours, so retries or answers piling up would push
  // them past these limits.
  EXPECT_LE(mostQueued, 3u);
  // After the first six, one load every 64 s plus the network's 1 s answer.
  const auto loads = net->loadsRequested(AdFormat::Interstitial, kInterstitialId);
  // Integer division gives 7200 / 65 = 110, so the accepted range is 108 to 116 loads. The shorter
  // early waits account for the wider upper side.
  EXPECT_GE(loads, 7200 / 65 - 2);
  EXPECT_LE(loads, 7200 / 65 + 6);
}

TEST_F(InterstitialTest, ARequestWithNoAdReadyIsReportedMissedAndLoadsOne) {
  net->FailAllLoads(true);
  Build();
  VelmoraAds::Initialize();
  Run(1.2);
  const auto before = net->loadsRequested(AdFormat::Interstitial, kInterstitialId);
  interstitial->Show("BUTTON");
  // The whole list is compared, so the request is reported as missed and not also as skipped.
  EXPECT_EQ(reported, Lines{R"(telemetry interstitial_ad_missed {"placement":"BUTTON","adUnitId":"inter-unit"})"});
  // No frame runs after Show, so the new load was requested inside that call and not by the retry
  // wait.
  EXPECT_EQ(net->loadsRequested(AdFormat::Interstitial, kInterstitialId), before + 1);
}

// ---- pacing ----------------------------------------------------------------------------------

TEST(InterstitialPacingTest, PacingWithholdsOrAllowsAsItsRulesSay) {
  // An empty configure or arrange means there is nothing to do. An empty logLine demands that no
  // "Skipping" line appears even when the request is withheld, because only some rules write one.
  struct Case {
    const char* name;
    std::function<void(InterstitialTest&)> configure;  // before the assets are made
    std::function<void(InterstitialTest&)> arrange;    // after the ads have started
    bool skipped;
    const char* logLine;  // expected among the log lines, or empty for no "Skipping" line
  };
  const std::vector<Case> cases = {
      {"before any close the reference is the minimum date-time", {}, {}, false, ""},
      {"27 s after an interstitial closed",
       {},
       [](InterstitialTest& t) {
         t.CloseOneInterstitial();
         // Together with the next case this places the default limit above 27 s and no higher than
         // 28 s. The close has to come first, since it sets the time that ClockAt measures from.
         t.ClockAt(t.interstitialClosedAt, 27);
       },
       true,
       ""},
      {"28 s after an interstitial closed",
       {},
       [](InterstitialTest& t) {
         t.CloseOneInterstitial();
         t.ClockAt(t.interstitialClosedAt, 28);
       },
       false,
       ""},
      {"the device clock moved forward a minute after a close",
       {},
       [](InterstitialTest& t) {
         t.CloseOneInterstitial();
         // Only about a second of game time has passed, yet the ad is allowed: pacing goes by the
         // local clock, not by game time.
         t.clockJump += 60;
       },
       false,
       ""},
      {"the device clock moved back after a close",
       {},
       [](InterstitialTest& t) {
         t.CloseOneInterstitial();
         t.ClockAt(t.interstitialClosedAt, 40);
         // 40 s after the close minus 30 leaves 10 s, which is under the limit again.
         t.clockJump -= 30;
       },
       true,
       ""},
      {"disabled",
       [](InterstitialTest& t) { t.configurePacing = [](InterstitialSettings& s) { s.disabled = true; }; },
       {},
       true,
       ""},
      {"the active scene is listed in skipScenes",
       [](InterstitialTest& t) { t.configurePacing = [](InterstitialSettings& s) {
                                   s.skipScenes = {0, 2};
                                 }; },
       [](InterstitialTest& t) {
         t.world.scenes().Register(2, "Main", [] {});
         // Loaded after start-up, so scene 2 is the active one when the request is made.
         t.world.scenes().LoadSceneNow(2);
       },
       true, "Skipping Interstitial On Scene: Main"},
      {"another scene is listed in skipScenes",
       [](InterstitialTest& t) { t.configurePacing = [](InterstitialSettings& s) { s.skipScenes = {0}; }; },
       [](InterstitialTest& t) {
         t.world.scenes().Register(2, "Main", [] {});
         t.world.scenes().LoadSceneNow(2);
       },
       false, ""},
      {"first run, before the initial delay of real time",
       [](InterstitialTest& t) {
         // Start-up takes 2 s, well short of the 60 s delay. The next case runs 60 s more and asks
         // at about 62 s.
         t.firstRun = true;
         t.configurePacing = [](InterstitialSettings& s) { s.initialDelay = 60; };
       },
       {},
       true,
       "Skipping Interstitial: First Open Delay"},
      {"first run, after the initial delay",
       [](InterstitialTest& t) {
         t.firstRun = true;
         t.configurePacing = [](InterstitialSettings& s) { s.initialDelay = 60; };
       },
       [](InterstitialTest& t) { t.Run(60); }, false, ""},
      {"a later run ignores the initial delay",
       [](InterstitialTest& t) { t.configurePacing = [](InterstitialSettings& s) { s.initialDelay = 60; }; },
       {},
       false,
       ""},
      {"skipAfterRewarded and a rewarded ad closed 20 s ago, after the last interstitial",
       [](InterstitialTest& t) { t.configureInterstitial = [](InterstitialAdUnit& u) { u.skipAfterRewarded = true; }; },
       [](InterstitialTest& t) {
         t.CloseOneInterstitial();
         t.CloseOneRewarded();
         // The interstitial closed some 11 s before the rewarded ad, so it is about 31 s old here
         // and would no longer withhold anything. Only the rewarded close, 20 s ago, can.
         t.ClockAt(t.rewardedClosedAt, 20);
       },
       true, ""},
      {"no skipAfterRewarded and the same rewarded ad",
       {},
       [](InterstitialTest& t) {
         t.CloseOneInterstitial();
         t.CloseOneRewarded();
         t.ClockAt(t.rewardedClosedAt, 20);
       },
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row t;
    t.SetUp();
    // Has to come before StartAds, because Build reads the hooks and firstRun.
    if (c.configure) c.configure(t);
    t.StartAds();
    if (c.arrange) c.arrange(t);
    // Drops what arrange reported and logged, so the checks see the one request below.
    t.reported.clear();
    t.log.Clear();
    t.interstitial->Show("BUTTON");
    EXPECT_EQ(t.Skipped(), c.skipped);
    // No frame runs after Show, so an allowed ad is already open when the call returns.
    EXPECT_EQ(t.net->openAd().has_value(), !c.skipped);
    if (c.skipped) {
      EXPECT_EQ(t.reported.front(),
                R"(telemetry interstitial_ad_skipped {"adUnitId":"inter-unit","placement":"BUTTON"})");
    }
    if (*c.logLine) {
      EXPECT_TRUE(t.log.Contains(c.logLine));
    } else {
      EXPECT_FALSE(t.log.Contains("Skipping"));
    }
    t.TearDown();
  }
}

// ---- scene trigger ---------------------------------------------------------------------------

TEST(InterstitialSceneTriggerTest, SceneChangesAskForAnAdNamedAfterTheUnloadedScene) {
  struct Case {
    const char* name;
    // The first flag turns the trigger on; the second leaves out the change away from the boot
    // scene.
    SceneTrigger trigger;
    Lines requests;
  };
  const std::vector<Case> cases = {
      {"ignoring the boot scene", {true, true}, {"SCENE_TRANSITION_Chooser", "SCENE_TRANSITION_Main"}},
      {"every scene", {true, false}, {"SCENE_TRANSITION_Boot", "SCENE_TRANSITION_Chooser", "SCENE_TRANSITION_Main"}},
      {"switched off", {false, false}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row t;
    t.SetUp();
    // Disabled: every request is withheld and reported on the skipped channel with its placement.
    t.configurePacing = [](InterstitialSettings& s) { s.disabled = true; };
    t.configureInterstitial = [&c](InterstitialAdUnit& u) { u.sceneTrigger = c.trigger; };
    auto& scenes = t.world.scenes();
    scenes.Register(0, "Boot", [] {});
    scenes.Register(1, "Chooser", [] {});
    scenes.Register(2, "Main", [] {});
    // Boot is active before the ads start, so the first change the unit sees is the one that
    // unloads it.
    scenes.LoadSceneNow(0);
    t.StartAds();
    scenes.LoadSceneNow(1);
    scenes.LoadSceneNow(2);
    // Reloading a scene unloads it too, which is where SCENE_TRANSITION_Main comes from.
    scenes.LoadSceneNow(2);  // a reload of the game scene
    EXPECT_EQ(t.SkippedPlacements(), c.requests);
    t.TearDown();
  }
}

TEST_F(InterstitialTest, SkipScenesLooksAtTheSceneActiveAtTheRequestNotTheUnloadedOne) {
  configurePacing = [](InterstitialSettings& s) { s.skipScenes = {1}; };
  configureInterstitial = [](InterstitialAdUnit& u) { u.sceneTrigger = {true, false}; };
  world.scenes().Register(0, "Boot", [] {});
  world.scenes().Register(1, "Chooser", [] {});
  world.scenes().Register(2, "Main", [] {});
  world.scenes().LoadSceneNow(0);
  StartAds();
  // Unloads Boot and makes scene 1 active; 1 is in skipScenes, so the request is withheld.
  world.scenes().LoadSceneNow(1);
  EXPECT_EQ(SkippedPlacements(), Lines{"SCENE_TRANSITION_Boot"});
  EXPECT_TRUE(log.Contains("Skipping Interstitial On Scene: Chooser"));
  // Unloads Chooser, which is the listed scene, but Main is active by now and the ad opens.
  world.scenes().LoadSceneNow(2);
  ASSERT_TRUE(net->openAd());
  EXPECT_EQ(net->openAd()->info.placement, "SCENE_TRANSITION_Chooser");
}

// ---- time trigger ----------------------------------------------------------------------------

TEST_F(InterstitialTest, TheTimeTriggerFiresOnTimerAfterEachIntervalAndRestartsWhenTheAdCloses) {
  configureInterstitial = [](InterstitialAdUnit& u) { u.autoShow = true; };
  std::vector<double> timers;
  Build();
  // The unit exists only after Build, so the listener cannot be added earlier.
  interstitial->OnTimer.AddListener([&] {
    timers.push_back(world.time().time);
    interstitial->Show("TIME_TRIGGER");  // what the countdown asks for at its end
  });
  VelmoraAds::Initialize();
  // Just past the 0.5 s start, so the 30 s wait is measured from about the moment the SDK is up.
  Run(0.6);
  const double initialised = world.time().time;
  Run(31);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_NEAR(timers[0] - initialised, 30, 0.6);
  ASSERT_TRUE(net->openAd());
  EXPECT_EQ(net->openAd()->info.placement, "TIME_TRIGGER");
  Run(40);  // the ad closes after 5 s, the stored wait starts again from the close
  ASSERT_EQ(timers.size(), 2u);
  // The 5 s the ad is open plus a new 30 s wait. A wait that ran on during the ad would give 30.
  EXPECT_NEAR(timers[1] - timers[0], 35, 0.2);
}

TEST_F(InterstitialTest, TheFirstTimedWaitOfAFirstRunIsTheInitialDelay) {
  firstRun = true;
  configurePacing = [](InterstitialSettings& s) { s.initialDelay = 60; };
  configureInterstitial = [](InterstitialAdUnit& u) { u.autoShow = true; };
  Build();
  std::vector<double> timers;
  interstitial->OnTimer.AddListener([&] { timers.push_back(engine::Time::realtimeSinceStartup()); });
  VelmoraAds::Initialize();
  Run(59);
  EXPECT_TRUE(timers.empty());
  // The trigger waits out the delay without asking; an early request would have been reported as
  // skipped.
  EXPECT_EQ(Count("telemetry interstitial_ad_skipped"), 0u);
  // Reaches 61 s, one second past the initial delay.
  Run(2);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_GE(timers[0], 60);
}

TEST_F(InterstitialTest, AWithheldTimedRequestWaitsAnotherInterval) {
  configurePacing = [](InterstitialSettings& s) { s.disabled = true; };
  configureInterstitial = [](InterstitialAdUnit& u) { u.autoShow = true; };
  Build();
  VelmoraAds::Initialize();
  Run(0.6);
  Run(95);
  // Three 30 s intervals fit in the 95 s, and a fourth would end near 120. TIME_TRIGGER_START is
  // the unit's own request when an interval ends, apart from the TIME_TRIGGER a listener asks
  // with.
  EXPECT_EQ(SkippedPlacements(), (Lines{"TIME_TRIGGER_START", "TIME_TRIGGER_START", "TIME_TRIGGER_START"}));
}

TEST_F(InterstitialTest, AReadyTimedRequestWithoutAnOnTimerListenerEndsTheChain) {
  configureInterstitial = [](InterstitialAdUnit& u) { u.autoShow = true; };
  Build();
  VelmoraAds::Initialize();
  Run(120);
  EXPECT_FALSE(net->openAd());
  // This prefix covers impressions, missed and skipped ads alike, so the request ends without any
  // report.
  EXPECT_EQ(Count("telemetry interstitial"), 0u);
  // A new wait starts from a withheld request or from the close of an ad. Neither happens here, so
  // no routine is left running although the 120 s would hold several intervals.
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

// ---- first open ------------------------------------------------------------------------------

TEST_F(InterstitialTest, TheFirstEnableOnADeviceStoresTheFirstOpenKeyAtOnce) {
  firstRun = true;
  // VelmoraAds::Initialize is not called, so enabling the unit is enough to store the key.
  Build();
  // The key is spelled out instead of using kFirstOpenKey, so changing the constant fails here.
  // With a changed key, devices that already ran the app would count as first runs.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ai.velmora.ads.is_first_open"), 1);
}
