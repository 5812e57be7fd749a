// The record of an ad that was wanted but not ready: AdImpressionMissedEvent::Data, published as
// {"placement":P,"adUnitId":U}.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "framework/analytics/AdEventRecord.h"

namespace Velmora::Analytics {

class AdImpressionMissedEventData final : public AdEventRecord {
 public:
  AdImpressionMissedEventData(OptionalText placement, OptionalText adUnitId);

  std::string ToString() const override;
  engine::Json ToJsonValue() const override;
  bool Equals(const AdEventRecord* other) const override;
  size_t Hash() const override;
  bool operator==(const AdImpressionMissedEventData& other) const;

  const OptionalText placement;  // the placement the game asked for
  const OptionalText adUnitId;   // the ad unit's identifier
};

}  // namespace Velmora::Analytics

template <>
struct std::hash<Velmora::Analytics::AdImpressionMissedEventData> {
  size_t operator()(const Velmora::Analytics::AdImpressionMissedEventData& d) const { return d.Hash(); }
};
