// The development sink: each event becomes one log line, so the events of a run without the
// native stream can still be followed.
#include "framework/analytics/EditorEventStreamProxy.h"

#include "platform/engine/Log.h"

namespace Velmora::Analytics {

void EditorEventStreamProxy::Publish(const std::string& eventName, const std::optional<std::string>& eventData) {
  engine::Log::Write("Velmora Analytics Event: " + eventName + "-" + eventData.value_or(""));
}

}  // namespace Velmora::Analytics
