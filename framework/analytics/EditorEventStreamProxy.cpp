// The development sink: events as log lines.
#include "framework/analytics/EditorEventStreamProxy.h"

#include "platform/engine/Log.h"

namespace Velmora::Analytics {

void EditorEventStreamProxy::Publish(const std::string& eventName, const std::optional<std::string>& eventData) {
  engine::Log::Write("Velmora Analytics Event: " + eventName + "-" + eventData.value_or(""));
}

}  // namespace Velmora::Analytics
