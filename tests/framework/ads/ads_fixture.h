// What the ads tests share: a world on the simulated network, the three ad units with their
// channels and settings made in code, the coordinator, and one list of everything reported to the
// telemetry stream, the analytics service and the attribution SDK, in the order it was reported.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/ads/BannerAdUnit.h"
#include "framework/ads/InterstitialAdUnit.h"
#include "framework/ads/RewardedAdUnit.h"
#include "framework/ads/VelmoraAds.h"
#include "framework/boot/ProcessState.h"
#include "framework/remoteconfig/RemoteConfig.h"
#include "platform/analytics_service.h"
#include "platform/attribution_sdk.h"
#include "platform/engine.h"
#include "platform/engine/DateTimeClock.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/telemetry_stream.h"

namespace adstest {

using namespace Velmora::Ads;
using Velmora::Analytics::AdImpressionEvent;
using Velmora::Analytics::AdImpressionMissedEvent;
using Velmora::Analytics::AdImpressionSkippedEvent;
using Lines = std::vector<std::string>;

// Default stream formatting keeps six significant digits and drops trailing zeros, so 0.012 is
// written "0.012" where std::to_string would give "0.012000". The expected lines in the tests
// depend on this form.
inline std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// "telemetry <name> <data>"
class RecordingStream : public services::TelemetryStream {
 public:
  // The recorder keeps a reference to the caller's list, so the list must outlive it. All three
  // recorders share one list, and that is what preserves the order between the services.
  explicit RecordingStream(Lines& out) : out_(out) {}
  void Publish(const std::string& name, const std::optional<std::string>& data) override {
    // An absent payload is written as "null", which keeps it apart from an empty string.
    out_.push_back("telemetry " + name + " " + data.value_or("null"));
  }

 private:
  Lines& out_;
};

// "analytics <name> k=v k=v ..."
class RecordingAnalytics : public services::AnalyticsService {
 public:
  explicit RecordingAnalytics(Lines& out) : out_(out) {}
  void LogEvent(const std::string& name, const std::vector<services::AnalyticsParameter>& parameters) override {
    std::string line = "analytics " + name;
    // A double gets a leading "#", so the number 0.012 ("value=#0.012") cannot pass for the text
    // "0.012". Anything that is not a double is read as a string, and std::get throws if it is
    // neither.
    for (const auto& p : parameters)
      line += " " + p.name + "=" +
              (std::holds_alternative<double>(p.value) ? "#" + Number(std::get<double>(p.value))
                                                       : std::get<std::string>(p.value));
    out_.push_back(line);
  }

 private:
  Lines& out_;
};

// "attribution <source> <revenue> <currency> <network> <unit> <placement> <count>"
class RecordingAttribution : public services::AttributionSdk {
 public:
  explicit RecordingAttribution(Lines& out) : out_(out) {}
  // Starting the SDK leaves no line, so the attribution entries in the list are revenue reports
  // only.
  void Start(const services::AttributionConfig&) override {}
  void TrackAdRevenue(const services::AdRevenueReport& r) override {
    // The brackets keep an empty placement visible: a rewarded ad shown without one ends in
    // "rewarded-unit [] 1".
    out_.push_back("attribution " + r.source + " " + Number(r.revenue) + " " + r.currency + " " + r.adRevenueNetwork +
                   " " + r.adRevenueUnit + " [" + r.adRevenuePlacement + "] " + std::to_string(r.adImpressionsCount));
  }

 private:
  Lines& out_;
};

constexpr const char* kInterstitialId = "inter-unit";
constexpr const char* kRewardedId = "rewarded-unit";
constexpr const char* kBannerId = "banner-unit";

inline services::AdNetworkConfig TestNetwork() {
  services::AdNetworkConfig c;
  // The last three figures are the revenues the tests expect back: 0.012 for an interstitial,
  // 0.025 for a rewarded ad and 0.0005 for a banner.
  c.networks = {{"TestNet", 1, 1, 0.012, 0.025, 0.0005}};
  c.initializeSeconds = 0.5;
  c.interstitialSeconds = 5;
  c.rewardedSeconds = 10;
  c.rewardAfterSeconds = 10;
  // The refresh is far longer than the few seconds a banner test runs, so such a test sees a
  // single banner impression.
  c.bannerRefreshSeconds = 1000;
  return c;
}

// Creates an asset in code and registers it under its name. The configure hook runs before Put, so
// the asset already has its fields when the engine takes it over. T cannot be deduced from a
// lambda, so callers name it.
template <class T>
T& PutAsset(const std::string& name, const std::function<void(T&)>& configure = {}) {
  auto made = std::make_unique<T>();
  made->name = name;
  if (configure) configure(*made);
  // Taken before the move, which leaves the pointer empty. Moving a unique_ptr hands over
  // ownership without moving the object, so the reference stays good.
  T& ref = *made;
  engine::Assets::Put(std::move(made));
  return ref;
}

// A test sets firstRun and the configure hooks first, then calls Build, then
// VelmoraAds::Initialize, and then advances time with Run or Frames. Hooks set after Build have no
// effect. StartAds does the middle steps in one call.
struct AdsFixture : ::testing::Test {
  engine::Log::Capture log;
  engine::World world;
  engine::HeadlessRunner runner{world};
  Lines reported;  // telemetry, analytics and attribution, in the order they were reported
  // Not owned: SetUp hands the network to AdMediation and keeps this pointer for inspection, so it
  // must not be used once TearDown has cleared the service.
  services::SimulatedAdNetwork* net = nullptr;
  bool firstRun = false;  // set before Build: the device has never run the app
  // Read again at each clock query, so a change moves the local clock at once without advancing
  // game time.
  double clockJump = 0;   // seconds the local clock is ahead of game time

  // These pointers are null until Build fills them, so a test can add listeners or change fields
  // only after that.
  AdImpressionEvent* bannerImpressions = nullptr;
  AdImpressionEvent* interstitialImpressions = nullptr;
  AdImpressionEvent* rewardedImpressions = nullptr;
  AdImpressionMissedEvent* interstitialMissed = nullptr;
  AdImpressionMissedEvent* rewardedMissed = nullptr;
  AdImpressionSkippedEvent* interstitialSkipped = nullptr;
  InterstitialSettings* pacing = nullptr;
  BannerSettings* bannerSettings = nullptr;
  BannerAdUnit* banner = nullptr;
  InterstitialAdUnit* interstitial = nullptr;
  RewardedAdUnit* rewarded = nullptr;
  VelmoraAds* ads = nullptr;

  // Hooks run on each asset before it is enabled.
  std::function<void(InterstitialSettings&)> configurePacing;
  std::function<void(BannerSettings&)> configureBanner;
  // Called from within Build's own configuration of the unit, after the fixture has set the
  // fields, so it can override any of them.
  std::function<void(InterstitialAdUnit&)> configureInterstitial;

  void SetUp() override {
    Velmora::ResetProcessState();
    auto network = std::make_unique<services::SimulatedAdNetwork>(TestNetwork());
    // The raw pointer has to be taken before the move empties the unique_ptr.
    net = network.get();
    services::AdMediation::SetInstance(std::move(network));
    services::TelemetryStream::Install(std::make_unique<RecordingStream>(reported));
    services::AnalyticsService::SetInstance(std::make_unique<RecordingAnalytics>(reported));
    services::AttributionSdk::SetInstance(std::make_unique<RecordingAttribution>(reported));
    // A fixed base one day after the clock's epoch makes local time repeatable and leaves room to
    // set the clock back: 10 s into a game with clockJump at -30 still reads as 20 s short of that
    // day.
    const auto base = std::chrono::system_clock::time_point{} + std::chrono::hours(24);
    engine::DateTimeClock::SetSource([this, base] {
      return base + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::duration<double>(world.time().time + clockJump));
    });
  }

  // The clock source captures this fixture and the recorders refer to its list, so they are
  // uninstalled here, before those members are destroyed.
  void TearDown() override {
    engine::DateTimeClock::SetSource({});
    services::AdMediation::SetInstance(nullptr);
    services::TelemetryStream::Install(nullptr);
    services::AnalyticsService::SetInstance(nullptr);
    services::AttributionSdk::SetInstance(nullptr);
    Velmora::ResetProcessState();
  }

  // Makes the assets, the coordinator, and lets the coordinator start (its first frame).
  void Build() {
    // The interstitial unit stores this key itself when it is first enabled, so a device that has
    // run before must be set up ahead of the assets.
    if (!firstRun) engine::PlayerPrefs::SetInt(InterstitialAdUnit::kFirstOpenKey, 1);
    // Channels and settings are made before the units, because the units' hooks copy these
    // pointers when they run.
    bannerImpressions = &PutAsset<AdImpressionEvent>("BannerAdImpressionEvent", [](AdImpressionEvent& e) {
      e.eventType = "banner_ad_impression";
      // The banner's placement is authored on its channel; the full-screen ads get theirs from the
      // Show call.
      e.placement = "BANNER_BOTTOM";
    });
    interstitialImpressions = &PutAsset<AdImpressionEvent>(
        "InterstitialAdImpressionEvent", [](AdImpressionEvent& e) { e.eventType = "interstitial_ad_impression"; });
    rewardedImpressions = &PutAsset<AdImpressionEvent>(
        "RewardedAdImpressionEvent", [](AdImpressionEvent& e) { e.eventType = "rewarded_ad_impression"; });
    interstitialMissed = &PutAsset<AdImpressionMissedEvent>("InterstitialAdImpressionMissedEvent",
                                                            [](auto& e) { e.eventType = "interstitial_ad_missed"; });
    rewardedMissed = &PutAsset<AdImpressionMissedEvent>("RewardedAdImpressionMissedEvent",
                                                        [](auto& e) { e.eventType = "rewarded_ad_missed"; });
    interstitialSkipped = &PutAsset<AdImpressionSkippedEvent>("InterstitialAdImpressionSkippedEvent",
                                                              [](auto& e) { e.eventType = "interstitial_ad_skipped"; });
    pacing = &PutAsset<InterstitialSettings>("InterstitialSettings", configurePacing);
    bannerSettings = &PutAsset<BannerSettings>("BannerSettings", configureBanner);
    banner = &PutAsset<BannerAdUnit>("BannerAdUnit", [this](BannerAdUnit& u) {
      u.adUnitId = kBannerId;
      u.backgroundColor = engine::Color{0.1f, 0.2f, 0.3f, 1};
      u.settings = bannerSettings;
    });
    interstitial = &PutAsset<InterstitialAdUnit>("InterstitialAdUnit", [this](InterstitialAdUnit& u) {
      u.adUnitId = kInterstitialId;
      u.adImpressionEvent = interstitialImpressions;
      u.adImpressionMissedEvent = interstitialMissed;
      u.adImpressionSkippedEvent = interstitialSkipped;
      u.settings = pacing;
      if (configureInterstitial) configureInterstitial(u);
    });
    rewarded = &PutAsset<RewardedAdUnit>("RewardedAdUnit", [this](RewardedAdUnit& u) {
      u.adUnitId = kRewardedId;
      u.adImpressionEvent = rewardedImpressions;
      u.adImpressionMissedEvent = rewardedMissed;
    });
    ads = &MakeCoordinator();
    Frames(1);
  }

  // Also used to make a second coordinator. It leaves the ads member alone, so that still points
  // to the first one for comparison.
  VelmoraAds& MakeCoordinator() {
    auto& a = world.CreateObject("VelmoraAds").AddComponent<VelmoraAds>();
    a.bannerAdImpressionEvent = bannerImpressions;
    a.interstitialAdImpressionEvent = interstitialImpressions;
    a.rewardedAdImpressionEvent = rewardedImpressions;
    return a;
  }

  // Builds, starts the SDK and waits until both full-screen units hold an ad.
  void StartAds() {
    // Two seconds cover the 0.5 s start and the 1 s the network takes to answer a load. Clearing
    // the list afterwards drops start-up reports such as the banner's impression. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    Build();
    VelmoraAds::Initialize();
    Run(2);
    ASSERT_TRUE(net->IsReady(services::AdFormat::Interstitial, kInterstitialId));
    ASSERT_TRUE(net->IsReady(services::AdFormat::Rewarded, kRewardedId));
    reported.clear();
  }

  // Advances simulated time, so long waits cost frames and not real seconds.
  void Run(double seconds) { runner.RunSeconds(seconds); }
  void Frames(int n) { runner.RunFrames(n); }

  // Shows an interstitial from a button and lets it play to its close and the next load.
  void ShowAndCloseInterstitial(const std::string& placement = "BUTTON") {
    interstitial->Show(placement);
    // The extra 0.1 s absorbs frame rounding around the close. The next ad needs about another
    // second to load.
    Run(net->config().interstitialSeconds + 0.1);
    ASSERT_FALSE(net->openAd());
  }

  // rfind with position 0 can match only at the start of a line, so this counts by prefix:
  // "telemetry" counts all telemetry lines, while "telemetry banner_ad_impression" counts one
  // kind.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& l : reported) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace adstest
