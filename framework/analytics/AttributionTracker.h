// Starts the attribution SDK with the framework settings and publishes every attribution the SDK
// reports, as one JSON object, on its channel.
#pragma once

#include "framework/Settings.h"
#include "framework/analytics/UserAttributedEvent.h"
#include "platform/attribution_sdk.h"
#include "platform/engine/Component.h"

namespace Velmora::Analytics {

class AttributionTracker : public engine::ComponentOf<AttributionTracker> {
 public:
  // Configures the SDK (app token, EnvironmentFor the settings in this build, background sending,
  // cost data, the attribution callback) and starts it. Without settings it logs and starts nothing.
  void Start() override;

  // The SDK's test (sandbox) environment when settings.debugMode opts in or the build is a Debug
  // build (debugBuild), its production environment otherwise.
  static services::AttributionEnvironment EnvironmentFor(const Velmora::Settings& settings, bool debugBuild);
  // True in a Debug build, false in a release build (CMake's build type decides).
  static const bool kDebugBuild;

  UserAttributedEvent* attributionEvent = nullptr;  // the channel attributions go out on
  Velmora::Settings* settings = nullptr;            // app token and environment switch

 private:
  // Registered with the SDK. Static and bound to the channel rather than to this tracker: the SDK
  // may report after the tracker's scene has ended, and the channel lives for the process.
  static void AttributionCallback(UserAttributedEvent* channel, const services::AttributionReport& attribution);
};

}  // namespace Velmora::Analytics
