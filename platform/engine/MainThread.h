// Work posted from other threads (HTTP completions, SDK callbacks), run at the start of the
// next frame on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
  struct Inbox;

 public:
  // A copyable handle for threads that may outlive the world: once the world has gone, posts
  // through it are dropped instead of reaching freed memory.
  class Poster {
   public:
    Poster() = default;
    // Safe from any thread. False (and the work is dropped) when the world has gone.
    bool Post(std::function<void()> work) const;

   private:
    friend class MainThread;
    explicit Poster(std::shared_ptr<Inbox> inbox) : inbox_(std::move(inbox)) {}
    std::shared_ptr<Inbox> inbox_;
  };

  MainThread();
  ~MainThread();
  MainThread(const MainThread&) = delete;
  MainThread& operator=(const MainThread&) = delete;

  // Safe from any thread.
  void Post(std::function<void()> work);
  Poster poster() const { return Poster(inbox_); }
  // Runs everything posted so far; called by the frame loop.
  void RunPosted();
  bool HasPending();

 private:
  struct Inbox {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    bool closed = false;
  };
  std::shared_ptr<Inbox> inbox_;
};

}  // namespace engine
