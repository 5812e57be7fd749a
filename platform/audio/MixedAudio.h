// The sound service of a run that plays: the game's named sounds from a bank, mixed by our mixer
// into one output, a device or a WAV file.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/audio.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBank.h"

namespace audio {

// Where the mixed stream goes.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Takes from mixer what is due now: a device what it has room for, a file what its clock has
  // reached. Called before every sound starts and once a frame.
  virtual void Feed(Mixer& mixer) = 0;
  // False while nobody can hear it yet (a browser before the page's first touch): sounds raised
  // then are dropped rather than kept for a burst at that touch.
  virtual bool Listening() const { return true; }
  // The sound name (a clip, or the music loop) started at frame of the mixer's stream.
  virtual void Started(const std::string& /*name*/, int64_t /*frame*/) {}
  // The run ends: takes the rest that is due and closes; false and why when it failed.
  virtual bool Finish(Mixer& /*mixer*/, std::string* /*why*/) { return true; }
};

class MixedAudio : public services::Audio {
 public:
  // silenced: the run plays nothing whatever the player's switch says (--mute).
  MixedAudio(SoundBank bank, std::unique_ptr<AudioOutput> output, bool silenced = false);

  void Play(std::string_view name, float delaySeconds = 0) override;
  void SetMusic(std::string_view name) override;
  void SetMuted(bool muted) override;
  void Update() override;
  // Ends the run's sound (AudioOutput::Finish); later sounds are not played.
  bool Finish(std::string* why);

  const Mixer& mixer() const { return mixer_; }
  // Sounds started so far (clips and music loops): what a listener would have heard begin.
  int64_t started() const { return started_; }
  // Whether anybody can hear the output yet (a page before its first touch cannot).
  bool listening() const { return output_->Listening(); }

 private:
  // The clip of name; an unknown name is logged the first time it is raised.
  const SoundClip* Find(std::string_view name);

  SoundBank bank_;
  Mixer mixer_;
  std::unique_ptr<AudioOutput> output_;
  bool silenced_;
  bool finished_ = false;
  int64_t started_ = 0;
  std::set<std::string, std::less<>> unknown_;  // names already logged
};

}  // namespace audio
