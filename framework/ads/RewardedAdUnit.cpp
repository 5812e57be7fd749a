// The rewarded unit's SDK handlers and its show.
#include "framework/ads/RewardedAdUnit.h"

#include "framework/ads/VelmoraAds.h"
#include "platform/ad_mediation.h"
#include "platform/engine/AssetField.h"
#include "platform/engine/Log.h"

namespace Velmora::Ads {
namespace {
using services::AdFormat;
using services::AdMediation;
}  // namespace

// Keeps a rewarded ad loaded and pays its reward through callbacks. OnEnable hooks the SDK:
// initialisation and each closed ad start a load, and a failed load queues another through the
// coordinator. Show stores the placement's reward list and the reward handler invokes it later, so
// the two meet only in _onRewardReceived. With no ad ready, Show reports a miss and leaves that
// stored list alone.
const engine::FieldTable& RewardedAdUnit::Fields() const {
  static const engine::FieldTable table(
      FullScreenAdUnit::Fields(),
      {
          engine::AssetField("adImpressionEvent", &RewardedAdUnit::adImpressionEvent),
          engine::AssetField("adImpressionMissedEvent", &RewardedAdUnit::adImpressionMissedEvent),
      });
  return table;
}

void RewardedAdUnit::OnEnable() {
  AdMediation& sdk = AdMediation::Instance();
  sdk.AddHiddenHandler(AdFormat::Rewarded, [this](const std::string&, const services::AdInfo&) { Load(); });
  sdk.AddLoadFailedHandler(AdFormat::Rewarded, [this](const std::string&, const services::AdError&) {
    // Counted before WaitAndLoad is called, so this failure is already included: two failures
    // after a successful load make it 2, and the next load sets it back to 0.
    retryAttempts += 1;
    VelmoraAds::Run(WaitAndLoad());
  });
  sdk.AddRewardHandler([this](const std::string&, const services::AdReward&, const services::AdInfo&) {
    if (_onRewardReceived) _onRewardReceived->Invoke();
  });
  sdk.AddLoadedHandler(AdFormat::Rewarded, [this](const std::string&, const services::AdInfo&) {
    retryAttempts = 0;
    onRewardedLoaded.Invoke();
  });
  sdk.AddInitializedHandler([this] {
    Load();
    engine::Log::Write("Initialized Ad Unit: " + adUnitId);
  });
}

void RewardedAdUnit::Load() { AdMediation::Instance().Load(AdFormat::Rewarded, adUnitId); }

void RewardedAdUnit::Show(const std::string& placement, const engine::EventList* onRewardReceived,
                          const engine::EventList* onRewardFailed) {
  AdMediation& sdk = AdMediation::Instance();
  if (sdk.IsReady(AdFormat::Rewarded, adUnitId)) {
    // Set before sdk.Show, so the reward handler finds the list of this show. A null argument
    // empties the slot, which keeps an earlier placement's reward from running for this ad.
    _onRewardReceived = onRewardReceived ? std::optional<engine::EventList>(*onRewardReceived) : std::nullopt;
    if (adImpressionEvent) adImpressionEvent->placement = placement;
    sdk.Show(AdFormat::Rewarded, adUnitId, "");
    return;
  }
  if (adImpressionMissedEvent)
    adImpressionMissedEvent->Raise(Analytics::AdImpressionMissedEventData(placement, adUnitId), false, "");
  else
    engine::Log::Warn("Rewarded miss not reported: " + name + " has no missed channel");
  if (onRewardFailed) onRewardFailed->Invoke();
}

}  // namespace Velmora::Ads
