// Timed routines as C++20 coroutines. A Routine owns its coroutine frame; the awaitables only
// record what the routine waits for, and the RoutineScheduler resumes it by the game clock.
//
//   Routine Spawning() { for (;;) { co_await WaitSeconds(interval); Spawn(); } }
//   StartRoutine(Spawning());
//
// A routine may await another routine, which then runs as part of it: the child's first step
// runs inside the co_await, its waits are the routine's waits, and the parent goes on in the
// step in which the child ends (at once if the child never waits). A started routine is one
// chain of frames, root first: ending it for any reason destroys the whole chain. Only the
// RoutineScheduler runs routines: it passes control from frame to frame of a chain.
//
//   Routine Merge(...) { co_await Gather(...); co_await WaitSeconds(0.2); Place(...); }
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/engine/Coroutine.h"

namespace engine {

// What a suspended routine waits for.
struct Wait {
  enum class Kind : uint8_t { None, Seconds, Realtime, Frame, While, Tween };
  Kind kind = Kind::None;
  double seconds = 0;           // Seconds, Realtime: duration from the moment it suspends
  std::function<bool()> holds;  // While: resumes on the first frame this returns false
  uint64_t tween = 0;           // Tween: resumes after the tween pass of the frame it ends in
};

namespace detail {
struct ChildAwaiter;
}

class Routine {
 public:
  struct promise_type {
    // The chain's first frame holds what the chain waits for and which frame is innermost; a
    // routine's frame is its own root until another routine awaits it. The fields the scheduler
    // reads on every resume come first, next to the frame's own resume pointer.
    std::coroutine_handle<promise_type> leaf;  // root only: the frame to resume
    promise_type* root = this;
    bool handOver = false;                       // root only: leaf changed, run it in this step
    Wait wait;                                   // root only
    std::coroutine_handle<promise_type> parent;  // child only: goes on when this one ends
    std::exception_ptr error;                    // child only: rethrown in the parent

    Routine get_return_object() {
      leaf = std::coroutine_handle<promise_type>::from_promise(*this);
      return Routine(leaf);
    }
    // Suspended until StartRoutine (or the awaiting parent) runs its first step.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // A child that ends hands over to its parent, which the scheduler resumes in the same step.
    struct FinalAwaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.parent) p.root->HandOverTo(p.parent);
      }
      void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    // Frames of one chain pass control through the scheduler's loop rather than by resuming each
    // other: a direct resume nests a call per hand-over (GCC turns it into a jump only when
    // optimising, and never under AddressSanitizer), so a long run of children that end without
    // waiting would overflow the stack.
    void HandOverTo(std::coroutine_handle<promise_type> next) noexcept {
      leaf = next;
      handOver = true;
    }
    void return_void() noexcept {}
    // A root logs the error and ends; a child passes it on to its parent's co_await.
    void unhandled_exception();
    // Frames come from a free list: spawning a product starts several routines.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // Runs this routine as a child of the awaiting one; awaiting an empty Routine goes on at once.
  detail::ChildAwaiter operator co_await() && noexcept;

  // Destroys a started routine's chain from its innermost frame up to the root, one frame at a
  // time, so that a deep chain is freed without deep recursion.
  static void DestroyChain(Handle root) noexcept {
    Handle h = root.promise().leaf;
    while (h) {
      const Handle up = h.promise().parent;
      h.destroy();
      h = up;
    }
  }

 private:
  void Reset() {
    if (h_) DestroyChain(h_);
    h_ = {};
  }
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    Wait& w = h.promise().root->wait;
    w.kind = wait.kind;
    w.seconds = wait.seconds;
    if (wait.holds || w.holds) w.holds = std::move(wait.holds);  // a timed wait drops an old condition
  }
  void await_resume() const noexcept {}
};

struct ChildAwaiter {
  Routine child;            // owns the child until it starts
  Routine::Handle started;  // then the chain does; freed here once it has ended
  bool await_ready() const noexcept { return !child; }
  void await_suspend(Routine::Handle parent) noexcept {
    started = child.Release();
    Routine::promise_type& c = started.promise();
    c.parent = parent;
    c.root = parent.promise().root;
    c.root->HandOverTo(started);
  }
  void await_resume() {
    if (!started) return;
    const std::exception_ptr error = std::exchange(started.promise().error, nullptr);
    started.destroy();
    started = {};
    if (error) std::rethrow_exception(error);
  }
};
}  // namespace detail

inline detail::ChildAwaiter Routine::operator co_await() && noexcept { return {std::move(*this), {}}; }

// Waits this many seconds of game time (follows the time scale). Zero or less waits one frame.
inline detail::WaitAwaiter WaitSeconds(double seconds) { return {{Wait::Kind::Seconds, seconds, {}}}; }
// Waits this many seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitRealtime(double seconds) { return {{Wait::Kind::Realtime, seconds, {}}}; }
// Waits until the next frame's routine step.
inline detail::WaitAwaiter NextFrame() { return {{Wait::Kind::Frame, 0, {}}}; }
// Waits while the condition holds; checked once per frame, from the next frame on.
inline detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
  return {{Wait::Kind::While, 0, std::move(condition)}};
}

// Names one started routine; StopRoutine through it is harmless after the routine ended.
struct RoutineHandle {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  explicit operator bool() const { return slot != UINT32_MAX; }
};

}  // namespace engine
