// The order of lifecycle steps within frames, driven on the headless world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"

using namespace engine;

namespace {
// Shared by all loggers and tests; the order of its entries is what the tests compare, and SetUp
// empties it.
std::vector<std::string> g_log;

class Logger : public ComponentOf<Logger> {
 public:
  std::string id = "c";
  void Awake() override { g_log.push_back(id + ".Awake"); }
  void OnEnable() override { g_log.push_back(id + ".OnEnable"); }
  void Start() override { g_log.push_back(id + ".Start"); }
  void Update() override { g_log.push_back(id + ".Update"); }
  void OnDisable() override { g_log.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(id + ".OnDestroy"); }
};

// Overrides no step, so it gives the world nothing to call each frame.
class Quiet : public ComponentOf<Quiet> {};

struct LifecycleTest : ::testing::Test {
  void SetUp() override { g_log.clear(); }
  World world;
  Logger& Add(GameObject& go, const std::string& id) {
    // Adding a component to an active object wakes it at once, and Awake would then log the
    // default "c". The batch holds that back until the function returns, when id is already set.
    World::Batch b(world);
    auto& l = go.AddComponent<Logger>();
    l.id = id;
    return l;
  }
};
}  // namespace

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationStartBeforeFirstUpdate) {
  auto& go = world.CreateObject("a");
  Add(go, "a");
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  world.Step(1.0 / 60);
  world.Step(1.0 / 60);
  // Start appears once, between OnEnable and the first Update; the second step adds only an
  // Update.
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationBeforeAwakeAndStart) {
  auto& go = world.CreateObject("a");
  go.SetActive(false);
  Add(go, "a");
  world.Step(1.0 / 60);
  // A whole frame passes while the object is inactive, and not even Awake may run.
  EXPECT_TRUE(g_log.empty());
  go.SetActive(true);
  world.Step(1.0 / 60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndStopsTheirUpdates) {
  auto& parent = world.CreateObject("p");
  auto& child = world.CreateObject("c", &parent.transform());
  Add(child, "c");
  world.Step(1.0 / 60);
  // Drops the entries from creation and the first frame, so only what deactivation causes is
  // compared.
  g_log.clear();
  parent.SetActive(false);
  // The parent's state shows in activeInHierarchy only; the child keeps its own flag.
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  world.Step(1.0 / 60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtFrameEndAndKillsHandles) {
  auto& go = world.CreateObject("a");
  Add(go, "a");
  Ref<GameObject> ref(&go);
  world.Destroy(go);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  world.Step(1.0 / 60);
  EXPECT_FALSE(ref);
  // Only the last entry is checked, because the object is still alive during this frame and may
  // log other steps first.
  EXPECT_EQ(g_log.back(), "a.OnDestroy");
}

TEST_F(LifecycleTest, OnlyComponentsThatUpdateJoinTheUpdateList) {
  auto& go = world.CreateObject("a");
  go.AddComponent<Quiet>();
  EXPECT_EQ(world.updateListSize(), 0u);
  Add(go, "a");
  // Both components sit on the same object, so the list counts components that update, not
  // objects.
  EXPECT_EQ(world.updateListSize(), 1u);
}

TEST_F(LifecycleTest, BatchDelaysAwakeUntilWiringIsDone) {
  Logger* l = nullptr;
  {
    // The inner block ends the batch: nothing is logged while id is being set, and Awake and
    // OnEnable run at its closing brace.
    World::Batch b(world);
    auto& go = world.CreateObject("a");
    l = &go.AddComponent<Logger>();
    l->id = "wired";
    EXPECT_TRUE(g_log.empty());
  }
  EXPECT_EQ(g_log, (std::vector<std::string>{"wired.Awake", "wired.OnEnable"}));
}
