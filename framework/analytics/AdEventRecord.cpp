// The shared pieces of the ad event records: the text form, the JSON form of an optional text and
// the hash combination.
#include "framework/analytics/AdEventRecord.h"

#include <functional>

namespace Velmora::Analytics {

std::string AdEventRecord::TextForm(const std::vector<TextMember>& members) {
  std::string text = "Data { ";
  for (size_t i = 0; i < members.size(); ++i) {
    if (i > 0) text += ", ";
    text += members[i].first;
    text += " = ";
    text += members[i].second;
  }
  return text + " }";
}

// The same shortest round-trip text the JSON payload carries, so both forms agree.
std::string AdEventRecord::Printed(double number) { return engine::Json(number).dump(); }

engine::Json AdEventRecord::JsonText(const OptionalText& text) {
  return text ? engine::Json(*text) : engine::Json(nullptr);
}

size_t AdEventRecord::Combine(size_t seed, size_t valueHash) {
  return seed ^ (valueHash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

size_t AdEventRecord::HashOf(const OptionalText& text) { return std::hash<OptionalText>{}(text); }

// -0.0 and 0.0 compare equal, so they must hash alike.
size_t AdEventRecord::HashOf(double number) { return std::hash<double>{}(number == 0 ? 0.0 : number); }

}  // namespace Velmora::Analytics
