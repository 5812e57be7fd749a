// The channel of ads withheld by the pacing rules, raised by the interstitial unit with no
// suffix.
#pragma once

#include "framework/analytics/AdImpressionSkippedEventData.h"
#include "framework/analytics/Event.h"

namespace Velmora::Analytics {

class AdImpressionSkippedEvent : public Event<AdImpressionSkippedEventData> {
 public:
  using Data = AdImpressionSkippedEventData;
};

}  // namespace Velmora::Analytics
