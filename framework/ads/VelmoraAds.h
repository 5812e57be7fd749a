// The ads coordinator: the one persistent object of the advertising subsystem. It prepares the
// ad-mediation SDK (ad-unit assets, revenue handlers, SDK key) before boot starts it, hosts the
// ad units' timed routines, and reports every paid impression three ways.
#pragma once

#include <string>

#include "framework/analytics/AdImpressionEvent.h"
#include "platform/ad_mediation.h"
#include "platform/engine/Component.h"

namespace Velmora::Ads {

class VelmoraAds : public engine::ComponentOf<VelmoraAds> {
 public:
  // Starts the ad-mediation SDK; boot calls it once, after this coordinator has started.
  static void Initialize();
  // Starts or stops a timed routine on the coordinator's object, which outlives every scene.
  static engine::RoutineHandle Run(engine::Routine co);
  static void Stop(engine::RoutineHandle& co);
  // The app's key with the ad-mediation service, from the build settings.
  static std::string SdkKey();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  Analytics::AdImpressionEvent* bannerAdImpressionEvent = nullptr;
  // Must be the interstitial unit's own channel: the placement it writes is the one reported.
  Analytics::AdImpressionEvent* interstitialAdImpressionEvent = nullptr;
  // Must be the rewarded unit's own channel, for the same reason.
  Analytics::AdImpressionEvent* rewardedAdImpressionEvent = nullptr;

  // The running world's: every world has its own.
  static engine::Ref<VelmoraAds>& _instance();  // the live coordinator

 private:
  void RegisterRevenueHandlers();
  void TrackBannerAdRevenue(const std::string& id, const services::AdInfo& info);
  void TrackInterstitialAdRevenue(const std::string& id, const services::AdInfo& info);
  void TrackRewardedAdRevenue(const std::string& id, const services::AdInfo& info);
  void OnAdRevenuePaidEvent(const std::string& adUnitId, const services::AdInfo& impressionData);
  static void TrackAdRevenue(Analytics::AdImpressionEvent* channel, const char* format, const std::string& id,
                             const services::AdInfo& info);
};

}  // namespace Velmora::Ads
