#include "app/Setup.h"

#include <memory>

#include "game/control/AutoPlayer.h"
#include "game/control/GameManager.h"
#include "game/control/MainSceneBuilder.h"
#include "game/control/RunTally.h"
#include "game/factory/FactoryManager.h"
#include "platform/engine.h"
#include "platform/remote_config_service.h"

void StartServices(const Options& options) {
  if (!options.remoteConfig.empty())
    services::RemoteConfigService::SetDefaultInstance(services::StaticRemoteConfigService::FromFile(options.remoteConfig));
}

namespace {
constexpr int kMainSceneIndex = 2;  // after the boot scene (0) and the chooser (1)
}

void RegisterScenes(engine::World& world, const Options& /*options*/) {
  MainSceneBuilder::Register(world.scenes(), kMainSceneIndex);
}

void LoadFirstScene(engine::World& world, const Options& options) {
  if (!options.scene.empty() && world.scenes().Has(options.scene))
    world.scenes().LoadSceneNow(options.scene);
  else  // until the boot scene exists, the game starts straight in the main scene
    world.scenes().LoadSceneNow(MainSceneBuilder::kName);
}

namespace {
// The bot lives on a persistent object, so that it plays on across factory switches.
engine::Ref<AutoPlayer> g_bot;
}  // namespace

void BeforeFrame(engine::World& world, const Options& options) {
  if (!options.autoplay || g_bot) return;
  engine::GameObject& o = world.CreateObject("AutoPlayer");
  world.DontDestroyOnLoad(o);
  g_bot.Reset(&o.AddComponent<AutoPlayer>(AutoPlayPolicy::Of(AutoPlayPolicy::Style::Greedy, options.seed)));
}

std::string SummaryLine(engine::World& /*world*/) {
  const GameManager* gm = GameManager::Instance;
  const FactoryManager* f = gm ? gm->_currentFactory : nullptr;
  if (!f) return engine::Json{{"factory", nullptr}}.dump();
  engine::Json line;
  line["factory"] = gm->FactoryValue;
  line["money"] = f->money;
  line["moneyPer"] = f->moneyPer;
  line["stands"] = f->StandValue;
  line["workers"] = {f->OpCount, f->OpMacCount, f->OpLaserCount, f->OpHexaCount, f->OpPressCount, f->OpTermalCount};
  line["prices"] = {{"worker", f->_currentOpPrice}, {"merge", f->_currentUpPrice}, {"stand", f->_currentStandPrice}};
  line["spawned"] = RunTally::spawned();
  line["boxes"] = RunTally::boxes();
  line["earned"] = RunTally::earned();
  return line.dump();
}
