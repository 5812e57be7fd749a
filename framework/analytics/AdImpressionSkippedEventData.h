// The record of an ad withheld by the pacing rules: AdImpressionSkippedEvent::Data, published as
// {"adUnitId":U,"placement":P} (the missed record's fields in the opposite order). The constructor
// still takes the placement first, as the missed record's does: both fields are texts, so two
// orders would let a call site swap them without a compiler noticing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "framework/analytics/AdEventRecord.h"

namespace Velmora::Analytics {

class AdImpressionSkippedEventData final : public AdEventRecord {
 public:
  AdImpressionSkippedEventData(OptionalText placement, OptionalText adUnitId);

  std::string ToString() const override;
  engine::Json ToJsonValue() const override;
  bool Equals(const AdEventRecord* other) const override;
  size_t Hash() const override;
  bool operator==(const AdImpressionSkippedEventData& other) const;

  const OptionalText adUnitId;   // the ad unit's identifier
  const OptionalText placement;  // the placement the game asked for
};

}  // namespace Velmora::Analytics

template <>
struct std::hash<Velmora::Analytics::AdImpressionSkippedEventData> {
  size_t operator()(const Velmora::Analytics::AdImpressionSkippedEventData& d) const { return d.Hash(); }
};
