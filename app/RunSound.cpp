// Choosing the run's sound output from its options, and ending it with the run.
#include "app/RunSound.h"

#include <nlohmann/json.hpp>

#include "platform/audio.h"
#include "platform/audio/AudioPump.h"
#include "platform/audio/MixedAudio.h"
#include "platform/audio/WavFileOutput.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace {
// Picks the output by precedence: a named file wins even in a headless or muted run, and a device
// is tried only in a drawn, unmuted one. Null means no service gets installed.
std::unique_ptr<audio::AudioOutput> OutputFor(engine::World& world, const Options& options,
                                              const RunSound::OpenDevice& openDevice) {
  std::string why;
  if (!options.audioOut.empty()) {
    // The clock lambda holds world by reference, so world has to outlive the output.
    auto file = audio::WavFileOutput::Create(
        options.audioOut, [&world] { return world.time().realtime; }, &why);
    if (!file) engine::Log::Error("Audio file " + options.audioOut + " " + why + "; the run's sound is not written");
    return file;
  }
  const bool drawn = !options.headless && options.screenshot.empty();
  if (options.mute || !drawn || !openDevice) return nullptr;
  auto device = openDevice(&why);
  if (!device) engine::Log::Warn("No sound: " + why + "; the game plays silently");
  return device;
}
}  // namespace

RunSound::RunSound(engine::World& world, const Options& options, const OpenDevice& openDevice) {
  auto output = OutputFor(world, options, openDevice);
  if (!output) return;
  // A true options.mute gets this far only with a file, because OutputFor returns no device for a
  // muted run.
  auto service = std::make_unique<audio::MixedAudio>(audio::SoundBank::Load(audio::SoundBank::ContentFolder()),
                                                     std::move(output), options.mute);
  // The raw pointer is taken before the move, which leaves service empty.
  installed_ = service.get();
  services::Audio::SetInstance(std::move(service));
  audio::AudioPump::Create(world);
}

RunSound::~RunSound() {
  if (!installed_) return;
  // Finish works through installed_, so it has to run before the service is replaced.
  Finish(nullptr);
  services::Audio::SetInstance(nullptr);
}

// Without a service this is true and leaves why untouched.
bool RunSound::Finish(std::string* why) { return !installed_ || installed_->Finish(why); }

std::string RunSound::StateJson() const {
  nlohmann::json state = {{"playing", installed_ != nullptr}};
  if (installed_) {
    state["muted"] = installed_->mixer().muted();
    state["listening"] = installed_->listening();
    state["started"] = installed_->started();
  }
  return state.dump();
}
