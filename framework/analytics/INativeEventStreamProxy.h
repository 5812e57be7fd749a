// The sink of the event channels: whatever takes an event's name and its data text. The data is
// absent (null) when a channel was asked for JSON text but held no text.
#pragma once

#include <optional>
#include <string>

namespace Velmora::Analytics {

class INativeEventStreamProxy {
 public:
  virtual ~INativeEventStreamProxy() = default;
  // Hands one event on; synchronous. May throw when the sink fails.
  virtual void Publish(const std::string& eventName, const std::optional<std::string>& eventData) = 0;
};

}  // namespace Velmora::Analytics
