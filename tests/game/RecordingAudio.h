// A sound service for the game's tests: installed for a test's life, it keeps every sound the
// game raised (with its delay and the world's real time), the music named and each mute.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace gametest {

struct Raised {
  std::string name;
  float delay;
  double at;  // the world's real time when raised
};

struct SoundRecord {
  std::vector<Raised> raised;
  std::string music;
  std::vector<bool> mutes;  // every SetMuted, in order

  // The names raised, in order; taps left out unless asked for.
  std::vector<std::string> Names(bool withTaps = false) const {
    std::vector<std::string> names;
    for (const Raised& r : raised)
      if (withTaps || r.name != "tap") names.push_back(r.name);
    return names;
  }
  // The latest sound other than a tap, or "" before any.
  std::string Last() const {
    const std::vector<std::string> names = Names();
    return names.empty() ? "" : names.back();
  }
  long Count(const std::string& name) const {
    return std::count_if(raised.begin(), raised.end(), [&name](const Raised& r) { return r.name == name; });
  }
};

class RecordingAudio : public services::Audio {
 public:
  explicit RecordingAudio(SoundRecord& r) : r_(r) {}
  void Play(std::string_view name, float delay) override {
    r_.raised.push_back({std::string(name), delay, engine::Time::realtimeSinceStartup()});
  }
  void SetMusic(std::string_view name) override { r_.music = name; }
  void SetMuted(bool muted) override { r_.mutes.push_back(muted); }

 private:
  SoundRecord& r_;
};

// Installs a recorder for its life; the silent service comes back after it.
struct RecordedSound {
  SoundRecord record;
  RecordedSound() { services::Audio::SetInstance(std::make_unique<RecordingAudio>(record)); }
  ~RecordedSound() { services::Audio::SetInstance(nullptr); }
  RecordedSound(const RecordedSound&) = delete;
  RecordedSound& operator=(const RecordedSound&) = delete;
};

}  // namespace gametest
