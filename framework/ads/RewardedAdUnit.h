// The rewarded unit: the ad the player chooses to watch for a reward. It always tries to hold one
// loaded ad, and runs the reward callbacks of the placement shown when the SDK grants the reward.
#pragma once

#include <optional>
#include <string>

#include "framework/ads/FullScreenAdUnit.h"
#include "framework/analytics/AdImpressionEvent.h"
#include "framework/analytics/AdImpressionMissedEvent.h"
#include "platform/engine/EventList.h"

namespace Velmora::Ads {

class RewardedAdUnit : public FullScreenAdUnit {
 public:
  // Asks the SDK for a rewarded ad of adUnitId.
  void Load() override;
  // Shows a rewarded ad for this placement; onRewardReceived runs when the SDK grants the reward.
  // With no ad ready, reports the miss and runs onRewardFailed at once. Either list may be absent.
  void Show(const std::string& placement, const engine::EventList* onRewardReceived,
            const engine::EventList* onRewardFailed);
  // Registers the SDK handlers.
  void OnEnable() override;

  engine::EventList onRewardedLoaded;                         // runs each time a rewarded ad has loaded
  Analytics::AdImpressionEvent* adImpressionEvent = nullptr;  // its placement is written before each show
  Analytics::AdImpressionMissedEvent* adImpressionMissedEvent = nullptr;

  const engine::FieldTable& Fields() const override;

 private:
  // The reward callbacks of the ad being shown, kept until the next show replaces them. A copy:
  // the placement that gave them may end with its scene while the ad is still open.
  std::optional<engine::EventList> _onRewardReceived;
};

}  // namespace Velmora::Ads
