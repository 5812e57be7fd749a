// A tween-and-wait step of an animation goes on exactly where a plain wait of its length would,
// so that moving an animation onto it changes no timing: same frame, same order among routines.
#include <string>
#include <vector>

#include "game/line/TweenSteps.h"
#include "tests/platform/engine/WorldFixture.h"

namespace {

using enginetest::Host;
using enginetest::WorldFixture;

using Log = std::vector<std::string>;

void Mark(Log& log, const std::string& name) { log.push_back(name + "@" + std::to_string(engine::Time::frameCount())); }

engine::Routine Stepped(engine::Transform* t, Log& log, std::string name) {
  co_await ScaleThenWait(t, engine::Vec3(2), 0.1f);
  Mark(log, name);
}

engine::Routine Waited(Log& log, std::string name) {
  co_await engine::WaitSeconds(0.1f);
  Mark(log, name);
}

struct TweenSteps : WorldFixture {
  Host& host = world.CreateObject("host").AddComponent<Host>();
  engine::Transform& target = world.CreateObject("target").transform();
};

TEST_F(TweenSteps, AStepGoesOnInTheFrameAndTurnOfAPlainWaitOfItsLength) {
  Log log;
  host.StartRoutine(Stepped(&target, log, "tweened"));
  host.StartRoutine(Waited(log, "waited"));
  host.StartRoutine(Stepped(nullptr, log, "no transform"));
  Frames(5);
  EXPECT_TRUE(log.empty()) << "a missing transform still waits";
  Frames(10);
  ASSERT_EQ(log.size(), 3u);
  const std::string frame = log[1].substr(log[1].find('@'));
  EXPECT_EQ(log, (Log{"tweened" + frame, "waited" + frame, "no transform" + frame}));
  EXPECT_EQ(target.localScale(), engine::Vec3(2)) << "the tween lands in that frame's tween pass";
}

}  // namespace
