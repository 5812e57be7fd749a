// The one frame loop every executable runs, whatever its host.
#include "platform/host.h"

namespace engine {

void RunLoop(Host& host, const std::function<void()>& afterStep) {
  for (;;) {
    host.PumpInput();
    if (host.ShouldStop()) return;
    host.Step();
    if (afterStep) afterStep();
    host.Render();
    host.Present();
  }
}

}  // namespace engine
