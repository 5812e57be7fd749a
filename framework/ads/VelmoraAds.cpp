// The ads coordinator's singleton rule, its preparation of the SDK and its revenue reports.
#include "framework/ads/VelmoraAds.h"

#include "framework/ads/BannerAdUnit.h"
#include "framework/ads/InterstitialAdUnit.h"
#include "framework/ads/RewardedAdUnit.h"
#include "platform/analytics_service.h"
#include "platform/attribution_sdk.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldOwned.h"

namespace Velmora::Ads {
namespace {
using services::AdFormat;
using services::AdInfo;
using services::AdMediation;

// Keeps one live coordinator per world and lets the ad units run their routines on it through
// static calls. Awake claims the slot, Start fetches the unit assets, registers the revenue
// handlers and hands over the SDK key, and OnDestroy frees the slot. Each paid impression then
// comes back through two handlers: one raises the channel of its format, the other reports to
// analytics and attribution.
constexpr const char* kBuildSettingsFile = "ads/build.json";
}  // namespace

namespace {
struct HeldVelmoraAds {
  engine::Ref<VelmoraAds> instance{};
};
}  // namespace

// Returns the slot itself, not a copy, because Awake and OnDestroy rewrite it through this
// reference.
engine::Ref<VelmoraAds>& VelmoraAds::_instance() { return engine::OfWorld<HeldVelmoraAds>().instance; }

// ---- lifecycle -------------------------------------------------------------------------------

void VelmoraAds::Awake() {
  // The first coordinator to wake keeps the slot. A later one leaves before DontDestroyOnLoad, so
  // it neither replaces the live one nor persists across scenes.
  if (_instance() && _instance().get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  _instance().Reset(this);
  engine::DontDestroyOnLoad(gameObject());
}

void VelmoraAds::Start() {
  // A second coordinator destroys itself in Awake but may still reach its first frame.
  if (_instance().get() != this) return;
  // The results are dropped: the calls are made only to have the three units fetched before the
  // SDK is started.
  engine::Assets::Get<BannerAdUnit>("BannerAdUnit");
  engine::Assets::Get<InterstitialAdUnit>("InterstitialAdUnit");
  engine::Assets::Get<RewardedAdUnit>("RewardedAdUnit");
  RegisterRevenueHandlers();
  // SdkKey throws when the build settings hold no usable key, which ends Start here, with the
  // units fetched and the revenue handlers already registered.
  AdMediation::Instance().SetSdkKey(SdkKey());
}

void VelmoraAds::OnDestroy() {
  // A duplicate is destroyed too, and without this test it would clear the slot of the live
  // coordinator.
  if (_instance().get() == this) _instance().Reset(nullptr);
}

void VelmoraAds::RegisterRevenueHandlers() {
  AdMediation& sdk = AdMediation::Instance();
  // The handlers stay with the SDK for the run; one that outlives its coordinator does nothing.
  engine::Ref<VelmoraAds> self(this);
  // Wraps a member function as an SDK callback. Both lambdas copy self, so the callback does not
  // depend on this function's locals after it returns.
  auto bind = [self](void (VelmoraAds::*handler)(const std::string&, const AdInfo&)) {
    return [self, handler](const std::string& id, const AdInfo& info) {
      if (VelmoraAds* ads = self.get()) (ads->*handler)(id, info);
    };
  };
  // Each format gets two handlers, so one paid banner impression raises the banner channel and
  // also sends one analytics event and one attribution report.
  sdk.AddRevenuePaidHandler(AdFormat::Banner, bind(&VelmoraAds::TrackBannerAdRevenue));
  sdk.AddRevenuePaidHandler(AdFormat::Interstitial, bind(&VelmoraAds::TrackInterstitialAdRevenue));
  sdk.AddRevenuePaidHandler(AdFormat::Rewarded, bind(&VelmoraAds::TrackRewardedAdRevenue));
  sdk.AddRevenuePaidHandler(AdFormat::Interstitial, bind(&VelmoraAds::OnAdRevenuePaidEvent));
  sdk.AddRevenuePaidHandler(AdFormat::Rewarded, bind(&VelmoraAds::OnAdRevenuePaidEvent));
  sdk.AddRevenuePaidHandler(AdFormat::Banner, bind(&VelmoraAds::OnAdRevenuePaidEvent));
}

// ---- statics ---------------------------------------------------------------------------------

void VelmoraAds::Initialize() { AdMediation::Instance().InitializeSdk(); }

engine::RoutineHandle VelmoraAds::Run(engine::Routine co) {
  // With no coordinator the routine is dropped, not queued, and the caller gets an empty handle. A
  // rewarded load that fails at such a moment gets no retry from this call.
  if (!_instance()) {
    engine::Log::Warn("Ad routine not started: no ads coordinator is alive");
    return {};
  }
  return _instance()->StartRoutine(std::move(co));
}

void VelmoraAds::Stop(engine::RoutineHandle& co) {
  if (_instance()) _instance()->StopRoutine(co);
}

std::string VelmoraAds::SdkKey() {
  std::string why;
  engine::Json j;
  // The order matters: the key is looked up only after the text has parsed as an object, and its
  // type is tested only once it is known to exist.
  if (!engine::JsonUtility::ParseObject(engine::Resources::ReadText(kBuildSettingsFile), j, &why) ||
      !j.contains("sdkKey") || !j["sdkKey"].is_string())
    throw engine::ContentError("content file " + (engine::Resources::contentRoot() / kBuildSettingsFile).string() +
                               " must hold the ad SDK key as \"sdkKey\"" + (why.empty() ? "" : " (" + why + ")"));
  return j["sdkKey"].get<std::string>();
}

// ---- revenue ---------------------------------------------------------------------------------

void VelmoraAds::TrackBannerAdRevenue(const std::string& id, const AdInfo& info) {
  TrackAdRevenue(bannerAdImpressionEvent, "banner", id, info);
}

void VelmoraAds::TrackInterstitialAdRevenue(const std::string& id, const AdInfo& info) {
  TrackAdRevenue(interstitialAdImpressionEvent, "interstitial", id, info);
}

void VelmoraAds::TrackRewardedAdRevenue(const std::string& id, const AdInfo& info) {
  TrackAdRevenue(rewardedAdImpressionEvent, "rewarded", id, info);
}

void VelmoraAds::TrackAdRevenue(Analytics::AdImpressionEvent* channel, const char* format, const std::string& id,
                                const AdInfo& info) {
  // A missing channel costs only this report; the analytics and attribution reports come from the
  // other handler and still go out.
  if (!channel) {
    engine::Log::Warn(std::string("Ad impression not raised: the ads coordinator has no ") + format +
                      " impression channel");
    return;
  }
  // The placement comes from the channel, where the unit's Show wrote it, while the attribution
  // report below takes the SDK's own placement from the record. The format argument serves only
  // the warning; the event carries info.format.
  channel->Raise(
      Analytics::AdImpressionEvent::Data(info.revenue, channel->placement, info.format, id, info.networkName), false,
      "");
}

void VelmoraAds::OnAdRevenuePaidEvent(const std::string& /*adUnitId*/, const AdInfo& impressionData) {
  // Both reports name the ad unit from the record, not from the identifier passed in.
  services::AnalyticsService::Instance().LogEvent("ad_impression",
                                                  {
                                                      {"ad_platform", "AppLovin"},
                                                      {"ad_source", impressionData.networkName},
                                                      {"ad_unit_name", impressionData.adUnitIdentifier},
                                                      {"ad_format", impressionData.format},
                                                      {"value", impressionData.revenue},
                                                      {"currency", "USD"},
                                                  });
  services::AdRevenueReport revenue;
  revenue.source = "applovin_max_sdk";
  revenue.SetRevenue(impressionData.revenue, "USD");
  revenue.adRevenueNetwork = impressionData.networkName;
  revenue.adRevenueUnit = impressionData.adUnitIdentifier;
  revenue.adRevenuePlacement = impressionData.placement;
  // The handler runs for a single paid impression, so each report counts one.
  revenue.adImpressionsCount = 1;
  services::AttributionSdk::Instance().TrackAdRevenue(revenue);
}

}  // namespace Velmora::Ads
