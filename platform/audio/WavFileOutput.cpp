// Catching the file up with the clock, in chunks of a fixed size.
#include "platform/audio/WavFileOutput.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {
// Renders the mixer into a WAV file only as far as the clock has come, so the mixer's frame
// numbers serve directly as cue positions in the file.
constexpr int64_t kChunkFrames = 4096;
}

std::unique_ptr<WavFileOutput> WavFileOutput::Create(const std::string& path, Clock clock, std::string* why) {
  auto file = WavWriter::Create(path, why);
  if (!file) return nullptr;
  return std::unique_ptr<WavFileOutput>(new WavFileOutput(std::move(file), std::move(clock)));
}

void WavFileOutput::Feed(Mixer& mixer) {
  // At 2.0 s, 44100 frames are due: from an empty file, ten chunks of 4096 and one of 3140. A
  // negative clock counts as 0.
  const int64_t due = std::min<int64_t>(std::llround(std::max(0.0, clock_()) * kSampleRate), WavWriter::kMaxFrames);
  while (mixer.rendered() < due) {
    chunk_.resize(static_cast<size_t>(std::min(kChunkFrames, due - mixer.rendered())));
    mixer.Render(chunk_);
    file_->Append(chunk_);
  }
}

void WavFileOutput::Started(const std::string& name, int64_t frame) { file_->Cue(frame, name); }

bool WavFileOutput::Finish(Mixer& mixer, std::string* why) {
  // The last frames must be in the file before Close, which drops cues beyond its end.
  Feed(mixer);
  return file_->Close(why);
}

}  // namespace audio
