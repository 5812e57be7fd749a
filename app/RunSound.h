// The sound of one run, as its options ask: the run's sound into a WAV file with --audio-out (on
// the run's clock, so a minute of headless play is a minute of file), else the device in a window
// or a page, else none (headless, a screenshot, --mute). The game raises its sounds the same way in
// every case; only the service installed behind services::Audio differs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"

namespace audio {
class AudioOutput;
class MixedAudio;
}  // namespace audio
namespace engine {
class World;
}

class RunSound {
 public:
  // Opens the device a window or a page plays on; nullptr and why when there is none.
  using OpenDevice = std::function<std::unique_ptr<audio::AudioOutput>(std::string* why)>;

  // Installs the run's sound service and feeds it once a frame of world (which must outlive this).
  // A file that cannot be written or a device that cannot be opened costs one line; the run then
  // plays silently. openDevice empty: a build without a device.
  RunSound(engine::World& world, const Options& options, const OpenDevice& openDevice);
  // Finishes what Finish has not and puts the silent service back.
  ~RunSound();
  RunSound(const RunSound&) = delete;
  RunSound& operator=(const RunSound&) = delete;

  // The run ends: the file takes the rest of the run's sound and is closed. False and why when
  // the file could not be written; true for a run without one.
  bool Finish(std::string* why);
  // What a test of a page reads of its sound: {"playing": a service is installed, "muted",
  // "listening", "started": sounds begun so far}.
  std::string StateJson() const;

 private:
  audio::MixedAudio* installed_ = nullptr;  // the installed service, while this run has one
};
