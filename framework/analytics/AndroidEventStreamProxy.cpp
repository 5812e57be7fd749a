// Publishing to the native telemetry class, with the editor's log line for runs that have no
// native stream behind it.
#include "framework/analytics/AndroidEventStreamProxy.h"

#include "framework/analytics/EditorEventStreamProxy.h"

namespace Velmora::Analytics {

const services::TelemetryClass AndroidEventStreamProxy::telemetryClass{kTelemetryClassName};

void AndroidEventStreamProxy::Publish(const std::string& name, const std::optional<std::string>& data) {
  if (!telemetryClass.IsAvailable()) {
    EditorEventStreamProxy{}.Publish(name, data);
    return;
  }
  telemetryClass.CallStaticPublish(name, data);
}

}  // namespace Velmora::Analytics
