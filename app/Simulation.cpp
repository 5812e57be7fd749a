#include "app/Simulation.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/Setup.h"
#include "app/SimRunsFile.h"
#include "app/TuningOptions.h"
#include "game/control/AutoPlayPolicy.h"
#include "game/control/OpenFloor.h"
#include "game/line/RunTally.h"
#include "game/line/Tier.h"
#include "platform/ad_mediation.h"
#include "platform/engine.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/host.h"
#include "platform/remote_config_service.h"
#include "platform/services/RemoteConfigClient.h"

namespace {
const char* FormatName(services::AdFormat f) {
  switch (f) {
    case services::AdFormat::Interstitial: return "interstitial";
    case services::AdFormat::Rewarded: return "rewarded";
    case services::AdFormat::Banner: return "banner";
  }
  return "?";
}

// Watches the open floor once per frame through its snapshot: purchases as its tallies grow,
// milestones as its counts do.
class Observer {
 public:
  explicit Observer(SimRun& run) : run_(run) {}

  void Frame(double minute, engine::World& world) {
    const std::optional<FloorSnapshot> f = OpenFloorSnapshot();
    if (!f) return;
    const int factory = f->factory;
    // Remote values may order more factories than the content: the run keeps a row for each.
    if (static_cast<size_t>(factory) >= run_.factoryUnlock.size())
      run_.factoryUnlock.resize(static_cast<size_t>(factory) + 1);
    if (!run_.factoryUnlock[static_cast<size_t>(factory)]) run_.factoryUnlock[static_cast<size_t>(factory)] = minute;
    // The factory number moves on a frame before the switch reloads the scene, and only a scene
    // load makes a new floor, whose tallies start again from zero. A floor's first frame, or its
    // first with a new number, only sets the baselines.
    const int load = world.scenes().loadCount();
    if (factory != factory_ || load != load_) {
      if (load != load_) paid_ = {};
      factory_ = factory;
      load_ = load;
      stand_ = f->stands;
      return;
    }
    const std::pair<const char*, int64_t> bought[3] = {
        {"worker", f->paid.workers - paid_.workers},
        {"merge", f->paid.merges - paid_.merges},
        {"stand", f->paid.stands - paid_.stands},
    };
    for (const auto& [kind, count] : bought)
      if (count > 0) {
        run_.purchases[kind] += count;
        if (minute <= 60 && minute - lastPurchase_ > run_.longestWaitFirstHour) {
          run_.longestWaitFirstHour = minute - lastPurchase_;
          run_.longestWaitEndedAt = minute;
        }
        lastPurchase_ = minute;
      }
    paid_ = f->paid;
    if (f->stands > stand_) {
      stand_ = f->stands;
      run_.stands.emplace_back("f" + std::to_string(factory + 1) + "s" + std::to_string(stand_ + 1), minute);
    }
    for (size_t k = firstTiersSeen_; k < f->workers.size() && k < run_.firstTier.size(); ++k)
      if (f->workers[k] > 0 && !run_.firstTier[k]) run_.firstTier[k] = minute;
    // The tiers below the first one not seen yet need no more looks.
    while (firstTiersSeen_ < run_.firstTier.size() && run_.firstTier[firstTiersSeen_]) ++firstTiersSeen_;
  }

  void Sample(double minute, engine::World& world) {
    const std::optional<FloorSnapshot> f = OpenFloorSnapshot();
    SimSample s;
    s.minute = minute;
    s.factory = f ? f->factory : 0;
    s.money = f ? f->money : 0;
    s.incomePerSecond = (RunTally::earned() - earnedAtLastSample_) / 60.0;
    earnedAtLastSample_ = RunTally::earned();
    s.factoryIncome.resize(run_.factoryUnlock.size());
    for (size_t i = 0; i < s.factoryIncome.size(); ++i)
      s.factoryIncome[i] = engine::PlayerPrefs::GetFloat("MoneyPer_" + std::to_string(i));
    if (f && static_cast<size_t>(s.factory) < s.factoryIncome.size())
      s.factoryIncome[static_cast<size_t>(s.factory)] = static_cast<double>(f->moneyPer);
    for (const auto& object : world.objects().objects())
      if (object && object->activeInHierarchy()) ++s.activeObjects;
    run_.samples.push_back(s);
  }

 private:
  SimRun& run_;
  int factory_ = -1;
  int load_ = -1;              // the scene load that made the floor watched
  FloorSnapshot::Tally paid_;  // its paid purchases seen so far
  int stand_ = 0;
  size_t firstTiersSeen_ = 0;  // the tiers from Operator on whose first worker has stood
  double lastPurchase_ = 0;
  double earnedAtLastSample_ = 0;
};

// The values are fetched here, before the first frame, so that the main scene's groups always load
// them and the boot scene's own fetch is not yet due. The boot on the fixed clock would also wait
// for its fetch, but for as many frames as the source takes in real time; fetched here, a run plays
// the same frames for a seed however fast the source answers. The fetch ignores the minimum
// interval, so that a run on an earlier run's data folder plays the file as it is now. A source
// that cannot be read ends the run with its reason instead of playing the content's values.
void ActivateRemoteValues(engine::World& world, const std::string& source) {
  if (source.empty()) return;
  auto& service = services::RemoteConfigService::DefaultInstance();
  services::ConfigSettings settings;
  settings.minimumFetchIntervalInMilliseconds = 0;
  service.SetConfigSettings(settings);
  const auto fetched = service.FetchAndActivate();
  while (!fetched.IsCompleted()) {
    world.mainThread().RunPosted();  // the fetch reports through the main thread
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (fetched.IsFaulted())
    throw engine::ContentError("remote config " + source + " cannot be used (" + fetched.Error() + ")");
}

// The hash of the values the run plays from remote config, fetched or kept in the save; empty when
// it plays the authored settings.
std::string RemoteValuesHash(engine::World& world) {
  const std::string active = world.prefs().GetString(services::RemoteConfigClient::kActiveValuesKey);
  return active.empty() || active == "{}" ? std::string() : Sha256Hex(active);
}
}  // namespace

SimRun RunSimulation(const SimOptions& options, unsigned seed, const std::function<void(double)>& progress) {
  Options game = options.game;
  game.headless = true;
  game.autoplay = true;
  game.seed = seed;

  if (!game.dataDir.empty()) PrepareDataFolder(game.dataDir);
  // Everything the run changes (the game's state, the settings assets, the services, the date-time)
  // is its world's: runs one after another or side by side on threads do not see each other.
  engine::World world;
  // The run's rows are one a factory of the content's level order, an asset: read in the run's
  // own world, never in the store that threads outside any world share.
  SimRun run;
  run.seed = seed;
  run.minutes = options.minutes;
  const DateTimeFollowsWorld clock(world);
  if (game.dataDir.empty())
    world.SetPrefs(engine::MakeMemoryPreferenceStore());
  else
    world.SetPrefs(engine::SqlitePreferenceStore::Open(game.dataDir + "/prefs.db"));
  StartServices(game);
  ActivateRemoteValues(world, game.remoteConfig);
  run.remoteValues = RemoteValuesHash(world);
  auto& ads = services::AdMediation::Instance();
  for (auto format : {services::AdFormat::Interstitial, services::AdFormat::Rewarded, services::AdFormat::Banner})
    ads.AddRevenuePaidHandler(format, [&run, format](const std::string&, const services::AdInfo& info) {
      ++run.adsShown[FormatName(format)];
      run.adRevenue += info.revenue;
    });
  RegisterScenes(world, game);
  AddAutoPlayer(world, AutoPlayPolicy::Of(options.style, seed));
  LoadFirstScene(world, game);

  engine::HeadlessRunner host(world);
  Observer observer(run);
  const int64_t framesPerMinute = static_cast<int64_t>(std::llround(60.0 / host.dt()));
  const int64_t total = static_cast<int64_t>(std::llround(options.minutes * framesPerMinute));
  host.StopAfterFrames(total);
  const auto start = std::chrono::steady_clock::now();
  engine::RunLoop(host, [&] {
    const int64_t frame = host.framesRun();
    const double minute = static_cast<double>(frame) / static_cast<double>(framesPerMinute);
    observer.Frame(minute, world);
    if (frame % framesPerMinute == 0) {
      observer.Sample(minute, world);
      if (progress) progress(static_cast<double>(frame) / static_cast<double>(total));
    }
  });
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.earnedWorkers = RunTally::earnedBy(RunTally::Source::Workers);
  run.earnedBoxes = RunTally::earnedBy(RunTally::Source::Boxes);
  run.earnedIdle = RunTally::earnedBy(RunTally::Source::Idle);
  run.spawned = RunTally::spawned();
  run.boxes = RunTally::boxes();
  // Every run writes the same document (one configuration); each replaces the file whole.
  if (std::string why; !game.exportConfig.empty() && !WriteExportedConfig(game.exportConfig, why))
    throw std::runtime_error(why);
  return run;
}
