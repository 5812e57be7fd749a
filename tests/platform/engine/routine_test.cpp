// Timed routines: the first step runs at once, waits last as long as game or real time says, and
// a routine ends with its object, its component or StopRoutine, freeing what it captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

Routine AwaitThenMark(detail::WaitAwaiter wait, int64_t& doneAt) {
  co_await wait;
  doneAt = Time::frameCount();
}

Routine EveryFrame(Counted, int& steps) {
  for (;;) {
    ++steps;
    co_await NextFrame();
  }
}

Routine LogFrames(std::vector<int64_t>& frames) {
  for (;;) {
    frames.push_back(Time::frameCount());
    co_await NextFrame();
  }
}

struct RoutineTest : WorldFixture {
  Host& host = world.CreateObject("host").AddComponent<Host>();
  void SetUp() override { Counted::alive = 0; }
};

struct WaitCase {
  const char* name;
  double timeScale;
  bool realtime;
  double seconds;
  int frames;  // frames until it resumes; -1: never
};

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutine) {
  std::vector<int64_t> frames;
  host.StartRoutine(LogFrames(frames));
  EXPECT_EQ(frames, (std::vector<int64_t>{0}));
  Frames(3);
  EXPECT_EQ(frames, (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST_F(RoutineTest, WaitsLastTheirGameOrRealTime) {
  const WaitCase cases[] = {
      {"0.1 s of game time is six frames", 1, false, 0.1, 6},
      {"a second of game time is sixty frames", 1, false, 1.0, 60},
      {"a quarter second is fifteen frames", 1, false, 0.25, 15},
      {"half speed doubles the frames", 0.5, false, 0.1, 12},
      {"double speed halves the frames", 2, false, 0.1, 3},
      {"a stopped clock never ends a game-time wait", 0, false, 0.1, -1},
      {"real time ignores half speed", 0.5, true, 0.1, 6},
      {"real time ignores a stopped clock", 0, true, 0.1, 6},
      {"a zero wait lasts one frame", 1, false, 0, 1},
      {"a negative wait lasts one frame", 1, false, -1, 1},
      {"a tiny wait lasts one frame", 1, false, 1e-9, 1},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Host& h = w.CreateObject("host").AddComponent<Host>();
    w.Step(kFrame);  // start from a running clock, not from zero
    w.time().timeScale = c.timeScale;
    int64_t doneAt = -1;
    h.StartRoutine(AwaitThenMark(c.realtime ? WaitRealtime(c.seconds) : WaitSeconds(c.seconds), doneAt));
    const int64_t startFrame = w.time().frameCount;
    for (int i = 0; i < 600 && doneAt < 0; ++i) w.Step(kFrame);
    EXPECT_EQ(doneAt < 0 ? -1 : doneAt - startFrame, c.frames);
  }
}

TEST_F(RoutineTest, AWaitStartedDuringAFrameCountsFromThatFrame) {
  int64_t doneAt = -1;
  auto& starter = host.gameObject().AddComponent<OnFirstUpdate>();
  starter.action = [&] { host.StartRoutine(AwaitThenMark(WaitSeconds(0.1), doneAt)); };
  Frames(10);
  EXPECT_EQ(doneAt, 1 + 6);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  std::vector<int64_t> frames;
  auto& starter = host.gameObject().AddComponent<OnFirstUpdate>();
  starter.action = [&] { host.StartRoutine(LogFrames(frames)); };
  Frames(3);
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(RoutineTest, WaitWhileIsCheckedOncePerFrameFromTheNextFrameOn) {
  int checks = 0;
  bool hold = true;
  int64_t doneAt = -1;
  host.StartRoutine(AwaitThenMark(WaitWhile([&] { return ++checks, hold; }), doneAt));
  EXPECT_EQ(checks, 0);
  Frames(3);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(doneAt, -1);
  hold = false;
  Frames(1);
  EXPECT_EQ(doneAt, 4);
  Frames(2);
  EXPECT_EQ(checks, 4);
}

TEST_F(RoutineTest, WaitWhileOnAFalseConditionStillWaitsForTheNextFrame) {
  int64_t doneAt = -1;
  host.StartRoutine(AwaitThenMark(WaitWhile([] { return false; }), doneAt));
  EXPECT_EQ(doneAt, -1);
  Frames(1);
  EXPECT_EQ(doneAt, 1);
}

TEST_F(RoutineTest, ARoutineEndsWithItsObjectAndFreesWhatItCaptured) {
  struct Ending {
    const char* name;
    std::function<void(World&, GameObject& parent, Host& host, RoutineHandle& h)> end;
  };
  const Ending endings[] = {
      {"destroying the object", [](World& w, GameObject&, Host& h, RoutineHandle&) { w.Destroy(h.gameObject()); }},
      {"destroying the parent", [](World& w, GameObject& p, Host&, RoutineHandle&) { w.Destroy(p); }},
      {"destroying the component", [](World& w, GameObject&, Host& h, RoutineHandle&) { w.Destroy(h); }},
      {"deactivating the object", [](World&, GameObject&, Host& h, RoutineHandle&) { h.gameObject().SetActive(false); }},
      {"deactivating the parent", [](World&, GameObject& p, Host&, RoutineHandle&) { p.SetActive(false); }},
      {"StopRoutine", [](World&, GameObject&, Host& h, RoutineHandle& r) { h.StopRoutine(r); }},
      {"StopAllRoutines", [](World&, GameObject&, Host& h, RoutineHandle&) { h.StopAllRoutines(); }},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    Counted::alive = 0;
    World w;
    GameObject& parent = w.CreateObject("parent");
    GameObject& child = w.CreateObject("child", &parent.transform());
    Host& h = child.AddComponent<Host>();
    int steps = 0;
    RoutineHandle r = h.StartRoutine(EveryFrame(Counted{}, steps));
    w.Step(kFrame);
    ASSERT_EQ(Counted::alive, 1);
    Ref<GameObject> parentRef(&parent), childRef(&child);
    e.end(w, parent, h, r);
    w.Step(kFrame);
    const int stepsAtEnd = steps;
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(w.routines().runningCount(), 0u);
    if (parentRef) parentRef->SetActive(true);
    if (childRef) childRef->SetActive(true);
    w.Step(kFrame);
    w.Step(kFrame);
    EXPECT_EQ(steps, stepsAtEnd) << "reactivation must not resume it";
  }
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotEndItsRoutines) {
  int steps = 0;
  host.StartRoutine(EveryFrame(Counted{}, steps));
  host.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(steps, 3);
}

namespace {
Routine StopsItself(Host& host, RoutineHandle& self, Counted, int& steps) {
  ++steps;
  co_await NextFrame();
  ++steps;
  host.StopRoutine(self);
  co_await NextFrame();
  ++steps;
}
}  // namespace

TEST_F(RoutineTest, ARoutineCanStopItselfAndStoppingAgainIsHarmless) {
  int steps = 0;
  RoutineHandle self;
  self = host.StartRoutine(StopsItself(host, self, Counted{}, steps));
  const RoutineHandle copy = self;
  Frames(3);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_FALSE(world.routines().Running(copy));
  host.StopRoutine(self);
  RoutineHandle again = copy;
  host.StopRoutine(again);
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, AStaleHandleDoesNotStopTheRoutineThatReusedItsPlace) {
  int first = 0, second = 0;
  RoutineHandle old = host.StartRoutine(EveryFrame(Counted{}, first));
  const RoutineHandle stale = old;
  host.StopRoutine(old);
  RoutineHandle fresh = host.StartRoutine(EveryFrame(Counted{}, second));
  RoutineHandle staleCopy = stale;
  host.StopRoutine(staleCopy);
  Frames(2);
  EXPECT_TRUE(world.routines().Running(fresh));
  EXPECT_EQ(second, 3);
}

TEST_F(RoutineTest, AFinishedRoutineFreesItsFrameAndItsHandleStopsNothing) {
  int64_t doneAt = -1;
  RoutineHandle h = host.StartRoutine(AwaitThenMark(NextFrame(), doneAt));
  Frames(1);
  EXPECT_EQ(world.routines().runningCount(), 0u);
  host.StopRoutine(h);
  EXPECT_FALSE(h);
}

namespace {
Routine DeactivatesItsObject(Host& host, Counted, int& steps) {
  ++steps;
  co_await NextFrame();
  host.gameObject().SetActive(false);
  ++steps;  // the step in progress runs to its next wait
  co_await NextFrame();
  ++steps;
}

Routine DestroysItsObject(Host& host, Counted, int& steps) {
  ++steps;
  co_await NextFrame();
  Destroy(host.gameObject());
  ++steps;
  co_await NextFrame();
  ++steps;
}
}  // namespace

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
  int steps = 0;
  host.StartRoutine(DeactivatesItsObject(host, Counted{}, steps));
  Frames(1);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(Counted::alive, 0);
  host.gameObject().SetActive(true);
  Frames(2);
  EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, ARoutineThatDestroysItsOwnObjectEndsWithTheFrame) {
  int steps = 0;
  Ref<GameObject> object(&host.gameObject());
  host.StartRoutine(DestroysItsObject(host, Counted{}, steps));
  Frames(3);
  EXPECT_FALSE(object);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

namespace {
Routine Inner(std::vector<std::string>& log) {
  log.push_back("inner starts");
  co_await NextFrame();
  log.push_back("inner resumes");
}

Routine Outer(Host& other, int inners, std::vector<std::string>& log) {
  log.push_back("outer starts");
  for (int i = 0; i < inners; ++i) other.StartRoutine(Inner(log));
  log.push_back("outer goes on");
  co_await NextFrame();
  log.push_back("outer resumes");
}
}  // namespace

TEST_F(RoutineTest, ARoutineCanStartOthersWhoseFirstStepsRunInsideItsOwn) {
  Host& other = world.CreateObject("other").AddComponent<Host>();
  std::vector<std::string> log;
  host.StartRoutine(Outer(other, 1, log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer starts", "inner starts", "outer goes on"}));
  Frames(1);
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "outer resumes"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inner resumes"), 1);
}

TEST_F(RoutineTest, ManyRoutinesStartedFromOneStepAllRun) {
  Host& other = world.CreateObject("other").AddComponent<Host>();
  std::vector<std::string> log;
  host.StartRoutine(Outer(other, 200, log));
  Frames(1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inner resumes"), 200);
  EXPECT_EQ(std::count(log.begin(), log.end(), "outer resumes"), 1);
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

namespace {
Routine ZeroWaitsForever(double wait, int& steps) {
  for (;;) {
    ++steps;
    co_await WaitSeconds(wait);
  }
}
}  // namespace

TEST_F(RoutineTest, ALoopOfZeroWaitsStepsOncePerFrameAndCannotHangIt) {
  for (double wait : {0.0, 1e-12}) {
    SCOPED_TRACE(wait);
    World w;
    Host& h = w.CreateObject("host").AddComponent<Host>();
    int steps = 0;
    h.StartRoutine(ZeroWaitsForever(wait, steps));
    for (int i = 0; i < 3; ++i) w.Step(kFrame);
    EXPECT_EQ(steps, 4);
  }
}

TEST_F(RoutineTest, RoutinesOnAnInactiveObjectDoNotStart) {
  GameObject& parent = world.CreateObject("parent");
  Host& child = world.CreateObject("child", &parent.transform()).AddComponent<Host>();
  for (GameObject* off : {&host.gameObject(), &parent}) {
    SCOPED_TRACE(off->name());
    Host& target = off == &parent ? child : host;
    off->SetActive(false);
    Log::Capture log;
    int steps = 0;
    RoutineHandle h = target.StartRoutine(EveryFrame(Counted{}, steps));
    EXPECT_FALSE(h);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(log.Contains("Routine not started: object " + target.gameObject().name() + " is inactive"));
    off->SetActive(true);
    Frames(2);
    EXPECT_EQ(steps, 0);
  }
}

namespace {
Routine Throws(bool atOnce, int& steps) {
  ++steps;
  if (!atOnce) co_await NextFrame();
  throw std::runtime_error("boom");
}
}  // namespace

TEST_F(RoutineTest, AnErrorInsideARoutineEndsOnlyThatRoutineWithALogLine) {
  for (bool atOnce : {true, false}) {
    SCOPED_TRACE(atOnce ? "in the first step" : "in a later step");
    Log::Capture log;
    int steps = 0, others = 0;
    host.StartRoutine(EveryFrame(Counted{}, others));
    host.StartRoutine(Throws(atOnce, steps));
    Frames(2);
    EXPECT_EQ(log.Count("Routine stopped by an error: boom"), 1u);
    EXPECT_EQ(world.routines().runningCount(), 1u);
    host.StopAllRoutines();
  }
}

namespace {
// Starts a routine while its object is being torn down.
class StartsWhileGoing : public ComponentOf<StartsWhileGoing> {
 public:
  bool inOnDestroy = true;
  int* steps = nullptr;
  void OnDisable() override {
    if (!inOnDestroy) StartRoutine(EveryFrame(Counted{}, *steps));
  }
  void OnDestroy() override {
    if (inOnDestroy) StartRoutine(EveryFrame(Counted{}, *steps));
  }
};
}  // namespace

TEST_F(RoutineTest, ARoutineStartedWhileItsObjectIsDestroyedEndsWithIt) {
  for (bool inOnDestroy : {true, false}) {
    SCOPED_TRACE(inOnDestroy ? "OnDestroy" : "OnDisable");
    World w;
    int steps = 0;
    auto& c = w.CreateObject("going").AddComponent<StartsWhileGoing>();
    c.inOnDestroy = inOnDestroy;
    c.steps = &steps;
    w.Step(kFrame);
    w.Destroy(c.gameObject());
    w.Step(kFrame);
    const int atDestruction = steps;
    w.Step(kFrame);
    EXPECT_EQ(steps, atDestruction);
    EXPECT_EQ(w.routines().runningCount(), 0u);
    EXPECT_EQ(Counted::alive, 0);
  }
}
