// Building the attribution object. Texts go through the JSON writer, so quotes and control
// characters in campaign names are escaped instead of breaking the object.
#include "framework/analytics/AttributionPayload.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/analytics/FbInstallRefererClass.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsAsset.h"

namespace Velmora::Analytics {
namespace {
using Text = std::optional<std::string>;

// An absent text becomes an empty string, so every text member is still present in the object,
// never null.
std::string Or(const Text& text) { return text.value_or(""); }
std::string Decimal(int64_t n) { return std::to_string(n); }
const char* Capitalised(bool b) { return b ? "True" : "False"; }

// The report's own members, or the referrer's in their place.
struct Source {
  // Both builders below fill this by position, and the members are all strings: a changed order
  // still compiles but puts values under the wrong names.
  std::string adid, network, campaign, creative, ad_group, tracker_name, tracker_token, is_instagram;
  std::string ad_objective_name;
};

// The report gives no value for the last two members, so they are fixed. "False" is spelled as
// Capitalised spells it, since is_instagram goes out as text.
Source FromAttribution(const services::AttributionReport& a) {
  return {Or(a.adid),         Or(a.network), Or(a.campaign),
          Or(a.creative),     Or(a.adgroup), Or(a.trackerName),
          Or(a.trackerToken), "False",       ""};
}

// Takes nothing from the report. With campaign group "G", campaign "C" and ad group "A", campaign
// is "G", ad_group "C", creative "A" and tracker_name "G::C::A"; tracker_token joins the ids in
// the same order. An id the referrer lacks reads "0".
Source FromReferrer(const FbInstallRefererClass& r) {
  // Only the exact text "unknown" is renamed; an absent platform stays empty.
  const std::string platform = Or(r.publisher_platform);
  return {Decimal(r.ad_id),
          platform == "unknown" ? "off-facebook" : platform,
          Or(r.campaign_group_name),
          Or(r.adgroup_name),
          Or(r.campaign_name),
          Or(r.campaign_group_name) + "::" + Or(r.campaign_name) + "::" + Or(r.adgroup_name),
          Decimal(r.campaign_group_id) + "::" + Decimal(r.campaign_id) + "::" + Decimal(r.adgroup_id),
          Capitalised(r.is_instagram),
          Or(r.ad_objective_name)};
}

// A cost that is no finite number cannot be written as a JSON number; it counts as none.
engine::Json CostAmount(const std::optional<double>& cost) {
  if (!cost) return 0;
  if (!std::isfinite(*cost)) {
    engine::Log::Warn("Attribution cost amount is not a finite number; published as 0");
    return 0;
  }
  return *cost;
}
}  // namespace

std::optional<std::string> AttributionPayload::FromReport(const services::AttributionReport& attribution) {
  Source s = FromAttribution(attribution);
  // An empty referrer text counts as none, so the report's own members stay.
  if (attribution.fbInstallReferrer && !attribution.fbInstallReferrer->empty()) {
    FbInstallRefererClass referrer;
    std::string error;
    std::vector<std::string> wrongType;
    // An unreadable referrer ends the whole publication; the report's members are not used
    // instead.
    if (!FbInstallRefererClass::Parse(*attribution.fbInstallReferrer, referrer, &error, &wrongType)) {
      engine::Log::Warn("Attribution install referrer could not be read (" + error + "); attribution not published");
      return std::nullopt;
    }
    // The referrer is new, so a refused member keeps its default: an ad_id sent as text "12" is
    // published as adid "0".
    for (const std::string& member : wrongType)
      engine::Log::Warn("Attribution install referrer member " + member + " has the wrong type; published without it");
    s = FromReferrer(referrer);
  }
  engine::Json o = engine::Json::object();
  o["adid"] = s.adid;
  o["network"] = s.network;
  o["campaign"] = s.campaign;
  o["creative"] = s.creative;
  o["ad_group"] = s.ad_group;
  o["tracker_name"] = s.tracker_name;
  o["tracker_token"] = s.tracker_token;
  o["is_instagram"] = s.is_instagram;
  o["ad_objective_name"] = s.ad_objective_name;
  // Cost and click label come from the report even when the referrer replaced the other members.
  o["cost_amount"] = CostAmount(attribution.costAmount);
  o["cost_currency"] = Or(attribution.costCurrency);
  o["cost_type"] = Or(attribution.costType);
  o["click_label"] = Or(attribution.clickLabel);
  // With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw out of the SDK's callback.
  return o.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

}  // namespace Velmora::Analytics
