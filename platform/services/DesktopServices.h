// Installs the desktop stand-ins of the small outside services for one run: the telemetry stream,
// analytics and attribution writing JSON lines in the data folder, social, game analytics, haptics.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/engine/RotatingFile.h"

namespace services {

// File names of the stand-ins' JSON lines inside the data folder.
inline constexpr const char* kTelemetryFile = "telemetry.jsonl";
inline constexpr const char* kAnalyticsFile = "analytics.jsonl";
inline constexpr const char* kAttributionFile = "attribution.jsonl";
// The attribution the simulated SDK reports when no configuration file is given (content path).
inline constexpr const char* kDefaultAttributionConfig = "attribution/organic.json";

// Main thread, before the first scene loads. An empty attributionConfigPath takes the default
// from content. The files are appended to, so runs on one data folder form one history, each file
// kept under fileLimit bytes plus its previous part (NAME.1).
void InstallDesktopServices(const std::filesystem::path& dataDir, const std::filesystem::path& attributionConfigPath,
                            uintmax_t fileLimit = engine::RotatingFile::kDefaultLimit);

}  // namespace services
