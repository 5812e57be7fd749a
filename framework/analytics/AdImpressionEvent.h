// The impression channel of one ad format: raised once per paid impression with the record of
// that impression, and holding the placement of the ad last asked to show on it.
#pragma once

#include <string>

#include "framework/analytics/AdImpressionEventData.h"
#include "framework/analytics/Event.h"

namespace Velmora::Analytics {

class AdImpressionEvent : public Event<AdImpressionEventData> {
 public:
  using Data = AdImpressionEventData;

  // Written by the ad units just before they show an ad, read when its revenue is reported;
  // nothing writes it for banners, so the authored value applies there.
  std::string placement;

  const engine::FieldTable& Fields() const override;
};

}  // namespace Velmora::Analytics
