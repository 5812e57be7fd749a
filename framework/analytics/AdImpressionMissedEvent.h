// The channel of ads that were wanted but had none ready, raised by the interstitial and rewarded
// units with no suffix.
#pragma once

#include "framework/analytics/AdImpressionMissedEventData.h"
#include "framework/analytics/Event.h"

namespace Velmora::Analytics {

class AdImpressionMissedEvent : public Event<AdImpressionMissedEventData> {
 public:
  using Data = AdImpressionMissedEventData;
};

}  // namespace Velmora::Analytics
