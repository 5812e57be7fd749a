// The one frame loop every executable runs, whatever its host.
#include "platform/host.h"

#include <csignal>

namespace engine {
namespace {
volatile std::sig_atomic_t stopRequested = 0;
}  // namespace

void RequestStop() { stopRequested = 1; }
bool StopRequested() { return stopRequested != 0; }

void RunLoop(Host& host, const std::function<void()>& afterStep) {
  for (;;) {
    host.PumpInput();
    if (host.ShouldStop() || StopRequested()) return;
    host.Step();
    if (afterStep) afterStep();
    host.Render();
    host.Present();
  }
}

}  // namespace engine
