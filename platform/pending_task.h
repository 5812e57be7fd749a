// The pending result of an outside service's call (fetch, settings, defaults), ended once on any
// thread, and continuations that run on the engine's main thread after it has ended.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace services {

// The value of a task that only reports that it has ended.
struct NoValue {};

enum class TaskStatus : uint8_t { Pending, Succeeded, Failed };

template <class T>
class PendingTask {
 public:
  // A new task, pending until a holder of a copy ends it; copies share one result.
  PendingTask() : state_(std::make_shared<State>()) {}
  static PendingTask Completed(T value) {
    PendingTask t;
    t.Complete(std::move(value));
    return t;
  }
  static PendingTask Failed(std::string error) {
    PendingTask t;
    t.Fail(std::move(error));
    return t;
  }

  TaskStatus status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }
  bool IsCompleted() const { return status() != TaskStatus::Pending; }
  bool IsFaulted() const { return status() == TaskStatus::Failed; }
  // The value of a task that succeeded; T{} while pending or after a failure.
  T Result() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }
  std::string Error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }

  // End the task; only the first end counts. Safe from any thread.
  void Complete(T value) const { End(TaskStatus::Succeeded, std::move(value), {}); }
  void Fail(std::string error) const { End(TaskStatus::Failed, T{}, std::move(error)); }

  // Runs f(task) on the main thread of the world current at this call, at the start of the frame
  // after the task ends (the next frame when it has ended already). The returned task ends with
  // f's result once f has returned, and fails when f throws. Throws std::logic_error when no
  // world exists: there is no main thread to run on.
  template <class F>
  auto ContinueWithOnMainThread(F f) const {
    using R = std::invoke_result_t<F&, const PendingTask&>;
    using V = std::conditional_t<std::is_void_v<R>, NoValue, R>;
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) throw std::logic_error("a task continuation needs a running engine::World");
    PendingTask<V> next;
    WhenEnded([poster = world->mainThread().poster(), next, f](const PendingTask& ended) {
      poster.Post([ended, next, f]() mutable {
        try {
          if constexpr (std::is_void_v<R>) {
            f(ended);
            next.Complete(NoValue{});
          } else {
            next.Complete(f(ended));
          }
        } catch (const std::exception& e) {
          engine::Log::Warn(std::string("A service task continuation failed: ") + e.what());
          next.Fail(e.what());
        }
      });
    });
    return next;
  }

 private:
  struct State {
    std::mutex mutex;
    TaskStatus status = TaskStatus::Pending;
    T value{};
    std::string error;
    // Run once, on the thread that ends the task. They receive the task rather than holding it,
    // so an abandoned task frees itself.
    std::vector<std::function<void(const PendingTask&)>> onEnd;
  };

  // The lint cannot see error moved into the dependent State.
  void End(TaskStatus status, T value, std::string error) const {  // NOLINT(performance-unnecessary-value-param)
    std::vector<std::function<void(const PendingTask&)>> run;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status != TaskStatus::Pending) return;
      state_->status = status;
      state_->value = std::move(value);
      state_->error = std::move(error);
      run.swap(state_->onEnd);
    }
    for (auto& f : run) f(*this);
  }

  void WhenEnded(std::function<void(const PendingTask&)> f) const {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->status == TaskStatus::Pending) {
        state_->onEnd.push_back(std::move(f));
        return;
      }
    }
    f(*this);
  }

  std::shared_ptr<State> state_;
};

}  // namespace services
