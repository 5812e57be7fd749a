// The sink for runs without the native telemetry stream: one log line per event, so a developer
// can watch the events go by.
#pragma once

#include <optional>
#include <string>

#include "framework/analytics/INativeEventStreamProxy.h"

namespace Velmora::Analytics {

class EditorEventStreamProxy : public INativeEventStreamProxy {
 public:
  // Logs "Velmora Analytics Event: <name>-<data>"; absent data prints nothing after the dash.
  void Publish(const std::string& eventName, const std::optional<std::string>& eventData) override;
};

}  // namespace Velmora::Analytics
