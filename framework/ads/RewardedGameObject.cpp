// Wiring the rewarded holder's buttons.
#include "framework/ads/RewardedGameObject.h"

#include "platform/engine/CloneMap.h"

namespace Velmora::Ads {

void RewardedGameObject::Start() {
  if (!adUnit) return;
  // Listed last to first: two placements on one button run the later-listed one first.
  for (size_t i = placements.size(); i-- > 0;) {
    if (!placements[i].showButton) continue;
    // A press plays a video: the button shows the player so before they press it.
    placements[i].showButton->rewarded = true;
    engine::Ref<RewardedGameObject> self(this);
    placements[i].showButton->AddListener([self, i] {
      if (!self) return;  // the button outlived its holder
      const RewardedPlacement& p = self->placements[i];
      self->adUnit->Show(p.placementName, &p.onRewardReceived, &p.onRewardFailed);
    });
  }
}

void RewardedGameObject::VisitRefs(engine::CloneMap& map) {
  for (auto& p : placements) map(p.showButton);
}

}  // namespace Velmora::Ads
