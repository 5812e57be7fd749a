// One sound as the mixer plays it: a name (the file it came from, without ".wav") and its
// samples, 16-bit mono at the one rate every sound of the game is made at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// Frames a second of every clip, of the mixed stream and of the files written.
inline constexpr int kSampleRate = 22050;

struct SoundClip {
  std::string name;
  std::vector<int16_t> samples;
};

}  // namespace audio
