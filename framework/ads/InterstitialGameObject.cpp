// Wiring the interstitial holder's overlay and buttons.
#include "framework/ads/InterstitialGameObject.h"

#include "platform/engine/CloneMap.h"

namespace Velmora::Ads {

void InterstitialGameObject::Start() {
  if (!adUnit) return;
  // The id is kept so that OnDestroy can remove this callback, which captures the holder.
  onTimerId_ = adUnit->OnTimer.AddListener(*this, [this] {
    if (timer) timer->SetActive(true);
  });
  // Button callbacks capture the unit and their own copy of the name, not the holder, so they do
  // not depend on it staying alive.
  InterstitialAdUnit* unit = adUnit;
  for (auto it = placements.rbegin(); it != placements.rend(); ++it)
    if (it->showButton) it->showButton->AddListener([unit, name = it->placementName] { unit->Show(name); });
}

void InterstitialGameObject::OnDestroy() {
  if (adUnit && onTimerId_) adUnit->OnTimer.RemoveListener(onTimerId_);
  onTimerId_ = 0;
}

void InterstitialGameObject::VisitRefs(engine::CloneMap& map) {
  map(timer);
  for (auto& p : placements) map(p.showButton);
}

}  // namespace Velmora::Ads
