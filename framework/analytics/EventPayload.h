// How a channel's payload becomes its data text: text passed as JSON goes out untouched, anything
// else is serialised as one compact JSON object (records) or JSON string (plain text).
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "platform/engine/SettingsAsset.h"

namespace Velmora::Analytics {

// A record payload: its fields as one JSON object, in declaration order.
template <class T>
concept JsonRecord = requires(const T& t) {
  { t.ToJsonValue() } -> std::convertible_to<engine::Json>;
};

template <class T>
concept EventPayloadType = std::is_same_v<T, std::string> || JsonRecord<T>;

// isJsonString: the payload is already JSON text; a payload that is not text then has no data.
template <EventPayloadType T>
std::optional<std::string> EventPayload(const T& eventData, bool isJsonString) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (isJsonString) return eventData;
    return engine::Json(eventData).dump();
  } else {
    if (isJsonString) return std::nullopt;
    return engine::Json(eventData.ToJsonValue()).dump();
  }
}

}  // namespace Velmora::Analytics
