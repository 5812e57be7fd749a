// Loading the sound folder: sorted by name, so the log reads the same on every machine.
#include "platform/audio/SoundBank.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/audio/WavFormat.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace audio {

// Fills a name-to-clip map from the WAV files of a folder and looks clips up in it. Load collects
// the paths, sorts them and adds each file that ReadWav accepts under its name without the
// extension, so "tap.wav" is found as "tap". The extension must match ".wav" exactly, case
// included.
SoundBank SoundBank::Load(const std::filesystem::path& folder) {
  SoundBank bank;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  // When the folder cannot be opened the iterator starts at its end, so the loop above is skipped
  // and the bank returned is empty.
  if (error) {
    engine::Log::Warn("Sound folder " + folder.string() + " cannot be read (" + error.message() +
                      "); the game plays no sound");
    return bank;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string why;
    if (auto samples = ReadWav(file.string(), &why))
      bank.Add({file.stem().string(), std::move(*samples)});
    else
      engine::Log::Warn("Sound file " + file.string() + " cannot be played: " + why);
  }
  return bank;
}

std::filesystem::path SoundBank::ContentFolder() { return engine::Resources::contentRoot() / "sounds"; }

const SoundClip* SoundBank::Find(std::string_view name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

// The key is a copy, since the clip keeps its own name for later reports. A clip added under a
// name already present replaces the old one in the same map node, so pointers from Find then see
// the new samples.
void SoundBank::Add(SoundClip clip) {
  std::string name = clip.name;
  clips_.insert_or_assign(std::move(name), std::move(clip));
}

}  // namespace audio
