// The skipped record: text form, payload, equality and hash over its two fields in declaration
// order.
#include "framework/analytics/AdImpressionSkippedEventData.h"

#include <typeinfo>

namespace Velmora::Analytics {

// The parameters run placement first, but the members are initialised in declaration order,
// adUnitId first. Called with ("level_end", "u1"), the record holds adUnitId "u1" and placement
// "level_end".
AdImpressionSkippedEventData::AdImpressionSkippedEventData(OptionalText placement, OptionalText adUnitId)
    : adUnitId(std::move(adUnitId)), placement(std::move(placement)) {}

std::string AdImpressionSkippedEventData::ToString() const {
  return TextForm({{"adUnitId", Printed(adUnitId)}, {"placement", Printed(placement)}});
}

// Fills the object in this record's own order, ad unit before placement, the reverse of the missed
// record.
engine::Json AdImpressionSkippedEventData::ToJsonValue() const {
  engine::Json j = engine::Json::object();
  j["adUnitId"] = JsonText(adUnitId);
  j["placement"] = JsonText(placement);
  return j;
}

bool AdImpressionSkippedEventData::Equals(const AdEventRecord* other) const {
  const auto* same = dynamic_cast<const AdImpressionSkippedEventData*>(other);
  return same && *this == *same;
}

size_t AdImpressionSkippedEventData::Hash() const {
  // Seeding with the type means a skipped and a missed record with the same two texts do not count
  // as the same thing by design of the hash alone; Equals decides by type as well.
  size_t h = typeid(AdImpressionSkippedEventData).hash_code();
  h = Combine(h, HashOf(adUnitId));
  return Combine(h, HashOf(placement));
}

bool AdImpressionSkippedEventData::operator==(const AdImpressionSkippedEventData& other) const {
  return adUnitId == other.adUnitId && placement == other.placement;
}

}  // namespace Velmora::Analytics
