// Work posted from other threads (HTTP completions, SDK callbacks), run at the start of the
// next frame on the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
 public:
  // Safe from any thread.
  void Post(std::function<void()> work);
  // Runs everything posted so far; called by the frame loop.
  void RunPosted();
  bool HasPending();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
