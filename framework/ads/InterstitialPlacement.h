// A button that asks the interstitial unit for an ad under its placement name.
#pragma once

#include <string>

#include "platform/engine/Ui.h"

namespace Velmora::Ads {

struct InterstitialPlacement {
  std::string placementName;
  engine::Button* showButton = nullptr;
};

}  // namespace Velmora::Ads
