// The attribution SDK: a configuration (app token, environment, attribution-changed callback,
// background sending, cost data), its start, the attribution it reports, and ad-revenue reports.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

enum class AttributionEnvironment { Sandbox, Production };

// What the SDK knows of the campaign that brought the user; any member may be absent.
struct AttributionReport {
  std::optional<std::string> adid;  // the attribution service's device identifier
  std::optional<std::string> network;
  std::optional<std::string> campaign;
  std::optional<std::string> creative;
  std::optional<std::string> adgroup;
  std::optional<std::string> trackerName;
  std::optional<std::string> trackerToken;
  std::optional<std::string> clickLabel;
  std::optional<std::string> costType;
  std::optional<double> costAmount;
  std::optional<std::string> costCurrency;
  std::optional<std::string> fbInstallReferrer;  // the social network's referrer JSON; empty: none
};

struct AttributionConfig {
  std::string appToken;
  AttributionEnvironment environment = AttributionEnvironment::Production;
  // Runs on the main thread at each start that knows an attribution and whenever it changes.
  std::function<void(const AttributionReport&)> attributionChangedCallback;
  bool sendInBackground = false;  // keep sending while the app is in the background
  bool needsCost = false;         // ask for cost data with attributions
};

// One ad impression's revenue, reported by the ads coordinator.
struct AdRevenueReport {
  std::string source;  // the mediation that paid, e.g. "applovin_max_sdk"
  double revenue = 0;
  std::string currency;
  std::string adRevenueNetwork;
  std::string adRevenueUnit;
  std::string adRevenuePlacement;
  int adImpressionsCount = 0;

  void SetRevenue(double amount, const std::string& currencyCode) {
    revenue = amount;
    currency = currencyCode;
  }
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;

  // The SDK the framework talks to. Until one is set, an SDK that reports nothing and keeps nothing.
  static AttributionSdk& Instance();
  static void SetInstance(std::unique_ptr<AttributionSdk> sdk);

  // Starts the SDK with config; its callback is delivered later, never inside this call.
  virtual void Start(const AttributionConfig& config) = 0;
  // Sends one ad-revenue report. Main thread; never throws.
  virtual void TrackAdRevenue(const AdRevenueReport& report) = 0;
};

}  // namespace services
