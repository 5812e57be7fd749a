// The game's sounds by name: every WAV file of a folder (content/sounds), read once at start.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/audio/SoundClip.h"

namespace audio {

class SoundBank {
 public:
  // Reads every .wav file of folder, named by its file name without ".wav". A file that cannot be
  // played costs one warning naming it and is left out; a missing folder, one warning.
  static SoundBank Load(const std::filesystem::path& folder);
  // The folder of the game's sounds: "sounds" in the content.
  static std::filesystem::path ContentFolder();

  // The clip of that name, or nullptr. Clips stay where they are for the bank's life, moves included.
  const SoundClip* Find(std::string_view name) const;
  void Add(SoundClip clip);
  size_t size() const { return clips_.size(); }

 private:
  std::map<std::string, SoundClip, std::less<>> clips_;
};

}  // namespace audio
