// Our one mixer: the short clips playing now and the music loop, summed into one 16-bit mono
// stream frame by frame. A device and a WAV file are fed from it alike, so a headless run's file
// holds what a player would have heard.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/SoundClip.h"

namespace audio {

class Mixer {
 public:
  // Clips sounding at once: a busy line drops the one that started first instead of growing.
  static constexpr size_t kMaxVoices = 16;

  // Starts clip delayFrames after the next frame to render, and returns the stream frame it starts
  // at; nullopt while muted, when nothing starts. The clip must outlive its playing.
  std::optional<int64_t> Start(const SoundClip& clip, int64_t delayFrames = 0);
  // Loops clip under the clips from the next frame on (nullptr: none); the clip playing already
  // goes on where it is. True when another loop starts. The clip must outlive its looping.
  bool SetMusic(const SoundClip* clip);
  // Muted, the stream is silent and the clips playing stop; the music keeps its place, so that
  // it comes back where it would have been.
  void SetMuted(bool muted);
  bool muted() const { return muted_; }

  // Mixes the next out.size() frames of the stream into out.
  void Render(std::span<int16_t> out);
  // Frames rendered since the mixer was made: the stream's clock.
  int64_t rendered() const { return rendered_; }
  // Clips playing or waiting for their start.
  size_t voices() const { return voices_.size(); }

 private:
  struct Voice {
    const SoundClip* clip;
    int64_t start;  // stream frame of its first sample
  };
  void AddMusic(std::span<int32_t> sum) const;

  std::vector<Voice> voices_;  // in the order they were started
  std::vector<int32_t> sum_;   // Render's scratch: the frames being summed
  const SoundClip* music_ = nullptr;
  int64_t musicStart_ = 0;  // stream frame of the loop's first sample
  bool muted_ = false;
  int64_t rendered_ = 0;
};

}  // namespace audio
