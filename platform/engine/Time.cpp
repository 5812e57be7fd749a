/*
 * Forwards each static accessor to the time state of whichever world is current at the call,
 * narrowing some of its doubles to float.
 */
#include "platform/engine/Time.h"

#include "platform/engine/World.h"

namespace engine {

float Time::deltaTime() { return static_cast<float>(World::Current().time().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(World::Current().time().unscaledDeltaTime); }
double Time::time() { return World::Current().time().time; }
double Time::realtimeSinceStartup() { return World::Current().time().realtime; }
float Time::timeScale() { return static_cast<float>(World::Current().time().timeScale); }
// A negative scale is stored as 0, so -2 pauses game time instead of reversing it.
void Time::SetTimeScale(float s) { World::Current().time().timeScale = s < 0 ? 0 : s; }
// time_ is declared before previous_, so it is already set when previous_ reads through it.
TimeScaleScope::TimeScaleScope(float scale) : time_(&World::Current().time()), previous_(time_->timeScale) {
  time_->timeScale = scale < 0 ? 0 : scale;
}
// Overwrites any scale set meanwhile; overlapping scopes must therefore end in reverse order.
TimeScaleScope::~TimeScaleScope() { time_->timeScale = previous_; }

int64_t Time::frameCount() { return World::Current().time().frameCount; }
int Time::targetFrameRate() { return World::Current().time().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { World::Current().time().targetFrameRate = fps; }

}  // namespace engine
