// The impression record: text form, payload, equality and hash over its five fields in
// declaration order.
#include "framework/analytics/AdImpressionEventData.h"

#include <typeinfo>

namespace Velmora::Analytics {

// The texts come in by value and are moved into const members, so a record cannot change once
// built, and its text form, payload and hash keep describing the same impression.
AdImpressionEventData::AdImpressionEventData(double revenue, OptionalText placement, OptionalText adFormat,
                                             OptionalText adUnitId, OptionalText network)
    : revenue(revenue),
      placement(std::move(placement)),
      adFormat(std::move(adFormat)),
      adUnitId(std::move(adUnitId)),
      network(std::move(network)) {}

std::string AdImpressionEventData::ToString() const {
  return TextForm({{"revenue", Printed(revenue)},
                   {"placement", Printed(placement)},
                   {"adFormat", Printed(adFormat)},
                   {"adUnitId", Printed(adUnitId)},
                   {"network", Printed(network)}});
}

// EventPayload calls this and dumps the result when the channel is raised with isJsonString false;
// raised with true, the record goes out without data.
engine::Json AdImpressionEventData::ToJsonValue() const {
  engine::Json j = engine::Json::object();
  j["revenue"] = revenue;
  j["placement"] = JsonText(placement);
  j["adFormat"] = JsonText(adFormat);
  j["adUnitId"] = JsonText(adUnitId);
  j["network"] = JsonText(network);
  return j;
}

bool AdImpressionEventData::Equals(const AdEventRecord* other) const {
  // The cast yields null for a null pointer as well as for a record of another type, so both
  // compare unequal.
  const auto* same = dynamic_cast<const AdImpressionEventData*>(other);
  return same && *this == *same;
}

size_t AdImpressionEventData::Hash() const {
  // The type seeds the hash, so fields are mixed in on top of it. hash_code may differ between
  // runs; the result must not be stored.
  size_t h = typeid(AdImpressionEventData).hash_code();
  h = Combine(h, HashOf(revenue));
  h = Combine(h, HashOf(placement));
  h = Combine(h, HashOf(adFormat));
  h = Combine(h, HashOf(adUnitId));
  return Combine(h, HashOf(network));
}

// Revenue is compared exactly, with no tolerance: 0.01 and 0.0101 differ. A field compared here
// belongs in Hash too.
bool AdImpressionEventData::operator==(const AdImpressionEventData& other) const {
  return revenue == other.revenue && placement == other.placement && adFormat == other.adFormat &&
         adUnitId == other.adUnitId && network == other.network;
}

}  // namespace Velmora::Analytics
