// Speed of the simulator: one hour of play on the full line (products, triggers, the bot) at the
// fixed 1/60 s step, reported as a multiple of real time.
#include <benchmark/benchmark.h>

#include "app/Simulation.h"
#include "platform/engine/Log.h"

static void BM_SimulatedHour(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  SimOptions options;
  options.minutes = 60;
  double wall = 0, played = 0;
  int64_t spawned = 0;
  double activeObjects = 0, samples = 0;
  for (auto _ : state) {
    const SimRun run = RunSimulation(options, 1, {});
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
BENCHMARK(BM_SimulatedHour)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
