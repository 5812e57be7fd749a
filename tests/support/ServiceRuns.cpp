// Stepping a world against real time, for tests that wait on work done by other threads (fetches,
// SDK callbacks).
#include "tests/support/ServiceRuns.h"

#include <thread>

#include "platform/engine/World.h"
#include "tests/support/FrameSteps.h"

namespace testing_support {

bool StepUntil(engine::World& world, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    world.Step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
