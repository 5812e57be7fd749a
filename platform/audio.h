// Sound: the game raises short sounds by name ("tap", "coin", the files of content/sounds) at the
// moment they happen, and names the music that loops under them. Where they go is the run's
// choice: a device (desktop, browser), a WAV file (a headless run), or nowhere (the simulator).
#pragma once

#include <memory>
#include <string_view>

namespace services {

class Audio {
 public:
  virtual ~Audio() = default;

  // The service the game talks to. Until one is set, one that plays nothing and costs nothing.
  static Audio& Instance();
  static void SetInstance(std::unique_ptr<Audio> audio);

  // Main thread. Starts the named sound after delaySeconds of real time (0: now). A name with no
  // sound behind it is logged once and otherwise ignored; while muted nothing starts.
  virtual void Play(std::string_view name, float delaySeconds = 0) = 0;
  // Main thread. Loops the named sound under the others: the loop already playing goes on when
  // it is the same, an empty name stops it.
  virtual void SetMusic(std::string_view name) = 0;
  // Main thread. The player's switch: muted, nothing sounds, the music included; unmuted, the
  // music comes back where it would have been.
  virtual void SetMuted(bool muted) = 0;
  // Main thread, once a frame, called by the run (never the game): hands the output what it needs
  // for the next frames. A service without a device does nothing here.
  virtual void Update() {}
};

}  // namespace services
