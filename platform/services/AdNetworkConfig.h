// How the simulated ad network behaves: its waterfall of networks, ad lengths, rewards and the
// load failures a test or a designer injects. Read from a JSON file; bad files never half-apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

struct AdNetworkConfig {
  struct Network {
    std::string name;
    double fillRate = 1;             // chance, 0 to 1, that this network fills a request
    double loadSeconds = 1;          // game seconds this network takes to answer
    double interstitialRevenue = 0;  // US dollars per impression, by format
    double rewardedRevenue = 0;
    double bannerRevenue = 0;
  };

  // Networks asked in order until one fills; a load that none fills fails with "No Fill".
  std::vector<Network> networks{{"SimNetwork", 1, 1, 0.01, 0.02, 0.0005}};
  double initializeSeconds = 1;      // from the SDK's start to its initialised notification
  double interstitialSeconds = 5;    // how long a shown interstitial stays open
  double rewardedSeconds = 15;       // how long a shown rewarded ad stays open
  double rewardAfterSeconds = 15;    // when a rewarded ad grants its reward (at most its length)
  bool grantsReward = true;          // false: rewarded ads close without a reward
  double bannerRefreshSeconds = 30;  // a shown banner earns one impression per refresh
  // injected load failures
  bool failAllLoads = false;
  int failNextLoads = 0;
  double failProbability = 0;
  uint32_t seed = 1;  // the network's random choices repeat for one seed

  // The configuration in text; nullopt and the reason in *why when any member is invalid.
  static std::optional<AdNetworkConfig> Parse(std::string_view text, std::string* why = nullptr);
  // The configuration in a file; a missing or invalid one gives one log line and nullopt.
  static std::optional<AdNetworkConfig> FromFile(const std::string& path);
};

}  // namespace services
