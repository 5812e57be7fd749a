// The scene holder of the interstitial unit: wires its buttons to the unit and shows the countdown
// overlay when the unit's timer fires. It leaves the unit's timer when it is destroyed, since the
// unit outlives every scene.
#pragma once

#include <vector>

#include "framework/ads/InterstitialAdUnit.h"
#include "framework/ads/InterstitialPlacement.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace Velmora::Ads {

class InterstitialGameObject : public engine::ComponentOf<InterstitialGameObject> {
 public:
  void Start() override;
  void OnDestroy() override;
  void VisitRefs(engine::CloneMap& map) override;

  InterstitialAdUnit* adUnit = nullptr;
  std::vector<InterstitialPlacement> placements;
  engine::GameObject* timer = nullptr;  // the countdown overlay, inactive until a timed ad is due

 private:
  engine::EventList::ListenerId onTimerId_ = 0;  // this holder's callback on adUnit->OnTimer
};

}  // namespace Velmora::Ads
