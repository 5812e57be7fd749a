// Tween-and-wait steps shared by the game's animations.
#include "game/line/TweenSteps.h"

engine::Routine ScaleThenWait(engine::Transform* t, engine::Vec3 scale, float seconds) {
  if (t) tween::Scale(*t, scale, seconds);
  co_await engine::WaitSeconds(seconds);
}
