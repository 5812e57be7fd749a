// Costs of sound: a sound raised where nothing plays (the simulator's case, once for every tap,
// purchase and payout), and a second of the mixed stream with clips playing (what a headless run
// with --audio-out adds per second of play).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/line/GameSounds.h"
#include "platform/audio/Mixer.h"

namespace {

void BM_RaiseSoundWithNothingPlaying(benchmark::State& state) {
  services::Audio::SetInstance(nullptr);
  for (auto _ : state) sounds::Play(sounds::kTap);
}
BENCHMARK(BM_RaiseSoundWithNothingPlaying);

void BM_MixOneSecond(benchmark::State& state) {
  const audio::SoundClip clip{"clip", std::vector<int16_t>(audio::kSampleRate / 4, 1000)};
  const audio::SoundClip music{"music", std::vector<int16_t>(audio::kSampleRate * 8, 100)};
  audio::Mixer mixer;
  mixer.SetMusic(&music);
  std::vector<int16_t> chunk(368);  // a frame's worth at 60 frames a second
  for (auto _ : state) {
    for (int i = 0; i < audio::kSampleRate / static_cast<int>(chunk.size()); ++i) {
      while (mixer.voices() < static_cast<size_t>(state.range(0))) mixer.Start(clip);
      mixer.Render(chunk);
    }
    benchmark::DoNotOptimize(chunk.data());
  }
}
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(4)->Arg(16)->ArgNames({"clips"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
