// The simulated attribution SDK: configuration file reading, the posted attribution callback and
// ad-revenue reports as JSON lines.
#include "platform/services/SimulatedAttributionSdk.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace services {
namespace {
// Reads one optional text member; false when it is present with another type.
bool ReadText(const engine::Json& j, const char* name, std::optional<std::string>& out) {
  // A missing member and a null one both succeed and leave out untouched, so {"adid": null} reads
  // like a file without adid.
  if (!j.contains(name) || j[name].is_null()) return true;
  if (!j[name].is_string()) return false;
  out = j[name].get<std::string>();
  return true;
}

// The referrer is JSON text for the SDK: an object in the file is handed over as its text, a
// string as it stands (which lets a malformed referrer be simulated).
bool ReadReferrer(const engine::Json& j, std::optional<std::string>& out) {
  // As in ReadText, absent and null mean no referrer and are not errors.
  if (!j.contains("fbInstallReferrer") || j["fbInstallReferrer"].is_null()) return true;
  const engine::Json& r = j["fbInstallReferrer"];
  // An object such as {"a": 1} is stored as the compact text {"a":1}, while a string is stored
  // without any check that it parses.
  if (r.is_object())
    out = r.dump();
  else if (r.is_string())
    out = r.get<std::string>();
  else
    return false;
  return true;
}

// Fills report from the attribution object and returns the error text, or nullopt on success, the
// opposite sense to ReadText's bool. After an error report may be partly filled, so the caller has
// to discard it.
std::optional<std::string> ReadReport(const engine::Json& a, AttributionReport& report) {
  // Each JSON name is paired with a pointer into report, so the loop below writes straight into
  // the caller's object. A new text member needs only a row here.
  const std::pair<const char*, std::optional<std::string>*> texts[] = {{"adid", &report.adid},
                                                                       {"network", &report.network},
                                                                       {"campaign", &report.campaign},
                                                                       {"creative", &report.creative},
                                                                       {"adgroup", &report.adgroup},
                                                                       {"trackerName", &report.trackerName},
                                                                       {"trackerToken", &report.trackerToken},
                                                                       {"clickLabel", &report.clickLabel},
                                                                       {"costType", &report.costType},
                                                                       {"costCurrency", &report.costCurrency}};
  for (const auto& [name, member] : texts)
    if (!ReadText(a, name, *member)) return std::string(name) + " is not a text";
  // Integers pass is_number too, so 1 is read as 1.0, but the quoted "0.5" is an error.
  if (a.contains("costAmount") && !a["costAmount"].is_null()) {
    if (!a["costAmount"].is_number()) return std::string("costAmount is not a number");
    report.costAmount = a["costAmount"].get<double>();
  }
  if (!ReadReferrer(a, report.fbInstallReferrer))
    return std::string("fbInstallReferrer is neither an object nor a text");
  return std::nullopt;
}
}  // namespace

SimulatedAttributionSdk::SimulatedAttributionSdk(std::optional<AttributionReport> attribution,
                                                 std::filesystem::path revenueFile, uintmax_t revenueFileLimit)
    : attribution_(std::move(attribution)), revenue_(std::move(revenueFile), revenueFileLimit) {}

std::optional<AttributionReport> SimulatedAttributionSdk::ReadConfiguration(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Warn("Attribution config " + path.string() + " could not be read; no attribution is reported");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false turns off exceptions: text that does not parse, an empty file included, comes back
  // as a discarded value, which the next check catches.
  const auto doc = engine::Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::Log::Warn("Attribution config " + path.string() + " is not a JSON object; no attribution is reported");
    return std::nullopt;
  }
  // No warning here: a valid object without an attribution is an accepted way to ask for none.
  if (!doc.contains("attribution") || doc["attribution"].is_null()) return std::nullopt;
  if (!doc["attribution"].is_object()) {
    engine::Log::Warn("Attribution config " + path.string() +
                      ": attribution is not an object; no attribution is reported");
    return std::nullopt;
  }
  AttributionReport report;
  // One bad member costs the whole report: with {"adid": 5, "network": "x"} the log says "adid is
  // not a text" and the network is not reported either.
  if (auto error = ReadReport(doc["attribution"], report)) {
    engine::Log::Warn("Attribution config " + path.string() + ": " + *error + "; no attribution is reported");
    return std::nullopt;
  }
  return report;
}

void SimulatedAttributionSdk::Start(const AttributionConfig& config) {
  // The environment only changes the log line; the same attribution is reported in both.
  const bool sandbox = config.environment == AttributionEnvironment::Sandbox;
  engine::Log::Write(std::string("Attribution SDK started in the ") + (sandbox ? "sandbox" : "production") +
                     " environment");
  engine::World* world = engine::World::CurrentOrNull();
  // Without a current world there is no main-thread queue to post to, so the callback is skipped
  // for this start and not kept for later.
  if (!attribution_ || !config.attributionChangedCallback || !world) return;
  // Posting keeps the callback from running inside Start. The closure holds its own copies of the
  // callback and the report, so it depends on neither config nor this object when it runs, and
  // attribution_ stays filled for another Start.
  world->mainThread().poster().Post(
      [callback = config.attributionChangedCallback, report = *attribution_] { callback(report); });
}

void SimulatedAttributionSdk::TrackAdRevenue(const AdRevenueReport& report) {
  // The keys are part of the file's format and differ from some field names: adRevenueNetwork is
  // written as network and adImpressionsCount as impressions. Renaming one breaks whatever reads
  // the lines.
  revenue_.Write("ad_revenue", engine::Json{{"source", report.source},
                                            {"revenue", report.revenue},
                                            {"currency", report.currency},
                                            {"network", report.adRevenueNetwork},
                                            {"adUnit", report.adRevenueUnit},
                                            {"placement", report.adRevenuePlacement},
                                            {"impressions", report.adImpressionsCount}});
}

}  // namespace services
