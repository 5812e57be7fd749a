// Speed of the simulator, reported as a multiple of real time: one hour of play on the full line
// (products, triggers, the bot) at the fixed 1/60 s step for each bot, and ten hours of each
// against their budget; an hour on a full factory (the last factory with every stand built and all
// 28 slots holding a Termal), seeded through the save, its frame cost against its budget; a first
// hour on a save folder against one in memory; and a batch of runs spread over the cores against
// one run alone. A figure with a budget prints both, and its label says whether it is within.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/SimArgs.h"
#include "app/SimJobs.h"
#include "app/Simulation.h"
#include "game/line/Tier.h"
#include "platform/engine/Log.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace {
constexpr double kMinutes = 60;

double Speedup(const SimRun& run) { return run.minutes * 60 / run.wallSeconds; }

// Prints the budget beside the figure it bounds and labels the run with the verdict. atMost: the
// budget is a ceiling, else a floor.
void Budget(benchmark::State& state, const std::string& figure, double budget, bool atMost,
            const std::string& label = {}) {
  const double value = state.counters[figure];
  state.counters[figure + "_budget"] = budget;
  const bool within = atMost ? value <= budget : value >= budget;
  state.SetLabel((label.empty() ? "" : label + ": ") + figure + (within ? " within budget" : " over budget"));
}

// The run's own counters: speed, frame cost, and the cost per active object.
// check: empty when the run played the case meant, else why not.
void Measure(benchmark::State& state, const SimOptions& options, const std::function<void()>& beforeRun = {},
             const std::function<std::string(const SimRun&)>& check = {}) {
  engine::Log::SetQuiet(true);
  double wall = 0, played = 0, activeObjects = 0, samples = 0;
  int64_t spawned = 0;
  for (auto _ : state) {
    if (beforeRun) {
      state.PauseTiming();
      beforeRun();
      state.ResumeTiming();
    }
    const SimRun run = RunSimulation(options, 1, {});
    if (const std::string wrong = check ? check(run) : std::string(); !wrong.empty()) {
      state.SkipWithError(wrong.c_str());
      return;
    }
    wall += run.wallSeconds;
    played += run.minutes * 60;
    spawned += run.spawned;
    for (const SimSample& s : run.samples) activeObjects += s.activeObjects, samples += 1;
  }
  state.counters["speedup_x_realtime"] = played / wall;
  state.counters["frame_us"] = wall / (played * 60) * 1e6;
  state.counters["active_objects"] = activeObjects / samples;
  state.counters["ns_per_active_object"] = wall / (played * 60) * 1e9 / (activeObjects / samples);
  state.counters["products"] = static_cast<double>(spawned) / static_cast<double>(state.iterations());
}

void BM_SimulatedHour(benchmark::State& state) {
  SimOptions options;
  options.minutes = kMinutes;
  options.style = static_cast<AutoPlayPolicy::Style>(state.range(0));
  state.SetLabel(AutoPlayPolicy::NameOf(options.style));
  Measure(state, options);
}
BENCHMARK(BM_SimulatedHour)
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Greedy))
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Tapper))
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Idle))
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Ads))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A save on the last factory with every stand built and every slot holding the top tier, so that
// nothing is left to buy or merge and the floor stays full for the whole hour.
void SeedFullFactory(const std::string& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto prefs = engine::SqlitePreferenceStore::Open(dir + "/prefs.db");
  constexpr int kFactory = 3;
  constexpr int kSlotsPerStand[] = {3, 4, 6, 7, 8};  // the last factory's template: 28 slots
  const std::string f = std::to_string(kFactory);
  prefs->SetInt("FactoryValue", kFactory);
  prefs->SetInt("LastFactory", kFactory);
  prefs->SetFloat("MainMoney", 1e12);
  prefs->SetInt("StandValue_" + f, static_cast<int>(std::size(kSlotsPerStand)) - 1);
  for (int stand = 0; stand < static_cast<int>(std::size(kSlotsPerStand)); ++stand)
    for (int slot = 0; slot < kSlotsPerStand[stand]; ++slot)
      prefs->SetInt("S" + std::to_string(stand) + "_" + std::to_string(slot) + "_" + f, SlotCode(Tier::Termal));
  prefs->CommitFrame();
}

void BM_FullFactoryHour(benchmark::State& state) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("bench-full-factory-" + std::to_string(getpid()))).string();
  SimOptions options;
  options.minutes = kMinutes;
  options.game.dataDir = dir;
  Measure(
      state, options, [&] { SeedFullFactory(dir); },
      [](const SimRun& run) -> std::string {
        const auto termal = run.firstTier[static_cast<size_t>(PayIndex(Tier::Termal))];
        // The boot scene comes first: the floor is open within its first seconds.
        if (run.factoryUnlock[3].value_or(1) > 0.5 || termal.value_or(1) > 0.5)
          return "the save did not open the full factory";
        if (!run.stands.empty() || run.purchases.count("worker")) return "the full factory had room left";
        return {};
      });
  std::filesystem::remove_all(dir);
  // A quarter of the 3.9 us the frame cost on this machine at the start of this work.
  Budget(state, "frame_us", 1.0, true);
}
BENCHMARK(BM_FullFactoryHour)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten hours of each bot on one core, against twice the speed each made here on this 15-core
// machine, busy with other builds (taskset -c 4 bench_sim --benchmark_filter=TenHours): the frame
// is to skip what did not change (resting colliders, unmoved transforms, unread HUD text, the
// store's commits).
void BM_TenHours(benchmark::State& state) {
  SimOptions options;
  options.minutes = 600;
  options.style = static_cast<AutoPlayPolicy::Style>(state.range(0));
  Measure(state, options);
  constexpr double kBudget[] = {2 * 12675, 2 * 10651, 2 * 15372, 2 * 10157};  // greedy, tapper, idle, ads
  Budget(state, "speedup_x_realtime", kBudget[state.range(0)], false, AutoPlayPolicy::NameOf(options.style));
}
BENCHMARK(BM_TenHours)
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Greedy))
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Tapper))
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Idle))
    ->Arg(static_cast<int>(AutoPlayPolicy::Style::Ads))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The first hour of greedy play on a new save folder against one in memory, one after the other in
// each iteration: what the store's writes cost the frames. Budget: no more than 5% over.
void BM_FirstHourOnDisk(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("bench-first-hour-" + std::to_string(getpid()))).string();
  SimOptions memory;
  memory.minutes = kMinutes;
  SimOptions disk = memory;
  disk.game.dataDir = dir;
  double onDisk = 0, inMemory = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(dir);
    onDisk += RunSimulation(disk, 1, {}).wallSeconds;
    inMemory += RunSimulation(memory, 1, {}).wallSeconds;
  }
  std::filesystem::remove_all(dir);
  state.counters["disk_over_memory"] = onDisk / inMemory;
  Budget(state, "disk_over_memory", 1.05, true);
}
BENCHMARK(BM_FirstHourOnDisk)->Unit(benchmark::kMillisecond)->Iterations(3);

// N runs of ten minutes over the cores. scaling: the batch's throughput over that of
// min(N, cores) runs alone, at the speed of one run measured alone just before (1 = perfect).
void BM_RunsOverTheCores(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  SimOptions options;
  options.minutes = 10;
  const int runs = static_cast<int>(state.range(0)), jobs = DefaultSimJobs();
  double alone = 0, throughput = 0;
  for (auto _ : state) {
    alone = Speedup(RunSimulations(options, {1, 1, 1}, {}).front());
    const auto start = std::chrono::steady_clock::now();
    RunSimulations(options, {1, runs, jobs}, {});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    throughput = runs * options.minutes * 60 / wall;
  }
  state.counters["jobs"] = std::min(runs, jobs);
  state.counters["one_run_x_realtime"] = alone;
  state.counters["batch_x_realtime"] = throughput;
  state.counters["scaling"] = throughput / (alone * std::min(runs, jobs));
}
BENCHMARK(BM_RunsOverTheCores)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
