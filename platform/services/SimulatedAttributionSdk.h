// The desktop's attribution SDK: at each start it reports the attribution its configuration file
// names (with or without a social-network referrer), and it writes every ad-revenue report as one
// line of attribution.jsonl.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/attribution_sdk.h"
#include "platform/services/JsonLinesWriter.h"

namespace services {

class SimulatedAttributionSdk : public AttributionSdk {
 public:
  // attribution: what each start reports; none: the SDK knows no attribution and never calls back.
  // revenueFile moves aside to NAME.1 at revenueFileLimit bytes.
  SimulatedAttributionSdk(std::optional<AttributionReport> attribution, std::filesystem::path revenueFile,
                          uintmax_t revenueFileLimit = engine::RotatingFile::kDefaultLimit);
  // Reads {"attribution": {"adid": .., "network": .., ..., "costAmount": 0.5,
  // "fbInstallReferrer": {..} or ".."}}. A missing or malformed file costs one log line and
  // reports no attribution.
  static std::optional<AttributionReport> ReadConfiguration(const std::filesystem::path& path);

  // Delivers the attribution to the configured callback at the start of the next frame.
  void Start(const AttributionConfig& config) override;
  void TrackAdRevenue(const AdRevenueReport& report) override;

 private:
  std::optional<AttributionReport> attribution_;
  JsonLinesWriter revenue_;
};

}  // namespace services
