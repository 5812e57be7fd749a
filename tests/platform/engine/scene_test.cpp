// Scenes: loads by build index or name at the end of the frame, objects kept across loads, the
// unloaded notification with the old scene's index and name, and unknown scenes ignored.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// One per scene; remembers what it saw when it woke.
class SceneRoot : public ComponentOf<SceneRoot> {
 public:
  // Filled in by the scene's builder, so it names the scene whose root is alive, independently of
  // what the scene manager reports.
  std::string scene;
  GameObject* wiredLater = nullptr;  // set by the builder after this component was added
  // Stays false if Awake ran as soon as the component was added, since wiredLater was still null
  // then.
  bool wiredInAwake = false;
  void Awake() override { wiredInAwake = wiredLater != nullptr; }
};

// Asks for a scene load from its Update and notes the active scene right after asking.
class Loader : public ComponentOf<Loader> {
 public:
  int target = -1;
  // Starts at -2, which is no registered index, so a test can tell an Update that never asked from
  // a real answer.
  int activeAfterAsking = -2;
  void Update() override {
    // A negative target means nothing to ask for; resetting it below makes each request a single
    // one, even when this component outlives the load.
    if (target < 0) return;
    World::Current().scenes().LoadScene(target);
    activeAfterAsking = World::Current().scenes().activeBuildIndex();
    target = -1;
  }
};

// Registers three scenes whose builders each make one SceneRoot, and records every unload in
// order; no scene is loaded until a test does so.
struct SceneTest : WorldFixture {
  std::vector<std::pair<int, std::string>> unloaded;

  void SetUp() override {
    for (auto [index, name] : {std::pair{0, "Boot"}, {1, "Chooser"}, {2, "MainScene"}}) {
      // The builder runs long after this loop has ended, so it captures its own copy of the name.
      std::string n = name;
      world.scenes().Register(index, n, [this, n] {
        GameObject& root = world.CreateObject(n + " root");
        auto& r = root.AddComponent<SceneRoot>();
        r.scene = n;
        // Set after AddComponent on purpose: Awake sees it only if waking is held back until the
        // builder has finished.
        r.wiredLater = &world.CreateObject(n + " part", &root.transform());
      });
    }
    world.scenes().AddUnloadedListener([this](int i, const std::string& n) { unloaded.emplace_back(i, n); });
  }
  // Gives the empty string when no SceneRoot is alive.
  std::string Current() {
    SceneRoot* r = world.FindObjectOfType<SceneRoot>();
    return r ? r->scene : "";
  }
};

}  // namespace

TEST_F(SceneTest, ScenesLoadByBuildIndexAndByName) {
  world.scenes().LoadSceneNow(0);
  EXPECT_EQ(world.scenes().activeBuildIndex(), 0);
  EXPECT_EQ(world.scenes().activeName(), "Boot");
  EXPECT_EQ(Current(), "Boot");
  world.scenes().LoadSceneNow("MainScene");
  EXPECT_EQ(world.scenes().activeBuildIndex(), 2);
  EXPECT_EQ(world.scenes().activeName(), "MainScene");
  EXPECT_EQ(Current(), "MainScene");
  EXPECT_EQ(world.FindObjectsOfType<SceneRoot>().size(), 1u) << "the old scene is gone";
}

TEST_F(SceneTest, TheLoadHappensAtTheEndOfTheFrame) {
  world.scenes().LoadSceneNow(0);
  Loader& loader = world.FindObjectOfType<SceneRoot>()->gameObject().AddComponent<Loader>();
  loader.target = 1;
  // The loader sits on the scene's own root and dies with it, so after the step only this Ref may
  // be consulted, not the reference above.
  Ref<Loader> ref(&loader);
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.scenes().activeBuildIndex(), 1);
  EXPECT_EQ(Current(), "Chooser");

  // A request made between frames waits as well: the old root is still there until the next Step.
  world.scenes().LoadScene("MainScene");
  EXPECT_EQ(Current(), "Chooser");
  world.Step(kFrame);
  EXPECT_EQ(Current(), "MainScene");
}

TEST_F(SceneTest, TheActiveSceneStaysUntilTheFrameEnds) {
  world.scenes().LoadSceneNow(0);
  GameObject& holder = world.CreateObject("loader");
  // Keeping the holder lets the test read the loader's fields after the load has destroyed the
  // scene.
  DontDestroyOnLoad(holder);
  Loader& loader = holder.AddComponent<Loader>();
  loader.target = 2;
  world.Step(kFrame);
  EXPECT_EQ(loader.activeAfterAsking, 0);
  EXPECT_EQ(world.scenes().activeBuildIndex(), 2);
}

TEST_F(SceneTest, ObjectsKeptByDontDestroyOnLoadSurvive) {
  world.scenes().LoadSceneNow(0);
  GameObject& keeper = world.CreateObject("keeper");
  GameObject& keepersChild = world.CreateObject("keeper's child", &keeper.transform());
  DontDestroyOnLoad(keeper);
  GameObject& sceneParent = world.CreateObject("scene parent");
  GameObject& rescued = world.CreateObject("rescued", &sceneParent.transform());
  // The parent was left at its default position, so the local position is also the world position,
  // and must still be (1, 2, 3) once the object is detached.
  rescued.transform().SetLocalPosition({1, 2, 3});
  DontDestroyOnLoad(rescued);
  Ref<GameObject> gone(&sceneParent);
  Ref<GameObject> kept[] = {&keeper, &keepersChild, &rescued};

  world.scenes().LoadScene(2);
  world.Step(kFrame);
  EXPECT_FALSE(gone);
  for (auto& r : kept) EXPECT_TRUE(r);
  EXPECT_TRUE(keepersChild.persistent());
  EXPECT_EQ(rescued.transform().parent(), nullptr);
  EXPECT_EQ(rescued.transform().position(), Vec3(1, 2, 3));
  // A second load shows that being kept is lasting and not used up by the first.
  world.scenes().LoadSceneNow(1);
  for (auto& r : kept) EXPECT_TRUE(r);
}

TEST_F(SceneTest, TheUnloadedNotificationCarriesTheOldScenesIndexAndName) {
  world.scenes().LoadSceneNow(0);
  EXPECT_TRUE(unloaded.empty()) << "nothing was unloaded by the first load";
  world.scenes().LoadSceneNow(2);
  world.scenes().LoadSceneNow("Chooser");
  EXPECT_EQ(unloaded, (std::vector<std::pair<int, std::string>>{{0, "Boot"}, {2, "MainScene"}}));
}

TEST_F(SceneTest, AnUnknownSceneIsLoggedAndIgnored) {
  world.scenes().LoadSceneNow(2);
  Log::Capture log;
  world.scenes().LoadScene(7);
  world.scenes().LoadScene("Nowhere");
  world.Step(kFrame);
  EXPECT_TRUE(log.Contains("Scene with build index 7 is not in the build"));
  EXPECT_TRUE(log.Contains("Scene 'Nowhere' is not in the build"));
  EXPECT_EQ(world.scenes().activeBuildIndex(), 2);
  EXPECT_EQ(Current(), "MainScene");
  // Only the load of scene 2 counts; the two refused requests leave the counter alone.
  EXPECT_EQ(world.scenes().loadCount(), 1);
}

TEST_F(SceneTest, AListenerMayRemoveItselfDuringTheNotification) {
  int once = 0, always = 0;
  // Declared before the listener and captured by reference, because the id is known only once
  // AddUnloadedListener has returned.
  int id = 0;
  id = world.scenes().AddUnloadedListener([&](int, const std::string&) {
    ++once;
    world.scenes().RemoveUnloadedListener(id);
  });
  world.scenes().AddUnloadedListener([&](int, const std::string&) { ++always; });
  // Four loads unload three scenes (0, 1, 2), as the first finds nothing to unload. The
  // self-removing listener hears only the first of them, and its removal must not make the others
  // miss a call.
  for (int i : {0, 1, 2, 0}) world.scenes().LoadSceneNow(i);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(always, 3);
  EXPECT_EQ(unloaded.size(), 3u);
}

TEST_F(SceneTest, ASceneWakesOnlyOnceItsBuilderHasWiredItUp) {
  world.scenes().LoadSceneNow("Boot");
  EXPECT_TRUE(world.FindObjectOfType<SceneRoot>()->wiredInAwake);
}

namespace {
// Counts the stretches it gets through: one before the first wait, one up to the load, and a third
// that would run only if the routine outlived its scene.
Routine LoadAtOnce(int scene, int& steps) {
  ++steps;
  co_await NextFrame();
  ++steps;
  World::Current().scenes().LoadSceneNow(scene);
  co_await NextFrame();
  ++steps;
}

Routine Count(int& steps) {
  for (;;) {
    ++steps;
    co_await NextFrame();
  }
}
}  // namespace

TEST_F(SceneTest, ARoutineThatLoadsASceneAtOnceEndsWithItsScene) {
  world.scenes().LoadSceneNow(0);
  int steps = 0;
  world.FindObjectOfType<SceneRoot>()->StartRoutine(LoadAtOnce(2, steps));
  Frames(3);
  // The load happens in the middle of the routine's second stretch, so the count stops at 2
  // although more frames follow.
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(Current(), "MainScene");
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(SceneTest, RoutinesOnKeptObjectsRunOnAcrossLoads) {
  world.scenes().LoadSceneNow(0);
  GameObject& keeper = world.CreateObject("keeper");
  DontDestroyOnLoad(keeper);
  int kept = 0, dropped = 0;
  keeper.AddComponent<Host>().StartRoutine(Count(kept));
  world.FindObjectOfType<SceneRoot>()->StartRoutine(Count(dropped));
  world.scenes().LoadScene(1);
  Frames(3);
  // The first stretch runs inside StartRoutine, then one per frame: 1 + 3 = 4. The dropped routine
  // gets 1 + 1 = 2, because the load comes at the end of the first frame, after routines have had
  // their turn.
  EXPECT_EQ(kept, 4);
  EXPECT_EQ(dropped, 2);
}

namespace {
// Global so that it can be read after the component is gone; the test resets it before loading.
int g_laterStarts = 0;
class LoadsInStart : public ComponentOf<LoadsInStart> {
 public:
  void Start() override { World::Current().scenes().LoadSceneNow(2); }
};
class StartsLater : public ComponentOf<StartsLater> {
 public:
  void Start() override { ++g_laterStarts; }
};
}  // namespace

TEST_F(SceneTest, AStartThatLoadsASceneAtOnceLeavesTheOldScenesStartsUnrun) {
  world.scenes().Register(5, "Chooser at once", [this] {
    // Created first, so that its Start comes before the other's; in the opposite order the counter
    // would already be 1 when the scene is replaced.
    world.CreateObject("chooser").AddComponent<LoadsInStart>();
    world.CreateObject("later").AddComponent<StartsLater>();
  });
  g_laterStarts = 0;
  world.scenes().LoadSceneNow(5);
  // The second frame gives a leftover Start from the old scene the chance to show itself.
  Frames(2);
  EXPECT_EQ(Current(), "MainScene");
  EXPECT_EQ(g_laterStarts, 0);
}
