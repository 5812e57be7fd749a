// The one frame loop every executable runs, whatever its host.
#include "platform/host.h"

#include <atomic>

namespace engine {
namespace {
// The process's: a signal asks for it. Lock-free, so that a signal handler may set it while other
// threads read it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void RequestStop() { stopRequested.store(true, std::memory_order_relaxed); }
bool StopRequested() { return stopRequested.load(std::memory_order_relaxed); }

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
