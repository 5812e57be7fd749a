// The interstitial unit: loads with retries, shows on scene changes, on a repeating timer (through
// the countdown overlay) and on buttons, and withholds ads by its pacing rules.
#pragma once

#include <optional>
#include <string>

#include "framework/ads/FullScreenAdUnit.h"
#include "framework/ads/InterstitialSettings.h"
#include "framework/ads/SceneTrigger.h"
#include "framework/analytics/AdImpressionEvent.h"
#include "framework/analytics/AdImpressionMissedEvent.h"
#include "framework/analytics/AdImpressionSkippedEvent.h"
#include "platform/engine/DateTimeClock.h"
#include "platform/engine/EventList.h"

namespace Velmora::Ads {

class InterstitialAdUnit : public FullScreenAdUnit {
 public:
  static constexpr const char* kFirstOpenKey = "ai.velmora.ads.is_first_open";

  // Asks the SDK for an interstitial of adUnitId.
  void Load() override;
  // Shows an interstitial with this placement, unless pacing withholds it or none is ready.
  // "TIME_TRIGGER_START" only starts the countdown (OnTimer); the countdown asks for "TIME_TRIGGER".
  void Show(const std::string& placement);
  // Decides whether this is the first run and registers the SDK handlers.
  void OnEnable() override;

  SceneTrigger sceneTrigger;
  bool autoShow = false;                                      // runs the repeating time trigger
  bool skipAfterRewarded = false;                             // a closed rewarded ad also restarts the pacing interval
  Analytics::AdImpressionEvent* adImpressionEvent = nullptr;  // its placement is written before each show
  Analytics::AdImpressionMissedEvent* adImpressionMissedEvent = nullptr;
  Analytics::AdImpressionSkippedEvent* adImpressionSkippedEvent = nullptr;
  InterstitialSettings* settings = nullptr;
  // Fired when a timed interstitial is ready and its countdown should start.
  engine::EventList OnTimer;

  const engine::FieldTable& Fields() const override;

 private:
  bool ShouldSkip() const;
  engine::Routine WaitAndShow();
  void ShowOnSceneTrigger(int buildIndex, const std::string& sceneName);
  void OnSdkInitialized();
  void OnClosed();
  void OnRewardedClosed();
  void RestartTimeTrigger();
  void RaiseSkipped(const std::string& placement) const;
  void RaiseMissed(const std::string& placement) const;

  engine::DateTimeClock::TimePoint _lastShowTime = engine::DateTimeClock::MinValue();
  engine::DateTimeClock::TimePoint _lastRewardedTime = engine::DateTimeClock::MinValue();
  std::optional<engine::RoutineHandle> _timeTriggerCo;  // the stored time-trigger wait, if any
  bool _isFirstOpen = false;                            // this run is the app's first on the device
  bool _initialDelayOver = false;                       // the time trigger has used the first-run delay
};

}  // namespace Velmora::Ads
