// The sink of every channel: the static "publish" of the app's native telemetry class. A run
// without a native stream (a desktop development build) falls back to the editor's log line.
#pragma once

#include <optional>
#include <string>

#include "framework/analytics/INativeEventStreamProxy.h"
#include "platform/telemetry_stream.h"

namespace Velmora::Analytics {

class AndroidEventStreamProxy : public INativeEventStreamProxy {
 public:
  // Qualified name of the native class; a build setting of the app's native part.
  static constexpr const char* kTelemetryClassName = "ai.velmora.analytics.TelemetryStream";

  // Calls publish(name, data) on the native class, in this order; the stream's failure reaches
  // the caller.
  void Publish(const std::string& name, const std::optional<std::string>& data) override;

  // The handle on the native class, made once for the process.
  static const services::TelemetryClass telemetryClass;
};

}  // namespace Velmora::Analytics
