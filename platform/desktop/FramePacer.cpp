// Sleeping to the next frame slot on the monotonic clock.
#include "platform/desktop/FramePacer.h"

#include <thread>

namespace desktop {

void FramePacer::Wait(int rate) {
  using Clock = std::chrono::steady_clock;
  const auto slot = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / (rate > 0 ? rate : kDefaultRate)));
  const auto now = Clock::now();
  if (next_ == Clock::time_point{} || now > next_ + slot) {
    next_ = now + slot;  // first frame, or far behind: start the rhythm afresh
  } else {
    std::this_thread::sleep_until(next_);
    next_ += slot;
  }
}

}  // namespace desktop
