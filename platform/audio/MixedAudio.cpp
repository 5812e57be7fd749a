// The run's sound service: names to clips, delays to frames, the player's and the run's mute.
#include "platform/audio/MixedAudio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace audio {

// Turns sound names into starts on the mixer's stream and drives the output that drains it. Play,
// SetMusic and SetMuted let the output catch up before they change the mixer, so frames already
// due are mixed from the old state. The mixer keeps pointers to clips owned by the bank, which
// must therefore live as long as they play.
MixedAudio::MixedAudio(SoundBank bank, std::unique_ptr<AudioOutput> output, bool silenced)
    : bank_(std::move(bank)), output_(std::move(output)), silenced_(silenced) {
  mixer_.SetMuted(silenced_);
}

const SoundClip* MixedAudio::Find(std::string_view name) {
  const SoundClip* clip = bank_.Find(name);
  if (!clip && unknown_.insert(std::string(name)).second)
    engine::Log::Warn("Sound " + std::string(name) + " has no file in the sound folder; it is not played");
  return clip;
}

void MixedAudio::Play(std::string_view name, float delaySeconds) {
  if (finished_ || mixer_.muted()) return;
  const SoundClip* clip = Find(name);
  if (!clip) return;
  output_->Feed(mixer_);
  if (!output_->Listening()) return;
  // A negative delay counts as 0; 0.5 s becomes 11025 frames, counted from the frame the Feed
  // above has reached.
  const auto delay = static_cast<int64_t>(std::lround(std::max(0.0f, delaySeconds) * kSampleRate));
  if (const auto frame = mixer_.Start(*clip, delay)) {
    ++started_;
    output_->Started(clip->name, *frame);
  }
}

void MixedAudio::SetMusic(std::string_view name) {
  if (finished_) return;
  output_->Feed(mixer_);
  const SoundClip* clip = name.empty() ? nullptr : Find(name);
  // An unknown name gives a null clip and stops the loop, as an empty one does. A loop set while
  // muted is taken by the mixer but neither counted nor reported.
  if (mixer_.SetMusic(clip) && clip && !mixer_.muted()) {
    ++started_;
    output_->Started(clip->name, mixer_.rendered());
  }
}

void MixedAudio::SetMuted(bool muted) {
  if (finished_) return;
  output_->Feed(mixer_);
  mixer_.SetMuted(muted || silenced_);
}

void MixedAudio::Update() {
  if (!finished_) output_->Feed(mixer_);
}

bool MixedAudio::Finish(std::string* why) {
  if (finished_) return true;
  finished_ = true;
  return output_->Finish(mixer_, why);
}

}  // namespace audio
