#include "app/Setup.h"

#include <memory>

#include "platform/engine.h"
#include "platform/remote_config_service.h"

void StartServices(const Options& options) {
  if (!options.remoteConfig.empty())
    services::RemoteConfigService::SetDefaultInstance(services::StaticRemoteConfigService::FromFile(options.remoteConfig));
}

void RegisterScenes(engine::World& world, const Options& /*options*/) {
  world.scenes().Register(0, "Empty", [] {});
}

void LoadFirstScene(engine::World& world, const Options& options) {
  if (!options.scene.empty() && world.scenes().Has(options.scene))
    world.scenes().LoadSceneNow(options.scene);
  else
    world.scenes().LoadSceneNow(0);
}

void BeforeFrame(engine::World& /*world*/, const Options& /*options*/) {}

std::string SummaryLine(engine::World& world) {
  return engine::Json{{"frames", world.time().frameCount}}.dump();
}
