// Wiring the desktop stand-ins into the service slots: the JSON-lines files under the data
// folder and the attribution the configuration names.
#include "platform/services/DesktopServices.h"

#include <memory>

#include "platform/engine/Resources.h"
#include "platform/services/DesktopGameAnalytics.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/services/DesktopSocialSdk.h"
#include "platform/services/JsonLinesAnalyticsService.h"
#include "platform/services/JsonLinesTelemetryStream.h"
#include "platform/services/SimulatedAttributionSdk.h"

namespace services {

void InstallDesktopServices(const std::filesystem::path& dataDir, const std::filesystem::path& attributionConfigPath,
                            uintmax_t fileLimit) {
  // The content root is asked for only when no path was given; a given path is used unchanged, not
  // looked up under the content folder.
  const std::filesystem::path config = attributionConfigPath.empty()
                                           ? engine::Resources::contentRoot() / kDefaultAttributionConfig
                                           : attributionConfigPath;
  TelemetryStream::Install(std::make_unique<JsonLinesTelemetryStream>(dataDir / kTelemetryFile, fileLimit));
  AnalyticsService::SetInstance(std::make_unique<JsonLinesAnalyticsService>(dataDir / kAnalyticsFile, fileLimit));
  // The configuration is read here, during installation, so the SDK is built with its attribution
  // already known. fileLimit applies to each of the three files separately, not to their total.
  AttributionSdk::SetInstance(std::make_unique<SimulatedAttributionSdk>(
      SimulatedAttributionSdk::ReadConfiguration(config), dataDir / kAttributionFile, fileLimit));
  // These last three take no path or limit: they write log lines instead of files in dataDir.
  SocialSdk::SetInstance(std::make_unique<DesktopSocialSdk>());
  GameAnalytics::SetInstance(std::make_unique<DesktopGameAnalytics>());
  Haptics::SetInstance(std::make_unique<DesktopHaptics>());
}

}  // namespace services
