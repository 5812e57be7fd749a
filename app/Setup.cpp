#include "app/Setup.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/TuningOptions.h"
#include "framework/ads/RewardedAdUnit.h"
#include "framework/ads/VelmoraAds.h"
#include "framework/boot/BootScenes.h"
#include "game/control/AlterSceneBuilder.h"
#include "game/control/AutoPlayer.h"
#include "game/control/MainSceneBuilder.h"
#include "game/control/OpenFloor.h"
#include "game/line/RunTally.h"
#include "platform/ad_mediation.h"
#include "platform/engine.h"
#include "platform/engine/DateTimeClock.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/RemoteConfigClient.h"
#include "platform/services/SaveNotice.h"
#include "platform/services/SimulatedAdNetwork.h"

void PrepareDataFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  auto fail = [&dir](const std::string& why) {
    throw DataFolderError("data folder " + dir + " cannot be used: " + why);
  };
  std::error_code error;
  const fs::file_status status = fs::status(dir, error);
  if (fs::exists(status) && !fs::is_directory(status)) fail("it is not a folder");
  if (!fs::exists(status) && !fs::create_directories(dir, error) && error)
    fail("it cannot be created (" + error.message() + ")");
  if (::access(dir.c_str(), R_OK | X_OK) != 0)
    fail("it cannot be read (" + std::generic_category().message(errno) + ")");
}

void SetLogLevels(const Options& options) {
  const engine::LogLevel fallback = options.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info;
  engine::Log::SetThreshold(engine::Log::LevelNamed(options.logLevel).value_or(fallback));
  engine::Log::SetVerbose(options.verbose);
}

void StartLog(const Options& options) {
  SetLogLevels(options);
  engine::Log::SetFileLimit(options.logLimit);
  std::error_code error;
  std::filesystem::create_directories(options.logDir, error);
  if (error) {
    engine::Log::Error("Log folder " + options.logDir + " cannot be made (" + error.message() +
                       "); this run keeps no log file");
    return;
  }
  engine::Log::SetFile(options.logDir + "/factory.log");
}

void StartServices(const Options& options) {
  // Without a data folder (a simulation run in memory) nothing writes JSON lines.
  if (!options.dataDir.empty()) services::InstallDesktopServices(options.dataDir, {}, options.logLimit);
  // In a window a player's shown ad waits for the overlay's Close button; with nobody to press it
  // (headless, simulator, screenshot and autoplay runs) it closes by itself after its length.
  const bool playerCloses = !options.headless && options.screenshot.empty() && !options.autoplay;
  services::InstallSimulatedAdNetwork(options.ads, !playerCloses);
  services::InstallRemoteConfigClient(options.remoteConfig, options.caFile, options.refetch);
  StartTuning(options.sets);
}

void AddAdOverlay(engine::World& world) {
  if (auto* network = dynamic_cast<services::SimulatedAdNetwork*>(&services::AdMediation::Instance()))
    services::AdOverlay::Create(world, *network);
}

void AddSaveNotice(engine::World& world) { services::SaveNotice::Create(world); }

AutoPlayer& AddAutoPlayer(engine::World& world, const AutoPlayPolicy& policy) {
  engine::GameObject& o = world.CreateObject("AutoPlayer");
  world.DontDestroyOnLoad(o);
  auto& bot = o.AddComponent<AutoPlayer>(policy);
  bot.SetAdLayer([] {
    if (!Velmora::Ads::VelmoraAds::_instance()) return false;
    const auto& unit = engine::Assets::Get<Velmora::Ads::RewardedAdUnit>("RewardedAdUnit");
    return services::AdMediation::Instance().IsReady(services::AdFormat::Rewarded, unit.adUnitId);
  });
  return bot;
}

namespace {
constexpr int kMainSceneIndex = 2;  // after the boot scene (0) and the chooser (1)
constexpr int kAlterSceneIndex = 3;
}  // namespace

void RegisterScenes(engine::World& world, const Options& options) {
  // On the fixed clock the splash passes in a moment of real time; the boot then waits for the
  // fetch as a phone's splash lets it, so that the first run already plays the served values.
  const bool fixedClock = options.headless || !options.screenshot.empty();
  Velmora::GameOps::RegisterBootScenes(world.scenes(), fixedClock);
  MainSceneBuilder::Register(world.scenes(), kMainSceneIndex);
  AlterSceneBuilder::Register(world.scenes(), kAlterSceneIndex);
}

void LoadFirstScene(engine::World& world, const Options& options) {
  if (!options.scene.empty() && world.scenes().Has(options.scene))
    world.scenes().LoadSceneNow(options.scene);
  else  // the boot scene leads through scene 1 to the main scene
    world.scenes().LoadSceneNow(0);
}

DateTimeFollowsWorld::DateTimeFollowsWorld(engine::World& world) {
  const engine::DateTimeClock::TimePoint start = engine::DateTimeClock::Now();
  const double startRealtime = world.time().realtime;
  engine::DateTimeClock::SetSource([&world, start, startRealtime] {
    const std::chrono::duration<double> since(world.time().realtime - startRealtime);
    return start + std::chrono::duration_cast<engine::DateTimeClock::TimePoint::duration>(since);
  });
}

DateTimeFollowsWorld::~DateTimeFollowsWorld() { engine::DateTimeClock::SetSource({}); }

std::string SummaryLine(engine::World& world) {
  const std::optional<FloorSnapshot> floor = OpenFloorSnapshot();
  // Saved means kept: not a store that cannot write, nor a last frame still on its way to the disk.
  const bool saved = !world.prefs().savingUnavailable() && !world.prefs().writePending();
  if (!floor) return engine::Json{{"factory", nullptr}, {"saved", saved}}.dump();
  engine::Json line;
  // People count factories from 1, as the game shows them; the save keeps FactoryValue from 0.
  line["factory"] = floor->factory + 1;
  // Only the alternate floor says which it is: readers of the main scene's line know its keys.
  if (floor->kind == FloorSnapshot::Kind::Alternate) line["floor"] = "alternate";
  line["money"] = floor->money;
  line["moneyPer"] = floor->moneyPer;
  // The stands the player sees: the save keeps the index of the last one built.
  line["stands"] = floor->stands + 1;
  line["workers"] = floor->workers.list();
  line["prices"] = {{"worker", floor->prices.worker}, {"merge", floor->prices.merge}, {"stand", floor->prices.stand}};
  line["spawned"] = RunTally::spawned();
  line["boxes"] = RunTally::boxes();
  line["earned"] = RunTally::earned();
  line["saved"] = saved;
  return line.dump();
}
