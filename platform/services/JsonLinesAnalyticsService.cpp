// Analytics events as JSON lines: {"name":..,"parameters":{..},"time":..}, parameters as
// members in the order given.
#include "platform/services/JsonLinesAnalyticsService.h"

namespace services {

void JsonLinesAnalyticsService::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  engine::Json members = engine::Json::object();
  for (const auto& p : parameters) members[p.name] = std::visit([](const auto& v) { return engine::Json(v); }, p.value);
  writer_.Write(name, members);
}

}  // namespace services
