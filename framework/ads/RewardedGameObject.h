// The scene holder of the rewarded unit: binds each placement's button to a rewarded show with
// that placement's reward and failure callbacks.
#pragma once

#include <vector>

#include "framework/ads/RewardedAdUnit.h"
#include "framework/ads/RewardedPlacement.h"
#include "platform/engine/Component.h"

namespace Velmora::Ads {

class RewardedGameObject : public engine::ComponentOf<RewardedGameObject> {
 public:
  void Start() override;
  void VisitRefs(engine::CloneMap& map) override;

  RewardedAdUnit* adUnit = nullptr;
  std::vector<RewardedPlacement> placements;
};

}  // namespace Velmora::Ads
