// Recording stand-ins of the telemetry stream, the analytics service and the attribution SDK for
// tests: each installs itself and keeps what it was given, in order, for the test to read.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics_service.h"
#include "platform/attribution_sdk.h"
#include "platform/telemetry_stream.h"

namespace testing_support {

struct PublishedEvent {
  std::string name;
  std::optional<std::string> data;
  bool operator==(const PublishedEvent&) const = default;
};

struct LoggedAnalyticsEvent {
  std::string name;
  std::vector<services::AnalyticsParameter> parameters;
};

// Everything the three recorders received, shared with the test after they are installed.
struct ServiceRecord {
  std::vector<PublishedEvent> published;
  std::vector<LoggedAnalyticsEvent> analytics;
  std::vector<services::AdRevenueReport> revenue;
  std::vector<services::AttributionConfig> attributionStarts;
  // Every report in arrival order across the three kinds: "publish <name>", "analytics <name>",
  // "revenue <network>".
  std::vector<std::string> order;
  // When set, the telemetry stream throws this message instead of recording.
  std::optional<std::string> failPublishWith;
};

// Installs the three recorders and gives their shared record; Uninstall puts the defaults back.
class RecordingServices {
 public:
  RecordingServices();
  ~RecordingServices();
  RecordingServices(const RecordingServices&) = delete;
  RecordingServices& operator=(const RecordingServices&) = delete;

  ServiceRecord& record() { return *record_; }
  // Delivers an attribution to the callback of the last start (as the SDK would, on the main thread).
  void ReportAttribution(const services::AttributionReport& attribution);

 private:
  std::shared_ptr<ServiceRecord> record_;
};

}  // namespace testing_support
