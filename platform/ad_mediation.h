// The ad-mediation SDK as the framework uses it: key and start, full-screen and banner units by
// identifier, and notifications that are always delivered on the engine's main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace services {

enum class AdFormat { Interstitial, Rewarded, Banner };

// The SDK's ad information record of one loaded or shown ad.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string format;       // the SDK's format label: "INTER", "REWARDED", "BANNER"
  std::string networkName;  // the network that filled the ad
  std::string placement;    // the placement the ad was shown with (empty when none)
  double revenue = 0;       // US dollars for one impression; known once the ad is shown
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

class AdMediation {
 public:
  using AdHandler = std::function<void(const std::string& adUnitId, const AdInfo& info)>;
  using FailHandler = std::function<void(const std::string& adUnitId, const AdError& error)>;
  using RewardHandler = std::function<void(const std::string& adUnitId, const AdReward& reward, const AdInfo& info)>;

  virtual ~AdMediation() = default;

  // The SDK the framework talks to. Until one is set, the desktop stand-in with its built-in
  // configuration.
  static AdMediation& Instance();
  static void SetInstance(std::unique_ptr<AdMediation> sdk);

  // Sets the app's SDK key; must come before InitializeSdk.
  virtual void SetSdkKey(const std::string& key) = 0;
  // Starts the SDK; the initialised handlers run once it is up. A second call does nothing.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  // Runs after the SDK has started (later, never inside the registering call).
  virtual void AddInitializedHandler(std::function<void()> handler) = 0;

  // Asks for one ad of this format for the unit; a loaded or failed notification follows.
  virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
  // True when a loaded full-screen ad of the unit waits to be shown.
  virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
  // Shows the unit's loaded full-screen ad with this placement (empty: none); a unit with no
  // ready ad, or a request while another full-screen ad is open, is logged and ignored.
  virtual void Show(AdFormat format, const std::string& adUnitId, const std::string& placement) = 0;

  // Notifications per format; handlers stay registered for the SDK's life, run in order added.
  virtual void AddLoadedHandler(AdFormat format, AdHandler handler) = 0;
  virtual void AddLoadFailedHandler(AdFormat format, FailHandler handler) = 0;
  virtual void AddDisplayedHandler(AdFormat format, AdHandler handler) = 0;
  // A full-screen ad was closed (hidden).
  virtual void AddHiddenHandler(AdFormat format, AdHandler handler) = 0;
  // One paid impression; info carries its revenue.
  virtual void AddRevenuePaidHandler(AdFormat format, AdHandler handler) = 0;
  // A rewarded ad earned its reward; comes before that ad's hidden notification.
  virtual void AddRewardHandler(RewardHandler handler) = 0;

  // Creates the unit's banner at a position (hidden until shown) and starts filling it.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
};

}  // namespace services
