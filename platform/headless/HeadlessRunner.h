// Steps a world with a fixed frame time as fast as the CPU allows: the headless game, the
// simulator and the tests all run the engine through this.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class World;

class HeadlessRunner {
 public:
  explicit HeadlessRunner(World& world, double dt = 1.0 / 60.0) : world_(world), dt_(dt) {}

  // Runs n frames; stops early when stop() turns true (checked after each frame).
  void RunFrames(int64_t n, const std::function<bool()>& stop = {});
  // Runs frames until at least this many seconds of real (clock) time have passed.
  void RunSeconds(double seconds, const std::function<bool()>& stop = {});
  double dt() const { return dt_; }
  int64_t framesRun() const { return frames_; }

 private:
  World& world_;
  double dt_;
  int64_t frames_ = 0;
};

}  // namespace engine
