// The desktop's analytics service: every logged event becomes one line of analytics.jsonl, its
// parameters as members in the order given, numbers as JSON numbers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/analytics_service.h"
#include "platform/services/JsonLinesWriter.h"

namespace services {

class JsonLinesAnalyticsService : public AnalyticsService {
 public:
  explicit JsonLinesAnalyticsService(std::filesystem::path file, uintmax_t limit = engine::RotatingFile::kDefaultLimit)
      : writer_(std::move(file), limit) {}
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

 private:
  JsonLinesWriter writer_;
};

}  // namespace services
