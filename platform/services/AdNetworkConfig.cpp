// Reading the simulated ad network's configuration: every member is optional, every present
// member is checked, and one bad member rejects the whole text.
#include "platform/services/AdNetworkConfig.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Log.h"

namespace services {
namespace {
using nlohmann::json;

// Turns JSON text into an AdNetworkConfig that starts from the struct's defaults and is
// overwritten member by member. Parse guards the nesting depth, then ReadTop walks the root object
// and hands each list entry to ReadNetwork; both check members through a Reader bound to one JSON
// object. The first bad member stops the walk and leaves its dotted path in a shared reason
// string. FromFile wraps Parse and turns a failure into a log line. Members with unknown names are
// ignored.
constexpr int kMaxDepth = 8;
constexpr size_t kMaxNetworks = 64;
constexpr size_t kMaxNameLength = 64;
constexpr double kMaxSeconds = 24 * 3600;

// Each reader leaves out alone when the member is absent and fails on a wrong or out-of-range one.
struct Reader {
  // Both references must outlive the Reader; the const methods still write the reason through why.
  const json& object;
  std::string& why;
  // Path prefix including its final dot, so "networks[2].revenue." and "banner" join to name the
  // member in full.
  std::string where;

  bool Number(const char* key, double& out, double lo, double hi) const {
    auto it = object.find(key);
    if (it == object.end()) return true;
    // The type test comes first because get throws on a non-number. A JSON null counts as present,
    // so it fails here too.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi)
      return Fail(key, "a number from " + Text(lo) + " to " + Text(hi));
    out = it->get<double>();
    return true;
  }
  bool Integer(const char* key, int& out, int lo, int hi) const {
    auto it = object.find(key);
    if (it == object.end()) return true;
    // A value written 3.0 is refused, since the parser stores it as floating point. The range is
    // checked in 64 bits before narrowing, so 4294967297 cannot wrap to 1.
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi)
      return Fail(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = static_cast<int>(it->get<int64_t>());
    return true;
  }
  bool Flag(const char* key, bool& out) const {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_boolean()) return Fail(key, "true or false");
    out = it->get<bool>();
    return true;
  }
  bool Fail(const char* key, const std::string& expected) const {
    why = where + key + " must be " + expected;
    return false;
  }
  // Stream formatting keeps bounds short: 0.1 prints as "0.1", where std::to_string would give
  // "0.100000".
  static std::string Text(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }
};

bool ReadNetwork(const json& j, size_t index, AdNetworkConfig::Network& n, std::string& why) {
  const std::string where = "networks[" + std::to_string(index) + "].";
  // The comma expression sets why and then returns false; substr drops the trailing dot, giving
  // "networks[2] must be an object".
  if (!j.is_object()) return why = where.substr(0, where.size() - 1) + " must be an object", false;
  auto name = j.find("name");
  if (name == j.end() || !name->is_string() || name->get<std::string>().empty() ||
      name->get<std::string>().size() > kMaxNameLength)
    return why = where + "name must be a text of 1 to " + std::to_string(kMaxNameLength) + " characters", false;
  n.name = name->get<std::string>();
  const Reader r{j, why, where};
  if (!r.Number("fillRate", n.fillRate, 0, 1) || !r.Number("loadSeconds", n.loadSeconds, 0, kMaxSeconds)) return false;
  auto revenue = j.find("revenue");
  if (revenue == j.end()) return true;
  if (!revenue->is_object()) return why = where + "revenue must be an object", false;
  const Reader rr{*revenue, why, where + "revenue."};
  return rr.Number("interstitial", n.interstitialRevenue, 0, 1000) &&
         rr.Number("rewarded", n.rewardedRevenue, 0, 1000) && rr.Number("banner", n.bannerRevenue, 0, 1000);
}

bool ReadTop(const json& j, AdNetworkConfig& c, std::string& why) {
  const Reader r{j, why, ""};
  // Number writes only doubles, so the seed passes through one; a double holds every uint32_t
  // exactly, and the range check makes the cast back well defined. A fraction is cut: 7.9 becomes
  // 7.
  double seed = c.seed;
  if (!r.Number("initializeSeconds", c.initializeSeconds, 0, kMaxSeconds) ||
      !r.Number("interstitialSeconds", c.interstitialSeconds, 0, kMaxSeconds) ||
      !r.Number("rewardedSeconds", c.rewardedSeconds, 0, kMaxSeconds) ||
      !r.Number("rewardAfterSeconds", c.rewardAfterSeconds, 0, kMaxSeconds) ||
      !r.Flag("grantsReward", c.grantsReward) ||
      !r.Number("bannerRefreshSeconds", c.bannerRefreshSeconds, 0.1, kMaxSeconds) ||
      !r.Number("seed", seed, 0, std::numeric_limits<uint32_t>::max()))
    return false;
  c.seed = static_cast<uint32_t>(seed);
  if (auto f = j.find("failures"); f != j.end()) {
    if (!f->is_object()) return why = "failures must be an object", false;
    const Reader fr{*f, why, "failures."};
    if (!fr.Flag("all", c.failAllLoads) || !fr.Integer("next", c.failNextLoads, 0, 1'000'000) ||
        !fr.Number("probability", c.failProbability, 0, 1))
      return false;
  }
  auto list = j.find("networks");
  if (list == j.end()) return true;
  if (!list->is_array() || list->size() > kMaxNetworks)
    return why = "networks must be a list of at most " + std::to_string(kMaxNetworks) + " networks", false;
  // Entries start from Network's defaults, and the finished list replaces the built-in one rather
  // than adding to it. An empty list is accepted and leaves no networks.
  std::vector<AdNetworkConfig::Network> networks(list->size());
  for (size_t i = 0; i < list->size(); ++i)
    if (!ReadNetwork((*list)[i], i, networks[i], why)) return false;
  c.networks = std::move(networks);
  return true;
}
}  // namespace

std::optional<AdNetworkConfig> AdNetworkConfig::Parse(std::string_view text, std::string* why) {
  std::string reason;
  bool tooDeep = false;
  // Returning false only discards the element while parsing goes on, so the flag is what records
  // the refusal. The root opens at depth 0; a value inside nine nested containers is at depth 9
  // and trips it.
  const json::parser_callback_t depthGuard = [&tooDeep](int depth, json::parse_event_t, json&) {
    if (depth > kMaxDepth) tooDeep = true;
    return !tooDeep;
  };
  const json j = json::parse(text.begin(), text.end(), depthGuard, /*allow_exceptions=*/false);
  // ReadTop may fail with c half filled; c is local and returned only on success, so callers never
  // see a partial result.
  AdNetworkConfig c;
  // Tested before is_discarded, because the guard can itself leave a discarded result that would
  // be reported as invalid JSON.
  if (tooDeep)
    reason = "it is nested too deeply";
  else if (j.is_discarded())
    reason = "it is not valid JSON";
  else if (!j.is_object())
    reason = "it is not a JSON object";
  else if (ReadTop(j, c, reason))
    return c;
  if (why) *why = reason;
  return std::nullopt;
}

std::optional<AdNetworkConfig> AdNetworkConfig::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file passes this test, as the failed insertion marks text and not in; Parse then
  // rejects the empty string as invalid JSON.
  if (!in || in.bad()) {
    engine::Log::Warn("Ad network configuration " + path + " could not be read; using the default configuration");
    return std::nullopt;
  }
  std::string why;
  if (auto c = Parse(text.str(), &why)) return c;
  engine::Log::Warn("Ad network configuration " + path + " is invalid (" + why + "); using the default configuration");
  return std::nullopt;
}

}  // namespace services
