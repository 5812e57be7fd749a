// Event lists: callbacks in order, bound callbacks skipped once their target is gone, removal.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/engine/EventList.h"

using namespace engine;

namespace {
class Target : public ComponentOf<Target> {};
}  // namespace

TEST(EventListTest, RunsCallbacksInTheOrderAdded) {
  EventList list;
  std::string order;
  list.AddListener([&] { order += "a"; });
  list.AddListener([&] { order += "b"; });
  list.Invoke();
  // The second call shows that running a callback does not use it up: "ab" twice gives "abab".
  list.Invoke();
  EXPECT_EQ(order, "abab");
}

TEST(EventListTest, SkipsACallbackWhoseTargetWasDestroyed) {
  World world;
  auto& alive = world.CreateObject("alive").AddComponent<Target>();
  auto& doomed = world.CreateObject("doomed").AddComponent<Target>();
  EventList list;
  std::string calls;
  list.AddListener(alive, [&] { calls += "alive "; });
  list.AddListener(doomed, [&] { calls += "doomed "; });
  // The callback is bound to the component, which goes with its object at the end of the step, so
  // the step must come before Invoke.
  world.Destroy(doomed.gameObject());
  world.Step(1.0 / 60);
  list.Invoke();
  EXPECT_EQ(calls, "alive ");
}

TEST(EventListTest, ARemovedCallbackNoLongerRunsAndRemovingTwiceIsHarmless) {
  EventList list;
  int a = 0, b = 0;
  const auto id = list.AddListener([&] { ++a; });
  list.AddListener([&] { ++b; });
  list.RemoveListener(id);
  // The id is already spent; removing it again must not take out the other callback, which is why
  // one listener is left.
  list.RemoveListener(id);
  list.Invoke();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(list.size(), 1u);
}

TEST(EventListTest, ACallbackAddedDuringInvokeWaitsForTheNextInvoke) {
  EventList list;
  int late = 0;
  // The list grows while Invoke walks it. The first Invoke adds a callback without running it; the
  // second runs that one, making late 1, and adds another that waits in turn.
  list.AddListener([&] { list.AddListener([&] { ++late; }); });
  list.Invoke();
  EXPECT_EQ(late, 0);
  list.Invoke();
  EXPECT_EQ(late, 1);
}
