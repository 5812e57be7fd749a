// The missed record: text form, payload, equality and hash over its two fields in declaration
// order.
#include "framework/analytics/AdImpressionMissedEventData.h"

#include <typeinfo>

namespace Velmora::Analytics {

// Both parameters are texts, so swapped arguments would compile; the placement comes first. The
// const members fix the record's content from here on.
AdImpressionMissedEventData::AdImpressionMissedEventData(OptionalText placement, OptionalText adUnitId)
    : placement(std::move(placement)), adUnitId(std::move(adUnitId)) {}

std::string AdImpressionMissedEventData::ToString() const {
  return TextForm({{"placement", Printed(placement)}, {"adUnitId", Printed(adUnitId)}});
}

engine::Json AdImpressionMissedEventData::ToJsonValue() const {
  engine::Json j = engine::Json::object();
  j["placement"] = JsonText(placement);
  j["adUnitId"] = JsonText(adUnitId);
  return j;
}

// Takes any record through the base pointer: only a non-null record of this same type goes on to
// the field comparison, everything else is unequal.
bool AdImpressionMissedEventData::Equals(const AdEventRecord* other) const {
  const auto* same = dynamic_cast<const AdImpressionMissedEventData*>(other);
  return same && *this == *same;
}

// Covers the same two fields as operator==, which keeps equal records on equal hashes as std::hash
// users such as unordered containers require.
size_t AdImpressionMissedEventData::Hash() const {
  size_t h = typeid(AdImpressionMissedEventData).hash_code();
  h = Combine(h, HashOf(placement));
  return Combine(h, HashOf(adUnitId));
}

bool AdImpressionMissedEventData::operator==(const AdImpressionMissedEventData& other) const {
  return placement == other.placement && adUnitId == other.adUnitId;
}

}  // namespace Velmora::Analytics
