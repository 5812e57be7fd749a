// An event channel: a settings asset standing for one analytics event name. Raising it turns the
// payload into data text and hands the name and the data to the native telemetry stream.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "framework/analytics/AndroidEventStreamProxy.h"
#include "framework/analytics/EventPayload.h"
#include "framework/analytics/INativeEventStreamProxy.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsAsset.h"

namespace Velmora::Analytics {

template <EventPayloadType T>
class Event : public engine::SettingsAsset {
 public:
  std::string eventType;  // the event's base name, authored per channel asset

  // Publishes under eventType, or eventType + "." + eventTypeSuffix when the suffix is not empty.
  // isJsonString: eventData is JSON text already and goes out as it is (a payload that is not
  // text then goes out as null); otherwise it is serialised. Main thread; the sink has taken the
  // event when this returns. A failing sink costs one log line and never reaches the raiser.
  void Raise(const T& eventData, bool isJsonString, const std::string& eventTypeSuffix) {
    const std::string name = eventTypeSuffix.empty() ? eventType : eventType + "." + eventTypeSuffix;
    const std::optional<std::string> data = EventPayload(eventData, isJsonString);
    if (!eventStreamProxy) OnEnable();  // a channel made in code and never put in the assets
    try {
      eventStreamProxy->Publish(name, data);
    } catch (const std::exception& e) {
      engine::Log::Warn("Velmora Analytics Event " + name + " was not published: " + e.what());
    } catch (...) {
      engine::Log::Warn("Velmora Analytics Event " + name + " was not published: the sink failed");
    }
  }

  const engine::FieldTable& Fields() const override {
    static const engine::FieldTable table({engine::Field("eventType", &Event::eventType)});
    return table;
  }

  // Every channel publishes to the native stream from the moment it is enabled.
  void OnEnable() override { eventStreamProxy = std::make_shared<AndroidEventStreamProxy>(); }

 private:
  std::shared_ptr<INativeEventStreamProxy> eventStreamProxy;  // the sink; set when enabled
};

}  // namespace Velmora::Analytics
