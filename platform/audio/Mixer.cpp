// The mixer's sums: each voice's samples added where its start falls, the loop read at the stream
// frame modulo its length, the total clamped to 16 bits.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <limits>

namespace audio {

// Places clips and the music loop on one running frame count. Start and SetMusic record stream
// frames; Render sums what overlaps the next block, advances the count and drops the voices that
// have ended. The count advances while muted too, and the music's position is derived from it.
std::optional<int64_t> Mixer::Start(const SoundClip& clip, int64_t delayFrames) {
  if (muted_ || clip.samples.empty()) return std::nullopt;
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
  const int64_t start = rendered_ + std::max<int64_t>(0, delayFrames);
  voices_.push_back({&clip, start});
  return start;
}

bool Mixer::SetMusic(const SoundClip* clip) {
  // An empty clip counts as no music: AddMusic takes a remainder by the length, which must not be
  // zero.
  if (clip && clip->samples.empty()) clip = nullptr;
  if (clip == music_) return false;
  music_ = clip;
  musicStart_ = rendered_;
  return clip != nullptr;
}

void Mixer::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) voices_.clear();
}

void Mixer::AddMusic(std::span<int32_t> sum) const {
  const auto length = static_cast<int64_t>(music_->samples.size());
  // With a loop of 1000 samples begun at frame 200, a block at frame 3450 starts at sample 3250 %
  // 1000 = 250.
  int64_t at = (rendered_ - musicStart_) % length;
  for (int32_t& s : sum) {
    s += music_->samples[static_cast<size_t>(at)];
    if (++at == length) at = 0;
  }
}

void Mixer::Render(std::span<int16_t> out) {
  const auto frames = static_cast<int64_t>(out.size());
  if (muted_) {
    std::fill(out.begin(), out.end(), int16_t{0});
    rendered_ += frames;
    return;
  }
  sum_.assign(out.size(), 0);
  if (music_) AddMusic(sum_);
  for (const Voice& v : voices_) {
    const auto length = static_cast<int64_t>(v.clip->samples.size());
    // The part of the voice that falls in [rendered_, rendered_ + frames).
    const int64_t from = std::max(v.start, rendered_), to = std::min(v.start + length, rendered_ + frames);
    // A voice of 300 samples starting at 1100 fills sum_[76] to sum_[375] of a block covering
    // frames 1024 to 1535. For a voice that starts after the block, from is not below to and
    // nothing is added.
    for (int64_t f = from; f < to; ++f)
      sum_[static_cast<size_t>(f - rendered_)] += v.clip->samples[static_cast<size_t>(f - v.start)];
  }
  // 16 voices and the loop stay far inside 32 bits, so only this clamp limits the sum.
  constexpr int32_t lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(sum_[i], lo, hi));
  rendered_ += frames;
  std::erase_if(voices_,
                [this](const Voice& v) { return v.start + static_cast<int64_t>(v.clip->samples.size()) <= rendered_; });
}

}  // namespace audio
