// The boot sequence: splash clip, remote-config start, the wait for both, the ad SDK start and
// scene 1, and the watch over a clip that never reports its end.
#include "framework/boot/VelmoraInitializationManager.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "framework/ads/VelmoraAds.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/game_analytics.h"

namespace Velmora {
namespace {
std::string Seconds(double s) {
  std::ostringstream out;
  out << s;
  return out.str();
}
}  // namespace

void VelmoraInitializationManager::Awake() {
  services::GameAnalytics::Instance().Initialize();
  if (!videoPlayer) {
    engine::Log::Warn("The boot has no splash clip; going on without it");
    _clipEndReported = true;
    StartRoutine(WaitForRemoteConfig());
    return;
  }
  videoPlayer->AddEndListener([self = engine::Ref<VelmoraInitializationManager>(this)] {
    if (self && self->videoPlayer) self->VideoPlayerOnLoopPointReached(*self->videoPlayer);
  });
  videoPlayer->Play();
  StartRoutine(WatchSplashClip());
}

void VelmoraInitializationManager::Start() {
  if (!remoteConfig) {
    engine::Log::Warn("The boot has no remote-config asset; going on without remote values");
    _remoteConfigInitialized = true;
    return;
  }
  remoteConfig->Initialize([self = engine::Ref<VelmoraInitializationManager>(this)] {
    if (self) self->_remoteConfigInitialized = true;
  });
}

void VelmoraInitializationManager::VisitRefs(engine::CloneMap& map) { map(videoPlayer); }

void VelmoraInitializationManager::VideoPlayerOnLoopPointReached(engine::VideoPlayer& /*source*/) {
  _clipEndReported = true;
  StartRoutine(WaitForRemoteConfig());
}

engine::Routine VelmoraInitializationManager::WaitForRemoteConfig() {
  engine::Log::Write("Waiting for remote config initialization");
  while (!_remoteConfigInitialized) co_await engine::NextFrame();
  engine::Log::Write("Remote config initialization completed");
  if (waitForFetch) co_await WaitForFetch();
  Ads::VelmoraAds::Initialize();
  engine::World::Current().scenes().LoadScene(1);
}

engine::Routine VelmoraInitializationManager::WaitForFetch() {
  if (!remoteConfig || !remoteConfig->FetchPending()) co_return;
  using Clock = std::chrono::steady_clock;
  const auto limit = std::chrono::milliseconds(std::max(0, remoteConfig->fetchTimeoutMs));
  const auto until = Clock::now() + limit;
  // The fetch's end reaches the main thread at the start of a frame: one frame at a time, each
  // held to its length in real time, until it has come or the time-out has passed.
  while (remoteConfig->FetchPending() && Clock::now() < until) {
    const auto frame = std::chrono::duration<double>(engine::World::Current().time().unscaledDeltaTime);
    std::this_thread::sleep_for(
        std::min<Clock::duration>(std::chrono::duration_cast<Clock::duration>(frame), until - Clock::now()));
    co_await engine::NextFrame();
  }
  if (remoteConfig->FetchPending())
    engine::Log::Warn("The remote config fetch did not come back within " + Seconds(limit.count() / 1000.0) +
                      " s; the boot goes on with the values it has");
}

engine::Routine VelmoraInitializationManager::WatchSplashClip() {
  const double limit = videoPlayer->length + std::max(0.0f, splashGraceSeconds);
  co_await engine::WaitRealtime(limit);
  if (_clipEndReported || !videoPlayer) co_return;
  engine::Log::Warn("The splash clip did not report its end within " + Seconds(limit) + " s; the boot goes on");
  VideoPlayerOnLoopPointReached(*videoPlayer);
}

}  // namespace Velmora
