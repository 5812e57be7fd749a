// Cost of one frame of the main scene's own controllers (game controller, factory floor, slots,
// tutorial) with products switched off, and of the money texts they write every frame.
#include <benchmark/benchmark.h>

#include "game/control/GameManager.h"
#include "game/control/MainSceneBuilder.h"
#include "game/factory/FactoryManager.h"
#include "platform/engine.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kFramesPerHour = 3600 * 60;  // the goal: an hour of play in under a second

void BM_MainSceneFrame(benchmark::State& state) {
  engine::Log::SetQuiet(true);
  engine::World world;
  MainSceneBuilder::Register(world.scenes(), 2);
  world.scenes().LoadSceneNow(MainSceneBuilder::kName);
  world.Step(kFrame);
  FactoryManager& f = *GameManager::Instance()->_currentFactory;
  f._product = nullptr;  // the line's share is measured on its own
  f.money = 1e7;
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
  // Seconds of computing per hour of play, for these controllers alone.
  state.counters["s_per_hour"] = benchmark::Counter(static_cast<double>(state.iterations()) / kFramesPerHour,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MainSceneFrame);

void BM_ShortMoneyText(benchmark::State& state) {
  double x = 1234567.89;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GameManager::ShortMoney(x));
    x += 1.5;
  }
}
BENCHMARK(BM_ShortMoneyText);

void BM_PriceLabel(benchmark::State& state) {
  double x = 999.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FactoryManager::PriceLabel(x));
    x += 3.25;
  }
}
BENCHMARK(BM_PriceLabel);

}  // namespace

BENCHMARK_MAIN();
