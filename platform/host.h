// What runs a world frame after frame: a window on the real clock, an offscreen picture or no
// screen at all on a fixed clock, a browser canvas. Each host is bound to one world when it is
// made. A host never knows the game, and the game never knows its host.
#pragma once

#include <functional>

namespace engine {

class Host {
 public:
  virtual ~Host() = default;

  // Hands the input that arrived since the last frame (clicks, keys) to the world's next frame.
  virtual void PumpInput() = 0;
  // Steps the world by one frame of this host's clock.
  virtual void Step() = 0;
  // Draws the frame just stepped; a host that shows nothing does nothing.
  virtual void Render() = 0;
  // Puts the drawn frame on the screen and holds the frame rate; nothing where there is no screen.
  virtual void Present() = 0;
  // True once the run is over: its window was closed or its time is up. Asked before each frame.
  virtual bool ShouldStop() const = 0;
};

// Runs frames until the host says stop: each frame pumps the input, steps the world, calls
// afterStep (the simulator's observer), renders and presents.
// Ends every RunLoop before its next frame, as a closed window would. Safe in a signal handler:
// SIGTERM and SIGINT stop the run cleanly, so that it saves and commits like any other stop.
void RequestStop();
bool StopRequested();

void RunLoop(Host& host, const std::function<void()>& afterStep = {});

}  // namespace engine
