// Timed routines as C++20 coroutines. A Routine owns its coroutine frame; the awaitables only
// record what the routine waits for, and the RoutineScheduler resumes it by the game clock.
//
//   Routine Spawning() { for (;;) { co_await WaitSeconds(interval); Spawn(); } }
//   StartRoutine(Spawning());
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct Wait {
  enum class Kind : uint8_t { None, Seconds, Realtime, Frame, While };
  Kind kind = Kind::None;
  double seconds = 0;             // Seconds, Realtime: duration from the moment it suspends
  std::function<bool()> holds;    // While: resumes on the first frame this returns false
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // Suspended until StartRoutine runs its first step.
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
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

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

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
