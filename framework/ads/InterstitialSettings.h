// Pacing of interstitial ads: the switch, the minimum spacing (also the timer's period), the
// scenes without interstitials and the first-run delay. Its asset values apply as authored.
#pragma once

#include <vector>

#include "framework/remoteconfig/VariableGroup.h"

namespace Velmora::Ads {

class InterstitialSettings : public GameOps::VariableGroup {
 public:
  bool disabled = false;          // no interstitial is ever shown
  float frequencyThreshold = 30;  // seconds between interstitials, and the timer's period
  std::vector<int> skipScenes;    // build indices of scenes that withhold interstitials
  float initialDelay = 0;         // first run: seconds before any interstitial, and the first wait

  const engine::FieldTable& Fields() const override;
};

}  // namespace Velmora::Ads
