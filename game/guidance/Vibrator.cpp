// The vibration bridge: a one-time lookup of the vibrator service through the current activity,
// then plain calls on that service.
#include "game/guidance/Vibrator.h"

services::AndroidJavaClass Vibrator::playerClass;
services::AndroidJavaObject Vibrator::currentActivity;
services::AndroidJavaObject Vibrator::vibrator;

void Vibrator::Vibrate(int64_t milliseconds) {
  SetUpOnce();
  vibrator.Call("vibrate", {milliseconds});
}

void Vibrator::Cancel() {
  SetUpOnce();
  vibrator.Call("cancel");
}

bool Vibrator::IsAndroid() { return services::IsAndroid(); }

void Vibrator::SetUpOnce() {
  static const bool done = [] {
    playerClass = services::AndroidJavaClass(kPlayerActivityClass);
    currentActivity = playerClass.GetStaticObject("currentActivity");
    vibrator = currentActivity.CallObject("getSystemService", {std::string("vibrator")});
    return true;
  }();
  (void)done;
}
