// The framework's build settings asset ("Settings" in content/settings/): the game's identifier
// and the attribution SDK's app token and environment switch. Header-only, at the framework's
// root: boot hands it to the attribution tracker, which sits below boot and reads it too.
#pragma once

#include <string>

#include "platform/engine/SettingsAsset.h"

namespace Velmora {

class Settings : public engine::SettingsAsset {
 public:
  std::string gameId;            // the game's identifier; carried, read by nothing
  bool verboseLogging = false;   // carried, read by nothing
  std::string attributionToken;  // the app token handed to the attribution SDK
  bool debugMode = false;        // true: the attribution SDK's test environment; false (as shipped):
                                 // production, unless the build is a Debug build

  // The asset's name in content.
  static constexpr const char* kAssetName = "Settings";

  const engine::FieldTable& Fields() const override {
    static const engine::FieldTable table({
        engine::Field("gameId", &Settings::gameId),
        engine::Field("verboseLogging", &Settings::verboseLogging),
        engine::Field("attributionToken", &Settings::attributionToken),
        engine::Field("debugMode", &Settings::debugMode),
    });
    return table;
  }
};

}  // namespace Velmora
