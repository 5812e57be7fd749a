// The attribution tracker's start-up of the SDK and its callback, which turns each report into
// the attribution object and raises it as JSON text.
#include "framework/analytics/AttributionTracker.h"

#include "framework/analytics/AttributionPayload.h"
#include "platform/engine/Log.h"

namespace Velmora::Analytics {

#ifdef VELMORA_DEBUG_BUILD
const bool AttributionTracker::kDebugBuild = true;
#else
const bool AttributionTracker::kDebugBuild = false;
#endif

// Either switch is enough: debugMode false in a Debug build still gives Sandbox. The build flag is
// a parameter, so both outcomes can be had in one build.
services::AttributionEnvironment AttributionTracker::EnvironmentFor(const Velmora::Settings& settings,
                                                                    bool debugBuild) {
  return settings.debugMode || debugBuild ? services::AttributionEnvironment::Sandbox
                                          : services::AttributionEnvironment::Production;
}

void AttributionTracker::Start() {
  if (!settings) {
    engine::Log::Error("AttributionTracker has no settings; the attribution SDK is not started");
    return;
  }
  services::AttributionConfig config;
  config.appToken = settings->attributionToken;
  config.environment = EnvironmentFor(*settings, kDebugBuild);
  // The channel pointer is copied here, so attributionEvent must be set before Start; a later
  // assignment does not reach the callback.
  config.attributionChangedCallback = [channel = attributionEvent](const services::AttributionReport& attribution) {
    AttributionCallback(channel, attribution);
  };
  config.sendInBackground = true;
  config.needsCost = true;
  services::AttributionSdk::Instance().Start(config);
}

void AttributionTracker::AttributionCallback(UserAttributedEvent* channel,
                                             const services::AttributionReport& attribution) {
  const std::optional<std::string> payload = AttributionPayload::FromReport(attribution);
  // Silent, because FromReport has already logged the reason.
  if (!payload) return;
  // Checked at each report, not in Start: a missing channel loses the publication but does not
  // keep the SDK from starting.
  if (!channel) {
    engine::Log::Warn("AttributionTracker has no attribution event; attribution not published");
    return;
  }
  // True marks the payload as finished JSON; false would serialise the object again into one
  // quoted string. The empty suffix leaves the event under its plain eventType.
  channel->Raise(*payload, true, "");
}

}  // namespace Velmora::Analytics
