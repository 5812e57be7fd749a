// Runs the timed routines: keeps each suspended routine with what it waits for and resumes it
// once the wait is over. Timed waits sit in a timing wheel of short spans of their clock, so a
// frame looks only at the spans it crossed and costs nothing for routines that are not due. A routine that awaits a
// child is still one routine here: the scheduler resumes the chain's innermost frame and frees the chain as a whole.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

class Component;
class GameObject;
class TweenRunner;

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step now; keeps the routine if it is not finished yet.
  RoutineHandle Start(Component& owner, Routine routine, double gameTime, double realTime, int64_t frame);
  // Ends the routine if it still runs; a routine may stop itself (it ends at its next suspension).
  void Stop(RoutineHandle handle);
  void StopAllOf(const GameObject& object);
  void StopAllOf(const Component& owner);
  // Resumes every routine whose wait is over, in order of deadline then start.
  void ResumeDue(double gameTime, double realTime, int64_t frame);
  // Called after the frame's tween pass: resumes, in the order they began to wait, the routines
  // whose awaited tween is no longer running (it landed, was killed or lost its transform). A
  // routine whose own object or component is being destroyed is left to end with it instead.
  void ResumeTweensEnded(const TweenRunner& tweens, double gameTime, double realTime, int64_t frame);
  bool Running(RoutineHandle handle) const;
  size_t runningCount() const { return live_; }

 private:
  struct Slot {
    Routine::Handle h;
    GameObject* object = nullptr;
    const Component* owner = nullptr;
    uint32_t generation = 0;
    double deadline = 0;
    int64_t scheduledFrame = 0;
    bool used = false;
    bool running = false;  // inside its own step right now
    bool stopped = false;  // stopped while running: freed when the step returns
  };
  struct Due {
    double deadline;
    uint64_t order;
    uint32_t slot;
    uint32_t generation;
    bool operator>(const Due& o) const { return deadline != o.deadline ? deadline > o.deadline : order > o.order; }
  };
  // The timed waits of one clock. A span holds its waits unsorted, but those of one deadline in
  // the order they were added, which lets TakeDue order a frame's due waits by deadline then
  // order in a pass over them plus a sort of their runs of one deadline (few at a fixed dt).
  // Waits beyond the wheel's reach sit in a heap and move into the wheel as it turns.
  class TimerWheel {
   public:
    void Add(const Due& d);
    // Moves the waits with a deadline <= limit into `out`, by deadline then order. `now` is the
    // clock's time: no wait added from here on ends before it.
    void TakeDue(double now, double limit, std::vector<Due>& out);

   private:
    static constexpr double kSpansPerSecond = 128;  // a power of two: spans start at exact times
    static constexpr int64_t kSpans = 2048;         // 16 s ahead
    static double SpanOf(double time) { return std::floor(time * kSpansPerSecond); }
    static int64_t ClampedSpanOf(double time) { return static_cast<int64_t>(std::clamp(SpanOf(time), -1e15, 1e15)); }
    void AddToSpan(int64_t span, const Due& d);
    void AddToLater(const Due& d);
    // Moves the heap's waits that came within reach into their spans.
    void BringInLater();
    // Rebuilds the wheel at `now` when the clock went back or jumped past the wheel's reach.
    void TakeDueSlowly(double now, double limit, std::vector<Due>& out);
    void SortByRuns(std::vector<Due>& due);

    std::vector<std::vector<Due>> spans_;  // span i at spans_[i % kSpans], from cursor_ on
    std::vector<Due> later_;               // heap, soonest first
    int64_t cursor_ = 0;                   // first span that may hold a wait
    double earliest_ = -INFINITY;          // no wait ends before this: most frames stop here
    std::vector<std::pair<size_t, size_t>> runs_;
    std::vector<Due> sorted_;
  };

  void Step(uint32_t slot, double gameTime, double realTime, int64_t frame);
  void Park(uint32_t slot, double gameTime, double realTime, int64_t frame);
  void Free(uint32_t slot);
  // Unlinks the routine from its object, which then no longer ends it.
  void Detach(uint32_t slot);
  void ResumeTimers(TimerWheel& timers, double now, double gameTime, double realTime, int64_t frame);

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  TimerWheel gameTimers_, realTimers_;
  std::vector<Due> due_;
  std::vector<std::pair<uint32_t, uint32_t>> perFrame_;  // slot, generation: Frame and While waits
  std::vector<std::pair<uint32_t, uint32_t>> perFrameNext_;
  std::vector<std::pair<uint32_t, uint32_t>> tweenWaits_, tweenWaitsNow_;  // Tween waits
  uint64_t order_ = 0;
  size_t live_ = 0;
};

}  // namespace engine
