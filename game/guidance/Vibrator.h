// A bridge to the Android system vibrator through the engine's bridge to Java objects; the handles
// it looks up belong to the current world.
// The line's tap feedback uses the haptics library instead; this is a utility beside the flows.
#pragma once

#include <cstdint>

#include "platform/android_bridge.h"
#include "platform/engine.h"

class Vibrator {
 public:
  // Vibrates for the given time: the vibrator service's vibrate(long).
  static void Vibrate(int64_t milliseconds);
  // Stops any vibration: the vibrator service's cancel().
  static void Cancel();
  // True on an Android device, where the calls reach the system; false on the desktop, where
  // the bridge's stand-in only logs them.
  static bool IsAndroid();

  // The engine's player activity class, through which the current activity is reached.
  static constexpr const char* kPlayerActivityClass = "ai.velmora.engine.PlayerActivity";

 private:
  struct Handles {
    bool found = false;
    services::AndroidJavaClass playerClass;       // the engine's player activity class
    services::AndroidJavaObject currentActivity;  // the app's current activity
    services::AndroidJavaObject vibrator;         // that activity's vibrator service
  };
  // Finds the class, the activity and its vibrator service once per world, at the first use.
  static Handles& SetUpOnce();
};
