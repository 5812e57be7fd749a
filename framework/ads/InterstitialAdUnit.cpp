// The interstitial unit's triggers, pacing and SDK handlers.
#include "framework/ads/InterstitialAdUnit.h"

#include <algorithm>

#include "framework/ads/VelmoraAds.h"
#include "platform/ad_mediation.h"
#include "platform/engine/AssetField.h"
#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace Velmora::Ads {
namespace {
using services::AdFormat;
using services::AdMediation;

// kTimeTrigger is a prefix of kTimeTriggerStart, and Show relies on that to recognise timer
// requests. A scene placement starts differently, so it never matches.
constexpr const char* kTimeTriggerStart = "TIME_TRIGGER_START";
constexpr const char* kTimeTrigger = "TIME_TRIGGER";
constexpr const char* kSceneTransition = "SCENE_TRANSITION_";
// A request this close to the end of the interval is let through: 28 s of a 30 s threshold.
constexpr double kPacingSlackSeconds = 2;
// The range the project allows for the spacing; outside it the time trigger would spin or stall.
constexpr float kMinFrequency = 30, kMaxFrequency = 120;

// Writes the clamped value back into the settings asset, so WaitAndShow and ShouldSkip both work
// with it: 10 becomes 30, 300 becomes 120, and 45 returns early without a warning.
void ClampFrequency(InterstitialSettings& s) {
  const float clamped = std::clamp(s.frequencyThreshold, kMinFrequency, kMaxFrequency);
  if (clamped == s.frequencyThreshold) return;
  engine::Log::Warn("Interstitial frequencyThreshold " + std::to_string(s.frequencyThreshold) +
                    " is outside 30 to 120 s; using " + std::to_string(clamped));
  s.frequencyThreshold = clamped;
}

// Describes the nested trigger struct by hand as one JSON object with two switches, through a
// writer and a reader.
engine::FieldInfo SceneTriggerField() {
  return engine::FieldInfo{
      "sceneTrigger", "SceneTrigger",
      [](const engine::SettingsAsset& a) {
        const auto& t = static_cast<const InterstitialAdUnit&>(a).sceneTrigger;
        return engine::Json{{"enabled", t.enabled}, {"ignoreInitialScene", t.ignoreInitialScene}};
      },
      [](engine::SettingsAsset& a, const engine::Json& j, bool dryRun) {
        if (!j.is_object()) return false;
        // Works on a copy, so a bad second key cannot leave the first one half applied. A key that
        // is absent keeps the unit's current value, and a dry run only reports whether the input
        // is valid.
        SceneTrigger t = static_cast<InterstitialAdUnit&>(a).sceneTrigger;
        if (j.contains("enabled") && !engine::field::From(j["enabled"], t.enabled)) return false;
        if (j.contains("ignoreInitialScene") && !engine::field::From(j["ignoreInitialScene"], t.ignoreInitialScene))
          return false;
        if (!dryRun) static_cast<InterstitialAdUnit&>(a).sceneTrigger = t;
        return true;
      }};
}
}  // namespace

// Starts from the base class's table, so the unit identifier is read and written along with the
// fields added here.
const engine::FieldTable& InterstitialAdUnit::Fields() const {
  static const engine::FieldTable table(
      FullScreenAdUnit::Fields(),
      {
          SceneTriggerField(),
          engine::Field("autoShow", &InterstitialAdUnit::autoShow),
          engine::Field("skipAfterRewarded", &InterstitialAdUnit::skipAfterRewarded),
          engine::AssetField("adImpressionEvent", &InterstitialAdUnit::adImpressionEvent),
          engine::AssetField("adImpressionMissedEvent", &InterstitialAdUnit::adImpressionMissedEvent),
          engine::AssetField("adImpressionSkippedEvent", &InterstitialAdUnit::adImpressionSkippedEvent),
          engine::AssetField("settings", &InterstitialAdUnit::settings),
      });
  return table;
}

// ---- enabling and SDK handlers ---------------------------------------------------------------

void InterstitialAdUnit::OnEnable() {
  if (!settings) {
    engine::Log::Warn("Interstitial unit " + name + " names no settings; using the defaults of InterstitialSettings");
    settings = &engine::Assets::Get<InterstitialSettings>("InterstitialSettings");
  }
  // Comes after the fallback, which guarantees a settings object, and before any wait or pacing
  // check reads the threshold.
  ClampFrequency(*settings);
  // The key's presence, not its value, marks a device that has run the app before.
  if (!engine::PlayerPrefs::HasKey(kFirstOpenKey)) {
    // Stays true for the whole run, while the key is saved at once, so the next launch counts as a
    // returning one even if this run ends before an ad is shown.
    _isFirstOpen = true;
    engine::PlayerPrefs::SetInt(kFirstOpenKey, 1);
    engine::PlayerPrefs::Save();
  } else {
    _isFirstOpen = false;
  }
  AdMediation& sdk = AdMediation::Instance();
  sdk.AddHiddenHandler(AdFormat::Interstitial, [this](const std::string&, const services::AdInfo&) { OnClosed(); });
  // The count goes up before the wait is computed, so the first failure waits 2 s, the second 4 s,
  // and the sixth and later ones 64 s. A successful load sets it back to zero.
  sdk.AddLoadFailedHandler(AdFormat::Interstitial, [this](const std::string&, const services::AdError&) {
    retryAttempts += 1;
    VelmoraAds::Run(WaitAndLoad());
  });
  sdk.AddHiddenHandler(AdFormat::Rewarded, [this](const std::string&, const services::AdInfo&) { OnRewardedClosed(); });
  sdk.AddLoadedHandler(AdFormat::Interstitial,
                       [this](const std::string&, const services::AdInfo&) { retryAttempts = 0; });
  // The first Load happens in OnSdkInitialized, so the load handlers above are registered before
  // its result can arrive.
  sdk.AddInitializedHandler([this] { OnSdkInitialized(); });
}

void InterstitialAdUnit::OnSdkInitialized() {
  if (sceneTrigger.enabled)
    engine::World::Current().scenes().AddUnloadedListener(
        [this](int buildIndex, const std::string& name) { ShowOnSceneTrigger(buildIndex, name); });
  // The handle is stored only with autoShow; without it RestartTimeTrigger finds nothing to
  // restart.
  if (autoShow) _timeTriggerCo = VelmoraAds::Run(WaitAndShow());
  Load();
  engine::Log::Write("Initialized Ad Unit: " + adUnitId);
}

// Requests the next ad as soon as one closes. The interval counts from the closing, so the time an
// ad spends on screen is not part of it.
void InterstitialAdUnit::OnClosed() {
  Load();
  _lastShowTime = engine::DateTimeClock::Now();
  RestartTimeTrigger();
}

// Kept apart from _lastShowTime because ShouldSkip counts a rewarded ad only when
// skipAfterRewarded is set. The stored timer restarts either way.
void InterstitialAdUnit::OnRewardedClosed() {
  _lastRewardedTime = engine::DateTimeClock::Now();
  RestartTimeTrigger();
}

void InterstitialAdUnit::RestartTimeTrigger() {
  if (!_timeTriggerCo) return;
  // The old wait is stopped first, or it would still fire in the middle of the new interval.
  VelmoraAds::Stop(*_timeTriggerCo);
  _timeTriggerCo = VelmoraAds::Run(WaitAndShow());
}

void InterstitialAdUnit::Load() { AdMediation::Instance().Load(AdFormat::Interstitial, adUnitId); }

// ---- triggers --------------------------------------------------------------------------------

void InterstitialAdUnit::ShowOnSceneTrigger(int buildIndex, const std::string& sceneName) {
  // The listener runs on unload, so the index and name belong to the scene being left; index 0 is
  // the initial scene.
  if (sceneTrigger.ignoreInitialScene && buildIndex == 0) return;
  Show(kSceneTransition + sceneName);
}

// Waits once and makes one request; it does not loop. The next wait is started by a closing ad or
// by a skipped timer request.
engine::Routine InterstitialAdUnit::WaitAndShow() {
  double wait = settings->frequencyThreshold;
  if (autoShow && _isFirstOpen && !_initialDelayOver) {
    wait = settings->initialDelay;
    // Set before the wait, so a timer restarted during the initial delay already uses the normal
    // threshold. With a delay of 90 and a threshold of 30, the first wait is 90 s and later ones
    // are 30 s.
    _initialDelayOver = true;
  }
  co_await engine::WaitSeconds(wait);
  Show(kTimeTriggerStart);
}

// Every request ends in one of four ways: skipped and reported, announced through OnTimer, handed
// to the SDK, or reported as missed.
void InterstitialAdUnit::Show(const std::string& placement) {
  if (ShouldSkip()) {
    RaiseSkipped(placement);
    // The time trigger waits another interval; this wait is not the stored one.
    if (placement.rfind(kTimeTrigger, 0) == 0) VelmoraAds::Run(WaitAndShow());
    return;
  }
  AdMediation& sdk = AdMediation::Instance();
  if (sdk.IsReady(AdFormat::Interstitial, adUnitId)) {
    // A due timer with an ad ready only notifies the OnTimer listeners; nothing is shown from this
    // branch, and the ad stays loaded for a request with another placement.
    if (placement == kTimeTriggerStart) {
      OnTimer.Invoke();
      return;
    }
    // Set before the SDK call, so the channel already carries the placement when the ad starts.
    if (adImpressionEvent) adImpressionEvent->placement = placement;
    sdk.Show(AdFormat::Interstitial, adUnitId, placement);
    return;
  }
  // Nothing was ready, so another load is requested for a later attempt, and this one counts as
  // missed and not as skipped.
  Load();
  RaiseMissed(placement);
}

// The switch, the scene list and the first-open delay come before the spacing, so each of them
// blocks a request however long ago the last ad closed.
bool InterstitialAdUnit::ShouldSkip() const {
  if (settings->disabled) return true;
  const engine::SceneManager& scenes = engine::World::Current().scenes();
  for (int index : settings->skipScenes)
    if (index == scenes.activeBuildIndex()) {
      engine::Log::Write("Skipping Interstitial On Scene: " + scenes.activeName());
      return true;
    }
  // Measured from app start, apart from the timer, so scene requests are held back during the
  // first run's delay too.
  if (_isFirstOpen && engine::Time::realtimeSinceStartup() < settings->initialDelay) {
    engine::Log::Write("Skipping Interstitial: First Open Delay");
    return true;
  }
  engine::DateTimeClock::TimePoint reference = _lastShowTime;
  // The later closing counts. With a threshold of 30, an interstitial closed 40 s ago and a
  // rewarded ad closed 20 s ago, the elapsed time is 20, and 20 + 2 < 30 skips; with
  // skipAfterRewarded off it is 40 and the request passes.
  if (skipAfterRewarded && _lastShowTime < _lastRewardedTime) reference = _lastRewardedTime;
  const double elapsed = engine::DateTimeClock::SecondsBetween(reference, engine::DateTimeClock::Now());
  return elapsed + kPacingSlackSeconds < settings->frequencyThreshold;
}

// ---- reports ---------------------------------------------------------------------------------

void InterstitialAdUnit::RaiseSkipped(const std::string& placement) const {
  // The channel is optional: without one the skip is only logged, and Show carries on as usual.
  if (!adImpressionSkippedEvent)
    return engine::Log::Warn("Interstitial skip not reported: " + name + " has no skipped channel");
  adImpressionSkippedEvent->Raise(Analytics::AdImpressionSkippedEventData(placement, adUnitId), false, "");
}

void InterstitialAdUnit::RaiseMissed(const std::string& placement) const {
  if (!adImpressionMissedEvent)
    return engine::Log::Warn("Interstitial miss not reported: " + name + " has no missed channel");
  adImpressionMissedEvent->Raise(Analytics::AdImpressionMissedEventData(placement, adUnitId), false, "");
}

}  // namespace Velmora::Ads
