#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/TweenRunner.h"

namespace engine {
namespace {
// Waits are compared with a little slack so that a wait of exactly N frames takes N frames.
constexpr double kSlack = 1e-7;

// Free lists of coroutine frames by 64-byte size class. Routines live on the main thread only.
struct FramePool {
  static constexpr size_t kClass = 64, kClasses = 32;
  std::array<std::vector<void*>, kClasses> free;
  ~FramePool() {
    for (auto& list : free)
      for (void* p : list) ::operator delete(p);
  }
};
FramePool& Pool() {
  static thread_local FramePool pool;
  return pool;
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
  if (parent) {
    error = std::current_exception();
    return;
  }
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an error: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an unknown error");
  }
}

void* Routine::promise_type::operator new(std::size_t size) {
  const size_t cls = (size + FramePool::kClass - 1) / FramePool::kClass;
  if (cls < FramePool::kClasses) {
    auto& list = Pool().free[cls];
    if (!list.empty()) {
      void* p = list.back();
      list.pop_back();
      return p;
    }
    return ::operator new(cls* FramePool::kClass);
  }
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  const size_t cls = (size + FramePool::kClass - 1) / FramePool::kClass;
  if (cls < FramePool::kClasses && Pool().free[cls].size() < 4096) {
    Pool().free[cls].push_back(p);
    return;
  }
  ::operator delete(p);
}

RoutineScheduler::~RoutineScheduler() {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].used) Routine::DestroyChain(slots_[i].h);
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, double gameTime, double realTime,
                                      int64_t frame) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[slot];
  s.h = h;
  s.object = &owner.gameObject();
  s.owner = &owner;
  s.used = true;
  s.stopped = false;
  s.object->routines_.push_back(slot);
  ++live_;
  const RoutineHandle handle{slot, s.generation};
  Step(slot, gameTime, realTime, frame);
  return handle;
}

bool RoutineScheduler::Running(RoutineHandle handle) const {
  return handle.slot < slots_.size() && slots_[handle.slot].used &&
         slots_[handle.slot].generation == handle.generation && !slots_[handle.slot].stopped;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!Running(handle)) return;
  Slot& s = slots_[handle.slot];
  if (s.running) {
    // It is freed when its step returns; by then its object may be gone (a scene loaded at once).
    s.stopped = true;
    Detach(handle.slot);
  } else {
    Free(handle.slot);
  }
}

void RoutineScheduler::StopAllOf(const GameObject& object) {
  // Copy: Free edits the object's list.
  const std::vector<uint32_t> list = object.routines_;
  for (uint32_t slot : list) Stop({slot, slots_[slot].generation});
}

void RoutineScheduler::StopAllOf(const Component& owner) {
  const std::vector<uint32_t> list = owner.gameObject().routines_;
  for (uint32_t slot : list)
    if (slots_[slot].owner == &owner) Stop({slot, slots_[slot].generation});
}

void RoutineScheduler::Step(uint32_t slot, double gameTime, double realTime, int64_t frame) {
  slots_[slot].running = true;
  Routine::Handle h = slots_[slot].h;
  // May start routines and grow slots_: index, never hold references into it across this. The
  // chain's frames stay put, and a child that starts or ends is run here in turn, in one step.
  Routine::promise_type& chain = h.promise();
  do {
    chain.handOver = false;
    chain.leaf.resume();
  } while (chain.handOver);
  slots_[slot].running = false;
  if (h.done() || slots_[slot].stopped)
    Free(slot);
  else
    Park(slot, gameTime, realTime, frame);
}

void RoutineScheduler::Park(uint32_t slot, double gameTime, double realTime, int64_t frame) {
  Slot& s = slots_[slot];
  const Wait& w = s.h.promise().wait;
  s.scheduledFrame = frame;
  const uint32_t gen = s.generation;
  switch (w.kind) {
    case Wait::Kind::Seconds:
      if (w.seconds > 0) {
        s.deadline = gameTime + w.seconds;
        gameTimers_.Add({s.deadline, order_++, slot, gen});
        return;
      }
      break;
    case Wait::Kind::Realtime:
      if (w.seconds > 0) {
        s.deadline = realTime + w.seconds;
        realTimers_.Add({s.deadline, order_++, slot, gen});
        return;
      }
      break;
    case Wait::Kind::Tween: tweenWaits_.emplace_back(slot, gen); return;
    default: break;
  }
  perFrame_.emplace_back(slot, gen);
}

void RoutineScheduler::Free(uint32_t slot) {
  Slot& s = slots_[slot];
  Routine::DestroyChain(s.h);
  s.h = {};
  Detach(slot);
  s.used = false;
  s.stopped = false;
  ++s.generation;
  freeSlots_.push_back(slot);
  --live_;
}

void RoutineScheduler::Detach(uint32_t slot) {
  Slot& s = slots_[slot];
  if (!s.object) return;
  auto& list = s.object->routines_;
  list.erase(std::remove(list.begin(), list.end(), slot), list.end());
  s.object = nullptr;
  s.owner = nullptr;
}

void RoutineScheduler::ResumeTimers(TimerWheel& timers, double now, double gameTime, double realTime, int64_t frame) {
  due_.clear();
  timers.TakeDue(now, now + kSlack, due_);
  // Due, but parked during this very frame: they wait for the next one. They go back before any
  // routine runs and parks again, so that the wheel keeps the waits of one deadline in order.
  size_t n = 0;
  for (const Due& d : due_) {
    if (!Running({d.slot, d.generation})) continue;
    if (slots_[d.slot].scheduledFrame >= frame)
      timers.Add(d);
    else
      due_[n++] = d;
  }
  due_.resize(n);
  // A step may stop a routine later in the list: check each again just before it runs.
  for (const Due& d : due_)
    if (Running({d.slot, d.generation})) Step(d.slot, gameTime, realTime, frame);
}

// ---- the timing wheel ---------------------------------------------------------------------------

void RoutineScheduler::TimerWheel::Add(const Due& d) {
  earliest_ = std::min(earliest_, d.deadline);
  const double span = SpanOf(d.deadline);
  if (!(span < static_cast<double>(cursor_ + kSpans))) {
    AddToLater(d);
    return;
  }
  // A deadline before the cursor (a clock that went back) is due at the next look.
  AddToSpan(span < static_cast<double>(cursor_) ? cursor_ : static_cast<int64_t>(span), d);
}

void RoutineScheduler::TimerWheel::AddToSpan(int64_t span, const Due& d) {
  if (spans_.empty()) spans_.resize(kSpans);
  spans_[static_cast<size_t>(span & (kSpans - 1))].push_back(d);
}

void RoutineScheduler::TimerWheel::AddToLater(const Due& d) {
  later_.push_back(d);
  std::push_heap(later_.begin(), later_.end(), std::greater<>());
}

void RoutineScheduler::TimerWheel::TakeDue(double now, double limit, std::vector<Due>& out) {
  if (spans_.empty() && later_.empty()) {
    cursor_ = ClampedSpanOf(now);
    return;
  }
  if (spans_.empty()) spans_.resize(kSpans);
  const double first = SpanOf(now), last = SpanOf(limit);
  if (first < static_cast<double>(cursor_) || !(last < static_cast<double>(cursor_ + kSpans))) {
    TakeDueSlowly(now, limit, out);
    return;
  }
  if (limit < earliest_) {
    // Nothing is due, so every wait lies at `now` or after and the spans before it are empty.
    cursor_ = static_cast<int64_t>(first);
    BringInLater();
    return;
  }
  const auto lastSpan = static_cast<int64_t>(last);
  // The waits past the last span end after its end.
  earliest_ = (last + 1) / kSpansPerSecond;
  for (int64_t i = cursor_; i <= lastSpan; ++i) {
    std::vector<Due>& span = spans_[static_cast<size_t>(i & (kSpans - 1))];
    size_t kept = 0;
    for (const Due& d : span) {
      if (d.deadline <= limit) {
        out.push_back(d);
      } else {
        span[kept++] = d;
        earliest_ = std::min(earliest_, d.deadline);
      }
    }
    span.resize(kept);
  }
  // Every wait left or added from now on ends after `now`: the spans before it are empty. The
  // spans that come into reach are empty too, and take the heap's waits in order.
  cursor_ = static_cast<int64_t>(first);
  BringInLater();
  SortByRuns(out);
}

void RoutineScheduler::TimerWheel::BringInLater() {
  while (!later_.empty() && SpanOf(later_.front().deadline) < static_cast<double>(cursor_ + kSpans)) {
    const Due d = later_.front();
    std::pop_heap(later_.begin(), later_.end(), std::greater<>());
    later_.pop_back();
    AddToSpan(static_cast<int64_t>(SpanOf(d.deadline)), d);
  }
}

void RoutineScheduler::TimerWheel::TakeDueSlowly(double now, double limit, std::vector<Due>& out) {
  std::vector<Due> all;
  all.swap(later_);
  for (auto& span : spans_) {
    all.insert(all.end(), span.begin(), span.end());
    span.clear();
  }
  std::sort(all.begin(), all.end(), [](const Due& a, const Due& b) { return b > a; });
  cursor_ = ClampedSpanOf(now);
  earliest_ = INFINITY;
  for (const Due& d : all) {
    if (d.deadline <= limit)
      out.push_back(d);
    else
      Add(d);
  }
}

void RoutineScheduler::TimerWheel::SortByRuns(std::vector<Due>& due) {
  // A run: waits next to each other with one deadline, in order. The waits of one deadline come
  // in order, so ordering the runs by their first wait orders every wait.
  runs_.clear();
  for (size_t i = 0; i < due.size();) {
    size_t j = i + 1;
    while (j < due.size() && due[j].deadline == due[i].deadline && due[j].order > due[j - 1].order) ++j;
    runs_.emplace_back(i, j);
    i = j;
  }
  const auto before = [&](const std::pair<size_t, size_t>& a, const std::pair<size_t, size_t>& b) {
    return due[b.first] > due[a.first];
  };
  if (std::is_sorted(runs_.begin(), runs_.end(), before)) return;
  if (runs_.size() * 2 > due.size()) {
    // Mostly lone deadlines (waits that are no multiple of the frame): sorting them is cheaper.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return b > a; });
    return;
  }
  std::sort(runs_.begin(), runs_.end(), before);
  sorted_.clear();
  for (auto [begin, end] : runs_) sorted_.insert(sorted_.end(), due.begin() + begin, due.begin() + end);
  due.swap(sorted_);
}

void RoutineScheduler::ResumeDue(double gameTime, double realTime, int64_t frame) {
  ResumeTimers(gameTimers_, gameTime, gameTime, realTime, frame);
  ResumeTimers(realTimers_, realTime, gameTime, realTime, frame);
  if (perFrame_.empty()) return;
  perFrameNext_.clear();
  perFrameNext_.swap(perFrame_);
  for (auto [slot, gen] : perFrameNext_) {
    if (!Running({slot, gen})) continue;
    Slot& s = slots_[slot];
    if (s.scheduledFrame >= frame) {
      perFrame_.emplace_back(slot, gen);
      continue;
    }
    const Wait& w = s.h.promise().wait;
    if (w.kind == Wait::Kind::While && w.holds && w.holds()) {
      perFrame_.emplace_back(slot, gen);
      continue;
    }
    Step(slot, gameTime, realTime, frame);
  }
}

void RoutineScheduler::ResumeTweensEnded(const TweenRunner& tweens, double gameTime, double realTime, int64_t frame) {
  if (tweenWaits_.empty()) return;
  tweenWaitsNow_.clear();
  tweenWaitsNow_.swap(tweenWaits_);
  for (auto [slot, gen] : tweenWaitsNow_) {
    if (!Running({slot, gen})) continue;
    const Slot& s = slots_[slot];
    const bool ownerGoing = s.object->destroying() || (s.owner && s.owner->destroyed_);
    if (ownerGoing || tweens.IsRunning(s.h.promise().wait.tween)) {
      tweenWaits_.emplace_back(slot, gen);
      continue;
    }
    Step(slot, gameTime, realTime, frame);
  }
}

}  // namespace engine
