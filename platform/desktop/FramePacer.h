// Holds the frame rate at a target: after each frame it sleeps away what is left of the frame's
// time slot. Slow frames are not made up for later.
#pragma once

#include <chrono>

namespace desktop {

class FramePacer {
 public:
  static constexpr int kDefaultRate = 60;  // when the world sets no target

  // Waits until 1 / rate seconds have passed since the previous call (rate <= 0: the default).
  void Wait(int rate);

 private:
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace desktop
