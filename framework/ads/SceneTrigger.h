// When the interstitial unit shows an ad on a scene change.
#pragma once

namespace Velmora::Ads {

struct SceneTrigger {
  bool enabled = false;             // show an ad whenever a scene is unloaded
  bool ignoreInitialScene = false;  // except when the boot scene (build index 0) goes
};

}  // namespace Velmora::Ads
