// Frame time, time scale, game and real time, target frame rate and frame count of the
// running world. Game code reads these through the static accessors.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // Game seconds of the last frame: its real length times the time scale.
  static float deltaTime();
  static float unscaledDeltaTime();
  // Game seconds since the world started.
  static double time();
  // Real seconds since the world started (the clock's, whatever the time scale).
  static double realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Per-world state behind the accessors.
  struct State {
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double time = 0;
    double realtime = 0;
    double timeScale = 1;
    int64_t frameCount = 0;
    int targetFrameRate = -1;
    // Longest game step of one frame: a stall does not teleport the line.
    double maximumDeltaTime = 1.0 / 3.0;
  };
};

// Sets the current world's time scale while it lives and puts the one before back when it goes.
// Held by a routine, the scale lasts exactly as long as the routine: it is put back however the
// routine ends (it finishes, is stopped, or its object is deactivated or destroyed).
class TimeScaleScope {
 public:
  explicit TimeScaleScope(float scale);
  ~TimeScaleScope();
  TimeScaleScope(const TimeScaleScope&) = delete;
  TimeScaleScope& operator=(const TimeScaleScope&) = delete;

 private:
  Time::State* time_;  // the world's own: the scope may end while that world is being torn down
  double previous_;
};

}  // namespace engine
