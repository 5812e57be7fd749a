// Pending tasks of the outside services: one end, continuations on the main thread at the start
// of the next frame, chaining, failures, and tasks that never end.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine.h"
#include "platform/pending_task.h"

using services::NoValue;
using services::PendingTask;

namespace {
struct PendingTaskTest : ::testing::Test {
  engine::World world;
  // One step of a sixtieth of a second. The tests call it wherever posted continuations should get
  // their turn.
  void Frame() { world.Step(1.0 / 60); }
};

// Counts its living instances. Declaring the copy constructor suppresses the implicit move, so
// moves are counted as copies too and each construction is matched by one destruction.
struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  Counted(const Counted&) { ++alive; }
  ~Counted() { --alive; }
};
}  // namespace

TEST_F(PendingTaskTest, AContinuationOfAnEndedTaskRunsAtTheStartOfTheNextFrame) {
  int ran = 0;
  // The task has ended before anything is attached, yet the callback must still wait for a frame.
  // Adding the bool result counts runs: true adds 1.
  PendingTask<bool>::Completed(true).ContinueWithOnMainThread([&](const PendingTask<bool>& t) { ran += t.Result(); });
  EXPECT_EQ(ran, 0);
  Frame();
  EXPECT_EQ(ran, 1);
  Frame();
  EXPECT_EQ(ran, 1);
}

TEST_F(PendingTaskTest, ATaskEndedOnAnotherThreadContinuesOnTheMainThread) {
  PendingTask<bool> task;
  std::thread::id ranOn;
  task.ContinueWithOnMainThread([&](const PendingTask<bool>&) { ranOn = std::this_thread::get_id(); });
  // The lambda holds a copy of the task, and ending that copy ends the original, so copies share
  // one state. The join makes sure the end has happened before the checks below.
  std::thread([task] { task.Complete(true); }).join();
  // A default id belongs to no thread, so equality here means the continuation has not run yet.
  EXPECT_EQ(ranOn, std::thread::id());
  Frame();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(PendingTaskTest, AContinuationsTaskEndsWithWhatItReturns) {
  PendingTask<int> source;
  auto doubled = source.ContinueWithOnMainThread([](const PendingTask<int>& t) { return t.Result() * 2; });
  auto after = doubled.ContinueWithOnMainThread([](const PendingTask<int>&) {});
  source.Complete(21);
  // This frame runs the first continuation, 21 * 2 = 42, which ends doubled and thereby posts the
  // second one for the next frame.
  Frame();
  EXPECT_EQ(doubled.Result(), 42);
  EXPECT_FALSE(after.IsCompleted());  // its continuation was posted while the frame ran
  Frame();
  EXPECT_TRUE(after.IsCompleted());
  EXPECT_FALSE(after.IsFaulted());
}

TEST_F(PendingTaskTest, OnlyTheFirstEndCounts) {
  PendingTask<int> task;
  int runs = 0;
  task.ContinueWithOnMainThread([&](const PendingTask<int>&) { ++runs; });
  task.Fail("first");
  task.Complete(7);
  task.Fail("second");
  Frame();
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_EQ(task.Error(), "first");
  // A failed task yields the default value, not the 7 that came too late.
  EXPECT_EQ(task.Result(), 0);
  EXPECT_EQ(runs, 1);
}

TEST_F(PendingTaskTest, AContinuationThatThrowsFailsItsTaskWithOneLine) {
  engine::Log::Capture log;
  // The lambda needs its explicit return type: a body that only throws would deduce void, and next
  // would not be a task of int.
  auto next = PendingTask<NoValue>::Completed({}).ContinueWithOnMainThread(
      [](const PendingTask<NoValue>&) -> int { throw std::runtime_error("broken"); });
  Frame();
  EXPECT_TRUE(next.IsFaulted());
  EXPECT_EQ(next.Error(), "broken");
  EXPECT_EQ(log.Count("A service task continuation failed: broken"), 1u);
}

TEST(PendingTaskWithoutWorld, AttachingAContinuationThrows) {
  EXPECT_THROW(PendingTask<bool>().ContinueWithOnMainThread([](const PendingTask<bool>&) {}), std::logic_error);
}

TEST_F(PendingTaskTest, ATaskThatNeverEndsFreesItsContinuationWhenLastHeld) {
  {
    PendingTask<bool> task;
    task.ContinueWithOnMainThread([c = Counted()](const PendingTask<bool>&) {});
    // At least one, not exactly one, because storing the callable may keep further copies.
    EXPECT_GE(Counted::alive, 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}
