// The desktop host: runs a world in its window on the real clock, drawing and showing every
// frame at the world's target frame rate, until the window is closed or the game time is up.
#pragma once

#include <chrono>

#include "platform/host.h"

namespace engine {
class World;
}

namespace desktop {

class DesktopHost;

class WindowHost : public engine::Host {
 public:
  // stopAfterSeconds: of game time; below 0, only closing the window stops the run.
  WindowHost(DesktopHost& window, engine::World& world, double stopAfterSeconds = -1);

  void PumpInput() override;
  void Step() override;  // by the real time since the previous frame
  void Render() override;
  void Present() override;
  bool ShouldStop() const override;

 private:
  DesktopHost& window_;
  engine::World& world_;
  double stopAfterSeconds_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace desktop
