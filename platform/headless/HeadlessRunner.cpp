/*
 * Advances a world by the same dt_ each frame and counts the frames that have run.
 */
#include "platform/headless/HeadlessRunner.h"

#include <cmath>

#include "platform/engine/World.h"

namespace engine {

void HeadlessRunner::Step() {
  world_.Step(dt_);
  ++frames_;
}

// Zero or negative n runs nothing; stopAfter_ is not looked at here.
void HeadlessRunner::RunFrames(int64_t n, const std::function<bool()>& stop) {
  for (int64_t i = 0; i < n; ++i) {
    Step();
    if (stop && stop()) return;
  }
}

void HeadlessRunner::RunSeconds(double seconds, const std::function<bool()>& stop) {
  // Rounded, so that 1 s at 1/60 is exactly 60 frames.
  RunFrames(static_cast<int64_t>(std::llround(seconds / dt_)), stop);
}

}  // namespace engine
