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

 private:
  void VideoPlayerOnLoopPointReached(engine::VideoPlayer& source);
  engine::Routine WaitForRemoteConfig();
  engine::Routine WatchSplashClip();

  bool _remoteConfigInitialized = false;  // set once Initialize has called back
  bool _clipEndReported = false;          // the clip's end has come, or been assumed
};

}  // namespace Velmora
