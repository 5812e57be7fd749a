// The attribution object published for one attribution report: thirteen members in a fixed order,
// taken from the report or, when the install came through the social network, from its referrer.
#pragma once

#include <optional>
#include <string>

#include "platform/attribution_sdk.h"

namespace Velmora::Analytics {

class AttributionPayload {
 public:
  // The object as compact JSON text; every member a JSON string except cost_amount. Nullopt
  // (and one log line) when the referrer text is not a JSON object; a referrer member of the wrong
  // type counts as absent, with one log line naming it.
  static std::optional<std::string> FromReport(const services::AttributionReport& attribution);
};

}  // namespace Velmora::Analytics
