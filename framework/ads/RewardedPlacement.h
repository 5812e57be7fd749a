// A button that shows a rewarded ad under its placement name, with what the reward does and what
// happens when no ad is available.
#pragma once

#include <string>

#include "platform/engine/EventList.h"
#include "platform/engine/Ui.h"

namespace Velmora::Ads {

struct RewardedPlacement {
  std::string placementName;
  engine::Button* showButton = nullptr;
  engine::EventList onRewardReceived;  // the reward
  engine::EventList onRewardFailed;    // no ad was ready
};

}  // namespace Velmora::Ads
