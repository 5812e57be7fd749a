// Steps a world with a fixed frame time as fast as the CPU allows, with no screen and no input of
// its own (scripts and bots press through the world's input queue): the headless host of the game
// and the simulator, and the tests' frame stepper.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "platform/host.h"

namespace engine {

class World;

class HeadlessRunner : public Host {
 public:
  static constexpr double kDefaultDt = 1.0 / 60.0;  // the fixed clock's frame time

  explicit HeadlessRunner(World& world, double dt = kDefaultDt) : world_(world), dt_(dt) {}

  // Runs n frames; stops early when stop() turns true (checked after each frame).
  void RunFrames(int64_t n, const std::function<bool()>& stop = {});
  // Runs frames until at least this many seconds of real (clock) time have passed.
  void RunSeconds(double seconds, const std::function<bool()>& stop = {});
  // As a host in RunLoop: stops once this many frames have run in all (never, until called).
  void StopAfterFrames(int64_t frames) { stopAfter_ = frames; }
  double dt() const { return dt_; }
  int64_t framesRun() const { return frames_; }

  void PumpInput() override {}
  void Step() override;
  void Render() override {}
  void Present() override {}
  bool ShouldStop() const override { return frames_ >= stopAfter_; }

 private:
  World& world_;
  double dt_;
  int64_t frames_ = 0;
  int64_t stopAfter_ = std::numeric_limits<int64_t>::max();
};

}  // namespace engine
