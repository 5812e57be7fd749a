// The main thread's inbox: posts from any thread, run at the start of the next frame, and closed
// when the world goes so late posts are dropped.
#include "platform/engine/MainThread.h"

namespace engine {

MainThread::MainThread() : inbox_(std::make_shared<Inbox>()) {}

MainThread::~MainThread() {
  std::vector<std::function<void()>> dropped;
  std::lock_guard lock(inbox_->mutex);
  inbox_->closed = true;
  dropped.swap(inbox_->queue);
}

bool MainThread::Poster::Post(std::function<void()> work) const {
  if (!inbox_) return false;
  std::lock_guard lock(inbox_->mutex);
  if (inbox_->closed) return false;
  inbox_->queue.push_back(std::move(work));
  return true;
}

void MainThread::Post(std::function<void()> work) { poster().Post(std::move(work)); }

bool MainThread::HasPending() {
  std::lock_guard lock(inbox_->mutex);
  return !inbox_->queue.empty();
}

void MainThread::RunPosted() {
  std::vector<std::function<void()>> run;
  {
    std::lock_guard lock(inbox_->mutex);
    if (inbox_->queue.empty()) return;
    run.swap(inbox_->queue);
  }
  for (auto& w : run) w();
}

}  // namespace engine
