#include "platform/engine/MainThread.h"

namespace engine {

void MainThread::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

bool MainThread::HasPending() {
  std::lock_guard lock(mutex_);
  return !queue_.empty();
}

void MainThread::RunPosted() {
  std::vector<std::function<void()>> run;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    run.swap(queue_);
  }
  for (auto& w : run) w();
}

}  // namespace engine
