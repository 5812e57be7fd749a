// The analytics service client: named events with text and number parameters, in the order given.
// The desktop stand-in writes them as JSON lines.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace services {

// One parameter of an analytics event: a text or a number.
struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, double> value;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  // The service the framework logs to. Until one is set, a service that keeps nothing.
  static AnalyticsService& Instance();
  static void SetInstance(std::unique_ptr<AnalyticsService> service);

  // Logs one event with its parameters, in order. Main thread; never throws.
  virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace services
