// Time and input: scaled and real clocks, the longest game step, frame count, keys down for one
// frame, button and collider presses, and work posted from other threads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Watcher updates and posted work both write here, so a single vector shows which ran first. It
// outlives each test, so it must be cleared between them.
std::vector<std::string> g_order;

// Notes, each frame, whether Space is down and what the clocks say.
class Watcher : public ComponentOf<Watcher> {
 public:
  // One entry per Update call: index 0 is the first frame this component was updated in.
  std::vector<bool> space;
  void Update() override {
    space.push_back(Input::GetKeyDown(Key::Space));
    g_order.push_back("update");
  }
};

class Pointed : public ComponentOf<Pointed> {
 public:
  int presses = 0;
  void OnPointerDown() override { ++presses; }
};

struct TimeInputTest : WorldFixture {
  void SetUp() override { g_order.clear(); }
};

}  // namespace

// Each row steps its own World ten times. The static Time calls name no world, and the checks
// expect them to answer for w, the one made last, not for the fixture's world.
TEST_F(TimeInputTest, TheTimeScaleScalesGameTimeButNotRealTime) {
  struct Case {
    double scale, realStep;
    float delta;
  };
  // Scale 2 with a real step of 0.1 gives a delta of 0.2, so ten frames make 2.0 of game time in
  // 1.0 of real time. Scale 0 freezes game time while frames and real time still count.
  for (const Case& c :
       {Case{1, kFrame, 1 / 60.0f}, Case{0.5, kFrame, 1 / 120.0f}, Case{2, 0.1, 0.2f}, Case{0, kFrame, 0}}) {
    SCOPED_TRACE(c.scale);
    World w;
    Time::SetTimeScale(static_cast<float>(c.scale));
    for (int i = 0; i < 10; ++i) w.Step(c.realStep);
    EXPECT_FLOAT_EQ(Time::deltaTime(), c.delta);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(c.realStep));
    // c.delta is a float, so the product carries float rounding and needs a wider tolerance than
    // the real clock, which is checked in doubles.
    EXPECT_NEAR(Time::time(), 10 * c.delta, 1e-6);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 10 * c.realStep, 1e-9);
    EXPECT_EQ(Time::frameCount(), 10);
  }
}

TEST_F(TimeInputTest, ALongFrameAdvancesGameTimeByAtMostTheLongestStep) {
  world.time().maximumDeltaTime = 0.25;
  world.Step(2.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
  EXPECT_DOUBLE_EQ(Time::time(), 0.25);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2.0);
  // With scale 2 the step is min(2.0, 0.25) * 2 = 0.5. Capping after scaling would give 0.25.
  Time::SetTimeScale(2);
  world.Step(2.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f) << "the cap applies before the scale";
}

// A negative scale is stored as 0, so game time stands still instead of running backwards.
TEST_F(TimeInputTest, ANegativeTimeScaleStopsTheClock) {
  Time::SetTimeScale(-1);
  EXPECT_EQ(Time::timeScale(), 0);
  Frames(3);
  EXPECT_EQ(Time::time(), 0);
}

TEST_F(TimeInputTest, AKeyIsDownForExactlyOneFrame) {
  Watcher& w = world.CreateObject("watcher").AddComponent<Watcher>();
  world.input().PressKey(Key::Space);
  Frames(3);
  // Pressing another key makes a frame with input in it, in which Space must still read as up.
  world.input().PressKey(Key::M);
  Frames(1);
  EXPECT_EQ(w.space, (std::vector<bool>{true, false, false, false}));
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
}

TEST_F(TimeInputTest, AKeyPressedDuringAFrameIsDownInTheNextOne) {
  Watcher& w = world.CreateObject("watcher").AddComponent<Watcher>();
  // The action runs inside the first frame, after the point where that frame's keys were settled,
  // so Space shows up in the second entry.
  w.gameObject().AddComponent<OnFirstUpdate>().action = [this] { world.input().PressKey(Key::Space); };
  Frames(3);
  EXPECT_EQ(w.space, (std::vector<bool>{false, true, false}));
}

TEST_F(TimeInputTest, AButtonRunsItsListenersOnlyWhenItCanBePressed) {
  struct Case {
    const char* name;
    bool interactable, objectActive, parentActive, enabled;
    bool runs;
  };
  const Case cases[] = {
      {"interactable and active", true, true, true, true, true}, {"not interactable", false, true, true, true, false},
      {"inactive object", true, false, true, true, false},       {"inactive parent", true, true, false, true, false},
      {"disabled button", true, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& canvas = w.CreateObject("canvas");
    GameObject& go = w.CreateObject("buy", &canvas.transform());
    Button& b = go.AddComponent<Button>();
    int clicks = 0;
    // The listeners add 1 and 10, so 11 means both ran once, and 1 or 10 alone would tell which
    // was lost.
    b.AddListener([&] { ++clicks; });
    b.AddListener([&] { clicks += 10; });
    b.interactable = c.interactable;
    go.SetActive(c.objectActive);
    canvas.SetActive(c.parentActive);
    b.SetEnabled(c.enabled);
    w.input().PressButton(b);
    EXPECT_EQ(clicks, 0) << "presses wait for the next frame";
    w.Step(kFrame);
    EXPECT_EQ(clicks, c.runs ? 11 : 0);
  }
}

// The first press still runs both listeners, giving 2, though the first one empties the list. The
// second press finds none, so the total stays 2.
TEST_F(TimeInputTest, AListenerMayClearTheListenersWhileTheyRun) {
  Button& b = world.CreateObject("b").AddComponent<Button>();
  int clicks = 0;
  b.AddListener([&] { ++clicks, b.RemoveAllListeners(); });
  b.AddListener([&] { ++clicks; });
  world.input().PressButton(b);
  world.input().PressButton(b);
  Frames(1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(TimeInputTest, APressOnAColliderReachesTheComponentsOfItsObject) {
  struct Case {
    const char* name;
    bool colliderEnabled, objectActive;
    int presses;
  };
  for (const Case& c : {Case{"enabled", true, true, 1}, Case{"collider disabled", false, true, 0},
                        Case{"object inactive", true, false, 0}}) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& tap = w.CreateObject("tap area");
    auto& col = tap.AddComponent<BoxCollider>();
    auto& p = tap.AddComponent<Pointed>();
    col.SetEnabled(c.colliderEnabled);
    tap.SetActive(c.objectActive);
    // The press names the collider, while the count is kept by another component on the same
    // object.
    w.input().PressCollider(col);
    w.Step(kFrame);
    EXPECT_EQ(p.presses, c.presses);
  }
}

TEST_F(TimeInputTest, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
  world.CreateObject("watcher").AddComponent<Watcher>();
  Frames(1);
  // Drops the "update" logged by the warm-up frame, leaving just what follows the post.
  g_order.clear();
  std::thread poster([this] { world.mainThread().Post([] { g_order.push_back("posted"); }); });
  // Joining first makes sure the work is queued before the next frame and that reading g_order
  // does not race with the poster.
  poster.join();
  EXPECT_TRUE(g_order.empty()) << "nothing runs on the posting thread";
  Frames(2);
  EXPECT_EQ(g_order, (std::vector<std::string>{"posted", "update", "update"}));
}

// Each run posts itself again. A queue drained until empty would loop forever in the first frame;
// one run per frame gives 3. One post is still waiting at the end and refers to locals, so no
// frame may run after they are gone.
TEST_F(TimeInputTest, WorkPostedByPostedWorkWaitsForTheFrameAfter) {
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    world.mainThread().Post(again);
  };
  world.mainThread().Post(again);
  Frames(3);
  EXPECT_EQ(runs, 3);
}
