// The headless host: the fixed clock, as many frames as it was given, and no screen.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/headless/HeadlessRunner.h"

namespace {

TEST(HeadlessRunner, AsAHostRunsTheFramesItWasGivenOnTheFixedClock) {
  // Zero covers a stop that is already met when the loop begins: no frame may run and the observer
  // may not be called.
  for (const int64_t frames : {int64_t{0}, int64_t{1}, int64_t{90}}) {
    engine::World world;
    engine::HeadlessRunner host(world);
    host.StopAfterFrames(frames);
    int observed = 0;
    engine::RunLoop(host, [&observed] { ++observed; });
    EXPECT_EQ(host.framesRun(), frames);
    EXPECT_EQ(observed, frames);
    EXPECT_NEAR(world.time().realtime, static_cast<double>(frames) * host.dt(), 1e-9) << frames << " frames";
  }
}

TEST(HeadlessRunner, CountsTheFramesOfEveryKindOfRunTowardItsStop) {
  engine::World world;
  engine::HeadlessRunner host(world);
  host.RunSeconds(1);
  // The stop is a total since the host was made, not a count from this call, so frames already run
  // by RunSeconds use up part of it.
  host.StopAfterFrames(90);
  engine::RunLoop(host);
  EXPECT_EQ(host.framesRun(), 90) << "60 run by the second, 30 by the loop";
}

}  // namespace
