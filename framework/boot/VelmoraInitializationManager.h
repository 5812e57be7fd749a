// The boot controller: plays the splash clip and starts remote configuration; once the clip has
// ended and remote configuration has called back, it starts the ad SDK and loads scene 1.
#pragma once

#include "framework/remoteconfig/RemoteConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Render.h"

namespace Velmora {

class VelmoraInitializationManager : public engine::ComponentOf<VelmoraInitializationManager> {
 public:
  // Initialises game analytics, listens for the clip's end and starts the clip.
  void Awake() override;
  // Starts remote configuration.
  void Start() override;
  void VisitRefs(engine::CloneMap& map) override;

  GameOps::RemoteConfig* remoteConfig = nullptr;  // the remote-configuration asset
  engine::VideoPlayer* videoPlayer = nullptr;     // plays the splash clip
  // A clip that has not reported its end this long after its length is taken as ended, so a
  // broken clip cannot hold the boot forever.
  float splashGraceSeconds = 2;
  // On a clock that runs faster than real time (headless, screenshots) the splash ends long before
  // any fetch can come back. With this set, the boot after the splash also waits for the fetch that
  // remote configuration started, at most its fetch time-out of real time, as a phone's splash in
  // real time does; each waiting frame lasts its own length of real time, so the game clock sees
  // the wait as a phone's would.
  bool waitForFetch = false;

 private:
  void VideoPlayerOnLoopPointReached(engine::VideoPlayer& source);
  engine::Routine WaitForRemoteConfig();
  engine::Routine WatchSplashClip();
  engine::Routine WaitForFetch();

  bool _remoteConfigInitialized = false;  // set once Initialize has called back
  bool _clipEndReported = false;          // the clip's end has come, or been assumed
};

}  // namespace Velmora
