// Timed routines: the first step runs at once, waits last as long as game or real time says, and
// a routine ends with its object, its component or StopRoutine, freeing what it captured. A
// routine may await a child routine or a tween; the chain it forms is still one routine.
#include <gtest/gtest.h>
#include <pthread.h>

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

// Stores the frame in which the wait ended. The awaiter is taken by value so that it lives in the
// coroutine frame while suspended. doneAt is a reference and must outlive the routine; tests
// preset it to -1 to mean "not resumed yet".
Routine AwaitThenMark(detail::WaitAwaiter wait, int64_t& doneAt) {
  co_await wait;
  doneAt = Time::frameCount();
}

Routine AwaitChild(Routine child) { co_await std::move(child); }

// The unnamed Counted is held by the coroutine frame, so Counted::alive shows whether that frame
// has been destroyed. The first increment happens inside StartRoutine, so after n further frames
// steps is n + 1.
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

// The host is built with the fixture, before SetUp clears the counter, so each test starts with
// its own host at frame 0 and no counted values.
struct RoutineTest : WorldFixture {
  Host& host = world.CreateObject("host").AddComponent<Host>();
  void SetUp() override { Counted::alive = 0; }
};

// The ways a started routine ends before it is done, each given the world, the parent of the
// routine's object, the component it runs on and its handle.
struct Ending {
  const char* name;
  std::function<void(World&, GameObject& parent, Host& host, RoutineHandle& h)> end;
};
// Every entry has the same signature and ignores what it doesn't need, so one loop can run them
// all. The two tests that use this list build the same parent and child objects, with the host on
// the child.
std::vector<Ending> Endings() {
  return {
      {"destroying the object", [](World& w, GameObject&, Host& h, RoutineHandle&) { w.Destroy(h.gameObject()); }},
      {"destroying the parent", [](World& w, GameObject& p, Host&, RoutineHandle&) { w.Destroy(p); }},
      {"destroying the component", [](World& w, GameObject&, Host& h, RoutineHandle&) { w.Destroy(h); }},
      {"deactivating the object",
       [](World&, GameObject&, Host& h, RoutineHandle&) { h.gameObject().SetActive(false); }},
      {"deactivating the parent", [](World&, GameObject& p, Host&, RoutineHandle&) { p.SetActive(false); }},
      {"StopRoutine", [](World&, GameObject&, Host& h, RoutineHandle& r) { h.StopRoutine(r); }},
      {"StopAllRoutines", [](World&, GameObject&, Host& h, RoutineHandle&) { h.StopAllRoutines(); }},
  };
}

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
  // The 0 is logged before the world has made any step, which shows that StartRoutine itself runs
  // the body up to its first co_await.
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
  // Each case runs twice, once waited by the started routine and once by a child it awaits, and
  // both must take the same number of frames. At half speed, for example, a frame adds 1/120 s of
  // game time, so 0.1 s takes 12 frames.
  for (const WaitCase& c : cases) {
    for (bool inChild : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inChild ? ", waited by a child routine" : ""));
      World w;
      Host& h = w.CreateObject("host").AddComponent<Host>();
      w.Step(kFrame);  // start from a running clock, not from zero
      w.time().timeScale = c.timeScale;
      int64_t doneAt = -1;
      Routine waits = AwaitThenMark(c.realtime ? WaitRealtime(c.seconds) : WaitSeconds(c.seconds), doneAt);
      h.StartRoutine(inChild ? AwaitChild(std::move(waits)) : std::move(waits));
      // Reading the frame after the start is fine, because StartRoutine doesn't advance the world;
      // only Step does.
      const int64_t startFrame = w.time().frameCount;
      // The cap of 600 frames is ten seconds at this frame time, far beyond the longest finite
      // case of 60 frames. It also ends the loop for the stopped clock, where doneAt stays -1.
      for (int i = 0; i < 600 && doneAt < 0; ++i) w.Step(kFrame);
      EXPECT_EQ(doneAt < 0 ? -1 : doneAt - startFrame, c.frames);
    }
  }
}

TEST_F(RoutineTest, AWaitStartedDuringAFrameCountsFromThatFrame) {
  int64_t doneAt = -1;
  auto& starter = host.gameObject().AddComponent<OnFirstUpdate>();
  starter.action = [&] { host.StartRoutine(AwaitThenMark(WaitSeconds(0.1), doneAt)); };
  Frames(10);
  // The action runs in the update of frame 1, and 0.1 s is six frames, so the wait is over in
  // frame 7. Frame 1 itself must not count towards the wait.
  EXPECT_EQ(doneAt, 1 + 6);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  std::vector<int64_t> frames;
  auto& starter = host.gameObject().AddComponent<OnFirstUpdate>();
  starter.action = [&] { host.StartRoutine(LogFrames(frames)); };
  Frames(3);
  // Started during frame 1, the routine logs 1 at once. If the same frame also resumed it, 1 would
  // appear twice.
  EXPECT_EQ(frames, (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(RoutineTest, WaitWhileIsCheckedOncePerFrameFromTheNextFrameOn) {
  int checks = 0;
  bool hold = true;
  int64_t doneAt = -1;
  // The comma operator counts every call before giving back hold, so checks tells exactly how
  // often the engine evaluated the condition.
  host.StartRoutine(AwaitThenMark(WaitWhile([&] { return ++checks, hold; }), doneAt));
  EXPECT_EQ(checks, 0);
  Frames(3);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(doneAt, -1);
  hold = false;
  Frames(1);
  EXPECT_EQ(doneAt, 4);
  Frames(2);
  // The fourth check, in frame 4, saw hold false and ended the wait. The two frames after it must
  // not call the condition again.
  EXPECT_EQ(checks, 4);
}

TEST_F(RoutineTest, WaitWhileOnAFalseConditionStillWaitsForTheNextFrame) {
  int64_t doneAt = -1;
  host.StartRoutine(AwaitThenMark(WaitWhile([] { return false; }), doneAt));
  // Still -1 here: the condition isn't consulted when the wait begins, or the routine would have
  // finished in frame 0.
  EXPECT_EQ(doneAt, -1);
  Frames(1);
  EXPECT_EQ(doneAt, 1);
}

TEST_F(RoutineTest, ARoutineEndsWithItsObjectAndFreesWhatItCaptured) {
  for (const Ending& e : Endings()) {
    SCOPED_TRACE(e.name);
    // All endings share one test body, so the counter is cleared for each of them; SetUp runs only
    // once before the loop.
    Counted::alive = 0;
    World w;
    GameObject& parent = w.CreateObject("parent");
    GameObject& child = w.CreateObject("child", &parent.transform());
    Host& h = child.AddComponent<Host>();
    int steps = 0;
    RoutineHandle r = h.StartRoutine(EveryFrame(Counted{}, steps));
    w.Step(kFrame);
    ASSERT_EQ(Counted::alive, 1);
    // The object may be gone after the ending, so it is reached through Refs, which test false
    // once it is destroyed. The plain references must not be used after that.
    Ref<GameObject> parentRef(&parent), childRef(&child);
    e.end(w, parent, h, r);
    // Endings that destroy something are given a frame to take effect before the counts are read.
    // The step count is taken after this frame, so only steps made later would fail the test.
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
  // One step inside StartRoutine and one in each of the two frames, although the component was
  // disabled in between.
  EXPECT_EQ(steps, 3);
}

namespace {
// The handle comes in by reference because it doesn't exist yet when the first step runs inside
// StartRoutine. It is read only after the first wait, when the caller has assigned it. Stopping
// doesn't cut off the running step; the routine ends at its next co_await, so the third increment
// is not reached.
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
  // StopRoutine clears the handle it is given, so the copy is taken beforehand. It keeps the old
  // value and lets the test ask about, and stop again, a routine that is already gone.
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
  // Copied before the stop, so it still names the first routine after old has been cleared. The
  // second routine may take over the first one's place, and the stale handle must not match it.
  const RoutineHandle stale = old;
  host.StopRoutine(old);
  RoutineHandle fresh = host.StartRoutine(EveryFrame(Counted{}, second));
  RoutineHandle staleCopy = stale;
  host.StopRoutine(staleCopy);
  Frames(2);
  EXPECT_TRUE(world.routines().Running(fresh));
  // One step at the start and two in the frames: the stop through the stale handle didn't touch
  // this routine.
  EXPECT_EQ(second, 3);
}

TEST_F(RoutineTest, AFinishedRoutineFreesItsFrameAndItsHandleStopsNothing) {
  int64_t doneAt = -1;
  RoutineHandle h = host.StartRoutine(AwaitThenMark(NextFrame(), doneAt));
  Frames(1);
  EXPECT_EQ(world.routines().runningCount(), 0u);
  host.StopRoutine(h);
  // The routine had already ended by itself, yet StopRoutine still clears the handle passed to it.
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

// The step goes on after Destroy and still counts, so steps reaches 2. The host must not be used
// after the wait, but the routine is gone by then.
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
  // Already freed after the very frame in which the object was switched off; it doesn't take
  // another frame to notice.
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

// Each nested StartRoutine runs Inner up to its wait before returning, so all the "inner starts"
// lines fall between "outer starts" and "outer goes on". These are independent routines on another
// host, not awaited children.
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
  // Three lines from the start and one resume from each routine. The order of the two resumes is
  // left open, so they are counted rather than compared in place.
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "outer resumes"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inner resumes"), 1);
}

TEST_F(RoutineTest, ManyRoutinesStartedFromOneStepAllRun) {
  Host& other = world.CreateObject("other").AddComponent<Host>();
  std::vector<std::string> log;
  // 200 routines are added while another one is in the middle of its first step, so the engine has
  // to cope with its set of routines growing under a running one.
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
  // 1e-12 is a positive wait but far shorter than a frame, so it covers the timed path as well as
  // the zero case. Four steps are expected: one at the start and one in each of three frames.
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
  // First the routine's own object is switched off, then only the parent of its object. The second
  // case shows that being inactive through a parent counts too; the log line then names the child,
  // not the parent.
  for (GameObject* off : {&host.gameObject(), &parent}) {
    SCOPED_TRACE(off->name());
    Host& target = off == &parent ? child : host;
    off->SetActive(false);
    Log::Capture log;
    int steps = 0;
    RoutineHandle h = target.StartRoutine(EveryFrame(Counted{}, steps));
    EXPECT_FALSE(h);
    EXPECT_EQ(steps, 0);
    // The refused routine's frame is freed at once, along with the value it captured, although its
    // body has not run at all.
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_TRUE(log.Contains("Routine not started: object " + target.gameObject().name() + " is inactive"));
    off->SetActive(true);
    Frames(2);
    EXPECT_EQ(steps, 0);
  }
}

namespace {
// The co_await in the body makes this a coroutine even when atOnce skips it, so both cases throw
// from inside a running routine. steps ends at 1 either way.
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
    // A bystander on the same host: the count of 1 below shows that it alone survived the other
    // routine's error.
    host.StartRoutine(EveryFrame(Counted{}, others));
    host.StartRoutine(Throws(atOnce, steps));
    Frames(2);
    EXPECT_EQ(log.Count("Routine stopped by an error: boom"), 1u);
    EXPECT_EQ(world.routines().runningCount(), 1u);
    // The host is shared by both rounds, and the bystander holds a reference to this round's
    // others, so it must be stopped before that variable goes out of scope.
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
    // Whether the routine got a first step during the teardown is left open. What counts is that
    // nothing steps afterwards and that nothing is still held.
    const int atDestruction = steps;
    w.Step(kFrame);
    EXPECT_EQ(steps, atDestruction);
    EXPECT_EQ(w.routines().runningCount(), 0u);
    EXPECT_EQ(Counted::alive, 0);
  }
}

// ---- a routine awaiting a child routine --------------------------------------------------------

namespace {
using StepLog = std::vector<std::string>;

// Appends the text and the current frame, as in "child ends @6", so that one comparison of the log
// checks both order and timing.
void Mark(StepLog& log, const std::string& what) { log.push_back(what + " @" + std::to_string(Time::frameCount())); }

// The wait after the child shows that the parent is an ordinary routine again once the child is
// done: its last line comes one frame after "parent goes on".
Routine Parent(StepLog& log, Routine child) {
  Mark(log, "parent starts");
  co_await std::move(child);
  Mark(log, "parent goes on");
  co_await NextFrame();
  Mark(log, "parent ends");
}

// The co_return is what makes this body a coroutine, since it has nothing to await.
Routine ChildThatNeverWaits(StepLog& log) {
  Mark(log, "child runs");
  co_return;
}

Routine ChildThatWaits(StepLog& log, detail::WaitAwaiter wait) {
  Mark(log, "child starts");
  co_await wait;
  Mark(log, "child ends");
}

Routine MiddleChild(StepLog& log) {
  Mark(log, "middle starts");
  co_await ChildThatWaits(log, WaitSeconds(0.05));
  Mark(log, "middle ends");
}

Routine ChildThatTweens(StepLog& log, Transform& t) {
  Mark(log, "child starts");
  co_await tween::Move(t, {1, 0, 0}, 0.1f);
  Mark(log, "child ends");
}

// The child is a function rather than a ready routine, because it needs the log and the transform
// of the world that is created anew for each case.
struct ChildCase {
  const char* name;
  std::function<Routine(StepLog&, Transform&)> child;
  StepLog steps;
};
}  // namespace

TEST_F(RoutineTest, AnAwaitedChildRunsInsideItsParentWhichGoesOnInTheStepTheChildEnds) {
  // The expected logs follow from the waits. A 0.1 s child started in frame 0 ends in frame 6, the
  // parent goes on in that same frame, and its own one-frame wait ends in frame 7.
  const ChildCase cases[] = {
      {"a child that never waits ends inside the parent's first step",
       [](StepLog& l, Transform&) { return ChildThatNeverWaits(l); },
       {"parent starts @0", "child runs @0", "parent goes on @0", "parent ends @1"}},
      {"an empty routine is awaited at once",
       [](StepLog&, Transform&) { return Routine(); },
       {"parent starts @0", "parent goes on @0", "parent ends @1"}},
      {"a child's game-time wait runs on the game clock",
       [](StepLog& l, Transform&) { return ChildThatWaits(l, WaitSeconds(0.1)); },
       {"parent starts @0", "child starts @0", "child ends @6", "parent goes on @6", "parent ends @7"}},
      {"a child's real-time wait runs on the real clock",
       [](StepLog& l, Transform&) { return ChildThatWaits(l, WaitRealtime(0.05)); },
       {"parent starts @0", "child starts @0", "child ends @3", "parent goes on @3", "parent ends @4"}},
      {"a child waiting one frame",
       [](StepLog& l, Transform&) { return ChildThatWaits(l, NextFrame()); },
       {"parent starts @0", "child starts @0", "child ends @1", "parent goes on @1", "parent ends @2"}},
      {"a child waiting while a condition holds",
       [](StepLog& l, Transform&) { return ChildThatWaits(l, WaitWhile([] { return Time::frameCount() < 4; })); },
       {"parent starts @0", "child starts @0", "child ends @4", "parent goes on @4", "parent ends @5"}},
      {"a child awaiting a child of its own",
       [](StepLog& l, Transform&) { return MiddleChild(l); },
       {"parent starts @0", "middle starts @0", "child starts @0", "child ends @3", "middle ends @3",
        "parent goes on @3", "parent ends @4"}},
      {"a child awaiting a tween",
       [](StepLog& l, Transform& t) { return ChildThatTweens(l, t); },
       {"parent starts @0", "child starts @0", "child ends @6", "parent goes on @6", "parent ends @7"}},
  };
  for (const ChildCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Host& h = w.CreateObject("host").AddComponent<Host>();
    StepLog log;
    // The child is created before the parent starts, yet "parent starts" comes first in the log:
    // creating a routine doesn't run it, awaiting it does.
    const RoutineHandle r = h.StartRoutine(Parent(log, c.child(log, h.transform())));
    // Stops as soon as the routine is over, so the count of 1 is checked only while it runs. Ten
    // steps cover the longest case, which ends in frame 7.
    for (int i = 0; i < 10 && w.routines().Running(r); ++i) {
      EXPECT_EQ(w.routines().runningCount(), 1u) << "a child is part of its parent, not a routine of its own";
      w.Step(kFrame);
    }
    EXPECT_EQ(log, c.steps);
    EXPECT_EQ(w.routines().runningCount(), 0u);
  }
}

namespace {
// Steps every frame and never ends.
Routine Forever(int& steps) {
  for (;;) {
    ++steps;
    co_await NextFrame();
  }
}

// Three frames deep, each holding a counted value, above one that steps every frame.
Routine Chain(int depth, Counted, int& steps) {
  // Chain(2) awaits Chain(1), which awaits Chain(0), which awaits Forever. That makes three
  // counted frames and a fourth that does the stepping.
  if (depth == 0)
    co_await Forever(steps);
  else
    co_await Chain(depth - 1, Counted{}, steps);
  ++steps;  // never reached: the innermost frame never ends
}
}  // namespace

TEST_F(RoutineTest, EndingARoutineInsideItsChildrenDestroysTheWholeChainAndFreesWhatItCaptured) {
  for (const Ending& e : Endings()) {
    SCOPED_TRACE(e.name);
    Counted::alive = 0;
    World w;
    GameObject& parent = w.CreateObject("parent");
    GameObject& child = w.CreateObject("child", &parent.transform());
    Host& h = child.AddComponent<Host>();
    int steps = 0;
    RoutineHandle r = h.StartRoutine(Chain(2, Counted{}, steps));
    w.Step(kFrame);
    // One step when the chain was started and one in the frame after it. Only the innermost
    // routine has stepped; the three above it are all suspended on their child.
    ASSERT_EQ(steps, 2);
    // At least three, one for each Chain frame. The Counted{} arguments may also live until the
    // co_await expression they belong to has ended, so the exact number is not fixed.
    ASSERT_GE(Counted::alive, 3);
    Ref<GameObject> parentRef(&parent), childRef(&child);
    e.end(w, parent, h, r);
    w.Step(kFrame);
    const int stepsAtEnd = steps;
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(w.routines().runningCount(), 0u);
    if (parentRef) parentRef->SetActive(true);
    if (childRef) childRef->SetActive(true);
    w.Step(kFrame);
    EXPECT_EQ(steps, stepsAtEnd) << "reactivation must not resume any of the chain";
  }
}

namespace {
// self is the handle of the outermost routine, so the child stops the chain it is itself a part
// of. The current step still runs on to its next co_await.
Routine ChildStopsTheRoutine(Host& host, RoutineHandle& self, Counted, StepLog& log) {
  Mark(log, "child starts");
  co_await NextFrame();  // self is set once StartRoutine has returned
  Mark(log, "child stops the routine");
  host.StopRoutine(self);
  Mark(log, "child runs to its wait");
  co_await NextFrame();
  Mark(log, "child goes on");
}
}  // namespace

TEST_F(RoutineTest, AChildThatStopsItsRoutineEndsTheWholeChainAtItsNextWait) {
  StepLog log;
  RoutineHandle self;
  self = host.StartRoutine(Parent(log, ChildStopsTheRoutine(host, self, Counted{}, log)));
  Frames(2);
  // "child goes on", "parent goes on" and "parent ends" are missing: once the child reaches its
  // wait, neither it nor the parent that awaits it is resumed.
  EXPECT_EQ(
      log, (StepLog{"parent starts @0", "child starts @0", "child stops the routine @1", "child runs to its wait @1"}));
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(world.routines().runningCount(), 0u);
}

namespace {
// The error arrives at the co_await as an ordinary exception. The one-frame wait stands after the
// try block because C++ doesn't allow co_await inside a handler, and it shows that the parent can
// go on waiting after a catch.
Routine CatchesItsChild(Routine child, Counted, StepLog& log) {
  try {
    co_await std::move(child);
  } catch (const std::exception& e) {
    Mark(log, std::string("parent caught ") + e.what());
  }
  co_await NextFrame();
  Mark(log, "parent ends");
}
}  // namespace

TEST_F(RoutineTest, AnErrorInAChildReachesItsParentAndEndsTheChainIfUncaught) {
  struct ErrorCase {
    const char* name;
    bool atOnce, caught;
    StepLog steps;
    size_t errorLines;
  };
  // A child that throws after its wait does so in frame 1, so the parent catches it @1 and ends
  // @2. Uncaught, the parent's log stops after its first line and the engine writes one error line
  // for the whole chain, not one per level.
  const ErrorCase cases[] = {
      {"thrown in the first step and caught", true, true, {"parent caught boom @0", "parent ends @1"}, 0},
      {"thrown after a wait and caught", false, true, {"parent caught boom @1", "parent ends @2"}, 0},
      {"thrown in the first step, uncaught", true, false, {"parent starts @0"}, 1},
      {"thrown after a wait, uncaught", false, false, {"parent starts @0"}, 1},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Host& h = w.CreateObject("host").AddComponent<Host>();
    Log::Capture lines;
    StepLog log;
    int steps = 0;
    Routine child = Throws(c.atOnce, steps);
    h.StartRoutine(c.caught ? CatchesItsChild(std::move(child), Counted{}, log) : Parent(log, std::move(child)));
    for (int i = 0; i < 4; ++i) w.Step(kFrame);
    // The child's body was entered just once, whether or not its error was caught.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(log, c.steps);
    EXPECT_EQ(lines.Count("Routine stopped by an error: boom"), c.errorLines);
    EXPECT_EQ(w.routines().runningCount(), 0u);
    EXPECT_EQ(Counted::alive, 0);
  }
}

namespace {
constexpr int kDeep = 100000;

// Each level awaits the next; the innermost one either ends at once or waits one frame first.
Routine Deep(int depth, bool waitAtBottom, Counted, int& bottoms) {
  // Only the innermost level comes here, so a whole chain adds 1 to bottoms however deep it is.
  if (depth == 0) {
    if (waitAtBottom) co_await NextFrame();
    ++bottoms;
    co_return;
  }
  co_await Deep(depth - 1, waitAtBottom, Counted{}, bottoms);
}

// Here the children follow one another instead of nesting. Each ends without waiting, so the loop
// passes through n hand-overs within a single step, and the stack must not grow with each of them.
Routine ManyInARow(int n, Counted, int& ended) {
  for (int i = 0; i < n; ++i) co_await Deep(0, false, Counted{}, ended);
}

// Runs the test body on a thread with a small stack: anything that grew with a chain's depth (a
// child handing back to its parent by a nested call, a chain freed frame inside frame) would
// overflow it long before a hundred thousand levels.
void OnSmallStack(std::function<void()> body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 256 KiB shared by 100000 levels is less than 3 bytes a level, so even the smallest nested call
  // per level would run out of stack.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  // pthread_create takes a plain function pointer, which a lambda without captures converts to.
  // The body travels as the void pointer; it stays valid because the join below waits for the
  // thread before this function returns.
  const auto run = [](void* f) -> void* {
    (*static_cast<std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}
}  // namespace

TEST(DeepRoutineTest, AHundredThousandChildrenThatNeverWaitRunInsideOneStep) {
  // The world is created and destroyed inside the body, so its teardown runs on the small stack as
  // well.
  OnSmallStack([] {
    Counted::alive = 0;
    World w;
    Host& host = w.CreateObject("host").AddComponent<Host>();
    int ended = 0;
    host.StartRoutine(ManyInARow(kDeep, Counted{}, ended));
    // Checked without any Step: all the children ran inside StartRoutine.
    EXPECT_EQ(ended, kDeep);
    int bottoms = 0;
    // The same number of levels, now nested, so every parent has to be continued when its child
    // ends. Only the innermost level counts, hence 1.
    host.StartRoutine(Deep(kDeep, false, Counted{}, bottoms));
    EXPECT_EQ(bottoms, 1);
    EXPECT_EQ(w.routines().runningCount(), 0u);
    EXPECT_EQ(Counted::alive, 0);
  });
}

TEST(DeepRoutineTest, AChainAHundredThousandDeepWaitsAndEndsOrIsStoppedOrGoesWithItsWorld) {
  enum class End { Finishes, Stopped, WorldGoes };
  for (End end : {End::Finishes, End::Stopped, End::WorldGoes}) {
    SCOPED_TRACE(static_cast<int>(end));
    OnSmallStack([end] {
      Counted::alive = 0;
      int bottoms = 0;
      {
        // The world has its own scope so that in the WorldGoes case its destructor frees the
        // waiting chain, and the checks after the scope see the result for all three ends.
        World w;
        Host& host = w.CreateObject("host").AddComponent<Host>();
        RoutineHandle r = host.StartRoutine(Deep(kDeep, true, Counted{}, bottoms));
        ASSERT_TRUE(w.routines().Running(r));
        // Deep(kDeep) makes kDeep + 1 levels, each holding a Counted, and all of them are alive
        // while the innermost one waits.
        EXPECT_GT(Counted::alive, kDeep);
        if (end == End::Stopped) host.StopRoutine(r);
        if (end != End::WorldGoes) {
          // In the Finishes case this frame resumes the innermost level, and the whole chain above
          // it ends in the same step. In the Stopped case it shows that nothing is resumed.
          w.Step(kFrame);
          EXPECT_EQ(w.routines().runningCount(), 0u);
        }
      }
      // Only a chain left to finish gets past the wait at its bottom; the other two are destroyed
      // while suspended there.
      EXPECT_EQ(bottoms, end == End::Finishes ? 1 : 0);
      EXPECT_EQ(Counted::alive, 0);
    });
  }
}

// ---- a routine awaiting a tween ---------------------------------------------------------------

namespace {
const Vec3 kTarget{6, 0, 0};

struct TweenSeen {
  int64_t frame = -1;
  float x = -1;  // the tween's transform when the routine went on, if it is still there
  bool goneOn = false;
};

// The target is held as a Ref because some cases destroy it during the wait. The position is read
// only if the object is still there and not on its way out; otherwise x keeps its -1.
Routine AwaitMove(Ref<GameObject> target, float duration, Counted, TweenSeen& seen) {
  co_await tween::Move(target->transform(), kTarget, duration);
  seen.goneOn = true;
  seen.frame = Time::frameCount();
  if (target && !target->destroying()) seen.x = target->transform().position().x;
}

struct TweenCase {
  const char* name;
  float duration;
  bool tweenOwnObject;  // the tween moves the routine's own object rather than another one
  // Done before frame 10, given the host and the tween's target.
  std::function<void(World&, Host&, GameObject& target)> before10;
  TweenSeen expected;
  bool routineLeft;  // still running after 70 frames
};
}  // namespace

TEST_F(RoutineTest, AnAwaitedTweenResumesTheRoutineInTheFrameItEnds) {
  const auto nothing = [](World&, Host&, GameObject&) {};
  // 0.5 s is 30 frames. With half speed after nine frames, 0.15 s are done and the other 0.35 s
  // take 42 frames of 1/120 s. A tween killed at that point has covered 9/30 of the way, so x is
  // 0.3 * 6 = 1.8.
  const TweenCase cases[] = {
      {"it goes on in the frame the tween lands, with the transform on target",
       0.5f,
       false,
       nothing,
       {30, 6, true},
       false},
      {"half speed from frame 10 on takes twice the frames for the rest",
       0.5f,
       false,
       [](World& w, Host&, GameObject&) { w.time().timeScale = 0.5; },
       {9 + 42, 6, true},
       false},
      {"a zero-length tween goes on at once", 0, false, nothing, {0, 6, true}, false},
      {"a killed tween ends the wait where it stands",
       0.5f,
       false,
       [](World& w, Host&, GameObject& t) { w.tweens().KillAll(t.transform()); },
       {10, 1.8f, true},
       false},
      {"a tween on a destroyed transform ends quietly and the routine goes on",
       0.5f,
       false,
       [](World& w, Host&, GameObject& t) { w.Destroy(t); },
       {10, -1, true},
       false},
      {"a tween on the routine's own destroyed object ends it with its object",
       0.5f,
       true,
       [](World& w, Host& h, GameObject&) { w.Destroy(h.gameObject()); },
       {},
       false},
      {"a component destroyed in the frame its tween ends takes the routine with it",
       0.5f,
       false,
       [](World& w, Host& h, GameObject& t) {
         // Both are asked for before frame 10. The end of the tween alone would let the routine go
         // on in that frame, as in the killed-tween case, but the destroyed component has to win.
         w.Destroy(h);
         w.tweens().KillAll(t.transform());
       },
       {},
       false},
      {"deactivating the routine's object ends it while it waits",
       0.5f,
       false,
       [](World&, Host& h, GameObject&) { h.gameObject().SetActive(false); },
       {},
       false},
      {"a tween that never ends keeps the routine waiting", 1e6f, false, nothing, {}, true},
  };
  for (const TweenCase& c : cases) {
    SCOPED_TRACE(c.name);
    Counted::alive = 0;
    World w;
    Host& h = w.CreateObject("host").AddComponent<Host>();
    GameObject& target = c.tweenOwnObject ? h.gameObject() : w.CreateObject("target");
    TweenSeen seen;
    h.StartRoutine(AwaitMove(Ref<GameObject>(&target), c.duration, Counted{}, seen));
    // Nine frames, then the case's action, then 61 more: 70 in all, past the latest expected
    // resume in frame 51. The action therefore shows its effect from frame 10 on.
    for (int i = 0; i < 9; ++i) w.Step(kFrame);
    c.before10(w, h, target);
    for (int i = 0; i < 61; ++i) w.Step(kFrame);
    EXPECT_EQ(seen.goneOn, c.expected.goneOn);
    EXPECT_EQ(seen.frame, c.expected.frame);
    EXPECT_NEAR(seen.x, c.expected.x, 1e-4);
    EXPECT_EQ(w.routines().runningCount(), c.routineLeft ? 1u : 0u);
    EXPECT_EQ(Counted::alive, c.routineLeft ? 1 : 0);
  }
}

namespace {
// The tween isn't awaited and runs by itself beside a wait of the same length. x is read at the
// moment the wait ends.
Routine TweenThenWait(Transform& t, float d, int64_t& doneAt, float& x) {
  tween::Move(t, kTarget, d);
  co_await WaitSeconds(d);
  doneAt = Time::frameCount();
  x = t.position().x;
}

Routine AwaitTween(Transform& t, float d, int64_t& doneAt, float& x) {
  co_await tween::Move(t, kTarget, d);
  doneAt = Time::frameCount();
  x = t.position().x;
}
}  // namespace

// What a tween followed by a wait of its length becomes when written as one awaited tween: the
// same frame, but the routine now runs after the tween has landed rather than just before.
TEST_F(RoutineTest, AnAwaitedTweenEndsInTheFrameOfAWaitOfItsLengthButAfterItLands) {
  // The lengths run from one frame to 150, which is within the loop's limit of 200. Many have no
  // exact float value: 0.1f is slightly more than 0.1, and that must not push the wait or the
  // tween a frame past the other.
  for (float d : {1 / 60.0f, 0.1f, 0.2f, 0.25f, 0.3f, 1 / 3.0f, 0.5f, 0.75f, 1.0f, 2.5f}) {
    SCOPED_TRACE(d);
    World w;
    Host& h = w.CreateObject("host").AddComponent<Host>();
    Transform& a = w.CreateObject("a").transform();
    Transform& b = w.CreateObject("b").transform();
    int64_t waited = -1, awaited = -1;
    float waitedX = 0, awaitedX = 0;
    h.StartRoutine(TweenThenWait(a, d, waited, waitedX));
    h.StartRoutine(AwaitTween(b, d, awaited, awaitedX));
    for (int i = 0; i < 200 && (waited < 0 || awaited < 0); ++i) w.Step(kFrame);
    EXPECT_EQ(awaited, waited);
    // The plain wait ends in the right frame but before that frame's tween update, so it sees the
    // transform just short of the target. The awaited tween must find it exactly there.
    EXPECT_LT(waitedX, kTarget.x);
    EXPECT_EQ(awaitedX, kTarget.x);
  }
}

namespace {
Routine TweensInARow(Transform& t, StepLog& log) {
  co_await tween::Move(t, kTarget, 0.25f);
  Mark(log, "moved");
  co_await tween::Scale(t, {2, 2, 2}, 0.25f);
  Mark(log, "scaled");
  // This tween is started without being awaited. Its id is kept and wrapped in a Tween two lines
  // further on, which awaits a tween that is already running.
  const tween::TweenId kept = tween::MoveLocalX(t, 0, 0.1f);
  co_await NextFrame();
  co_await tween::Tween(kept);
  Mark(log, "moved back");
}
}  // namespace

TEST_F(RoutineTest, TweensAwaitedOneAfterAnotherRunBackToBack) {
  StepLog log;
  Transform& t = world.CreateObject("moved").transform();
  host.StartRoutine(TweensInARow(t, log));
  Frames(50);
  // Two tweens of 15 frames, then one of 6. The one-frame wait falls within those six, so the end
  // is frame 36; a tween that began only when awaited would end in 37.
  EXPECT_EQ(log, (StepLog{"moved @15", "scaled @30", "moved back @36"}));
  EXPECT_EQ(t.localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(t.position().x, 0);
}

// ---- the order of timed resumes --------------------------------------------------------------

namespace {

struct TimedStep {
  bool realtime;
  double seconds;
};

using ResumeLog = std::vector<std::pair<int64_t, int>>;  // frame, routine

// Waits its steps in turn, for ever, and logs each resume.
Routine Cycle(int id, std::vector<TimedStep> steps, ResumeLog& log) {
  // k runs on without end and wraps over the list, which must not be empty. The list is a by-value
  // parameter and so lives in the coroutine frame, which keeps s valid across the wait.
  for (size_t k = 0;; ++k) {
    const TimedStep& s = steps[k % steps.size()];
    co_await (s.realtime ? WaitRealtime(s.seconds) : WaitSeconds(s.seconds));
    log.emplace_back(Time::frameCount(), id);
  }
}

// The order the engine promises, written plainly: in each frame, the game-time waits that are
// over, by deadline and then by the moment they began; then the real-time waits alike; then the
// one-frame waits in the order they began, except that those begun in a frame's timed passes
// line up after those its one-frame pass resumes. A wait that begins in a frame never ends in it.
struct OrderModel {
  // began is a serial number shared by all waits and settles ties. frame is the frame in which the
  // wait began, and keeps it from ending in that same one.
  struct Waiting {
    int id;
    size_t step = 0;
    double deadline = 0;
    uint64_t began = 0;
    int64_t frame = 0;
    bool inTimedPass = false;
  };
  std::vector<std::vector<TimedStep>> routines;
  std::vector<Waiting> waiting;
  uint64_t begun = 0;
  ResumeLog log;

  const TimedStep& Step(const Waiting& w) const { return routines[w.id][w.step % routines[w.id].size()]; }
  // Sorts a wait into its pass: 0 for game time, 1 for real time, 2 for one frame. Zero or
  // negative seconds give 2 whichever clock is named, while 1e-9 is still a timed wait.
  int Clock(const Waiting& w) const {
    const TimedStep& s = Step(w);
    return s.seconds <= 0 ? 2 : s.realtime ? 1 : 0;
  }
  void Begin(Waiting& w, double time, double realtime, int64_t frame, bool inTimedPass) {
    const TimedStep& s = Step(w);
    // Counted from the clock as it stands now, not from the deadline just passed. With 0.25 s
    // frames, a 0.3 s wait begun at 0 ends at 0.5, and the next one is due at 0.8, not 0.6.
    w.deadline = (s.realtime ? realtime : time) + s.seconds;
    w.began = begun++;
    w.frame = frame;
    w.inTimedPass = inTimedPass;
  }
  // Begins the first wait of every routine in order of id, so the test has to start the real
  // routines in the same order, at the same clock reading.
  void Start(double time, double realtime, int64_t frame) {
    for (int id = 0; id < static_cast<int>(routines.size()); ++id) {
      waiting.push_back({id});
      Begin(waiting.back(), time, realtime, frame, false);
    }
  }
  void Frame(double time, double realtime, int64_t frame) {
    for (int clock : {0, 1, 2}) {
      const double now = clock == 0 ? time : realtime;
      // The list is complete before anything is resumed, and holds pointers into waiting, which
      // must therefore not grow during a frame.
      std::vector<Waiting*> due;
      // A wait begun earlier in this frame, even in a previous pass, is left out by its frame
      // number. The 1e-7 of slack lets a deadline count as reached when the sum of many frame
      // times falls a rounding error short of it.
      for (Waiting& w : waiting)
        if (Clock(w) == clock && w.frame < frame && (clock == 2 || w.deadline <= now + 1e-7)) due.push_back(&w);
      std::sort(due.begin(), due.end(), [&](const Waiting* a, const Waiting* b) {
        if (clock != 2 && a->deadline != b->deadline) return a->deadline < b->deadline;
        if (clock == 2 && a->frame != b->frame) return a->frame < b->frame;
        // This puts a wait begun in the one-frame pass ahead of one begun in a timed pass. It has
        // to come before the comparison of began, because the timed passes run first and hand out
        // the lower numbers.
        if (clock == 2 && a->inTimedPass != b->inTimedPass) return b->inTimedPass;
        return a->began < b->began;
      });
      for (Waiting* w : due) {
        log.emplace_back(frame, w->id);
        ++w->step;
        // The step has already moved on, so the new wait may belong to another pass than the one
        // that just ended. What is recorded is the pass it began in, not the kind of wait it is.
        Begin(*w, time, realtime, frame, clock != 2);
      }
    }
  }
};

struct OrderCase {
  const char* name;
  double timeScale;
  int frames;
  std::function<double(int)> frameTime;  // real seconds of frame i
  std::vector<std::vector<TimedStep>> routines;
};

// Waits of a few frames each, the way spawners and workers wait.
std::vector<std::vector<TimedStep>> FewFrames(int count) {
  std::vector<std::vector<TimedStep>> r;
  // With 40 routines, eight share each length from one to five frames, so many deadlines coincide
  // and the order has to be settled by when the waits began.
  for (int i = 0; i < count; ++i) r.push_back({{false, kFrame * (1 + i % 5)}});
  return r;
}

// A clock like a window's: uneven frames, a frame of no time, a stall longer than any short wait.
double UnevenFrame(int i) {
  if (i == 90) return 25.0;
  if (i == 150) return 0.0;
  if (i == 200) return 3.0;
  // Spreads the frame times without a random source, so every run sees the same ones. The unsigned
  // product wraps, which is well defined, and the result lies between 0.004 and 0.05395 s; frame 0
  // gives 0.004.
  uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
  x ^= x >> 15;
  return 0.004 + static_cast<double>(x % 1000) * 0.00005;
}

std::vector<std::vector<TimedStep>> MixedWaits() {
  std::vector<std::vector<TimedStep>> r;
  for (int i = 0; i < 30; ++i) {
    std::vector<TimedStep> steps;
    for (int k = 0; k < 4; ++k) {
      // Gives lengths from 0.01 to 1.453 s. For i = 1 and k = 2 the remainder is 33, so the wait
      // is 1.231 s, and as i + k is 3 it runs on real time.
      const double s = 0.01 + static_cast<double>((i * 7 + k * 13) % 40) * 0.037;
      steps.push_back({(i + k) % 3 == 0, s});
    }
    r.push_back(steps);
  }
  // Two routines with long waits join the short ones. The second follows its 40 s real-time wait
  // with a zero wait, so it moves from a timed pass to the one-frame pass.
  r.push_back({{false, 30}, {true, 0.5}});
  r.push_back({{true, 40}, {false, 0}});
  return r;
}

}  // namespace

TEST(RoutineOrderTest, TimedRoutinesResumeByDeadlineThenByWhenTheyBeganToWait) {
  const auto fixed = [](int) { return kFrame; };
  // With 0.25 s frames, routine 0's 0.5 s wait and routine 1's second 0.25 s wait, begun a frame
  // later, are due together. The far deadlines run for 2600 frames of 0.05 s, or 130 s, enough to
  // pass the 100 s wait.
  const OrderCase cases[] = {
      {"waits of a few frames at a fixed 1/60", 1, 300, fixed, FewFrames(40)},
      {"equal deadlines reached from different frames",
       1,
       40,
       [](int) { return 0.25; },
       {{{false, 0.5}},
        {{false, 0.25}},
        {{false, 0.75}, {false, 0.25}},
        {{false, 0.5}},
        {{false, 1.0}},
        {{false, 0.25}}}},
      {"deadlines far beyond the next seconds",
       1,
       2600,
       [](int) { return 0.05; },
       {{{false, 100}},
        {{false, 20}, {false, 0.3}},
        {{false, 16}},
        {{false, 15.99}},
        {{false, 37.5}},
        {{false, 0.3}},
        {{true, 64}, {true, 0.05}}}},
      {"waits of zero and less among timed ones",
       1,
       60,
       fixed,
       {{{false, 0}},
        {{false, kFrame}},
        {{false, -1}, {false, 2 * kFrame}},
        {{false, 1e-9}},
        {{true, 0}, {true, kFrame}}}},
      {"real-time waits at half speed", 0.5, 200, fixed, MixedWaits()},
      {"a stopped clock holds game-time waits but not real-time ones", 0, 120, fixed, MixedWaits()},
      {"a clock with uneven frames and stalls", 1, 400, UnevenFrame, MixedWaits()},
      {"a fast clock with uneven frames and stalls", 3, 400, UnevenFrame, MixedWaits()},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Host& h = w.CreateObject("host").AddComponent<Host>();
    w.time().timeScale = c.timeScale;
    w.Step(kFrame);
    ResumeLog log;
    OrderModel model{c.routines, {}, 0, {}};
    // A reference, so after every Step it shows the clocks the engine has just reached, and the
    // model works from the same numbers instead of adding up its own.
    const Time::State& t = w.time();
    model.Start(t.time, t.realtime, t.frameCount);
    // Nothing steps between the model's start and this loop, so both sides begin their waits at
    // the same time and in the same order.
    for (int id = 0; id < static_cast<int>(c.routines.size()); ++id) h.StartRoutine(Cycle(id, c.routines[id], log));
    for (int i = 0; i < c.frames; ++i) {
      w.Step(c.frameTime(i));
      model.Frame(t.time, t.realtime, t.frameCount);
    }
    // Two empty logs would compare equal, so this makes sure that something was resumed. With the
    // clock stopped, the real-time waits still provide entries.
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log, model.log);
  }
}
