// The field table of the interstitial pacing group.
#include "framework/ads/InterstitialSettings.h"

namespace Velmora::Ads {

const engine::FieldTable& InterstitialSettings::Fields() const {
  static const engine::FieldTable table({
      engine::Field("disabled", &InterstitialSettings::disabled),
      engine::Field("frequencyThreshold", &InterstitialSettings::frequencyThreshold),
      engine::Field("skipScenes", &InterstitialSettings::skipScenes),
      engine::Field("initialDelay", &InterstitialSettings::initialDelay),
  });
  return table;
}

}  // namespace Velmora::Ads
