// Stepping a world as the tests do: one frame length for every test, and steps counted in frames
// or in seconds of game time.
#pragma once

#include <cmath>

#include "platform/engine/World.h"

namespace testing_support {

// One frame at the headless clock's default rate.
inline constexpr double kFrame = 1.0 / 60.0;

// Steps world n frames of dt each.
inline void StepFrames(engine::World& world, int n, double dt = kFrame) {
  for (int i = 0; i < n; ++i) world.Step(dt);
}

// Steps world through seconds of game time in frames of dt, rounded to the nearest whole frame
// (so that 1 s at 1/60 s is exactly 60 frames).
inline void StepSeconds(engine::World& world, double seconds, double dt = kFrame) {
  StepFrames(world, static_cast<int>(std::lround(seconds / dt)), dt);
}

}  // namespace testing_support
