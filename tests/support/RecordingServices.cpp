// The recorders behind RecordingServices: each keeps what it was given in the shared record and
// notes its arrival in the common order.
#include "tests/support/RecordingServices.h"

#include <stdexcept>

namespace testing_support {
namespace {
// Stands in for three outside services so that a test can read back what was sent to them.
// Constructing RecordingServices installs one recorder per service, and all of them append to a
// single ServiceRecord held by shared_ptr. Publishes, analytics events and ad revenue also add a
// line to one common list, which lets a test check their order across services.
class RecordingStream : public services::TelemetryStream {
 public:
  explicit RecordingStream(std::shared_ptr<ServiceRecord> r) : r_(std::move(r)) {}
  void Publish(const std::string& name, const std::optional<std::string>& data) override {
    // Thrown before either push, so a failed publish leaves no trace in published or order.
    if (r_->failPublishWith) throw std::runtime_error(*r_->failPublishWith);
    r_->published.push_back({name, data});
    r_->order.push_back("publish " + name);
  }

 private:
  std::shared_ptr<ServiceRecord> r_;
};

class RecordingAnalytics : public services::AnalyticsService {
 public:
  explicit RecordingAnalytics(std::shared_ptr<ServiceRecord> r) : r_(std::move(r)) {}
  void LogEvent(const std::string& name, const std::vector<services::AnalyticsParameter>& parameters) override {
    r_->analytics.push_back({name, parameters});
    r_->order.push_back("analytics " + name);
  }

 private:
  std::shared_ptr<ServiceRecord> r_;
};

class RecordingAttribution : public services::AttributionSdk {
 public:
  explicit RecordingAttribution(std::shared_ptr<ServiceRecord> r) : r_(std::move(r)) {}
  // A start goes into its own list and adds nothing to order; ReportAttribution later takes the
  // callback from the newest entry.
  void Start(const services::AttributionConfig& config) override { r_->attributionStarts.push_back(config); }
  void TrackAdRevenue(const services::AdRevenueReport& report) override {
    r_->revenue.push_back(report);
    r_->order.push_back("revenue " + report.adRevenueNetwork);
  }

 private:
  std::shared_ptr<ServiceRecord> r_;
};
}  // namespace

// Each recorder holds its own reference to the record, so the record lives until the last of them
// and this object are gone.
RecordingServices::RecordingServices() : record_(std::make_shared<ServiceRecord>()) {
  services::TelemetryStream::Install(std::make_unique<RecordingStream>(record_));
  services::AnalyticsService::SetInstance(std::make_unique<RecordingAnalytics>(record_));
  services::AttributionSdk::SetInstance(std::make_unique<RecordingAttribution>(record_));
}

RecordingServices::~RecordingServices() {
  services::TelemetryStream::Install(nullptr);
  services::AnalyticsService::SetInstance(nullptr);
  services::AttributionSdk::SetInstance(nullptr);
}

void RecordingServices::ReportAttribution(const services::AttributionReport& attribution) {
  // back() on an empty vector is undefined, so a test that reports before any Start gets a clear
  // exception instead.
  if (record_->attributionStarts.empty()) throw std::logic_error("the attribution SDK was never started");
  record_->attributionStarts.back().attributionChangedCallback(attribution);
}

}  // namespace testing_support
