// Telemetry events as JSON lines: {"name":..,"parameters":{"data":..},"time":..}, the data
// kept as the exact text published.
#include "platform/services/JsonLinesTelemetryStream.h"

namespace services {

void JsonLinesTelemetryStream::Publish(const std::string& name, const std::optional<std::string>& data) {
  writer_.Write(name, engine::Json{{"data", data ? engine::Json(*data) : engine::Json(nullptr)}});
}

}  // namespace services
