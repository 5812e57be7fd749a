// The haptics library: one-shot vibrations with a duration, an amplitude and a flag that stops a
// running vibration first.
#pragma once

#include <cstdint>
#include <memory>

namespace services {

class Haptics {
 public:
  virtual ~Haptics() = default;

  // The library the game talks to. Until one is set, the desktop stand-in.
  static Haptics& Instance();
  static void SetInstance(std::unique_ptr<Haptics> haptics);

  // Vibrates once for milliseconds at amplitude (1 to 255, clamped), first stopping a running
  // vibration when cancelRunning. A device without a vibrator does nothing.
  virtual void Vibrate(int64_t milliseconds, int amplitude, bool cancelRunning) = 0;
};

}  // namespace services
