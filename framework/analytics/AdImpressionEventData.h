// The record of one shown ad that earned revenue: AdImpressionEvent::Data, published as
// {"revenue":R,"placement":P,"adFormat":F,"adUnitId":U,"network":N}.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "framework/analytics/AdEventRecord.h"

namespace Velmora::Analytics {

class AdImpressionEventData final : public AdEventRecord {
 public:
  AdImpressionEventData(double revenue, OptionalText placement, OptionalText adFormat, OptionalText adUnitId,
                        OptionalText network);

  std::string ToString() const override;
  engine::Json ToJsonValue() const override;
  bool Equals(const AdEventRecord* other) const override;
  size_t Hash() const override;
  bool operator==(const AdImpressionEventData& other) const;

  const double revenue;          // US dollars the SDK reports for the impression
  const OptionalText placement;  // the placement the game asked for
  const OptionalText adFormat;   // the SDK's format label
  const OptionalText adUnitId;   // the ad unit's identifier
  const OptionalText network;    // the network that served the ad
};

}  // namespace Velmora::Analytics

template <>
struct std::hash<Velmora::Analytics::AdImpressionEventData> {
  size_t operator()(const Velmora::Analytics::AdImpressionEventData& d) const { return d.Hash(); }
};
