// The mixed stream into a WAV file instead of a device: rendered as far as a clock says (a run's
// real seconds; on the fixed clock, frames times the step), so a minute of headless play is a
// minute of file, each sound at the frame it started, named by a cue point.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/MixedAudio.h"
#include "platform/audio/WavFormat.h"

namespace audio {

class WavFileOutput : public AudioOutput {
 public:
  // Seconds since the stream started.
  using Clock = std::function<double()>;

  // Writes to path; nullptr and why when it cannot be written.
  static std::unique_ptr<WavFileOutput> Create(const std::string& path, Clock clock, std::string* why);

  void Feed(Mixer& mixer) override;
  void Started(const std::string& name, int64_t frame) override;
  bool Finish(Mixer& mixer, std::string* why) override;

 private:
  WavFileOutput(std::unique_ptr<WavWriter> file, Clock clock) : file_(std::move(file)), clock_(std::move(clock)) {}

  std::unique_ptr<WavWriter> file_;
  Clock clock_;
  std::vector<int16_t> chunk_;
};

}  // namespace audio
