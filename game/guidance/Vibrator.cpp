// The vibration bridge: a one-time lookup of the vibrator service through the current activity,
// then plain calls on that service.
#include "game/guidance/Vibrator.h"

void Vibrator::Vibrate(int64_t milliseconds) { SetUpOnce().vibrator.Call("vibrate", {milliseconds}); }

void Vibrator::Cancel() { SetUpOnce().vibrator.Call("cancel"); }

bool Vibrator::IsAndroid() { return services::IsAndroid(); }

Vibrator::Handles& Vibrator::SetUpOnce() {
  Handles& h = engine::Shared<Handles>();
  if (!h.found) {
    h.found = true;
    h.playerClass = services::AndroidJavaClass(kPlayerActivityClass);
    h.currentActivity = h.playerClass.GetStaticObject("currentActivity");
    h.vibrator = h.currentActivity.CallObject("getSystemService", {std::string("vibrator")});
  }
  return h;
}
