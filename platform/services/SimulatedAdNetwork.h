// The desktop stand-in of the ad-mediation SDK: a waterfall of simulated networks that fill,
// fail and pay in game time, delivering every notification on the main thread from a persistent
// driver object. It also tells a window what to draw for the open ad and the banners.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_mediation.h"
#include "platform/engine/Object.h"
#include "platform/services/AdNetworkConfig.h"

namespace engine {
class Component;
}

namespace services {

class SimulatedAdNetwork : public AdMediation {
 public:
  // closesByItself: a shown full-screen ad closes at the end of its length (headless runs);
  // otherwise it stays open until CloseOpenAd (the overlay's close button).
  explicit SimulatedAdNetwork(AdNetworkConfig config = {}, bool closesByItself = true);
  ~SimulatedAdNetwork() override;

  void SetSdkKey(const std::string& key) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }
  void AddInitializedHandler(std::function<void()> handler) override;
  void Load(AdFormat format, const std::string& adUnitId) override;
  bool IsReady(AdFormat format, const std::string& adUnitId) const override;
  void Show(AdFormat format, const std::string& adUnitId, const std::string& placement) override;
  void AddLoadedHandler(AdFormat format, AdHandler handler) override;
  void AddLoadFailedHandler(AdFormat format, FailHandler handler) override;
  void AddDisplayedHandler(AdFormat format, AdHandler handler) override;
  void AddHiddenHandler(AdFormat format, AdHandler handler) override;
  void AddRevenuePaidHandler(AdFormat format, AdHandler handler) override;
  void AddRewardHandler(RewardHandler handler) override;
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

  // failure injection, on top of the configuration's
  void FailAllLoads(bool on) { config_.failAllLoads = on; }
  void FailNextLoads(int count) { config_.failNextLoads = count; }
  void SetFailProbability(double p) { config_.failProbability = p; }
  void SetGrantsReward(bool on) { config_.grantsReward = on; }

  // What a window draws over the game while a full-screen ad is open.
  struct OpenAd {
    AdFormat format = AdFormat::Interstitial;
    AdInfo info;
    double secondsLeft = 0;        // until the ad has played its length (then, with a window, it
                                   // waits for its close button)
    double rewardSecondsLeft = 0;  // rewarded ads: until the reward (0 once granted or never)
    bool rewardGranted = false;
  };
  std::optional<OpenAd> openAd() const;
  // Closes the open full-screen ad now; a rewarded ad closed before its reward grants nothing.
  void CloseOpenAd();

  struct BannerView {
    std::string adUnitId;
    BannerPosition position = BannerPosition::BottomCenter;
    engine::Color backgroundColor{0, 0, 0, 0};
    bool shown = false;
    std::string networkName;  // empty until filled
  };
  std::vector<BannerView> banners() const;

  const AdNetworkConfig& config() const { return config_; }
  const std::string& sdkKey() const { return sdkKey_; }
  // Loads requested so far (a failing network keeps retrying; tests watch it stay bounded).
  int64_t loadsRequested() const { return loadsRequested_; }
  int64_t loadsRequested(AdFormat format, const std::string& adUnitId) const;
  size_t pendingNotifications() const { return pending_.size(); }

  // Delivers every notification due by game time now; the driver calls it once per frame.
  void Deliver(double now);

 private:
  struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> fire;
  };
  struct Unit {
    int64_t loads = 0;
    bool loading = false;
    std::optional<AdInfo> ready;
  };
  struct Banner {
    BannerView view;
    bool filled = false;
    double revenue = 0;
  };
  struct Open {
    AdFormat format;
    AdInfo info;
    double endsAt;  // when the ad has played its length
    double rewardAt;
    bool rewardGranted = false;
    uint64_t showId = 0;
  };
  struct Fill {
    bool filled = false;
    double seconds = 0;
    const AdNetworkConfig::Network* network = nullptr;
    AdError error;
  };

  // Schedules work after seconds of game time; returns false when no world runs.
  bool After(double seconds, std::function<void()> fire);
  bool EnsureDriver();
  double Now() const;
  double Random();
  Fill RunWaterfall();
  void LoadBanner(const std::string& adUnitId);
  void BannerImpression(Banner& banner);
  void GrantReward();
  void Close();
  static double RevenueOf(const AdNetworkConfig::Network& n, AdFormat format);
  static const char* Label(AdFormat format);

  template <class H, class... Args>
  static void Notify(const std::vector<H>& handlers, const Args&... args) {
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a handler may register more
    const std::vector<H> copy = handlers;
    for (const auto& h : copy) h(args...);
  }

  AdNetworkConfig config_;
  bool closesByItself_;
  std::string sdkKey_;
  bool initializing_ = false;
  bool initialized_ = false;
  std::mt19937 rng_;
  std::map<std::pair<AdFormat, std::string>, Unit> units_;
  std::map<std::string, Banner> banners_;
  std::optional<Open> open_;
  uint64_t nextShowId_ = 1;
  int64_t loadsRequested_ = 0;

  std::vector<std::function<void()>> initHandlers_;
  std::map<AdFormat, std::vector<AdHandler>> loaded_, displayed_, hidden_, revenuePaid_;
  std::map<AdFormat, std::vector<FailHandler>> loadFailed_;
  std::vector<RewardHandler> rewardHandlers_;

  std::vector<Pending> pending_;
  uint64_t nextSeq_ = 0;
  engine::Ref<engine::Component> driver_;
  bool hadDriver_ = false;
};

// Installs the simulated network as the app's ad-mediation SDK, configured from configPath
// (empty: content/ads/network.json); returns it so that a window can draw its overlays.
SimulatedAdNetwork& InstallSimulatedAdNetwork(const std::string& configPath, bool closesByItself);

}  // namespace services
